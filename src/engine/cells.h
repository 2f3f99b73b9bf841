// The shared data record: every cell that compiled code reads or writes at run time.
//
// It lives at one fixed address for the life of the process. Each compiled line is entered with
// the record's address in the base register (see fragment_asm.h), so fragments reach their cells
// as [base + offset] and stay position independent.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/x87_state.h"

namespace zuq {

// ModeFlags: read by fragments when they run, never when they are compiled.
inline constexpr uint8_t kRotateUp = 0x01;     // direction of the 8-level rotation
inline constexpr uint8_t kAngleScaled = 0x02;  // degrees or grads in force
inline constexpr uint8_t kInteractive = 0x10;  // reading lines at the prompt
inline constexpr uint8_t kHpStack = 0x20;      // the 4-level HP stack emulation is on

// OutFlags: the Output Buffer's state bits.
inline constexpr uint8_t kShown = 0x01;           // something was appended during this line
inline constexpr uint8_t kColourOverride = 0x02;  // a colour chosen with COLOR is in force
inline constexpr uint8_t kConsoleWrite = 0x04;    // pending text takes the console-write path
inline constexpr uint8_t kPopAfterShow = 0x08;    // the number display drops X after writing it

// A C++ routine reached from compiled code. `inlineData` is the address just after the call,
// where text carried in the code starts (unused by most routines). The value returned is handed
// back to the fragment in eax.
using HostRoutine = uint64_t (*)(uint32_t arg, const uint8_t* inlineData);
inline constexpr uint32_t kHostRoutines = 32;   // slots of the table compiled code calls them through

// Run-time routines in executable memory, called as `call [base + slot]`.
enum class Routine : uint32_t {
    CallHost,        // eax = HostNumber, edi = argument: the x87 state switch around a C++ routine
    CallHostInline,  // the same, then resumes after the inline text that follows the call
    PowerOfTwo,      // X := 2^X
    RotateStack,     // the 8-level roll, direction from kRotateUp
    CallX87FreeHost, // the same as CallHost for a routine that never touches the x87: no switch at all
    SaveState,       // the calculator's x87 state into gCells.x87 by FXSAVE, the unit left to C++
    RestoreState,    // the state back from gCells.x87 onto C++'s unit
    Signum,          // X := -1, 0 or +1
    Truncate,        // X := X rounded toward zero
    ArcSine,         // X := asin X in the current angle unit
    ArcCosine,       // X := acos X in the current angle unit
    NaturalExp,      // X := e^X
    NaturalLog,      // X := ln X
    HypSine, HypCosine, HypTangent, HypArcSine, HypArcCosine, HypArcTangent,
    ToHms,           // X := X as H.MMSSff
    FromHms,         // X := H.MMSSff as hours
    ChooseRandom,    // the first RAN#: chooses the source, then pushes a random value from it
    HardwareRandom,  // pushes a random value from RDRAND
    SystemRandom,    // pushes a random value from the kernel's random source
    RuntimeRandom,   // pushes a random value from the C library's rand
    Count
};

// RandomSource: which generator RAN# calls, numbered as the generator routines are ordered; none
// is chosen until the first RAN# runs (CPUID alone costs more than a line here).
enum RandomSource : uint32_t { kRandomUnchosen = 0, kRandomRdrand = 1, kRandomKernel = 2, kRandomCLibrary = 3 };
constexpr Routine Generator(RandomSource source) {
    return static_cast<Routine>(static_cast<uint32_t>(Routine::ChooseRandom) + source);
}
static_assert(Generator(kRandomRdrand) == Routine::HardwareRandom && Generator(kRandomKernel) == Routine::SystemRandom &&
                  Generator(kRandomCLibrary) == Routine::RuntimeRandom,
              "RAN# indexes the generator routines by RandomSource");

inline constexpr size_t kAlphaRegBytes = 24;   // the alpha registers, addressed by byte offset

// The number format, one 32-bit word so that a fragment sets it with a single store.
enum class FormatKind : uint8_t { General, Fixed, Scientific, Alpha, Engineering, Hex };
struct NumberFormat {
    FormatKind kind = FormatKind::General;
    uint8_t param = 0;  // Fixed/Scientific: decimals; Alpha: offset; Engineering: digits; Hex: bytes
    uint16_t unused = 0;
};
static_assert(sizeof(NumberFormat) == 4);

// Fields used by fragments come first, within 128 bytes of the base, so that their operands
// take one displacement byte; ScratchCell, which every number literal goes through, at the base
// itself, where they take none (a line of numbers is that much shorter).
struct alignas(64) Cells {
    alignas(16) uint8_t scratch[16] = {};   // ScratchCell: literal loads and temporaries
    uint8_t modeFlags = 0;
    uint8_t outFlags = 0;
    uint16_t stickyFault = 0;            // saved SF and C1 once the stack display has seen a fault
    NumberFormat numberFormat;
    int16_t intOne = 1;
    int16_t intTwo = 2;
    uint32_t currentColour = 0;          // attribute given to every character appended now
    alignas(16) uint8_t lastX[16] = {};     // LASTx, 80-bit, +0 at start-up

