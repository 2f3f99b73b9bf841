#include "engine/fragment_asm.h"

namespace zuq {

// Five registers are valid after a push; FFREE ST(4) empties the old T.
void FragmentAsm::hpLift() {
    if (hpVariant()) ffree(st4);
}

// The result is in X, the old T in Z and the fourth register is empty: FLD ST(2) copies the old T,
// FSTP ST(4) stores the copy into the empty register and pops, so T is replicated.
void FragmentAsm::hpDrop() {
    if (!hpVariant()) return;
    fld(st2);
    fstp(st4);
}

// Through memory in 80-bit form, so X comes back bit for bit.
void FragmentAsm::hpCaptureLastX() {
    if (!hpVariant()) return;
    fstp80(cell(&Cells::lastX));
    fld80(cell(&Cells::lastX));
}

}  // namespace zuq
