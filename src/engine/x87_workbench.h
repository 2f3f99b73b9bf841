// x87 work done for the compiler and the display, away from the calculator's registers.
//
// C++ calls these routines on its own empty x87 unit. Each loads the calculator's control word
// (from the saved image) for its arithmetic and puts the caller's back, so the rounding and
// precision the user chose apply, and the calculator's values are never disturbed, however many
// registers they fill.
#pragma once

#include <cstdint>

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
