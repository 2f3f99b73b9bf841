// Shared between the parts of the Linux console: the byte streams, the terminal, its input, the
// line editor and the process's signals.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zuq::console {

bool StdoutIsTerminal();
bool Utf8Locale();
// Whether output text is to be taken as UTF-8: the locale's codeset, read no sooner than a byte
// beyond ASCII comes (ASCII is the same bytes under every codeset); once read, without a look.
bool Utf8Output(const uint8_t* bytes, size_t count);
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
    kAbilityEdit = 64,        // move the cursor up and right, erase to the end of the screen
    kAllAbilities = 127,
};
unsigned ReadTerminalAbilities(const char* term);

// The terminal (terminal_posix.cpp).
bool CanEdit();                          // a line editor can draw on it
bool WindowSize(int& cols, int& rows);
void EnterEditorModes();                 // from the first prompt to the end: keys one by one, no echo
void NoteBracketedPaste(bool on);        // asked for while a line is edited
// The bytes appended to the output batch: where they leave the cursor.
void FollowOutput(const char* bytes, size_t count);
// The cursor's position as the bytes written have left it; asked of the terminal (when it can be,
// without losing a key typed meanwhile) only when it is not known. False when it cannot be had.
bool CursorPosition(int& col, int& row);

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

// The keyboard (terminal_input_posix.cpp): bytes typed or pasted, in order. Bytes that come while
// the cursor query waits for its reply wait here for the editor.
enum : int { kNoKey = -1, kInputEnded = -2, kInterrupted = -3 };
// The next byte; kNoKey after `timeoutMs` (< 0: no limit), kInterrupted when a signal came first.
int ReadTyped(int timeoutMs);
bool TypedWaiting();   // a byte can be had at once
// Reads the reply to a cursor query for up to `timeoutMs`; the rest is kept for the editor.
bool ReadCursorReport(int& col, int& row, int timeoutMs);

// The process's edges (process_posix.cpp), first thing at start-up: a closed standard descriptor
// is opened on /dev/null; then the signal handlers.
void OpenStandardDescriptors();
void InstallSignalHandlers();
unsigned Resizes();   // how many times the window has been resized

// The end of a reader that went away: silently, by SIGPIPE as a pipeline expects.
[[noreturn]] void EndByBrokenPipe();
// Writes a message to standard error at once, transcoded as standard output's text is.
void WriteToStandardError(const std::string& cp850);

// Every byte to `fd`, through interrupted and partial writes; false on any other failure (where
// there is usually no one left to tell). Safe in a signal handler.
bool WriteAll(int fd, const char* bytes, size_t n);

}  // namespace zuq::console
