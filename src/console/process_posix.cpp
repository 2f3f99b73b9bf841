// The edges of the process on Linux: the standard descriptors it is given, and the signals that
// end, stop or continue it. Every handler leaves the terminal as zuq found it before the signal's
// own action is taken, and a signal ignored at start-up stays ignored.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "console/console_host.h"
#include "console/cp850.h"
#include "console/posix_terminal.h"

namespace zuq::console {
namespace {

// The signals whose default action ends the process (the real-time ones too, in the loop below).
constexpr int kEnding[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,    SIGTRAP, SIGABRT, SIGBUS,  SIGFPE,
                           SIGUSR1, SIGSEGV, SIGUSR2, SIGPIPE,   SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU,
                           SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};
constexpr int kStopping[] = {SIGTSTP, SIGTTIN, SIGTTOU};

// Handlers run here: a fault from a stack that is exhausted must still restore the terminal.
alignas(64) char gSignalStack[64 * 1024];

volatile sig_atomic_t gResizes = 0;

bool IgnoredAtStartUp(int sig) {
    struct sigaction current {};
    return sigaction(sig, nullptr, &current) != 0 || current.sa_handler == SIG_IGN;
}

void Install(int sig, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigfillset(&action.sa_mask);   // no other handler runs inside one
    // No SA_RESTART: a read at the prompt wakes, so that a resize or a continue is acted on.
    action.sa_flags = SA_ONSTACK;
    sigaction(sig, &action, nullptr);
}

void Unblock(int sig) {
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
}

// The signal's own default action, as if zuq had never caught it.
[[noreturn]] void DieBy(int sig) {
    signal(sig, SIG_DFL);
    Unblock(sig);
    raise(sig);
    _exit(128 + sig);   // not reached: every signal here ends the process by default
}

void OnEnding(int sig) {
    RestoreTerminal();
    DieBy(sig);
}

// Ctrl-Z and the background stops: the shell gets its terminal back while zuq is stopped.
void OnStopping(int sig) {
    const int saved = errno;
    RestoreTerminal();
    signal(sig, SIG_DFL);
    Unblock(sig);
    raise(sig);   // stopped here until SIGCONT (a stop the kernel discards, in an orphaned group, returns)
    Install(sig, OnStopping);
    TerminalContinued();
    errno = saved;
}

void OnContinued(int) {
    const int saved = errno;
    TerminalContinued();
    errno = saved;
}

void OnResized(int) { gResizes = gResizes + 1; }

}  // namespace

// A closed standard descriptor is opened on /dev/null, so that nothing zuq opens for itself
// takes its number and is then read or written as if it were the stream.
void OpenStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd) {   // a lower number was free after all: move it
            dup2(opened, fd);
            close(opened);
        }
    }
}

void InstallSignalHandlers() {
    stack_t stack{};
    stack.ss_sp = gSignalStack;
    stack.ss_size = sizeof gSignalStack;
    sigaltstack(&stack, nullptr);
    for (int sig : kEnding)
        if (!IgnoredAtStartUp(sig)) Install(sig, OnEnding);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig)
        if (!IgnoredAtStartUp(sig)) Install(sig, OnEnding);
    for (int sig : kStopping)
        if (!IgnoredAtStartUp(sig)) Install(sig, OnStopping);
    Install(SIGCONT, OnContinued);
    if (!IgnoredAtStartUp(SIGWINCH)) Install(SIGWINCH, OnResized);
}

unsigned Resizes() { return static_cast<unsigned>(gResizes); }

// With SIGPIPE caught, the write that found no reader has already ended the process through
// OnEnding; this is the case where it was ignored or blocked when zuq started.
[[noreturn]] void EndByBrokenPipe() {
    RestoreTerminal();
    if (!IgnoredAtStartUp(SIGPIPE)) DieBy(SIGPIPE);
    _exit(128 + SIGPIPE);
}

[[noreturn]] void ExitSystemFailure(const char* what, int error) {
    RestoreTerminal();
    std::string message = std::string("zuq: ") + what + ": " + strerror(error) + "\n";
    cp850::Utf8ToCp850(message);   // written in UTF-8 here; the streams take code page 850
    WriteToStandardError(message);
    _exit(kExitSystemFailure);
}

}  // namespace zuq::console
