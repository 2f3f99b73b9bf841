// The screen, the cursor and the colours on a Linux terminal, through VT/ANSI sequences.
//
// Console attributes: bits 0-3 the foreground, 4-7 the background, each blue 1, green 2, red 4,
// intensity 8. The ANSI colour is red + 2 green + 4 blue; intensity selects the bright colour.
// The console's own attribute is the terminal's default colours, never a guessed colour.
//
// A sequence is sent only when the terminal's terminfo entry has the capability behind it; a
// dumb terminal gets none, and the screen keywords act there as they do off a terminal.
//
// The cursor's position is followed from every byte written (terminal_model.h) and asked of the
// terminal only when that has not made it known, and only while zuq reads the keyboard itself, so
// that the keys typed meanwhile are kept for the line editor.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <errno.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/console_host.h"
#include "console/cp850.h"
#include "console/posix_terminal.h"
#include "console/terminal_model.h"

namespace zuq::console {
namespace {

// What the terminal reports as the console's own attribute: grey on black, as a console would,
// with bit 8 set so that no COLOR:n (8 bits) equals it: COLOR:7 is grey on black, while the
// console's own attribute is whatever the terminal's default colours are.
constexpr uint16_t kConsoleAttribute = 0x0107;
// How long a cursor-position report may take.
constexpr int kReportTimeoutMs = 200;

bool gAnswers = true;          // false once a report never came
bool gScreen = false;          // standard output is a terminal that is not dumb
CursorModel gCursorAt;
unsigned gResizesSeen = 0;
unsigned gAbilities = 0;
bool gAbilitiesRead = false;
// A terminal cannot tell its cursor: this is what was last set, size 0 while it has the
// terminal's own shape.
CursorInfo gCursor{0, 1};

// What the bytes written so far have changed, so that exactly that is undone at the end.
enum : int { kColours = 1, kVisibility = 2, kShape = 4, kPaste = 8 };
volatile sig_atomic_t gTouched = 0;

// The terminal's modes: as zuq found them, or the line editor's, from the first prompt until zuq
// ends (so that keys typed while a line runs are neither echoed nor lost). A signal that ends or
// stops zuq puts the found ones back first.
volatile sig_atomic_t gEditorModes = 0;
termios gFoundModes, gOwnModes;
volatile sig_atomic_t gContinued = 0;

// The escape sequences in the bytes written so far, read as they go out: the colours in force
// (the last SGR sequence) and a sequence a write has cut in two.
struct SequenceReader {
    enum State : uint8_t { Ground, Escape, Csi };
    State state = Ground;
    char text[32];
    size_t length = 0;
};
SequenceReader gReader;
char gPen[32];            // the SGR sequence in force; empty for the terminal's own colours
size_t gPenLength = 0;

unsigned Abilities() {
    if (!gAbilitiesRead) {
        gAbilities = gScreen ? ReadTerminalAbilities(std::getenv("TERM")) : 0;
        gAbilitiesRead = true;
    }
    return gAbilities;
}
bool Can(unsigned ability) { return gScreen && (Abilities() & ability) == ability; }

// Async-signal-safe. CAN first ends a sequence that a write may have cut short, so that what
// follows is read as sequences of its own.
void WriteRestore(int touched) {
    if (!touched) return;
    char text[32];
    size_t n = 0;
    auto add = [&](const char* s) { for (; *s; ++s) text[n++] = *s; };
    add("\x18");
    if (touched & kColours) add("\x1b[0m");
    if (touched & kVisibility) add("\x1b[?25h");
    if (touched & kShape) add("\x1b[0 q");
    if (touched & kPaste) add("\x1b[?2004l");
    WriteAll(STDOUT_FILENO, text, n);
}

// A complete sequence in what was written: what it leaves on the terminal.
void Follow(const char* seq, size_t n) {
    const std::string_view params(seq + 2, n - 3);
    switch (seq[n - 1]) {
    case 'm':
        if (params.empty() || params == "0") {
            gPenLength = 0;
        } else if (n <= sizeof gPen) {
            std::memcpy(gPen, seq, n);
            gPenLength = n;
            gTouched = gTouched | kColours;
        }
        break;
    case 'l':
        if (params == "?25") gTouched = gTouched | kVisibility;
        break;
    case 'q':
        if (!params.empty() && params.back() == ' ') gTouched = gTouched | kShape;
        break;
    }
}

void AppendNumber(std::string& out, int n) {
    char text[16];
    out.append(text, static_cast<size_t>(std::snprintf(text, sizeof text, "%d", n)));
}

int AnsiColour(int c) { return (c & 4 ? 1 : 0) + (c & 2 ? 2 : 0) + (c & 1 ? 4 : 0); }

void AppendSgr(std::string& out, uint16_t attribute, uint16_t consoleAttribute) {
    if (attribute == consoleAttribute) {
        out += "\x1b[0m";
        return;
    }
    const int fg = attribute & 15, bg = attribute >> 4 & 15;   // bits 8-15 do not show
    out += "\x1b[0;";
    AppendNumber(out, (fg & 8 ? 90 : 30) + AnsiColour(fg));
    out += ';';
    AppendNumber(out, (bg & 8 ? 100 : 40) + AnsiColour(bg));
    out += 'm';
}

// The glyph a console cell shows for the byte; without a UTF-8 terminal, a control byte becomes a
// blank rather than act.
void AppendGlyph(std::string& out, uint8_t byte) {
    if (!Utf8Locale()) {
        out += byte < 0x20 || byte == 0x7F ? ' ' : static_cast<char>(byte);
        return;
    }
    char utf8[3];
    out.append(utf8, cp850::EncodeCodePoint(cp850::CellGlyph(byte), utf8));
}

// The sequence that sets the cursor's shape: small sizes an underline, large ones a block, size 0
// the terminal's own.
const char* ShapeSequence(uint32_t size) { return size == 0 ? "\x1b[0 q" : size <= 50 ? "\x1b[3 q" : "\x1b[1 q"; }

// Asks the terminal where its cursor is (ESC [ 6 n, answered ESC [ row ; column R), only while
// the keyboard is zuq's own: the editor's modes are in force and what is typed meanwhile is kept.
bool AskCursor() {
    if (!gEditorModes || !gAnswers || !Can(kAbilityReport)) return false;
    WriteRaw("\x1b[6n");
    FlushPending();
    int col = 0, row = 0;
    if (!ReadCursorReport(col, row, kReportTimeoutMs)) {
        gAnswers = false;   // do not make every later flush wait too
        return false;
    }
    gCursorAt.set(col, row);
    return true;
}

// The screen's size as the terminal tells it, read again after a resize (which makes the cursor's
// position unknown).
void TakeScreenSize() {
    gResizesSeen = Resizes();
    int cols = 0, rows = 0;
    if (WindowSize(cols, rows)) gCursorAt.setScreen(cols, rows);
}

}  // namespace

bool WriteAll(int fd, const char* bytes, size_t n) {
    while (n > 0) {
        const ssize_t r = ::write(fd, bytes, n);
        if (r > 0) {
            bytes += r;
            n -= static_cast<size_t>(r);
        } else if (!(r < 0 && errno == EINTR)) {
            return false;
        }
    }
    return true;
}

void OpenTerminal() {
    const char* term = std::getenv("TERM");
    gScreen = term && *term && std::strcmp(term, "dumb") != 0;
    if (gScreen) TakeScreenSize();
}

bool CanEdit() { return Can(kAbilityEdit); }

bool WindowSize(int& cols, int& rows) {
    winsize ws{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0) return false;
    // Some terminals report 0; then the classic console size.
    cols = std::min<int>(ws.ws_col ? ws.ws_col : 80, INT16_MAX);
    rows = std::min<int>(ws.ws_row ? ws.ws_row : 25, INT16_MAX);
    return true;
}

// Keys come one by one and are not echoed (the editor draws them); signals still come from the
// keyboard, and output still turns LF into CR LF.
void EnterEditorModes() {
    if (gEditorModes || tcgetattr(STDIN_FILENO, &gFoundModes) != 0) return;
    gOwnModes = gFoundModes;
    gOwnModes.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | IEXTEN));
    gOwnModes.c_iflag &= static_cast<tcflag_t>(~(ICRNL | INLCR | IGNCR));
    gOwnModes.c_cc[VMIN] = 1;
    gOwnModes.c_cc[VTIME] = 0;
    gEditorModes = 1;
    tcsetattr(STDIN_FILENO, TCSADRAIN, &gOwnModes);
}

