// The line compiler: one line of text into native x87 code.
#pragma once

#include <cstdint>

#include "compiler/code_buffer.h"
#include "compiler/errors.h"

namespace zuq {

// Appends the code of the NUL-terminated line at `text` to `code`, then the final return, and
// returns Error::None. A line that the console gives in parts goes on with each part it asks
// for (console::ReadMoreOfLine) where the one before ends. On the first bad token it reports the
// error (its message and text in the Output Buffer) and returns its number; that line's code
// must not run, and its parts after it are not asked for. String parameters are decoded in
// place, so the text is modified.
Error CompileLine(uint8_t* text, CodeBuffer& code);

// Makes the operations the compiler emits itself (number literals, the four operators, the return)
// before the first line, so that its loop emits them without asking whether they are made. Every
// other operation comes from a keyword or a directive, and is made the first time one emits it.
void MakeLineCompilerOps();

}  // namespace zuq
