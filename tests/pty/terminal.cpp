#include "terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <utility>

namespace zuq::test {

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point After(int ms) { return Clock::now() + std::chrono::milliseconds(ms); }

int MsLeft(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? int(left) : 0;
}

// Bytes the master takes now; it is non-blocking, so a program that stops reading cannot stall
// the test.
size_t WriteNow(int fd, const char* p, size_t n) {
    size_t done = 0;
    while (done < n) {
        ssize_t w = ::write(fd, p + done, n - done);
        if (w > 0) done += size_t(w);
        else if (!(w < 0 && errno == EINTR)) break;
    }
    return done;
}

void AppendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | c >> 6);
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | c >> 12);
        out += char(0x80 | (c >> 6 & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | c >> 18);
        out += char(0x80 | (c >> 12 & 0x3F));
        out += char(0x80 | (c >> 6 & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

}  // namespace

struct TerminalCallbacks {
    static int settermprop(VTermProp prop, VTermValue* val, void* user) {
        auto* t = static_cast<Terminal*>(user);
        switch (prop) {
        case VTERM_PROP_CURSORVISIBLE: t->cursorVisible_ = val->boolean; break;
        case VTERM_PROP_CURSORBLINK: t->cursorBlink_ = val->boolean; break;
        case VTERM_PROP_CURSORSHAPE: t->cursorShape_ = val->number; break;
        default: break;
        }
        return 1;   // accepted: the emulator keeps the new value
    }

    // The emulator's replies (cursor position reports and the like) go back as typed input.
    // What the master cannot take at once waits in `replies_` for the next read.
    static void output(const char* bytes, size_t len, void* user) {
        auto* t = static_cast<Terminal*>(user);
        if (t->replies_.size() < (1u << 20)) t->replies_.append(bytes, len);   // else it never reads
        t->flushReplies();
    }
};

namespace {
const VTermScreenCallbacks kScreenCallbacks{.settermprop = TerminalCallbacks::settermprop};
}

Terminal::Terminal(std::vector<std::string> args, int rows, int cols, std::string locale)
    : Terminal(Launch{}, std::move(args), rows, cols, std::move(locale)) {}

Terminal::Terminal(Launch launch, std::vector<std::string> args, int rows, int cols, std::string locale)
    : rows_(rows), cols_(cols) {
    // Everything the child needs is built before the fork. Against another build (zuq.exe under
    // Wine: ZUQ_TEST_COMMAND, the runner, and ZUQ_TEST_PROGRAM) the runner is given the whole
    // command line, as the end-to-end tests do.
    const char* runner = std::getenv("ZUQ_TEST_COMMAND");
    const char* program = std::getenv("ZUQ_TEST_PROGRAM");
    if (launch.argv.empty() && runner && program) {
        std::string line = program, word;
        for (const std::string& a : args) line += " " + a;
        args.clear();
        for (const char* c = runner;; ++c) {
            if (*c && *c != ' ') { word += *c; continue; }
            if (!word.empty()) launch.argv.push_back(word);
            word.clear();
            if (!*c) break;
        }
        launch.env.push_back("ZUQ_TEST_COMMAND_LINE=" + line);
        for (const char* name : {"WINEPREFIX", "WINEDEBUG", "WINESERVER", "HOME", "PATH", "USER"})
            if (const char* value = std::getenv(name)) launch.env.push_back(std::string(name) + "=" + value);
    }
    if (launch.argv.empty()) launch.argv = {ZUQ_BINARY};
    args.insert(args.begin(), launch.argv.begin(), launch.argv.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::string lcAll = "LC_ALL=" + locale, term = "TERM=" + launch.term;
    std::vector<char*> env{lcAll.data(), term.data()};
    for (auto& e : launch.env) env.push_back(e.data());
    env.push_back(nullptr);

    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(cols);
    pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ < 0) throw std::runtime_error("forkpty failed");
    if (pid_ == 0) {
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        for (int sig : launch.ignored) ::signal(sig, SIG_IGN);
        rlimit noCore{0, 0};   // the signals that dump core leave nothing behind
        ::setrlimit(RLIMIT_CORE, &noCore);
        ::execve(argv[0], argv.data(), env.data());
        ::_exit(127);
    }
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);   // not for the programs of other terminals
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);

    vt_ = vterm_new(rows, cols);
    vterm_set_utf8(vt_, 1);
    vterm_output_set_callback(vt_, TerminalCallbacks::output, this);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_set_callbacks(screen_, &kScreenCallbacks, this);
    vterm_screen_reset(screen_, 1);   // reports the initial cursor properties
}

Terminal::~Terminal() {
    if (status_ < 0) {
        ::kill(pid_, SIGKILL);
        reap(true);
    }
    ::close(master_);
    vterm_free(vt_);
}

void Terminal::flushReplies() {
    replies_.erase(0, WriteNow(master_, replies_.data(), replies_.size()));
}

void Terminal::type(std::string_view bytes) {
    flushReplies();
    auto deadline = After(5000);
    size_t done = 0;
    while (!hungUp_ && done < bytes.size()) {
        done += WriteNow(master_, bytes.data() + done, bytes.size() - done);
        if (done == bytes.size() || MsLeft(deadline) == 0) break;
        readSome(std::min(MsLeft(deadline), 10));   // it makes room as it reads, and may write meanwhile
    }
}

