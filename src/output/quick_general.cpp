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
    uint32_t n = static_cast<uint32_t>(m);
    const double fraction = m - n;
    if (std::fabs(fraction - 0.5) < kTieMargin) return false;
    n += fraction > 0.5;
    out = {n, 5 - k};
    if (n == 1000000) out = {100000, 6 - k};   // 999999.5 and above
    return true;
}

// Pieces of up to 8 characters are copied as 8 (plain moves rather than a call), from sources
// with 8 bytes to give; the text's 16 bytes leave room for the longest.
struct Writer {
    GeneralText& out;
    void put(char c) { out.text[out.size++] = c; }
    void put(const char* eight, size_t n) {
        std::memcpy(out.text + out.size, eight, 8);
        out.size += n;
    }
};
constexpr char kZeroPoint[8] = {'0', '.', '0', '0', '0'};   // "0." and up to three zeros

// %G's three shapes: d.ddddd in the exponent form below 10^-4 and from 10^6, 0.000ddd below 1,
// ddd.ddd otherwise; trailing zeros dropped, and the point with them.
void WriteGeneral(bool negative, const SixDigits& six, Writer w) {
    char d[16] = {};
    std::memcpy(d, &kDigitPairs[2 * (six.digits / 10000)], 2);
    std::memcpy(d + 2, &kDigitPairs[2 * (six.digits / 100 % 100)], 2);
    std::memcpy(d + 4, &kDigitPairs[2 * (six.digits % 100)], 2);
    size_t used = 6;
    while (d[used - 1] == '0') --used;   // d[0] is never '0'

    if (negative) w.put('-');
    const int x = six.exponent;
    if (x < -4 || x >= 6) {
        w.put(d[0]);
        if (used > 1) {
            w.put('.');
            w.put(d + 1, used - 1);
        }
        const unsigned e = static_cast<unsigned>(x < 0 ? -x : x);   // at most 324
        w.put('E');
        w.put(x < 0 ? '-' : '+');
        w.put(static_cast<char>('0' + e / 100));
        w.put(kDigitPairs[2 * (e % 100)]);
        w.put(kDigitPairs[2 * (e % 100) + 1]);
    } else if (x < 0) {
        w.put(kZeroPoint, static_cast<size_t>(1 - x));
        w.put(d, used);
    } else {
        const size_t whole = static_cast<size_t>(x) + 1;
        w.put(d, whole);
        if (used > whole) {
            w.put('.');
            w.put(d + whole, used - whole);
        }
    }
}

}  // namespace

bool QuickGeneral(double value, GeneralText& out) {
    out.size = 0;
    const bool negative = std::signbit(value);
    const double magnitude = std::fabs(value);
    if (!std::isfinite(magnitude)) return false;
    Writer w{out};
    if (magnitude == 0) {
        if (negative) w.put('-');
        w.put('0');
        return true;
    }
    SixDigits six;
    if (!RoundToSix(magnitude, six)) return false;
    WriteGeneral(negative, six, w);
    return true;
}

}  // namespace zuq
