// PowerOfTwo, the one way the system raises 2 (and through a factor, 10 or e) to a real power:
// for Y^X, the exponentials, the decimal exponent of literals and the engineering display.
#include "engine/operation.h"

namespace zuq {
namespace {

// PowerOfTwo: X := 2^X. Needs one free register; touches no general register.
// n = X rounded by the rounding control, f = X - n (|f| < 1, inside F2XM1's domain),
// 2^X = (2^f - 1 + 1) scaled by 2^n. An infinite X gives the indefinite value (inf - inf).
void PowerOfTwo(FragmentAsm& a) {
    a.fld(a.st0);
    a.frndint();
    a.fsub(a.st1, a.st0);
    a.fxch(a.st1);
    a.f2xm1();
    a.fiadd(a.word[a.cell(&Cells::intOne)]);
    a.fscale();
    a.fstp(a.st1);
    a.ret();
}

const RoutineRow kRoutines[] = {
    {Routine::PowerOfTwo, PowerOfTwo},
};

}  // namespace

extern constinit const Subsystem kPowerOfTwo{{}, kRoutines};

}  // namespace zuq
