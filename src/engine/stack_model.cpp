// The two resets of the register stack. Both start with FNINIT: every register empty, the status
// word cleared, rounding and precision back to their defaults.
#include "engine/operation.h"

namespace zuq {
namespace {

using A = FragmentAsm;

void FourZeros(A& a) {
    for (int i = 0; i < 4; ++i) a.fldz();
}

// The prompt's two mode characters: ": " in 8-level mode, "\H" in HP mode ("ZUQ: ", "ZUQ\HP: ").
void SetPrompt(A& a, char first, char second, uint32_t length) {
    a.mov(a.word[a.cell(&Cells::prompt, 5)], static_cast<uint16_t>(first | second << 8));
    a.mov(a.dword[a.cell(&Cells::promptLength)], length);
}

// CLST: an empty stack in 8-level mode, X = Y = Z = T = +0 in HP mode; the display forgets a fault.
void ClearStack(A& a) {
    a.fninit();
    a.mov(a.word[a.cell(&Cells::stickyFault)], 0);
    a.hpOr([&] { FourZeros(a); }, [] {});
}

// HPSTACK switches the mode: leaving HP mode leaves an empty stack, entering it four zeros.
void ToggleHpStack(A& a) {
    a.fninit();
    a.hpOr(
        [&] {
            a.and_(a.byte[a.cell(&Cells::modeFlags)], static_cast<uint8_t>(~kHpStack));
            SetPrompt(a, ':', ' ', 7);
        },
        [&] {
            a.or_(a.byte[a.cell(&Cells::modeFlags)], kHpStack);
            SetPrompt(a, '\\', 'H', 10);
            FourZeros(a);
        });
}

constexpr Operation kRows[] = {
    //  operation         takes leaves temps LASTx        ending         body
    {ZUQ_OP(ClearStack),  0,    0,     0,    LastX::Kept, Ending::Reset, ClearStack},
    {ZUQ_OP(HpStack),     0,    0,     0,    LastX::Kept, Ending::Reset, ToggleHpStack},
};
static_assert(RowsAgree(kRows));

}  // namespace

extern constinit const Subsystem kStackModel{kRows};

}  // namespace zuq
