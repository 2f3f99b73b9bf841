// printf-style display formats for one double, written the way the Microsoft C runtime writes them.
//
// The digits are those of the Microsoft C runtime: 17 significant digits, rounded half away from
// zero at the precision asked for, zeros beyond them; e, E, g and G conversions write at least
// three exponent digits ("1E+020"), which the width padding counts.
// An 80-bit value that no double holds is written by the same rules from its own 17 digits
// ("1E+4000", "1E-4000").
// Format bytes are code page 850 and pass through unchanged; the decimal point is always '.'.
#pragma once

#include <string>
#include <string_view>

namespace zuq {

// True when `format` is a safe format text for one double: besides literal bytes (any byte other
// than '%') and "%%", it holds exactly one conversion: '%', any of the flags '-', '+', ' ', '#', '0',
// an optional decimal width, an optional '.' with an optional decimal precision, and one of the
// letters e, E, f, g, G. Length modifiers, '*' and every other conversion are unsafe.
bool IsSafeFormat(std::string_view format);

// Appends to `out` what msvcrt's sprintf(format, value) writes and returns true; returns false and
// appends nothing when the format is not safe.
// A width above 1024 counts as 1024 and a precision above 99 as 99, so one value never yields an
// unbounded text.
// Infinities and NaNs are written as "+1.#INF", "-1.#INF", "+1.#NaN" or "-1.#NaN" (sign from the
// sign bit) in place of the conversion, without width or padding.
bool FormatValue(std::string_view format, double value, std::string& out);

// The same for the format "%.<precision><letter>" alone (letter e, E, f, g or G), without
// parsing a format text.
void FormatNumber(char letter, int precision, double value, std::string& out);

// A finite value as every conversion starts from it: its sign and its first 17 significant
// decimal digits, correctly rounded from the binary value: d0.d1...d16 x 10^exponent.
struct SeventeenDigits {
    char digits[17];
    int exponent = 0;
    bool zero = false;
    bool negative = false;
};

// FormatValue and FormatNumber for a value given by its digits: an extended value beyond the
// double's range, with up to 4933 integer digits and exponents of up to four digits.
bool FormatValue(std::string_view format, const SeventeenDigits& value, std::string& out);
void FormatNumber(char letter, int precision, const SeventeenDigits& value, std::string& out);

}  // namespace zuq
