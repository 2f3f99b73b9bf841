#include "compiler/code_buffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include "console/console_host.h"

namespace zuq {
namespace {

// Address space of each view; only what lines use is backed by memory.
constexpr size_t kReserve = size_t{2} << 30;
// Growth step: small enough that a line never pays for much more memory than it uses.
constexpr size_t kGrowth = 64 * 1024;
// Every page made at start-up costs start-up time; the ring's pages come as lines reach them.
constexpr size_t kFirstPage = 4096;

}  // namespace

bool CodeBuffer::open() {
    fd_ = memfd_create("zuq-code", MFD_CLOEXEC);
    if (fd_ < 0) return false;
    void* rw = mmap(nullptr, kReserve, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_NORESERVE, fd_, 0);
    void* rx = mmap(nullptr, kReserve, PROT_READ | PROT_EXEC, MAP_SHARED | MAP_NORESERVE, fd_, 0);
    if (rw == MAP_FAILED || rx == MAP_FAILED) return false;
    writable_ = static_cast<uint8_t*>(rw);
    executable_ = static_cast<const uint8_t*>(rx);
    return extend(kFirstPage);
}

// Each line starts after the previous one, on a fresh cache line, until the ring comes round:
// writing over code that has just run makes the processor throw away what it fetched
// (self-modifying code), while code written a thousand lines ago has left its caches. A line
// that ran past the ring starts the next at the beginning again.
void CodeBuffer::beginLine(StackMode mode) {
    const size_t next = (used_ + 63) & ~size_t{63};
    start_ = used_ = used_ == 0 || next + kLineRoom > kRing ? 0 : next;
    mode_ = mode;
    reserve(TokenRoom());
}

// Lengthens the memfd and fills the new bytes with INT3, so code that runs past its end traps at
// once. The new pages are faulted in as one batch (the executable view maps them lazily, many
// pages per fault).
bool CodeBuffer::extend(size_t capacity) {
    if (capacity > kReserve) return false;
    if (ftruncate(fd_, static_cast<off_t>(capacity)) != 0) return false;
    const size_t fresh = capacity - capacity_;
    uint8_t* at = writable_ + capacity_;
    madvise(at, fresh, MADV_POPULATE_WRITE);
    std::memset(at, 0xCC, fresh);
    capacity_ = capacity;
    return true;
}

void CodeBuffer::grow(size_t bytes) {
    const size_t needed = used_ + bytes;
    if (!extend((needed + kGrowth - 1) / kGrowth * kGrowth)) {
        console::Write("NOT ENOUGH MEMORY!\r\n");
        console::ExitProcess(0xFFFFFFFF);
    }
}

}  // namespace zuq
