// Shared between the parts of the Linux console: the byte streams, the terminal, the line editor
// and the process's signals.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zuq::console {

bool StdoutIsTerminal();
bool Utf8Locale();
void OpenTerminal();   // once, when standard output is a terminal
// Appends bytes to the output batch as they are: terminal sequences and UTF-8 glyphs.
void WriteRaw(std::string_view bytes);

// What the terminal can be asked to do (terminfo_posix.cpp). Without an ability its sequences are
// never sent, and the keywords that need it act as they do off a terminal.
enum : unsigned {
    kAbilityColour = 1,       // foreground and background colours
    kAbilityVisibility = 2,   // hide and show the cursor
    kAbilityShape = 4,        // the cursor's shape
    kAbilityMove = 8,         // put the cursor at a row and column
    kAbilityClear = 16,       // clear the screen
    kAbilityReport = 32,      // report the cursor's position
    kAllAbilities = 63,
};
unsigned ReadTerminalAbilities(const char* term);

// The terminal's modes and what zuq changed on it, for the process's edges (terminal_posix.cpp).
// Called from signal handlers: async-signal-safe.
void RestoreTerminal();      // modes, colours, cursor as they were found
void TerminalContinued();    // after a stop: modes of our own back; the rest at the next chance
// Normal context: after a stop, what zuq had set on the terminal is set again (cursor, colours).
// Writes directly to the terminal; true when it had something to do.
bool ReapplyTerminalIfContinued();
// The bytes just written to the terminal: the colours and cursor they leave, followed so that
// they can be undone at the end and given back after a stop. Returns how many of them belong to
// an escape sequence not yet complete (to be written again after a stop cut it short).
size_t NoteWrittenToTerminal(const char* bytes, size_t count);
void ForgetOpenSequence();   // it will be written again from its start
// The line editor has the terminal in modes of its own from now on (true) or no longer (false);
// `fd` is the terminal it reads.
void EditorOwnsModes(int fd, bool owns);

// The process's edges (process_posix.cpp), first thing at start-up: a closed standard descriptor
// is opened on /dev/null; then the signal handlers.
void OpenStandardDescriptors();
void InstallSignalHandlers();
// A window resize since the last call (the editor's to act on).
bool TakeResize();
// Makes the editor's reads wake for resizes (only while an editor runs).
void WatchResizes();

// The end of a reader that went away: silently, by SIGPIPE as a pipeline expects.
[[noreturn]] void EndByBrokenPipe();
// Writes a message to standard error at once, transcoded as standard output's text is.
void WriteToStandardError(const std::string& cp850);

}  // namespace zuq::console
