// Bessel functions J0 J1 JN Y0 Y1 YN: values against tests/data, order rounding, stack effects.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine_checks.h"
#include "run_zuq.h"

namespace zuq::test {
namespace {

// Any accurate double implementation: relative error, with an absolute floor for values near a zero.
constexpr long double kRel = 1e-9L;
constexpr long double kAbs = 1e-15L;

struct Reference {
    std::string fn;   // keyword
    int order;
    std::string x;
    long double value;
};

std::filesystem::path ReferencePath() {
    return std::filesystem::path(__FILE__).parent_path().parent_path() / "data" / "bessel_reference.txt";
}

std::vector<Reference> LoadReference() {
    std::vector<Reference> rows;
    std::ifstream in(ReferencePath());
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        Reference r;
        std::string value;
        if (fields >> r.fn >> r.order >> r.x >> value) {
            r.value = std::strtold(value.c_str(), nullptr);
            rows.push_back(r);
        }
    }
    return rows;
}

bool TwoArguments(const std::string& fn) { return fn == "JN" || fn == "YN"; }

// X after `line`, read back exactly through HEX:3; it must be a double, as the routines return one.
void ExpectClose(const std::string& line, long double expected) {
    const auto shown = HexLevels(line, 1);
    ASSERT_EQ(shown.size(), 1u) << "line: " << line;
    long double got;
    ASSERT_TRUE(ParseHex3(shown[0], &got)) << "line: " << line << "\nshown: " << shown[0];
    const std::string what = "line: " + line + "\nexpected: " + Describe(expected) + "\nactual:   " + Describe(got) +
                             " (" + shown[0] + ")";
    EXPECT_LE(std::fabs(got - expected), std::fmax(kRel * std::fabs(expected), kAbs)) << what;
    EXPECT_EQ(static_cast<long double>(static_cast<double>(got)), got) << what;
}

TEST(Bessel, ReferenceValues) {
    const auto rows = LoadReference();
    ASSERT_EQ(rows.size(), 50u) << ReferencePath();
    for (const auto& mode : kBothModes) {
        for (const auto& r : rows) {
            const std::string args = TwoArguments(r.fn) ? std::to_string(r.order) + " " + r.x : r.x;
            ExpectClose(mode + args + " " + r.fn, r.value);
        }
    }
}

TEST(Bessel, AtZero) {
    for (const auto& mode : kBothModes) {
        ExpectShown(mode + "0 J0 HEX:3", "3FFF_8000_0000_0000_0000");
        ExpectShown(mode + "0 J1 HEX:3", "0000_0000_0000_0000_0000");
    }
}

// J_n(1.5) and Y_n(1.5), mpmath.
const std::map<int, long double> kJ = {
    {-3, -0.06096395114113963064395L}, {-2, 0.2320876721442147272378L}, {2, 0.2320876721442147272378L},
    {3, 0.06096395114113963064395L},   {4, 0.01176813242034379533802L},
};
const std::map<int, long double> kY = {
    {-3, 2.073541399060685784649L}, {-2, -0.9321937597629739052255L}, {2, -0.9321937597629739052255L},
    {3, -2.073541399060685784649L}, {4, -7.361971836479769233369L},
};

// The order is rounded under the rounding control, not truncated.
TEST(Bessel, OrderIsRoundedUnderTheRoundingControl) {
    struct Case {
        std::string prefix, order;
        int used;
    };
    const std::vector<Case> cases = {
        {"", "2.5", 2},         {"", "3.5", 4},         {"", "-2.5", -2},       {"", "2.7", 3},
        {"FPUR:1 ", "2.5", 2},  {"FPUR:1 ", "3.5", 3},  {"FPUR:1 ", "-2.5", -3},
        {"FPUR:2 ", "2.5", 3},  {"FPUR:2 ", "3.5", 4},  {"FPUR:2 ", "-2.5", -2},
        {"FPUR:3 ", "2.5", 2},  {"FPUR:3 ", "3.5", 3},  {"FPUR:3 ", "-2.5", -2}, {"FPUR:3 ", "2.7", 2},
    };
    for (const auto& mode : kBothModes) {
        for (const auto& c : cases) {
            ExpectClose(mode + c.prefix + c.order + " 1.5 JN", kJ.at(c.used));
            ExpectClose(mode + c.prefix + c.order + " 1.5 YN", kY.at(c.used));
        }
    }
}

// HP mode: X=1.5 Y=2 Z=7 T=9; JN drops the stack and keeps the argument in LASTx.
TEST(Bessel, HpStackDrop) {
    struct Case {
        std::string line, listing;
    };
    const std::vector<Case> cases = {
        {"HPSTACK 9 7 2 1.5 JN PRST", StackListing({"9", "9", "7", "0.232088"})},
        {"HPSTACK 9 7 2 1.5 JN LASTx PRST", StackListing({"9", "7", "0.232088", "1.5"})},
        {"HPSTACK 9 7 2 1.5 YN PRST", StackListing({"9", "9", "7", "-0.932194"})},
        {"HPSTACK 9 7 2 1.5 YN LASTx PRST", StackListing({"9", "7", "-0.932194", "1.5"})},
    };
    for (const auto& c : cases) {
        auto r = RunZuq({c.line});
        EXPECT_EQ(r.out, c.listing) << "line: " << c.line;
    }
}

TEST(Bessel, LastxAndOtherLevels) {
    ExpectLastx("", "1.5", "J0", "0.511828", "1.5");
    ExpectLastx("", "1.5", "J1", "0.557937", "1.5");
    ExpectLastx("", "1.5", "Y0", "0.382449", "1.5");
    ExpectLastx("", "1.5", "Y1", "-0.412309", "1.5");
    ExpectLastx("", "2 1.5", "JN", "0.232088", "1.5");
    ExpectLastx("", "2 1.5", "YN", "-0.932194", "1.5");
}

// 8-level mode: the one-argument functions keep the depth, JN and YN take one level off.
TEST(Bessel, EightLevelDepth) {
    struct Case {
        std::string line, result;
    };
    const std::vector<Case> cases = {
        {"1 2 3 1.5 J0", "0.511828"},   {"1 2 3 1.5 J1", "0.557937"},   {"1 2 3 1.5 Y0", "0.382449"},
        {"1 2 3 1.5 Y1", "-0.412309"},  {"1 2 3 2 1.5 JN", "0.232088"}, {"1 2 3 2 1.5 YN", "-0.932194"},
    };
    for (const auto& c : cases) {
        const std::string line = c.line + " PRST";
        auto r = RunZuq({line});
        EXPECT_EQ(r.out, StackListing({kUndefined, kUndefined, kUndefined, kUndefined, "1", "2", "3", c.result}))
            << "line: " << line;
    }
}

TEST(Bessel, ColonIsError4) {
    struct Case {
        std::string line, text;
    };
    const std::vector<Case> cases = {
        {"1 J0:", "J0"},  {"1 j1:2", "j1"},      {"2 1 JN:3", "JN"},
        {"1 Y0:'a'", "Y0"}, {"1 Y1:x", "Y1"}, {"2 1 yn:", "yn"},
    };
    for (const auto& c : cases) {
        auto r = RunZuq({c.line});
        EXPECT_EQ(r.out, ErrorReport(4, c.text)) << "line: " << c.line;
        EXPECT_EQ(r.status, 4) << "line: " << c.line;
    }
}

// The library's jn and yn take time in proportion to the order; from order 2^20 with |x| below
// half of it the results (an exact underflow, an overflow) come at once, and beyond order 2^24 with
// |x| past half of it the indefinite value does. Each of these took seconds before.
TEST(Bessel, VeryLongOrdersAnswerAtOnce) {
    struct Case {
        std::string line, shown;
    };
    const std::vector<Case> cases = {
        {"2147483647 1.5 JN HEX:3", "0000_0000_0000_0000_0000"},    // the sign is that of (x/2)^n
        {"2147483646 1.5 JN HEX:3", "0000_0000_0000_0000_0000"},
        {"2147483647 -1.5 JN HEX:3", "8000_0000_0000_0000_0000"},
        {"2147483647 1.5 YN", "-1.#INF"},
        {"-2147483647 1.5 YN", "+1.#INF"},
        {"2147483647 -1.5 YN", "-1.#NaN"},
        {"1048576 1000 JN HEX:3", "0000_0000_0000_0000_0000"},
        {"20000000 1E8 JN", "-1.#NaN"},
        {"20000000 1E8 YN", "-1.#NaN"},
    };
    for (const auto& c : cases) {
        auto r = RunZuq({c.line});
        EXPECT_EQ(r.out, c.shown + "\n") << "line: " << c.line;
        EXPECT_EQ(r.status, 0) << "line: " << c.line;
    }
}

}  // namespace
}  // namespace zuq::test