void NoteBracketedPaste(bool on) {
    WriteRaw(on ? "\x1b[?2004h" : "\x1b[?2004l");
    gTouched = on ? gTouched | kPaste : gTouched & ~kPaste;
}

void FollowOutput(const char* bytes, size_t count) {
    if (!gScreen) return;
    if (Resizes() != gResizesSeen) TakeScreenSize();
    gCursorAt.follow(bytes, count, Utf8Output(reinterpret_cast<const uint8_t*>(bytes), count));
}

bool CursorPosition(int& col, int& row) {
    if (Resizes() != gResizesSeen) TakeScreenSize();
    if (!gCursorAt.known() && !AskCursor()) return false;
    col = gCursorAt.col();
    row = gCursorAt.row();
    return true;
}

void RestoreTerminal() {
    if (gEditorModes) tcsetattr(STDIN_FILENO, TCSANOW, &gFoundModes);
    WriteRestore(gTouched);
}

void TerminalContinued() {
    if (gEditorModes) tcsetattr(STDIN_FILENO, TCSANOW, &gOwnModes);
    gContinued = 1;
}

bool ReapplyTerminalIfContinued() {
    if (!gContinued) return false;
    gContinued = 0;
    std::string text;
    if (!gCursor.visible) text += "\x1b[?25l";
    if (gCursor.size != 0) text += ShapeSequence(gCursor.size);
    text.append(gPen, gPenLength);
    WriteAll(STDOUT_FILENO, text.data(), text.size());
    gCursorAt.forget();   // the shell has written meanwhile
    return true;
}

