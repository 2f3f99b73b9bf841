// Operation rows: one fragment each, with its stack effect as data.
//
// The builder (fragment_catalogue.cpp) wraps every body in the HP conventions its row names, so a
// body never repeats them: LASTx capture first when `capture` is set, the ending last.
#pragma once

#include <cstdint>
#include <span>

#include "engine/fragment_asm.h"

namespace zuq {

enum class Op : uint16_t {
    // Code of the line itself.
    Prologue, Return,
    // Number literals: an immediate stored into ScratchCell and loaded from there.
    LoadInt16, LoadInt32, LoadInt64, LoadDouble, LoadExtended,
    // Arithmetic.
    Add, Subtract, Multiply, Divide, Mod, Power, ChangeSign, Abs, Sign, Int, Frac, Round, Reciprocal,
    Square, SquareRoot, Factorial, Max, Min,
    // Stack and constants.
    Dup, Swap, Drop, RollDown, RollUp, Zero, One, Pi, Euler, RecallLastX, StoreLastX,
    // Angles.
    Radians, Degrees, Grads, Sine, Cosine, Tangent, ArcSine, ArcCosine, ArcTangent, ArcTangent2,
    RadiansToDegrees, DegreesToRadians, PolarToRect, RectToPolar,
    // Logarithms and exponentials.
    Ln, Ln1p, Log10, Log2, Exp, Exp10, Exp2, Sinh, Cosh, Tanh, Asinh, Acosh, Atanh,
    // Sexagesimal.
    ToHms, FromHms,
    // Bessel functions, random numbers, processor control.
    BesselJ0, BesselJ1, BesselJn, BesselY0, BesselY1, BesselYn, Random, SetRounding, SetPrecision, CpuId,
    // Stack resets.
    ClearStack, HpStack,
    // Display and output.
    ShowX, ShowXDrop, ListStack, FormatGeneral, SetFormat, PadToNextStop, PadToColumn, Flush,
    AppendChar, AppendInline, AppendAlpha, StoreAlpha,
    // Screen and cursor.
    ClearScreen, ColourSet, ColourReset, CursorPosition, CursorShape,
    // The run as a whole.
    Help, Exit,
    Count
};

enum class Ending : uint8_t { None, Lift, Drop };

struct Operation {
    Op id;
    uint8_t takes;     // values consumed, in either mode
    uint8_t leaves;    // values left
    uint8_t temps;     // free registers needed beyond the operands
    bool capture;      // LASTx capture first, in HP mode
    Ending ending;     // HP-mode ending
    void (*body)(FragmentAsm&);
};

// A shared run-time routine, assembled once into executable memory.
struct RoutineRow {
    Routine id;
    void (*body)(FragmentAsm&);   // ends with its own RET
};

// The rows of each subsystem.
std::span<const Operation> LineOperations();
std::span<const Operation> ArithmeticOperations();
std::span<const Operation> StackModelOperations();
std::span<const Operation> StackOperations();
std::span<const Operation> AngleOperations();
std::span<const Operation> LogarithmOperations();
std::span<const Operation> SexagesimalOperations();
std::span<const Operation> OutputOperations();
std::span<const Operation> ScreenOperations();
std::span<const Operation> BesselOperations();
std::span<const Operation> RandomOperations();
std::span<const Operation> ProcessorOperations();
std::span<const RoutineRow> RandomRoutines();
std::span<const RoutineRow> SexagesimalRoutines();

std::span<const RoutineRow> ArithmeticRoutines();
std::span<const RoutineRow> AngleRoutines();
std::span<const RoutineRow> LogarithmRoutines();

}  // namespace zuq
