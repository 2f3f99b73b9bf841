// A console for the fuzzer: output goes nowhere, there is no screen, and ending the process
// returns to the fuzzer instead, so that one run can try millions of lines.
#include <csetjmp>

#include "console/console_host.h"
#include "tests/fuzz/console_sink.h"

namespace zuq::console {

sigjmp_buf* gEndOfProcess = nullptr;

void Open() {}
void Write(const uint8_t*, size_t) {}
void WriteLineEnd() {}
void FlushPending() {}
uint8_t* ReadLine(std::string_view) { return nullptr; }
uint8_t* ReadMoreOfLine(const uint8_t*) { return nullptr; }
void SetCompletions(std::vector<std::string> (*)()) {}
CommandLine ReadCommandLine(int, char**) { return {}; }
void InputToCp850(std::string&) {}
bool QueryScreenInfo(ScreenInfo&, bool) { return false; }
bool GetCursorInfo(CursorInfo&) { return false; }
bool SetCursorInfo(const CursorInfo&) { return false; }
bool SetCursorPosition(int16_t, int16_t, const ScreenInfo&) { return false; }
void ClearScreen(uint16_t, const ScreenInfo&) {}
void WriteCells(const uint8_t*, const uint16_t*, size_t, uint16_t, ScreenInfo&) {}
void WriteErrorReport(std::string_view, const uint8_t*, size_t) {}
bool ReadLinesFrom(const std::string&, int&) { return false; }
void ReadPlainLines() {}

[[noreturn]] void ExitProcess(uint32_t code) { siglongjmp(*gEndOfProcess, static_cast<int>(code & 0xFF) + 1); }
[[noreturn]] void ExitOutOfMemory() { ExitProcess(kExitOutOfMemory); }
[[noreturn]] void ExitSystemFailure(const char*, int) { ExitProcess(kExitSystemFailure); }

}  // namespace zuq::console
