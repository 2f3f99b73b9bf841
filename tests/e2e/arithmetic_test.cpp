// Arithmetic and rounding: + - * / MOD Y^X CHS ABS SIGN INT FRC RND 1/X X^2 SQRT FACT MAX MIN.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine_checks.h"
#include "run_zuq.h"

namespace zuq::test {
namespace {

struct Case {
    std::string line, shown;
};

TEST(Arithmetic, Values) {
    const std::vector<Case> cases = {
        {"7 2 -", "5"},
        {"7 2 /", "3.5"},
        {"1 0 / 1 0 / -", "-1.#NaN"},
        {"1 0 / 1 0 / CHS +", "-1.#NaN"},
        {"1 0 / 0 *", "-1.#NaN"},
        {"1 0 / 1 0 / /", "-1.#NaN"},
        {"-3 0 /", "-1.#INF"},
        {"3 0 CHS /", "-1.#INF"},
        // MOD
        {"17 5 MOD", "2"},
        {"-17 5 MOD", "-2"},
        {"17 -5 MOD", "2"},
        {"-17 -5 MOD", "-2"},
        {"5.5 2 MOD", "1.5"},
        {"3 5 MOD", "3"},
        {"5 0 MOD", "-1.#NaN"},
        {"1 0 / 5 MOD", "-1.#NaN"},
        {"5 1 0 / MOD", "5"},
        {"0 5 MOD", "0"},
        {"2 70 Y^X 3 MOD 3 MOD", "1"},
        // Y^X
        {"2 10 Y^X", "1024"},
        {"2 -1 Y^X", "0.5"},
        {"3 2 Y^X", "9"},
        {"10 3 Y^X", "1000"},
        {"2 0.5 Y^X", "1.41421"},
        {"-2 2 Y^X", "-1.#NaN"},
        {"-8 3 Y^X", "-1.#NaN"},
        {"0 2 Y^X", "-1.#NaN"},
        {"0 0 Y^X", "-1.#NaN"},
        {"1 0 / 2 Y^X", "-1.#NaN"},
        {"2 1 0 / Y^X", "-1.#NaN"},
        {"2 1 0 / CHS Y^X", "-1.#NaN"},
        {"2 20000 Y^X", "+1.#INF"},
        {"2 -20000 Y^X", "0"},
        // sign
        {"5 CHS", "-5"},
        {"0 CHS", "-0"},
        {"0 0 / CHS", "+1.#NaN"},
        {"1 0 / CHS", "-1.#INF"},
        {"-5 ABS", "5"},
        {"0 0 / ABS", "+1.#NaN"},
        {"1 0 / CHS ABS", "+1.#INF"},
        {"7.5 SIGN", "1"},
        {"-7.5 SIGN", "-1"},
        {"0 SIGN", "0"},
        {"0 CHS SIGN", "0"},
        {"1 0 / SIGN", "1"},
        {"1 0 / CHS SIGN", "-1"},
        {"0 0 / SIGN", "0"},
        // rounding
        {"-2.7 INT", "-2"},
        {"2.7 INT", "2"},
        {"-2.5 INT", "-2"},
        {"0.9 INT", "0"},
        {"1 0 / INT", "+1.#INF"},
        {"-2.75 FRC", "-0.75"},
        {"2.75 FRC", "0.75"},
        {"3 FRC", "0"},
        {"1 0 / FRC", "-1.#NaN"},
        {"2.5 RND", "2"},
        {"3.5 RND", "4"},
        {"-2.5 RND", "-2"},
        {"2.6 RND", "3"},
        {"-2.6 RND", "-3"},
        {"0.5 RND", "0"},
        {"1 0 / CHS RND", "-1.#INF"},
        // 1/X X^2 SQRT
        {"4 1/X", "0.25"},
        {"8 1/X 1/X", "8"},
        {"0 1/X", "+1.#INF"},
        {"0 CHS 1/X", "-1.#INF"},
        {"1 0 / 1/X", "0"},
        {"1 0 / CHS 1/X", "-0"},
        {"-3 X^2", "9"},
        {"1E3000 X^2", "+1.#INF"},
        {"1 0 / CHS X^2", "+1.#INF"},
        {"16 SQRT", "4"},
        {"-1 SQRT", "-1.#NaN"},
        {"1 0 / CHS SQRT", "-1.#NaN"},
        {"1 0 / SQRT", "+1.#INF"},
        {"0 CHS SQRT", "-0"},
        // FACT
        {"5.9 FACT", "120"},
        {"0 FACT", "1"},
        {"0.5 FACT", "1"},
        {"-0.5 FACT", "1"},
        {"0.99 CHS FACT", "1"},
        {"1 FACT", "1"},
        {"10 FACT", "3.6288E+006"},
        {"170 FACT", "7.25742E+306"},
        {"1755 FACT", "+1.#INF"},
        {"32767 FACT", "+1.#INF"},
        {"-1 FACT", "+1.#INF"},
        {"-2 FACT", "-1.#INF"},
        {"-3 FACT", "+1.#INF"},
        {"-2.5 FACT", "-1.#INF"},
        {"-32767 FACT", "+1.#INF"},
        {"-32768 FACT", "-1.#INF"},
        {"32768 FACT", "-1.#INF"},
        {"100000 FACT", "-1.#INF"},
        {"-100000 FACT", "-1.#INF"},
        {"1 0 / FACT", "-1.#INF"},
        {"1 0 / CHS FACT", "-1.#INF"},
        {"0 0 / FACT", "-1.#INF"},
        // MAX MIN
        {"3 5 MAX", "5"},
        {"5 3 MAX", "5"},
        {"3 5 MIN", "3"},
        {"5 3 MIN", "3"},
        {"-1 -2 MAX", "-1"},
        {"-1 -2 MIN", "-2"},
        {"3 0 0 / MAX", "3"},
        {"0 0 / 3 MAX", "-1.#NaN"},
        {"3 0 0 / MIN", "-1.#NaN"},
        {"0 0 / 3 MIN", "3"},
        {"1 0 / 5 MAX", "+1.#INF"},
        {"1 0 / CHS 5 MIN", "-1.#INF"},
    };
    for (const auto& mode : kBothModes)
        for (const auto& c : cases) ExpectShown(mode + c.line, c.shown);
}

TEST(Arithmetic, ExactBits) {
    const std::vector<Case> cases = {
        {"2 10 Y^X", "4009_8000_0000_0000_0000"},
        {"2 -1 Y^X", "3FFE_8000_0000_0000_0000"},
        {"4 0.5 Y^X", "4000_8000_0000_0000_0000"},
        {"2 -16440 Y^X", "0000_0000_0000_0000_0020"},
        {"-17 5 MOD", "C000_8000_0000_0000_0000"},
        {"0 CHS 5 MOD", "8000_0000_0000_0000_0000"},
        {"1 3 / 1 MOD", "3FFD_AAAA_AAAA_AAAA_AAAB"},
        {"0 CHS SIGN", "0000_0000_0000_0000_0000"},
        {"0 0 / SIGN", "0000_0000_0000_0000_0000"},
        {"-0.5 INT", "8000_0000_0000_0000_0000"},
        {"-0.4 RND", "8000_0000_0000_0000_0000"},
        {"0.4 RND", "0000_0000_0000_0000_0000"},
        {"-3 FRC", "0000_0000_0000_0000_0000"},
        {"-2.75 FRC", "BFFE_C000_0000_0000_0000"},
        {"1 3 / FRC", "3FFD_AAAA_AAAA_AAAA_AAAB"},
        // 2^62 + 1.5 uses all 64 bits of the significand
        {"2 62 Y^X 1.5 +", "403D_8000_0000_0000_0003"},
        {"2 62 Y^X 1.5 + INT", "403D_8000_0000_0000_0002"},
        {"2 62 Y^X 1.5 + RND", "403D_8000_0000_0000_0004"},
        {"2 62 Y^X 1.5 + FRC", "3FFE_8000_0000_0000_0000"},
        {"2 62 Y^X 1.5 + CHS INT", "C03D_8000_0000_0000_0002"},
        {"2 62 Y^X 0.5 + RND", "403D_8000_0000_0000_0000"},
        {"3 1/X", "3FFD_AAAA_AAAA_AAAA_AAAB"},
        {"1 0 / CHS 1/X", "8000_0000_0000_0000_0000"},
        {"2 SQRT", "3FFF_B504_F333_F9DE_6484"},
        {"0 CHS SQRT", "8000_0000_0000_0000_0000"},
        {"3 X^2", "4002_9000_0000_0000_0000"},
        {"25 FACT", "4052_CD4A_0619_FB09_07BC"},
        {"26 FACT", "4057_A6CC_24F5_1BF7_5649"},
        {"1754 FACT", "7FF9_8848_A762_9507_CC67"},
        {"0 0 / CHS", "7FFF_C000_0000_0000_0000"},
        {"0 0 / ABS", "7FFF_C000_0000_0000_0000"},
        // equal operands: MAX keeps X, MIN keeps Y
        {"0 0 CHS MAX", "8000_0000_0000_0000_0000"},
        {"0 0 CHS MIN", "0000_0000_0000_0000_0000"},
        {"0 CHS 0 MAX", "0000_0000_0000_0000_0000"},
        {"0 CHS 0 MIN", "8000_0000_0000_0000_0000"},
        // unordered: MAX keeps Y, MIN keeps X
        {"0 0 / 0 0 / ABS MAX", "FFFF_C000_0000_0000_0000"},
        {"0 0 / 0 0 / ABS MIN", "7FFF_C000_0000_0000_0000"},
        {"3 0 0 / ABS MAX", "4000_C000_0000_0000_0000"},
        {"0 0 / ABS 3 MAX", "7FFF_C000_0000_0000_0000"},
        {"3 0 0 / ABS MIN", "7FFF_C000_0000_0000_0000"},
        {"0 0 / ABS 3 MIN", "4000_C000_0000_0000_0000"},
    };
    for (const auto& mode : kBothModes)
        for (const auto& c : cases) ExpectShown(mode + c.line + " HEX:3", c.shown);
}

// Products largest factor first, exact up to 25!.
TEST(Arithmetic, FactorialsAreExact) {
    unsigned __int128 f = 1;
    for (int n = 0; n <= 25; ++n) {
        if (n > 0) f *= static_cast<unsigned>(n);
        const std::string line = std::to_string(n) + " FACT";
        ExpectNear(line, static_cast<long double>(f), 0);
    }
}

// One FPREM only reduces a dividend 2^69 times the divisor partially.
// FACT declares no temporary register, so outside its range too (a negative n, X of 32768 or more,
// an infinity, a NaN) a full stack keeps its seven other values and X becomes the infinity.
TEST(Arithmetic, FactorialOutOfRangeOnAFullStack) {
    const std::string below = "0 0 0 0 0 0 7 ";
    const std::vector<Case> cases = {
        {below + "-1 FACT", "+1.#INF"},
        {below + "-2 FACT", "-1.#INF"},
        {below + "40000 FACT", "-1.#INF"},
        {below + "1E5000 FACT", "-1.#INF"},
        {below + "1E5000 CHS FACT", "-1.#INF"},
        {"0 0 / " + below + "RUP FACT", "-1.#INF"},   // the NaN rolled up into X
    };
    for (const Case& c : cases) {
        const std::string line = c.line + " PRST";
        EXPECT_EQ(RunZuq({line}).out, StackListing({"0", "0", "0", "0", "0", "0", "7", c.shown})) << "line: " << line;
    }
}

TEST(Arithmetic, PartialRemainder) {
    for (const auto& mode : kBothModes) {
        const std::string line = mode + "2 70 Y^X 3 MOD";
        const std::string shown = RunZuq({line + " HEX:3"}).out;
        long double r;
        ASSERT_TRUE(ParseHex3(shown.substr(0, shown.size() - 1), &r)) << "line: " << line << "\nshown: " << shown;
        EXPECT_GT(r, 3) << "line: " << line << "\nactual: " << Describe(r);
        EXPECT_LT(r, 1.2e21L) << "line: " << line << "\nactual: " << Describe(r);
        EXPECT_EQ(std::fmod(r, 3.0L), 1) << "line: " << line << "\nactual: " << Describe(r);
    }
}

TEST(Arithmetic, HpStackAndLastx) {
    struct Row {
        std::string args, kw, result, lastx;
    };
    const std::vector<Row> rows = {
        {"7 2", "+", "9", "2"},
        {"7 2", "-", "5", "2"},
        {"7 2", "*", "14", "2"},
        {"7 2", "/", "3.5", "2"},
        {"17 5", "MOD", "2", "5"},
        {"2 10", "Y^X", "1024", "10"},
        {"3 5", "MAX", "5", "5"},
        {"3 5", "MIN", "3", "5"},
        {"-2.5", "ABS", "2.5", "-2.5"},
        {"-2.5", "SIGN", "-1", "-2.5"},
        {"-2.7", "INT", "-2", "-2.7"},
        {"-2.75", "FRC", "-0.75", "-2.75"},
        {"3.5", "RND", "4", "3.5"},
        {"4", "1/X", "0.25", "4"},
        {"3", "X^2", "9", "3"},
        {"16", "SQRT", "4", "16"},
        {"5", "FACT", "120", "5"},
    };
    for (const auto& r : rows) ExpectLastx("", r.args, r.kw, r.result, r.lastx);

    // CHS takes no LASTx copy
    EXPECT_EQ(RunZuq({"HPSTACK 11 12 13 4 CHS LASTx PRST"}).out, StackListing({"12", "13", "-4", "0"}));
    EXPECT_EQ(RunZuq({"HPSTACK 1 2 17 5 MOD PRST"}).out, StackListing({"1", "1", "2", "2"}));
    EXPECT_EQ(RunZuq({"HPSTACK 1 2 3 4 MAX MIN PRST"}).out, StackListing({"1", "1", "1", "2"}));
}

TEST(Arithmetic, TemporariesOnAFullStack) {
    struct Row {
        std::string args, kw;
        int temps;
    };
    const std::vector<Row> rows = {
        {"7 2", "+", 0},     {"7 2", "-", 0},        {"7 2", "*", 0},     {"7 2", "/", 0},
        {"17 5", "MOD", 0},  {"2 10", "Y^X", 0},     {"3 5", "MAX", 0},   {"3 5", "MIN", 0},
        {"-2.5", "CHS", 0},  {"-2.5", "ABS", 0},     {"-2.5", "SIGN", 0}, {"-2.7", "INT", 0},
        {"-2.75", "FRC", 1}, {"3.5", "RND", 0},      {"4", "1/X", 0},     {"3", "X^2", 0},
        {"16", "SQRT", 0},   {"5", "FACT", 0},       {"0", "FACT", 0},
    };
    for (const auto& r : rows) ExpectTemporaries("", r.args, r.kw, r.temps);
}

}  // namespace
}  // namespace zuq::test
