// The code image: every routine, entry and template, assembled when the program is built
// (tools/make_code_image.cpp writes it), so that a run assembles nothing. The routines' room is
// written from it once, at start-up; the templates are read from it where they are.
#pragma once

#include <cstdint>
#include <span>

namespace zuq {

struct CodeImage {
    std::span<const uint8_t> room;             // the routines' room, as the routines and entries fill it
    std::span<const uint16_t> routineAt;       // each routine's offset in the room, by Routine
    std::span<const uint16_t> entryAt;         // each entry's, in the order the subsystems list them
    std::span<const uint16_t> cellsBaseSites;  // where the room holds the shared record's address
    uint32_t hostRoutines;                     // the C++ routines the rows number
};

extern const CodeImage kCodeImage;

}  // namespace zuq
