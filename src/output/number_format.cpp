#include "output/number_format.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/x87_workbench.h"
#include "output/c_format.h"
#include "output/exact_decimal.h"
#include "output/output_buffer.h"
#include "output/quick_general.h"

namespace zuq {
namespace {

// The word of a special value: its sign, "1.#" and three letters.
void AppendWord(char sign, const char* letters) {
    char word[7] = {sign, '1', '.', '#', letters[0], letters[1], letters[2]};
    Output().append(reinterpret_cast<const uint8_t*>(word), sizeof word);
}

// Hex: the stored bytes of X, most significant first, an underscore between pairs of bytes.
void AppendHex(const Extended& x, unsigned width, uint16_t controlWord) {
    uint8_t bytes[10];
    if (width == 4) {
        float f = RoundToSingle(x, controlWord);
        std::memcpy(bytes, &f, 4);
    } else if (width == 8) {
        double d = RoundToDouble(x, controlWord);
        std::memcpy(bytes, &d, 8);
    } else {
        x.toBytes(bytes);
    }
    static constexpr char kHex[] = "0123456789ABCDEF";
    char text[24];
    size_t n = 0;
    for (unsigned i = width; i-- > 0;) {
        text[n++] = kHex[bytes[i] >> 4];
        text[n++] = kHex[bytes[i] & 15];
        if (i % 2 == 0 && i != 0) text[n++] = '_';
    }
    Output().append(reinterpret_cast<const uint8_t*>(text), n);
}

// m of the engineering steps for d digits, as decimal digits into `text`; returns how many and
// sets e. An m beyond 64 bits (ENG:17 from about 9.22) is rounded with one digit fewer and
// given a 0: the last digit of m is never written.
size_t Mantissa(const Extended& x, unsigned d, bool addHalf, uint16_t controlWord, char (&text)[24], int32_t& e) {
    EngineeringParts parts = Engineering(x, static_cast<int32_t>(d), controlWord, addHalf);
    e = parts.exponent;
    if (parts.mantissa >= 0)
        return static_cast<size_t>(std::snprintf(text, sizeof text, "%lld", static_cast<long long>(parts.mantissa)));
    parts = Engineering(x, static_cast<int32_t>(d) - 1, controlWord, addHalf);
    return static_cast<size_t>(std::snprintf(text, sizeof text, "%lld0", static_cast<long long>(parts.mantissa)));
}

// The engineering steps for d digits: m in decimal and the exponent e, after an m that grew a digit
// gave up its last one and raised e.
struct EngineeringDigits {
    char m[24];
    size_t size;
    int32_t exponent;
    bool grown;
};

EngineeringDigits EngineeringSteps(const Extended& x, unsigned d, bool addHalf, uint16_t controlWord) {
    EngineeringDigits s;
    s.size = Mantissa(x, d, addHalf, controlWord, s.m, s.exponent);
    if (s.size == d) {
        // Just below a large power of ten, log10 |X| rounds up to that whole number and e is one
        // too high (1E4000 ENG:17 showed ten times the value); m with one digit more is the value's.
        s.size = Mantissa(x, d + 1, addHalf, controlWord, s.m, s.exponent);
        --s.exponent;
    }
    s.grown = s.size == d + 2;
    if (s.grown) {
        --s.size;
        ++s.exponent;
    }
    return s;
}

// Engineering: d significant digits, one to three before the point, the exponent a multiple of 3.
void AppendEngineering(const Extended& x, unsigned d, uint16_t controlWord) {
    static std::string text;   // reused: a display allocates nothing once warm
    text.clear();
    if (x.isZero()) {
        text.append("0.").append(d - 1, '0').append("E+0000");
        Output().append(text);
        return;
    }
    if (x.negative()) text += '-';

    EngineeringDigits s = EngineeringSteps(x, d, true, controlWord);
    int32_t r = ((s.exponent % 3) + 3) % 3;
    // More digits before the point than d would show the last digit of m, which the added 0.5 may
    // have raised by one (100 ENG:0 was 110.); the steps for r digits without the 0.5 give those
    // r + 1 digits of the value itself.
    if (static_cast<unsigned>(r) >= d && !s.grown) {
        EngineeringDigits whole = EngineeringSteps(x, static_cast<unsigned>(r), false, controlWord);
        if (whole.exponent == s.exponent && !whole.grown) s = whole;
    }
    auto digit = [&](size_t i) { return i < s.size ? s.m[i] : '0'; };
    for (int32_t i = 0; i <= r; ++i) text += digit(i);
    text += '.';
    for (unsigned i = r + 1; i < d; ++i) text += digit(i);
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "E%+05d", s.exponent - r);
    text += exponent;
    Output().append(text);
}

// The alpha registers' text at offset i as a format, which must end with a NUL inside them;
// empty when it does not.
std::string_view AlphaFormat(uint8_t offset) {
    const uint8_t* at = gCells.alphaReg + offset;
    const void* nul = std::memchr(at, 0, kAlphaRegBytes - offset);
    if (!nul) return {};
    return {reinterpret_cast<const char*>(at), static_cast<size_t>(static_cast<const uint8_t*>(nul) - at)};
}

// Whether x is a finite value other than zero that no double holds as a normal number: beyond the
// largest double or below the smallest normal one, 2^-1022. Its double would be an infinity, a
// zero or a denormal of few digits, so such a value is written from its own 80 bits.
bool BeyondDouble(const Extended& x) {
    constexpr uint16_t kLowest = 16383 - 1022, kHighest = 16383 + 1023;   // the double's exponents
    constexpr uint64_t kLargest = 0xFFFFFFFFFFFFF800;                     // the largest double's bits
    const uint16_t e = x.exponent();
    if (e == 0) return x.significand != 0;
    if (e == 0x7FFF || !(x.significand >> 63)) return false;   // unsupported encodings go as before
    return e < kLowest || e > kHighest || (e == kHighest && x.significand > kLargest);
}

SeventeenDigits ExactDigits(const Extended& x) {
    SeventeenDigits d;
    d.exponent = SignificantDigits(x, 17, d.digits);
    d.negative = x.negative();
    return d;
}

// "%G" (ALL), "%.nf" (FIX), "%.nE" (SCI) or the alpha registers' format (FMT), for X as a double
// or as its 17 digits.
template <typename Value>
void Convert(NumberFormat f, const Value& value, std::string& text) {
    switch (f.kind) {
        case FormatKind::Fixed: FormatNumber('f', f.param, value, text); break;
        case FormatKind::Scientific: FormatNumber('E', f.param, value, text); break;
        case FormatKind::Alpha: FormatValue(AlphaFormat(f.param), value, text); break;
        default: FormatNumber('G', 6, value, text); break;
    }
}

// The default format takes the quick way where it can: the same digits for an eighth of the
// instructions.
void AppendText(const Extended& x, NumberFormat f, uint16_t controlWord) {
    static std::string text;
    text.clear();
    if (BeyondDouble(x)) [[unlikely]] {
        Convert(f, ExactDigits(x), text);
    } else {
        const double value = RoundToDouble(x, controlWord);
        GeneralText quick;
        if (f.kind == FormatKind::General && QuickGeneral(value, quick))
            return Output().append(reinterpret_cast<const uint8_t*>(quick.text), quick.size);
        Convert(f, value, text);
    }
    Output().append(text);
}

// The display of nearly every line, apart and first: "%G" of a valid X, no stack fault, X a
// normal double below 2^1023 (so that no rounding reaches the infinity or the largest double).
// False, writing nothing, for all else; AppendNumber's full way then gives the same bytes.
bool AppendQuickGeneral(const X87Image& s, unsigned level) {
    if (((gCells.stickyFault | s.statusWord) & kStatusStackFault) || !s.valid(level)) return false;
    const Extended x = s.level(level);
    double value;
    GeneralText quick;
    if (!NarrowNormal(x, s.controlWord, value, 2045) || !QuickGeneral(value, quick)) return false;
    Output().appendShort(reinterpret_cast<const uint8_t*>(quick.text), quick.size);
    return true;
}

// Every format and every value; apart, so that the quick way's call stays short.
[[gnu::noinline]] bool AppendAnyNumber(unsigned level, NumberFormat format) {
    const X87Image& s = gCells.x87;
    uint16_t fault = gCells.stickyFault ? gCells.stickyFault : s.statusWord & kStackFaultBits;
    if (fault & kStatusStackFault) return AppendWord(fault & kStatusC1 ? '+' : '-', "FLW"), true;
    if (!s.valid(level)) return AppendWord('-', "UND"), true;

    Extended x = s.level(level);
    char sign = x.negative() ? '-' : '+';
    if (format.kind == FormatKind::Hex) return AppendHex(x, format.param, s.controlWord), false;
    if (x.isInfinity()) return AppendWord(sign, "INF"), true;
    if (x.isNaN()) return AppendWord(sign, "NaN"), true;
    if (format.kind == FormatKind::Engineering) return AppendEngineering(x, format.param, s.controlWord), false;
    AppendText(x, format, s.controlWord);
    return false;
}

}  // namespace

bool AppendNumber(unsigned level, NumberFormat format) {
    if (format.kind == FormatKind::General && AppendQuickGeneral(gCells.x87, level)) return false;
    return AppendAnyNumber(level, format);
}

}  // namespace zuq
