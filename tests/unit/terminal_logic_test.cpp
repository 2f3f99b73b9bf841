// The terminal's logic apart from any terminal: the cursor followed from the bytes written, the
// cursor report picked out of typed input, and the line editor's edits, layout and completion.
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "console/edit_line.h"
#include "console/terminal_model.h"

namespace zuq::console {
namespace {

// Widths come from the character type of a UTF-8 locale, as in the program.
const bool kUtf8Widths = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;

TEST(CursorModel, FollowsWhatIsWritten) {
    ASSERT_TRUE(kUtf8Widths);
    struct Case {
        std::string bytes;
        bool known;
        int col, row;
        bool wrap = false;
    };
    // From (0, 0) of an 10 x 5 screen.
    const Case cases[] = {
        {"abc", true, 3, 0},
        {"0123456789", true, 9, 0, true},          // the last column: it stays there
        {"0123456789x", true, 1, 1},               // and the next character wraps
        {"0123456789\r\n", true, 0, 1},
        {"ab\rc", true, 1, 0},
        {"ab\nc", true, 1, 1},                      // LF goes out as CR LF
        {"\n\n\n\n\n\nx", true, 1, 4},              // the bottom row scrolls
        {"abc\b\b", true, 1, 0},
        {"a\tb", true, 9, 0},
        {"\x1b[3;4Hx", true, 4, 2},
        {"\x1b[3;4H\x1b[2A\x1b[5C\x1b[1B\x1b[D", true, 7, 1},
        {"\x1b[0;31;44mab\x1b[0m\x1b[?25l\x1b[3 q", true, 2, 0},   // colours and the cursor's looks
        {"\x1b[2J\x1b[Hz", true, 1, 0},
        {"\x1b[5n", true, 0, 0},
        {"ab\x1b" "7", false, 0, 0},               // a sequence not followed
        {"\x1b[1;2r", false, 0, 0},
        {"\x1b]2;title\x07" "ab", false, 0, 0},
        {"\x1b]2;t\x07\x1b[2;2Hab", true, 3, 1},   // an absolute move makes it known again
        {"\xc3\xb1" "a", true, 2, 0},              // UTF-8: one column for ñ
        {"\xe4\xb8\xad", true, 2, 0},              // two for a wide character
    };
    for (const Case& c : cases) {
        CursorModel m;
        m.setScreen(10, 5);
        m.set(0, 0);
        m.follow(c.bytes.data(), c.bytes.size(), true);
        SCOPED_TRACE(c.bytes);
        ASSERT_EQ(m.known(), c.known);
        if (!c.known) continue;
        EXPECT_EQ(m.col(), c.col);
        EXPECT_EQ(m.row(), c.row);
        EXPECT_EQ(m.pendingWrap(), c.wrap);
    }
}

TEST(CursorModel, UnknownUntilToldAndAfterAResize) {
    CursorModel m;
    m.setScreen(80, 24);
    EXPECT_FALSE(m.known());
    m.follow("abc", 3, true);
    EXPECT_FALSE(m.known());
    m.set(5, 6);
    m.follow("abc", 3, true);
    EXPECT_EQ(m.col(), 8);
    m.setScreen(60, 24);
    EXPECT_FALSE(m.known());
}

TEST(ReportMatcher, OnlyAWholeReportIsTheAnswer) {
    struct Case {
        std::string input;
        bool answered;
        int row, col;
        std::string kept;
    };
    const Case cases[] = {
        {"\x1b[12;34R", true, 12, 34, ""},
        {"PRST\r\x1b[3;1R1 2 +", true, 3, 1, "PRST\r1 2 +"},   // typed before and after, in order
        {"R\x1b[5;5R", true, 5, 5, "R"},                         // a typed R is no answer
        {"\x1b[A\x1b[2;2R", true, 2, 2, "\x1b[A"},               // an arrow key is kept
        {"\x1b\x1b[7;8R", true, 7, 8, "\x1b"},
        {"\x1b[12;", false, 0, 0, "\x1b[12;"},                   // no answer: everything is kept
        {"\x1b[123456;1R", false, 0, 0, "\x1b[123456;1R"},
        {"\x1b[;5R", false, 0, 0, "\x1b[;5R"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        ReportMatcher m;
        std::string kept;
        bool answered = false;
        for (char b : c.input) {
            if (answered) kept += b;
            else answered = m.take(b, kept);
        }
        if (!answered) m.giveUp(kept);
        EXPECT_EQ(answered, c.answered);
        EXPECT_EQ(kept, c.kept);
        if (c.answered) {
            EXPECT_EQ(m.row(), c.row);
            EXPECT_EQ(m.col(), c.col);
        }
    }
}

TEST(EditLine, Edits) {
    EditLine l(true);
    l.insert("1 2 +");
    l.home();
    l.insert("3 ");
    EXPECT_EQ(l.text(), "3 1 2 +");
    l.wordRight();
    l.wordRight();
    EXPECT_EQ(l.cursor(), 5u);
    l.killToEnd();
    EXPECT_EQ(l.text(), "3 1 2");
    l.killWordBack();
    EXPECT_EQ(l.text(), "3 1 ");
    l.yank();
    l.yank();
    EXPECT_EQ(l.text(), "3 1 22");
    l.transpose();
    EXPECT_EQ(l.text(), "3 1 22");
    l.left();
    l.left();
    l.transpose();
    EXPECT_EQ(l.text(), "3 12 2");
    l.killToStart();
    EXPECT_EQ(l.text(), "2");
}

TEST(EditLine, CharactersAreWholeUnderUtf8AndBytesOtherwise) {
    EditLine utf8(true);
    utf8.insert("a\xc3\xb1\xff" "b");
    utf8.left();
    utf8.left();   // over 0xFF, a character of its own
    utf8.left();   // over ñ, two bytes
    EXPECT_EQ(utf8.cursor(), 1u);
    utf8.deleteForward();
    EXPECT_EQ(utf8.text(), "a\xff" "b");

    EditLine bytes(false);
    bytes.insert("a\xc3\xb1");
    bytes.deleteBack();
    EXPECT_EQ(bytes.text(), "a\xc3");
}

TEST(EditLine, PlacesOnTheScreen) {
    ASSERT_TRUE(kUtf8Widths);
    struct Case {
        std::string text;
        size_t at;
        int prompt, width;
        int row, col;
    };
    const Case cases[] = {
        {"abc", 3, 5, 80, 0, 8},
        {std::string(75, 'x'), 75, 5, 80, 1, 0},   // a full row: the cursor at the next one's start
        {std::string(76, 'x'), 76, 5, 80, 1, 1},
        {std::string(200, 'x'), 100, 5, 80, 1, 25},
        {"a\x01" "b", 3, 0, 80, 0, 4},               // a control character is drawn ^A
        {"\xe4\xb8\xad\xe4\xb8\xad", 6, 7, 10, 1, 2},   // a wide character that does not fit wraps
        {"", 0, 85, 80, 1, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Place p = PlaceOf(c.text, c.at, true, c.prompt, c.width);
        EXPECT_EQ(p.row, c.row);
        EXPECT_EQ(p.col, c.col);
    }
}

TEST(EditLine, HistoryKeepsNoRepeatsAndSearchesBack) {
    LineHistory h(3);
    for (const char* line : {"1 2 +", "1 2 +", "", "7 8 *", "PRST", "3 4 /"}) h.add(line);
    ASSERT_EQ(h.size(), 3u);
    EXPECT_EQ(h.at(0), "7 8 *");
    EXPECT_EQ(h.searchBack("8", 3), 0u);
    EXPECT_EQ(h.searchBack("4", 3), 2u);
    EXPECT_EQ(h.searchBack("4", 2), 3u);   // none before
}

TEST(EditLine, Completion) {
    const std::vector<std::string> words = {"RAN#", "PRINT", "PRINT:", "OUT", "OUT:", "OUTP", "PI", "LOG", "LOG2"};
    struct Case {
        std::string text;
        std::string replacement;
        std::vector<std::string> listed;
    };
    const Case cases[] = {
        {"ra", "RAN# ", {}},
        {"1 pi", "PI ", {}},
        {"prin", "PRINT", {"PRINT", "PRINT:"}},
        {"lo", "LOG", {"LOG", "LOG2"}},
        {"log", "", {"LOG", "LOG2"}},
        {"OUT:\"hola pi", "", {}},                // inside quotes
        {"OUT:'p", "", {}},
        {"OUT:\"a\" pi", "PI ", {}},              // after the quotes close
        {"xyz", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Completion got = Complete(c.text, c.text.size(), words);
        EXPECT_EQ(got.replacement, c.replacement);
        EXPECT_EQ(got.listed, c.listed);
    }
}

}  // namespace
}  // namespace zuq::console
