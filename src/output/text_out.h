// Text that a line writes itself (OUT) and the alpha registers (IN, OUT:i:n).
#pragma once

#include <cstdint>

namespace zuq {

// Text carried in the compiled code after its call: a 32-bit length, then the bytes.
uint64_t HostAppendChar(uint32_t byte, const uint8_t*);
uint64_t HostAppendInline(uint32_t, const uint8_t* text);
// arg: offset | count << 8 (count 0: up to the NUL). Never reads past the alpha registers.
uint64_t HostAppendAlpha(uint32_t arg, const uint8_t*);
// arg: offset. The compiler has checked that the text and its NUL fit.
uint64_t HostStoreAlpha(uint32_t offset, const uint8_t* text);

}  // namespace zuq
