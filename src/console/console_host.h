// The narrow interface between the calculator and the platform's console.
//
// Everything above this header speaks code page 850 bytes and console terms (handles, screen
// buffer, cells with 16-bit attributes); everything below it is one platform's way of providing
// them. console_host_posix.cpp is the Linux terminal / pipe implementation. Another platform adds
// its own implementation file and nothing else changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zuq::console {

// The console screen-buffer information the calculator relies on: buffer size, cursor position,
// the console's own attribute and the visible window's columns. All zero until a query succeeds.
struct ScreenInfo {
    int16_t sizeX = 0, sizeY = 0;          // columns, rows of the screen buffer
    int16_t cursorX = 0, cursorY = 0;      // cursor column, row (0-based)
    uint16_t attributes = 0;               // the console's own text attribute
    int16_t windowLeft = 0, windowRight = 0;
};

// Start-up: learns whether standard input/output are terminals. The locale's character type
// (UTF-8 or not) is read when a text outside ASCII first needs it.
void Open();

// Writes code page 850 bytes to standard output as a byte stream. Each CR LF pair becomes the
// platform's newline (LF); under a UTF-8 locale the bytes are transcoded CP850 -> UTF-8, under any
// other locale they are written unchanged. Bytes are batched; they reach the file descriptor at
// FlushPending, before the process could wait for input, and at exit.
void Write(const uint8_t* bytes, size_t count);
inline void Write(std::string_view text) { Write(reinterpret_cast<const uint8_t*>(text.data()), text.size()); }

// Writes CR LF, as Write would: the line end that ends nearly every line of output, quickly.
void WriteLineEnd();

// Hands every batched byte to the file descriptor now.
void FlushPending();

// Writes `prompt` and reads one line from standard input, whatever its length (a long one in
// parts, below): code page 850, without its LF or CR LF ending, NUL-terminated, in the console's
// own storage, where it may be changed and stays until the next ReadLine. Null at end of input.
// Pending output is flushed before the read could block. When standard input and output are a
// terminal the line is edited there (history, Tab completion of `completions`); the line that
// comes back is exactly what was typed.
uint8_t* ReadLine(std::string_view prompt);
// A line longer than the console's buffer may come in parts: ReadLine gives the first, this the
// next. Every part but the last ends with a blank and kPartEnd after it, so that no token is
// split and every reader of a token stops where it would stop in the whole line; the last ends
// as a whole line does. Asked with the position of a kPartEnd: the next part where it ends the
// part given last, null otherwise (the byte is the line's own). A part stays until the next one
// is asked for; ReadLine drops what is left of a line not read to its end.
inline constexpr uint8_t kPartEnd = 0x01;
uint8_t* ReadMoreOfLine(const uint8_t* at);
// What Tab completes: the words `make` gives, asked for at the first Tab (a run that never edits
// a line makes none).
void SetCompletions(std::vector<std::string> (*make)());

// The command line as the platform gives it: the text after the program name, as one expression
// reads it (code page 850), and, where the platform splits it, its arguments one by one, as they
// came (options and file names).
struct CommandLine {
    std::string text;
    std::vector<std::string> arguments;
};
CommandLine ReadCommandLine(int argc, char** argv);

// The lines that follow are read from `path` ("-": standard input); false, with the cause in
// `error`, when it cannot be opened.
bool ReadLinesFrom(const std::string& path, int& error);
// Lines are read as a plain stream from here on, even at a terminal: no editing, no history.
void ReadPlainLines();

// An error report: the message and the offending text from the input, on one line of standard
// error, after everything pending on standard output. At a terminal a control byte of the text
// shows as its glyph and does not act.
void WriteErrorReport(std::string_view message, const uint8_t* text, size_t count);

// Converts text that came from the user (UTF-8 under a UTF-8 locale) to code page 850 in place.
void InputToCp850(std::string& text);

// Fills `info` from the console; returns false (leaving `info` untouched) when standard output
// is not a console. The cursor position is asked for only `withCursor` (a terminal must answer
// it); otherwise it is left as it was.
bool QueryScreenInfo(ScreenInfo& info, bool withCursor = true);

// The console's cursor: its size in percent of a cell (1 to 100; a terminal reports 0 while its
// cursor has the terminal's own shape) and whether it is shown.
struct CursorInfo {
    uint32_t size = 25;
    uint32_t visible = 1;
};
bool GetCursorInfo(CursorInfo& info);
bool SetCursorInfo(const CursorInfo& info);   // false when refused (a size outside 1 to 100)

// Moves the cursor; false when refused (outside the screen buffer `info` describes).
bool SetCursorPosition(int16_t column, int16_t row, const ScreenInfo& info);

// Blanks every cell of the screen buffer in `attribute` and puts the cursor top-left.
void ClearScreen(uint16_t attribute, const ScreenInfo& info);

// Places characters with their attributes at the cursor, as cells: control bytes show as their
// glyphs and do not act. The cursor ends just after the last one (at the start of the next row
// when they end at the right edge). `info` is filled afresh on the way. An attribute equal to
// `consoleAttribute` shows in the console's own colours. Without a console the characters are
// written to the byte stream, so nothing is lost.
void WriteCells(const uint8_t* chars, const uint16_t* attributes, size_t count, uint16_t consoleAttribute,
                ScreenInfo& info);

// Exit statuses of the process's own failures, apart from the error numbers 1 to 7.
constexpr uint32_t kExitSystemFailure = 8;   // a failed write, a resource the system refused
constexpr uint32_t kExitOutOfMemory = 255;

// Ends the process: flushes the batched bytes, leaves the terminal as it was found (cursor shown,
// default colours) and exits with the low 8 bits of `code`. Signals that end the process leave
// the terminal as it was found too.
[[noreturn]] void ExitProcess(uint32_t code);

// Ends the process as a failed allocation does: "NOT ENOUGH MEMORY!" and exit status 255.
[[noreturn]] void ExitOutOfMemory();

// Ends the process when the system refused something other than memory: "zuq: <what>: <cause>"
// on standard error, the terminal restored, exit status 8.
[[noreturn]] void ExitSystemFailure(const char* what, int error);

}  // namespace zuq::console
