// Machine code made from the rows, in one of two ways the build chooses.
//
// Assembled (code_maker.cpp, template_maker.cpp), the first time each piece is needed: one
// assembler writes into plain memory, which is never executable, in the order code is first asked
// for: a row's two templates when the compiler first emits the row (they stay there for good, see
// fragment_catalogue.h), a run-time routine with the first code that calls it, an entry that C++
// calls when it is first called. Routines and entries are then copied into the routines' room,
// the start of the code memory, each on a 16-byte boundary and once. This is how the build makes
// the code image (tools/make_code_image.cpp), and how a program that has none makes its code.
//
// Loaded (code_image_loader.cpp): the program as built takes every piece from the code image
// (code_image.h), assembled by the build in the same way, and assembles nothing itself.
//
// Everything made is position independent, apart from the shared record's address that entries
// load (FragmentAsm::loadCellsBase), so its bytes do not depend on when or where it was made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/fragment_asm.h"
#include "engine/routines.h"

namespace zuq {

// The one assembler, over the plain memory (assembled code only).
FragmentAsm& Assembler();

// Code that could not be made is a programming error: a message naming `which`, then abort.
[[noreturn]] void InternalError(const char* what, const char* which);
// Runs `assemble`, turning an assembler's error into an internal error naming `which`.
template <class Assemble>
void Assembling(const char* which, Assemble assemble) {
    try {
        assemble();
    } catch (const Xbyak::Error& e) {
        InternalError(e.what(), which);
    }
}

// The routines' room: `size` bytes of executable memory from `executable`, written only through
// `write` (bytes, count, offset in the room), which ends the process when memory cannot be had.
struct RoutineRoom {
    const uint8_t* executable;
    size_t size;
    void (*write)(const uint8_t* bytes, size_t n, size_t offset);
};
// Every routine and entry together take about 2.2 KB (a test makes them all).
inline constexpr size_t kRoutineRoom = 4096;

// Where routines are made from now on. Indexes the routine rows: aborts when one is missing or
// doubled.
void OpenRoutineRoom(const RoutineRoom& room);

// Makes every routine of `routines` (one bit per Routine) that is not made yet, and those they call.
void MakeRoutines(uint64_t routines);
void MakeEveryRoutine();

// Where the entry runs, made (with the routines it calls) the first time it is asked for.
const uint8_t* MakeEntry(const EntryRow& row);
inline const uint8_t* EntryPoint(const EntryRow& row) { return *row.address ? *row.address : MakeEntry(row); }

// Where the routines' room holds the shared record's address (FragmentAsm::loadCellsBase), in
// the order the code was made: what a code image patches.
std::span<const size_t> CellsBaseSites();

}  // namespace zuq
