// The number literal reader: decimal, octal (leading 0) and hexadecimal (0x) integers, with an
// optional fraction and decimal exponent. Pure text work; scaling happens in the compiler.
#pragma once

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

inline LiteralClass IntegerClass(uint64_t magnitude) {
    if (magnitude < (uint64_t{1} << 15)) return LiteralClass::Int16;
    if (magnitude < (uint64_t{1} << 31)) return LiteralClass::Int32;
    return LiteralClass::Int64;
}

// The common case, a plain decimal integer of up to nine digits such as 12 or 2024, ended by a
// blank or the end of the line: what ReadNumberLiteral gives, without its bookkeeping. False for
// anything else.
inline bool ReadShortInteger(const uint8_t* p, Literal& lit) {
    if (*p < '1' || *p > '9') return false;
    uint32_t value = 0;
    const uint8_t* q = p;
    for (; IsDigit(*q); ++q) {
        if (q - p == 9) return false;
        value = value * 10 + (*q - '0');
    }
    uint8_t c = *q;
    if (c != ' ' && c != '\t' && c != 0 && c != '"') return false;
    lit.cls = IntegerClass(value);
    lit.integer = value;
    lit.end = q;
    return true;
}

}  // namespace zuq
