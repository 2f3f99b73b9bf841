#include "engine/code_maker.h"

#include <array>
#include <bit>
#include <cstdio>
#include <vector>

#include "engine/operation.h"

namespace zuq {
namespace {

// Templates are copied in 16-byte pieces: 16 spare bytes follow the last one.
alignas(64) uint8_t gPlain[96 * 1024 + 16];

RoutineRoom gRoom{};
size_t gRoomUsed = 0;
std::vector<size_t> gCellsBaseSites;
std::array<const RoutineRow*, static_cast<size_t>(Routine::Count)> gRoutineRows{};

struct Made {
    const uint8_t* at;   // where it runs
    uint64_t calls;      // the routines it calls
};

// Assembles `body` and copies it into the room. It must call the C++ routine `host` if, and only
// if, one is named.
Made MakeInRoom(void (*body)(FragmentAsm&), HostRoutine host, const char* which) {
    FragmentAsm& a = Assembler();
    const size_t start = a.getSize();
    Assembling(which, [&] {
        a.startPiece(host);
        body(a);
        if (a.hasUndefinedLabel()) throw Xbyak::Error(Xbyak::ERR_LABEL_IS_NOT_FOUND);
    });
    if ((a.marks.host >= 0) != (host != nullptr)) InternalError("a C++ routine named but not called", which);
    if (!gRoom.write) InternalError("code made before its memory", which);
    const size_t size = a.getSize() - start;
    const size_t at = (gRoomUsed + 15) & ~size_t{15};
    if (at + size > gRoom.size) InternalError("routines beyond their room", which);
    gRoom.write(a.bytes() + start, size, at);
    gRoomUsed = at + size;
    if (a.cellsBaseAt != FragmentAsm::kNoCellsBase) gCellsBaseSites.push_back(at + a.cellsBaseAt - start);
    return {gRoom.executable + at, a.routinesCalled};
}

// The slot is filled before the routines it calls are made, so that calls round a cycle end.
void MakeRoutine(size_t id) {
    const void*& slot = gCells.routines[id];
    if (slot) return;
    char which[32];
    std::snprintf(which, sizeof which, "routine %zu", id);
    const RoutineRow& row = *gRoutineRows[id];
    const Made made = MakeInRoom(row.body, row.host, which);
    slot = made.at;
    MakeRoutines(made.calls);
}

}  // namespace

FragmentAsm& Assembler() {
    static FragmentAsm a(gPlain, sizeof gPlain - 16);
    return a;
}

void OpenRoutineRoom(const RoutineRoom& room) {
    gRoom = room;
    for (const Subsystem* subsystem : Subsystems()) {
        for (const RoutineRow& row : subsystem->routines) {
            const RoutineRow*& slot = gRoutineRows[static_cast<size_t>(row.id)];
            if (slot) InternalError("routine defined twice", "its rows");
            slot = &row;
        }
    }
    for (const RoutineRow* row : gRoutineRows)
        if (!row) InternalError("a routine without a row", "its rows");
}

void MakeRoutines(uint64_t routines) {
    for (; routines; routines &= routines - 1) MakeRoutine(static_cast<size_t>(std::countr_zero(routines)));
}

void MakeEveryRoutine() {
    for (size_t id = 0; id < gRoutineRows.size(); ++id) MakeRoutine(id);
}

std::span<const size_t> CellsBaseSites() { return gCellsBaseSites; }

const uint8_t* MakeEntry(const EntryRow& row) {
    const Made made = MakeInRoom(row.body, nullptr, "an entry");
    *row.address = made.at;
    MakeRoutines(made.calls);
    return made.at;
}

}  // namespace zuq
