// Runs the built calculator as a real process: arguments, standard input and environment in,
// standard output bytes and exit status out.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zuq::test {

// True when the tests run against the Windows build (ZUQ_TEST_PLATFORM=windows): its texts are
// Windows' own, its output always code page 850, its reports part of standard output.
bool TestingWindows();
// For a test of Linux's ways alone (signals, descriptors, locales, options, the kept history).
#define ZUQ_LINUX_ONLY()                                                                \
    do {                                                                                \
        if (::zuq::test::TestingWindows()) GTEST_SKIP() << "Linux's ways, not Windows'"; \
    } while (0)

// The usage text as this platform's build writes it (Linux names zuq, Windows ZUQ.exe).
std::string UsageText();
// The help text's golden file for this platform (tests/data/help.txt, help_windows.txt), UTF-8.
std::string HelpGolden();
// A locale whose texts the build under test follows: Windows writes code page 850 whatever the
// locale, as its console takes it.
bool LocaleApplies(const std::string& locale);
// Whether `text` reaches the program unchanged as its command line: a Windows program receives it
// through the ANSI code page, which has no place for some code page 850 bytes.
bool SurvivesTheCommandLine(const std::string& text);

struct Run {
    std::string out;
    int status = -1;   // exit status, or 128 + signal
};

// What an interactive run writes before the first line, and its two prompts.
extern const std::string kBanner, kPrompt, kHpPrompt;

// `locale` goes into LC_ALL ("C" gives the raw code page 850 bytes). Standard error comes in the
// same stream as standard output, in order, as on a terminal.
Run RunZuq(const std::vector<std::string>& args, const std::string& input = "", const std::string& locale = "C");

// An interactive run (no arguments) fed one line per entry, split at its prompts: the banner,
// then each prompt and what followed it up to the next prompt.
struct Session {
    std::string banner;
    std::vector<std::string> prompts;   // "\nZUQ: " or "\nZUQ\\HP: "
    std::vector<std::string> replies;   // replies[i] follows prompts[i]
    int status = -1;
    std::string out;
};
Session RunLines(const std::vector<std::string>& lines, const std::string& locale = "C");
Session SplitAtPrompts(const Run& run);

// The code page 850 bytes of a UTF-8 text, for expected outputs written readably.
std::string Cp850(const std::string& utf8);

// What a rejected line writes: the message of error `number` (1 to 7) and the offending text, in
// code page 850 bytes, or as a UTF-8 terminal shows it (`utf8`).
std::string ErrorReport(int number, const std::string& text, bool utf8 = false);

// RunZuq under a time limit. Standard input is written as the child reads it; a child that
// stops reading early is no failure.
struct GuardedRun : Run {
    bool timedOut = false;   // killed at the limit: status is then 128 + SIGKILL
};
GuardedRun RunZuqGuarded(const std::vector<std::string>& args, const std::string& input, int seconds = 60,
                         const std::string& locale = "C");

// A run at the edges of the process: what it starts with and how its output is taken, with
// standard error kept apart.
struct Edges {
    std::string program;                           // another build of the calculator than ZUQ_BINARY
    std::vector<std::string> env;                  // more of the environment than LC_ALL=C
    std::vector<int> closed;                       // standard descriptors it starts without
    std::vector<std::pair<int, rlim_t>> limits;    // resource limits (RLIMIT_AS in bytes, ...)
    std::vector<int> ignored;                      // signals ignored when it starts
    std::string outputFile;                        // standard output opened on this file instead
    bool nonBlockingOutput = false;                // standard output a pipe in O_NONBLOCK mode
    int readDelayMs = 0;                           // the reader's pause before each read
    size_t readLimit = SIZE_MAX;                   // the reader goes away after this many bytes
    bool endlessInput = false;                     // `input` given again and again while it reads
};
struct EdgeRun : GuardedRun {
    std::string err;
};
EdgeRun RunAtTheEdges(const std::vector<std::string>& args, const std::string& input, const Edges& edges,
                      int seconds = 60);

// True in a build with AddressSanitizer, whose shadow memory no address-space limit admits.
constexpr bool kSanitized =
#if defined(__SANITIZE_ADDRESS__)
    true;
#else
    false;
#endif

// An interactive run whose standard input stays open: bytes go in when written, output is read
// as it comes. The child is killed if still running when this goes away.
class LiveZuq {
public:
    explicit LiveZuq(const std::string& locale = "C");
    ~LiveZuq();
    LiveZuq(const LiveZuq&) = delete;
    LiveZuq& operator=(const LiveZuq&) = delete;

    pid_t pid() const { return pid_; }   // for /proc/<pid>: maps, status (VmHWM)
    const std::string& out() const { return out_; }
    bool Write(const std::string& bytes);
    // Reads until the output holds `text` past what was there before; false at the end of the
    // output or after `seconds`.
    bool ReadUntil(const std::string& text, int seconds = 30);
    // Closes standard input, reads to the end and reaps the child: its exit status, or -1 when
    // it had to be killed after `seconds`.
    int Finish(int seconds = 30);

private:
    // Appends what the child writes before `deadline`, one read at most; false once the time is up.
    bool readSome(std::chrono::steady_clock::time_point deadline);

    pid_t pid_ = -1;
    int in_ = -1, outFd_ = -1;
    size_t seen_ = 0;   // output already searched by ReadUntil
    std::string out_;
};

}  // namespace zuq::test
