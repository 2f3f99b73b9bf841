#include "driver/line_loop.h"

#include <vector>

#include "compiler/compile_line.h"
#include "compiler/keyword_table.h"
#include "console/console_host.h"
#include "driver/exit_code.h"
#include "driver/start_up.h"
#include "driver/texts.h"
#include "engine/cells.h"
#include "engine/routines.h"
#include "output/output_buffer.h"
#include "output/show.h"

namespace zuq {

void RunOneLine(uint8_t* text) {
    CodeBuffer& code = Code();
    if (const Error error = CompileLine(text, code); error != Error::None) {
        gExitCode = static_cast<uint32_t>(error);
    } else {
        RunLine(code.entry());
        if (!(gCells.outFlags & kShown)) ShowX();
    }
    if (Output().length() != 0) Output().flush(kCrLf);
}

void EndLine() {
    gCells.outFlags &= static_cast<uint8_t>(~kShown);
    Code().beginLine(CurrentStackMode());
}

namespace {

// Tab completes the keywords in their usual spellings; directives come with their ':'.
void OfferCompletions() {
    std::vector<std::string> words;
    for (const Keyword& k : Keywords()) words.push_back(std::string(k.spelling) + (k.directive ? ":" : ""));
    console::SetCompletions(words.data(), words.size());
}

[[noreturn]] void Interactive() {
    gCells.modeFlags |= kInteractive;
    OfferCompletions();
    console::Write(texts::Banner());
    for (;;) {
        const std::string_view prompt(reinterpret_cast<const char*>(gCells.prompt), gCells.promptLength);
        uint8_t* line = console::ReadLine(prompt);
        if (!line) console::ExitProcess(gExitCode);
        RunOneLine(line);
        EndLine();
    }
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

void Run(std::string text) {
    size_t start = 0;
    while (start < text.size() && IsBlank(text[start])) ++start;
    if (start == text.size()) Interactive();

    std::string_view rest(text.data() + start, text.size() - start);
    // The Linux spellings sit beside the system's own "/?" and "-?"; neither is an expression
    // (a '-' followed by '-' is no number).
    if (rest.starts_with("/?") || rest.starts_with("-?") || rest == "--help") {
        console::Write(texts::Usage());
        console::ExitProcess(gExitCode);
    }
    if (rest == "--version") {
        console::Write(texts::TitleLine());
        console::Write("\r\n");
        console::ExitProcess(gExitCode);
    }
    // A leading double quote is skipped; the closing one ends the expression.
    if (rest.front() == '"') ++start;
    text.push_back('\0');
    RunOneLine(reinterpret_cast<uint8_t*>(text.data() + start));
    console::ExitProcess(gExitCode);
}

}  // namespace zuq