bool Terminal::readSome(int timeoutMs) {
    if (hungUp_) return false;
    flushReplies();
    pollfd p{master_, short(replies_.empty() ? POLLIN : POLLIN | POLLOUT), 0};
    int r = ::poll(&p, 1, timeoutMs);
    if (r < 0 && errno == EINTR) return true;
    if (r <= 0) return false;
    if (!(p.revents & (POLLIN | POLLHUP | POLLERR))) return true;   // room for the replies
    char buf[4096];
    ssize_t n = ::read(master_, buf, sizeof buf);
    if (n > 0) {
        raw_.append(buf, size_t(n));
        vterm_input_write(vt_, buf, size_t(n));
        return true;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
    hungUp_ = true;   // EIO: every slave descriptor is closed, and all output has been read
    return false;
}

void Terminal::pump(int ms) {
    auto deadline = After(ms);
    do readSome(MsLeft(deadline));
    while (!hungUp_ && MsLeft(deadline) > 0);
}

bool Terminal::shows(std::string_view utf8Text) const {
    if (screen().find(utf8Text) != std::string::npos) return true;
    // Rows with their trailing blanks, for a text that ends in one (the prompt, say).
    for (int r = 0; r < rows_; ++r) {
        std::string line;
        for (int c = 0; c < cols_; ++c) line += cell(r, c).text;
        if (line.find(utf8Text) != std::string::npos) return true;
    }
    return false;
}

bool Terminal::waitFor(std::string_view utf8Text, int timeoutMs) {
    auto deadline = After(timeoutMs);
    while (!shows(utf8Text)) {
        if (hungUp_ || MsLeft(deadline) == 0) return false;
        readSome(MsLeft(deadline));
    }
    return true;
}

bool Terminal::reap(bool block) {
    if (status_ >= 0) return true;
    int st;
    pid_t r;
    while ((r = ::waitpid(pid_, &st, block ? 0 : WNOHANG)) < 0 && errno == EINTR) {}
    if (r != pid_) return false;
    status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    return true;
}

bool Terminal::waitForExit(int timeoutMs) {
    auto deadline = After(timeoutMs);
    while (!reap(false)) {
        int left = MsLeft(deadline);
        if (left == 0) return false;
        // The hang-up comes as the process ends; its exit follows at once.
        if (!readSome(left) && hungUp_) ::poll(nullptr, 0, 1);
    }
    while (readSome(0)) {}   // its last words
    return true;
}

void Terminal::resize(int rows, int cols) {
    rows_ = rows;
    cols_ = cols;
    vterm_set_size(vt_, rows, cols);
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(cols);
    ::ioctl(master_, TIOCSWINSZ, &size);
}

void Terminal::signal(int sig) {
    if (status_ < 0) ::kill(pid_, sig);
}

bool Terminal::canonical() const {
    termios modes{};   // the master reports the modes of the program's side
    return ::tcgetattr(master_, &modes) == 0 && (modes.c_lflag & ICANON);
}

Terminal::Cell Terminal::cell(int r, int c) const {
    VTermScreenCell sc;
    if (r < 0 || r >= rows_ || c < 0 || c >= cols_ || !vterm_screen_get_cell(screen_, VTermPos{r, c}, &sc))
        throw std::out_of_range("cell off the screen");
    Cell out;
    if (sc.chars[0] == 0) {
        out.text += ' ';   // never written, or erased
    } else if (sc.chars[0] != uint32_t(-1)) {   // -1 marks the right half of a wide character
        for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && sc.chars[i]; ++i) AppendUtf8(out.text, sc.chars[i]);
    }
    // Default colours carry a flag of their own; SGR 39 and 49 bring it back.
    out.fgDefault = VTERM_COLOR_IS_DEFAULT_FG(&sc.fg);
    out.bgDefault = VTERM_COLOR_IS_DEFAULT_BG(&sc.bg);
    if (VTERM_COLOR_IS_INDEXED(&sc.fg)) out.fg = sc.fg.indexed.idx;
    if (VTERM_COLOR_IS_INDEXED(&sc.bg)) out.bg = sc.bg.indexed.idx;
    out.bold = sc.attrs.bold;
    out.reverse = sc.attrs.reverse;
    return out;
}

Terminal::Cell Terminal::pen() const {
    VTermState* state = vterm_obtain_state(vt_);
    VTermValue fg, bg, bold, reverse;
    vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &fg);
    vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &bg);
    vterm_state_get_penattr(state, VTERM_ATTR_BOLD, &bold);
    vterm_state_get_penattr(state, VTERM_ATTR_REVERSE, &reverse);
    Cell out;
    out.fgDefault = VTERM_COLOR_IS_DEFAULT_FG(&fg.color);
    out.bgDefault = VTERM_COLOR_IS_DEFAULT_BG(&bg.color);
    if (VTERM_COLOR_IS_INDEXED(&fg.color)) out.fg = fg.color.indexed.idx;
    if (VTERM_COLOR_IS_INDEXED(&bg.color)) out.bg = bg.color.indexed.idx;
    out.bold = bold.boolean;
    out.reverse = reverse.boolean;
    return out;
}

std::string Terminal::row(int r) const {
    std::string out;
    for (int c = 0; c < cols_; ++c) out += cell(r, c).text;
    out.erase(out.find_last_not_of(' ') + 1);
    return out;
}

std::string Terminal::screen() const {
    std::string out;
    size_t keep = 0;
    for (int r = 0; r < rows_; ++r) {
        if (r > 0) out += '\n';
        std::string line = row(r);
        out += line;
        if (!line.empty()) keep = out.size();
    }
    out.resize(keep);
    return out;
}

Terminal::Pos Terminal::cursor() const {
    VTermPos p;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &p);
    return {p.row, p.col};
}

}  // namespace zuq::test
