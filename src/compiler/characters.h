// The digits of typed text: number literals, directive parameters and the format texts of FMT.
#pragma once

namespace zuq {

constexpr bool IsDigit(int c) { return c >= '0' && c <= '9'; }

// The value of a hexadecimal digit (either case), or -1.
constexpr int HexValue(int c) {
    if (IsDigit(c)) return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace zuq
