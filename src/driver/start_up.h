// Acquiring every process-wide resource, once, before the first line.
#pragma once

#include "compiler/code_buffer.h"

namespace zuq {

// Ends the process with "NOT ENOUGH MEMORY!" and exit status 255 when memory cannot be had.
void StartUp();

// The code buffer every line is compiled into; inline, since each line asks for it.
extern CodeBuffer gCode;
inline CodeBuffer& Code() { return gCode; }

}  // namespace zuq
