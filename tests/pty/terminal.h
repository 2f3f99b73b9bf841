// The built calculator on a pseudo-terminal, shown by a terminal emulator (libvterm): keys go
// in, and the screen reads back as a person would see it.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace zuq::test {

class Terminal {
public:
    // What runs on the terminal and how it starts.
    struct Launch {
        std::vector<std::string> argv;         // a program and its arguments (ZUQ_BINARY's when empty)
        std::string term = "xterm-256color";   // TERM
        std::vector<std::string> env;          // more of the environment, NAME=value
        std::vector<int> ignored;              // signals ignored when it starts
    };

    // Starts ZUQ_BINARY with `args` on a rows x cols terminal; its environment is only
    // LC_ALL=<locale> and TERM=xterm-256color.
    explicit Terminal(std::vector<std::string> args = {}, int rows = 25, int cols = 80,
                      std::string locale = "C.UTF-8");
    Terminal(Launch launch, std::vector<std::string> args, int rows = 25, int cols = 80,
             std::string locale = "C.UTF-8");
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // Bytes from the keyboard: "\r" is Enter, "\x1b[A" the up arrow.
    void type(std::string_view bytes);
    // Shows whatever the program writes within `ms` milliseconds.
    void pump(int ms);
    // True once the screen shows the text (see shows()).
    bool waitFor(std::string_view utf8Text, int timeoutMs = 5000);
    bool waitForExit(int timeoutMs = 5000);
    bool exited() const { return status_ >= 0; }
    int exitStatus() const { return status_; }   // exit code, 128 + signal, or -1 while running
    void signal(int sig);
    // The window becomes rows x cols; the program gets SIGWINCH, as from a terminal emulator.
    void resize(int rows, int cols);
    // The program's own pid: the one started, or the child a shell started.
    pid_t pid() const { return pid_; }
    // True while the terminal driver edits and echoes the line itself (ICANON), as it does until
    // a line editor takes the keys one by one; keys typed then are the driver's, not the editor's.
    bool canonical() const;

    int rows() const { return rows_; }
    int cols() const { return cols_; }
    std::string row(int r) const;   // UTF-8, trailing blanks removed
    std::string screen() const;     // the rows joined with '\n', trailing empty rows removed
    // In screen(), or within one row counting its trailing blanks ("ZUQ: " at an empty prompt).
    bool shows(std::string_view utf8Text) const;

    struct Cell {
        std::string text;   // UTF-8; " " for a blank cell, "" for the right half of a wide one
        int fg = -1, bg = -1;   // palette index (0..255) of an indexed colour, else -1
        bool fgDefault = true, bgDefault = true;
        bool bold = false, reverse = false;
    };
    Cell cell(int r, int c) const;
    // The colours and attributes the next character written would get (text is empty).
    Cell pen() const;

    struct Pos {
        int row, col;
    };
    Pos cursor() const;
    bool cursorVisible() const { return cursorVisible_; }
    int cursorShape() const { return cursorShape_; }   // 1 block, 2 underline, 3 bar
    bool cursorBlink() const { return cursorBlink_; }
    // Every byte the program has written so far, as it came.
    const std::string& raw() const { return raw_; }

private:
    friend struct TerminalCallbacks;
    bool readSome(int timeoutMs);   // false when nothing came in time or the program hung up
    bool reap(bool block);
    void flushReplies();

    int rows_, cols_;
    pid_t pid_ = -1;
    int master_ = -1;
    bool hungUp_ = false;
    std::string replies_;   // the emulator's answers not yet taken by the master
    std::string raw_;
    int status_ = -1;
    VTerm* vt_ = nullptr;
    VTermScreen* screen_ = nullptr;
    bool cursorVisible_ = true;
    int cursorShape_ = 1;
    bool cursorBlink_ = true;
};

}  // namespace zuq::test
