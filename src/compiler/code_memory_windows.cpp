// Code memory on Windows: one section of reserved pages, seen through a read-execute view of the
// whole and a read-write view from the ring on, committed as the code grows. No page is writable
// and executable through the same view, and each routine before the ring is written once through
// a view that is then gone.
#include "compiler/code_memory.h"

#include <windows.h>

#include <cstring>

namespace zuq {
namespace {

// Address space the views take; only what lines use is committed.
constexpr size_t kSectionSize = size_t{1} << 30;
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
    section_ = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_EXECUTE_READWRITE | SEC_RESERVE,
                                  static_cast<DWORD>(kSectionSize >> 32), static_cast<DWORD>(kSectionSize), nullptr);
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
                                                static_cast<DWORD>(ringOffset), kSectionSize - ringOffset));
    if (!routines_ || !ring_) return Failure::Memory;
    lines_ = routines_ + ringOffset;
    linesSize_ = kSectionSize - ringOffset;
    return makeRing(0, ringMade, fill) ? Failure::None : Failure::Memory;
}

bool CodeMemory::makeRing(size_t from, size_t to, uint8_t fill) {
    if (!Commit(ring_ + from, to - from)) return false;
    std::memset(ring_ + from, fill, to - from);
    return true;
}

// A routine through a view of its own; past the ring through the ring's read-write view,
// committed first.
bool CodeMemory::write(const uint8_t* bytes, size_t n, size_t offset) {
    if (offset < ringOffset_) {
        return ThroughOwnView(section_, ringOffset_, [&](uint8_t* room) {
            std::memcpy(room + offset, bytes, n);
            return true;
        });
    }
    const size_t at = offset - ringOffset_;
    if (at + n > linesSize_) return false;
    const size_t first = at & ~(kPage - 1);
    if (!Commit(ring_ + first, Round(at + n, kPage) - first)) return false;
    std::memcpy(ring_ + at, bytes, n);
    return true;
}

// The view is the whole section: code that goes past it has no room.
const uint8_t* CodeMemory::widenLines(size_t, size_t) { return nullptr; }

// Pages of a section's view cannot be decommitted: what a long line made stays committed (the
// lines after it reuse it).
void CodeMemory::release() {}

bool CodeMemory::mapLines(size_t) { return true; }

}  // namespace zuq
