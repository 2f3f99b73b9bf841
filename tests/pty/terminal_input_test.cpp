// Input at a terminal: nothing typed or pasted is lost, reordered or taken for something else,
// whatever zuq asks the terminal; resizes redraw the line; signals end only zuq.
#include <gtest/gtest.h>

#include <signal.h>

#include <fstream>
#include <string>

#include "screen_checks.h"
#include "terminal.h"

namespace zuq::test {
namespace {

size_t Count(const std::string& in, const std::string& what) {
    size_t n = 0;
    for (size_t at = in.find(what); at != std::string::npos; at = in.find(what, at + 1)) ++n;
    return n;
}

// Lines typed in one go after a coloured output: the cursor query of the colour's flush keeps them.
TEST(TerminalInput, TypedAheadLinesAfterAColourAllRun) {
    Terminal t;
    ASSERT_TRUE(Started(t));
    t.type("COLOR:12 OUT:\"a\"\r1 2 +\r7 8 *\rPRST\r6 7 *\r");
    EXPECT_TRUE(Shows(t, "ZUQ: 6 7 *\n42\n\nZUQ:"));
    EXPECT_TRUE(t.shows("ZUQ: 1 2 +\n3"));
    EXPECT_TRUE(t.shows("ZUQ: 7 8 *\n56"));
    EXPECT_TRUE(t.shows("X=  56"));
    EXPECT_FALSE(t.shows(";1R")) << t.screen();
}

// A block of lines pasted (with the markers a terminal sends in bracketed-paste mode) runs as those
// lines, in order; the markers never reach a line.
TEST(TerminalInput, PastedLinesRunInOrder) {
    Terminal t;
    ASSERT_TRUE(Started(t));
    t.type("COLOR:14\r");
    ASSERT_TRUE(Shows(t, "ZUQ: COLOR:14"));
    t.type("\x1b[200~2 3 *\r\n4 5 +\r10 1 -\r6 \x1b[201~");
    EXPECT_TRUE(Shows(t, "ZUQ: 10 1 -\n9\n\nZUQ: 6"));
    EXPECT_TRUE(t.shows("ZUQ: 2 3 *\n6\n\nZUQ: 4 5 +\n9\n\nZUQ: 10 1 -")) << t.screen();
    t.type("7 *\r");   // the pasted tail is part of the line typed on
    EXPECT_TRUE(Shows(t, "ZUQ: 6 7 *\n42"));
    EXPECT_FALSE(t.shows("~")) << t.screen();
}

// Bracketed paste is asked for while a line is edited, and off while it runs and after the end.
TEST(TerminalInput, BracketedPasteOnlyWhileEditing) {
    Terminal t;
    ASSERT_TRUE(Started(t));
    t.type("1 2 +\r");
    ASSERT_TRUE(Shows(t, "3\n\nZUQ:"));
    const std::string& raw = t.raw();
    const size_t result = raw.find("3\r\n");
    ASSERT_NE(result, std::string::npos);
    EXPECT_LT(raw.rfind("\x1b[?2004h", result), raw.rfind("\x1b[?2004l", result));   // off before it ran
    EXPECT_NE(raw.find("\x1b[?2004h", result), std::string::npos);                   // on again at the prompt
    t.type("EXIT\r");
    ASSERT_TRUE(t.waitForExit());
    EXPECT_GT(t.raw().rfind("\x1b[?2004l"), t.raw().rfind("\x1b[?2004h"));
}

// A line taller than the window, the window made smaller, wider and narrower, keys typed between:
// no crash, the line drawn again whole with the cursor after it, and it runs as typed.
TEST(TerminalInput, ResizeUnderALineTallerThanTheWindow) {
    Terminal t({}, 24, 80);
    ASSERT_TRUE(Started(t));
    std::string line = "1";
    while (line.size() < 2100) line += " 1 +";
    t.type(line);
    ASSERT_TRUE(Shows(t, "1 +", 10000));
    for (auto [rows, cols] : {std::pair{23, 80}, {23, 79}, {10, 100}, {30, 33}, {24, 80}}) {
        t.resize(rows, cols);
        t.pump(50);
        t.type(" 0 +");
        t.pump(50);
        ASSERT_FALSE(t.exited()) << rows << "x" << cols;
    }
    t.pump(200);
    EXPECT_EQ(t.cursor().col, int((5 + line.size() + 5 * 4) % 80)) << t.screen();
    t.type("\r");
    EXPECT_TRUE(Shows(t, "\n" + std::to_string(1 + (line.size() - 1) / 4) + "\n\nZUQ:")) << t.screen();
}

// A resize while a long line is edited: the prompt's row stays, the cursor stays at its place.
TEST(TerminalInput, ResizeKeepsThePromptAndTheCursor) {
    Terminal t({}, 25, 80);
    ASSERT_TRUE(Started(t));
    std::string line;
    for (int i = 1; i <= 40; ++i) line += std::to_string(i) + " ";
    t.type(line + "\x01\x06\x06");   // the cursor after "1 "
    ASSERT_TRUE(Shows(t, "ZUQ: 1 2 3"));
    t.resize(25, 50);
    t.pump(300);
    EXPECT_TRUE(t.shows("ZUQ: 1 2 3 4 5")) << t.screen();
    EXPECT_EQ(Count(t.screen(), "ZUQ: 1 2"), 1u) << t.screen();
    const auto at = t.cursor();
    EXPECT_EQ(t.row(at.row).rfind("ZUQ: 1 2", 0), 0u) << t.screen();
    EXPECT_EQ(at.col, 7);
}

// SIGTERM ends zuq, not the shell script that started it.
TEST(TerminalInput, SigtermLeavesTheParentShell) {
    Terminal::Launch launch;
    launch.argv = {"/bin/sh", "-c", std::string(ZUQ_BINARY) + "; echo rc=$?; sleep 2"};
    Terminal t(launch, {});
    ASSERT_TRUE(Started(t));
    std::ifstream children("/proc/" + std::to_string(t.pid()) + "/task/" + std::to_string(t.pid()) + "/children");
    pid_t zuq = 0;
    ASSERT_TRUE(children >> zuq);
    ::kill(zuq, SIGTERM);
    EXPECT_TRUE(Shows(t, "rc=143"));
    EXPECT_TRUE(t.canonical());
}

// Under a locale that is not UTF-8 the bytes typed reach the line as they are, as through a pipe;
// under UTF-8 a byte that is no character is kept as a byte.
TEST(TerminalInput, BytesTypedAreKept) {
    {
        Terminal t({}, 25, 80, "C");
        ASSERT_TRUE(Started(t));
        t.type("OUT:\"\xc3\xb1" "and\xc3\xba\"\r");   // ñandú, typed as UTF-8 bytes
        EXPECT_TRUE(Shows(t, "\nñandú\n"));
        EXPECT_NE(t.raw().find("\xc3\xb1" "and\xc3\xba\r\n"), std::string::npos);   // the output itself
    }
    {
        Terminal t;
        ASSERT_TRUE(Started(t));
        t.type("OUT:\"a\xff" "b\" OUT:\"\xc3\xb1\"\r");   // 0xFF stays the byte 0xFF (code page 850: NBSP)
        EXPECT_TRUE(Shows(t, "\na\u00a0bñ\n"));
    }
}

// Tab offers every form a keyword takes, and completes nothing inside quotes.
TEST(TerminalInput, CompletionOfBareFormsAndInsideQuotes) {
    Terminal t;
    ASSERT_TRUE(Started(t));
    t.type("ran\t");
    EXPECT_TRUE(Shows(t, "ZUQ: RAN# "));
    t.type("\x15" "prin\t");
    EXPECT_TRUE(Shows(t, "PRINT  PRINT:"));
    t.type("\x15" "ou\t");
    EXPECT_TRUE(Shows(t, "OUT:"));
    EXPECT_TRUE(t.shows("OUT  ") && t.shows("OUTP  ")) << t.screen();
    t.type("\x15" "OUT:\"hola pi\t");
    t.pump(200);
    EXPECT_TRUE(t.shows("ZUQ: OUT:\"hola pi")) << t.screen();
    EXPECT_FALSE(t.shows("PI ")) << t.screen();
}

// Whatever the lines wrote, zuq ends with the terminal's own colours and a visible cursor.
TEST(TerminalInput, EndsWithDefaultColoursAndAVisibleCursor) {
    Terminal t({"OUT:\"\x1b[31;44m\x1b[?25lrojo\" PRINT CURSOR:0 EXIT"});
    ASSERT_TRUE(t.waitForExit());
    EXPECT_TRUE(t.pen().fgDefault);
    EXPECT_TRUE(t.pen().bgDefault);
    EXPECT_TRUE(t.cursorVisible());
}

// A relative move where the cursor's position is not known (the terminal never answers) is refused.
TEST(TerminalInput, RelativeMoveWithoutAKnownPositionIsRefused) {
    Terminal t({"CURSOR:5:10 OUT:\"x\" PRINT CURSOR:+1:+2 OUT:\"y\""});   // the first move makes it known
    ASSERT_TRUE(t.waitForExit());
    EXPECT_EQ(t.row(5), std::string(10, ' ') + "x");
    EXPECT_EQ(t.row(7), "  y");   // PRINT ended the row: from (6, 0), one down and two right
    Terminal u({"CURSOR:+3:+4 OUT:\"y\""});   // unknown: the cursor stays
    ASSERT_TRUE(u.waitForExit());
    EXPECT_EQ(u.row(0), "y");
}

}  // namespace
}  // namespace zuq::test
