// Arithmetic and rounding. Two-operand keywords take Y as the left operand and X as the right.
#include "engine/operation.h"

namespace zuq {
namespace {

using A = FragmentAsm;

// The remainder of Y / X with the quotient truncated, so it has the sign of Y. FPREM runs once:
// for exponents 64 or more apart the partial remainder is the result.
void Mod(A& a) {
    a.fxch(a.st1);
    a.fprem();
    a.fstp(a.st1);
}

// Y^X = 2^(X log2 Y) for every pair of operands.
void Power(A& a) {
    a.fxch(a.st1);
    a.fyl2x();
    a.callRoutine(Routine::PowerOfTwo);
}

// X minus X rounded toward zero: the fraction keeps the sign of X.
void Frac(A& a) {
    a.fld(a.st0);
    a.callRoutine(Routine::Truncate);
    a.fsubp(a.st1, a.st0);
}

// n = X truncated to a 16-bit integer; X = n * (n-1) * ... * 1, largest factor first, and 1 for
// n = 0. A negative n (also the integer indefinite that X >= 32768, infinities and NaNs give)
// would multiply through the 16-bit wrap-around to an infinity; that infinity, with the sign of
// the product of the negative factors, is given at once. It is made in place, 1 divided by an
// integer zero, so a full stack keeps its seven other values (FACT has no temporary register).
void Factorial(A& a) {
    Xbyak::Label loop, negative, done;
    a.fisttp(a.word[a.cell(&Cells::scratch)]);
    a.fld1();
    a.movsx(a.eax, a.word[a.cell(&Cells::scratch)]);
    a.test(a.eax, a.eax);
    a.jz(done);
    a.js(negative);
    a.L(loop);
    a.fimul(a.word[a.cell(&Cells::scratch)]);
    a.dec(a.word[a.cell(&Cells::scratch)]);
    a.jnz(loop);
    a.jmp(done);
    a.L(negative);               // n, n-1 ... -32768: n + 32769 negative factors
    a.mov(a.word[a.cell(&Cells::scratch)], 0);
    a.fidiv(a.word[a.cell(&Cells::scratch)]);   // 1 / 0 = +infinity
    a.test(a.al, 1);
    a.jnz(done);
    a.fchs();
    a.L(done);
}

// FCOMI signals on every NaN; the move decides which operand stays.
void Max(A& a) {
    a.fcomi(a.st0, a.st1);
    a.fcmovb(a.st0, a.st1);      // X < Y or unordered: Y
    a.fstp(a.st1);
}
void Min(A& a) {
    a.fcomi(a.st0, a.st1);
    a.fcmovnb(a.st0, a.st1);     // X >= Y and ordered: Y
    a.fstp(a.st1);
}

constexpr Operation kRows[] = {
    //  operation          takes leaves temps LASTx            ending        body
    {ZUQ_OP(Add),          2,    1,     0,    LastX::Captured, Ending::Drop, [](A& a) { a.faddp(a.st1, a.st0); }},   // Y + X
    {ZUQ_OP(Subtract),     2,    1,     0,    LastX::Captured, Ending::Drop, [](A& a) { a.fsubp(a.st1, a.st0); }},   // Y - X
    {ZUQ_OP(Multiply),     2,    1,     0,    LastX::Captured, Ending::Drop, [](A& a) { a.fmulp(a.st1, a.st0); }},   // Y * X
    {ZUQ_OP(Divide),       2,    1,     0,    LastX::Captured, Ending::Drop, [](A& a) { a.fdivp(a.st1, a.st0); }},   // Y / X
    {ZUQ_OP(Mod),          2,    1,     0,    LastX::Captured, Ending::Drop, Mod},
    {ZUQ_OP(Power),        2,    1,     0,    LastX::Captured, Ending::Drop, Power},   // PowerOfTwo's temporary is Y's register
    {ZUQ_OP(ChangeSign),   1,    1,     0,    LastX::Kept,     Ending::None, [](A& a) { a.fchs(); }},
    {ZUQ_OP(Abs),          1,    1,     0,    LastX::Captured, Ending::None, [](A& a) { a.fabs(); }},
    {ZUQ_OP(Sign),         1,    1,     0,    LastX::Captured, Ending::None, [](A& a) { a.callRoutine(Routine::Signum); }},
    {ZUQ_OP(Int),          1,    1,     0,    LastX::Captured, Ending::None, [](A& a) { a.callRoutine(Routine::Truncate); }},
    {ZUQ_OP(Frac),         1,    1,     1,    LastX::Captured, Ending::None, Frac},
    {ZUQ_OP(Round),        1,    1,     0,    LastX::Captured, Ending::None, [](A& a) { a.frndint(); }},   // by the rounding control
    {ZUQ_OP(Reciprocal),   1,    1,     0,    LastX::Captured, Ending::None, [](A& a) { a.fidivr(a.word[a.cell(&Cells::intOne)]); }},
    {ZUQ_OP(Square),       1,    1,     0,    LastX::Captured, Ending::None, [](A& a) { a.fmul(a.st0, a.st0); }},
    {ZUQ_OP(SquareRoot),   1,    1,     0,    LastX::Captured, Ending::None, [](A& a) { a.fsqrt(); }},
    {ZUQ_OP(Factorial),    1,    1,     0,    LastX::Captured, Ending::None, Factorial},
    {ZUQ_OP(Max),          2,    1,     0,    LastX::Captured, Ending::Drop, Max},
    {ZUQ_OP(Min),          2,    1,     0,    LastX::Captured, Ending::Drop, Min},
};
static_assert(RowsAgree(kRows));

// Signum: -1, +0 or +1; +0 also for -0 and NaNs (the comparison is equal or unordered).
// No temporary register; keeps every general register.
void Signum(A& a) {
    Xbyak::Label zero, done;
    a.push(a.rax);
    a.ftst();
    a.fnstsw(a.ax);
    a.fstp(a.st0);
    a.sahf();
    a.jz(zero);
    a.fld1();
    a.jae(done);
    a.fchs();
    a.jmp(done);
    a.L(zero);
    a.fldz();
    a.L(done);
    a.pop(a.rax);
    a.ret();
}

// Truncate: FRNDINT with the rounding control set toward zero for that one instruction; the
// control word the caller had (rounding and precision chosen with FPUR and FPUP) comes back.
// The modified copy lives in ScratchCell, the saved one on the processor stack.
void Truncate(A& a) {
    a.push(a.rax);
    a.sub(a.rsp, 8);
    a.fnstcw(a.word[a.rsp]);
    a.mov(a.ax, a.word[a.rsp]);
    a.or_(a.ax, kRoundTowardZero);
    a.mov(a.word[a.cell(&Cells::scratch)], a.ax);
    a.fldcw(a.word[a.cell(&Cells::scratch)]);
    a.frndint();
    a.fldcw(a.word[a.rsp]);
    a.add(a.rsp, 8);
    a.pop(a.rax);
    a.ret();
}

const RoutineRow kRoutines[] = {
    {Routine::Signum, Signum},
    {Routine::Truncate, Truncate},
};

}  // namespace

extern constinit const Subsystem kArithmetic{kRows, kRoutines};

}  // namespace zuq
