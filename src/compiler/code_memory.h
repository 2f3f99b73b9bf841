// Memory for machine code, from the platform: one object that holds the run-time routines at its
// start and the lines' code after them, seen through views that are never writable and
// executable at once. The routines are copied in, each once, through no view that stays; the ring
// where lines start has a read-write view; code past the ring is copied in.
// code_memory_posix.cpp is the Linux one, code_memory_windows.cpp the Windows one.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zuq {

class CodeMemory {
public:
    enum class Failure { None, Memory, Descriptors };

    // Where the ring can start after `routineBytes` of routines: the next boundary the platform can
    // map a view from.
    static size_t RingOffset(size_t routineBytes);

    // The routines' room from offset 0, then the ring from `ringOffset` (RingOffset), of which the
    // first `ringMade` bytes are made at once; both filled with `fill`.
    Failure open(size_t ringOffset, size_t ringSize, size_t ringMade, uint8_t fill);

    const uint8_t* routines() const { return routines_; }
    uint8_t* ring() const { return ring_; }   // read-write, `ringSize` bytes from `ringOffset`

    // Makes the ring's bytes [from, to), filled with `fill`.
    bool makeRing(size_t from, size_t to, uint8_t fill);
    // Copies `n` bytes in at `offset`: into the routines' room (before the ring) or past the ring.
    bool write(const uint8_t* bytes, size_t n, size_t offset);
    // Where the code at `offset` (at or after the ring's start) runs from, with everything up to
    // `end` inside the executable view; null when that view cannot be had. Asked once a line: the
    // view is seldom too short.
    const uint8_t* executable(size_t offset, size_t end) {
        if (end - ringOffset_ <= linesSize_) [[likely]] return lines_ + (offset - ringOffset_);
        return widenLines(offset, end);
    }
    // Gives back what lies past the ring, pages and executable view, once a long line is over.
    void release();

private:
    bool mapLines(size_t bytes);
    const uint8_t* widenLines(size_t offset, size_t end);

    int fd_ = -1;                      // Linux: the memfd
    void* section_ = nullptr;          // Windows: the section
    const uint8_t* routines_ = nullptr;
    uint8_t* ring_ = nullptr;
    size_t ringOffset_ = 0, ringSize_ = 0;
    const uint8_t* lines_ = nullptr;   // the executable view from `ringOffset_` on
    size_t linesSize_ = 0;
};

}  // namespace zuq
