// Rejected lines: message, offending text, exit status, and nothing of the line run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_checks.h"
#include "run_zuq.h"

namespace zuq::test {
namespace {

struct ErrorCase {
    std::string line;
    int number;
    std::string text;   // offending text, raw bytes
};

// Tokens before the bad one would change the stack, the format, the mode or the output if they ran.
const std::vector<ErrorCase> kCases = {
    // 1: number literals and what follows them
    {"1 2 + 5x", 1, "5x"},
    {"1 2 -X", 1, "-X"},
    {"3 4+", 1, "4+"},
    {"5:", 1, "5:"},
    {"1 2 --5", 1, "--"},
    {"1..2", 1, "1.."},
    {"0.5.5", 1, "0.5."},
    {"-.5", 1, "-."},
    {"08", 1, "08"},
    {"00.5", 1, "00.5"},
    {"0x1F.5", 1, "0x1F.5"},
    {"0x", 1, "0x"},
    {"0xG", 1, "0xG"},
    {"0x 1", 1, "0x "},
    {"1E", 1, "1E"},
    {"1E+", 1, "1E+"},
    {"1E+ 2", 1, "1E+ "},
    {"1Ex", 1, "1Ex"},
    {"1e5.5", 1, "1e5."},
    {"0x1F.E1x", 1, "0x1F.E1x"},
    {"1000000000000000000", 1, "1000000000000000000"},
    {"12345678901234567890", 1, "1234567890123456789"},
    {"0x123456789ABCDEF01", 1, "0x123456789ABCDEF01"},
    {"0x123456789ABCDEF012", 1, "0x123456789ABCDEF01"},
    {"01000000000000000000000", 1, "01000000000000000000000"},
    // 2: no digit, letter or operator first
    {"1 2 + .5", 2, "."},
    {"#", 2, "#"},
    {"2 3 ,", 2, ","},
    {"ENG:1 :2", 2, ":"},
    {"2 3 ?", 2, "?"},
    {"1 \xA4", 2, "\xA4"},
    // 3: unknown keys, the whole token as written
    {"FOO", 3, "FOO"},
    {"1 2 foo:1", 3, "foo"},
    {"1/2", 3, "1/2"},
    {"2^3", 3, "2^3"},
    {"ALLX", 3, "ALLX"},
    {"FIXED:2", 3, "FIXED"},
    {"CLST FOO .5", 3, "FOO"},
    // 4: a ':' after a keyword without parameters
    {"ALL:2", 4, "ALL"},
    {"1 prst:", 4, "prst"},
    {"HPSTACK:1", 4, "HPSTACK"},
    {"CLSTACK:x", 4, "CLSTACK"},
    {"EXIT:0", 4, "EXIT"},
    // 5: missing closing delimiter
    {"FIX:'a", 5, ":'a"},
    {"FIX:'ab'", 5, ":'ab"},
    {"FIX:'", 5, ":'"},
    {"TAB:\"abc", 5, ":\"abc"},
    {"PRINT:\"a\\\"", 5, ":\"a\\\""},
    // 6: malformed parameters and values out of range
    {"FIX:*3", 6, ":*3"},
    {"FIX:/3", 6, ":/3"},
    {"FIX:*3:4", 6, ":*3"},
    {"FIX:0x", 6, ":0x"},
    {"FIX:0xG", 6, ":0xG"},
    {"FIX:", 6, ":"},
    {"FIX::2", 6, "::"},
    {"FIX:4x", 6, ":4x"},
    {"FIX:-", 6, ":-"},
    {"FIX:+a", 6, ":+a"},
    {"FIX:1:2x", 6, ":2x"},
    {"FIX:'a'x", 6, ":'a'x"},
    {"FIX:4\"", 6, ":4\""},
    {"HEX:1", 6, "HEX:1"},
    {"HEX:4", 6, "HEX:4"},
    {"HEX:258", 6, "HEX:258"},
    {"HEX:0x4", 6, "HEX:0x4"},
    {"FMT:24", 6, "FMT:24"},
    {"FMT:0x18", 6, "FMT:0x18"},
    {"TAB:0x10000", 6, "TAB:0x10000"},
    {"TAB:65536", 6, "TAB:65536"},
    // 7: wrong count or kind of parameters
    {"FIX:4:5:6:7", 7, "FIX:4:5:6:"},
    {"TAB:1:2:3:4", 7, "TAB:1:2:3:"},
    {"FIX", 7, "FIX"},
    {"fix:-2", 7, "fix:-2"},
    {"FIX:'a'", 7, "FIX:'a'"},
    {"FIX:1:2", 7, "FIX:1:2"},
    {"FIX:\"4\"", 7, "FIX:\"4\""},
    {"FIX:' '", 7, "FIX:' '"},
    {"FIX:':'", 7, "FIX:':'"},
    {"FIX:'''", 7, "FIX:'''"},
    {"FIX:+3", 7, "FIX:+3"},
    // strings are decoded in place, in the line itself
    {"FIX:\"a\\\"b\"", 7, "FIX:\"a\"b\"\""},
    {"TAB:\"x\\qy\"", 7, "TAB:\"xqy\"\""},
    {"TAB:\"a\\tb\" 1", 7, "TAB:\"a\tb\"\""},
    {"SCI", 7, "SCI"},
    {"ENG:+3", 7, "ENG:+3"},
    {"HEX", 7, "HEX"},
    {"HEX:0:1", 7, "HEX:0:1"},
    {"FMT:'a'", 7, "FMT:'a'"},
    {"PRINT:'x'", 7, "PRINT:'x'"},
    {"PRINT:\"x\"", 7, "PRINT:\"x\""},
    {"PRINT:1:2", 7, "PRINT:1:2"},
    {"PRINT:-1", 7, "PRINT:-1"},
    {"TAB:'x'", 7, "TAB:'x'"},
    {"TAB:+3", 7, "TAB:+3"},
    {"TAB:1:2:3", 7, "TAB:1:2:3"},
    {"PRINT\"", 7, "PRINT\""},
    {"FIX:3 FIX", 7, "FIX"},
    // lines that would act on the session if any of them ran
    {"HPSTACK FOO", 3, "FOO"},
    {"CLST FOO", 3, "FOO"},
    {"EXIT FOO", 3, "FOO"},
    {"HELP FOO", 3, "FOO"},
    {"1 OUT FOO", 3, "FOO"},
    {"1 OUTP FOO", 3, "FOO"},
    {"PRST FOO", 3, "FOO"},
    {"1 PRINT FOO", 3, "FOO"},
    {"TAB FOO", 3, "FOO"},
    {"FIX:3 SCI:2 ENG:3 HEX:3 FOO", 3, "FOO"},
    // only the first error is reported
    {"FOO .5", 3, "FOO"},
    {".5 FOO", 2, "."},
};

std::string Expected(const ErrorCase& c) { return ErrorReport(c.number, c.text); }

TEST(Errors, CommandLineWritesMessageAndEndsWithItsNumber) {
    for (const auto& c : kCases) {
        if (!SurvivesTheCommandLine(c.line)) continue;   // Windows: a line at the prompt has them (RejectedLineRunsNothing)
        SCOPED_TRACE("zuq " + c.line);
        auto r = RunZuq({c.line});
        EXPECT_EQ(r.out, Expected(c));
        EXPECT_EQ(r.status, c.number);
    }
}

const std::string kListing8 =
    "\nD=  -1.#UND\nC=  -1.#UND\nB=  -1.#UND\nA=  -1.#UND\nT=  -1.#UND\nZ=  -1.#UND\nY=  -1.#UND\nX=  7.5\n";
const std::string kListingHp = "\nT=  0\nZ=  0\nY=  0\nX=  7.5\n";

// The rejected line leaves stack, format, mode and exit handling as they were.
TEST(Errors, RejectedLineRunsNothing) {
    for (bool hp : {false, true}) {
        for (const auto& c : kCases) {
            SCOPED_TRACE(std::string(hp ? "HP mode: " : "8-level: ") + c.line);
            std::vector<std::string> lines;
            if (hp) lines.push_back("HPSTACK");
            lines.insert(lines.end(), {"7.5", c.line, "", "PRST"});
            Session s = RunLines(lines);
            const size_t at = hp ? 2 : 1;
            ASSERT_EQ(s.replies.size(), at + 4);
            const std::string prompt = hp ? "\nZUQ\\HP: " : "\nZUQ: ";
            EXPECT_EQ(s.replies[at], Expected(c));
            EXPECT_EQ(s.prompts[at + 1], prompt);
            EXPECT_EQ(s.replies[at + 1], "7.5\n");
            EXPECT_EQ(s.replies[at + 2], hp ? kListingHp : kListing8);
            EXPECT_EQ(s.status, c.number);
        }
    }
}

// A CR inside the line: only a command line keeps it.
TEST(Errors, CarriageReturnInsideTheLine) {
    const std::vector<ErrorCase> cases = {
        {"FIX:\"ab\rcd\"", 5, ":\"ab\r"},
        {"FIX:2\r", 6, ":2\r"},
        {"TAB\r", 3, "TAB\r"},
        {"1 \r", 2, "\r"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("zuq " + c.line);
        auto r = RunZuq({c.line});
        EXPECT_EQ(r.out, Expected(c));
        EXPECT_EQ(r.status, c.number);
    }
}

TEST(Errors, ExitStatusIsTheLastErrorAndIsNeverReset) {
    struct Case {
        std::vector<std::string> lines;
        int status;
    };
    const std::vector<Case> cases = {
        {{"2 3 +"}, 0},
        {{"FOO", "2 3 +"}, 3},
        {{"FOO", "2 3 +", "CLST", "HPSTACK", ""}, 3},
        {{"FOO", ".5", "1"}, 2},
        {{"FIX:", "FOO", "1 2 +"}, 3},
        {{"FOO", "1", "EXIT"}, 3},
        {{"FIX:4:5:6:7", "EXIT", "FOO"}, 7},
        {{"0x", "2 3 +", "EXIT"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Trace(c.lines));
        Session s = RunLines(c.lines);
        EXPECT_EQ(s.status, c.status);
    }
}

TEST(Errors, LinesAfterARejectedFirstLineRunNormally) {
    Session s = RunLines({"FOO", "2 3 +", "4 *", "PRST"});
    ASSERT_EQ(s.replies.size(), 5u);
    EXPECT_EQ(s.replies[0], ErrorReport(3, "FOO"));
    EXPECT_EQ(s.replies[1], "5\n");
    EXPECT_EQ(s.replies[2], "20\n");
    EXPECT_EQ(s.replies[3],
              "\nD=  -1.#UND\nC=  -1.#UND\nB=  -1.#UND\nA=  -1.#UND\nT=  -1.#UND\nZ=  -1.#UND\nY=  -1.#UND\nX=  20\n");
    EXPECT_EQ(s.status, 3);
}

TEST(Errors, MessagesAreTranscodedUnderAUtf8Locale) {
    ZUQ_LINUX_ONLY();
    const std::vector<ErrorCase> cases = {
        {"5x", 1, "5x"},      {".5", 2, "."},     {"FOO", 3, "FOO"}, {"ALL:1", 4, "ALL"},
        {"FIX:'a", 5, ":'a"}, {"HEX:1", 6, "HEX:1"}, {"FIX", 7, "FIX"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        auto r = RunZuq({c.line}, "", "C.UTF-8");
        EXPECT_EQ(r.out, ErrorReport(c.number, c.text, true));
        EXPECT_EQ(r.status, c.number);
    }
}

}  // namespace
}  // namespace zuq::test
