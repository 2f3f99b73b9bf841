// The 8-level register stack, the HP emulation, HPSTACK and CLST, with + - * /.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_checks.h"
#include "run_zuq.h"

namespace zuq::test {
namespace {

const std::string kPlain = "\nZUQ: ";
const std::string kHp = "\nZUQ\\HP: ";
const std::string& kUnd = kUndefined;

TEST(Stack, ArithmeticAgreesInBothModes) {
    struct Case {
        std::string line, shown;
    };
    const std::vector<Case> cases = {
        {"2 3 +", "5"},
        {"7 2 -", "5"},
        {"2 7 -", "-5"},
        {"3 4 *", "12"},
        {"7 2 /", "3.5"},
        {"2 3 * 4 *", "24"},
        {"10 3 -2 * -", "16"},
        {"1 3 /", "0.333333"},
        {"1 2 3 4 + + +", "10"},
        {"4 5 + 6 7 + /", "0.692308"},
        {"2 3 / HEX:3", "3FFE_AAAA_AAAA_AAAA_AAAB"},
        {"1 3 / 3 * HEX:3", "3FFF_8000_0000_0000_0000"},
        {"0.1 0.2 + HEX:3", "3FFD_9999_9999_9999_9C00"},
        {"0.1 0.2 + HEX:2", "3FD3_3333_3333_3334"},
        {"0.1 0.2 +", "0.3"},
        {"1E4000 1E-4000 *", "1"},
        {"0 5 -", "-5"},
        {"1 0 /", "+1.#INF"},
    };
    for (const char* mode : {"", "HPSTACK "}) {
        for (const auto& c : cases) {
            const std::string line = mode + c.line;
            SCOPED_TRACE(line);
            auto r = RunZuq({line});
            EXPECT_EQ(r.out, c.shown + "\n");
            EXPECT_EQ(r.status, 0);
        }
    }
}

TEST(Stack, Listings) {
    struct Case {
        std::string line, listing;
    };
    const std::vector<Case> cases = {
        {"1 2 3 4 + PRST", StackListing({kUnd, kUnd, kUnd, kUnd, kUnd, "1", "2", "7"})},
        {"1 2 3 4 5 6 7 8 + PRST", StackListing({kUnd, "1", "2", "3", "4", "5", "6", "15"})},
        {"1 2 3 4 5 6 7 8 9 PRST", StackListing(std::vector<std::string>(8, "+1.#FLW"))},
        {"5 + PRST", StackListing(std::vector<std::string>(8, "-1.#FLW"))},
        {"1 2 3 4 + + + + PRST", StackListing(std::vector<std::string>(8, "-1.#FLW"))},
        // HP mode: X, Y, Z, T with lift and drop
        {"HPSTACK 1 2 3 4 5 PRST", StackListing({"2", "3", "4", "5"})},
        {"HPSTACK 1 2 3 4 5 6 7 8 9 10 PRST", StackListing({"7", "8", "9", "10"})},
        {"HPSTACK 1 2 3 4 + PRST", StackListing({"1", "1", "2", "7"})},
        {"HPSTACK 1 2 3 4 - PRST", StackListing({"1", "1", "2", "-1"})},
        {"HPSTACK 1 2 3 4 * PRST", StackListing({"1", "1", "2", "12"})},
        {"HPSTACK 1 2 3 4 / PRST", StackListing({"1", "1", "2", "0.75"})},
        {"HPSTACK 1 2 3 4 + + PRST", StackListing({"1", "1", "1", "9"})},
        {"HPSTACK 1 2 3 4 + + + + PRST", StackListing({"1", "1", "1", "11"})},
        {"HPSTACK 5 + PRST", StackListing({"0", "0", "0", "5"})},
        {"HPSTACK + PRST", StackListing({"0", "0", "0", "0"})},
        {"HPSTACK 1 2 3 4 5 6 7 8 9 10 + + + + + + PRST", StackListing({"7", "7", "7", "55"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        auto r = RunZuq({c.line});
        EXPECT_EQ(r.out, c.listing);
        EXPECT_EQ(r.status, 0);
    }
}

TEST(Stack, HpstackSwitchesForTheRestOfTheLine) {
    Session s = RunLines({"1 2 HPSTACK 3", "PRST", "HPSTACK", "PRST", "1 2"});
    ASSERT_EQ(s.replies.size(), 6u);
    EXPECT_EQ(s.prompts[0], kPlain);
    EXPECT_EQ(s.replies[0], "3\n");
    EXPECT_EQ(s.prompts[1], kHp);
    EXPECT_EQ(s.replies[1], StackListing({"0", "0", "0", "3"}));
    EXPECT_EQ(s.prompts[2], kHp);
    EXPECT_EQ(s.replies[2], kUnd + "\n");
    EXPECT_EQ(s.prompts[3], kPlain);
    EXPECT_EQ(s.replies[3], StackListing(std::vector<std::string>(8, kUnd)));
    EXPECT_EQ(s.prompts[4], kPlain);
    EXPECT_EQ(s.replies[4], "2\n");
    EXPECT_EQ(s.prompts[5], kPlain);
}

TEST(Stack, PromptFollowsTheMode) {
    struct Case {
        std::vector<std::string> lines;
        std::vector<std::string> replies;
        std::string lastPrompt;
    };
    const std::vector<Case> cases = {
        {{"HPSTACKING"}, {"0\n"}, kHp},
        {{"hpst"}, {"0\n"}, kHp},
        {{"HpSt 1 2 +"}, {"3\n"}, kHp},
        {{"HPSTACK HPSTACK"}, {kUnd + "\n"}, kPlain},
        {{"HPSTACK", "hpstack"}, {"0\n", kUnd + "\n"}, kPlain},
        {{"HPSTACK", "", "1 2 3 4 5", "+", ""}, {"0\n", "0\n", "5\n", "9\n", "9\n"}, kHp},
        {{"HPSTACK", "CLST", "PRST"}, {"0\n", "0\n", StackListing({"0", "0", "0", "0"})}, kHp},
        {{"HPSTACK 1 2 3", "CLSTACK", "PRST"}, {"3\n", "0\n", StackListing({"0", "0", "0", "0"})}, kHp},
        {{"1 2 3", "CLST", "PRST"}, {"3\n", kUnd + "\n", StackListing(std::vector<std::string>(8, kUnd))}, kPlain},
        {{"1 2 3 CLST 4", "PrSt"}, {"4\n", StackListing({kUnd, kUnd, kUnd, kUnd, kUnd, kUnd, kUnd, "4"})}, kPlain},
        {{"HPSTACK 1 2 3 CLST 4", "prst"}, {"4\n", StackListing({"0", "0", "0", "4"})}, kHp},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Trace(c.lines));
        Session s = ExpectReplies(c.lines, c.replies);
        EXPECT_EQ(s.prompts.back(), c.lastPrompt);
        EXPECT_EQ(s.prompts.front(), kPlain);
    }
}

TEST(Stack, StackCarriesOverBetweenLines) {
    for (const char* mode : {"CLST", "HPSTACK"}) {
        SCOPED_TRACE(mode);
        Session s = RunLines({mode, "6", "7", "*", "2 -", "OUT 4 /"});
        ASSERT_EQ(s.replies.size(), 7u);
        EXPECT_EQ(s.replies[1], "6\n");
        EXPECT_EQ(s.replies[2], "7\n");
        EXPECT_EQ(s.replies[3], "42\n");
        EXPECT_EQ(s.replies[4], "40\n");
        EXPECT_EQ(s.replies[5], "40\n");
        EXPECT_EQ(s.replies[6], "");
    }
}

// Seven values carried from line to line while X is shown in every format between them, and a
// line whose literal is scaled on the x87 at compile time: every value is still there.
TEST(Stack, ValuesCarryOverWhateverTheDisplayDid) {
    const char* const kBetween[] = {"FIX:3", "SCI:2", "ENG:2", "ALL", "HEX:3", "FMT:0", "1E-4000 DROP", "CLX 7"};
    for (const char* between : kBetween) {
        SCOPED_TRACE(between);
        Session s = RunLines({"1 2 3 4 5 6 7", between, "1E-300 DROP + + + + + + ALL"});
        ASSERT_EQ(s.replies.size(), 4u);
        EXPECT_EQ(s.replies[2], "28\n");
    }
}

}  // namespace
}  // namespace zuq::test
