// Angle units and trigonometry: RAD DEG GRAD SIN COS TAN ASIN ACOS ATAN ATN2 R->D D->R P->R R->P.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine_checks.h"
#include "run_zuq.h"

namespace zuq::test {
namespace {

const std::string kU = kUndefined;

// Radian results in extended precision; degrees and grads carry the rounding of a 64-bit factor.
constexpr long double kExt = 1e-18L;
constexpr long double kDbl = 4e-16L;

constexpr long double kPi = 3.141592653589793238462643L;

struct NearCase {
    std::string line;
    long double expected, tol;
};

struct Case {
    std::string line, shown;
};

TEST(Trig, ValuesWithinRounding) {
    const std::vector<NearCase> cases = {
        {"1 SIN", 0.8414709848078965066525023L, kExt},
        {"1 COS", 0.5403023058681397174009366L, kExt},
        {"1 TAN", 1.557407724654902230506975L, kExt},
        {"0.5 ASIN", kPi / 6, kExt},
        {"0.5 ACOS", kPi / 3, kExt},
        {"1 ASIN", kPi / 2, kExt},
        {"0 ACOS", kPi / 2, kExt},
        {"1 ATAN", kPi / 4, kExt},
        {"1 0 / ATAN", kPi / 2, kExt},
        {"1 0 / CHS ATAN", -kPi / 2, kExt},
        {"0.5 CHS ASIN", -kPi / 6, kExt},
        {"0.5 CHS ACOS", 2 * kPi / 3, kExt},
        {"1 CHS ASIN", -kPi / 2, kExt},
        {"1 CHS ACOS", kPi, kExt},
        {"1 1 ATN2", kPi / 4, kExt},
        {"1 -1 ATN2", 3 * kPi / 4, kExt},
        {"0 -1 ATN2", kPi, kExt},
        // R->D and D->R ignore the unit
        {"PI R->D", 180, kDbl},
        {"DEG PI R->D", 180, kDbl},
        {"GRAD PI R->D", 180, kDbl},
        {"180 D->R", kPi, kDbl},
        {"DEG 180 D->R", kPi, kDbl},
        {"GRAD 180 D->R", kPi, kDbl},
        // degrees
        {"DEG 30 SIN", 0.5L, kDbl},
        {"DEG 60 COS", 0.5L, kDbl},
        {"DEG 45 TAN", 1, kDbl},
        {"DEG 0.5 ASIN", 30, kDbl},
        {"DEG 0.5 ACOS", 60, kDbl},
        {"DEG 1 ASIN", 90, kDbl},
        {"DEG 0 ACOS", 90, kDbl},
        {"DEG 1 ATAN", 45, kDbl},
        {"DEG 1 0 / ATAN", 90, kDbl},
        {"DEG 1 0 / CHS ATAN", -90, kDbl},
        {"DEG -0.5 ASIN", -30, kDbl},
        {"DEG -0.5 ACOS", 120, kDbl},
        {"DEG -1 ASIN", -90, kDbl},
        {"DEG -1 ACOS", 180, kDbl},
        // the angle divided by the rounded factor is not quite pi (FSIN's own pi adds about 2e-4 relative)
        {"DEG 180 SIN", 1.08996049087419697929321e-16L, 1e-3L},
        {"DEG 90 COS", 5.44980245437098489646605e-17L, 1e-3L},
        // ATN2 quadrants: Y is the ordinate
        {"DEG 1 1 ATN2", 45, kDbl},
        {"DEG 1 -1 ATN2", 135, kDbl},
        {"DEG -1 -1 ATN2", -135, kDbl},
        {"DEG -1 1 ATN2", -45, kDbl},
        {"DEG 0 -1 ATN2", 180, kDbl},
        {"DEG 0 CHS -1 ATN2", -180, kDbl},
        {"DEG 1 0 ATN2", 90, kDbl},
        {"DEG -1 0 ATN2", -90, kDbl},
        {"DEG 0 1 ATN2", 0, 0},
        {"DEG 0 0 CHS ATN2", 180, kDbl},
        {"DEG 0 CHS 0 CHS ATN2", -180, kDbl},
        // grads
        {"GRAD 1 ATAN", 50, kDbl},
        {"GRAD 100 SIN", 1, kDbl},
        {"GRAD 200 COS", -1, kDbl},
        {"GRAD 0.5 ASIN", 33.33333333333333333333333L, kDbl},
        {"GRAD 1 -1 ATN2", 150, kDbl},
    };
    for (const auto& mode : kBothModes)
        for (const auto& c : cases) ExpectNear(mode + c.line, c.expected, c.tol);
}

// Near 1 the results carry the rounding of X^2: 1 - 2^-33 squares to 1 - 2^-32.
TEST(Trig, ArcSineAndCosineFollowTheirFormula) {
    for (const auto& mode : kBothModes) {
        ExpectNear(mode + "1 2 -33 Y^X - ASIN", 1.570781068005833527065178L, kExt);
        ExpectNear(mode + "1 2 -33 Y^X - ACOS", 1.52587890630921189459153e-05L, kExt);
    }
}

TEST(Trig, ExactBits) {
    const std::vector<Case> cases = {
        {"1 ACOS", "0000_0000_0000_0000_0000"},
        {"DEG 1 ACOS", "0000_0000_0000_0000_0000"},
        {"GRAD 1 ACOS", "0000_0000_0000_0000_0000"},
        {"0 ASIN", "0000_0000_0000_0000_0000"},
        {"DEG 0 ASIN", "0000_0000_0000_0000_0000"},
        {"0 ATAN", "0000_0000_0000_0000_0000"},
        {"0 SIN", "0000_0000_0000_0000_0000"},
        {"0 COS", "3FFF_8000_0000_0000_0000"},
        {"DEG 0 COS", "3FFF_8000_0000_0000_0000"},
        {"0 TAN", "0000_0000_0000_0000_0000"},
        {"0 1 ATN2", "0000_0000_0000_0000_0000"},
        // odd angles are exact negations
        {"0.3 ASIN 0.3 CHS ASIN +", "0000_0000_0000_0000_0000"},
        {"DEG 0.8 ASIN 0.8 CHS ASIN +", "0000_0000_0000_0000_0000"},
        // the radius comes from x and y rounded to doubles
        {"1 3 / 0 R->P", "3FFD_AAAA_AAAA_AAAA_A800"},
        {"0 1 3 / R->P", "3FFD_AAAA_AAAA_AAAA_A800"},
        {"4 3 R->P", "4001_A000_0000_0000_0000"},
        {"DEG 4 3 R->P", "4001_A000_0000_0000_0000"},
        {"0 2 P->R", "4000_8000_0000_0000_0000"},
        {"0 2 P->R X<>Y", "0000_0000_0000_0000_0000"},
        // from 2^63 radians on SIN, COS and TAN return the angle in radians
        {"2 63 Y^X SIN", "403E_8000_0000_0000_0000"},
        {"2 64 Y^X SIN", "403F_8000_0000_0000_0000"},
        {"2 64 Y^X COS", "403F_8000_0000_0000_0000"},
        {"2 64 Y^X TAN", "403F_8000_0000_0000_0000"},
        {"2 63 Y^X TAN", "403E_8000_0000_0000_0000"},
        {"DEG 2 70 Y^X SIN", "403F_8EFA_3512_94E9_C749"},
        {"DEG 2 70 Y^X COS", "403F_8EFA_3512_94E9_C749"},
    };
    for (const auto& mode : kBothModes)
        for (const auto& c : cases) ExpectShown(mode + c.line + " HEX:3", c.shown);
}

TEST(Trig, SpecialValues) {
    const std::vector<Case> cases = {
        {"1 0 / SIN", "-1.#NaN"},
        {"1 0 / CHS COS", "-1.#NaN"},
        {"1 0 / TAN", "-1.#NaN"},
        {"DEG 1 0 / SIN", "-1.#NaN"},
        {"2 ASIN", "-1.#NaN"},
        {"2 ACOS", "-1.#NaN"},
        {"-2 ASIN", "-1.#NaN"},
        {"-2 ACOS", "-1.#NaN"},
        {"DEG 1.5 ASIN", "-1.#NaN"},
        {"DEG -1.5 ASIN", "-1.#NaN"},
        {"DEG -1.5 ACOS", "-1.#NaN"},
        {"1 0 / CHS ASIN", "-1.#NaN"},
        {"1 0 / CHS ACOS", "-1.#NaN"},
        {"1 0 / ASIN", "-1.#NaN"},
        {"1 0 / ACOS", "-1.#NaN"},
        {"0 0 / SIN", "-1.#NaN"},
        {"0 0 / ABS COS", "+1.#NaN"},
        {"0 0 / ATAN", "-1.#NaN"},
        {"1 0 0 / ATN2", "-1.#NaN"},
        {"1E19 SIN", "1E+019"},
        {"1E19 COS", "1E+019"},
        {"1E19 TAN", "1E+019"},
        {"DEG 30 SIN", "0.5"},
        {"DEG 4 3 R->P", "5"},
        {"DEG 4 3 R->P DROP", "53.1301"},
    };
    for (const auto& mode : kBothModes)
        for (const auto& c : cases) ExpectShown(mode + c.line, c.shown);
}

// pi/2 in extended precision is not the pole.
TEST(Trig, TangentOfHalfPiIsFinite) {
    for (const auto& mode : kBothModes) {
        const std::string line = mode + "PI 2 / TAN";
        const auto shown = HexLevels(line, 1);
        long double t;
        ASSERT_EQ(shown.size(), 1u) << line;
        ASSERT_TRUE(ParseHex3(shown[0], &t)) << line << ": " << shown[0];
        EXPECT_TRUE(std::isfinite(t)) << line << ": " << shown[0];
        EXPECT_GT(std::fabs(t), 1e18L) << line << ": " << shown[0];
    }
}

TEST(Trig, PolarAndRectangular) {
    const long double inf = INFINITY;
    struct LevelsCase {
        std::string line;
        std::vector<Near> levels;   // X first
    };
    const std::vector<LevelsCase> cases = {
        {"DEG 4 3 R->P", {{5, 0}, {53.13010235415597870314439L, kDbl}}},
        {"DEG -4 -3 R->P", {{5, 0}, {-126.8698976458440212968556L, kDbl}}},
        {"4 3 R->P", {{5, 0}, {0.9272952180016122324285125L, kExt}}},
        {"GRAD 1 1 R->P", {{1.414213562373095048801689L, kExt}, {50, kDbl}}},
        {"DEG 53.13010235415598 5 P->R", {{3, kDbl}, {4, kDbl}}},
        {"DEG 30 2 P->R", {{1.732050807568877293527446L, kDbl}, {1, kDbl}}},
        {"0 1 P->R", {{1, 0}, {0, 0}}},
        {"PI 2 / 2 P->R", {{0, 1e-18L}, {2, kExt}}},
        {"1 0 / 3 R->P", {{inf, 0}, {kPi / 2, kExt}}},
        {"1E400 1 R->P", {{inf, 0}, {kPi / 2, kExt}}},
        {"1 1E400 R->P", {{inf, 0}, {0, 1e-18L}}},
    };
    for (const auto& mode : kBothModes)
        for (const auto& c : cases) ExpectLevelsNear(mode + c.line, c.levels);
}

TEST(Trig, HpStackAndLastx) {
    struct Row {
        std::string args, kw, result, lastx;
    };
    const std::vector<Row> rows = {
        {"30", "SIN", "0.5", "30"},       {"60", "COS", "0.5", "60"},     {"45", "TAN", "1", "45"},
        {"0.5", "ASIN", "30", "0.5"},     {"0.5", "ACOS", "60", "0.5"},   {"1", "ATAN", "45", "1"},
        {"1 -1", "ATN2", "135", "-1"},    {"180", "D->R", "3.14159", "180"},
        {"3.14159265358979324", "R->D", "180", "3.14159"},
        {"-0.5", "ASIN", "-30", "-0.5"},  {"-0.5", "ACOS", "120", "-0.5"},
    };
    for (const auto& r : rows) ExpectLastx("DEG ", r.args, r.kw, r.result, r.lastx);
    ExpectLastx("", "1E19", "TAN", "1E+019", "1E+019");

    struct Case {
        std::string line;
        std::vector<std::string> rows;
    };
    const std::vector<Case> cases = {
        {"HPSTACK DEG 11 12 4 3 R->P LASTx", {"12", "53.1301", "5", "3"}},
        {"HPSTACK DEG 11 12 30 2 P->R LASTx", {"12", "1", "1.73205", "2"}},
        {"HPSTACK DEG 11 12 4 3 R->P", {"11", "12", "53.1301", "5"}},
        {"HPSTACK DEG 11 12 1 1 ATN2", {"11", "11", "12", "45"}},
        {"HPSTACK 3 4 + RAD DEG GRAD LASTx", {"0", "0", "7", "4"}},
        {"DEG 4 3 R->P", {kU, kU, kU, kU, kU, kU, "53.1301", "5"}},
        {"DEG 5 STO DROP 4 3 R->P LASTx", {kU, kU, kU, kU, kU, "53.1301", "5", "5"}},
        {"DEG 11 12 30 2 P->R", {kU, kU, kU, kU, "11", "12", "1", "1.73205"}},
    };
    for (const auto& c : cases) {
        const std::string line = c.line + " PRST";
        EXPECT_EQ(RunZuq({line}).out, StackListing(c.rows)) << "line: " << line;
    }
}

// From 2^63 radians on: TAN keeps its one value, P->R gives two indefinite values.
TEST(Trig, HugeAnglesKeepTheStackShape) {
    struct Case {
        std::string line;
        std::vector<std::string> rows;
    };
    const std::vector<Case> cases = {
        {"5 1E19 SIN", {kU, kU, kU, kU, kU, kU, "5", "1E+019"}},
        {"5 1E19 COS", {kU, kU, kU, kU, kU, kU, "5", "1E+019"}},
        {"5 1E19 TAN", {kU, kU, kU, kU, kU, kU, "5", "1E+019"}},
        {"5 1E19 CHS TAN", {kU, kU, kU, kU, kU, kU, "5", "-1E+019"}},
        {"5 1E19 2 P->R", {kU, kU, kU, kU, kU, "5", "-1.#NaN", "-1.#NaN"}},
        {"5 2 64 Y^X 2 P->R 7", {kU, kU, kU, kU, "5", "-1.#NaN", "-1.#NaN", "7"}},
        {"1 2 3 4 5 6 1E19 TAN", {kU, "1", "2", "3", "4", "5", "6", "1E+019"}},
        {"1 2 3 4 5 1E19 2 P->R", {kU, "1", "2", "3", "4", "5", "-1.#NaN", "-1.#NaN"}},
        {"HPSTACK 11 12 1E19 TAN", {"0", "11", "12", "1E+019"}},
        {"HPSTACK 11 1E19 2 P->R", {"0", "11", "-1.#NaN", "-1.#NaN"}},
        {"HPSTACK 11 1E19 2 P->R LASTx", {"11", "-1.#NaN", "-1.#NaN", "2"}},
    };
    for (const auto& c : cases) {
        const std::string line = c.line + " PRST";
        EXPECT_EQ(RunZuq({line}).out, StackListing(c.rows)) << "line: " << line;
    }
}

TEST(Trig, AngleUnitPersists) {
    struct Case {
        std::vector<std::string> lines;
        std::string last;
    };
    const std::vector<Case> cases = {
        {{"30 SIN"}, "-0.988032\n"},
        {{"DEG", "30 SIN"}, "0.5\n"},
        {{"DEG", "CLST 30 SIN"}, "0.5\n"},
        {{"DEG", "HPSTACK 30 SIN"}, "0.5\n"},
        {{"HPSTACK DEG", "HPSTACK 30 SIN"}, "0.5\n"},
        {{"GRAD", "100 SIN"}, "1\n"},
        {{"DEG RAD 30 SIN"}, "-0.988032\n"},
        {{"DEG RAD", "30 SIN"}, "-0.988032\n"},
        {{"DEG RAD DEG", "30 SIN"}, "0.5\n"},
        {{"GRAD DEG 90 SIN"}, "1\n"},
        {{"DEG GRAD 100 SIN"}, "1\n"},
        {{"DEG", "RAD", "GRAD 100 SIN"}, "1\n"},
        {{"1 SIN DEG"}, "0.841471\n"},
        {{"30 DEG SIN"}, "0.5\n"},
        {{"DEG 30 SIN RAD", "30 SIN"}, "-0.988032\n"},
        {{"DEG 30 SIN", "RAD 30 SIN"}, "-0.988032\n"},
    };
    for (const auto& c : cases) ExpectLastReply(c.lines, c.last);
}

TEST(Trig, TemporariesOnAFullStack) {
    struct Row {
        std::string prefix, args, kw;
        int temps;
    };
    const std::vector<Row> rows = {
        {"", "1", "SIN", 0},     {"", "1", "COS", 0},      {"", "1", "TAN", 1},     {"", "0.5", "ASIN", 1},
        {"", "0.5", "ACOS", 1},  {"", "1", "ATAN", 1},     {"", "1 -1", "ATN2", 0}, {"", "1", "R->D", 0},
        {"", "180", "D->R", 0},  {"", "30 2", "P->R", 1},  {"", "4 3", "R->P", 1},  {"DEG ", "30", "SIN", 0},
        {"DEG ", "30", "TAN", 1}, {"DEG ", "0.5", "ASIN", 1}, {"DEG ", "1 -1", "ATN2", 0},
        {"DEG ", "30 2", "P->R", 1}, {"DEG ", "4 3", "R->P", 1},
    };
    for (const auto& r : rows) ExpectTemporaries(r.prefix, r.args, r.kw, r.temps);
}

}  // namespace
}  // namespace zuq::test
