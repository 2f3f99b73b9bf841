// The long line's memory, the same on every platform over its three calls (code_memory_posix.cpp,
// code_memory_windows.cpp): it grows by doubling, the code so far moving along, and flips between
// read-write and read-execute, so that no page of it is ever both.
#include "compiler/code_memory.h"

#include <algorithm>

namespace zuq {
namespace {

constexpr size_t kPage = 4096;
constexpr size_t kFirstLongLine = 256 * 1024;

size_t PageRound(size_t n) { return (n + kPage - 1) & ~(kPage - 1); }

}  // namespace

uint8_t* CodeMemory::writableLongLine(size_t bytes, size_t kept) {
    if (longExecutable_ && !ProtectLongLine(long_, longSize_, false)) return nullptr;
    longExecutable_ = false;
    if (bytes <= longSize_) return long_;
    const auto made = [&](size_t size) {
        return long_ ? ResizeLongLine(long_, longSize_, size, std::min(kept, longSize_)) : MapLongLine(size);
    };
    size_t size = std::max({PageRound(bytes), 2 * longSize_, kFirstLongLine});
    uint8_t* at = made(size);
    if (!at) at = made(size = PageRound(bytes));
    if (!at) return nullptr;
    long_ = at;
    longSize_ = size;
    return long_;
}

const uint8_t* CodeMemory::executableLongLine() {
    if (!longExecutable_ && !ProtectLongLine(long_, longSize_, true)) return nullptr;
    longExecutable_ = true;
    return long_;
}

void CodeMemory::releaseLongLine() {
    if (long_) UnmapLongLine(long_, longSize_);
    long_ = nullptr;
    longSize_ = 0;
    longExecutable_ = false;
}

}  // namespace zuq
