// The shared run-time routines and the code C++ calls, placed in the routines' room at the start
// of the code memory (code_maker.h).
#pragma once

#include <cstdint>
#include <span>

#include "engine/cells.h"
#include "engine/operation.h"

namespace zuq {

// Code placed at `address`, called as a C++ function of type Fn.
template <class Fn>
Fn Callable(const uint8_t* address) {
    return reinterpret_cast<Fn>(const_cast<uint8_t*>(address));
}

// Runs compiled code with the base register set, on the calculator's x87 state: restored from
// gCells.x87, or still in the unit from the line before. Afterwards the state is in the image,
// the unit empty with the default control word; or, usually, the registers stay in the unit and
// the image holds the status and control words, the tags and X, all that C++ reads between lines
// (SpillState puts the rest there). MXCSR is as it was.
void RunLine(const uint8_t* code);
// Before C++ uses the x87 unit or reads more of the image than that: the whole state into the
// image, the unit empty with the default control word.
void SpillStateNow();
inline void SpillState() {
    if (gCells.stateInUnit) SpillStateNow();
}
// The entry RunLine calls, a C++ function `void (const uint8_t* code)`, made by the first call of
// this (start-up's).
const uint8_t* LineEntry();

}  // namespace zuq
