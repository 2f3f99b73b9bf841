// The shared run-time routines and the code C++ calls, placed in the routines' room at the start
// of the code memory (code_maker.h).
#pragma once

#include <cstdint>
#include <span>

#include "engine/operation.h"

namespace zuq {

// Code placed at `address`, called as a C++ function of type Fn.
template <class Fn>
Fn Callable(const uint8_t* address) {
    return reinterpret_cast<Fn>(const_cast<uint8_t*>(address));
}

// Runs compiled code: restores the calculator's x87 state from gCells.x87, calls `code` with the
// base register set, and saves the state again, leaving the x87 unit empty with the default
// control word and MXCSR as it was.
void RunLine(const uint8_t* code);
// The entry RunLine calls, a C++ function `void (const uint8_t* code)`, made by the first call of
// this (start-up's).
const uint8_t* LineEntry();

}  // namespace zuq
