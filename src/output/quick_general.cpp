#include "output/quick_general.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace zuq {
namespace {

// 10^0 to 10^22: each of them a double exactly, so each scaling step rounds once.
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kLargestStep = 22;

// In units of the 6th digit (m's units): scaling rounds at most 15 times (10^330 is 14 steps of
// 10^22 and one more), each within 2^-53 of m < 10^6, so m is within 1.7e-9 of the value; the 17
// digits the exact way rounds first are within 5e-11 of it. Nearer a tie than this, the side is
// not certain.
constexpr double kTieMargin = 1e-8;

// "00" to "99", two characters per entry.
constexpr auto kDigitPairs = [] {
    std::array<char, 200> t{};
    for (int i = 0; i < 100; ++i) {
        t[2 * i] = static_cast<char>('0' + i / 10);
        t[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return t;
}();

// |v| * 10^k, each step a multiplication or division by at most 10^22, so that no step
// overflows or underflows on the way to 10^5..10^7.
double Scaled(double magnitude, int k) {
    for (; k > kLargestStep; k -= kLargestStep) magnitude *= kPowersOfTen[kLargestStep];
    for (; k < -kLargestStep; k += kLargestStep) magnitude /= kPowersOfTen[kLargestStep];
    return k >= 0 ? magnitude * kPowersOfTen[k] : magnitude / kPowersOfTen[-k];
}

// floor(log10 |v|) within one, from the binary exponent: floor(log2 |v|) * log10(2), the factor
// as 1262611 / 2^22.
int DecimalExponentGuess(double magnitude) {
    const uint64_t bits = std::bit_cast<uint64_t>(magnitude);
    const int biased = static_cast<int>(bits >> 52);
    const int binary = biased != 0 ? biased - 1023 : 63 - std::countl_zero(bits) - 1074;   // denormals
    return (binary * 1262611) >> 22;
}

// The six digits of |v| rounded half up, and the decimal exponent of the first.
struct SixDigits {
    uint32_t digits;   // 100000 to 999999
    int exponent;
};

// False within kTieMargin of a tie.
bool RoundToSix(double magnitude, SixDigits& out) {
    int k = 5 - DecimalExponentGuess(magnitude);
    double m = Scaled(magnitude, k);
    if (m >= 1e6) m = Scaled(magnitude, --k);        // the guess was one low
    else if (m < 1e5) m = Scaled(magnitude, ++k);    // or one high
    // m + 0.5 rounds only within 2^-34 of a tie, and m - n is exact: within kTieMargin of a tie,
    // n is half a unit from m, either side.
    const uint32_t n = static_cast<uint32_t>(m + 0.5);
    if (std::fabs(m - n) > 0.5 - kTieMargin) return false;
    out = {n, 5 - k};
    if (n == 1000000) out = {100000, 6 - k};   // 999999.5 and above
    return true;
}

// The six digits as characters, the first in the lowest byte, and how many are left once the
// trailing zeros are dropped. six / 10^4 in 32.32 fixed point has the first pair above the point,
// and each multiplication of the fraction by 100 brings the next one up; 429497 / 2^32 exceeds
// 10^-4 by under 10^-10, too little to carry into a pair below 10^6. The three pairs go in 16-bit
// lanes, each split into tens and units at once (x * 103 >> 10 is x / 10 for x < 179, and 99 *
// 103 stays within a lane); a digit 0 is a byte 0 until the characters are made, so the trailing
// zeros are the leading zero bytes.
struct DigitText {
    uint64_t chars;
    size_t used;
};

DigitText Digits(uint32_t six) {
    constexpr uint64_t kLow32 = 0xFFFFFFFF;
    const uint64_t first = uint64_t{six} * 429497, second = (first & kLow32) * 100, third = (second & kLow32) * 100;
    const uint64_t pairs = first >> 32 | (second >> 32) << 16 | (third >> 32) << 32;
    const uint64_t tens = (pairs * 103 >> 10) & 0x0000000F000F000F;
    const uint64_t digits = tens | (pairs - 10 * tens) << 8;
    const size_t trailingZeros = static_cast<size_t>(std::countl_zero(digits << 16) >> 3);   // the first is never 0
    return {digits + 0x303030303030, 6 - trailingZeros};
}

void Put8(char* at, uint64_t chars) { std::memcpy(at, &chars, 8); }

constexpr uint64_t kZeroPoint = 0x303030302E30;   // "0.0000", first character lowest

// The exponent form, d.ddddd and E-005 or E+020: rare enough to be written piece by piece.
size_t WriteExponentForm(char* at, const DigitText& d, int x) {
    size_t n = 0;
    at[n++] = static_cast<char>(d.chars);
    if (d.used > 1) {
        at[n++] = '.';
        Put8(at + n, d.chars >> 8);
        n += d.used - 1;
    }
    const unsigned e = static_cast<unsigned>(x < 0 ? -x : x);   // at most 324
    at[n++] = 'E';
    at[n++] = x < 0 ? '-' : '+';
    at[n++] = static_cast<char>('0' + e / 100);
    std::memcpy(at + n, &kDigitPairs[2 * (e % 100)], 2);
    return n + 2;
}

// %G's three shapes: d.ddddd in the exponent form below 10^-4 and from 10^6, 0.000ddd below 1,
// ddd.ddd otherwise; trailing zeros dropped, and the point with them. The digits go as whole
// words: 8 bytes at a time, into the text's 16 (the longest, "-ddddd.d", writes up to its 16th).
size_t WriteGeneral(bool negative, const SixDigits& six, char* text) {
    const DigitText d = Digits(six.digits);
    text[0] = '-';
    char* at = text + negative;
    const int x = six.exponent;
    if (x < -4 || x >= 6) [[unlikely]]
        return negative + WriteExponentForm(at, d, x);
    if (x < 0) {   // "0." and -x - 1 zeros, then the digits
        const size_t zeros = static_cast<size_t>(1 - x);
        Put8(at, kZeroPoint);
        Put8(at + zeros, d.chars);
        return negative + zeros + d.used;
    }
    // The whole part, then the point and the rest, where there is a rest.
    const size_t whole = static_cast<size_t>(x) + 1;
    Put8(at, d.chars);
    at[whole] = '.';
    Put8(at + whole + 1, d.chars >> (8 * whole));
    return negative + (d.used > whole ? d.used + 1 : whole);
}

}  // namespace

bool QuickGeneral(double value, GeneralText& out) {
    const bool negative = std::signbit(value);
    const double magnitude = std::fabs(value);
    const uint64_t bits = std::bit_cast<uint64_t>(magnitude);
    if (bits - 1 >= 0x7FF0000000000000 - 1) [[unlikely]] {   // zero, or an infinity or a NaN
        if (bits != 0) return false;
        out.text[0] = '-';
        out.text[negative] = '0';
        out.size = negative + size_t{1};
        return true;
    }
    SixDigits six;
    if (!RoundToSix(magnitude, six)) return false;
    out.size = WriteGeneral(negative, six, out.text);
    return true;
}

}  // namespace zuq
