#include "engine/fragment_asm.h"

#include "engine/code_maker.h"
#include "engine/operation.h"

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

// Stored in 80-bit form, every bit kept. The HP variant starts with X to T valid and four
// registers free, so it stores a copy (FLD ST(0) copies every bit and raises nothing) and X need
// not wait for the store to come back, about 6 ns; the 8-level stack may have no free register, so
// its variant pops X into LASTx and loads it back.
void FragmentAsm::captureLastX() {
    if (hpVariant_) {
        fld(st0);
        fstp80(cell(&Cells::lastX));
        return;
    }
    fstp80(cell(&Cells::lastX));
    fld80(cell(&Cells::lastX));
}

void FragmentAsm::callThrough(Routine thunk) {
    if (!host_) throw Xbyak::Error(Xbyak::ERR_INTERNAL);   // the row names no C++ routine
    marks.host = static_cast<int>(HostNumber(host_));
    mov(eax, static_cast<uint32_t>(marks.host));
    callRoutine(thunk);
}

void FragmentAsm::callHost() { callThrough(Routine::CallHost); }

void FragmentAsm::callX87FreeHost() { callThrough(Routine::CallX87FreeHost); }

void FragmentAsm::callHostWithArgument() {
    mov(edi, kPatched32);
    site32();
    callThrough(Routine::CallHost);
}

void FragmentAsm::callHostWithText() {
    mov(edi, kPatched32);
    site32();
    marks.carriesText = true;
    callThrough(Routine::CallHostInline);
}

namespace {
// The routines by number, apart from the slots compiled code calls them through (which a test may
// point at stubs of its own).
HostRoutine gNumbered[kHostRoutines];
uint32_t gNumberedCount = 0;

void Number(HostRoutine routine) {
    if (!routine) return;
    for (uint32_t n = 0; n < gNumberedCount; ++n)
        if (gNumbered[n] == routine) return;
    if (gNumberedCount == kHostRoutines) InternalError("more C++ routines than slots for them", "the host table");
    gCells.hostRoutines[gNumberedCount] = gNumbered[gNumberedCount] = routine;
    ++gNumberedCount;
}
}  // namespace

uint32_t HostNumber(HostRoutine routine) {
    for (uint32_t n = 0; n < gNumberedCount; ++n)
        if (gNumbered[n] == routine) return n;
    throw Xbyak::Error(Xbyak::ERR_INTERNAL);
}

uint32_t HostRoutineCount() { return gNumberedCount; }

// Every routine row first, then every operation row, each in the subsystems' order.
void NumberHostRoutines() {
    for (const Subsystem* subsystem : Subsystems())
        for (const RoutineRow& row : subsystem->routines) Number(row.host);
    for (const Subsystem* subsystem : Subsystems())
        for (const Operation& row : subsystem->operations) Number(row.host);
}

}  // namespace zuq
