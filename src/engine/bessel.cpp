// Bessel functions of integer order, first kind (J0 J1 JN) and second kind (Y0 Y1 YN), from the
// C library. The argument is X rounded to a double by the rounding control in force; the order of
// JN and YN is Y rounded to a 32-bit integer by FISTP, so `2 1.5 JN` is J2(1.5).
#include <cmath>
#include <cstring>

#include "engine/operation.h"

namespace zuq {
namespace {

using A = FragmentAsm;

enum Function : uint32_t { kJ0, kJ1, kJn, kY0, kY1, kYn };

// The library's jn and yn take time in proportion to the order. From this order on, and while
// |x| is below half of it, J is an exact underflow (below (e/4)^n) and Y an overflow, so the
// results are given at once; further out the indefinite value is given rather than seconds of work.
constexpr int64_t kLongOrder = int64_t{1} << 20;
constexpr int64_t kLongestOrder = int64_t{1} << 24;

bool LongOrder(int32_t n, double x, bool second, double& y) {
    const int64_t order = n < 0 ? -int64_t{n} : n;
    if (order < kLongOrder) return false;
    const bool negative = (order & 1) && ((x < 0) != (n < 0));   // the sign of (x/2)^n, and J_-n = (-1)^n J_n
    if (std::fabs(x) < order / 2.0) {
        if (!second) y = negative ? -0.0 : 0.0;
        else y = x < 0 ? -std::nan("") : ((order & 1) && n < 0 ? HUGE_VAL : -HUGE_VAL);
        return true;
    }
    if (order < kLongestOrder) return false;
    y = -std::nan("");
    return true;
}

// The C++ side: the argument (and order) from ScratchCell, the result's bits back.
uint64_t HostBessel(uint32_t function, const uint8_t*) {
    double x;
    int32_t n;
    std::memcpy(&x, gCells.scratch, 8);
    std::memcpy(&n, gCells.scratch + 8, 4);
    double y = 0;
    switch (function) {
        case kJ0: y = ::j0(x); break;
        case kJ1: y = ::j1(x); break;
        case kJn: if (!LongOrder(n, x, false, y)) y = ::jn(n, x); break;
        case kY0: y = ::y0(x); break;
        case kY1: y = ::y1(x); break;
        case kYn: if (!LongOrder(n, x, true, y)) y = ::yn(n, x); break;
    }
    uint64_t bits;
    std::memcpy(&bits, &y, 8);
    return bits;
}

// X (and for JN and YN the order below it) into ScratchCell, then the library call; the double it
// returns becomes the new X. The C library computes these in SSE registers, never in the x87
// (tests/unit/state_switch_test.cpp holds it to that), so the calculator's state stays in the
// unit meanwhile.
template <Function f>
void Bessel(A& a) {
    a.fstp(a.qword[a.cell(&Cells::scratch)]);
    if (f == kJn || f == kYn) a.fistp(a.dword[a.cell(&Cells::scratch, 8)]);
    a.mov(a.edi, static_cast<uint32_t>(f));
    a.callX87FreeHost();
    a.mov(a.qword[a.cell(&Cells::scratch)], a.rax);
    a.fld(a.qword[a.cell(&Cells::scratch)]);
}

constexpr Operation kRows[] = {
    //  operation        takes leaves temps LASTx            ending        body         C++ routine
    {ZUQ_OP(BesselJ0),   1,    1,     0,    LastX::Captured, Ending::None, Bessel<kJ0>, HostBessel},
    {ZUQ_OP(BesselJ1),   1,    1,     0,    LastX::Captured, Ending::None, Bessel<kJ1>, HostBessel},
    {ZUQ_OP(BesselJn),   2,    1,     0,    LastX::Captured, Ending::Drop, Bessel<kJn>, HostBessel},
    {ZUQ_OP(BesselY0),   1,    1,     0,    LastX::Captured, Ending::None, Bessel<kY0>, HostBessel},
    {ZUQ_OP(BesselY1),   1,    1,     0,    LastX::Captured, Ending::None, Bessel<kY1>, HostBessel},
    {ZUQ_OP(BesselYn),   2,    1,     0,    LastX::Captured, Ending::Drop, Bessel<kYn>, HostBessel},
};
static_assert(RowsAgree(kRows));

}  // namespace

extern constinit const Subsystem kBessel{kRows};

}  // namespace zuq
