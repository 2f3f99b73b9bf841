// Number formats, the value words (INF, NaN, UND, FLW), OUT/OUTP and the PRST listing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine_checks.h"
#include "run_zuq.h"

namespace zuq::test {
namespace {

// `line` is passed to the program as one argument, and `shown` is the expected text without its
// line end; code that compares against the output adds "\n" itself.
struct DisplayCase {
    std::string line, shown;
};

// The shown text of X after a command line, in 8-level and HP mode.
void ExpectShownInBothModes(const std::vector<DisplayCase>& cases) {
    // The mode is put in front as a word of the line, so "4 5 + 6 7 + /" also runs as "HPSTACK 4 5
    // + 6 7 + /". A case must leave a value in X and fit in four levels: an empty stack shows
    // -1.#UND in one mode and 0 in the other, and HP mode loses what is pushed above T.
    for (const char* mode : {"", "HPSTACK "}) {
        for (const auto& c : cases) {
            const std::string line = std::string(mode) + c.line;
            SCOPED_TRACE(line);
            auto r = RunZuq({line});
            EXPECT_EQ(r.out, c.shown + "\n");
            EXPECT_EQ(r.status, 0);
        }
    }
}

// Carries more digits than the formats below show, so the expected texts depend on the program's
// rounding and not on where the input stops.
const std::string kPi = "3.14159265358979324";

// Both ends of the extended range, and values on each side of the double's limits.
const std::string kLargest = "1 -64 2^X - 2 * 16383 2^X *";   // 7FFE_FFFF_FFFF_FFFF_FFFF
const std::string kSmallest = "-16445 2^X";                   // 0000_0000_0000_0000_0001
// 2^1024 - 2^971 is (2^53 - 1) * 2^971, the largest finite double. The intermediate 2^1024 is no
// problem, since it lies well inside the extended range.
const std::string kLargestDouble = "1024 2^X 971 2^X -";
// 2^1024 - 2^960 is (2^64 - 1) * 2^960: all 64 mantissa bits are set, so narrowing it to a double
// rounds up to infinity although the value itself is finite.
const std::string kAboveLargestDouble = "1024 2^X 960 2^X -";   // 43FE_FFFF_FFFF_FFFF_FFFF
const std::string kSmallestNormalDouble = "-1022 2^X";

// Besides plain formatting, the cases pin how the parameter is read. It keeps its low 32 bits, so
// 4294967298 (2^32 + 2) means 2 decimals and 0x100000001 means 1. What is left is limited to 99:
// FIX:100 still gives "0.5" and 98 zeros, and so does 0x123456789, whose low half is far above 99.
TEST(Display, TextFormats) {
    ExpectShownInBothModes({
        {"4 5 + 6 7 + /", "0.692308"},
        {kPi, "3.14159"},
        {kPi + " FIX:4", "3.1416"},
        {kPi + " SCI:2", "3.14E+000"},
        {kPi + " FIX:4 ALL", "3.14159"},
        {"3.75 FIX:0", "4"},
        {"2 3 / FIX:3", "0.667"},
        {"2 3 / FIX:0x2", "0.67"},
        {"-2.5 FIX:1", "-2.5"},
        {"0.5 FIX:99", "0.5" + std::string(98, '0')},
        {"0.5 FIX:100", "0.5" + std::string(98, '0')},
        {"0.5 FIX:0x123456789", "0.5" + std::string(98, '0')},
        {"0.5 FIX:0x1F", "0.5" + std::string(30, '0')},
        {"0.5 SCI:100", "5." + std::string(99, '0') + "E-001"},
        {"1 3 / SCI:0", "3E-001"},
        {"12346 SCI:3", "1.235E+004"},
        {"-2.5 SCI:1", "-2.5E+000"},
        {"2 FIX:3 SCI:1", "2.0E+000"},
        {"100000 100000 * 10000000000 *", "1E+020"},
        {"100000 100000 * 10000000000 * FIX:2", "100000000000000000000.00"},
        {"100000", "100000"},
        {"1000000", "1E+006"},
        {"1234567", "1.23457E+006"},
        {"1 10000 /", "0.0001"},
        {"1 100000 /", "1E-005"},
        {"1E100", "1E+100"},
        {"1E-100", "1E-100"},
        {"1 16 /", "0.0625"},
        {"1 FIX:05", "1.00000"},
        {"0 -1 *", "-0"},
        {"1E-323", "1E-323"},   // below the double's normal range: its own digits, not the denormal double's
        {"1 FIX:4294967298", "1.00"},
        {"1 SCI:0x100000001", "1.0E+000"},
    });
}

// msvcrt rounds exact decimal ties away from zero.
TEST(Display, TextFormatTies) {
    // 2.5, 0.125 and 1234565 are exact in binary, so these are true ties. Rounding half to even
    // would give 2, -2, 0.12, 2E+000 and 1.23456E+006 instead, which is why each of them tells the
    // two rules apart.
    ExpectShownInBothModes({
        {"2.5 FIX:0", "3"},
        {"-2.5 FIX:0", "-3"},
        {"0.125 FIX:2", "0.13"},
        {"2.5 SCI:0", "3E+000"},
        {"1234565", "1.23457E+006"},
    });
}

// The default format at and near ties of its sixth digit, where the quick way leaves the
// rounding to the exact one: ties go up, and a value just below one stays below.
TEST(Display, DefaultFormatAtTies) {
    // The choice between plain and exponent notation follows the rounded value, not the entered
    // one: 999999.5 becomes 1000000, which needs seven digits and so shows as 1E+006, while
    // 9.999995E-5 rounds up to 0.0001 and stays plain.
    ExpectShownInBothModes({
        {"123456.5", "123457"},
        {"12345.25", "12345.3"},
        {"-1234.125", "-1234.13"},
        {"1 1024 /", "0.000976563"},
        {"999999.5", "1E+006"},
        {"0.9999995", "1"},
        {"9.999995E-5", "0.0001"},
        {"9.9999949999999E-6", "9.99999E-006"},
        {"2.0000005", "2"},
        {"1.0000005E300", "1E+300"},
        {"0.00001", "1E-005"},
    });
}

// msvcrt writes 17 significant digits and pads the rest with zeros.
TEST(Display, TextFormatSignificantDigits) {
    // 2^80 is 1208925819614629174706176; its first 17 digits round to 12089258196146292 and eight
    // zeros follow. 1/3 ends in ...31 because the value goes through a double here: the 80-bit
    // quotient would give only threes in 17 digits.
    ExpectShownInBothModes({
        {"1048576 1048576 * 1048576 * 1048576 * FIX:0", "1208925819614629200000000"},
        {"1 3 / FIX:20", "0.33333333333333331000"},
        {"1 10 / FIX:20", "0.10000000000000001000"},
        {"1 3 / SCI:20", "3.33333333333333310000E-001"},
    });
}

TEST(Display, Engineering) {
    ExpectShownInBothModes({
        {"12345.678 ENG:3", "12.34E+0003"},
        {"1234.5678 ENG:3", "1.234E+0003"},
        {"0.012345 ENG:3", "12.34E-0003"},
        {"-0.5 ENG:3", "-500.0E-0003"},
        {"0 ENG:3", "0.000E+0000"},
        {"0 -1 * ENG:3", "0.000E+0000"},
        {"0 ENG:0", "0.E+0000"},
        {"5 ENG:0", "5.E+0000"},
        {"12.3 ENG:0", "12.E+0000"},
        {"9.99999 ENG:3", "10.00E+0000"},
        {"1 100 / ENG:3", "10.00E-0003"},
        {"1 3 / ENG:3", "333.3E-0003"},
        {"-2 3 / ENG:5", "-666.666E-0003"},
        {"1024 ENG:2", "1.02E+0003"},
        {"1 ENG:17", "1.00000000000000000E+0000"},
        {"2 3 / ENG:17", "666.666666666666666E-0003"},
        {"2 3 / ENG:20", "666.666666666666666E-0003"},
        {"1E100 ENG:3", "10.00E+0099"},
        {"1E-100 ENG:3", "100.0E-0102"},
        {"1E4000 ENG:3", "10.00E+3999"},
        {"1E-4000 ENG:3", "100.0E-4002"},
        {"2 ENG:0x3", "2.000E+0000"},
        {"1 ENG:1000", "1.00000000000000000E+0000"},
    });
}

// HEX:0 shows the bits of a float, HEX:2 those of a double and HEX:3 all 80 bits. Narrowing
// rounds, as the final D in 3DCC_CCCD for 1/10 shows, and a finite value too large for the target
// gives the infinity pattern, as 1E100 does with HEX:0. The parameter keeps its low 32 bits here
// too, so 4294967298 selects HEX:2.
TEST(Display, Hex) {
    ExpectShownInBothModes({
        {"1 HEX:0", "3F80_0000"},
        {"1 HEX:2", "3FF0_0000_0000_0000"},
        {"1 HEX:3", "3FFF_8000_0000_0000_0000"},
        {"1 HEX:0x2", "3FF0_0000_0000_0000"},
        {"-1 HEX:0", "BF80_0000"},
        {"1 10 / HEX:0", "3DCC_CCCD"},
        {"1 10 / HEX:2", "3FB9_9999_9999_999A"},
        {"1 10 / HEX:3", "3FFB_CCCC_CCCC_CCCC_CCCD"},
        {"0 -1 * HEX:3", "8000_0000_0000_0000_0000"},
        {"1 0 / HEX:0", "7F80_0000"},
        {"1 0 / HEX:2", "7FF0_0000_0000_0000"},
        {"-1 0 / HEX:3", "FFFF_8000_0000_0000_0000"},
        {"0 0 / HEX:0", "FFC0_0000"},
        {"0 0 / HEX:2", "FFF8_0000_0000_0000"},
        {"0 0 / HEX:3", "FFFF_C000_0000_0000_0000"},
        {"1E4000 HEX:2", "7FF0_0000_0000_0000"},
        {"1E100 HEX:0", "7F80_0000"},
        {"1 HEX:4294967298", "3FF0_0000_0000_0000"},
        {"1 HEX:0x100000002", "3FF0_0000_0000_0000"},
    });
}

// Infinities and NaN are replaced by their words before a text format applies, so the format's
// digits have no effect. The hex formats are left out of this first part because they show the bit
// pattern of such values.
TEST(Display, ValueWordsInEveryFormat) {
    const std::vector<DisplayCase> values = {
        {"1 0 /", "+1.#INF"},
        {"-1 0 /", "-1.#INF"},
        {"1 0 -1 * /", "-1.#INF"},
        {"1E4000 1E4000 *", "+1.#INF"},
        {"0 0 /", "-1.#NaN"},
        {"1 0 / 1 0 / -", "-1.#NaN"},
        {"1 0 / 0 *", "-1.#NaN"},
        {"0 0 / -1 *", "-1.#NaN"},
    };
    std::vector<DisplayCase> cases;
    // FMT:0 refers to an alpha register that was never filled. A finite number would print nothing
    // with it, yet the words still have to appear.
    for (const char* format : {"ALL", "FIX:2", "SCI:3", "ENG:3", "FMT:0"})
        for (const auto& v : values) cases.push_back({v.line + " " + format, v.shown});
    ExpectShownInBothModes(cases);

    // empty registers and stack faults come before the hex writer
    for (const char* format : {"ALL", "FIX:2", "SCI:3", "ENG:3", "FMT:0", "HEX:0", "HEX:2", "HEX:3"}) {
        // The four states are no value at all, an addition short of one operand, a ninth value on
        // eight levels, and a second HPSTACK that leads back to an empty 8-level stack. They hold
        // no number to show in hex, so HEX gives the word as well. They can't go through
        // ExpectShownInBothModes, as HP mode shows 0 when empty and accepts nine values.
        for (const DisplayCase& c : std::vector<DisplayCase>{
                 {"", "-1.#UND"}, {"5 +", "-1.#FLW"}, {"1 2 3 4 5 6 7 8 9", "+1.#FLW"}, {"HPSTACK HPSTACK", "-1.#UND"}}) {
            const std::string line = c.line + " " + format;
            SCOPED_TRACE(line);
            EXPECT_EQ(RunZuq({line}).out, c.shown + "\n");
        }
    }
}

// The stack lives on between lines. The third line finds the 2 from the first and pushes 1 and 2;
// OUTP silently drops that 2, and ALL then shows the 1 beneath it.
TEST(Display, FormatFromEmptyAlphaRegisterWritesNothing) {
    Session s = RunLines({"2 FMT:0", "FMT:23", "1 2 FMT:0 OUTP ALL", "1 0 / FMT:5", "ALL"});
    // Five lines give six replies, because the prompt after the last line counts as one too.
    // Asserting the count first keeps the indexing below within range.
    ASSERT_EQ(s.replies.size(), 6u);
    EXPECT_EQ(s.replies[0], "");
    EXPECT_EQ(s.replies[1], "");
    EXPECT_EQ(s.replies[2], "1\n");   // OUTP dropped the 2 although it wrote nothing
    EXPECT_EQ(s.replies[3], "+1.#INF\n");
    EXPECT_EQ(s.replies[4], "+1.#INF\n");
}

TEST(Display, FormatPersistsAcrossLines) {
    for (const char* mode : {"", "HPSTACK"}) {
        SCOPED_TRACE(mode);
        // The fourth line switches the mode in either run, to HP in the first and away from it in
        // the second, and the 2 still appears as 2.00. So a mode change must not reset the format.
        Session s = RunLines({mode, "FIX:2", "1.5", "HPSTACK 2", "ENG:1", "ALL"});
        ASSERT_EQ(s.replies.size(), 7u);
        // Replies 0 and 1 are skipped: the stack is still empty there, and the two modes show that
        // differently.
        EXPECT_EQ(s.replies[2], "1.50\n");
        EXPECT_EQ(s.replies[3], "2.00\n");
        EXPECT_EQ(s.replies[4], "2.0E+0000\n");
        EXPECT_EQ(s.replies[5], "2\n");
    }
}

// A reference and not a copy, so it doesn't depend on the string having been built already when
// this file's globals are initialised.
const std::string& kUnd = kUndefined;

// PRST writes its rows in the default six-digit format whatever FIX, HEX or FMT says, but leaves
// the chosen format in force: after "FIX:2 2.5 PRST" the row reads 2.5 and the next blank line
// shows 2.50. A listing or an OUT also replaces the display of X at the end of the line. The
// listing starts with its own newline, hence "2" directly before it in "2 OUT PRST".
TEST(Display, StackListing) {
    struct Case {
        std::vector<std::string> lines;
        std::string last;   // reply to the last line
    };
    // An empty last line changes nothing on the stack and shows X, which makes the format left
    // behind by PRST visible.
    const std::vector<Case> cases = {
        {{"PRST"}, StackListing({kUnd, kUnd, kUnd, kUnd, kUnd, kUnd, kUnd, kUnd})},
        {{"1 2 PRST"}, StackListing({kUnd, kUnd, kUnd, kUnd, kUnd, kUnd, "1", "2"})},
        {{"1 2", "prstack"}, StackListing({kUnd, kUnd, kUnd, kUnd, kUnd, kUnd, "1", "2"})},
        {{"1 2 3 4 5 6 7 8 PRST"}, StackListing({"1", "2", "3", "4", "5", "6", "7", "8"})},
        {{"FIX:2 2.5 PRST"}, StackListing({kUnd, kUnd, kUnd, kUnd, kUnd, kUnd, kUnd, "2.5"})},
        {{"FIX:2 2.5 PRST", ""}, "2.50\n"},
        {{"FIX:2 2.5 PRST OUT"}, StackListing({kUnd, kUnd, kUnd, kUnd, kUnd, kUnd, kUnd, "2.5"}) + "2.50\n"},
        {{"HEX:3 2.5 PRST", ""}, "4000_A000_0000_0000_0000\n"},
        {{"FMT:0 2.5 PRST", ""}, ""},
        {{"FMT:0x17 2.5", "ALL"}, "2.5\n"},
        {{"2 PRST 3 OUT"}, StackListing({kUnd, kUnd, kUnd, kUnd, kUnd, kUnd, kUnd, "2"}) + "3\n"},
        {{"ENG:3 1 3 / 2.5 PRST"}, StackListing({kUnd, kUnd, kUnd, kUnd, kUnd, kUnd, "0.333333", "2.5"})},
        {{"2 OUT PRST"}, "2" + StackListing({kUnd, kUnd, kUnd, kUnd, kUnd, kUnd, kUnd, "2"})},
        {{"1 0 / 0 0 / PRST"}, StackListing({kUnd, kUnd, kUnd, kUnd, kUnd, kUnd, "+1.#INF", "-1.#NaN"})},
        {{"HPSTACK PRST"}, StackListing({"0", "0", "0", "0"})},
        {{"HPSTACK", "CLST", "PRST"}, StackListing({"0", "0", "0", "0"})},
        {{"HPSTACK 1 2 3 4 5 PRST"}, StackListing({"2", "3", "4", "5"})},
        {{"HPSTACK FIX:3 2.5 PRST", ""}, "2.500\n"},
        {{"HPSTACK 1 2 OUT PRST"}, "2" + StackListing({"0", "0", "1", "2"})},
    };
    for (const auto& c : cases) ExpectLastReply(c.lines, c.last);
}

// OUT writes X and keeps it; OUTP writes X and drops it. Neither adds a line end, so "1 2 OUTP
// OUTP" gives 21, and the single newline comes at the end of the line. Infinities and NaN are not
// dropped: after "1 2 1 0 / OUTP" two more OUTP still show +1.#INF. OUTP on an empty stack shows
// -1.#UND and causes no stack fault.
TEST(Display, ShowAndDrop) {
    struct Case {
        std::vector<std::string> lines;
        std::vector<std::string> replies;
    };
    const std::vector<Case> cases = {
        {{"1 2 OUT", ""}, {"2\n", "2\n"}},
        {{"1 2 OUT OUT", ""}, {"22\n", "2\n"}},
        {{"1 2 OUT +", ""}, {"2\n", "3\n"}},
        {{"1 2 OUTP", ""}, {"2\n", "1\n"}},
        {{"1 2 OUTP OUTP", ""}, {"21\n", kUnd + "\n"}},
        {{"1 2 OUTPUT", ""}, {"2\n", "1\n"}},
        {{"FIX:2 1 1.5 OUTP", ""}, {"1.50\n", "1.00\n"}},
        {{"OUTP", "PRST"}, {kUnd + "\n", StackListing({kUnd, kUnd, kUnd, kUnd, kUnd, kUnd, kUnd, kUnd})}},
        {{"1 2 1 0 / OUTP", "OUTP OUTP"}, {"+1.#INF\n", "+1.#INF+1.#INF\n"}},
        {{"0 0 / OUTP", ""}, {"-1.#NaN\n", "-1.#NaN\n"}},
        {{"ENG:3 8 OUTP", ""}, {"8.000E+0000\n", kUnd + "\n"}},
        {{"HEX:0 1 OUTP", ""}, {"3F80_0000\n", kUnd + "\n"}},
        // HP mode: the drop replicates T
        {{"HPSTACK 1 2 3 4 OUTP PRST"}, {"4" + StackListing({"1", "1", "2", "3"})}},
        {{"HPSTACK 7 OUTP OUTP", ""}, {"70\n", "0\n"}},
    };
    for (const auto& c : cases) ExpectReplies(c.lines, c.replies);
}

// Formatting leaves a full stack intact.
TEST(Display, FullStackSurvivesEveryFormat) {
    // The expected texts run together because OUT and OUTP write no separator: OUT shows 8 and
    // keeps it, the first OUTP shows 8 again and drops it, the second shows 7, giving 887.
    const std::vector<DisplayCase> cases = {
        {"ALL", "887"},
        {"FIX:3", "8.0008.0007.000"},
        {"SCI:2", "8.00E+0008.00E+0007.00E+000"},
        {"ENG:3", "8.000E+00008.000E+00007.000E+0000"},
        {"HEX:0", "4100_00004100_000040E0_0000"},
        {"HEX:3", "4002_8000_0000_0000_00004002_8000_0000_0000_00004001_E000_0000_0000_0000"},
    };
    for (const auto& c : cases) {
        // All eight levels are in use when the format runs. If showing a value needed a free
        // level, the stack would overflow and the words for that fault would replace the numbers.
        // Two drops leave 1 to 6, hence two undefined rows at the top of the listing.
        const std::string line = "1 2 3 4 5 6 7 8 " + c.line + " OUT OUTP OUTP PRST";
        SCOPED_TRACE(line);
        Session s = RunLines({line});
        ASSERT_GE(s.replies.size(), 1u);
        EXPECT_EQ(s.replies[0], c.shown + StackListing({kUnd, kUnd, "1", "2", "3", "4", "5", "6"}));
    }
}

// A fault hides every value until it is cleared, but the line is still carried out in part: FIX:2
// given during the fault takes effect, so the 4 entered after CLST shows as 4.00. After a listing,
// HPSTACK still changes the mode, as the four rows show, but the fault stays.
TEST(Display, StackFaultPersistsUntilCleared) {
    struct Case {
        std::vector<std::string> lines;
        std::vector<std::string> replies;
    };
    const std::string und8 = StackListing({kUnd, kUnd, kUnd, kUnd, kUnd, kUnd, kUnd, kUnd});
    // During a fault each row of the listing shows the fault's word, with a plus sign for overflow
    // and a minus sign for underflow. Eight copies fit the 8-level listing; in HP mode there are
    // four rows.
    const std::vector<std::string> over(8, "+1.#FLW"), under(8, "-1.#FLW");
    const std::vector<Case> cases = {
        // a live fault lasts until CLST or HPSTACK
        {{"5 +", "3", "FIX:2 4", "CLST", "4"}, {"-1.#FLW\n", "-1.#FLW\n", "-1.#FLW\n", kUnd + "\n", "4.00\n"}},
        {{"5 +", "3", "HPSTACK"}, {"-1.#FLW\n", "-1.#FLW\n", "0\n"}},
        {{"1 2 3 4 5 6 7 8 9", "CLST 1"}, {"+1.#FLW\n", "1\n"}},
        {{"1 2 3 4 5 6 7 8 9 CLST 1"}, {"1\n"}},
        {{"5 + CLST PRST"}, {und8}},
        // once listed, only CLST forgets it
        {{"1 2 3 4 5 6 7 8 9 PRST", "", "HPSTACK", "CLST"},
         {StackListing(over), "+1.#FLW\n", "+1.#FLW\n", "0\n"}},
        {{"5 + PRST", "HPSTACK PRST", "CLST PRST"},
         {StackListing(under), StackListing({"-1.#FLW", "-1.#FLW", "-1.#FLW", "-1.#FLW"}),
          StackListing({"0", "0", "0", "0"})}},
        {{"5 +", "PRST", "CLST", "1 2 3 4 5 6 7 8 9 PRST"}, {"-1.#FLW\n", StackListing(under), kUnd + "\n", StackListing(over)}},
        // the listing keeps the direction it captured
        {{"5 + PRST", "CLST 1 2 3 4 5 6 7 8 9"}, {StackListing(under), "+1.#FLW\n"}},
        {{"5 + PRST", "HPSTACK 1 2 3 4 5 6 7 8 9"}, {StackListing(under), "-1.#FLW\n"}},
    };
    for (const auto& c : cases) ExpectReplies(c.lines, c.replies);
}

// Spanish, German and French write a decimal comma, and may group thousands. The cases cover both,
// with 2.5 for the point and 1234567 for the absence of separators.
TEST(Display, NumbersAreNotLocalised) {
    for (const char* locale : {"C.UTF-8", "es_ES.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8"}) {
        SCOPED_TRACE(locale);   // numbers look the same under every locale, Windows' included
        EXPECT_EQ(RunZuq({"5 2 /"}, "", locale).out, "2.5\n");
        EXPECT_EQ(RunZuq({"5 2 / FIX:2"}, "", locale).out, "2.50\n");
        EXPECT_EQ(RunZuq({"5 2 / SCI:1"}, "", locale).out, "2.5E+000\n");
        EXPECT_EQ(RunZuq({"2500 ENG:3"}, "", locale).out, "2.500E+0003\n");
        EXPECT_EQ(RunZuq({"1234567 FIX:0"}, "", locale).out, "1234567\n");
    }
}

// Engineering at the ends of the range: the tiniest values, normal and denormal, whose 10^k lies
// beyond the extended range; values just below a large power of ten, whose log10 rounds up to it.
TEST(Display, EngineeringAtTheEndsOfTheRange) {
    // The smallest value, 2^-16445, is about 3.645E-4951. Showing it as 364.5E-4953 takes a
    // scaling by 10^4953, while the extended range ends near 1.19E+4932, so one multiplication by
    // a single power can't do it. At the other end the stored 1E4000 is slightly below the true
    // power: ENG:17 therefore has one digit before the point, and ENG:3 rounds up to 10.00 without
    // gaining a digit.
    ExpectShownInBothModes({
        {"1E-4929 ENG:3", "1.000E-4929"},
        {"1E-4930 CHS ENG:3", "-100.0E-4932"},
        {"1E-4940 ENG:3", "10.00E-4941"},
        {"1E-4915 ENG:3", "100.0E-4917"},
        {kSmallest + " ENG:3", "364.5E-4953"},
        {kSmallest + " CHS ENG:0", "-365.E-4953"},
        {kSmallest + " ENG:8", "364.519953E-4953"},
        {"-16382 2^X ENG:3", "3.362E-4932"},   // the smallest normal
        {"1E-4928 ENG:3", "10.00E-4929"},
        {"1E4000 ENG:17", "9.99999999999999774E+3999"},
        {"1E4900 CHS ENG:17", "-9.99999999999999774E+4899"},
        {"1E4000 ENG:16", "10.000000000000002E+3999"},
        {kLargest + " ENG:3", "1.189E+4932"},
    });
}

// More digits before the point than ENG:n asks for: they are the value's own (the last of them
// had been one too high), and the rest of ENG:0 and ENG:1 shows as before.
TEST(Display, EngineeringWithMoreDigitsBeforeThePointThanAsked) {
    // With ENG:0 only one digit is asked for, but an exponent in steps of three can put up to
    // three before the point. All of them are then written and nothing after the point: 123.7
    // gives 124.E+0000, and 123000 with ENG:1 gives 123.E+0003.
    ExpectShownInBothModes({
        {"100 ENG:0", "100.E+0000"},
        {"200 ENG:0", "200.E+0000"},
        {"0.1 ENG:0", "100.E-0003"},
        {"123 ENG:0", "123.E+0000"},
        {"-123 ENG:0", "-123.E+0000"},
        {"500 ENG:0", "500.E+0000"},
        {"123.7 ENG:0", "124.E+0000"},
        {"10000 ENG:0", "10.E+0003"},
        {"12300 ENG:0", "12.E+0003"},
        {"0.1 ENG:1", "100.E-0003"},
        {"100000 ENG:1", "100.E+0003"},
        {"123000 ENG:1", "123.E+0003"},
        {"1E4000 ENG:0", "10.E+3999"},
        // as before
        {"5 ENG:0", "5.E+0000"},
        {"12.3 ENG:0", "12.E+0000"},
        {"12.7 ENG:0", "13.E+0000"},
        {"12700 ENG:0", "13.E+0003"},
        {"99.7 ENG:0", "100.E+0000"},
        {"999.4 ENG:0", "1.E+0003"},
        {"123 ENG:1", "123.E+0000"},
        {"123.5 ENG:1", "124.E+0000"},
        {"1230 ENG:1", "1.2E+0003"},
        {"0.123 ENG:1", "123.E-0003"},
    });
}

// ENG:0 to ENG:17 of values over the whole range show each value itself: a sign, one to three
// digits, the point, the digits asked for beyond those, an exponent that is a multiple of three,
// and a value within one unit of the last digit (and the 64-bit scaling's error) of X.
TEST(Display, EngineeringShowsTheValueAtEveryDigitCount) {
    const std::vector<std::string> values = {kSmallest, kSmallest + " CHS", "1E-4945", "1E-4940", "1E-4933",
                                             "1E-4930 CHS", "1E-4929", "1E-4915", "-16382 2^X", "1E-300",
                                             "0.1", "100", "-123", "99.7", "12300", "1E4000", "1E4900", kLargest};
    for (const std::string& value : values) {
        // The first line reads X back as its exact bits, to serve as the reference for the 18
        // formats. Each line starts with CLST because the session keeps its stack: 19 values left
        // behind would overflow the eight levels.
        std::vector<std::string> lines = {"CLST " + value + " HEX:3"};
        for (int n = 0; n <= 17; ++n) lines.push_back("CLST " + value + " ENG:" + std::to_string(n));
        Session s = RunLines(lines);
        ASSERT_EQ(s.replies.size(), lines.size() + 1) << value;
        long double x;
        ASSERT_TRUE(ParseHex3(Words(s.replies[0]).at(0), &x)) << value;
        for (int n = 0; n <= 17; ++n) {
            // Reply 0 belongs to the HEX:3 line, so the text for ENG:n is reply n + 1.
            const std::string shown = Words(s.replies[n + 1]).at(0);
            SCOPED_TRACE(value + " ENG:" + std::to_string(n) + " shows " + shown);
            // `sign` is 1 or 0 and doubles as the offset of the first digit. For "-364.5E-4953"
            // the point is at 4 and the E at 6, so there are 4 - 1 = 3 digits before the point and
            // 6 - 4 - 1 = 1 after it. Both positions must be found before they are subtracted, or
            // the unsigned results would be meaningless.
            const size_t sign = shown[0] == '-', point = shown.find('.'), e = shown.find('E');
            ASSERT_NE(point, std::string::npos);
            ASSERT_NE(e, std::string::npos);
            EXPECT_EQ(sign == 1, std::signbit(x));
            const size_t before = point - sign, after = e - point - 1;
            EXPECT_GE(before, 1u);
            EXPECT_LE(before, 3u);
            EXPECT_NE(shown[sign], '0');
            // Normally n + 1 digits in all; the larger count wins when the digits before the point
            // already exceed that, as in 100.E+0000 for ENG:0.
            EXPECT_EQ(before + after, std::max<size_t>(n + 1, before));
            const int exponent = std::stoi(shown.substr(e + 1));
            EXPECT_EQ(exponent % 3, 0);
            // compared as mantissas, since 1.19E+4932 is beyond the range
            const long double m = std::strtold(shown.substr(0, e).c_str(), nullptr);
            // The power is split in two so that neither factor leaves the range of long double.
            // For exponent -4953, -4953 / 2 is -2476, so x is multiplied by 10^2476 and then by
            // 10^2477; 10^4953 in one step would be infinite.
            const long double xm = x * std::pow(10.0L, -(exponent / 2)) * std::pow(10.0L, exponent / 2 - exponent);
            // The first term is one unit of the last digit shown. The relative term is needed for
            // long texts: with 15 decimals a unit is 1E-15, while the scaling error of a mantissa
            // near 364 may reach some 1E-13.
            EXPECT_LE(std::fabs(m - xm), std::pow(10.0L, -static_cast<int>(after)) + std::fabs(xm) * 1e-15L) << Describe(x);
        }
    }
}

// `digits` followed by zeros up to `length` integer digits, and ".00".
std::string FixedTwo(const std::string& digits, size_t length) {
    // `length` must not be below the number of digits, or the unsigned difference wraps. 17 digits
    // with length 4000 get 3983 zeros.
    return digits + std::string(length - digits.size(), '0') + ".00";
}

// Finite values beyond the double's range are written from their 80 bits by the rules of the
// double's formats: 17 significant digits, then zeros; exponents of four digits where needed.
TEST(Display, BeyondTheDoubleInEveryFormat) {
    // The entry with IN:0 stores a printf format in alpha register 0, and FMT:0 then writes X with
    // it; its lower-case e carries over to the output.
    const std::vector<std::string> formats = {"ALL", "FIX:2", "SCI:3", "SCI:16", "IN:0:\"%.3e\" FMT:0", "ENG:3",
                                              "HEX:0", "HEX:2"};
    // Each row needs exactly one text per format, in the same order, since the loop below indexes
    // `shown` by the format's position without a check. Adding a format means extending every row.
    const struct {
        std::string value;
        std::vector<std::string> shown;   // in the order of `formats`
    } values[] = {
        {"1E4000",
         {"1E+4000", FixedTwo("99999999999999980", 4000), "1.000E+4000", "9.9999999999999980E+3999", "1.000e+4000",
          "10.00E+3999", "7F80_0000", "7FF0_0000_0000_0000"}},
        {"1E4000 CHS",
         {"-1E+4000", "-" + FixedTwo("99999999999999980", 4000), "-1.000E+4000", "-9.9999999999999980E+3999",
          "-1.000e+4000", "-10.00E+3999", "FF80_0000", "FFF0_0000_0000_0000"}},
        {"1754 FACT",
         {"1.97926E+4930", FixedTwo("19792618901050101", 4931), "1.979E+4930", "1.9792618901050101E+4930",
          "1.979e+4930", "19.79E+4929", "7F80_0000", "7FF0_0000_0000_0000"}},
        {"1E-4000",
         {"1E-4000", "0.00", "1.000E-4000", "1.0000000000000002E-4000", "1.000e-4000", "100.0E-4002", "0000_0000",
          "0000_0000_0000_0000"}},
        {"1E-4000 CHS",
         {"-1E-4000", "-0.00", "-1.000E-4000", "-1.0000000000000002E-4000", "-1.000e-4000", "-100.0E-4002",
          "8000_0000", "8000_0000_0000_0000"}},
        {kLargest,
         {"1.18973E+4932", FixedTwo("11897314953572318", 4933), "1.190E+4932", "1.1897314953572318E+4932",
          "1.190e+4932", "1.189E+4932", "7F80_0000", "7FF0_0000_0000_0000"}},
        {kLargest + " CHS",
         {"-1.18973E+4932", "-" + FixedTwo("11897314953572318", 4933), "-1.190E+4932", "-1.1897314953572318E+4932",
          "-1.190e+4932", "-1.189E+4932", "FF80_0000", "FFF0_0000_0000_0000"}},
        {kSmallest,
         {"3.6452E-4951", "0.00", "3.645E-4951", "3.6451995318824746E-4951", "3.645e-4951", "364.5E-4953",
          "0000_0000", "0000_0000_0000_0000"}},
        {kSmallest + " CHS",
         {"-3.6452E-4951", "-0.00", "-3.645E-4951", "-3.6451995318824746E-4951", "-3.645e-4951", "-364.5E-4953",
          "8000_0000", "8000_0000_0000_0000"}},
        // the largest double as always, a value just above it from its own digits (its double is an infinity)
        {kLargestDouble,
         {"1.79769E+308", FixedTwo("17976931348623157", 309), "1.798E+308", "1.7976931348623157E+308", "1.798e+308",
          "179.7E+0306", "7F80_0000", "7FEF_FFFF_FFFF_FFFF"}},
        {kAboveLargestDouble,
         {"1.79769E+308", FixedTwo("17976931348623159", 309), "1.798E+308", "1.7976931348623159E+308", "1.798e+308",
          "179.7E+0306", "7F80_0000", "7FF0_0000_0000_0000"}},
        // the smallest normal double as always; below it the double is a denormal of fewer digits, or 0
        {kSmallestNormalDouble,
         {"2.22507E-308", "0.00", "2.225E-308", "2.2250738585072014E-308", "2.225e-308", "22.25E-0309", "0000_0000",
          "0010_0000_0000_0000"}},
        {kSmallestNormalDouble + " 3 /",
         {"7.41691E-309", "0.00", "7.417E-309", "7.4169128616906713E-309", "7.417e-309", "7.417E-0309", "0000_0000",
          "0005_5555_5555_5555"}},
        {"-1074 2^X 3 /",
         {"1.64689E-324", "0.00", "1.647E-324", "1.6468854861374885E-324", "1.647e-324", "1.646E-0324", "0000_0000",
          "0000_0000_0000_0000"}},
    };
    std::vector<DisplayCase> cases;
    for (const auto& v : values)
        for (size_t i = 0; i < formats.size(); ++i) cases.push_back({v.value + " " + formats[i], v.shown[i]});
    ExpectShownInBothModes(cases);
}

// OUT, OUTP and the PRST listing write these values the same way.
TEST(Display, BeyondTheDoubleShownListedAndDropped) {
    // The default six-digit texts, which the PRST rows use even when SCI:3 is active; only the
    // display of X on the next line then changes to 1.979E+4930.
    const std::string big = "1E+4000", tiny = "3.6452E-4951", fact = "1.97926E+4930";
    struct Case {
        std::vector<std::string> lines;
        std::vector<std::string> replies;
    };
    const std::vector<Case> cases = {
        {{"1E4000 OUT"}, {big + "\n"}},
        {{"1E4000 " + kSmallest + " OUTP", ""}, {tiny + "\n", big + "\n"}},
        {{"1754 FACT 1E4000 " + kSmallest + " PRST"}, {StackListing({kUnd, kUnd, kUnd, kUnd, kUnd, fact, big, tiny})}},
        {{"FIX:2 SCI:3 1754 FACT PRST", ""}, {StackListing({kUnd, kUnd, kUnd, kUnd, kUnd, kUnd, kUnd, fact}), "1.979E+4930\n"}},
        {{"HPSTACK 1754 FACT 1E4000 " + kSmallest + " OUT PRST"}, {tiny + StackListing({"0", fact, big, tiny})}},
        {{"HPSTACK 1E4000 1E-4000 CHS OUTP", ""}, {"-1E-4000\n", big + "\n"}},
    };
    for (const auto& c : cases) ExpectReplies(c.lines, c.replies);
}

// The same displays with glibc's printf of the long double as the oracle: exact and correctly
// rounded, and for these exponents with as many exponent digits.
TEST(Display, BeyondTheDoubleAsGlibcWritesTheLongDouble) {
    // The pairs must ask for the same digits, and for no more than 17: beyond that the calculator
    // pads with zeros while glibc goes on with exact digits. The bar in the last two formats makes
    // the padding from the field width visible.
    const struct {
        const char* format;      // the calculator's
        const char* longDouble;  // glibc's
    } formats[] = {{"ALL", "%LG"}, {"SCI:0", "%.0LE"}, {"SCI:9", "%.9LE"}, {"SCI:16", "%.16LE"},
                   {"IN:0:\"%+14.4e|\" FMT:0", "%+14.4Le|"}, {"IN:0:\"%-13g|\" FMT:0", "%-13Lg|"}};
    // The values need exponents of at least three digits, because glibc writes 1E+20 where the
    // calculator writes 1E+020. 7E308 and 1E-308 / 7 lie just outside the normal doubles, and
    // 2E-4932 is below the smallest normal extended value.
    for (const std::string& value : {std::string("1E4000"), std::string("1E-4000"), std::string("1754 FACT"),
                                     std::string("1E-4940"), std::string("3 1E-4935 * CHS"), kLargest, kSmallest,
                                     std::string("1E308 7 *"), std::string("1E-308 7 /"), std::string("2 1E4932 /")}) {
        long double x;
        // The operand is taken from the program's own bits and not from a C++ literal. The
        // calculator's 1E4000 is slightly below the true power, 9.9999999999999980E+3999 in 17
        // digits, so a literal would give a different expected text.
        ASSERT_TRUE(ParseHex3(Words(RunZuq({value + " HEX:3"}).out).at(0), &x)) << value;
        for (const auto& f : formats) {
            char expected[128];
            std::snprintf(expected, sizeof expected, f.longDouble, x);
            ExpectShown(value + " " + f.format, expected);
        }
    }
}

}  // namespace
}  // namespace zuq::test
