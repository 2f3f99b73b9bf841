// The code that every line is made of: the first line's prologue, the final return, the loads of
// number literals, and the two keywords that act on the run as a whole.
#include "engine/operation.h"

namespace zuq {
namespace {

using A = FragmentAsm;

// The literal's bytes are immediates stored into ScratchCell, then loaded from there. The
// sentinels are overwritten when the template is copied; only their width matters.
void LoadInt16(A& a) {
    a.mov(a.word[a.cell(&Cells::scratch)], 0x5A5A);
    a.site16();
    a.fild(a.word[a.cell(&Cells::scratch)]);
}
void LoadInt32(A& a) {
    a.mov(a.dword[a.cell(&Cells::scratch)], 0x5A5A5A5A);
    a.site32();
    a.fild(a.dword[a.cell(&Cells::scratch)]);
}
void StoreLow64(A& a) {
    a.mov(a.dword[a.cell(&Cells::scratch)], 0x5A5A5A5A);
    a.site32();
    a.mov(a.dword[a.cell(&Cells::scratch, 4)], 0x5A5A5A5A);
    a.site32();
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
    a.mov(a.word[a.cell(&Cells::scratch, 8)], 0x5A5A);
    a.site16();
    a.fld80(a.cell(&Cells::scratch));
}

const Operation kRows[] = {
    //  id               takes leaves temps capture ending        body
    {Op::Prologue,       8,    0,     0,     false,  Ending::None, [](A& a) { a.fwait(); a.fninit(); }},
    {Op::Return,         0,    0,     0,     false,  Ending::None, [](A& a) { a.ret(); }},
    {Op::LoadInt16,      0,    1,     0,     false,  Ending::Lift, LoadInt16},
    {Op::LoadInt32,      0,    1,     0,     false,  Ending::Lift, LoadInt32},
    {Op::LoadInt64,      0,    1,     0,     false,  Ending::Lift, LoadInt64},
    {Op::LoadDouble,     0,    1,     0,     false,  Ending::Lift, LoadDouble},
    {Op::LoadExtended,   0,    1,     0,     false,  Ending::Lift, LoadExtended},
    {Op::Help,           0,    0,     0,     false,  Ending::None, [](A& a) { a.callHost(HostOp::Help); }},
    {Op::Exit,           0,    0,     0,     false,  Ending::None, [](A& a) { a.callHost(HostOp::Exit); }},
};

}  // namespace

std::span<const Operation> LineOperations() { return kRows; }

}  // namespace zuq
