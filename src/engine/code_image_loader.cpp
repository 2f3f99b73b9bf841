// Code taken from the code image (code_image.h): the routines' room written once, with the shared
// record's address put where the entries load it; nothing is ever assembled.
#include <cstring>

#include "engine/code_image.h"
#include "engine/code_maker.h"
#include "engine/fragment_catalogue.h"

namespace zuq {

void OpenRoutineRoom(const RoutineRoom& room) {
    const CodeImage& image = kCodeImage;
    if (image.room.size() > room.size || image.room.size() > kRoutineRoom) InternalError("routines beyond their room", "the code image");
    if (image.hostRoutines != HostRoutineCount()) InternalError("made from other rows", "the code image");
    uint8_t bytes[kRoutineRoom];
    std::memcpy(bytes, image.room.data(), image.room.size());
    const uintptr_t cells = reinterpret_cast<uintptr_t>(&gCells);
    for (const uint16_t at : image.cellsBaseSites) std::memcpy(bytes + at, &cells, sizeof cells);
    room.write(bytes, image.room.size(), 0);

    for (size_t r = 0; r < image.routineAt.size(); ++r) gCells.routines[r] = room.executable + image.routineAt[r];
    size_t next = 0;
    for (const Subsystem* subsystem : Subsystems()) {
        for (const EntryRow& row : subsystem->entries) {
            if (next == image.entryAt.size()) InternalError("an entry it does not have", "the code image");
            *row.address = room.executable + image.entryAt[next++];
        }
    }
    if (next != image.entryAt.size()) InternalError("made from other rows", "the code image");
}

// Every routine, entry and template is there from the start.
void MakeRoutines(uint64_t) {}
void MakeEveryRoutine() {}
const uint8_t* MakeEntry(const EntryRow&) { InternalError("an entry it does not have", "the code image"); }
void MakeTemplates(Op) {}
void MakeEveryTemplate() {}

}  // namespace zuq
