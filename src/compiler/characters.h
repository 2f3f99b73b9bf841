// The digits of typed text: number literals, directive parameters and the format texts of FMT.
#pragma once

#include <cstdint>

namespace zuq {

constexpr bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

// A line ends at its NUL or at a quote (what follows is the line's own text); a token also at a
// blank or a tab.
constexpr bool EndsLine(uint8_t c) { return c == 0 || c == '"'; }
constexpr bool EndsToken(uint8_t c) { return c == ' ' || c == '\t' || EndsLine(c); }

// The value of a hexadecimal digit (either case), or -1.
constexpr int HexValue(uint8_t c) {
    if (IsDigit(c)) return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace zuq
