// RAN#: range and granularity of the values, stack lift and overflow, refused parameters.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine_checks.h"
#include "run_zuq.h"

namespace zuq::test {
namespace {

// v * 2^bits is an integer.
bool MultipleOfPowerOfTwo(long double v, int bits) {
    const long double scaled = std::ldexp(v, bits);
    return scaled == std::trunc(scaled);
}

// The 64-bit significand of a HEX:3 text.
uint64_t Significand(const std::string& hex) {
    std::string digits;
    for (size_t i = 5; i < hex.size(); ++i)
        if (hex[i] != '_') digits += hex[i];
    return std::stoull(digits, nullptr, 16);
}

// The top `count` levels after `line`, X first, as values.
std::vector<long double> Draws(const std::string& line, int count) {
    std::vector<long double> values;
    for (const auto& hex : HexLevels(line, count)) {
        long double v;
        EXPECT_TRUE(ParseHex3(hex, &v)) << "line: " << line << "\nshown: " << hex;
        values.push_back(v);
    }
    EXPECT_EQ(values.size(), static_cast<size_t>(count)) << "line: " << line;
    return values;
}

// k / 2^32 with k a 32-bit value: exact at 64-bit and 53-bit precision, under any rounding.
TEST(Random, RangeAndGranularity) {
    const std::vector<std::string> prefixes = {
        "", "HPSTACK ", "1 2 3 4 5 6 7 ", "FPUP:2 ", "FPUR:1 ", "FPUR:2 ", "FPUR:3 ", "HPSTACK FPUP:2 FPUR:2 ",
    };
    for (const auto& p : prefixes) {
        const std::string line = p + "RAN#";
        for (long double v : Draws(line, 1)) {
            EXPECT_GE(v, 0.0L) << "line: " << line << "\nvalue: " << Describe(v);
            EXPECT_LT(v, 1.0L) << "line: " << line << "\nvalue: " << Describe(v);
            EXPECT_TRUE(MultipleOfPowerOfTwo(v, 32)) << "line: " << line << "\nvalue: " << Describe(v);
        }
    }
}

// 32 random bits, not rand's 15: four values that are all multiples of 2^-15 have odds of 2^-68.
TEST(Random, FinerThanFifteenBits) {
    const std::string line = "RAN# RAN# RAN# RAN#";
    const auto v = Draws(line, 4);
    bool finer = false;
    for (long double x : v) finer = finer || !MultipleOfPowerOfTwo(x, 15);
    EXPECT_TRUE(finer) << "line: " << line;
}

// 24-bit precision rounds the quotient: at most 24 significant bits, and 1.0 can come out.
TEST(Random, TwentyFourBitPrecision) {
    for (const std::string line : {"FPUP:0 RAN#", "FPUP:0 FPUR:2 RAN#", "HPSTACK FPUP:0 RAN#"}) {
        const auto shown = HexLevels(line, 1);
        ASSERT_EQ(shown.size(), 1u) << "line: " << line;
        long double v;
        ASSERT_TRUE(ParseHex3(shown[0], &v)) << "line: " << line << "\nshown: " << shown[0];
        EXPECT_GE(v, 0.0L) << "line: " << line << "\nshown: " << shown[0];
        EXPECT_LE(v, 1.0L) << "line: " << line << "\nshown: " << shown[0];
        EXPECT_EQ(Significand(shown[0]) & ((uint64_t{1} << 40) - 1), 0u) << "line: " << line << "\nshown: " << shown[0];
    }
}

// Equal draws have odds of 2^-32.
TEST(Random, DrawsDiffer) {
    const auto two = HexLevels("RAN# RAN#", 2);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_NE(two[0], two[1]) << "line: RAN# RAN#";

    const auto first = RunZuq({"RAN# HEX:3"}).out, second = RunZuq({"RAN# HEX:3"}).out;
    EXPECT_NE(first, second) << "two runs of: RAN# HEX:3";

    Session s = RunLines({"HEX:3 RAN#", "RAN#"});
    ASSERT_EQ(s.replies.size(), 3u);
    EXPECT_NE(s.replies[0], s.replies[1]) << "lines: [HEX:3 RAN#] [RAN#]";
}

// The listed X is a %G text of a value in [0, 1).
void ExpectRandomText(const std::string& line, const std::string& text) {
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    EXPECT_TRUE(!text.empty() && *end == '\0' && v >= 0 && v < 1) << "line: " << line << "\nX: " << text;
}

TEST(Random, StackEffects) {
    struct Case {
        std::string line;
        std::vector<std::string> below;   // the listed levels above X, deepest first
    };
    const std::vector<Case> cases = {
        {"HPSTACK 1 2 3 4 RAN# PRST", {"2", "3", "4"}},
        {"HPSTACK RAN# PRST", {"0", "0", "0"}},
        {"1 2 RAN# PRST", {kUndefined, kUndefined, kUndefined, kUndefined, kUndefined, "1", "2"}},
        {"1 2 3 4 5 6 7 RAN# PRST", {"1", "2", "3", "4", "5", "6", "7"}},
    };
    for (const auto& c : cases) {
        auto r = RunZuq({c.line});
        auto rows = ListedValues(r.out);
        ASSERT_EQ(rows.size(), c.below.size() + 1) << "line: " << c.line << "\nout: " << r.out;
        ExpectRandomText(c.line, rows.back());
        rows.pop_back();
        EXPECT_EQ(rows, c.below) << "line: " << c.line << "\nout: " << r.out;
    }
}

// The FILD onto a full stack overflows (C1 set); the FDIV after it clears C1, hence "-1.#FLW".
TEST(Random, PushOntoAFullStackOverflows) {
    ExpectShown("1 2 3 4 5 6 7 8 RAN#", "-1.#FLW");
    auto r = RunZuq({"1 2 3 4 5 6 7 8 RAN# PRST"});
    EXPECT_EQ(r.out, StackListing(std::vector<std::string>(8, "-1.#FLW")));
}

// Any parameter is refused and the line does not run.
TEST(Random, ParametersAreError7) {
    const std::vector<std::string> cases = {
        "RAN#:1", "RAN#:'a'", "RAN#:\"x\"", "ran#:0x10", "RAN#:-1", "RAN#:+1", "RAN#:1:2",
    };
    for (const auto& c : cases) {
        auto r = RunZuq({"1 " + c});
        EXPECT_EQ(r.out, ErrorReport(7, c)) << "line: 1 " << c;
        EXPECT_EQ(r.status, 7) << "line: 1 " << c;

        Session s = RunLines({"7.5", "1 " + c, "PRST"});
        ASSERT_EQ(s.replies.size(), 4u) << "line: 1 " << c;
        EXPECT_EQ(s.replies[1], ErrorReport(7, c)) << "line: 1 " << c;
        EXPECT_EQ(s.replies[2], StackListing({kUndefined, kUndefined, kUndefined, kUndefined, kUndefined, kUndefined,
                                              kUndefined, "7.5"}))
            << "line: 1 " << c;
    }
}

}  // namespace
}  // namespace zuq::test
