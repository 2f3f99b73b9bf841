/*
 * Starts the calculator as a child process, feeds it input, collects its output and exit status,
 * and builds the texts the tests expect from it. RunLines and RunZuq both end in RunZuqGuarded,
 * which starts the child through Spawn and pumps its pipes with poll; SplitAtPrompts then cuts the
 * output into replies. LiveZuq also starts its child through Spawn but leaves the pipes open
 * between calls, while RunAtTheEdges does its own fork and exec so it can alter the child's
 * descriptors, limits and signals first. The platform and the runner are read from the environment
 * once and cached, so those variables must be set before the first use.
 */
#include "run_zuq.h"

#include "console/cp850.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/resource.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <cstdlib>
#include <chrono>
#include <cstring>
#include <stdexcept>


namespace zuq::test {

bool TestingWindows() {
    // The answer is fixed by the first call, which already happens during static initialization
    // because kBanner depends on it; changing the variable later has no effect.
    static const bool windows = [] {
        const char* platform = std::getenv("ZUQ_TEST_PLATFORM");
        return platform && std::string(platform) == "windows";
    }();
    return windows;
}

const std::string kBanner = std::string(TestingWindows() ? "ZUQ.exe version 1.0\n" : "zuq version 1.0\n") +
    "\n"
    "- Para obtener ayuda, teclee: HELP\n"
    "- Para mostrar el stack, teclee: PrSt\n"
    "- Para emular calculadoras HP, teclee: HPSTACK\n"
    "- Para terminar, teclee: EXIT o presione Ctrl-C\n";
// Both prompts carry their leading line feed, so the blank line before a prompt belongs to the
// prompt and not to the reply before it. SplitAtPrompts searches for these exact strings.
const std::string kPrompt = "\nZUQ: ", kHpPrompt = "\nZUQ\\HP: ";

// A run without a time limit of its own: ctest's is the guard.
Run RunZuq(const std::vector<std::string>& args, const std::string& input, const std::string& locale) {
    // The limit is 86,400 seconds, or 86,400,000 ms, which still fits the int that poll takes.
    // Returning a plain Run drops the timedOut flag.
    return RunZuqGuarded(args, input, 24 * 3600, locale);
}

std::string UsageText() {
    return TestingWindows() ? Cp850("Evalúa expresiones aritméticas en Notación Polaca Inversa (ZUQ)\n"
                                    "Por ejemplo, para evaluar la expresión algebraica (4+5)/(6+7), teclee:\n"
                                    "   ZUQ 4 5 + 6 7 + /\n"
                                    "Para obtener ayuda adicional, ejecute ZUQ.exe sin parámetros\n")
                            : Cp850("Evalúa expresiones aritméticas en Notación Polaca Inversa (ZUQ)\n"
                                    "Por ejemplo, para evaluar la expresión algebraica (4+5)/(6+7), teclee:\n"
                                    "   zuq 4 5 + 6 7 + /\n"
                                    "Para obtener ayuda adicional, ejecute zuq sin parámetros\n");
}

std::string HelpGolden() {
    // The path is derived from where this source was compiled: two parent steps lead from the e2e
    // directory's file up to the tests directory, then down into data. A file that can't be opened
    // gives an empty string, so callers have to check for that.
    const auto file = std::filesystem::path(__FILE__).parent_path().parent_path() / "data" /
                      (TestingWindows() ? "help_windows.txt" : "help.txt");
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool LocaleApplies(const std::string& locale) { return !TestingWindows() || locale == "C"; }

bool SurvivesTheCommandLine(const std::string& text) {
    // The cast matters where char is signed: a byte such as 0x82 would otherwise compare as
    // negative and pass for ASCII.
    return !TestingWindows() || std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

Session RunLines(const std::vector<std::string>& lines, const std::string& locale) {
    std::string input;
    // Each entry gets its own line feed, so a session that reads to the end of input shows one
    // prompt more than there are lines, and the last reply is empty. Two lines give three replies;
    // a line that runs EXIT cuts this short.
    for (auto& l : lines) input += l + "\n";
    return SplitAtPrompts(RunZuq({}, input, locale));
}

Session SplitAtPrompts(const Run& run) {
    Session s;
    s.status = run.status;
    s.out = run.out;
    // Finds the nearer of the two prompts and reports which one it was. npos is the largest
    // size_t, so a prompt that is absent loses to one that is present; when both are absent the
    // result is npos and `which` means nothing.
    auto next = [&](size_t from, std::string& which) {
        size_t a = run.out.find(kPrompt, from), b = run.out.find(kHpPrompt, from);
        which = a <= b ? kPrompt : kHpPrompt;
        return a <= b ? a : b;
    };
    std::string which;
    size_t at = next(0, which);
    // With no prompt in the output, the whole of it becomes the banner, and prompts and replies
    // stay empty.
    s.banner = run.out.substr(0, at);
    while (at != std::string::npos) {
        s.prompts.push_back(which);
        size_t from = at + which.size();
        std::string following;
        at = next(from, following);
        // A reply runs up to the next prompt or to the end of the output. After the banner,
        // "\nZUQ: 5\n\nZUQ: " gives two prompts with the replies "5\n" and "".
        s.replies.push_back(run.out.substr(from, at == std::string::npos ? std::string::npos : at - from));
        which = following;
    }
    return s;
}

std::string Cp850(const std::string& utf8) {
    std::string text = utf8;
    cp850::Utf8ToCp850(text);
    return text;
}

// The messages by error number, typed once for every test.
const char* const kErrorMessages[] = {
    "",
    "Número incorrecto: ",
    "Operador inválido: ",
    "Función indefinida: ",
    "Función sin parámetros: ",
    "Delimitador de cierre faltante: ",
    "Parámetro incorrecto: ",
    "Tipo o número de parámetros incorrecto: ",
};

std::string ErrorReport(int number, const std::string& text, bool utf8) {
    // `number` indexes the table directly, so it must stay within 0 to 7. Only the message is
    // converted; `text` is appended byte for byte, so the caller passes it already in the encoding
    // it expects back.
    const std::string message = kErrorMessages[number];
    return (utf8 ? message : Cp850(message)) + text + "\n";
}

namespace {

// Where the test runs on: the Linux build, or another build through a runner (ZUQ_TEST_COMMAND,
// the runner's words, and ZUQ_TEST_PROGRAM, the program as it names it): zuq.exe under Wine. The
// runner is given the whole command line in ZUQ_TEST_COMMAND_LINE, the program's name and then
// the arguments joined with blanks, as they would be typed.
struct Target {
    std::vector<std::string> runner;
    std::string program;
    // ZUQ_TEST_DIRECT: words that run the program with the arguments as they come, for the lines
    // that the runner's own quoting passes unchanged (words without blanks or quotes); one process
    // fewer under Wine.
    std::vector<std::string> direct;
};

std::vector<std::string> Words(const char* text) {
    std::vector<std::string> words;
    std::string word;
    // The loop also visits the terminating null, which acts as one more blank and flushes the last
    // word. Runs of blanks add no empty words: "a  b" gives "a" and "b".
    for (const char* c = text;; ++c) {
        if (*c && *c != ' ') { word += *c; continue; }
        if (!word.empty()) words.push_back(word);
        word.clear();
        if (!*c) break;
    }
    return words;
}

// The words of `line` when it is nothing but words, one blank apart, with no quote or tab.
bool PlainWords(const std::string& line, std::vector<std::string>& words) {
    // Accepts only lines that can be split at blanks and joined again without change. "1 2 +"
    // passes; a leading, trailing or double blank would be lost in the split, and a quote could
    // hold a blank that belongs to one argument.
    if (line.empty() || line.front() == ' ' || line.back() == ' ' || line.find("  ") != std::string::npos ||
        line.find_first_of("\"\t") != std::string::npos)
        return false;
    words = Words(line.c_str());
    return true;
}

const Target& TheTarget() {
    static const Target target = [] {
        Target t;
        const char* command = std::getenv("ZUQ_TEST_COMMAND");
        const char* program = std::getenv("ZUQ_TEST_PROGRAM");
        // Both variables are needed to select a runner. Without either, the target stays empty,
        // and Spawn takes an empty runner to mean the local binary; ZUQ_TEST_DIRECT is not
        // consulted then.
        if (!command || !program) return t;
        t.runner = Words(command);
        t.program = program;
        if (const char* direct = std::getenv("ZUQ_TEST_DIRECT")) t.direct = Words(direct);
        return t;
    }();
    return target;
}

// The environment the runner needs (Wine's), beside LC_ALL.
std::vector<std::string> RunnerEnvironment() {
    std::vector<std::string> env;
    for (const char* name : {"WINEPREFIX", "WINEDEBUG", "WINESERVER", "HOME", "PATH", "USER"})
        if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
    return env;
}

// The calculator with pipes for standard input and output; the parent's ends come back.
pid_t Spawn(const std::vector<std::string>& args, const std::string& locale, int* inFd, int* outFd) {
    int in[2], out[2];
    // Close-on-exec keeps the parent's ends out of the child. A child holding the write end of its
    // own standard input would never see it end. The copies made by dup2 below don't carry the
    // flag, so descriptors 0, 1 and 2 survive the exec.
    if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC)) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, out[1], 2);   // error reports in their place, as on a terminal

    const Target& target = TheTarget();
    // The child's environment is built from nothing, so the local binary sees LC_ALL and no other
    // variable of the test process.
    std::vector<std::string> argStore, envStore{"LC_ALL=" + locale};
    if (target.runner.empty()) {
        argStore.push_back(ZUQ_BINARY);
        argStore.insert(argStore.end(), args.begin(), args.end());
    } else {
        std::string joined;
        for (const std::string& a : args) joined += (joined.empty() ? "" : " ") + a;
        std::vector<std::string> words;
        // The direct route passes separate words: the single argument "1 2 +" becomes three.
        // Anything that splitting could alter goes through the runner, which gets the line in an
        // environment variable and no arguments of its own.
        if (!target.direct.empty() && (joined.empty() || PlainWords(joined, words))) {
            argStore = target.direct;
            argStore.insert(argStore.end(), words.begin(), words.end());
        } else {
            argStore = target.runner;
            envStore.push_back("ZUQ_TEST_COMMAND_LINE=" + target.program + (args.empty() ? "" : " " + joined));
        }
        for (const std::string& e : RunnerEnvironment()) envStore.push_back(e);
    }
    std::vector<char*> argv, env;
    // These pointers refer to the strings inside argStore and envStore, so neither vector may
    // change from here until the spawn is done.
    for (auto& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : envStore) env.push_back(e.data());
    env.push_back(nullptr);

    pid_t pid;
    // posix_spawn returns the error number itself, and it does not search PATH, so the first word
    // of the runner must be a usable path.
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to give up the child's ends: while it held the write end of the output,
    // reading would never reach the end.
    close(in[0]);
    close(out[1]);
    if (failed) {
        close(in[1]);
        close(out[0]);
        throw std::runtime_error("spawn");
    }
    // With a blocking pipe, a large input could stop the parent in write while the child waits for
    // someone to read its output, and neither would move again. Now a full pipe gives EAGAIN and
    // the caller can go on reading.
    fcntl(in[1], F_SETFL, O_NONBLOCK);
    *inFd = in[1];
    *outFd = out[0];
    return pid;
}

// Windows writes CR LF where Linux writes LF; the tests compare Linux's form.
void ToLineFeeds(std::string& out, size_t from) {
    if (!TestingWindows()) return;
    // Compacts in place: the write position never passes the read position. "5\r\n" becomes "5\n",
    // and a carriage return with no line feed after it is kept.
    size_t o = from;
    for (size_t i = from; i < out.size(); ++i)
        if (!(out[i] == '\r' && i + 1 < out.size() && out[i + 1] == '\n')) out[o++] = out[i];
    out.resize(o);
}

// Follows the shell's convention, so a child killed by SIGKILL (9) gives 137.
int Status(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

int MillisecondsLeft(std::chrono::steady_clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // Less than a whole millisecond left counts as 0, which the callers take to mean that the time
    // is up.
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Writes to a pipe whose reader has gone fail with EPIPE instead of ending the test program.
class NoSigpipe {
public:
    NoSigpipe() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        // The mask applies to the calling thread alone. The object is created after the child has
        // been started, since a blocked signal would be inherited through exec.
        pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
    }
    ~NoSigpipe() {
        timespec zero{};
        // A SIGPIPE raised meanwhile is still pending and would be delivered as soon as the mask
        // is restored, so it is consumed first. The zero timeout makes the call return at once
        // when nothing is pending.
        while (sigtimedwait(&pipe_, nullptr, &zero) > 0) {}
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }

private:
    sigset_t pipe_, old_;
};

}  // namespace

// Under a heavily loaded Wine a process now and then fails to start or ends before it writes
// anything, with a status of its own (a run of the calculator that fails always says why): the
// run is tried again.
GuardedRun RunOnce(const std::vector<std::string>& args, const std::string& input, int seconds,
                   const std::string& locale);

GuardedRun RunZuqGuarded(const std::vector<std::string>& args, const std::string& input, int seconds,
                         const std::string& locale) {
    GuardedRun run = RunOnce(args, input, seconds, locale);
    // At most four runs in all, each with the full `seconds`. On Linux the first result stands.
    for (int again = 0; again < 3 && TestingWindows() && run.status != 0 && run.out.empty(); ++again)
        run = RunOnce(args, input, seconds, locale);
    return run;
}

GuardedRun RunOnce(const std::vector<std::string>& args, const std::string& input, int seconds,
                   const std::string& locale) {
    int in, out;
    const pid_t pid = Spawn(args, locale, &in, &out);
    NoSigpipe noSigpipe;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    GuardedRun run;
    size_t done = 0;
    // Without input the pipe is closed at once, so the child finds the end of its input on its
    // first read.
    if (input.empty()) {
        close(in);
        in = -1;
    }
    char buf[65536];
    for (;;) {
        pollfd fds[2] = {{out, POLLIN, 0}, {in, POLLOUT, 0}};
        const int wait = MillisecondsLeft(deadline);
        if (wait == 0) {
            run.timedOut = true;
            // The loop ends here, but the code below still closes the pipes and reaps the child,
            // which is where the status 137 comes from.
            kill(pid, SIGKILL);
            break;
        }
        int ready = poll(fds, in >= 0 ? 2 : 1, wait);
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0) continue;
        if (fds[0].revents) {
            ssize_t n = read(out, buf, sizeof buf);
            // End of output finishes the loop even if some input is still unwritten.
            if (n > 0) run.out.append(buf, static_cast<size_t>(n));
            else if (n == 0 || errno != EINTR) break;   // the child closed its output
        }
        if (in >= 0 && fds[1].revents) {
            ssize_t n = (fds[1].revents & POLLOUT) ? write(in, input.data() + done, input.size() - done) : -1;
            if (n > 0) done += static_cast<size_t>(n);
            // Closing after the last byte is what gives the child its end of input. A write that
            // fails because the child no longer reads closes the pipe too, but its output is still
            // read to the end.
            if ((n < 0 && errno != EAGAIN && errno != EINTR) || done == input.size()) {
                close(in);
                in = -1;
            }
        }
    }
    if (in >= 0) close(in);
    close(out);
    int status;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    run.status = Status(status);
    // Conversion waits until the output is complete, so a CR LF split between two reads is no
    // concern.
    ToLineFeeds(run.out, 0);
    return run;
}

