// The default display, "%G" with six significant digits, for one double, the quick way.
//
// The exact way (FormatNumber in c_format.h) rounds the value to 17 significant digits and then
// that digit string half away from zero to 6. Both roundings together give the value itself
// rounded half up to 6 digits, unless the value lies within half a unit of its 17th digit of a
// tie at the 6th (...x5 followed by zeros). So the quick way scales the value by a power of ten
// in doubles to 100000 <= m < 1000000, rounds m half up, and gives up where m is too near a tie
// for its own rounding errors to be sure of the side; there the exact way decides.
#pragma once

#include <cstddef>

namespace zuq {

// The longest text: "-1.23457E-308"; the 16 bytes leave room for the whole 8-byte stores the
// digits are written with.
struct GeneralText {
    char text[16];
    size_t size = 0;
};

// Writes into `out` exactly what FormatNumber('G', 6, value, ...) appends, and returns true.
// Returns false, leaving `out` as it was, where only the exact way can tell (a value near a tie), and
// for infinities and NaNs.
bool QuickGeneral(double value, GeneralText& out);

}  // namespace zuq
