// The digits of typed text: number literals, directive parameters and the format texts of FMT.
#pragma once

#include <cstdint>

namespace zuq {

constexpr bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

// The value of a hexadecimal digit (either case), or -1.
constexpr int HexValue(uint8_t c) {
    if (IsDigit(c)) return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace zuq
