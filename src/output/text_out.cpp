#include "output/text_out.h"

#include <cstring>

#include "engine/cells.h"
#include "output/output_buffer.h"

namespace zuq {
namespace {

struct InlineText {
    const uint8_t* bytes;
    uint32_t length;
};

InlineText Carried(const uint8_t* at) {
    uint32_t length;
    std::memcpy(&length, at, 4);
    return {at + 4, length};
}

}  // namespace

uint64_t HostAppendChar(uint32_t byte, const uint8_t*) {
    const uint8_t c = static_cast<uint8_t>(byte);
    Output().append(&c, 1);
    return 0;
}

uint64_t HostAppendInline(uint32_t, const uint8_t* at) {
    InlineText text = Carried(at);
    Output().append(text.bytes, text.length);
    return 0;
}

// From offset i up to the NUL, or n bytes when n is not 0, or the end of the registers.
uint64_t HostAppendAlpha(uint32_t arg, const uint8_t*) {
    uint32_t offset = arg & 0xFF, count = arg >> 8;
    const uint8_t* from = gCells.alphaReg + offset;
    size_t room = kAlphaRegBytes - offset;
    if (count != 0 && count < room) room = count;
    const void* nul = std::memchr(from, 0, room);
    Output().append(from, nul ? static_cast<const uint8_t*>(nul) - from : room);
    return 0;
}

uint64_t HostStoreAlpha(uint32_t offset, const uint8_t* at) {
    InlineText text = Carried(at);
    std::memcpy(gCells.alphaReg + offset, text.bytes, text.length);
    gCells.alphaReg[offset + text.length] = 0;
    return 0;
}

}  // namespace zuq
