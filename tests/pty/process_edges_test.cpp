// The terminal at the edges of the process: every signal that ends or stops zuq gives the terminal
// back as it was found, a dumb terminal is sent no sequences, and input never acts on the screen.
#include <gtest/gtest.h>

#include <signal.h>

#include <string>

#include "screen_checks.h"
#include "terminal.h"

namespace zuq::test {
namespace {

// Hidden, as an underline, and the editor's modes in force: what a signal has to undo.
void HideTheCursor(Terminal& t) {
    ASSERT_TRUE(t.waitFor("ZUQ: ")) << t.screen();
    ASSERT_TRUE(Enter(t, "CURSOR:0 CURSOR:30 CURSOR:0 7", "7"));
    t.pump(100);
    ASSERT_FALSE(t.cursorVisible());
    ASSERT_EQ(t.cursorShape(), 2);   // underline
}

TEST(ProcessEdgesPty, EndingSignalsGiveTheTerminalBack) {
    for (int sig : {SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGVTALRM, SIGPROF, SIGTERM, SIGHUP, SIGINT, SIGQUIT,
                    SIGPIPE, SIGSEGV, SIGRTMIN + 3}) {
        SCOPED_TRACE(strsignal(sig));
        Terminal t;
        HideTheCursor(t);
        ASSERT_FALSE(t.canonical());   // the editor waits for a key
        t.signal(sig);
        ASSERT_TRUE(t.waitForExit());
        EXPECT_EQ(t.exitStatus(), 128 + sig);
        EXPECT_TRUE(t.cursorVisible());
        EXPECT_EQ(t.cursorShape(), 1);   // the terminal's own block
        EXPECT_TRUE(t.canonical()) << "the terminal's modes were not given back";
    }
}

TEST(ProcessEdgesPty, SignalIgnoredAtStartUpStaysIgnored) {
    Terminal::Launch launch;
    launch.ignored = {SIGINT, SIGHUP};
    Terminal t(launch, {});
    ASSERT_TRUE(t.waitFor("ZUQ: "));
    t.signal(SIGINT);
    t.signal(SIGHUP);
    t.type("\x03");   // Ctrl-C from the keyboard
    t.pump(200);
    EXPECT_FALSE(t.exited());
    EXPECT_TRUE(Enter(t, "6 7 *", "42"));
}

// Ctrl-Z gives the shell its terminal (cursor shown, modes of its own); fg gives zuq back its
// hidden cursor and the line being edited.
TEST(ProcessEdgesPty, StopAndContinueUnderAShell) {
    Terminal::Launch launch;
    launch.argv = {"/bin/bash", "--norc", "--noprofile", "-i"};
    launch.env = {"PS1=$ ", "HOME=/nonexistent"};
    Terminal t(launch, {});
    ASSERT_TRUE(t.waitFor("$ "));
    t.type(std::string(ZUQ_BINARY) + "\r");
    HideTheCursor(t);
    t.type("12 3 /");
    ASSERT_TRUE(t.waitFor("ZUQ: 12 3 /"));
    t.type("\x1a");   // Ctrl-Z
    ASSERT_TRUE(t.waitFor("Stopped")) << t.screen();
    t.pump(100);
    EXPECT_TRUE(t.cursorVisible());
    EXPECT_EQ(t.cursorShape(), 1);

    t.type("clear; fg\r");
    ASSERT_TRUE(t.waitFor("ZUQ: 12 3 /")) << t.screen();   // the line, drawn again
    t.pump(100);
    EXPECT_FALSE(t.cursorVisible());
    EXPECT_EQ(t.cursorShape(), 2);
    EXPECT_TRUE(Enter(t, "", "\n4"));   // the line goes on where it was left
    t.type("EXIT\r");
    ASSERT_TRUE(t.waitFor("$ ")) << t.screen();
    t.type("exit\r");
    EXPECT_TRUE(t.waitForExit());
}

// A dumb terminal is sent no escape sequence and asked for no cursor position: the screen
// keywords act as they do off a terminal.
TEST(ProcessEdgesPty, DumbTerminalGetsNoSequences) {
    Terminal::Launch launch;
    launch.term = "dumb";
    Terminal t(launch, {});
    ASSERT_TRUE(t.waitFor("ZUQ: "));
    EXPECT_TRUE(Enter(t, "COLOR:12 OUT:\"rojo\" CURSOR:0 CURSOR:50 CURSOR:+1:+1 CURSOR:3:3 CLS", "rojo"));
    EXPECT_TRUE(Enter(t, "COLOR:31 PRST", "X= "));
    t.type("EXIT\r");
    ASSERT_TRUE(t.waitForExit());
    EXPECT_EQ(t.raw().find('\x1b'), std::string::npos) << t.raw();
    EXPECT_TRUE(t.cursorVisible());
}

// Ctrl-D at the prompt ends zuq on a line of its own: the shell's prompt starts a new row.
TEST(ProcessEdgesPty, CtrlDEndsTheLine) {
    Terminal t;
    ASSERT_TRUE(t.waitFor("ZUQ: "));
    const int promptRow = t.cursor().row;
    t.type("\x04");
    ASSERT_TRUE(t.waitForExit());
    EXPECT_EQ(t.exitStatus(), 0);
    EXPECT_EQ(t.cursor().row, promptRow + 1);
    EXPECT_EQ(t.cursor().col, 0);
}

// The offending text of an error report is shown, never obeyed: here an OSC sequence that would
// retitle the window, and a bell.
TEST(ProcessEdgesPty, ControlBytesOfABadTokenShowAsGlyphs) {
    Terminal t({"2", "FOO\x1b]2;hola\x07"});
    ASSERT_TRUE(t.waitForExit());
    EXPECT_EQ(t.exitStatus(), 3);
    EXPECT_TRUE(t.shows("Función indefinida: FOO←]2;hola•")) << t.screen();
    EXPECT_EQ(t.raw().find("\x1b]"), std::string::npos);
}

}  // namespace
}  // namespace zuq::test
