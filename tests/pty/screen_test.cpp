// CLS, COLOR and CURSOR on a real terminal: cells, colours and the cursor as a person sees them.
#include <gtest/gtest.h>

#include <signal.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "screen_checks.h"
#include "terminal.h"

namespace zuq::test {
namespace {

// A cell's colours: palette indices, or -1 for the terminal's default.
struct Colour {
    int fg, bg;
};
constexpr Colour kDefault{-1, -1};
// Attribute and palette swap the red and blue bits: the low four bits of 12 are binary 1100,
// bright plus bit 2, which become 1001, palette index 9. The high four bits are zero, so the
// background is index 0.
constexpr Colour kRed{9, 0};          // attribute 12
constexpr Colour kWhiteOnBlue{15, 4};   // attribute 0x1F

// A wanted default needs the cell's default flag set. A wanted index needs that flag clear as well
// as the number equal, so an explicit black background (index 0) does not pass for the terminal's
// own, nor the other way round.
bool Is(const Terminal::Cell& c, Colour k) {
    const bool fgOk = k.fg < 0 ? c.fgDefault : !c.fgDefault && c.fg == k.fg;
    const bool bgOk = k.bg < 0 ? c.bgDefault : !c.bgDefault && c.bg == k.bg;
    return fgOk && bgOk;
}

std::string Show(const Terminal::Cell& c) {
    std::ostringstream s;
    s << "'" << c.text << "' fg " << (c.fgDefault ? std::string("default") : std::to_string(c.fg)) << " bg "
      << (c.bgDefault ? std::string("default") : std::to_string(c.bg));
    return s.str();
}

// The first few cells for which `ok` fails, described; empty when all pass.
std::string BadCells(const Terminal& t, const std::function<bool(int, int, const Terminal::Cell&)>& ok) {
    std::string bad;
    int count = 0;
    for (int r = 0; r < t.rows(); ++r)
        for (int c = 0; c < t.cols(); ++c) {
            Terminal::Cell cell = t.cell(r, c);
            if (ok(r, c, cell)) continue;
            // The count rises for each failing cell, but only the first five are described. A
            // wholly wrong screen thus gives five lines and a total, not one line for each cell.
            if (++count <= 5) bad += "(" + std::to_string(r) + "," + std::to_string(c) + ") " + Show(cell) + "\n";
        }
    if (count > 5) bad += "... " + std::to_string(count) + " cells in all\n";
    return bad;
}

// Texts placed at rows and columns of an otherwise empty screen, as screen() gives it.
struct Mark {
    int row, col;
    std::string text;
};
// Each mark is appended to its row after padding with spaces up to its column, so marks on one row
// must come in column order; one that starts left of the text already there is not overlaid but
// added at the end. For G at column 10 and H at 13, the row grows to 11 characters, is padded to
// 13, then takes H. Sizes are in bytes, so columns hold for one-byte characters only.
std::string ScreenOf(const std::vector<Mark>& marks, int rows = 25) {
    std::vector<std::string> lines(rows);
    for (const auto& m : marks) {
        // The row is not checked against the number of lines: it must lie from 0 to rows - 1.
        std::string& l = lines[m.row];
        if (l.size() < size_t(m.col)) l.resize(m.col, ' ');
        l += m.text;
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    // Empty rows inside the screen still count as lines; those below the last text have been
    // dropped, so the result has no trailing newlines.
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) out += (i ? "\n" : "") + lines[i];
    return out;
}

TEST(Screen, ClearInColour) {
    Terminal t;
    ASSERT_TRUE(Started(t));
    const int prompt = t.cursor().row;
    // The text of a row comes without its trailing blanks: the prompt's last space is missing here
    // and shows in the cursor's column, 5, further down.
    EXPECT_EQ(t.row(prompt), "ZUQ:");
    EXPECT_EQ(t.row(0), "zuq version 1.0");
    EXPECT_EQ(BadCells(t, [](int, int, const Terminal::Cell& c) { return Is(c, kDefault); }), "");

    // all blank in white on blue; X in the top-left cell, the prompt in the terminal's colours
    ASSERT_TRUE(Enter(t, "COLOR:0x1F CLS", "-1.#UND\n\nZUQ:"));
    EXPECT_EQ(t.screen(), "-1.#UND\n\nZUQ:");
    const std::string x = "-1.#UND", p = "ZUQ: ";
    EXPECT_EQ(BadCells(t,
                       [&](int r, int c, const Terminal::Cell& cell) {
                           if (r == 0 && c < int(x.size())) return cell.text == x.substr(c, 1) && Is(cell, kWhiteOnBlue);
                           if (r == 2 && c < int(p.size())) return cell.text == p.substr(c, 1) && Is(cell, kDefault);
                           // In a blank cell only the background can be seen, so the foreground is
                           // left unchecked. The flag is tested too, so that blue has to be set
                           // explicitly.
                           return cell.text == " " && !cell.bgDefault && cell.bg == 4;
                       }),
              "");
    EXPECT_EQ(t.cursor().row, 2);
    EXPECT_EQ(t.cursor().col, 5);

    // back to the terminal's own colours
    ASSERT_TRUE(Enter(t, "COLOR CLS 7", "7\n\nZUQ:"));
    EXPECT_EQ(t.screen(), "7\n\nZUQ:");
    EXPECT_EQ(BadCells(t, [](int, int, const Terminal::Cell& c) { return Is(c, kDefault); }), "");
    EXPECT_EQ(t.cursor().row, 2);
    EXPECT_EQ(t.cursor().col, 5);
}

// One terminal serves all the cases; the CLS put before each line clears the screen and brings the
// cursor back to the top-left corner, so no case depends on the one before.
TEST(Screen, CursorPositions) {
    struct Case {
        std::string line;   // after CLS; its last mark is written last
        std::vector<Mark> marks;
        int prompt;   // row of the next prompt
    };
    // The next prompt stands two rows below the last mark, so a mark on row 5 gives prompt 7.
    // Large numbers wrap: 65541 is 65536 + 5 and lands on row 5; 32773 is 0x8000 + 5 and moves
    // five down from row 5 to 10, though it has no sign; +16385 is 0x4000 + 1 and moves one up, to
    // row 4. A refused move changes neither coordinate: -6:+1 leaves column 10 alone. After G at
    // column 10 the cursor is at 11, so +2 puts H at 13.
    const std::vector<Case> cases = {
        // absolute: row first, then column
        {"CURSOR:5:10 OUT:\"a\"", {{5, 10, "a"}}, 7},
        {"CURSOR:0:0 OUT:\"b\"", {{0, 0, "b"}}, 2},
        {"CURSOR:0x5:0xA OUT:\"c\"", {{5, 10, "c"}}, 7},
        {"CURSOR:65541:10 OUT:\"d\"", {{5, 10, "d"}}, 7},
        {"OUT:\"e\"", {{0, 0, "e"}}, 2},
        {"CURSOR:9:9 CLS OUT:\"f\"", {{0, 0, "f"}}, 2},
        // the bottom row: the line ends scroll the mark up twice
        {"CURSOR:24:0 OUT:\"g\"", {{22, 0, "g"}}, 24},
        {"CURSOR:24:79 OUT:\"h\"", {{22, 79, "h"}}, 24},
        // relative to where the cursor stands
        {"CURSOR:5:10 CURSOR:+0:+0 OUT:\"i\"", {{5, 10, "i"}}, 7},
        {"CURSOR:5:10 CURSOR:-1:+0 OUT:\"j\"", {{4, 10, "j"}}, 6},
        {"CURSOR:5:10 CURSOR:+2:0 OUT:\"k\"", {{7, 0, "k"}}, 9},
        {"CURSOR:5:10 CURSOR:+2:+3 OUT:\"l\"", {{7, 13, "l"}}, 9},
        {"CURSOR:5:10 CURSOR:-2:-4 OUT:\"m\"", {{3, 6, "m"}}, 5},
        {"CURSOR:5:10 CURSOR:3:+5 OUT:\"n\"", {{3, 15, "n"}}, 5},
        {"CURSOR:5:10 CURSOR:-5:-10 OUT:\"o\"", {{0, 0, "o"}}, 2},
        {"CURSOR:5:10 CURSOR:+0:+69 OUT:\"p\"", {{5, 79, "p"}}, 7},
        {"CURSOR:+4:+7 OUT:\"q\"", {{4, 7, "q"}}, 6},
        {"CURSOR:5:10 CURSOR:+16385:0 OUT:\"r\"", {{4, 0, "r"}}, 6},
        {"CURSOR:5:10 CURSOR:32773:+0 OUT:\"s\"", {{10, 10, "s"}}, 12},
        // off the screen: refused, the cursor stays
        {"CURSOR:5:10 CURSOR:25:0 OUT:\"t\"", {{5, 10, "t"}}, 7},
        {"CURSOR:5:10 CURSOR:0:80 OUT:\"u\"", {{5, 10, "u"}}, 7},
        {"CURSOR:5:10 CURSOR:-6:+0 OUT:\"v\"", {{5, 10, "v"}}, 7},
        {"CURSOR:5:10 CURSOR:+0:-11 OUT:\"w\"", {{5, 10, "w"}}, 7},
        {"CURSOR:5:10 CURSOR:+20:+0 OUT:\"x\"", {{5, 10, "x"}}, 7},
        {"CURSOR:5:10 CURSOR:+0:+70 OUT:\"y\"", {{5, 10, "y"}}, 7},
        {"CURSOR:5:10 CURSOR:-6:+1 OUT:\"z\"", {{5, 10, "z"}}, 7},
        {"CURSOR:5:10 CURSOR:100:100 OUT:\"A\"", {{5, 10, "A"}}, 7},
        {"CURSOR:5:10 CURSOR OUT:\"B\"", {{5, 10, "B"}}, 7},
        // pending text waits for the flush, wherever the cursor is then
        {"OUT:\"C\" CURSOR:6:3", {{6, 3, "C"}}, 8},
        {"OUT:\"D\" CURSOR:6:3 CURSOR:+1:+1", {{7, 4, "D"}}, 9},
        {"OUT:\"E\" PRINT:0 CURSOR:6:3 OUT:\"F\"", {{0, 0, "E"}, {6, 3, "F"}}, 8},
        {"CURSOR:5:10 OUT:\"G\" PRINT:0 CURSOR:+0:+2 OUT:\"H\"", {{5, 10, "G"}, {5, 13, "H"}}, 7},
    };
    Terminal t;
    ASSERT_TRUE(Started(t));
    for (const auto& c : cases) {
        const std::string line = "CLS " + c.line;
        SCOPED_TRACE(line);
        // Neighbouring cases use different marks, so the screen left by the previous case cannot
        // satisfy this wait.
        ASSERT_TRUE(Enter(t, line, c.marks.back().text + "\n\nZUQ:"));
        std::vector<Mark> want = c.marks;
        want.push_back({c.prompt, 0, "ZUQ:"});
        EXPECT_EQ(t.screen(), ScreenOf(want));
        EXPECT_EQ(t.cursor().row, c.prompt);
        EXPECT_EQ(t.cursor().col, 5);
    }
}

// The steps run in order on one terminal and each starts from the cursor the last one left, so
// moving or removing a step can change what later ones should expect.
TEST(Screen, CursorVisibilityAndShape) {
    struct Step {
        std::string line;
        bool visible;
        int shape;   // 1 block, 2 underline, 0 as it was before the line
    };
    // In these steps 0 hides the cursor and 1 shows it, both keeping the shape; 2 to 50 give the
    // underline and 51 to 100 the block, and both show it. Values above 100 and a bare CURSOR
    // change nothing. In CURSOR:90 CURSOR:0 the shape still becomes a block although the cursor
    // ends hidden.
    const std::vector<Step> steps = {
        {"CURSOR:0", false, 0},
        {"CURSOR", false, 0},
        {"CURSOR:1", true, 0},
        {"CURSOR:25", true, 2},
        {"CURSOR:0", false, 0},
        {"CURSOR:101", false, 0},
        {"CURSOR:1", true, 0},   // the size is kept
        {"CURSOR:75", true, 1},
        {"CURSOR:50", true, 2},
        {"CURSOR:51", true, 1},
        {"CURSOR:2", true, 2},
        {"CURSOR:100", true, 1},
        {"CURSOR:0", false, 0},
        {"CURSOR:30", true, 2},   // a size shows it again
        {"CURSOR:1000", true, 0},
        {"CURSOR:0x7FFFFFFF", true, 0},
        {"CURSOR:90 CURSOR:0", false, 1},
        {"CURSOR:1 CURSOR:10", true, 2},
    };
    Terminal t;
    ASSERT_TRUE(Started(t));
    EXPECT_TRUE(t.cursorVisible());
    EXPECT_EQ(t.cursorShape(), 1);
    for (size_t i = 0; i < steps.size(); ++i) {
        const std::string mark = "s" + std::to_string(i);
        const std::string line = steps[i].line + " OUT:\"" + mark + "\"";
        SCOPED_TRACE(line);
        // Read before the line is typed: a step whose shape is 0 is compared with this value
        // afterwards.
        const bool wasVisible = t.cursorVisible();
        const int wasShape = t.cursorShape();
        ASSERT_TRUE(Enter(t, line, mark + "\n\nZUQ:"));
        EXPECT_EQ(t.cursorVisible(), steps[i].visible) << "was " << wasVisible;
        EXPECT_EQ(t.cursorShape(), steps[i].shape ? steps[i].shape : wasShape) << "was " << wasShape;
        EXPECT_EQ(t.row(t.cursor().row), "ZUQ:");
        // Nothing clears the screen here and it scrolls as the steps go by, so the mark is found
        // from the prompt, two rows below it, and not by a fixed row.
        EXPECT_EQ(t.row(t.cursor().row - 2), mark);
    }
}

TEST(Screen, ColouredTextInCells) {
    struct Case {
        std::string line;    // after COLOR CLS
        std::string shown;   // row 0
        std::string colours;   // per cell: r red on black, w white on blue, d default
    };
    // TAB cuts or keeps pending text by column, colours included. With ab plain and cd red, TAB:1
    // leaves only a, and e follows in red: "dr". TAB:3 leaves abc, with c still red, and e after
    // COLOR is plain: "ddrd". In the last case the tab takes the cursor from column 1 to 8, so m,
    // seven blanks and n make nine cells.
    const std::vector<Case> cases = {
        {"COLOR:12 OUT:\"A\\tB\"", "A○B", "rrr"},
        {"COLOR:12 OUT:\"a\\nb\"", "a◙b", "rrr"},
        {"COLOR:12 OUT:\"a\" OUT:0 OUT:\"b\"", "a b", "rrr"},
        {"COLOR:12 OUT:\"\\a\\b\\v\\f\\r\\e\"", "•◘♂♀♪←", "rrrrrr"},
        {"COLOR:12 OUT:1 OUT:127 OUT:164", "☺⌂ñ", "rrr"},
        {"COLOR:12 OUT:\"a\" COLOR OUT:\"b\"", "ab", "rd"},
        {"COLOR:12 OUT:\"c\" COLOR:0x1F OUT:\"d\"", "cd", "rw"},
        {"OUT:\"e\" COLOR:12 OUT:\"f\"", "ef", "dr"},
        {"COLOR:12 5", "5", "r"},
        // a tab stop inside the pending text cuts its colours with it
        {"OUT:\"ab\" COLOR:12 OUT:\"cd\" TAB:1 OUT:\"e\"", "ae", "dr"},
        {"OUT:\"ab\" COLOR:12 OUT:\"cd\" TAB:3 COLOR OUT:\"e\"", "abce", "ddrd"},
        {"COLOR:12 OUT:\"ab\" COLOR OUT:\"cd\" TAB:1 COLOR:12 OUT:\"e\"", "ae", "rr"},
        // the cursor stands right after placed text
        {"COLOR:12 OUT:\"gh\" PRINT:0 COLOR OUT:\"i\"", "ghi", "rrd"},
        {"COLOR:12 OUT:\"jk\" PRINT:0 OUT:\"l\"", "jkl", "rrr"},
        // without a colour the terminal acts on the tab
        {"OUT:\"m\\tn\"", "m       n", "ddddddddd"},
    };
    Terminal t;
    ASSERT_TRUE(Started(t));
    for (const auto& c : cases) {
        // COLOR drops the colour the previous case left in force, so that CLS clears to the
        // default background the check expects around the text.
        const std::string line = "COLOR CLS " + c.line;
        SCOPED_TRACE(line);
        ASSERT_TRUE(Enter(t, line, c.shown + "\n\nZUQ:"));
        EXPECT_EQ(t.screen(), c.shown + "\n\nZUQ:");
        const std::string p = "ZUQ: ";
        EXPECT_EQ(BadCells(t,
                           [&](int r, int col, const Terminal::Cell& cell) {
                               // The length is taken from the colours, one letter per cell. The
                               // shown text is UTF-8, where a glyph takes several bytes, so its
                               // size would not count cells.
                               if (r == 0 && col < int(c.colours.size())) {
                                   char k = c.colours[col];
                                   return Is(cell, k == 'r' ? kRed : k == 'w' ? kWhiteOnBlue : kDefault);
                               }
                               if (r == 2 && col < int(p.size())) return cell.text == p.substr(col, 1) && Is(cell, kDefault);
                               return cell.text == " " && cell.bgDefault;
                           }),
                  "");
        EXPECT_EQ(t.cursor().row, 2);
        EXPECT_EQ(t.cursor().col, 5);
    }
}

TEST(Screen, AttributeColours) {
    struct Case {
        std::string attribute;
        Colour colour;
    };
    // The low four bits give the foreground and the next four the background, each with its red
    // and blue bits swapped: in 0x2E, 14 (1110) becomes 11 (1011) and 2 stays 2. Higher bits are
    // dropped: 268 is 0x10C and gives the same as 12.
    const std::vector<Case> cases = {
        {"0x1F", {15, 4}}, {"12", {9, 0}},   {"7", {7, 0}},     {"0", {0, 0}},      {"0x70", {0, 7}},
        {"0xF0", {0, 15}}, {"0x2E", {11, 2}}, {"0x41", {4, 1}}, {"0x9A", {10, 12}}, {"0x35", {5, 6}},
        {"0x88", {8, 8}},  {"268", {9, 0}},   {"0xFFFFFF1F", {15, 4}},
    };
    Terminal t;
    ASSERT_TRUE(Started(t));
    for (const auto& c : cases) {
        const std::string mark = "<" + c.attribute + ">";
        const std::string line = "COLOR CLS COLOR:" + c.attribute + " OUT:\"" + mark + "\"";
        SCOPED_TRACE(line);
        ASSERT_TRUE(Enter(t, line, mark + "\n\nZUQ:"));
        EXPECT_EQ(t.row(0), mark);
        for (int col = 0; col < int(mark.size()); ++col)
            EXPECT_TRUE(Is(t.cell(0, col), c.colour)) << "column " << col << ": " << Show(t.cell(0, col));
        // The colour is still in force at this point, yet the prompt must not take it.
        EXPECT_TRUE(Is(t.cell(2, 0), kDefault)) << Show(t.cell(2, 0));
    }
}

// 100 characters from column 70 of 80: the cursor ends at column 10 two rows down.
TEST(Screen, PlacedTextWrapsAndTheCursorFollows) {
    std::string hundred;
    for (int i = 0; i < 100; ++i) hundred += char('0' + i % 10);
    struct Case {
        std::string line;   // after CLS
        std::vector<Mark> marks;
        int prompt;
        int from, coloured;   // cells from (3,from) on in red
    };
    // Of the 100 characters, 10 fill row 3 from column 70, 80 fill row 4 and 10 start row 5, so #
    // lands at column 10 and the prompt two rows below, on 7. Ten characters from column 70 end at
    // the edge and the cursor moves on to row 4, so the prompt is on 6 even with no # after them;
    // from column 60 it stays on row 3 and the prompt is on 5.
    const std::vector<Case> cases = {
        {"CURSOR:3:70 COLOR:12 OUT:\"" + hundred + "\" PRINT:0 COLOR OUT:\"#\"",
         {{3, 70, hundred.substr(0, 10)}, {4, 0, hundred.substr(10, 80)}, {5, 0, hundred.substr(90) + "#"}},
         7,
         70,
         100},
        // ending at the right edge: the cursor goes to the start of the next row
        {"CURSOR:3:70 COLOR:12 OUT:\"abcdefghij\" PRINT:0 COLOR OUT:\"#\"", {{3, 70, "abcdefghij"}, {4, 0, "#"}}, 6, 70, 10},
        {"CURSOR:3:70 COLOR:12 OUT:\"klmnopqrst\"", {{3, 70, "klmnopqrst"}}, 6, 70, 10},
        {"CURSOR:3:60 COLOR:12 OUT:\"uvwxyzABCD\"", {{3, 60, "uvwxyzABCD"}}, 5, 60, 10},
        {"CURSOR:3:70 COLOR:12 OUT:\"" + hundred.substr(0, 90) + "\" PRINT:0 COLOR OUT:\"#\"",
         {{3, 70, hundred.substr(0, 10)}, {4, 0, hundred.substr(10, 80)}, {5, 0, "#"}},
         7,
         70,
         90},
    };
    for (const auto& c : cases) {
        const std::string line = "CLS " + c.line;
        SCOPED_TRACE(line);
        // A new terminal starts with no colour in force. Some cases end with red still set, and
        // the next line opens with a bare CLS, which would clear the screen in red on black.
        Terminal t;
        ASSERT_TRUE(Started(t));
        std::vector<Mark> want = c.marks;
        want.push_back({c.prompt, 0, "ZUQ:"});
        const std::string screen = ScreenOf(want);
        ASSERT_TRUE(Enter(t, line, screen));
        EXPECT_EQ(t.screen(), screen);
        EXPECT_EQ(t.cursor().row, c.prompt);
        EXPECT_EQ(t.cursor().col, 5);
        EXPECT_EQ(BadCells(t,
                           [&](int r, int col, const Terminal::Cell& cell) {
                               // Distance in cells from the first red one, counted across
                               // 80-column rows: for the hundred characters, (5,9) gives 160 + 9 -
                               // 70 = 99, the last red cell, and (5,10) gives 100, the plain #.
                               // Cells before the text come out negative.
                               int at = (r - 3) * 80 + col - c.from;
                               return Is(cell, at >= 0 && at < c.coloured ? kRed : kDefault) ||
                                      (cell.text == " " && cell.bgDefault);
                           }),
                  "");
    }
}

// After the first CLS nothing clears the screen, so the fixed rows follow from each line taking
// three: output, a blank row, the prompt. With the prompt on row 2, the outputs fall on rows 3, 6,
// 9 and 12.
TEST(Screen, ColourLastsUntilReset) {
    Terminal t;
    ASSERT_TRUE(Started(t));
    ASSERT_TRUE(Enter(t, "CLS", "-1.#UND\n\nZUQ:"));
    ASSERT_TRUE(Enter(t, "COLOR:12 1", "1\n\nZUQ:"));
    EXPECT_EQ(t.row(3), "1");
    EXPECT_TRUE(Is(t.cell(3, 0), kRed)) << Show(t.cell(3, 0));
    EXPECT_TRUE(Is(t.cell(5, 0), kDefault)) << Show(t.cell(5, 0));

    // No COLOR on this line: the red has to carry over from the line before, across a prompt drawn
    // in the default colours.
    ASSERT_TRUE(Enter(t, "2", "2\n\nZUQ:"));
    EXPECT_EQ(t.row(6), "2");
    EXPECT_TRUE(Is(t.cell(6, 0), kRed)) << Show(t.cell(6, 0));

    // a rejected line's message is plain text
    ASSERT_TRUE(Enter(t, "FOO", "Función indefinida: FOO\n\nZUQ:"));
    EXPECT_EQ(t.row(9), "Función indefinida: FOO");
    EXPECT_TRUE(Is(t.cell(9, 0), kDefault)) << Show(t.cell(9, 0));

    ASSERT_TRUE(Enter(t, "COLOR 3", "3\n\nZUQ:"));
    EXPECT_EQ(t.row(12), "3");
    EXPECT_TRUE(Is(t.cell(12, 0), kDefault)) << Show(t.cell(12, 0));
}

TEST(Screen, TerminalRestoredAtTheEnd) {
    struct Ending {
        std::string name;
        std::function<void(Terminal&)> end;
        int status;   // -1: not checked
    };
    const std::vector<Ending> endings = {
        {"EXIT", [](Terminal& t) { t.type("EXIT\r"); }, 0},
        {"end of input", [](Terminal& t) { t.type("\x04"); }, 0},
        {"Ctrl-C", [](Terminal& t) { t.type("\x03"); }, -1},
        {"SIGINT", [](Terminal& t) { t.signal(SIGINT); }, -1},
        {"SIGTERM", [](Terminal& t) { t.signal(SIGTERM); }, -1},
        {"SIGHUP", [](Terminal& t) { t.signal(SIGHUP); }, -1},
    };
    for (const auto& e : endings) {
        SCOPED_TRACE(e.name);
        Terminal t;
        ASSERT_TRUE(Started(t));
        // Leaves both a hidden cursor and a colour in force, so that each ending has something to
        // undo. The checks before the ending prove it; without them the final ones could pass on a
        // terminal that was never changed.
        ASSERT_TRUE(Enter(t, "CURSOR:0 COLOR:12 OUT:\"x\"", "x\n\nZUQ:"));
        const int x = t.cursor().row - 2;
        EXPECT_EQ(t.row(x), "x");
        EXPECT_TRUE(Is(t.cell(x, 0), kRed)) << Show(t.cell(x, 0));
        EXPECT_FALSE(t.cursorVisible());

        e.end(t);
        // The exit must be seen before the status, cursor and pen are read, or they could still be
        // those of the running program.
        ASSERT_TRUE(t.waitForExit()) << t.screen();
        if (e.status >= 0) {
            EXPECT_EQ(t.exitStatus(), e.status);
        }
        EXPECT_TRUE(t.cursorVisible());
        Terminal::Cell pen = t.pen();
        EXPECT_TRUE(pen.fgDefault && pen.bgDefault) << "pen " << Show(pen);
    }
}

}  // namespace
}  // namespace zuq::test
