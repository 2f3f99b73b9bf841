// x87 work done for the compiler and the display, away from the calculator's registers.
//
// C++ calls these routines on its own empty x87 unit. Each loads the calculator's control word
// (from the saved image) for its arithmetic and puts the caller's back, so the rounding and
// precision the user chose apply, and the calculator's values are never disturbed, however many
// registers they fill.
#pragma once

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
ScaledLiteral ScaleLiteral(int64_t mantissa, int32_t exponent10, uint16_t controlWord);
// The same without the table of powers ScaleLiteral keeps for k near 0 (the tests hold the two to
// the same bits).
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
