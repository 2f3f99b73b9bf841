// The code that every line is made of: the first line's prologue, the final return, the loads of
// number literals, and the two keywords that act on the run as a whole.
#include "driver/run_routines.h"
#include "engine/operation.h"

namespace zuq {
namespace {

using A = FragmentAsm;

// The literal's bytes are immediates stored into ScratchCell, then loaded from there. Each load's
// first 64 bits are one store, of rax: a load takes its bytes straight from a store of the same
// size, but waits for two narrower ones to reach the cache (about 11 ns here, on every literal).
void LoadInt16(A& a) {
    a.mov(a.word[a.cell(&Cells::scratch)], A::kPatched16);
    a.site16();
    a.fild(a.word[a.cell(&Cells::scratch)]);
}
void LoadInt32(A& a) {
    a.mov(a.dword[a.cell(&Cells::scratch)], A::kPatched32);
    a.site32();
    a.fild(a.dword[a.cell(&Cells::scratch)]);
}
// "n +" where the load of n cannot overflow the stack and the operator finds X: the x87 then
// leaves what the load and the operator would have left, the register the load took empty
// again. The HP stack also lifts, drops and keeps LASTx around the pair, so only the 8-level
// mode takes this way (the compiler's choice).
template <void (Xbyak::CodeGenerator::*op)(const Xbyak::Address&)>
void WithInt16(A& a) {
    a.mov(a.word[a.cell(&Cells::scratch)], A::kPatched16);
    a.site16();
    (a.*op)(a.word[a.cell(&Cells::scratch)]);
}
template <void (Xbyak::CodeGenerator::*op)(const Xbyak::Address&)>
void WithInt32(A& a) {
    a.mov(a.dword[a.cell(&Cells::scratch)], A::kPatched32);
    a.site32();
    (a.*op)(a.dword[a.cell(&Cells::scratch)]);
}
void StoreLow64(A& a) {
    a.mov(a.rax, A::kPatched64);
    a.site64();
    a.mov(a.qword[a.cell(&Cells::scratch)], a.rax);
}
void LoadInt64(A& a) {
    StoreLow64(a);
    a.fild(a.qword[a.cell(&Cells::scratch)]);
}
void LoadDouble(A& a) {
    StoreLow64(a);
    a.fld(a.qword[a.cell(&Cells::scratch)]);
}
void LoadExtended(A& a) {
    StoreLow64(a);
    a.mov(a.word[a.cell(&Cells::scratch, 8)], A::kPatched16);
    a.site16();
    a.fld80(a.cell(&Cells::scratch));
}

constexpr Operation kRows[] = {
    //  operation           takes leaves temps LASTx        ending         body                          C++ routine
    {ZUQ_OP(Prologue),      0,    0,     0,    LastX::Kept, Ending::Reset, [](A& a) { a.fwait(); a.fninit(); }},
    {ZUQ_OP(Return),        0,    0,     0,    LastX::Kept, Ending::None,  [](A& a) { a.ret(); }},
    {ZUQ_OP(LoadInt16),     0,    1,     0,    LastX::Kept, Ending::Lift,  LoadInt16},
    {ZUQ_OP(LoadInt32),     0,    1,     0,    LastX::Kept, Ending::Lift,  LoadInt32},
    {ZUQ_OP(LoadInt64),     0,    1,     0,    LastX::Kept, Ending::Lift,  LoadInt64},
    {ZUQ_OP(LoadDouble),    0,    1,     0,    LastX::Kept, Ending::Lift,  LoadDouble},
    {ZUQ_OP(LoadExtended),  0,    1,     0,    LastX::Kept, Ending::Lift,  LoadExtended},
    {ZUQ_OP(AddInt16),      1,    1,     0,    LastX::Kept, Ending::None,  WithInt16<&A::fiadd>},
    {ZUQ_OP(MultiplyInt16), 1,    1,     0,    LastX::Kept, Ending::None,  WithInt16<&A::fimul>},
    {ZUQ_OP(DivideInt16),   1,    1,     0,    LastX::Kept, Ending::None,  WithInt16<&A::fidiv>},
    {ZUQ_OP(AddInt32),      1,    1,     0,    LastX::Kept, Ending::None,  WithInt32<&A::fiadd>},
    {ZUQ_OP(MultiplyInt32), 1,    1,     0,    LastX::Kept, Ending::None,  WithInt32<&A::fimul>},
    {ZUQ_OP(DivideInt32),   1,    1,     0,    LastX::Kept, Ending::None,  WithInt32<&A::fidiv>},
    {ZUQ_OP(Help),          0,    0,     0,    LastX::Kept, Ending::None,  [](A& a) { a.callHost(); }, HostHelp},
    {ZUQ_OP(Exit),          0,    0,     0,    LastX::Kept, Ending::None,  [](A& a) { a.callHost(); }, HostExit},
};
static_assert(RowsAgree(kRows));

}  // namespace

extern constinit const Subsystem kLineCode{kRows};

}  // namespace zuq
