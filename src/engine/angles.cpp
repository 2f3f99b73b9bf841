// Angles and trigonometry. The x87 works in radians; in DEG and GRAD mode an angle is divided by
// AngleFactor on the way in and multiplied by it on the way out.
#include "engine/operation.h"

namespace zuq {
namespace {

using A = FragmentAsm;

template <class Body>
void IfScaled(A& a, Body body) {
    Xbyak::Label done;
    a.test(a.byte[a.cell(&Cells::modeFlags)], kAngleScaled);
    a.jz(done);
    body();
    a.L(done);
}
void AngleIn(A& a) { IfScaled(a, [&] { a.fdiv(a.qword[a.cell(&Cells::angleFactor)]); }); }
void AngleOut(A& a) { IfScaled(a, [&] { a.fmul(a.qword[a.cell(&Cells::angleFactor)]); }); }

void SetUnit(A& a, double Cells::*factor) {
    a.mov(a.rax, a.qword[a.cell(factor)]);
    a.mov(a.qword[a.cell(&Cells::angleFactor)], a.rax);
    a.or_(a.byte[a.cell(&Cells::modeFlags)], kAngleScaled);
}

// C2 after FPTAN or FSINCOS: the angle was 2^63 radians or more and was left unreduced.
void JumpIfUnreduced(A& a, Xbyak::Label& to) {
    a.fnstsw(a.ax);
    a.test(a.ah, 0x04);
    a.jnz(to, A::T_NEAR);
}

// FPTAN pushes 1 above the tangent. An unreduced angle pushes nothing and stays as the result,
// as FSIN and FCOS leave it.
void Tangent(A& a) {
    Xbyak::Label done;
    AngleIn(a);
    a.fptan();
    JumpIfUnreduced(a, done);
    a.fstp(a.st0);
    a.L(done);
}

// Y = angle, X = radius -> Y = r sin, X = r cos. An unreduced angle gives two indefinite values.
void PolarToRect(A& a) {
    Xbyak::Label reduced, indefinite;
    a.fxch(a.st1);
    AngleIn(a);
    a.fsincos();
    JumpIfUnreduced(a, indefinite);
    a.L(reduced);
    a.fmul(a.st0, a.st2);
    a.fxch(a.st1);
    a.fmulp(a.st2, a.st0);
    Xbyak::Label done;
    a.jmp(done);
    a.L(indefinite);
    a.fstp(a.st0);
    a.fldz();
    a.fdiv(a.st0, a.st0);        // 0 / 0
    a.fld(a.st0);
    a.jmp(reduced);
    a.L(done);
}

// Y = y, X = x -> Y = the angle of (x, y), X = the radius from x and y rounded to doubles.
void RectToPolar(A& a) {
    a.fst(a.qword[a.cell(&Cells::scratch)]);
    a.fxch(a.st1);
    a.fst(a.qword[a.cell(&Cells::scratch, 8)]);
    a.fxch(a.st1);
    a.fpatan();
    AngleOut(a);
    a.fld(a.qword[a.cell(&Cells::scratch)]);
    a.fmul(a.st0, a.st0);
    a.fld(a.qword[a.cell(&Cells::scratch, 8)]);
    a.fmul(a.st0, a.st0);
    a.faddp(a.st1, a.st0);
    a.fsqrt();
}

constexpr Operation kRows[] = {
    //  operation               takes leaves temps LASTx            ending        body
    {ZUQ_OP(Radians),           0,    0,     0,    LastX::Kept,     Ending::None, [](A& a) { a.and_(a.byte[a.cell(&Cells::modeFlags)], static_cast<uint8_t>(~kAngleScaled)); }},
    {ZUQ_OP(Degrees),           0,    0,     0,    LastX::Kept,     Ending::None, [](A& a) { SetUnit(a, &Cells::degreesPerRadian); }},
    {ZUQ_OP(Grads),             0,    0,     0,    LastX::Kept,     Ending::None, [](A& a) { SetUnit(a, &Cells::gradsPerRadian); }},
    {ZUQ_OP(Sine),              1,    1,     0,    LastX::Captured, Ending::None, [](A& a) { AngleIn(a); a.fsin(); }},
    {ZUQ_OP(Cosine),            1,    1,     0,    LastX::Captured, Ending::None, [](A& a) { AngleIn(a); a.fcos(); }},
    {ZUQ_OP(Tangent),           1,    1,     1,    LastX::Captured, Ending::None, Tangent},
    {ZUQ_OP(ArcSine),           1,    1,     1,    LastX::Captured, Ending::None, [](A& a) { a.callRoutine(Routine::ArcSine); }},
    {ZUQ_OP(ArcCosine),         1,    1,     1,    LastX::Captured, Ending::None, [](A& a) { a.callRoutine(Routine::ArcCosine); }},
    {ZUQ_OP(ArcTangent),        1,    1,     1,    LastX::Captured, Ending::None, [](A& a) { a.fld1(); a.fpatan(); AngleOut(a); }},
    {ZUQ_OP(ArcTangent2),       2,    1,     0,    LastX::Captured, Ending::Drop, [](A& a) { a.fpatan(); AngleOut(a); }},  // angle of (X, Y)
    {ZUQ_OP(RadiansToDegrees),  1,    1,     0,    LastX::Captured, Ending::None, [](A& a) { a.fmul(a.qword[a.cell(&Cells::degreesPerRadian)]); }},
    {ZUQ_OP(DegreesToRadians),  1,    1,     0,    LastX::Captured, Ending::None, [](A& a) { a.fdiv(a.qword[a.cell(&Cells::degreesPerRadian)]); }},
    {ZUQ_OP(PolarToRect),       2,    2,     1,    LastX::Captured, Ending::None, PolarToRect},
    {ZUQ_OP(RectToPolar),       2,    2,     1,    LastX::Captured, Ending::None, RectToPolar},
};
static_assert(RowsAgree(kRows));

// X = arctan(sqrt(X^2 / (1 - X^2))) (ArcSine) or arctan(sqrt((1 - X^2) / X^2)) (ArcCosine), in
// the current unit. The formulas square X, so a negative X is taken as |X| and the result made the
// odd angle (ArcSine) or the supplementary one (ArcCosine); X >= 0 and NaNs follow the formula as
// it stands. One temporary register; keeps every general register.
void ArcFunction(A& a, bool cosine) {
    Xbyak::Label nonNegative, done;
    a.push(a.rax);
    a.ftst();
    a.fnstsw(a.ax);
    a.mov(a.al, 0);
    a.sahf();
    a.jae(nonNegative);
    a.jz(nonNegative);           // unordered
    a.mov(a.al, 1);
    a.L(nonNegative);
    a.fmul(a.st0, a.st0);
    a.fld(a.st0);
    a.fisubr(a.word[a.cell(&Cells::intOne)]);
    if (cosine) a.fdivrp(a.st1, a.st0);
    else a.fdivp(a.st1, a.st0);
    a.fsqrt();
    a.fld1();
    a.fpatan();
    a.test(a.al, a.al);
    a.jz(done);
    if (cosine) {
        a.fldpi();
        a.fsubrp(a.st1, a.st0);  // pi - angle
    } else {
        a.ftst();                // an argument beyond -1 stays the indefinite value
        a.fnstsw(a.ax);
        a.sahf();
        a.jp(done);
        a.fchs();
    }
    a.L(done);
    AngleOut(a);
    a.pop(a.rax);
    a.ret();
}

const RoutineRow kRoutines[] = {
    {Routine::ArcSine, [](A& a) { ArcFunction(a, false); }},
    {Routine::ArcCosine, [](A& a) { ArcFunction(a, true); }},
};

}  // namespace

extern constinit const Subsystem kAngles{kRows, kRoutines};

}  // namespace zuq
