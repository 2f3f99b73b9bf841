#include "output/number_format.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/x87_workbench.h"
#include "output/c_format.h"
#include "output/output_buffer.h"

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

    EngineeringParts parts = Engineering(x, static_cast<int32_t>(d), controlWord);
    char digits[24];
    if (parts.mantissa >= 0) {
        std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(parts.mantissa));
    } else {
        // m beyond 64 bits (ENG:17 from about 9.22): one digit fewer is rounded instead; the
        // last digit of m is never written anyway.
        parts = Engineering(x, static_cast<int32_t>(d) - 1, controlWord);
        std::snprintf(digits, sizeof digits, "%lld0", static_cast<long long>(parts.mantissa));
    }
    std::string_view m = digits;
    int32_t e = parts.exponent;
    if (m.size() == d + 2) {   // the rounded value grew a digit
        m.remove_suffix(1);
        ++e;
    }
    int32_t r = ((e % 3) + 3) % 3;
    auto digit = [&](size_t i) { return i < m.size() ? m[i] : '0'; };
    for (int32_t i = 0; i <= r; ++i) text += digit(i);
    text += '.';
    for (unsigned i = r + 1; i < d; ++i) text += digit(i);
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "E%+05d", e - r);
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

// "%G" (ALL), "%.nf" (FIX), "%.nE" (SCI) or the alpha registers' format (FMT).
void AppendText(const Extended& x, NumberFormat f, uint16_t controlWord) {
    static std::string text;
    text.clear();
    const double value = RoundToDouble(x, controlWord);
    switch (f.kind) {
        case FormatKind::Fixed: FormatNumber('f', f.param, value, text); break;
        case FormatKind::Scientific: FormatNumber('E', f.param, value, text); break;
        case FormatKind::Alpha: FormatDouble(AlphaFormat(f.param), value, text); break;
        default: FormatNumber('G', 6, value, text); break;
    }
    Output().append(text);
}

}  // namespace

bool AppendNumber(unsigned level, NumberFormat format) {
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

}  // namespace zuq
