// Logarithms, exponentials and hyperbolic functions. Every logarithm is FYL2X (or FYL2XP1)
// scaled by a built-in constant; every exponential goes through PowerOfTwo.
#include "engine/operation.h"

namespace zuq {
namespace {

using A = FragmentAsm;

// Pushes the scale, puts it below X, and lets FYL2X multiply it by log2 X.
template <class LoadScale>
void ScaledLog2(A& a, LoadScale loadScale) {
    loadScale();
    a.fxch(a.st1);
    a.fyl2x();
}
void NaturalLog(A& a) { ScaledLog2(a, [&] { a.fldln2(); }); }

// ln(1 + X): FYL2XP1 where it is defined (|X| < 1 - sqrt(2)/2), and the logarithm of 1 + X
// outside, which is accurate there: -1 gives -infinity and below -1 the indefinite value.
void Ln1p(A& a) {
    Xbyak::Label outside, done;
    a.fld(a.st0);
    a.fabs();
    a.fcomp(a.qword[a.cell(&Cells::ln1pDomain)]);
    a.fnstsw(a.ax);
    a.sahf();
    a.jae(outside);              // unordered (a NaN) stays inside
    a.fldln2();
    a.fxch(a.st1);
    a.fyl2xp1();
    a.jmp(done);
    a.L(outside);
    a.fiadd(a.word[a.cell(&Cells::intOne)]);
    NaturalLog(a);
    a.L(done);
}

void ExpBy(A& a, void (A::*loadLog2OfBase)()) {
    (a.*loadLog2OfBase)();
    a.fmulp(a.st1, a.st0);
    a.callRoutine(Routine::PowerOfTwo);
}

constexpr Operation kRows[] = {
    //  operation     takes leaves temps LASTx            ending        body
    {ZUQ_OP(Ln),      1,    1,     1,    LastX::Captured, Ending::None, NaturalLog},
    {ZUQ_OP(Ln1p),    1,    1,     1,    LastX::Captured, Ending::None, Ln1p},
    {ZUQ_OP(Log10),   1,    1,     1,    LastX::Captured, Ending::None, [](A& a) { ScaledLog2(a, [&] { a.fldlg2(); }); }},
    {ZUQ_OP(Log2),    1,    1,     1,    LastX::Captured, Ending::None, [](A& a) { ScaledLog2(a, [&] { a.fld1(); }); }},
    {ZUQ_OP(Exp),     1,    1,     1,    LastX::Captured, Ending::None, [](A& a) { ExpBy(a, &A::fldl2e); }},
    {ZUQ_OP(Exp10),   1,    1,     1,    LastX::Captured, Ending::None, [](A& a) { ExpBy(a, &A::fldl2t); }},
    {ZUQ_OP(Exp2),    1,    1,     1,    LastX::Captured, Ending::None, [](A& a) { a.callRoutine(Routine::PowerOfTwo); }},
    {ZUQ_OP(Sinh),    1,    1,     2,    LastX::Captured, Ending::None, [](A& a) { a.callRoutine(Routine::HypSine); }},
    {ZUQ_OP(Cosh),    1,    1,     2,    LastX::Captured, Ending::None, [](A& a) { a.callRoutine(Routine::HypCosine); }},
    {ZUQ_OP(Tanh),    1,    1,     3,    LastX::Captured, Ending::None, [](A& a) { a.callRoutine(Routine::HypTangent); }},
    {ZUQ_OP(Asinh),   1,    1,     1,    LastX::Captured, Ending::None, [](A& a) { a.callRoutine(Routine::HypArcSine); }},
    {ZUQ_OP(Acosh),   1,    1,     1,    LastX::Captured, Ending::None, [](A& a) { a.callRoutine(Routine::HypArcCosine); }},
    {ZUQ_OP(Atanh),   1,    1,     1,    LastX::Captured, Ending::None, [](A& a) { a.callRoutine(Routine::HypArcTangent); }},
};
static_assert(RowsAgree(kRows));

// The routines take X and leave the result in X; the formulas are evaluated exactly as written,
// in extended precision, with no special handling of any argument.

void NaturalExpRoutine(A& a) { ExpBy(a, &A::fldl2e); a.ret(); }   // one temporary
void NaturalLogRoutine(A& a) { NaturalLog(a); a.ret(); }          // one temporary

// (e^x -+ e^-x) / 2. Two temporaries.
void HypSineOrCosine(A& a, bool cosine) {
    a.fld(a.st0);
    a.callRoutine(Routine::NaturalExp);
    a.fxch(a.st1);
    a.fchs();
    a.callRoutine(Routine::NaturalExp);
    if (cosine) a.faddp(a.st1, a.st0);
    else a.fsubp(a.st1, a.st0);
    a.fidiv(a.word[a.cell(&Cells::intTwo)]);
    a.ret();
}

// (e^x - e^-x) / (e^x + e^-x). Three temporaries.
void HypTangent(A& a) {
    a.fld(a.st0);
    a.callRoutine(Routine::NaturalExp);   // e^x, x
    a.fld(a.st0);                         // e^x, e^x, x
    a.fxch(a.st2);
    a.fchs();
    a.callRoutine(Routine::NaturalExp);   // e^-x, e^x, e^x
    a.fsub(a.st2, a.st0);                 // Z = e^x - e^-x
    a.faddp(a.st1, a.st0);                // e^x + e^-x, e^x - e^-x
    a.fdivp(a.st1, a.st0);
    a.ret();
}

// ln(x + sqrt(x^2 +- 1)). One temporary.
void HypArcSineOrCosine(A& a, bool cosine) {
    a.fld(a.st0);
    a.fmul(a.st0, a.st0);
    if (cosine) a.fisub(a.word[a.cell(&Cells::intOne)]);
    else a.fiadd(a.word[a.cell(&Cells::intOne)]);
    a.fsqrt();
    a.faddp(a.st1, a.st0);
    a.callRoutine(Routine::NaturalLog);
    a.ret();
}

// ln((1 + x) / (1 - x)) / 2. One temporary.
void HypArcTangent(A& a) {
    a.fld(a.st0);
    a.fiadd(a.word[a.cell(&Cells::intOne)]);    // 1 + x, x
    a.fxch(a.st1);
    a.fisubr(a.word[a.cell(&Cells::intOne)]);   // 1 - x, 1 + x
    a.fdivp(a.st1, a.st0);
    a.callRoutine(Routine::NaturalLog);
    a.fidiv(a.word[a.cell(&Cells::intTwo)]);
    a.ret();
}

const RoutineRow kRoutines[] = {
    {Routine::NaturalExp, NaturalExpRoutine},
    {Routine::NaturalLog, NaturalLogRoutine},
    {Routine::HypSine, [](A& a) { HypSineOrCosine(a, false); }},
    {Routine::HypCosine, [](A& a) { HypSineOrCosine(a, true); }},
    {Routine::HypTangent, HypTangent},
    {Routine::HypArcSine, [](A& a) { HypArcSineOrCosine(a, false); }},
    {Routine::HypArcCosine, [](A& a) { HypArcSineOrCosine(a, true); }},
    {Routine::HypArcTangent, HypArcTangent},
};

}  // namespace

extern constinit const Subsystem kLogarithms{kRows, kRoutines};

}  // namespace zuq
