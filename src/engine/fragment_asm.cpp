#include "engine/fragment_asm.h"

namespace zuq {

// Five registers are valid after a push; FFREE ST(4) empties the old T.
void FragmentAsm::hpLift() {
    marks.endingPlaced = true;
    if (hpVariant()) ffree(st4);
}

// The result is in X, the old T in Z and the fourth register is empty: FLD ST(2) copies the old T,
// FSTP ST(4) stores the copy into the empty register and pops, so T is replicated.
void FragmentAsm::hpDrop() {
    marks.endingPlaced = true;
    if (!hpVariant()) return;
    fld(st2);
    fstp(st4);
}

void FragmentAsm::hpCaptureLastX() {
    if (hpVariant()) captureLastX();
}

// Through memory in 80-bit form, so X comes back bit for bit.
void FragmentAsm::captureLastX() {
    fstp80(cell(&Cells::lastX));
    fld80(cell(&Cells::lastX));
}

void FragmentAsm::callThrough(Routine thunk, HostRoutine routine) {
    marks.host = static_cast<int>(HostNumber(routine));
    mov(eax, static_cast<uint32_t>(marks.host));
    callRoutine(thunk);
}

void FragmentAsm::callHost(HostRoutine routine) { callThrough(Routine::CallHost, routine); }

void FragmentAsm::callX87FreeHost(HostRoutine routine) { callThrough(Routine::CallX87FreeHost, routine); }

void FragmentAsm::callHostWithArgument(HostRoutine routine) {
    mov(edi, kPatched32);
    site32();
    callThrough(Routine::CallHost, routine);
}

void FragmentAsm::callHostWithText(HostRoutine routine) {
    mov(edi, kPatched32);
    site32();
    marks.carriesText = true;
    callThrough(Routine::CallHostInline, routine);
}

uint32_t HostNumber(HostRoutine routine) {
    uint32_t n = 0;
    while (n < kHostRoutines && gCells.hostRoutines[n] && gCells.hostRoutines[n] != routine) ++n;
    if (n == kHostRoutines) throw Xbyak::Error(Xbyak::ERR_INTERNAL);   // the table needs more slots
    gCells.hostRoutines[n] = routine;
    return n;
}

}  // namespace zuq
