// Sexagesimal conversion: decimal hours <-> H.MMSSff (hours, minutes, seconds, hundredths).
// X is scaled to a whole count of millionths and split with exact integer division, so the
// digits are decided by integer arithmetic; the rebuilt integer is divided once, in extended
// precision.
//
// The integers are 64-bit and a negative count is handled by symmetry: for counts that fit 32
// bits this is exactly the 32-bit computation, and beyond them the results stay right.
// Infinities, NaNs and values whose count has no 64-bit value are left as they are.
#include "engine/operation.h"

namespace zuq {
namespace {

using A = FragmentAsm;

// rax = |X * 1000000| rounded by the rounding control, ecx = 1 when it was negative; X is popped.
// Jumps to `keep` when the count has no 64-bit value. No temporary register: the copy of X that
// `keep` restores goes through memory.
void Count(A& a, Xbyak::Label& keep) {
    Xbyak::Label positive;
    a.fstp80(a.cell(&Cells::scratch2));
    a.fld80(a.cell(&Cells::scratch2));
    a.fimul(a.dword[a.cell(&Cells::hourScale)]);
    a.fistp(a.qword[a.cell(&Cells::scratch)]);
    a.mov(a.rax, a.qword[a.cell(&Cells::scratch)]);
    a.mov(a.rcx, uint64_t{1} << 63);     // the integer indefinite
    a.cmp(a.rax, a.rcx);
    a.je(keep, A::T_NEAR);
    a.xor_(a.ecx, a.ecx);
    a.test(a.rax, a.rax);
    a.jns(positive);
    a.neg(a.rax);
    a.mov(a.ecx, 1);
    a.L(positive);
}

// rax, rdx = rax div d, rax mod d.
void DivMod(A& a, uint32_t d) {
    a.xor_(a.edx, a.edx);
    a.mov(a.r8d, d);
    a.div(a.r8);
}

// X = integer / divisor, with the count's sign; or X as it was.
void Finish(A& a, const Xbyak::Reg64& integer, int32_t Cells::*divisor, Xbyak::Label& keep) {
    Xbyak::Label done;
    a.mov(a.qword[a.cell(&Cells::scratch)], integer);
    a.fild(a.qword[a.cell(&Cells::scratch)]);
    a.fidiv(a.dword[a.cell(divisor)]);
    a.test(a.ecx, a.ecx);
    a.jz(done);
    a.fchs();
    a.jmp(done);
    a.L(keep);
    a.fld80(a.cell(&Cells::scratch2));
    a.L(done);
}

// H = N div 10^6; M, S and F from the remainders times 60, 60 and 100 (hundredths truncated);
// P = ((H * 100 + M) * 100 + S) * 100 + F; X = P / 10^6.
void ToHms(A& a) {
    Xbyak::Label keep;
    Count(a, keep);
    DivMod(a, 1000000);
    a.mov(a.r9, a.rax);             // H
    a.imul(a.rax, a.rdx, 60);
    DivMod(a, 1000000);
    a.mov(a.r10, a.rax);            // M
    a.imul(a.rax, a.rdx, 60);
    DivMod(a, 1000000);
    a.mov(a.r11, a.rax);            // S
    a.imul(a.rax, a.rdx, 100);
    DivMod(a, 1000000);             // F in rax
    a.imul(a.r9, a.r9, 100);
    a.add(a.r9, a.r10);
    a.imul(a.r9, a.r9, 100);
    a.add(a.r9, a.r11);
    a.imul(a.r9, a.r9, 100);
    a.add(a.r9, a.rax);
    Finish(a, a.r9, &Cells::hourScale, keep);
}

// A = N div 10^4 (HHMM), B = N mod 10^4 (SSff); minutes = (A div 100) * 60 + A mod 100 (digits
// of 60 and more taken as they stand); T = (minutes * 60 + B div 100) * 100 + B mod 100
// hundredths; X = T / 360000.
void FromHms(A& a) {
    Xbyak::Label keep;
    Count(a, keep);
    DivMod(a, 10000);
    a.mov(a.r10, a.rdx);            // B
    DivMod(a, 100);
    a.imul(a.r9, a.rax, 60);
    a.add(a.r9, a.rdx);             // minutes
    a.mov(a.rax, a.r10);
    DivMod(a, 100);
    a.imul(a.r9, a.r9, 60);
    a.add(a.r9, a.rax);
    a.imul(a.r9, a.r9, 100);
    a.add(a.r9, a.rdx);             // hundredths of a second
    Finish(a, a.r9, &Cells::hundredthsPerHour, keep);
}

constexpr Operation kRows[] = {
    //  operation       takes leaves temps LASTx            ending        body
    {ZUQ_OP(ToHms),     1,    1,     0,    LastX::Captured, Ending::None, [](A& a) { a.callRoutine(Routine::ToHms); }},
    {ZUQ_OP(FromHms),   1,    1,     0,    LastX::Captured, Ending::None, [](A& a) { a.callRoutine(Routine::FromHms); }},
};
static_assert(RowsAgree(kRows));

// The conversions are routines, so that a line of many of them stays small. Each keeps every
// general register it uses.
template <void (*Body)(A&)>
void KeepingRegisters(A& a) {
    static constexpr const Xbyak::Reg64* kSaved[] = {&Xbyak::util::rax, &Xbyak::util::rcx, &Xbyak::util::rdx,
                                                     &Xbyak::util::r8,  &Xbyak::util::r9,  &Xbyak::util::r10,
                                                     &Xbyak::util::r11};
    for (const auto* r : kSaved) a.push(*r);
    Body(a);
    for (size_t i = std::size(kSaved); i-- > 0;) a.pop(*kSaved[i]);
    a.ret();
}

const RoutineRow kRoutines[] = {
    {Routine::ToHms, KeepingRegisters<ToHms>},
    {Routine::FromHms, KeepingRegisters<FromHms>},
};

}  // namespace

extern constinit const Subsystem kSexagesimal{kRows, kRoutines};

}  // namespace zuq
