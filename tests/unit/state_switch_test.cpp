// The switch between the calculator's x87 state and C++'s keeps that state exactly: every valid
// register's 80 bits, which registers are valid, TOP, the status and control words, held to what
// FXSAVE shows of the real unit, for registers of every kind, every tag pattern at every TOP and
// status and control words of every sort. Across a line's start and end, across a call into C++
// (the C++ code leaving the unit alone or using it), and around whole compiled lines, next to
// the switch by FXRSTOR and FXSAVE.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "compiler/compile_line.h"
#include "engine/cells.h"
#include "engine/code_maker.h"
#include "engine/fragment_catalogue.h"
#include "engine/routines.h"
#include "engine/x87_workbench.h"
#include "output/output_buffer.h"
#include "x87_fixture.h"

namespace zuq::test {
namespace {

// Register contents of every kind. FLD and FSTP m80 convert none of them.
struct Content {
    const char* name;
    Bytes10 bits;
};
const Content kContents[] = {
    {"+0", Pattern(0, 0x0000)},
    {"-0", Pattern(0, 0x8000)},
    {"1", Pattern(0x8000000000000000, 0x3FFF)},
    {"-pi", Pattern(0xC90FDAA22168C235, 0xC000)},
    {"largest finite", Pattern(0xFFFFFFFFFFFFFFFF, 0x7FFE)},
    {"smallest normal", Pattern(0x8000000000000000, 0x0001)},
    {"smallest denormal", Pattern(1, 0x0000)},
    {"negative denormal", Pattern(0x7FFFFFFF00000001, 0x8000)},
    {"pseudo-denormal", Pattern(0x8000000000000001, 0x0000)},
    {"negative pseudo-denormal", Pattern(0xFFFFFFFFFFFFFFFF, 0x8000)},
    {"unnormal", Pattern(0x4000000000000000, 0x3FFF)},
    {"+inf", Pattern(0x8000000000000000, 0x7FFF)},
    {"-inf", Pattern(0x8000000000000000, 0xFFFF)},
    {"pseudo-infinity", Pattern(0, 0x7FFF)},
    {"pseudo-NaN", Pattern(0x0000000000000001, 0xFFFF)},
    {"indefinite", Pattern(0xC000000000000000, 0xFFFF)},
    {"quiet NaN, payload", Pattern(0xC0000000DEADBEEF, 0x7FFF)},
    {"signalling NaN", Pattern(0x8000000000000001, 0x7FFF)},
    {"signalling NaN, payload", Pattern(0xBFFFFFFFFFFFFFFF, 0xFFFF)},
};
constexpr size_t kKinds = std::size(kContents);

// Status words without TOP: condition codes, the exception flags, stack faults of both kinds (C1
// set: an overflow). No summary bit: every exception is masked.
constexpr uint16_t kStatusWords[] = {
    0x0000, 0x0020, 0x0220, 0x0200, 0x4500, 0x4100, 0x0400, 0x473F, 0x0061, 0x0241, 0x4763, 0x0022,
};
// Control words: every rounding, every precision, all exceptions masked.
constexpr uint16_t kControlWords[] = {0x037F, 0x027F, 0x007F, 0x077F, 0x0B7F, 0x0F7F, 0x0C7F, 0x0A7F};

uint32_t Mxcsr() {
    uint32_t m;
    asm volatile("stmxcsr %0" : "=m"(m));
    return m;
}
// The image's MXCSR field differs from MXCSR (another rounding): a restore must not load it.
constexpr uint32_t kOtherRounding = 0x6000;

// One state for each TOP and tag pattern (n = TOP * 256 + tags), its words and contents cycled.
X87Image State(unsigned n) {
    X87Image s{};
    const unsigned top = n >> 8 & 7;
    s.controlWord = kControlWords[n / std::size(kStatusWords) % std::size(kControlWords)];
    s.statusWord = static_cast<uint16_t>(kStatusWords[n % std::size(kStatusWords)] | top << 11);
    s.abridgedTags = static_cast<uint8_t>(n);
    s.mxcsr = Mxcsr() ^ kOtherRounding;
    for (unsigned i = 0; i < 8; ++i) {
        if (s.valid(i)) std::memcpy(s.st[i].bytes, kContents[(n + i) % kKinds].bits.data(), 10);
        else std::memset(s.st[i].bytes, 0xEE, 10);   // an empty register's slot is never read
    }
    return s;
}
constexpr unsigned kStates = 8 * 256;

// FXSAVE images taken by code inside a line, and by the C++ routines it calls.
alignas(16) X87Image gSeen, gBefore, gAfter, gUnitInCpp, gImageInCpp;

// C++ routines for the calls: each notes the unit it runs on and the saved image it finds.
void NoteWhatCppSees() {
    asm volatile("fxsave %0" : "=m"(gUnitInCpp));
    gImageInCpp = gCells.x87;
}
uint64_t LeavesTheUnitAlone(uint32_t, const uint8_t*) { return NoteWhatCppSees(), 0x1234; }
// Uses the unit as C++ may: resets it, raises flags, changes the control word and puts it back.
uint64_t UsesTheUnit(uint32_t, const uint8_t*) {
    NoteWhatCppSees();
    const uint16_t chop = 0x0F7F, standard = kDefaultControlWord;
    asm volatile(
        "fninit\n\t"
        "fldcw %0\n\t"
        "fldz\n\t"
        "fld1\n\t"
        "fdiv %%st(1), %%st\n\t"   // 1 / 0: the zero-divide flag
        "fchs\n\t"
        "fsqrt\n\t"                // of -inf: the invalid flag
        "fstp %%st(0)\n\t"
        "fstp %%st(0)\n\t"
        "fincstp\n\t"              // an empty unit, TOP moved
        "fldcw %1" ::"m"(chop), "m"(standard));
    return 0x1234;
}

// A line that notes what the unit holds when it runs: the switch's restore, then its save.
Bytes NotingLine() {
    return Assemble([](A& a) {
        FxsaveInto(a, gSeen);
        a.ret();
    });
}

// The last slot of the host table, which start-up leaves free, holding `routine` (which no row
// names).
uint32_t TestSlot(HostRoutine routine) {
    static const bool free = gCells.hostRoutines[kHostRoutines - 1] == nullptr;
    EXPECT_TRUE(free) << "no slot left for the test's routine";
    gCells.hostRoutines[kHostRoutines - 1] = routine;
    return kHostRoutines - 1;
}

// A line that calls `routine` through `thunk`, noting the unit before and after the call.
Bytes CallingLine(Routine thunk, HostRoutine routine) {
    const uint32_t slot = TestSlot(routine);
    return Assemble([=](A& a) {
        FxsaveInto(a, gBefore);
        a.xor_(a.edi, a.edi);
        a.mov(a.eax, slot);
        a.callRoutine(thunk);
        a.cmp(a.eax, 0x1234);   // the routine's value comes back in eax
        Xbyak::Label value;
        a.je(value);
        a.ud2();
        a.L(value);
        FxsaveInto(a, gAfter);
        a.ret();
    });
}

// Runs `code` as a line from `state` in a stack mode, and leaves the whole state it ends on in
// the image (registers a line leaves in the unit go there too).
void RunFrom(const X87Image& state, bool hp, const uint8_t* code, void (*entry)(const uint8_t*) = RunLine) {
    SpillState();
    gCells.x87 = state;
    gCells.modeFlags = hp ? kHpStack : 0;
    entry(code);
    SpillState();
}

class StateSwitch : public X87Test {
protected:
    // The cells hold the routines' addresses: every routine is made first, so that putting the
    // cells back never forgets one made meanwhile.
    void SetUp() override {
        MakeEveryRoutine();
        SpillState();
        saved_ = gCells;
    }
    void TearDown() override {
        SpillState();
        gCells = saved_;
    }
    Cells saved_;
};

TEST_F(StateSwitch, ALineRunsOnTheSavedStateAndSavesWhatItLeaves) {
    const Executable line(NotingLine());
    ASSERT_NE(line.code(), nullptr);
    for (bool hp : {false, true}) {
        for (unsigned n = 0; n < kStates; ++n) {
            const X87Image state = State(n);
            const std::string what = std::string(hp ? "HP" : "8-level") + ", state " + std::to_string(n);
            RunFrom(state, hp, line.code());
            EXPECT_SAME_STATE(state, gSeen, what + ": the unit in the line");
            EXPECT_SAME_STATE(gSeen, gCells.x87, what + ": the image after it");
            EXPECT_EQ(gSeen.mxcsr, Mxcsr()) << what << ": MXCSR";
            // Lines one after the other, on the registers the one before left in the unit, and
            // after C++ has had the unit between them (the state then goes by the image).
            SpillState();
            gCells.x87 = state;
            RunLine(line.code());
            RunLine(line.code());
            EXPECT_SAME_STATE(state, gSeen, what + ": the unit in the next line");
            RoundToDouble(Extended{}, kDefaultControlWord);
            EXPECT_EQ(gCells.stateInUnit, 0) << what << ": C++ on the unit";
            RunLine(line.code());
            EXPECT_SAME_STATE(state, gSeen, what + ": the unit in a line after C++ used it");
            SpillState();
            EXPECT_SAME_STATE(state, gCells.x87, what + ": the image after them");
            if (HasFailure()) return;
        }
    }
}

// The states a line usually ends on, in its mode's own shape (HP: X to T; 8-level: ST(0) to
// ST(d-1) with TOP = 8 - d), with every status and control word: the next line finds them in the
// unit exactly, C1 and all, where the registers stayed there, and so does C++ when it takes them.
TEST_F(StateSwitch, RegistersLeftInTheUnitAreTheState) {
    const Executable line(NotingLine());
    ASSERT_NE(line.code(), nullptr);
    unsigned kept = 0, n = 0;   // lines that left their registers in the unit
    for (bool hp : {false, true}) {
        for (unsigned shape = 0; shape < (hp ? 8u : 7u); ++shape) {
            const unsigned top = hp ? shape : shape + 1;
            const uint8_t tags = hp ? static_cast<uint8_t>(0x0F << top | 0x0F >> (8 - top)) : static_cast<uint8_t>(0xFF << top);
            for (uint16_t status : kStatusWords) {
                for (uint16_t control : kControlWords) {
                    X87Image state = State(top << 8 | tags);
                    state.statusWord = static_cast<uint16_t>(status | top << 11);
                    state.controlWord = control;
                    for (unsigned i = 0; i < 8; ++i)
                        if (state.valid(i)) std::memcpy(state.st[i].bytes, kContents[(n + i) % kKinds].bits.data(), 10);
                    ++n;
                    const std::string what = std::string(hp ? "HP" : "8-level") + ", " + Describe(state);
                    SpillState();
                    gCells.x87 = state;
                    gCells.modeFlags = hp ? kHpStack : 0;
                    RunLine(line.code());
                    kept += gCells.stateInUnit;
                    RunLine(line.code());
                    EXPECT_SAME_STATE(state, gSeen, what + ": the unit in the next line");
                    // What C++ reads between lines: the words, the tags, X.
                    const X87Image& image = gCells.x87;
                    EXPECT_TRUE(image.controlWord == state.controlWord && image.statusWord == state.statusWord &&
                                image.abridgedTags == state.abridgedTags &&
                                std::memcmp(image.st[0].bytes, state.st[0].bytes, 10) == 0)
                        << what << ": the image between lines\n  got " << Describe(image);
                    SpillState();
                    EXPECT_SAME_STATE(state, gCells.x87, what + ": the image C++ takes");
                    if (HasFailure()) return;
                }
            }
        }
    }
    EXPECT_GT(kept, n / 2) << "the usual end of a line leaves the registers in the unit";
}

TEST_F(StateSwitch, ACallIntoCppKeepsTheStateWhateverCppDoesWithTheUnit) {
    struct Case {
        const char* name;
        Routine thunk;
        HostRoutine routine;
    };
    const Case kCases[] = {
        {"a routine leaving the unit alone", Routine::CallHost, LeavesTheUnitAlone},
        {"a routine using the unit", Routine::CallHost, UsesTheUnit},
        {"a routine that never touches the x87, the state left in the unit", Routine::CallX87FreeHost,
         LeavesTheUnitAlone},
    };
    for (const Case& c : kCases) {
        const Executable line(CallingLine(c.thunk, c.routine));
        ASSERT_NE(line.code(), nullptr);
        const bool switched = c.thunk == Routine::CallHost;
        for (bool hp : {false, true}) {
            for (unsigned n = 0; n < kStates; ++n) {
                const X87Image state = State(n);
                const std::string what = std::string(c.name) + (hp ? ", HP" : ", 8-level") + ", state " + std::to_string(n);
                RunFrom(state, hp, line.code());
                EXPECT_SAME_STATE(state, gBefore, what + ": before the call");
                EXPECT_SAME_STATE(gBefore, gAfter, what + ": after the call");
                EXPECT_SAME_STATE(gAfter, gCells.x87, what + ": the image after the line");
                if (switched) {
                    EXPECT_SAME_STATE(gBefore, gImageInCpp, what + ": the image C++ reads");
                    EXPECT_EQ(gUnitInCpp.abridgedTags, 0) << what << ": C++ runs on an empty unit";
                    EXPECT_EQ(gUnitInCpp.controlWord, kDefaultControlWord) << what << ": with the default control word";
                } else {
                    EXPECT_SAME_STATE(gBefore, gUnitInCpp, what + ": the unit C++ runs beside");
                }
                EXPECT_EQ(gUnitInCpp.mxcsr, Mxcsr()) << what << ": MXCSR in C++";
                EXPECT_EQ(gAfter.mxcsr, Mxcsr()) << what << ": MXCSR after the call";
                if (HasFailure()) return;
            }
        }
    }
}

// The switch as it was: FXRSTOR of the image before the line, FXSAVE after it (with MXCSR as it
// is and, where C++ keeps them, xmm6-xmm15 kept, since FXRSTOR overwrites them).
constexpr int kKeptXmm = CallConvention::kKeepsXmm6To15 ? 10 : 0;
Bytes WholeImageEntry() {
    return Assemble([](A& a) {
        a.push(a.rbx);
        if (CallConvention::kKeepsRdiRsi) {
            a.push(a.rdi);
            a.push(a.rsi);
        }
        a.sub(a.rsp, 16 * kKeptXmm);
        for (int i = 0; i < kKeptXmm; ++i) a.movdqu(a.ptr[a.rsp + 16 * i], Xbyak::Xmm(6 + i));
        a.mov(a.rbx, reinterpret_cast<uintptr_t>(&gCells));
        a.stmxcsr(a.dword[a.cell(&Cells::x87, offsetof(X87Image, mxcsr))]);
        a.fxrstor(a.ptr[a.cell(&Cells::x87)]);
        a.call(a.arg0);
        a.fxsave(a.cell(&Cells::x87));
        a.emms();
        a.fldcw(a.word[a.cell(&Cells::defaultControlWord)]);
        for (int i = 0; i < kKeptXmm; ++i) a.movdqu(Xbyak::Xmm(6 + i), a.ptr[a.rsp + 16 * i]);
        a.add(a.rsp, 16 * kKeptXmm);
        if (CallConvention::kKeepsRdiRsi) {
            a.pop(a.rsi);
            a.pop(a.rdi);
        }
        a.pop(a.rbx);
        a.ret();
    });
}

// Compiled lines from every state in both modes: the image afterwards is the one the switch by
// FXRSTOR and FXSAVE leaves. Rows alone, rows that fault, a call into C++ that never touches the
// x87 (J0), calls through the whole switch (TAB, OUT), the resets.
TEST_F(StateSwitch, CompiledLinesLeaveWhatTheWholeImageSwitchLeaves) {
    const Executable whole(WholeImageEntry());
    ASSERT_NE(whole.code(), nullptr);
    auto wholeEntry = whole.as<void (*)(const uint8_t*)>();
    const char* const kLines[] = {"", "1 +", "CHS DUP *", "+ + + +", "1 2 3 4 5", "J0", "2 JN", "1 TAB:3",
                                  "FIX:2 OUT 3", "HEX:0 OUT", "ENG:2 OUT", "CLST 1", "HPSTACK"};
    for (bool hp : {false, true}) {
        for (const char* text : kLines) {
            gCells.modeFlags = hp ? kHpStack : 0;
            std::string source = std::string(text) + '\0';
            Code().beginLine(CurrentStackMode());
            ASSERT_EQ(CompileLine(reinterpret_cast<uint8_t*>(source.data()), Code()), Error::None) << text;
            for (unsigned n = 0; n < kStates; ++n) {
                const X87Image state = State(n);
                const std::string what = std::string("\"") + text + (hp ? "\", HP" : "\", 8-level") + ", state " +
                                         std::to_string(n) + ": " + Describe(state);
                const Cells before = gCells;
                RunFrom(state, hp, Code().entry(), wholeEntry);
                const X87Image want = gCells.x87;
                Output().discard();
                gCells = before;
                RunFrom(state, hp, Code().entry());
                EXPECT_SAME_STATE(want, gCells.x87, what);
                Output().discard();
                gCells = before;
                if (HasFailure()) return;
            }
        }
    }
}

// A short integer and the operator after it, which the compiler takes in one instruction where
// the registers it follows from the line's start let it, leave what the load and the operator
// leave: each line next to itself written with two blanks, which takes neither quick way, from
// every state. Loads onto a full stack, operators on an empty one, keywords that end the
// following, resets that start it again.
TEST_F(StateSwitch, PairsInOneInstructionLeaveWhatTheLoadAndTheOperatorLeave) {
    const char* const kLines[] = {"7 +", "32768 *", "3 /", "0 /", "1234567 +", "1 2 + 3 * 40000 / 5 +",
                                  "1 2 3 4 5 6 7 8 9 + 10 *", "+ + 2 * 3 /", "2.5 4 * -1 2 /", "DUP 2 +",
                                  "CLST 1 2 + 3 *", "CLST 2 + FIX:2 3 +", "HPSTACK HPSTACK 2 +"};
    auto compile = [](std::string text, const X87Image& state) {
        SpillState();
        gCells.x87 = state;
        gCells.modeFlags = 0;
        Code().beginLine(StackMode::EightLevel);
        text += '\0';
        EXPECT_EQ(CompileLine(reinterpret_cast<uint8_t*>(text.data()), Code()), Error::None) << text;
        return Code().entry();
    };
    for (const char* text : kLines) {
        std::string general;
        for (const char* c = text; *c; ++c) general += *c == ' ' ? "  " : std::string(1, *c);
        for (unsigned n = 0; n < kStates; ++n) {
            const X87Image state = State(n);
            const Cells before = gCells;
            RunFrom(state, false, compile(general, state));
            const X87Image want = gCells.x87;
            gCells = before;
            RunFrom(state, false, compile(text, state));
            EXPECT_SAME_STATE(want, gCells.x87,
                              std::string("\"") + text + "\", state " + std::to_string(n) + ": " + Describe(state));
            gCells = before;
            if (HasFailure()) return;
        }
    }
}

// The C library's Bessel functions, called with the calculator's state left in the unit (a full
// stack of every kind, any control word), leave it as it was: they compute in SSE registers alone.
TEST_F(StateSwitch, TheBesselFunctionsNeverTouchTheUnit) {
    const Template& bessel = TemplateOf(Op::BesselJ0, StackMode::EightLevel);
    ASSERT_TRUE(bessel.callsHost);
    const Executable line(Assemble([&](A& a) {
        FxsaveInto(a, gBefore);
        a.mov(a.edi, a.dword[a.cell(&Cells::scratch, 12)]);   // which function, put there below
        a.mov(a.eax, bessel.host);
        a.callRoutine(Routine::CallX87FreeHost);
        FxsaveInto(a, gAfter);
        a.ret();
    }));
    ASSERT_NE(line.code(), nullptr);
    const double kArguments[] = {0, -0.0, 0.5, -3.25, 1e-300, 7.5, 1e5, 1e300, -1e300, 1.0 / 0.0, __builtin_nan("")};
    const int32_t kOrders[] = {0, 1, -3, 40, 1 << 20, (1 << 24) + 1};
    unsigned n = 0;
    for (uint32_t function = 0; function < 6; ++function) {
        for (double x : kArguments) {
            for (int32_t order : kOrders) {
                const X87Image state = State(0x0FF | (n++ % 8) << 8);   // eight valid registers
                std::memcpy(gCells.scratch, &x, 8);
                std::memcpy(gCells.scratch + 8, &order, 4);
                std::memcpy(gCells.scratch + 12, &function, 4);
                RunFrom(state, false, line.code());
                EXPECT_SAME_STATE(gBefore, gAfter, "function " + std::to_string(function) + " of " + std::to_string(x) +
                                                 ", order " + std::to_string(order));
                if (HasFailure()) return;
            }
        }
    }
}

}  // namespace
}  // namespace zuq::test
