#include "compiler/code_buffer.h"

#include "console/console_host.h"

namespace zuq {
namespace {

// Every page made at start-up costs start-up time; the rest of the ring comes when a line needs it.
constexpr size_t kFirstPage = 4096;
constexpr size_t kPage = 4096;
// The stage holds at least this much: a few pages per copy.
constexpr size_t kStageSize = 32 * 1024;
// A line whose code went this far past the ring gives its memory back before the next one.
constexpr size_t kKeepPastRing = 4 << 20;
constexpr uint8_t kTrap = 0xCC;   // INT3: code that runs past its end traps at once

}  // namespace

// beginLine leaves a line's first token its room without asking reserve.
static_assert(CodeBuffer::TokenRoom() <= CodeBuffer::LineRoom());

CodeMemory::Failure CodeBuffer::open(size_t routineRoom) {
    ringStart_ = CodeMemory::RingOffset(routineRoom);
    const CodeMemory::Failure failure = memory_.open(ringStart_, kRing, kFirstPage, kTrap);
    if (failure != CodeMemory::Failure::None) return failure;
    ringCapacity_ = kFirstPage;
    writable_ = memory_.ring();
    used_ = windowOffset_ = ringStart_;
    return failure;
}

void CodeBuffer::writeRoutine(const uint8_t* bytes, size_t n, size_t offset) {
    if (!memory_.write(bytes, n, offset)) console::ExitOutOfMemory();
}

// After a line that ran past the ring: a long way past, what lies there is given back, and a large
// stage too; code goes to the ring again, whose beginning the next line starts at.
void CodeBuffer::leaveStage() {
    if (used_ > ringStart_ + kRing + kKeepPastRing) {
        memory_.release();
        used_ = ringStart_ + kRing;
    }
    if (stage_.capacity() > 4 * kStageSize) std::vector<uint8_t>().swap(stage_);
    window_ = writable_;
    windowEnd_ = writable_ + ringCapacity_;
    windowOffset_ = ringStart_;
}

// Where a line that would not fit at `next` starts: at the ring's beginning once the ring has come
// round, past its first page (made now) when a long line went on there.
size_t CodeBuffer::ringRoom(size_t next) {
    if (next + kLineRoom > kRing) next = 0;
    if (next + kLineRoom > ringCapacity_ && !growRing()) console::ExitOutOfMemory();
    return next;
}

// Lengthens the ring to its whole size, the new bytes filled with INT3.
bool CodeBuffer::growRing() {
    if (!memory_.makeRing(ringCapacity_, kRing, kTrap)) return false;
    ringCapacity_ = kRing;
    windowEnd_ = writable_ + ringCapacity_;
    return true;
}

// Copies the staged pages into the code memory: the whole pages only, their tail moving to the
// front of the stage, or (`whole`) everything.
bool CodeBuffer::flushStage(bool whole) {
    const size_t staged = used_ - windowOffset_;
    const size_t count = whole ? staged : staged & ~(kPage - 1);
    if (!memory_.write(stage_.data(), count, windowOffset_)) return false;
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

// The line's staged code is copied in, and the executable view made to take it all.
void CodeBuffer::completePastRing() {
    if (window_ != writable_ && !flushStage(true)) console::ExitOutOfMemory();
    entry_ = memory_.executable(start_, used_);
    if (!entry_) console::ExitOutOfMemory();
}

}  // namespace zuq
