// Memory for machine code, from the platform: one object that holds the run-time routines at its
// start and a ring where lines start after them, seen through views that are never writable and
// executable at once, and memory of its own for a line that goes on past the ring. The routines
// are copied in, each once, through no view that stays; the ring has a read-write view; the long
// line's memory is read-write while the line is compiled into it and read-execute while it runs.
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
    // Copies a routine's `n` bytes in at `offset`, in the routines' room before the ring.
    bool write(const uint8_t* bytes, size_t n, size_t offset);
    // Where the code at `offset` in the ring runs from.
    const uint8_t* executable(size_t offset) const { return lines_ + (offset - ringOffset_); }

    // The long line's memory, read-write, with room for at least `bytes`: the same memory as
    // before, or (where that is too short) new memory twice as large, or just as large where that
    // much is refused, with the first `kept` bytes of the old copied in. Its pages are made a
    // stretch at a time, ahead of the code. Null when none is had.
    uint8_t* writableLongLine(size_t bytes, size_t kept);
    size_t longLineRoom() const { return longMade_; }   // the bytes made so far
    // The long line's memory, read-execute until it is asked for as writable again; null when
    // the platform refuses.
    const uint8_t* executableLongLine();
    // Gives the long line's memory back (after a huge line).
    void releaseLongLine();

private:
    // Where the memory is too short: new memory, twice as large or as large as asked.
    bool growLongLine(size_t bytes, size_t kept);

    // The platform's part of the long line's memory: whole pages, read-write when made. Resizing
    // moves it, its first `kept` bytes along (or, where the pages move whole, all of them); the
    // old memory stays as it was where that fails.
    static uint8_t* MapLongLine(size_t bytes);
    static uint8_t* ResizeLongLine(uint8_t* at, size_t bytes, size_t newBytes, size_t kept);
    static void UnmapLongLine(uint8_t* at, size_t bytes);
    static bool ProtectLongLine(uint8_t* at, size_t bytes, bool executable);
    // Makes the pages of [at, at + bytes) at once, where the platform can, rather than one fault
    // each as they are first written.
    static void MakeLongLine(uint8_t* at, size_t bytes);

    int fd_ = -1;                      // Linux: the memfd
    void* section_ = nullptr;          // Windows: the section
    const uint8_t* routines_ = nullptr;
    uint8_t* ring_ = nullptr;
    size_t ringOffset_ = 0, ringSize_ = 0;
    const uint8_t* lines_ = nullptr;   // the ring's executable view
    uint8_t* long_ = nullptr;          // the long line's memory
    size_t longSize_ = 0;              // its address space
    size_t longMade_ = 0;              // its first bytes, whose pages are made
    bool longExecutable_ = false;
};

}  // namespace zuq
