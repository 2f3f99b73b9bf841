// Code memory on Linux: a memfd, mapped read-execute for running and read-write for the ring only,
// and the long line's anonymous memory, read-write or read-execute by turns. The views take only
// the address space they need (so zuq runs under a small `ulimit -v`) and sit at random,
// unrelated addresses; the writable view and the long line's memory have a guard page on each
// side, so they are never next to another mapping, an executable one above all.
#include "compiler/code_memory.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cstring>

namespace zuq {
namespace {

constexpr size_t kPage = 4096;
constexpr size_t kHugePage = 2 << 20, kHugeLine = 4 << 20;

size_t PageRound(size_t n) { return (n + kPage - 1) & ~(kPage - 1); }

// A page-aligned address in the upper half of the user address space (clear of the sanitizers'
// shadow); the kernel takes it when the range is free and chooses itself otherwise.
void* RandomPlace() {
    uint64_t r = 0;
    if (getrandom(&r, sizeof r, GRND_NONBLOCK) != sizeof r) r = reinterpret_cast<uintptr_t>(&r) * 0x9E3779B97F4A7C15u;
    constexpr uint64_t kLow = uint64_t{0x2000} << 32, kHigh = uint64_t{0x7E00} << 32;
    return reinterpret_cast<void*>((kLow + r % (kHigh - kLow)) & ~uint64_t{0xFFFF});
}

// Address space for `bytes` at a random place, with a page that can never be used on each side,
// so that no other mapping (an executable one above all) is ever next to it, and its start on an
// `align` boundary (a power of two, a page at least): PROT_NONE until mapped over.
uint8_t* ReserveGuarded(size_t bytes, size_t align) {
    const size_t roomBytes = bytes + 2 * kPage + (align - kPage);
    auto* room = static_cast<uint8_t*>(mmap(RandomPlace(), roomBytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0));
    if (room == MAP_FAILED) return nullptr;
    auto* inner = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(room) + kPage + align - 1) & ~(align - 1));
    if (inner - kPage > room) munmap(room, static_cast<size_t>(inner - kPage - room));
    uint8_t* end = inner + bytes + kPage;
    if (end < room + roomBytes) munmap(end, static_cast<size_t>(room + roomBytes - end));
    return inner;
}
void UnmapGuarded(uint8_t* inner, size_t bytes) { munmap(inner - kPage, bytes + 2 * kPage); }

// A view of the memfd (or, with no descriptor, anonymous memory) at a random place; `guarded`,
// between guard pages (ReserveGuarded).
void* MapAtRandom(size_t size, int prot, int fd, size_t offset, bool guarded) {
    const int flags = fd < 0 ? MAP_PRIVATE | MAP_ANONYMOUS : MAP_SHARED;
    const off_t at = fd < 0 ? 0 : static_cast<off_t>(offset);
    if (!guarded) {
        void* view = mmap(RandomPlace(), size, prot, flags | MAP_NORESERVE, fd, at);
        return view == MAP_FAILED ? nullptr : view;
    }
    uint8_t* inner = ReserveGuarded(size, kPage);
    if (!inner) return nullptr;
    if (mmap(inner, size, prot, flags | MAP_FIXED, fd, at) == MAP_FAILED) {
        UnmapGuarded(inner, size);
        return nullptr;
    }
    return inner;
}

// A descriptor of our own is never one of the standard three.
int AboveStandard(int fd) {
    if (fd < 0 || fd > STDERR_FILENO) return fd;
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    close(fd);
    return moved;
}

}  // namespace

size_t CodeMemory::RingOffset(size_t routineBytes) { return PageRound(routineBytes); }

