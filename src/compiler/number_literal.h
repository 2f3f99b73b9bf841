// The number literal reader: decimal, octal (leading 0) and hexadecimal (0x) integers, with an
// optional fraction and decimal exponent. Pure text work; scaling happens in the compiler.
#pragma once

#include <bit>
#include <cstdint>

#include "compiler/characters.h"

namespace zuq {

enum class LiteralClass : uint8_t {
    Invalid = 0,
    Int16 = 2,      // magnitude below 2^15
    Int32 = 4,      // magnitude below 2^31
    Int64 = 8,      // any other integer
    Double = 9,     // scaled, loaded as a double
    Extended = 10,  // scaled, loaded as an 80-bit value
};

struct Literal {
    LiteralClass cls = LiteralClass::Invalid;
    int64_t integer = 0;      // the value (integers) or the signed digits m (scaled: m * 10^k)
    int32_t exponent10 = 0;   // k, for scaled literals
    const uint8_t* end = nullptr;  // first character after the literal; after a failure, where reading stopped
};

// `p` is on a digit or on a '-' that starts a literal.
Literal ReadNumberLiteral(const uint8_t* p);
// The same without the quick way for plain decimals such as 2.345 (the tests hold the two to the
// same results).
Literal ReadAnyNumberLiteral(const uint8_t* p);

inline LiteralClass IntegerClass(uint64_t magnitude) {
    if (magnitude < (uint64_t{1} << 15)) return LiteralClass::Int16;
    if (magnitude < (uint64_t{1} << 31)) return LiteralClass::Int32;
    return LiteralClass::Int64;
}

// A plain decimal integer of up to nine digits such as 12 or 2024, ended by a blank or the end of
// the line, digit by digit: what ReadNumberLiteral gives for it, false for anything else. The
// measure the one-load reading below is held to.
inline bool ReadShortInteger(const uint8_t* p, Literal& lit) {
    if (*p < '1' || *p > '9') return false;
    uint32_t value = 0;
    const uint8_t* q = p;
    for (; IsDigit(*q); ++q) {
        if (q - p == 9) return false;
        value = value * 10 + (*q - '0');
    }
    if (!EndsToken(*q)) return false;
    lit.cls = IntegerClass(value);
    lit.integer = value;
    lit.end = q;
    return true;
}

#if defined(__SANITIZE_ADDRESS__)
#define ZUQ_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZUQ_ADDRESS_SANITIZER 1
#endif
#endif

// Eight bytes from `p`, which may go past the end of the text `p` is in but never past its page.
// A plain load, which AddressSanitizer is not to check: the bytes past the text are never used.
typedef uint64_t UnalignedWord __attribute__((may_alias, aligned(1)));
#ifdef ZUQ_ADDRESS_SANITIZER
[[gnu::no_sanitize_address, gnu::noinline]]
#endif
inline uint64_t LoadWithinPage(const uint8_t* p) { return *reinterpret_cast<const UnalignedWord*>(p); }

// The one-load readings below: eight bytes of text as one little-endian word, its first byte
// lowest, read where they do not reach into the next page (the text may end just before it).
namespace at_once {
static_assert(std::endian::native == std::endian::little);
inline constexpr uint64_t kBytes = 0x0101010101010101;
inline bool EightInPage(const uint8_t* p) { return (reinterpret_cast<uintptr_t>(p) & 4095) <= 4096 - 8; }
// Each byte less '0': a digit's value in each byte up to the first that is not a digit.
inline uint64_t LessZeros(uint64_t x) { return x - 0x30 * kBytes; }
// The top bit of each byte of `t` (LessZeros) that is not a digit: exact up to the first one,
// whose top bit is set here or once 0x76 is added (0x0A and more); what a borrow or a carry does
// to the bytes after it does not count.
inline uint64_t NotDigits(uint64_t t) { return (t | (t + 0x76 * kBytes)) & 0x80 * kBytes; }
// Where the first byte with its bit in `notDigits` is.
inline unsigned FirstOf(uint64_t notDigits) { return static_cast<unsigned>(std::countr_zero(notDigits)) / 8; }
// The value of up to seven digit bytes at the word's top, zeros below them: pairs, fours and
// eights of digits summed in place.
inline uint32_t DigitsAtTop(uint64_t d) {
    d = (d * 10 + (d >> 8)) & 0x00FF00FF00FF00FF;
    d = (d * 100 + (d >> 16)) & 0x0000FFFF0000FFFF;
    d = (d * 10000 + (d >> 32)) & 0xFFFFFFFF;
    return static_cast<uint32_t>(d);
}
}  // namespace at_once

// ReadShortInteger for up to seven digits, read with the character after them in one 8-byte load
// and summed in three steps, without a test per digit. False also where it cannot tell: the
// eight bytes would reach into the next page (the text may end just before it), or all eight are
// digits; ReadShortInteger then decides. True exactly where ReadShortInteger is, with its value.
inline bool ReadShortIntegerAtOnce(const uint8_t* p, uint32_t& value, const uint8_t*& end) {
    using namespace at_once;
    if (!EightInPage(p)) return false;
    const uint64_t x = LoadWithinPage(p);
    const uint64_t t = LessZeros(x);
    const uint64_t notDigit = NotDigits(t);
    if (notDigit == 0 || (x & 0xFF) == '0') return false;
    const unsigned top = static_cast<unsigned>(std::countr_zero(notDigit));   // 8 * digits + 7
    const unsigned n = top / 8;
    if (n == 0 || !EndsToken(p[n])) return false;
    value = DigitsAtTop(t << (71 - top));   // the digits to the top, the first the lowest byte
    end = p + n;
    return true;
}

// A plain decimal with a point, such as 2.345, 0.5 or 86.79, of up to six digits, read with the
// character after it in one 8-byte load: what ReadNumberLiteral gives for it. False where it
// cannot tell (the eight bytes would reach into the next page, or hold no end after the point)
// and for anything else: ReadNumberLiteral then decides.
inline bool ReadShortDecimalAtOnce(const uint8_t* p, Literal& lit) {
    using namespace at_once;
    if (!EightInPage(p)) return false;
    uint64_t x = LoadWithinPage(p);
    const uint64_t first = NotDigits(LessZeros(x));
    const unsigned point = first ? FirstOf(first) : 8;
    // Digits before the point, not led by a 0 unless it is the only one (octal otherwise).
    if (point == 0 || point > 6 || p[point] != '.' || (p[0] == '0' && point != 1)) return false;
    // The point read as a 0, which makes the bytes after it exact up to the next that is not a
    // digit: the literal's end, which must end the token.
    x += uint64_t{'0' - '.'} << (8 * point);
    const uint64_t t = LessZeros(x);
    const uint64_t after = NotDigits(t) >> (8 * (point + 1));
    if (after == 0) return false;
    const unsigned end = point + 1 + FirstOf(after);
    if (!EndsToken(p[end])) return false;
    // The digits without the point.
    const uint64_t below = (uint64_t{1} << (8 * point)) - 1;
    const uint32_t value = DigitsAtTop(((t & below) | ((t >> 8) & ~below)) << (64 - 8 * (end - 1)));
    const int32_t afterPoint = static_cast<int32_t>(end - point - 1);
    lit.integer = value;
    lit.exponent10 = -afterPoint;
    lit.cls = afterPoint ? LiteralClass::Double : IntegerClass(value);
    lit.end = p + end;
    return true;
}

}  // namespace zuq
