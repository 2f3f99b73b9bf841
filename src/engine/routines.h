// The shared run-time routines and the code C++ calls, assembled once at start-up and placed at
// the start of the code buffer's memfd, where no view is writable.
#pragma once

#include <cstdint>
#include <span>

#include "engine/fragment_asm.h"

namespace zuq {

// Code that C++ calls through a pointer of its own; `*address` is where it runs once placed.
struct EntryRow {
    const uint8_t** address;
    void (*body)(FragmentAsm&);   // ends with its own RET
};

// Routines are assembled into plain memory (they are position independent), then copied into
// executable memory. Assembling gives each its address in the plain memory; placing moves every
// address into the executable copy, whose first byte is `executable`.
void AssembleRoutines(FragmentAsm& a);   // every subsystem's routines, and the line entry
void PlaceRoutines(const uint8_t* executable);
void AssembleEntries(FragmentAsm& a, std::span<const EntryRow> rows);
void PlaceEntries(const uint8_t* executable, std::span<const EntryRow> rows);

// Code placed at `address`, called as a C++ function of type Fn.
template <class Fn>
Fn Callable(const uint8_t* address) {
    return reinterpret_cast<Fn>(const_cast<uint8_t*>(address));
}

// Runs compiled code: restores the calculator's x87 state from gCells.x87, calls `code` with the
// base register set, and saves the state again, leaving the x87 unit empty with the default
// control word and MXCSR as it was.
void RunLine(const uint8_t* code);
// The entry RunLine calls, a C++ function `void (const uint8_t* code)`.
const uint8_t* LineEntry();

}  // namespace zuq
