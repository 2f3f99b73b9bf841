// libFuzzer target: arbitrary bytes, cut into lines at LF, each compiled and, when it compiles,
// run on the real x87 unit, with the calculator's state reset before every input.
#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <string>

#include "driver/exit_code.h"
#include "driver/line_loop.h"
#include "driver/start_up.h"
#include "engine/cells.h"
#include "engine/routines.h"
#include "output/output_buffer.h"
#include "tests/fuzz/console_sink.h"

namespace {

// What start-up leaves, to go back to before each input.
zuq::Cells gFresh;

void Reset() {
    static bool started = [] {
        zuq::StartUp();
        gFresh = zuq::gCells;
        return true;
    }();
    (void)started;
    zuq::SpillState();   // the unit empty, as the cells put back say
    // The routines made so far stay: code is made once per process, templates keep calling them.
    const auto routines = std::to_array(zuq::gCells.routines);
    zuq::gCells = gFresh;
    std::copy(routines.begin(), routines.end(), zuq::gCells.routines);
    zuq::gCells.modeFlags |= zuq::kInteractive;
    zuq::gExitCode = 0;
    zuq::Output().discard();
    zuq::EndLine();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Reset();
    sigjmp_buf exit;
    zuq::console::gEndOfProcess = &exit;
    if (sigsetjmp(exit, 0) != 0) return 0;   // EXIT ended the "process"

    static std::string line;   // static: EXIT jumps out of this loop, past any destructor
    for (size_t start = 0; start <= size;) {
        const void* lf = std::memchr(data + start, '\n', size - start);
        const size_t end = lf ? static_cast<size_t>(static_cast<const uint8_t*>(lf) - data) : size;
        line.assign(reinterpret_cast<const char*>(data + start), end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        line.push_back('\0');
        zuq::RunOneLine(reinterpret_cast<uint8_t*>(line.data()));
        zuq::EndLine();
        start = end + 1;
    }
    return 0;
}
