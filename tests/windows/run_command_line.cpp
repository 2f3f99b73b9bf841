// Starts a program with the exact command line in ZUQ_TEST_COMMAND_LINE, standard handles inherited,
// and ends with its exit code. Wine builds a program's command line from Unix arguments by the C
// runtime's quoting rules (a quote becomes \"); the end-to-end tests need the command line itself,
// as a user types it at a Windows prompt.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>

int main() {
    const DWORD size = GetEnvironmentVariableA("ZUQ_TEST_COMMAND_LINE", nullptr, 0);
    if (size == 0) return 126;
    std::string line(size, '\0');
    GetEnvironmentVariableA("ZUQ_TEST_COMMAND_LINE", line.data(), size);
    SetEnvironmentVariableA("ZUQ_TEST_COMMAND_LINE", nullptr);

    STARTUPINFOA start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    start.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    start.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &process)) return 127;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 127;
    GetExitCodeProcess(process.hProcess, &code);
    return static_cast<int>(code);
}
