// Fragments of the display and output keywords: each is a call of its C++ routine (in output/) at
// its place in the line, with the directive's parameter as an immediate.
#include "engine/operation.h"
#include "output/show.h"
#include "output/text_out.h"

namespace zuq {
namespace {

using A = FragmentAsm;

// OUTP: the routine answers whether X is to be dropped, as after a number (not after a
// special-value word), so the drop and its HP ending are placed here, where only that run goes.
void ShowXDrop(A& a) {
    Xbyak::Label keep;
    a.callHost();
    a.test(a.eax, a.eax);
    a.jz(keep);
    a.fstp(a.st0);
    a.hpDrop();
    a.L(keep);
}

// The format word is one 32-bit store, so a format keyword takes effect in order with the line.
void SetFormat(A& a) {
    a.mov(a.dword[a.cell(&Cells::numberFormat)], A::kPatched32);
    a.site32();
}

constexpr Operation kRows[] = {
    //  operation             takes leaves temps LASTx        ending        body                                  C++ routine
    {ZUQ_OP(ShowX),           0,    0,     0,    LastX::Kept, Ending::None, [](A& a) { a.callHost(); },             HostShowX},
    {ZUQ_OP(ShowXDrop),       1,    0,     0,    LastX::Kept, Ending::Drop, ShowXDrop,                              HostShowXDrop},   // as after a number
    {ZUQ_OP(ListStack),       0,    0,     0,    LastX::Kept, Ending::None, [](A& a) { a.callHost(); },             HostListStack},
    {ZUQ_OP(FormatGeneral),   0,    0,     0,    LastX::Kept, Ending::None, [](A& a) { a.mov(a.dword[a.cell(&Cells::numberFormat)], 0); }},
    {ZUQ_OP(SetFormat),       0,    0,     0,    LastX::Kept, Ending::None, SetFormat},
    {ZUQ_OP(PadToNextStop),   0,    0,     0,    LastX::Kept, Ending::None, [](A& a) { a.callHost(); },             HostPadToNextStop},
    {ZUQ_OP(PadToColumn),     0,    0,     0,    LastX::Kept, Ending::None, [](A& a) { a.callHostWithArgument(); }, HostPadToColumn},
    {ZUQ_OP(AppendChar),      0,    0,     0,    LastX::Kept, Ending::None, [](A& a) { a.callHostWithArgument(); }, HostAppendChar},
    {ZUQ_OP(AppendInline),    0,    0,     0,    LastX::Kept, Ending::None, [](A& a) { a.callHostWithText(); },     HostAppendInline},
    {ZUQ_OP(AppendAlpha),     0,    0,     0,    LastX::Kept, Ending::None, [](A& a) { a.callHostWithArgument(); }, HostAppendAlpha},
    {ZUQ_OP(StoreAlpha),      0,    0,     0,    LastX::Kept, Ending::None, [](A& a) { a.callHostWithText(); },     HostStoreAlpha},
    {ZUQ_OP(Flush),           0,    0,     0,    LastX::Kept, Ending::None, [](A& a) { a.callHostWithArgument(); }, HostFlushOutput},
};
static_assert(RowsAgree(kRows));

}  // namespace

extern constinit const Subsystem kDisplay{kRows};

}  // namespace zuq
