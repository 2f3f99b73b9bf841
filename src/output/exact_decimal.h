// The decimal digits of an 80-bit extended value, worked out exactly.
//
// The display writes a value that no double can hold (beyond about 1.8E+308, or below 2^-1022)
// from its own 80 bits. Such a value is its 64-bit significand times a power of two from 2^-16445
// to 2^16320; its digits come from whole numbers of up to 40960 bits, so nothing is lost on the
// way, and are rounded once, to nearest with ties to even, as glibc's printf rounds a long double.
#pragma once

#include "engine/x87_state.h"

namespace zuq {

// More than the longest exact expansion of an extended value (about 11514 significant digits).
inline constexpr int kMaxSignificantDigits = 11600;

// Writes the first `count` (1 to kMaxSignificantDigits) significant digits of |x| to `digits`,
// correctly rounded, and returns the decimal exponent of the first: |x| ~ d0.d1d2... x 10^exponent.
// x is finite and its significand not zero.
int SignificantDigits(const Extended& x, int count, char* digits);

}  // namespace zuq
