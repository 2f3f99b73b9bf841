// The console on Windows: kernel32's console and files, used as the calculator was made for them.
// Texts are code page 850 bytes with CR LF, written unchanged; the console's code pages are set to
// 850 where there is a console. Off a console (a pipe, a file, Wine without one) the console calls
// fail and the byte streams go on.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "console/console_host.h"

namespace zuq::console {
namespace {

HANDLE gIn = INVALID_HANDLE_VALUE, gOut = INVALID_HANDLE_VALUE, gErr = INVALID_HANDLE_VALUE;
bool gInIsConsole = false;

// Output batch, handed to WriteFile before the process could wait for input and at the end.
constexpr size_t kOutCapacity = 64 * 1024;
char gOutBatch[kOutCapacity];
size_t gOutSize = 0;

// Input: read in pieces, each line cut out at its LF and NUL-terminated in place.
std::string gInput;
size_t gInPos = 0;
bool gInputEnded = false;

void WriteAll(HANDLE h, const char* bytes, size_t n) {
    while (n > 0) {
        DWORD written = 0;
        const DWORD piece = static_cast<DWORD>(std::min<size_t>(n, 1u << 30));
        if (!WriteFile(h, bytes, piece, &written, nullptr) || written == 0) return;   // nobody to tell
        bytes += written;
        n -= written;
    }
}

bool IsConsole(HANDLE h) {
    DWORD mode = 0;
    return GetConsoleMode(h, &mode) != 0;
}

// More input after what is unread; false at the end of input or when a read fails.
bool FillInput() {
    if (gInputEnded) return false;
    FlushPending();   // the read may wait: everything written so far is seen first
    if (gInPos > 0) {
        gInput.erase(0, gInPos);
        gInPos = 0;
    }
    char piece[64 * 1024];
    DWORD got = 0;
    const bool ok = gInIsConsole ? ReadConsoleA(gIn, piece, sizeof piece, &got, nullptr)
                                 : ReadFile(gIn, piece, sizeof piece, &got, nullptr);
    if (!ok || got == 0) {
        gInputEnded = true;
        return false;
    }
    gInput.append(piece, got);
    return true;
}

// The Part's rule for the program name: quoted up to its closing quote, else up to a blank.
const char* AfterProgramName(const char* p) {
    if (*p == '"') {
        const char* close = std::strchr(p + 1, '"');
        return close ? close + 1 : p + std::strlen(p);
    }
    if (*p) ++p;
    while (*p && *p != ' ') ++p;
    return p;
}

}  // namespace

void Open() {
    gIn = GetStdHandle(STD_INPUT_HANDLE);
    gOut = GetStdHandle(STD_OUTPUT_HANDLE);
    gErr = GetStdHandle(STD_ERROR_HANDLE);
    gInIsConsole = IsConsole(gIn);
    // Without a console these fail, and the bytes are the same code page 850 all the same.
    SetConsoleOutputCP(850);
    SetConsoleCP(850);
}

void Write(const uint8_t* bytes, size_t count) {
    while (count > 0) {
        if (gOutSize == kOutCapacity) FlushPending();
        const size_t take = std::min(count, kOutCapacity - gOutSize);
        std::memcpy(gOutBatch + gOutSize, bytes, take);
        gOutSize += take;
        bytes += take;
        count -= take;
    }
}

void WriteLineEnd() { Write("\r\n"); }

void FlushPending() {
    WriteAll(gOut, gOutBatch, gOutSize);
    gOutSize = 0;
}

uint8_t* ReadLine(std::string_view prompt) {
    Write(reinterpret_cast<const uint8_t*>(prompt.data()), prompt.size());
    size_t searched = 0;
    for (;;) {
        const size_t lf = gInput.find('\n', gInPos + searched);
        if (lf != std::string::npos) {
            size_t end = lf;
            if (end > gInPos && gInput[end - 1] == '\r') --end;
            gInput[end] = '\0';
            uint8_t* line = reinterpret_cast<uint8_t*>(gInput.data() + gInPos);
            gInPos = lf + 1;
            return line;
        }
        searched = gInput.size() - gInPos;
        if (!FillInput()) {
            if (gInPos == gInput.size()) return nullptr;
            gInput.push_back('\0');   // a last line without its line end
            uint8_t* line = reinterpret_cast<uint8_t*>(gInput.data() + gInPos);
            gInPos = gInput.size();
            return line;
        }
        searched = std::min(searched, gInput.size() - gInPos);
    }
}

uint8_t* ReadMoreOfLine(const uint8_t*) { return nullptr; }   // lines come whole

void SetCompletions(std::vector<std::string> (*)()) {}   // the console's own line editing

CommandLine ReadCommandLine(int, char**) { return {AfterProgramName(GetCommandLineA()), {}}; }

bool ReadLinesFrom(const std::string&, int& error) {
    error = ENOSYS;   // no options here
    return false;
}
void ReadPlainLines() {}

void InputToCp850(std::string&) {}   // the console's code page is 850 already

bool QueryScreenInfo(ScreenInfo& info, bool) {
    CONSOLE_SCREEN_BUFFER_INFO csbi;
    if (!GetConsoleScreenBufferInfo(gOut, &csbi)) return false;
    info.sizeX = csbi.dwSize.X;
    info.sizeY = csbi.dwSize.Y;
    info.cursorX = csbi.dwCursorPosition.X;
    info.cursorY = csbi.dwCursorPosition.Y;
    info.attributes = csbi.wAttributes;
    info.windowLeft = csbi.srWindow.Left;
    info.windowRight = csbi.srWindow.Right;
    return true;
}

bool GetCursorInfo(CursorInfo& info) {
    CONSOLE_CURSOR_INFO cci;
    if (!GetConsoleCursorInfo(gOut, &cci)) return false;
    info.size = cci.dwSize;
    info.visible = cci.bVisible ? 1 : 0;
    return true;
}

bool SetCursorInfo(const CursorInfo& info) {
    FlushPending();
    const CONSOLE_CURSOR_INFO cci{info.size, info.visible ? TRUE : FALSE};
    return SetConsoleCursorInfo(gOut, &cci) != 0;
}

bool SetCursorPosition(int16_t column, int16_t row, const ScreenInfo&) {
    FlushPending();
    return SetConsoleCursorPosition(gOut, COORD{column, row}) != 0;
}

void ClearScreen(uint16_t attribute, const ScreenInfo& info) {
    FlushPending();
    const DWORD cells = static_cast<DWORD>(static_cast<uint16_t>(info.sizeX)) * static_cast<uint16_t>(info.sizeY);
    DWORD done = 0;
    FillConsoleOutputCharacterA(gOut, ' ', cells, COORD{0, 0}, &done);
    FillConsoleOutputAttribute(gOut, attribute, cells, COORD{0, 0}, &done);
}

// The characters and their attributes go into the cells at the cursor; Q line breaks move the
// cursor down past them (scrolling where need be), and it is put just after the last one.
// 16-bit arithmetic, as the console's coordinates are.
void WriteCells(const uint8_t* chars, const uint16_t* attributes, size_t count, uint16_t, ScreenInfo& info) {
    FlushPending();
    if (!QueryScreenInfo(info, true)) return Write(chars, count);   // no console: nothing is lost
    const COORD at{info.cursorX, info.cursorY};
    for (size_t done = 0; done < count;) {   // in pieces the console takes
        const DWORD piece = static_cast<DWORD>(std::min<size_t>(count - done, 32768));
        const DWORD offset = static_cast<DWORD>(static_cast<uint16_t>(at.X) + done);
        const uint16_t width = static_cast<uint16_t>(info.sizeX);
        const COORD from{static_cast<SHORT>(offset % width), static_cast<SHORT>(at.Y + offset / width)};
        DWORD written = 0;
        WriteConsoleOutputCharacterA(gOut, reinterpret_cast<const char*>(chars + done), piece, from, &written);
        WriteConsoleOutputAttribute(gOut, attributes + done, piece, from, &written);
        done += piece;
    }
    const uint16_t w = static_cast<uint16_t>(info.windowRight - info.windowLeft + 1);
    if (w == 0) return;
    const uint16_t end = static_cast<uint16_t>(static_cast<uint16_t>(at.X) + count);
    const uint16_t q = end / w, c = end % w;
    std::string breaks;
    for (uint16_t i = 0; i < q; ++i) breaks += "\r\n";
    WriteAll(gOut, breaks.data(), breaks.size());
    if (!QueryScreenInfo(info, true)) return;
    SetConsoleCursorPosition(gOut, COORD{static_cast<SHORT>(c), info.cursorY});
    info.cursorX = static_cast<int16_t>(c);
}

// On Windows a report is part of the output, as the console always had it.
void WriteErrorReport(std::string_view message, const uint8_t* text, size_t count) {
    Write(reinterpret_cast<const uint8_t*>(message.data()), message.size());
    Write(text, count);
    Write("\r\n");
}

[[noreturn]] void ExitProcess(uint32_t code) {
    FlushPending();
    ::ExitProcess(code);
}

// -1, all 32 bits set.
[[noreturn]] void ExitOutOfMemory() {
    Write("NOT ENOUGH MEMORY!\r\n");
    ExitProcess(0xFFFFFFFF);
}

[[noreturn]] void ExitSystemFailure(const char* what, int error) {
    FlushPending();
    char message[512];
    const int n = std::snprintf(message, sizeof message, "zuq: %s: %s\r\n", what, std::strerror(error));
    if (n > 0) WriteAll(gErr, message, std::min<size_t>(static_cast<size_t>(n), sizeof message - 1));
    ::ExitProcess(kExitSystemFailure);
}

}  // namespace zuq::console
