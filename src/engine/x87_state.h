// The calculator's x87 state, laid out as FXSAVE stores it.
//
// While a C++ routine that may use the x87 runs, the calculator's registers, TOP, tags, status
// and control words live in this image, and C++ runs on an empty x87 unit with the default
// control word. Between lines the registers usually stay in the unit, and the image holds what
// C++ reads then: the words, the tags and X (SpillState, routines.h, puts the rest there before
// C++ uses the unit). The switch (routines.cpp) keeps the fields below up to `st` and the slots
// of the valid registers; the rest, and the slots of empty registers, hold whatever they last
// held.
#pragma once

#include <cstdint>
#include <cstring>

namespace zuq {

// x87 status word bits the calculator looks at.
inline constexpr uint16_t kStatusInvalid = 0x0001;
inline constexpr uint16_t kStatusInexact = 0x0020;
inline constexpr uint16_t kStatusStackFault = 0x0040;
inline constexpr uint16_t kStatusC1 = 0x0200;      // after a stack fault: 1 overflow, 0 underflow
inline constexpr uint16_t kStackFaultBits = kStatusStackFault | kStatusC1;

inline constexpr uint16_t kDefaultControlWord = 0x037F;  // all masked, 64-bit precision, nearest

// x87 control word fields: precision control (bits 8-9: 0 24-bit, 2 53-bit, 3 64-bit significand)
// and rounding control (bits 10-11: 0 nearest, 1 down, 2 up, 3 toward zero).
inline constexpr int kPrecisionShift = 8;
inline constexpr uint16_t kPrecisionField = 3 << kPrecisionShift;
inline constexpr int kRoundingShift = 10;
inline constexpr uint16_t kRoundingField = 3 << kRoundingShift;
inline constexpr uint16_t kRoundTowardZero = kRoundingField;   // both bits set

// One 80-bit register: 64-bit significand (explicit integer bit), then sign and 15-bit exponent.
struct Extended {
    uint64_t significand = 0;
    uint16_t signExponent = 0;

    bool negative() const { return signExponent & 0x8000; }
    uint16_t exponent() const { return signExponent & 0x7FFF; }
    bool isInfinity() const { return exponent() == 0x7FFF && significand == 0x8000000000000000ull; }
    bool isNaN() const { return exponent() == 0x7FFF && !isInfinity(); }
    bool isZero() const { return exponent() == 0 && significand == 0; }
    static Extended fromBytes(const uint8_t* p) {
        Extended e;
        std::memcpy(&e.significand, p, 8);
        std::memcpy(&e.signExponent, p + 8, 2);
        return e;
    }
    void toBytes(uint8_t* p) const {
        std::memcpy(p, &significand, 8);
        std::memcpy(p + 8, &signExponent, 2);
    }
};

struct alignas(16) X87Image {
    uint16_t controlWord;
    uint16_t statusWord;
    uint8_t abridgedTags;   // bit i set: physical register i is valid
    uint8_t reserved1;
    uint16_t lastOpcode;
    uint64_t lastIp;
    uint64_t lastDp;
    uint32_t mxcsr;
    uint32_t mxcsrMask;
    struct { uint8_t bytes[10]; uint8_t pad[6]; } st[8];   // in stack order: st[0] is X
    uint8_t xmmAndRest[512 - 160];

    unsigned top() const { return (statusWord >> 11) & 7; }
    bool valid(unsigned level) const { return abridgedTags >> ((top() + level) & 7) & 1; }
    Extended level(unsigned i) const { return Extended::fromBytes(st[i].bytes); }
    unsigned validCount() const { return __builtin_popcount(abridgedTags); }
};
static_assert(sizeof(X87Image) == 512);

}  // namespace zuq
