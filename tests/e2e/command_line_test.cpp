// The two ways of starting: an expression on the command line, the usage text, interactive mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_zuq.h"

namespace zuq::test {
namespace {

const std::string kUsage = UsageText();


std::string Joined(const std::vector<std::string>& args) {
    std::string s;
    for (auto& a : args) s += (s.empty() ? "" : " ") + a;
    return s;
}

struct CommandCase {
    std::vector<std::string> args;
    std::string out;
    int status;
};

TEST(CommandLine, Cases) {
    const std::vector<CommandCase> cases = {
        // usage, whatever follows the two characters
        {{"/?"}, kUsage, 0},
        {{"-?"}, kUsage, 0},
        {{"-?more"}, kUsage, 0},
        {{"/?", "2", "FOO"}, kUsage, 0},
        {{"", "/?"}, kUsage, 0},
        {{"?"}, ErrorReport(2, "?"), 2},
        {{"/"}, "-1.#FLW\n", 0},
        {{"/x"}, ErrorReport(3, "x"), 3},
        {{"-"}, "-1.#FLW\n", 0},
        {{"-5"}, "-5\n", 0},
        {{"-x"}, ErrorReport(1, "-x"), 1},
        // one expression, argv joined with blanks
        {{"4", "5", "+", "6", "7", "+", "/"}, "0.692308\n", 0},
        {{"4 5 + 6 7 + /"}, "0.692308\n", 0},
        {{"", "2", "\t3", "+"}, "5\n", 0},
        {{"2\t3\t+"}, "5\n", 0},
        {{"2", "FOO"}, ErrorReport(3, "FOO"), 3},
        {{"1", "OUT", "EXIT"}, "", 0},
        // a leading quote is skipped, the closing one ends the expression
        {{"\"4 5 + 6 7 + /\" FOO"}, "0.692308\n", 0},
        {{"\"2", "3", "+\"", "FOO", ".5"}, "5\n", 0},
        {{"\"2 3 +"}, "5\n", 0},
        {{"\"\""}, "-1.#UND\n", 0},
        {{"2 3 \"+ FOO"}, "3\n", 0},
        {{"2 3\"FOO"}, "3\n", 0},
        // the closing quote is no terminator for directives and their parameters
        {{"\"1 PRINT\""}, ErrorReport(7, "PRINT\""), 7},
        {{"\"1 FIX:2\""}, ErrorReport(6, ":2\""), 6},
        {{"HPSTACK", "1", "2", "3", "4", "+", "PRST"}, "\nT=  1\nZ=  1\nY=  2\nX=  7\n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("zuq " + Joined(c.args));
        auto r = RunZuq(c.args);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.status, c.status);
    }
}

// 221 bytes with CR LF line ends; the Linux texts name `zuq` where the program file would be
// ZUQ.exe (four bytes fewer), and lose the four CRs.
TEST(CommandLine, UsageIs213BytesWithoutCarriageReturns) {
    ZUQ_LINUX_ONLY();
    auto r = RunZuq({"/?"});
    EXPECT_EQ(r.out.size(), 213u);
    EXPECT_EQ(r.out.find('\r'), std::string::npos);
}

TEST(CommandLine, CapturedResultHasNoCarriageReturn) {
    auto r = RunZuq({"2", "3", "+"});
    EXPECT_EQ(r.out, "5\n");
    EXPECT_EQ(r.out.find('\r'), std::string::npos);
}

TEST(CommandLine, BlankArgumentsEnterInteractiveMode) {
    const std::vector<std::vector<std::string>> blanks = {{""}, {" "}, {"\t"}, {" ", "\t "}};
    for (const auto& args : blanks) {
        SCOPED_TRACE("zuq '" + Joined(args) + "'");
        auto idle = RunZuq(args);
        EXPECT_EQ(idle.out, kBanner + "\nZUQ: ");
        EXPECT_EQ(idle.status, 0);
        auto busy = RunZuq(args, "2 3 +\n");
        EXPECT_EQ(busy.out, kBanner + "\nZUQ: 5\n\nZUQ: ");
        EXPECT_EQ(busy.status, 0);
    }
}

TEST(CommandLine, NoArgumentsWritesBannerAndPromptEvenOnAPipe) {
    auto r = RunZuq({}, "4 5 + 6 7 + /\n");
    EXPECT_EQ(r.out, kBanner + "\nZUQ: 0.692308\n\nZUQ: ");
    EXPECT_EQ(r.status, 0);
}

}  // namespace
}  // namespace zuq::test
