// Code memory on Windows: one section of reserved pages, seen through a read-execute view of the
// routines and the ring and a read-write view of the ring, committed as the ring grows, and the
// long line's memory of its own, read-write or read-execute by turns. No page is writable and
// executable through the same view, and each routine before the ring is written once through a
// view that is then gone.
#include "compiler/code_memory.h"

#include <windows.h>

#include <cstring>

namespace zuq {
namespace {

constexpr size_t kGranularity = 64 * 1024;   // where a view of a section may start
constexpr size_t kPage = 4096;

size_t Round(size_t n, size_t to) { return (n + to - 1) & ~(to - 1); }

bool Commit(void* at, size_t n) { return n == 0 || VirtualAlloc(at, n, MEM_COMMIT, PAGE_READWRITE) != nullptr; }

// `edit` on the section's first `size` bytes, through a read-write view of their own that goes.
template <class Edit>
bool ThroughOwnView(HANDLE section, size_t size, Edit edit) {
    auto* view = static_cast<uint8_t*>(MapViewOfFile(section, FILE_MAP_WRITE, 0, 0, size));
    if (!view) return false;
    const bool done = edit(view);
    UnmapViewOfFile(view);
    return done;
}

}  // namespace

size_t CodeMemory::RingOffset(size_t routineBytes) { return Round(routineBytes, kGranularity); }

CodeMemory::Failure CodeMemory::open(size_t ringOffset, size_t ringSize, size_t ringMade, uint8_t fill) {
    ringOffset_ = ringOffset;
    ringSize_ = ringSize;
    const size_t sectionSize = ringOffset + ringSize;
    section_ = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_EXECUTE_READWRITE | SEC_RESERVE,
                                  static_cast<DWORD>(uint64_t(sectionSize) >> 32), static_cast<DWORD>(sectionSize), nullptr);
    if (!section_) return Failure::Memory;

    // The routines' room, all fill until routines are written over it.
    const bool filled = ThroughOwnView(section_, ringOffset, [&](uint8_t* room) {
        if (!Commit(room, ringOffset)) return false;
        std::memset(room, fill, ringOffset);
        return true;
    });
    if (!filled) return Failure::Memory;

    routines_ = static_cast<const uint8_t*>(MapViewOfFile(section_, FILE_MAP_READ | FILE_MAP_EXECUTE, 0, 0, 0));
    ring_ = static_cast<uint8_t*>(MapViewOfFile(section_, FILE_MAP_WRITE, static_cast<DWORD>(uint64_t(ringOffset) >> 32),
                                                static_cast<DWORD>(ringOffset), ringSize));
    if (!routines_ || !ring_) return Failure::Memory;
    lines_ = routines_ + ringOffset;
    return makeRing(0, ringMade, fill) ? Failure::None : Failure::Memory;
}

bool CodeMemory::makeRing(size_t from, size_t to, uint8_t fill) {
    if (!Commit(ring_ + from, to - from)) return false;
    std::memset(ring_ + from, fill, to - from);
    return true;
}

// A routine, through a view of its own.
bool CodeMemory::write(const uint8_t* bytes, size_t n, size_t offset) {
    return ThroughOwnView(section_, ringOffset_, [&](uint8_t* room) {
        std::memcpy(room + offset, bytes, n);
        return true;
    });
}

uint8_t* CodeMemory::MapLongLine(size_t bytes) {
    return static_cast<uint8_t*>(VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
}

uint8_t* CodeMemory::ResizeLongLine(uint8_t* at, size_t, size_t newBytes, size_t kept) {
    uint8_t* made = MapLongLine(newBytes);
    if (!made) return nullptr;
    std::memcpy(made, at, kept);
    VirtualFree(at, 0, MEM_RELEASE);
    return made;
}

// Committed pages are made as they are first touched.
void CodeMemory::MakeLongLine(uint8_t*, size_t) {}

void CodeMemory::UnmapLongLine(uint8_t* at, size_t) { VirtualFree(at, 0, MEM_RELEASE); }

bool CodeMemory::ProtectLongLine(uint8_t* at, size_t bytes, bool executable) {
    DWORD before = 0;
    if (!VirtualProtect(at, bytes, executable ? PAGE_EXECUTE_READ : PAGE_READWRITE, &before)) return false;
    return !executable || FlushInstructionCache(GetCurrentProcess(), at, bytes);
}

}  // namespace zuq
