// The ways of running: one expression from the command line, lines at the prompt, or lines from
// standard input or a script without prompts.
#pragma once

#include <cstdint>

#include "console/console_host.h"

namespace zuq {

// The command line decides: an option, the usage text, one expression, or lines at the prompt.
// Never returns.
[[noreturn]] void Run(console::CommandLine line);

// Compiles and runs one NUL-terminated line, then shows X unless the line showed something, and
// writes what is pending. A rejected line writes its error instead and runs nothing.
void RunOneLine(uint8_t* text);
// After a line at the prompt: the next line starts afresh.
void EndLine();

}  // namespace zuq
