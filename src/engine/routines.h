// The shared run-time routines, assembled once at start-up and placed at the start of the code
// buffer's memfd, where no view is writable.
#pragma once

#include <cstdint>

#include "engine/fragment_asm.h"

namespace zuq {

// Routines are assembled into plain memory (they are position independent), then copied into
// executable memory; PlaceRoutines takes the address of the assembly's first byte there and
// records every routine's address in gCells.routines.
void AssembleRoutines(FragmentAsm& a);
void PlaceRoutines(const uint8_t* executable);

// Runs compiled code: restores the calculator's x87 state, calls `code` with the base register
// set, and saves the state again, leaving the x87 unit empty with the default control word.
void RunLine(const uint8_t* code);

}  // namespace zuq