namespace {

// The child's side of RunAtTheEdges, between fork and exec: only async-signal-safe calls.
[[noreturn]] void BecomeZuq(char** argv, char** env, int in, int out, int err, const Edges& edges,
                            const char* outputFile) {
    dup2(in, 0);
    if (outputFile) {
        const int file = open(outputFile, O_WRONLY);
        dup2(file, 1);
    } else {
        dup2(out, 1);
        // The flag belongs to the open pipe end and not to the descriptor number, so it also holds
        // for the program after exec.
        if (edges.nonBlockingOutput) fcntl(1, F_SETFL, fcntl(1, F_GETFL) | O_NONBLOCK);
    }
    dup2(err, 2);
    // Must follow the dup2 calls, which would open these descriptors again.
    for (int fd : edges.closed) close(fd);
    for (auto [resource, value] : edges.limits) {
        // Soft and hard limits are set alike, so an unprivileged child can't raise its limit
        // again.
        rlimit limit{value, value};
        setrlimit(resource, &limit);
    }
    sigset_t none;
    // The signal mask and ignored signals survive exec, so whatever the test process had set would
    // leak into the child. The mask is emptied, the signals go back to their defaults, and only
    // then are the requested ones ignored.
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
    for (int sig : edges.ignored) signal(sig, SIG_IGN);
    execve(argv[0], argv, env);
    // Reached only when execve fails. _exit skips the exit handlers and buffered output that the
    // child copied from the test program; the caller sees status 127.
    _exit(127);
}

}  // namespace

