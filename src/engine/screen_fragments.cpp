// Fragments of the screen and cursor keywords (CLS, COLOR, CURSOR); the C++ routines they call
// are in console/screen.cpp.
#include "console/screen.h"
#include "engine/operation.h"

namespace zuq {
namespace {

using A = FragmentAsm;

// COLOR:n: the attribute of every character appended from now on, in the colours chosen.
void ColourSet(A& a) {
    a.mov(a.dword[a.cell(&Cells::currentColour)], A::kPatched32);
    a.site32();
    a.or_(a.byte[a.cell(&Cells::outFlags)], kColourOverride);
}

// COLOR: back to the console's own attribute. Text already appended in a colour keeps it.
void ColourReset(A& a) {
    a.mov(a.eax, a.dword[a.cell(&Cells::consoleAttributes)]);
    a.mov(a.dword[a.cell(&Cells::currentColour)], a.eax);
    a.and_(a.byte[a.cell(&Cells::outFlags)], static_cast<uint8_t>(~kColourOverride));
}

constexpr Operation kRows[] = {
    //  operation              takes leaves temps LASTx        ending        body                                      C++ routine
    {ZUQ_OP(ClearScreen),      0,    0,     0,    LastX::Kept, Ending::None, [](A& a) { a.callHost(); },             HostClearScreen},
    {ZUQ_OP(ColourSet),        0,    0,     0,    LastX::Kept, Ending::None, ColourSet},
    {ZUQ_OP(ColourReset),      0,    0,     0,    LastX::Kept, Ending::None, ColourReset},
    {ZUQ_OP(CursorPosition),   0,    0,     0,    LastX::Kept, Ending::None, [](A& a) { a.callHostWithArgument(); }, HostCursorPosition},
    {ZUQ_OP(CursorShape),      0,    0,     0,    LastX::Kept, Ending::None, [](A& a) { a.callHostWithArgument(); }, HostCursorShape},
};
static_assert(RowsAgree(kRows));

}  // namespace

extern constinit const Subsystem kScreen{kRows};

}  // namespace zuq
