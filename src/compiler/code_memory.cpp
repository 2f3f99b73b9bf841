// The long line's memory, the same on every platform over its three calls (code_memory_posix.cpp,
// code_memory_windows.cpp): it grows by doubling, the code so far moving along, and flips between
// read-write and read-execute, so that no page of it is ever both.
#include "compiler/code_memory.h"

#include <algorithm>

namespace zuq {
namespace {

constexpr size_t kPage = 4096;
constexpr size_t kFirstLongLine = 256 * 1024;
// Pages made in one go, ahead of the code: as many as are made already, from 16 KiB up to
// 64 KiB, which leaves few unused at the end of a line of any length.
constexpr size_t kLeastAhead = 16 * 1024, kMostAhead = 64 * 1024;

size_t PageRound(size_t n) { return (n + kPage - 1) & ~(kPage - 1); }

}  // namespace

uint8_t* CodeMemory::writableLongLine(size_t bytes, size_t kept) {
    if (longExecutable_ && !ProtectLongLine(long_, longSize_, false)) return nullptr;
    longExecutable_ = false;
    if (bytes <= longMade_) return long_;
    if (bytes > longSize_ && !growLongLine(bytes, kept)) return nullptr;
    const size_t made = std::min(longSize_, PageRound(bytes) + std::clamp(longMade_, kLeastAhead, kMostAhead));
    MakeLongLine(long_ + longMade_, made - longMade_);
    longMade_ = made;
    return long_;
}

bool CodeMemory::growLongLine(size_t bytes, size_t kept) {
    const auto moved = [&](size_t size) {
        return long_ ? ResizeLongLine(long_, longSize_, size, std::min(kept, longSize_)) : MapLongLine(size);
    };
    size_t size = std::max({PageRound(bytes), 2 * longSize_, kFirstLongLine});
    uint8_t* at = moved(size);
    if (!at) at = moved(size = PageRound(bytes));
    if (!at) return false;
    long_ = at;
    longSize_ = size;
    return true;
}

const uint8_t* CodeMemory::executableLongLine() {
    if (!longExecutable_ && !ProtectLongLine(long_, longSize_, true)) return nullptr;
    longExecutable_ = true;
    return long_;
}

void CodeMemory::releaseLongLine() {
    if (long_) UnmapLongLine(long_, longSize_);
    long_ = nullptr;
    longSize_ = longMade_ = 0;
    longExecutable_ = false;
}

}  // namespace zuq