size_t NoteWrittenToTerminal(const char* bytes, size_t count) {
    SequenceReader& s = gReader;
    for (size_t i = 0; i < count;) {
        if (s.state == SequenceReader::Ground) {
            const void* esc = std::memchr(bytes + i, 0x1B, count - i);
            if (!esc) break;
            i = static_cast<size_t>(static_cast<const char*>(esc) - bytes);
        }
        const char c = bytes[i++];
        if (c == 0x1B) {   // starts a sequence, or starts it again
            s.state = SequenceReader::Escape;
            s.length = 0;
        } else if (c == 0x18 || c == 0x1A) {   // CAN and SUB cancel one
            s.state = SequenceReader::Ground;
            continue;
        }
        if (s.length < sizeof s.text) s.text[s.length] = c;
        ++s.length;
        if (s.state == SequenceReader::Escape && c != 0x1B) {
            s.state = c == '[' ? SequenceReader::Csi : SequenceReader::Ground;   // only CSI is followed
        } else if (s.state == SequenceReader::Csi && c >= 0x40 && c <= 0x7E) {
            if (s.length <= sizeof s.text) Follow(s.text, s.length);
            s.state = SequenceReader::Ground;
        }
    }
    return s.state == SequenceReader::Ground ? 0 : s.length;
}

void ForgetOpenSequence() { gReader.state = SequenceReader::Ground; }

// The cursor's position only `withCursor`; false when it cannot be had then.
bool QueryScreenInfo(ScreenInfo& info, bool withCursor) {
    int cols = 0, rows = 0, col = 0, row = 0;
    if (!gScreen || !WindowSize(cols, rows)) return false;
    if (withCursor && !CursorPosition(col, row)) return false;
    info.sizeX = static_cast<int16_t>(cols);
    info.sizeY = static_cast<int16_t>(rows);
    info.windowLeft = 0;
    info.windowRight = static_cast<int16_t>(cols - 1);
    info.attributes = kConsoleAttribute;
    if (withCursor) {
        info.cursorX = static_cast<int16_t>(col);
        info.cursorY = static_cast<int16_t>(row);
    }
    return true;
}

