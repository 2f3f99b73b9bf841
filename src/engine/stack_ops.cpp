// Rearranging the stack, the constants, and the LASTx register. Synonyms share these fragments:
// DUP ENTE PUSH, X<>Y XCHG, DROP POP CLX, LASTx RCL.
#include "engine/operation.h"

namespace zuq {
namespace {

using A = FragmentAsm;

// HP mode: FSTP ST(4) stores X into the empty register below T and pops, so T takes the old X.
// 8-level mode: RotateStack rolls the occupied levels.
void RollDown(A& a) {
    a.hpOr([&] { a.fstp(a.st4); },
           [&] {
               a.and_(a.byte[a.cell(&Cells::modeFlags)], static_cast<uint8_t>(~kRotateUp));
               a.callRoutine(Routine::RotateStack);
           });
}

// HP mode: a copy of T is pushed and the old T, now fifth, discarded.
void RollUp(A& a) {
    a.hpOr(
        [&] {
            a.fld(a.st3);
            a.ffree(a.st4);
        },
        [&] {
            a.or_(a.byte[a.cell(&Cells::modeFlags)], kRotateUp);
            a.callRoutine(Routine::RotateStack);
        });
}

constexpr Operation kRows[] = {
    //  operation          takes leaves temps LASTx          ending            body
    {ZUQ_OP(Dup),          1,    2,     0,    LastX::Kept,   Ending::Lift,     [](A& a) { a.fld(a.st0); }},
    {ZUQ_OP(Swap),         2,    2,     0,    LastX::Kept,   Ending::None,     [](A& a) { a.fxch(a.st1); }},
    {ZUQ_OP(Drop),         1,    0,     0,    LastX::Kept,   Ending::Drop,     [](A& a) { a.fstp(a.st0); }},
    {ZUQ_OP(RollDown),     0,    0,     0,    LastX::Kept,   Ending::RollDown, RollDown},
    {ZUQ_OP(RollUp),       0,    0,     0,    LastX::Kept,   Ending::RollUp,   RollUp},
    {ZUQ_OP(Zero),         0,    1,     0,    LastX::Kept,   Ending::Lift,     [](A& a) { a.fldz(); }},
    {ZUQ_OP(One),          0,    1,     0,    LastX::Kept,   Ending::Lift,     [](A& a) { a.fld1(); }},
    {ZUQ_OP(Pi),           0,    1,     0,    LastX::Kept,   Ending::Lift,     [](A& a) { a.fldpi(); }},   // rounded by the rounding control
    {ZUQ_OP(Euler),        0,    1,     0,    LastX::Kept,   Ending::Lift,     [](A& a) { a.fld80(a.cell(&Cells::eulerNumber)); }},
    {ZUQ_OP(RecallLastX),  0,    1,     0,    LastX::Kept,   Ending::Lift,     [](A& a) { a.fld80(a.cell(&Cells::lastX)); }},
    {ZUQ_OP(StoreLastX),   1,    1,     0,    LastX::Stored, Ending::None,     [](A&) {}},   // X unchanged, bit for bit
};
static_assert(RowsAgree(kRows));

// RotateStack: rolls the k = 8 - TOP levels from X down by one (TOP = 0 counts as 8; tags are not
// looked at). Down: X takes Y ... the deepest takes X. Up: the reverse. FINCSTP and FDECSTP move
// TOP only, so values move among those k registers and TOP ends where it started.
// Needs no free register; keeps every general register.
void RotateStack(A& a) {
    Xbyak::Label up, down1, down2, up1, up2, single, done;
    a.push(a.rax);
    a.push(a.rcx);
    a.fnstsw(a.ax);
    a.shr(a.eax, 11);
    a.and_(a.eax, 7);
    a.mov(a.ecx, 8);
    a.sub(a.ecx, a.eax);
    a.cmp(a.ecx, 1);
    a.je(done);
    a.test(a.byte[a.cell(&Cells::modeFlags)], kRotateUp);
    a.jnz(up);
    a.dec(a.ecx);                 // k - 1 exchanges down, then k - 1 steps back
    a.mov(a.eax, a.ecx);
    a.L(down1);
    a.fxch(a.st1);
    a.fincstp();
    a.dec(a.ecx);
    a.jnz(down1);
    a.L(down2);
    a.fdecstp();
    a.dec(a.eax);
    a.jnz(down2);
    a.jmp(done);
    a.L(up);                      // k - 2 steps down, k - 2 exchanges back up, one last exchange
    a.sub(a.ecx, 2);
    a.jz(single);
    a.mov(a.eax, a.ecx);
    a.L(up1);
    a.fincstp();
    a.dec(a.eax);
    a.jnz(up1);
    a.L(up2);
    a.fxch(a.st1);
    a.fdecstp();
    a.dec(a.ecx);
    a.jnz(up2);
    a.L(single);
    a.fxch(a.st1);
    a.L(done);
    a.pop(a.rcx);
    a.pop(a.rax);
    a.ret();
}

const RoutineRow kRoutines[] = {
    {Routine::RotateStack, RotateStack},
};

}  // namespace

extern constinit const Subsystem kStackOps{kRows, kRoutines};

}  // namespace zuq