CodeMemory::Failure CodeMemory::open(size_t ringOffset, size_t ringSize, size_t ringMade, uint8_t fill) {
    fd_ = AboveStandard(memfd_create("zuq-code", MFD_CLOEXEC));
    if (fd_ < 0) return errno == EMFILE || errno == ENFILE ? Failure::Descriptors : Failure::Memory;
    ringOffset_ = ringOffset;
    ringSize_ = ringSize;
    // One write makes the routines' pages and the ring's first pages, all fill, so that code that
    // runs past its end traps at once. Routines are written over it through the descriptor.
    uint8_t fillPage[kPage];
    std::memset(fillPage, fill, sizeof fillPage);
    iovec parts[8];
    int count = 0;
    for (size_t left = ringOffset + ringMade; left > 0 && count < 8; ++count) {
        const size_t n = left < kPage ? left : kPage;
        parts[count] = {fillPage, n};
        left -= n;
    }
    if (pwritev(fd_, parts, count, 0) != static_cast<ssize_t>(ringOffset + ringMade)) return Failure::Memory;

    void* rx = mmap(nullptr, ringOffset, PROT_READ | PROT_EXEC, MAP_SHARED, fd_, 0);
    if (rx == MAP_FAILED) return Failure::Memory;
    routines_ = static_cast<const uint8_t*>(rx);
    lines_ = static_cast<const uint8_t*>(MapAtRandom(ringSize, PROT_READ | PROT_EXEC, fd_, ringOffset, false));
    ring_ = static_cast<uint8_t*>(MapAtRandom(ringSize, PROT_READ | PROT_WRITE, fd_, ringOffset, true));
    return lines_ && ring_ ? Failure::None : Failure::Memory;
}

bool CodeMemory::makeRing(size_t from, size_t to, uint8_t fill) {
    if (ftruncate(fd_, static_cast<off_t>(ringOffset_ + to)) != 0) return false;
    // The new pages are faulted in as one batch rather than one fault each.
    madvise(ring_ + from, to - from, MADV_POPULATE_WRITE);
    std::memset(ring_ + from, fill, to - from);
    return true;
}

bool CodeMemory::write(const uint8_t* bytes, size_t n, size_t offset) {
    for (size_t done = 0; done < n;) {
        const ssize_t r = pwrite(fd_, bytes + done, n - done, static_cast<off_t>(offset + done));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        done += static_cast<size_t>(r);
    }
    return true;
}

// Anonymous memory: no copy into the memfd, and no staging memory to write the code first.
uint8_t* CodeMemory::MapLongLine(size_t bytes) {
    return static_cast<uint8_t*>(MapAtRandom(bytes, PROT_READ | PROT_WRITE, -1, 0, true));
}

// The pages move whole to a new guarded place, by their page tables: none is copied or made
// again. From 4 MiB the memory starts on a 2 MiB boundary and asks for huge pages: each 2 MiB
// wholly beyond the pages made so far is then made as one, here in about 185 us where its 512
// small pages took 1.2 ms (the first 2 MiB, already begun in small pages, stays so).
uint8_t* CodeMemory::ResizeLongLine(uint8_t* at, size_t bytes, size_t newBytes, size_t) {
    const bool huge = newBytes >= kHugeLine;
    uint8_t* inner = ReserveGuarded(newBytes, huge ? kHugePage : kPage);
    if (!inner) return nullptr;
    if (mremap(at, bytes, newBytes, MREMAP_MAYMOVE | MREMAP_FIXED, inner) == MAP_FAILED) {
        UnmapGuarded(inner, newBytes);
        return nullptr;
    }
    UnmapGuarded(at, bytes);   // the old guards, around pages gone
    if (huge) madvise(inner, newBytes, MADV_HUGEPAGE);
    return inner;
}

// One call makes a stretch of pages: here half as dear as a fault for each (a kernel without
// MADV_POPULATE_WRITE leaves them to their faults).
void CodeMemory::MakeLongLine(uint8_t* at, size_t bytes) { madvise(at, bytes, MADV_POPULATE_WRITE); }

void CodeMemory::UnmapLongLine(uint8_t* at, size_t bytes) { UnmapGuarded(at, bytes); }

bool CodeMemory::ProtectLongLine(uint8_t* at, size_t bytes, bool executable) {
    return mprotect(at, bytes, executable ? PROT_READ | PROT_EXEC : PROT_READ | PROT_WRITE) == 0;
}

}  // namespace zuq