bool GetCursorInfo(CursorInfo& info) {
    if (!Can(kAbilityVisibility) && !Can(kAbilityShape)) return false;
    info = gCursor;
    return true;
}

// Size 0 keeps the terminal's own shape; a change of shape needs a terminal that can make one.
bool SetCursorInfo(const CursorInfo& info) {
    if (info.size > 100 || (info.size == 0 && gCursor.size != 0)) return false;
    const bool reshaped = info.size != gCursor.size;
    if (!Can(kAbilityVisibility) || (reshaped && !Can(kAbilityShape))) return false;
    std::string text = info.visible ? "\x1b[?25h" : "\x1b[?25l";
    if (reshaped) text += ShapeSequence(info.size);
    WriteRaw(text);
    gCursor = info;
    return true;
}

bool SetCursorPosition(int16_t column, int16_t row, const ScreenInfo& info) {
    if (!Can(kAbilityMove) || column < 0 || row < 0 || column >= info.sizeX || row >= info.sizeY) return false;
    std::string text = "\x1b[";
    AppendNumber(text, row + 1);
    text += ';';
    AppendNumber(text, column + 1);
    text += 'H';
    WriteRaw(text);
    return true;
}

void ClearScreen(uint16_t attribute, const ScreenInfo& info) {
    if (!Can(kAbilityClear) || info.sizeX <= 0 || info.sizeY <= 0) return;
    std::string text;
    if (Can(kAbilityColour)) AppendSgr(text, attribute, info.attributes);
    text += "\x1b[2J\x1b[H";   // blanks take the colour in force
    if (Can(kAbilityColour)) text += "\x1b[0m";
    WriteRaw(text);
}

// A console leaves its cursor at the start of the next row after a character in the last
// column; a terminal keeps it there until the next character, so it is moved on.
void WriteCells(const uint8_t* chars, const uint16_t* attributes, size_t count, uint16_t consoleAttribute,
                ScreenInfo& info) {
    if (!Can(kAbilityColour)) return Write(chars, count);
    int col = 0, row = 0;
    CursorPosition(col, row);   // asked here, if need be, before the text goes into the batch
    static std::string text;
    text.clear();
    for (size_t i = 0; i < count; ++i) {
        if (i == 0 || attributes[i] != attributes[i - 1]) AppendSgr(text, attributes[i], consoleAttribute);
        AppendGlyph(text, chars[i]);
    }
    if (count) text += "\x1b[0m";
    WriteRaw(text);
    if (text.capacity() > 64 * 1024) std::string().swap(text);
    if (count && gCursorAt.known() && gCursorAt.pendingWrap()) WriteRaw("\r\n");
    QueryScreenInfo(info, gCursorAt.known());
}

// The report goes to standard error, written at once after what standard output holds. At a
// terminal each control byte of the text shows as its glyph; elsewhere the bytes go as they are.
void WriteErrorReport(std::string_view message, const uint8_t* text, size_t count) {
    FlushPending();
    const bool utf8 = Utf8Locale();
    const bool terminal = ::isatty(STDERR_FILENO) == 1;
    std::string out;
    auto addText = [&](const uint8_t* bytes, size_t n) {
        if (utf8) cp850::AppendUtf8(out, bytes, n);
        else out.append(reinterpret_cast<const char*>(bytes), n);
    };
    addText(reinterpret_cast<const uint8_t*>(message.data()), message.size());
    for (size_t i = 0; i < count; ++i) {
        if (terminal && (text[i] < 0x20 || text[i] == 0x7F)) AppendGlyph(out, text[i]);
        else addText(text + i, 1);
    }
    out += '\n';
    if (terminal && StdoutIsTerminal()) FollowOutput(out.data(), out.size());   // the same screen
    WriteAll(STDERR_FILENO, out.data(), out.size());
}

[[noreturn]] void ExitProcess(uint32_t code) {
    FlushPending();
    RestoreTerminal();
    ::_exit(static_cast<int>(code & 0xFF));
}

}  // namespace zuq::console
