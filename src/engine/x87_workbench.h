// x87 work done for the compiler and the display, away from the calculator's registers.
//
// C++ calls these routines on its own empty x87 unit (registers a line left in the unit go to
// the image first: SpillState). Each loads the calculator's control word (from the saved image)
// for its arithmetic and puts the caller's back, so the rounding and precision the user chose
// apply, and the calculator's values are never disturbed, however many registers they fill.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "engine/fragment_asm.h"
#include "engine/x87_state.h"

namespace zuq {

// A decimal literal m * 10^k: m rounded to a double, times 2^(k * log2 10) through PowerOfTwo.
struct ScaledLiteral {
    double asDouble;       // the value rounded to a double
    Extended asExtended;   // the value as the 80-bit result
};
// Out of line: the job on the unit, with the table of powers for k near 0 (ScaleLiteral).
ScaledLiteral ScaleLiteralOnTheUnit(int64_t mantissa, int32_t exponent10, uint16_t controlWord);
// The same without the table of powers (the tests hold the two to the same bits).
ScaledLiteral ScaleLiteralDirectly(int64_t mantissa, int32_t exponent10, uint16_t controlWord);

// X rounded to the narrower formats under the control word's rounding.
float RoundToSingle(const Extended& x, uint16_t controlWord);
double RoundToDouble(const Extended& x, uint16_t controlWord);

// FST m64 of a normal X in the double's normal range, done in integers: the significand's low 11
// bits are cut off and the 53 kept rounded by the control word's rounding; a carry out of the
// largest exponent is the infinity, as the unit gives it with overflow masked (the calculator
// never unmasks an exception). False where only the x87 can say (zeros, denormal results,
// encodings it does not support), and above the biased exponent `highest` (for a caller that
// wants no infinity and no largest double). The unit's store costs two control-word loads
// besides; this is inline because every display of X takes it.
inline bool NarrowNormal(const Extended& x, uint16_t controlWord, double& out, int highest = 2046) {
    // For each rounding field (nearest, down, up, toward zero) and sign: what is added to the cut
    // bits so that they carry into the kept ones exactly where the rounding goes up (low half),
    // and the mask of the kept part's last bit that is added too (high half: nearest, so that a
    // tie goes to even).
    static constexpr uint32_t kCarryIn[8] = {0x103FF, 0x103FF, 0, 0x7FF, 0x7FF, 0, 0, 0};
    constexpr int kBias = 16383 - 1023;
    const int exponent = x.exponent() - kBias;   // the double's biased exponent
    if (exponent < 1 || exponent > highest || !(x.significand >> 63)) return false;
    const bool negative = x.negative();
    const uint32_t carryIn = kCarryIn[(controlWord & kRoundingField) >> (kRoundingShift - 1) | negative];
    uint64_t kept = x.significand >> 11;   // 2^52 to 2^53 - 1
    kept += ((x.significand & 0x7FF) + (carryIn & 0xFFFF) + (kept & (carryIn >> 16))) >> 11;
    // The kept part's leading 1 adds one to the exponent field, hence exponent - 1; a carry to
    // 2^53 (1.11...1 rounded up) adds two, the next exponent with a zero fraction.
    const uint64_t bits = (uint64_t{negative} << 63) + (static_cast<uint64_t>(exponent - 1) << 52) + kept;
    std::memcpy(&out, &bits, 8);
    return true;
}

// The powers of ten of the usual literals, 10^-kNearPowers to 10^kNearPowers, as PowerOfTwo makes
// them under the control word, each made the first time it is asked for: F2XM1 and FSCALE cost
// most of a literal's conversion, and a power depends on nothing but k and the control word.
inline constexpr int32_t kNearPowers = 40;
// The table holds them under one control word; another control word starts it again.
struct NearPowers {
    uint16_t controlWord = 0;
    bool made[2 * kNearPowers + 1] = {};
    uint8_t power[2 * kNearPowers + 1][10];
};
extern NearPowers gNearPowers;
const uint8_t* MakeNearPowerOfTen(int32_t k, uint16_t controlWord);
inline const uint8_t* NearPowerOfTen(int32_t k, uint16_t controlWord) {
    const size_t i = static_cast<size_t>(k + kNearPowers);
    if (gNearPowers.controlWord == controlWord && gNearPowers.made[i]) [[likely]] return gNearPowers.power[i];
    return MakeNearPowerOfTen(k, controlWord);
}

// |m| rounded to a double's 53 bits, to nearest with ties to even, as FILD and FST m64 (or the SSE
// conversion) round it; m != 0.
inline uint64_t MagnitudeAsDouble(int64_t m) {
    const uint64_t a = m < 0 ? 0 - static_cast<uint64_t>(m) : static_cast<uint64_t>(m);
    const int width = 64 - std::countl_zero(a);
    if (width <= 53) return a;
    const int cut = width - 53;
    const uint64_t half = uint64_t{1} << (cut - 1), rest = a & ((half << 1) - 1);
    const uint64_t kept = (a >> cut) + (rest > half || (rest == half && (a >> cut & 1)));
    return kept << cut;   // a carry to 2^53 is still a double: at most 2^63
}

// The workbench's scaling by a power near 10^0 under the default control word (64-bit precision,
// to nearest) done in integers, about 5 ns sooner than on the unit: m as a double times the
// power's 64 bits as one 128-bit product, rounded to 64 bits with ties to even (branch-free: the
// cut bits are as random as the literals), then to a double as FST m64 rounds the result. Such
// powers and a 64-bit m keep the product far from both ends of the exponent range.
inline ScaledLiteral ScaleByNearPower(int64_t mantissa, const uint8_t* power) {
    if (mantissa == 0) return {0.0, Extended{}};
    const Extended p = Extended::fromBytes(power);
    const uint64_t a = MagnitudeAsDouble(mantissa);
    const int lead = std::countl_zero(a);
    const unsigned __int128 product = static_cast<unsigned __int128>(a << lead) * p.significand;
    // The product's leading 1 is bit 127 or bit 126 (2^63 times 2^63).
    const int top = static_cast<int>(product >> 127);
    const unsigned __int128 aligned = product << (1 - top);
    const uint64_t kept = static_cast<uint64_t>(aligned >> 64), cut = static_cast<uint64_t>(aligned);
    constexpr uint64_t kHalf = uint64_t{1} << 63;
    const uint64_t rounded = kept + ((cut > kHalf) | ((cut == kHalf) & kept));
    const bool carried = rounded < kept;   // 1.11...1 rounded up is twice 1.0
    ScaledLiteral made{0.0, {carried ? kHalf : rounded,
                             static_cast<uint16_t>((p.exponent() + 63 - lead + top + carried) | (mantissa < 0 ? 0x8000 : 0))}};
    if (!NarrowNormal(made.asExtended, kDefaultControlWord, made.asDouble))
        made.asDouble = RoundToDouble(made.asExtended, kDefaultControlWord);
    return made;
}

// m * 10^k under the control word; inline, for the usual literal's sake.
inline ScaledLiteral ScaleLiteral(int64_t mantissa, int32_t exponent10, uint16_t controlWord) {
    if (controlWord == kDefaultControlWord && exponent10 >= -kNearPowers && exponent10 <= kNearPowers)
        return ScaleByNearPower(mantissa, NearPowerOfTen(exponent10, controlWord));
    return ScaleLiteralOnTheUnit(mantissa, exponent10, controlWord);
}

// The engineering display's numbers for |x| != 0 with d significant digits: e = floor-ish log10 |x|
// (truncated, minus 1 when negative) and m = |x| * 10^(d - e) + 0.5 as a 64-bit integer; without
// `addHalf`, m is the scaled value itself, rounded by the control word.
struct EngineeringParts {
    int64_t mantissa;
    int32_t exponent;
};
EngineeringParts Engineering(const Extended& x, int32_t digits, uint16_t controlWord, bool addHalf = true);

// The start-up constants (DegreesPerRadian, GradsPerRadian, TwoPow32, EulerNumber) into gCells.
void ComputeConstants();

}  // namespace zuq
