#include "compiler/code_buffer.h"

#include <errno.h>
#include <sys/mman.h>
#include <sys/uio.h>
#include <unistd.h>

#include "console/console_host.h"

namespace zuq {
namespace {

// Address space of the executable view; only what lines use is backed by memory.
constexpr size_t kReserve = size_t{2} << 30;
// Every page made at start-up costs start-up time; the rest of the ring comes when a line needs it.
constexpr size_t kFirstPage = 4096;
constexpr size_t kPage = 4096;
// The stage holds at least this much: a few pages per pwrite.
constexpr size_t kStageSize = 32 * 1024;

}  // namespace

bool CodeBuffer::open(const uint8_t* routines, size_t size) {
    fd_ = memfd_create("zuq-code", MFD_CLOEXEC);
    if (fd_ < 0) return false;
    // One write makes the routines' pages and the ring's first page. INT3 fills the rest of the
    // routines' last page and the ring, so code that runs past its end traps at once.
    ringStart_ = (size + kPage - 1) & ~(kPage - 1);
    uint8_t traps[kPage];
    std::memset(traps, 0xCC, sizeof traps);
    iovec parts[] = {{const_cast<uint8_t*>(routines), size}, {traps, ringStart_ - size}, {traps, kFirstPage}};
    if (pwritev(fd_, parts, 3, 0) != static_cast<ssize_t>(ringStart_ + kFirstPage)) return false;
    ringCapacity_ = kFirstPage;
    void* rx = mmap(nullptr, kReserve, PROT_READ | PROT_EXEC, MAP_SHARED | MAP_NORESERVE, fd_, 0);
    void* rw = mmap(nullptr, kRing, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, static_cast<off_t>(ringStart_));
    if (rw == MAP_FAILED || rx == MAP_FAILED) return false;
    writable_ = static_cast<uint8_t*>(rw);
    executable_ = static_cast<const uint8_t*>(rx);
    used_ = windowOffset_ = ringStart_;
    return true;
}

// Each line starts after the previous one, on a fresh cache line, until the ring comes round:
// writing over code that has just run makes the processor throw away what it fetched
// (self-modifying code), while code written a thousand lines ago has left its caches. A line
// that ran past the ring starts the next at the beginning again.
void CodeBuffer::beginLine(StackMode mode) {
    size_t next = (used_ - ringStart_ + 63) & ~size_t{63};
    if (next + kLineRoom > kRing) next = 0;
    // A long line goes on past the ring's first page without making the rest of the ring.
    if (next + kLineRoom > ringCapacity_ && !growRing()) console::ExitOutOfMemory();
    start_ = used_ = ringStart_ + next;
    mode_ = mode;
    lend(false);   // a rejected line's emitter goes with the line
    window_ = writable_;
    windowEnd_ = writable_ + ringCapacity_;
    windowOffset_ = ringStart_;
    reserve(TokenRoom());
}

// Lengthens the ring to its whole size and fills the new bytes with INT3. The pages are faulted
// in as one batch (the executable view maps them lazily, many pages per fault).
bool CodeBuffer::growRing() {
    const size_t capacity = kRing;
    // Staged code may have lengthened the memfd already.
    const off_t end = static_cast<off_t>(ringStart_ + capacity);
    if (lseek(fd_, 0, SEEK_END) < end && ftruncate(fd_, end) != 0) return false;
    uint8_t* at = writable_ + ringCapacity_;
    madvise(at, capacity - ringCapacity_, MADV_POPULATE_WRITE);
    std::memset(at, 0xCC, capacity - ringCapacity_);
    ringCapacity_ = capacity;
    windowEnd_ = writable_ + ringCapacity_;
    return true;
}

// Writes the staged pages into the memfd: the whole pages only, their tail moving to the front of
// the stage, or (`whole`) everything.
bool CodeBuffer::flushStage(bool whole) {
    const size_t staged = used_ - windowOffset_;
    const size_t count = whole ? staged : staged & ~(kPage - 1);
    if (windowOffset_ + count > kReserve) return false;
    for (size_t done = 0; done < count;) {
        const ssize_t n = pwrite(fd_, stage_.data() + done, count - done, static_cast<off_t>(windowOffset_ + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    if (whole) return true;
    std::memmove(stage_.data(), stage_.data() + count, staged - count);
    windowOffset_ += count;
    return true;
}

// The ring is full, or the stage: code goes on in the stage, from the start of the page it is on,
// whose bytes so far come along. The ring grows to its whole size only for a short line: the
// pages of a long one cost less made through the stage.
void CodeBuffer::grow(size_t bytes) {
    const bool inRing = window_ == writable_;
    const bool shortLine = used_ - start_ + bytes <= kLineRoom;
    if (inRing && ringCapacity_ < kRing && shortLine && used_ - ringStart_ + bytes <= kRing) {
        if (!growRing()) console::ExitOutOfMemory();
        return;
    }
    if (inRing) {
        const size_t pageStart = used_ & ~(kPage - 1);
        if (stage_.size() < kStageSize + bytes) stage_.resize(kStageSize + bytes);
        std::memcpy(stage_.data(), writable_ + (pageStart - ringStart_), used_ - pageStart);
        windowOffset_ = pageStart;
    } else {
        if (!flushStage(false)) console::ExitOutOfMemory();
        const size_t staged = used_ - windowOffset_;
        if (stage_.size() < staged + bytes + kPage) stage_.resize(staged + bytes + kStageSize);
    }
    window_ = stage_.data();
    windowEnd_ = stage_.data() + stage_.size();
}

void CodeBuffer::complete() {
    assert(!lent_);
    if (window_ != writable_ && !flushStage(true)) console::ExitOutOfMemory();
}

}  // namespace zuq
