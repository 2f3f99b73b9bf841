#include "driver/line_loop.h"

#include <cerrno>
#include <span>
#include <string_view>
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

// Tab completes the keywords in their usual spellings, in every form they take: `PRINT` and
// `PRINT:`, `RAN#` alone.
std::vector<std::string> KeywordCompletions() {
    std::vector<std::string> words;
    for (const Keyword& k : Keywords()) {
        if (FormsOf(k) & kAlone) words.push_back(k.spelling);
        if (FormsOf(k) & kWithParameters) words.push_back(std::string(k.spelling) + ":");
    }
    return words;
}

// Lines until the end of input, as at the prompt: with the banner and prompts, or (`quiet`) with
// neither. `script`: a first line that starts with "#!" is the script's interpreter line.
void Lines(bool quiet, bool script) {
    gCells.modeFlags |= kInteractive;
    if (!quiet) {
        console::SetCompletions(KeywordCompletions);
        console::Write(texts::Banner());
    }
    for (bool first = true;; first = false) {
        const std::string_view prompt =
            quiet ? std::string_view() : std::string_view(reinterpret_cast<const char*>(gCells.prompt), gCells.promptLength);
        uint8_t* line = console::ReadLine(prompt);
        if (!line) return;
        if (first && script && line[0] == '#' && line[1] == '!') continue;
        RunOneLine(line);
        EndLine();
    }
}

// The options, taken only as the first argument and only in these spellings.
[[noreturn]] void RunFiles(std::span<const std::string> files) {
    if (files.empty()) console::ExitSystemFailure("-f necesita un ARCHIVO", EINVAL);
    console::ReadPlainLines();
    for (const std::string& file : files) {
        int error = 0;
        if (!console::ReadLinesFrom(file, error)) console::ExitSystemFailure(file.c_str(), error);
        Lines(true, true);
    }
    console::ExitProcess(gExitCode);
}

[[noreturn]] void RunQuiet(std::span<const std::string> rest) {
    if (!rest.empty()) console::ExitSystemFailure(("argumento de más tras -q: " + rest[0]).c_str(), EINVAL);
    console::ReadPlainLines();
    Lines(true, false);
    console::ExitProcess(gExitCode);
}

[[noreturn]] void ShowHelp(std::span<const std::string>) {
    console::Write(texts::UsageWithOptions());
    console::ExitProcess(gExitCode);
}

[[noreturn]] void ShowVersion(std::span<const std::string>) {
    console::Write(texts::TitleLine());
    console::Write("\r\n");
    console::ExitProcess(gExitCode);
}

struct Option {
    std::string_view spelling, longSpelling;
    void (*run)(std::span<const std::string> rest);   // never returns
};
constexpr Option kOptions[] = {
    {"-f", "--file", RunFiles},
    {"-q", "--quiet", RunQuiet},
    {"-h", "--help", ShowHelp},
    {"--version", "--version", ShowVersion},
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

void Run(console::CommandLine line) {
    if (!line.arguments.empty())
        for (const Option& o : kOptions)
            if (line.arguments[0] == o.spelling || line.arguments[0] == o.longSpelling)
                o.run(std::span<const std::string>(line.arguments).subspan(1));

    std::string& text = line.text;
    size_t start = 0;
    while (start < text.size() && IsBlank(text[start])) ++start;
    if (start == text.size()) {
        Lines(false, false);
        console::ExitProcess(gExitCode);
    }
    std::string_view rest(text.data() + start, text.size() - start);
    if (rest.starts_with("/?") || rest.starts_with("-?")) {
        console::Write(texts::Usage());
        console::ExitProcess(gExitCode);
    }
    // A leading double quote is skipped; the closing one ends the expression.
    if (rest.front() == '"') ++start;
    text.push_back('\0');
    RunOneLine(reinterpret_cast<uint8_t*>(text.data() + start));
    console::ExitProcess(gExitCode);
}

}  // namespace zuq
