#include "compiler/number_literal.h"

#include <cstddef>

namespace zuq {
namespace {

constexpr int kDecimalDigits = 18;   // 999999999999999999 is the largest
constexpr int kHexDigits = 16;       // any 64-bit pattern
constexpr int kOctalDigits = 21;     // up to 2^63 - 1
// The decimal exponent and the count of digits after the point saturate here, so that no literal
// of any length overflows them; far beyond it every value is an infinity or a zero.
constexpr int32_t kExponentLimit = 1'000'000;

Literal Fail(const uint8_t* at) { return Literal{LiteralClass::Invalid, 0, 0, at}; }

struct Digits {
    uint64_t value = 0;
    int32_t afterPoint = 0;
    const uint8_t* stop = nullptr;
    bool ok = false;
};

// Decimal digits with at most one '.' anywhere after the first digit.
Digits ReadDecimal(const uint8_t* p) {
    Digits d;
    bool seen = false, nonzero = false, point = false;
    int significant = 0;
    for (;; ++p) {
        uint8_t c = *p;
        if (IsDigit(c)) {
            seen = true;
            nonzero |= c != '0';
            if (nonzero && ++significant > kDecimalDigits) return d.stop = p, d;
            if (point && d.afterPoint < kExponentLimit) ++d.afterPoint;   // beyond: a zero either way
            d.value = d.value * 10 + (c - '0');
        } else if (!seen || (c == '.' && point)) {
            return d.stop = p, d;
        } else if (c == '.') {
            point = true;
        } else {
            break;
        }
    }
    d.stop = p;
    d.ok = true;
    return d;
}

// Hexadecimal or octal digits; a '.' right after them is taken and ignored.
Digits ReadPowerOfTwoBase(const uint8_t* p, unsigned bitsPerDigit, int limit) {
    Digits d;
    bool seen = false, nonzero = false;
    int significant = 0;
    for (;; ++p) {
        int v = HexValue(*p);
        if (v < 0 || v >= (1 << bitsPerDigit)) break;
        seen = true;
        nonzero |= v != 0;
        if (nonzero && ++significant > limit) return d.stop = p, d;
        d.value = d.value << bitsPerDigit | static_cast<unsigned>(v);
    }
    if (!seen) return d.stop = p, d;
    if (*p == '.') ++p;
    d.stop = p;
    d.ok = true;
    return d;
}

// The usual literal, such as 2.345, 0.5 or 17.: decimal digits with at most one point after the
// first, no exponent, at most 18 digits in all (so none is beyond the significant ones), read in
// two tight loops. False for anything else, which the general way reads.
bool ReadPlainDecimal(const uint8_t* p, Literal& lit) {
    if (!IsDigit(p[0]) || (p[0] == '0' && p[1] != '.')) return false;   // a sign, octal, hexadecimal, 0
    uint64_t value = 0;
    const uint8_t* q = p;
    for (; IsDigit(*q); ++q) value = value * 10 + (*q - '0');
    const bool point = *q == '.';
    int32_t afterPoint = 0;
    if (point) {
        const uint8_t* fraction = ++q;
        for (; IsDigit(*q); ++q) value = value * 10 + (*q - '0');
        afterPoint = static_cast<int32_t>(q - fraction);
    }
    const std::ptrdiff_t digits = (q - p) - point;
    if (digits > kDecimalDigits || *q == '.' || *q == 'E' || *q == 'e') return false;
    lit.cls = IntegerClass(value);
    lit.integer = static_cast<int64_t>(value);
    lit.end = q;
    if (afterPoint == 0) return true;
    lit.exponent10 = -afterPoint;
    lit.cls = lit.cls == LiteralClass::Int64 ? LiteralClass::Extended : LiteralClass::Double;
    return true;
}

}  // namespace

Literal ReadNumberLiteral(const uint8_t* p) {
    if (Literal lit; ReadPlainDecimal(p, lit)) return lit;
    return ReadAnyNumberLiteral(p);
}

Literal ReadAnyNumberLiteral(const uint8_t* p) {
    bool minus = *p == '-';
    if (minus) ++p;

    Digits digits;
    if (p[0] == '0' && IsDigit(p[1]))
        digits = ReadPowerOfTwoBase(p + 1, 3, kOctalDigits);
    else if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
        digits = ReadPowerOfTwoBase(p + 2, 4, kHexDigits);
    else
        digits = ReadDecimal(p);
    if (!digits.ok) return Fail(digits.stop);

    Literal lit;
    lit.cls = IntegerClass(digits.value);
    lit.integer = static_cast<int64_t>(minus ? 0 - digits.value : digits.value);
    lit.end = digits.stop;

    int32_t exponent = 0;
    if (*lit.end == 'E' || *lit.end == 'e') {
        const uint8_t* q = lit.end + 1;
        bool negative = *q == '-';
        if (*q == '+' || *q == '-') ++q;
        if (!IsDigit(*q)) return Fail(q);
        for (; IsDigit(*q); ++q)
            if (exponent < kExponentLimit) exponent = exponent * 10 + (*q - '0');
        if (negative) exponent = -exponent;
        lit.end = q;
    }

    int32_t k = exponent - digits.afterPoint;
    if (k == 0) return lit;
    lit.exponent10 = k;
    lit.cls = (k > 300 || k < -300 || lit.cls == LiteralClass::Int64) ? LiteralClass::Extended : LiteralClass::Double;
    return lit;
}

}  // namespace zuq
