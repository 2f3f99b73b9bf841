// The program on a real terminal: what a person sees after starting it and typing.
#include <gtest/gtest.h>

#include "terminal.h"

namespace zuq::test {
namespace {

TEST(PtySmoke, BannerAndPrompt) {
    Terminal t;
    ASSERT_TRUE(t.waitFor("ZUQ: ")) << t.screen();
    EXPECT_EQ(t.row(0), "zuq version 1.0");
}

TEST(PtySmoke, CursorWaitsJustAfterThePrompt) {
    Terminal t;
    ASSERT_TRUE(t.waitFor("ZUQ: ")) << t.screen();
    Terminal::Pos at = t.cursor();
    // row() drops trailing blanks, so the prompt reads back without its space; column 5, counted
    // from 0, is the cell after that space.
    EXPECT_EQ(t.row(at.row), "ZUQ:");
    EXPECT_EQ(at.col, 5);
    EXPECT_TRUE(t.cursorVisible());
}

TEST(PtySmoke, LineResultOnTheNextRowThenAPrompt) {
    Terminal t;
    ASSERT_TRUE(t.waitFor("ZUQ: ")) << t.screen();
    // Taken before typing, because Enter moves the cursor and the rows checked below are counted
    // from this one.
    int line = t.cursor().row;
    t.type("4 5 + 6 7 + /\r");
    // (4 + 5) / (6 + 7) is 9 / 13, or 0.692308. The awaited text spans rows, so it can only match
    // in screen(), where the last prompt has lost its trailing blank.
    ASSERT_TRUE(t.waitFor("ZUQ: 4 5 + 6 7 + /\n0.692308\n\nZUQ:")) << t.screen();
    EXPECT_EQ(t.row(line), "ZUQ: 4 5 + 6 7 + /");
    EXPECT_EQ(t.row(line + 1), "0.692308");
    EXPECT_EQ(t.row(line + 3), "ZUQ:");
    EXPECT_EQ(t.cursor().row, line + 3);
    EXPECT_EQ(t.cursor().col, 5);
}

TEST(PtySmoke, ExitEndsWithStatusZero) {
    Terminal t;
    ASSERT_TRUE(t.waitFor("ZUQ: ")) << t.screen();
    t.type("EXIT\r");
    ASSERT_TRUE(t.waitForExit()) << t.screen();
    EXPECT_EQ(t.exitStatus(), 0);
}

TEST(PtySmoke, UndefinedFunctionFromTheCommandLine) {
    Terminal t({"2", "FOO"});
    ASSERT_TRUE(t.waitForExit()) << t.screen();
    EXPECT_EQ(t.exitStatus(), 3);
    EXPECT_EQ(t.row(0), "Función indefinida: FOO");
}

}  // namespace
}  // namespace zuq::test