EdgeRun RunAtTheEdges(const std::vector<std::string>& args, const std::string& input, const Edges& edges,
                      int seconds) {
    // The argument and environment arrays are finished before the fork because the child must not
    // allocate memory. The program is run directly, without the runner that Spawn may use, and
    // line ends stay as written.
    std::vector<std::string> argStore{edges.program.empty() ? std::string(ZUQ_BINARY) : edges.program};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStore{"LC_ALL=C"};
    envStore.insert(envStore.end(), edges.env.begin(), edges.env.end());
    std::vector<char*> env;
    for (auto& e : envStore) env.push_back(e.data());
    env.push_back(nullptr);

    int in[2], out[2], err[2];
    if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC)) throw std::runtime_error("pipe");
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork");
    if (pid == 0) BecomeZuq(argv.data(), env.data(), in[0], out[1], err[1], edges,
                            edges.outputFile.empty() ? nullptr : edges.outputFile.c_str());
    close(in[0]);
    close(out[1]);
    close(err[1]);
    fcntl(in[1], F_SETFL, O_NONBLOCK);
    NoSigpipe noSigpipe;

    EdgeRun run;
    // The comma expression closes the pipe and yields -1, so an empty input means immediate end of
    // input even when endlessInput is set.
    int inFd = input.empty() ? (close(in[1]), -1) : in[1], outFd = out[0], errFd = err[0];
    size_t done = 0, taken = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    char buf[65536];
    // Goes on until both output streams are closed, so error text is still collected after the
    // reader of standard output has gone.
    while (outFd >= 0 || errFd >= 0) {
        const int wait = MillisecondsLeft(deadline);
        if (wait == 0) {
            run.timedOut = true;
            kill(pid, SIGKILL);
            break;
        }
        // poll skips entries with a negative descriptor, so a closed stream keeps its slot and the
        // indexes below stay fixed.
        pollfd fds[3] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}, {inFd, POLLOUT, 0}};
        if (poll(fds, 3, std::min(wait, 100)) < 0 && errno != EINTR) break;
        if (fds[0].revents) {
            if (edges.readDelayMs) usleep(static_cast<useconds_t>(edges.readDelayMs) * 1000);
            // Capping the request keeps `taken` from passing readLimit, so the equality test below
            // is hit exactly. With a limit of 10, the first read asks for at most 10 bytes; with 0
            // it asks for none, gets 0 and closes the pipe.
            const size_t want = std::min(sizeof buf, edges.readLimit - taken);
            const ssize_t n = read(outFd, buf, want);
            if (n > 0) {
                run.out.append(buf, static_cast<size_t>(n));
                taken += static_cast<size_t>(n);
            }
            if (n == 0 || (n < 0 && errno != EINTR) || taken == edges.readLimit) {
                close(outFd);   // the reader goes away
                outFd = -1;
            }
        }
        if (fds[1].revents) {
            const ssize_t n = read(errFd, buf, sizeof buf);
            if (n > 0) run.err.append(buf, static_cast<size_t>(n));
            else if (n == 0 || errno != EINTR) {
                close(errFd);
                errFd = -1;
            }
        }
        if (inFd >= 0 && fds[2].revents) {
            const ssize_t n = (fds[2].revents & POLLOUT) ? write(inFd, input.data() + done, input.size() - done) : -1;
            if (n > 0) done += static_cast<size_t>(n);
            // Must come before the test for completion: rewinding `done` here keeps the pipe open,
            // so endless input stops only when a write fails or the outer loop ends.
            if (edges.endlessInput && done == input.size()) done = 0;
            if ((n < 0 && errno != EAGAIN && errno != EINTR) || done == input.size()) {
                close(inFd);
                inFd = -1;
            }
        }
    }
    // Whatever is still open is closed before waiting, so a child still reading its input meets
    // the end of it instead of blocking.
    if (inFd >= 0) close(inFd);
    if (outFd >= 0) close(outFd);
    if (errFd >= 0) close(errFd);
    int status;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    run.status = Status(status);
    return run;
}

