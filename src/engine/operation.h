// Operation rows: one fragment each, with its stack effect as data, registered by its subsystem.
//
// The builder (fragment_catalogue.cpp) wraps every body in what its row declares, so a body never
// repeats it: the LASTx copy first, the HP ending last. Every column is held to what the fragment
// does on the real x87 unit, in both stack modes, by tests/unit/stack_effect_test.cpp.
//
// A new keyword is its Op below, its row (and the C++ routine it calls, if any) in its
// subsystem's file, and its keyword row in compiler/keyword_table.cpp.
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
    // A short integer and the operator after it, taken by X in one instruction: X := X op n.
    AddInt16, MultiplyInt16, DivideInt16, AddInt32, MultiplyInt32, DivideInt32,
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

// What an operation does to the shape of the stack, and so the HP convention that ends it.
enum class Ending : uint8_t {
    None,      // leaves as many values as it takes
    Lift,      // one value more: in HP mode the stack lift, the old T falls off
    Drop,      // one value fewer: in HP mode the stack drop, T is replicated
    RollDown,  // the occupied levels rolled by one: X takes Y, the deepest takes X (HP: the four)
    RollUp,    // the reverse: X takes the deepest level, every other moves one deeper
    Reset,     // FNINIT: every value gone; four zeros follow when the stack is in HP mode after it
};

// What an operation does to LASTx.
enum class LastX : uint8_t {
    Kept,
    Captured,  // in HP mode the old X, copied before the operation consumes it
    Stored,    // in both modes a copy of X (STO)
};

struct Operation {
    Op id;
    const char* name;   // the Op's own name, for diagnostics
    uint8_t takes;      // values consumed, from X down; fewer on the stack is a stack underflow
    uint8_t leaves;     // values left in their place
    uint8_t temps;      // free registers needed beyond the values held; fewer is a stack overflow
    LastX lastX;
    Ending ending;
    void (*body)(FragmentAsm&);
    HostRoutine host = nullptr;   // the C++ routine the body calls (FragmentAsm::callHost), if any
};
// The first two columns of a row: {ZUQ_OP(Add), 2, 1, ...}.
#define ZUQ_OP(id) ::zuq::Op::id, #id

// A shared run-time routine, in the routines' room whenever code that calls it runs.
struct RoutineRow {
    Routine id;
    void (*body)(FragmentAsm&);   // ends with its own RET
    HostRoutine host = nullptr;   // the C++ routine the body calls, if any
};

// Code that C++ calls through a pointer of its own; `*address` is where it runs once made (null
// until then: see EntryPoint).
struct EntryRow {
    const uint8_t** address;
    void (*body)(FragmentAsm&);   // ends with its own RET
};

// A subsystem's one registration: its operation rows, its run-time routines and the entries C++
// calls.
struct Subsystem {
    std::span<const Operation> operations;
    std::span<const RoutineRow> routines = {};
    std::span<const EntryRow> entries = {};
};

// Every subsystem, listed once (subsystems.cpp).
std::span<const Subsystem* const> Subsystems();

// What a subsystem's file checks of its rows when it is compiled: every ending agrees with what
// the row takes and leaves, and HP mode's four free registers hold the row's temporaries.
constexpr bool EndingAgrees(const Operation& row) {
    switch (row.ending) {
        case Ending::None: return row.leaves == row.takes;
        case Ending::Lift: return row.leaves == row.takes + 1;
        case Ending::Drop: return row.leaves + 1 == row.takes;
        case Ending::RollDown:
        case Ending::RollUp:
        case Ending::Reset: return row.takes == 0 && row.leaves == 0;   // they work on every level
    }
    return false;
}
constexpr bool RowsAgree(std::span<const Operation> rows) {
    for (size_t i = 0; i < rows.size(); ++i) {
        const Operation& row = rows[i];
        if (!EndingAgrees(row) || row.takes > 4 || row.temps + (row.ending == Ending::Lift) > 4) return false;
        for (size_t j = 0; j < i; ++j)
            if (rows[j].id == row.id) return false;
    }
    return true;
}

}  // namespace zuq
