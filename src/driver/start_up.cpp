#include "driver/start_up.h"

#include <cerrno>
#include <new>

#include "compiler/compile_line.h"
#include "console/console_host.h"
#include "console/screen.h"
#include "driver/exit_code.h"
#include "engine/cells.h"
#include "engine/code_maker.h"
#include "engine/fragment_catalogue.h"
#include "engine/routines.h"
#include "engine/x87_workbench.h"
#include "output/output_buffer.h"

namespace zuq {

Cells gCells;
CodeBuffer gCode;

namespace {

// Out of memory anywhere after start-up (a long line's code, the Output Buffer, a routine called
// by a line): what the Output Buffer holds is written, then "NOT ENOUGH MEMORY!", the terminal is
// restored and the process ends with status 255. No allocation ever throws, so no exception can
// cross the generated code, whose frames have no unwind information.
[[noreturn]] void OutOfMemory() {
    const std::string_view pending = Output().pending();
    if (!pending.empty()) {
        console::Write(reinterpret_cast<const uint8_t*>(pending.data()), pending.size());
        console::Write("\r\n");
    }
    console::ExitOutOfMemory();
}

// The calculator's x87 state as FNINIT leaves it: empty stack, all exceptions masked, 64-bit
// precision, rounding to nearest.
void InitialiseX87Image() {
    gCells.x87 = X87Image{};
    gCells.x87.controlWord = kDefaultControlWord;
    gCells.x87.mxcsr = 0x1F80;
}

}  // namespace

void StartUp() {
    static bool done = false;   // tests start up once per process, whatever calls it first
    if (done) return;
    done = true;
    std::set_new_handler(OutOfMemory);
    RefreshScreenInfo(false);
    gCells.currentColour = ScreenState().attributes;

    // Templates, routines and entries come from the code image, or are made the first time they
    // are needed (code_maker.h): here, the constants' entry, which runs now, and what every line
    // needs.
    IndexCatalogue();
    switch (gCode.open(kRoutineRoom)) {
    case CodeMemory::Failure::None: break;
    case CodeMemory::Failure::Memory: console::ExitOutOfMemory();
    case CodeMemory::Failure::Descriptors: console::ExitSystemFailure("no se pudo crear la memoria de código", EMFILE);
    }
    OpenRoutineRoom({gCode.routines(), kRoutineRoom,
                     [](const uint8_t* bytes, size_t n, size_t offset) { gCode.writeRoutine(bytes, n, offset); }});

    ComputeConstants();
    InitialiseX87Image();

    LineEntry();
    MakeLineCompilerOps();
    // The first line that runs begins with the prologue; the reset after each line discards it.
    gCode.beginLine(StackMode::EightLevel);
    gCode.emit(Op::Prologue);
}

}  // namespace zuq