LiveZuq::LiveZuq(const std::string& locale) { pid_ = Spawn({}, locale, &in_, &outFd_); }

LiveZuq::~LiveZuq() {
    if (in_ >= 0) close(in_);
    if (outFd_ >= 0) close(outFd_);
    // Finish sets pid_ to -1 once it has reaped the child, which keeps this from signalling a
    // process number that the system may have given to another process.
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        int status;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
    }
}

bool LiveZuq::Write(const std::string& bytes) {
    if (in_ < 0) return false;
    NoSigpipe noSigpipe;
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(in_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && errno == EAGAIN) {
            // The pipe is full: wait up to a second for room, then try again. There is no overall
            // limit; the loop ends when all the bytes are in or a write fails for another reason.
            pollfd fd{in_, POLLOUT, 0};
            poll(&fd, 1, 1000);
        } else if (!(n < 0 && errno == EINTR)) {
            return false;
        }
    }
    return true;
}

bool LiveZuq::readSome(std::chrono::steady_clock::time_point deadline) {
    const int wait = MillisecondsLeft(deadline);
    if (wait == 0) return false;
    pollfd fd{outFd_, POLLIN, 0};
    // A timeout or an interrupted poll still returns true; if the time has run out, the next call
    // finds no time left and returns false. The end of the output is reported through outFd_
    // becoming -1, not through the result.
    if (poll(&fd, 1, wait) <= 0) return true;
    char buf[65536];
    ssize_t n = read(outFd_, buf, sizeof buf);
    if (n > 0) {
        const size_t from = out_.empty() ? 0 : out_.size() - 1;   // a CR LF may be split between reads
        out_.append(buf, static_cast<size_t>(n));
        if (out_.back() != '\r') ToLineFeeds(out_, from);
    } else if (n == 0 || errno != EINTR) {
        close(outFd_);
        outFd_ = -1;
    }
    return true;
}

bool LiveZuq::ReadUntil(const std::string& text, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        // The search starts again from seen_ after each read, so a text that arrives in two pieces
        // is still found. On a match seen_ moves just past it, so asking twice for the same prompt
        // finds two successive ones; on failure it stays put.
        size_t at = out_.find(text, seen_);
        if (at != std::string::npos) {
            seen_ = at + text.size();
            return true;
        }
        // Comes after the search, so text already received is found even when the child has closed
        // its output.
        if (outFd_ < 0 || !readSome(deadline)) return false;
    }
}

int LiveZuq::Finish(int seconds) {
    // End of input is what lets an idle session finish by itself; without it the loop below would
    // wait out the whole time limit.
    if (in_ >= 0) close(in_);
    in_ = -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (outFd_ >= 0)
        if (!readSome(deadline)) return -1;   // the destructor kills it
    int status;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
    pid_ = -1;
    return Status(status);
}

}  // namespace zuq::test