    // Constants prepared at start-up, and the angle unit.
    double angleFactor = 0;              // current angle units per radian
    double degreesPerRadian = 0;
    double gradsPerRadian = 0;
    double twoPow32 = 0;
    alignas(16) uint8_t eulerNumber[16] = {};

    // The routines most fragments call come first in the table.
    alignas(8) const void* routines[static_cast<size_t>(Routine::Count)];

    alignas(16) uint8_t scratch2[16] = {};  // a second temporary cell
    int32_t hourScale = 1000000;            // millionths, for HMS and HR
    int32_t hundredthsPerHour = 360000;
    double ln1pDomain = 0.29289321881345247;   // 1 - sqrt(2)/2: where FYL2XP1 is defined
    uint16_t defaultControlWord = kDefaultControlWord;  // what C++ code runs with
    // The state switch's own cells (routines.cpp).
    uint8_t shapeKnown = 0;              // the line began on its stack mode's own shape
    // Between lines: the calculator's registers are still in the x87 unit, and the image holds
    // only its words, tags and X (SpillState puts the rest there).
    uint8_t stateInUnit = 0;
    uint16_t unitStatus = 0;             // the status word read back after a restore
    float roundedUp = 0;                 // the store that sets C1 again goes here
    // By the rounding control (nearest, down, up): rounds away from zero to a float, which sets C1.
    double roundsUpAsSingle[3] = {1.0 + 3.0 / (1 << 25), -(1.0 + 3.0 / (1 << 25)), 1.0 + 3.0 / (1 << 25)};
    uint8_t alphaReg[kAlphaRegBytes] = {};
    // The prompt: CR LF "ZUQ", two mode characters, "P: "; HPSTACK switches the mode characters.
    uint8_t prompt[10] = {'\r', '\n', 'Z', 'U', 'Q', ':', ' ', 'P', ':', ' '};
    uint32_t promptLength = 7;
    uint32_t consoleAttributes = 0;      // the console's own attribute, as last read
    uint32_t randomSource = kRandomUnchosen;   // the generator RAN# calls
    alignas(8) uint64_t randomBits = 0;  // the raw 32 random bits; the high half stays zero
    int32_t randomDivisor = 32768;       // rand's 15 bits make a fraction of 2^15
    int16_t randValue = 0;
    HostRoutine hostRoutines[kHostRoutines] = {};   // by HostNumber
    X87Image x87;                        // the calculator's x87 state whenever C++ may use the unit
};

static_assert(offsetof(Cells, scratch) == 0, "literal loads address ScratchCell without a displacement");
static_assert(offsetof(Cells, routines) + 8 * (static_cast<size_t>(Routine::RotateStack) + 1) <= 128,
              "the cells and routines most fragments use must stay within a one-byte displacement");

extern Cells gCells;

// Byte offset of a member, for [base + offset] operands.
template <class T>
size_t CellOffset(T Cells::*member) {
    return reinterpret_cast<const char*>(&(gCells.*member)) - reinterpret_cast<const char*>(&gCells);
}

inline size_t RoutineOffset(Routine r) {
    return CellOffset(&Cells::routines) + sizeof(void*) * static_cast<size_t>(r);
}

}  // namespace zuq
