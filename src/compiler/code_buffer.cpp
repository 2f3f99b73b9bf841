#include "compiler/code_buffer.h"

#include <algorithm>
#include <cstring>

#include "console/console_host.h"

namespace zuq {
namespace {

// Every page made at start-up costs start-up time; the rest of the ring comes when a line needs it.
constexpr size_t kFirstPage = 4096;
constexpr size_t kPage = 4096;
// A long line's memory larger than this is given back before the next line.
constexpr size_t kKeepLongLine = 4 << 20;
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

// After a line that ran past the ring: its memory is given back where it grew large, and code
// goes to the ring again, from where that line started there (its code there never ran).
void CodeBuffer::leaveLongLine() {
    if (memory_.longLineRoom() > kKeepLongLine) memory_.releaseLongLine();
    used_ = start_;
    window_ = writable_;
    windowEnd_ = writable_ + ringCapacity_;
    windowOffset_ = ringStart_;
}

// Where a line that would not fit at `next` starts: at the ring's beginning once the ring has come
// round, past its first page (made now) when a long line went on there.
size_t CodeBuffer::ringRoom(size_t next) {
    if (next + kLineRoom > kRing) next = 0;
    if (next + kLineRoom > ringCapacity_ && !growRing(next + kLineRoom)) console::ExitOutOfMemory();
    return next;
}

// Lengthens the ring to at least `bytes`, twice as long each time up to its whole size (each
// page made costs a few microseconds, and most runs use a few), the new bytes filled with INT3.
bool CodeBuffer::growRing(size_t bytes) {
    const size_t capacity = std::min(kRing, std::max(2 * ringCapacity_, (bytes + kPage - 1) & ~(kPage - 1)));
    if (!memory_.makeRing(ringCapacity_, capacity, kTrap)) return false;
    ringCapacity_ = capacity;
    windowEnd_ = writable_ + ringCapacity_;
    return true;
}

// The ring is full, or the line's memory: the ring grows for a short line; a long one goes on in
// memory of its own (pages made there cost less than the ring's through its view), where its code
// so far moves the first time.
void CodeBuffer::grow(size_t bytes) {
    const bool inRing = window_ == writable_;
    const size_t line = used_ - start_;
    if (inRing && ringCapacity_ < kRing && line + bytes <= kLineRoom && used_ - ringStart_ + bytes <= kRing) {
        if (!growRing(used_ - ringStart_ + bytes)) console::ExitOutOfMemory();
        return;
    }
    uint8_t* room = memory_.writableLongLine(line + bytes, inRing ? 0 : line);
    if (!room) console::ExitOutOfMemory();
    if (inRing) std::memcpy(room, writable_ + (start_ - ringStart_), line);
    window_ = room;
    windowEnd_ = room + memory_.longLineRoom();
    windowOffset_ = start_;
}

// The long line's memory, the rest of its last page INT3 as the ring's, becomes read-execute.
void CodeBuffer::completeLongLine() {
    const size_t end = used_ - start_;
    std::memset(window_ + end, kTrap, std::min(memory_.longLineRoom(), (end + kPage) & ~(kPage - 1)) - end);
    entry_ = memory_.executableLongLine();
    if (!entry_) console::ExitOutOfMemory();
}

}  // namespace zuq
