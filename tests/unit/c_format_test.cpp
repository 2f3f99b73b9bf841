/*
 * Checks how one double is written through a printf-style format and which formats are accepted
 * for that. FormatValue appends its text to the caller's string and returns true, or returns false
 * and leaves the string as it was. IsSafeFormat gives the verdict on a format alone, without a
 * value.
 */
#include "output/c_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace zuq {
namespace {

struct FormatCase {
    const char* format;
    double value;
    const char* expected;
};

constexpr double kPi = 3.14159265358979323846;
constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(CFormatTest, FormatsLikeMsvcrt) {
    // Exponents have at least three digits, and infinities and NaNs ignore width, precision and
    // zero fill. For "%+012.3E", -1234.56 rounds to the 11 characters -1.235E+003, so one zero
    // goes in after the sign to make 12.
    const FormatCase cases[] = {
        {"%G", 9.0 / 13.0, "0.692308"},
        {"%G", kPi, "3.14159"},
        {"%G", 1e20, "1E+020"},
        {"%G", 1e-5, "1E-005"},
        {"%G", 0.0001, "0.0001"},
        {"%G", 100000.0, "100000"},
        {"%G", 1e6, "1E+006"},
        {"%G", -0.0, "-0"},
        {"%G", 2.5, "2.5"},
        {"%G", 4.9406564584124654e-324, "4.94066E-324"},
        {"%.3g", 1234567.0, "1.23e+006"},
        {"%#G", 2.5, "2.50000"},
        {"%.4f", kPi, "3.1416"},
        {"%.0f", 3.75, "4"},
        {"%f", -2.0, "-2.000000"},
        {"%#.0f", 3.0, "3."},
        {"%.2E", 3.14159, "3.14E+000"},
        {"%e", 0.0, "0.000000e+000"},
        {"%e", 0.00123, "1.230000e-003"},
        {"%e", 1.5e300, "1.500000e+300"},
        {"%12.3e", 1.0, "  1.000e+000"},
        {"%-12.3e|", 1.0, "1.000e+000  |"},
        {"%+012.3E", -1234.56, "-01.235E+003"},
        {"%+012.3E", 2.5, "+02.500E+000"},
        {"% 08.2f", kPi, " 0003.14"},
        {"%-08.2f|", kPi, "3.14    |"},
        {"%3.1f", 1234.0, "1234.0"},
        {"X=%8.3f", 2.0, "X=   2.000"},
        {"%%%.1f%%", 12.34, "%12.3%"},
        {"\x9c %.2f \xfd", 1.0, "\x9c 1.00 \xfd"},
        {"X=%8.3f", kInf, "X=+1.#INF"},
        {"%012e", -kInf, "-1.#INF"},
        {"%G", kNaN, "+1.#NaN"},
        {"%G", std::copysign(kNaN, -1.0), "-1.#NaN"},
    };
    for (const FormatCase& c : cases) {
        // The leading mark shows that the result is appended, not assigned.
        std::string out = ">";
        EXPECT_TRUE(FormatValue(c.format, c.value, out)) << c.format;
        EXPECT_EQ(out, std::string(">") + c.expected) << c.format << " of " << c.value;
    }
}

TEST(CFormatTest, WidthAndPrecisionAreBounded) {
    std::string out;
    ASSERT_TRUE(FormatValue("%99999999999999999999f", 1.0, out));
    // The width has more digits than 64 bits can hold, yet it ends up as 1024: 1016 blanks and the
    // 8 characters of 1.000000.
    EXPECT_EQ(out, std::string(1024 - 8, ' ') + "1.000000");

    out.clear();
    ASSERT_TRUE(FormatValue("%.500f", 1.0, out));
    // A precision of 500 is cut to 99 decimals.
    EXPECT_EQ(out, "1." + std::string(99, '0'));
}

TEST(CFormatTest, UnsafeFormatAppendsNothing) {
    std::string out = "kept";
    EXPECT_FALSE(FormatValue("%d", 1.0, out));
    EXPECT_EQ(out, "kept");
}

TEST(CFormatTest, IsSafeFormat) {
    // An accepted format has exactly one conversion, of e, E, f, g or G, with no length modifier
    // and no '*'. "%%" is literal text and does not count as one, so "%%" alone is refused while
    // "%%%G" passes.
    const struct {
        const char* format;
        bool safe;
    } cases[] = {
        {"%d", false},        {"%s%f", false},  {"%f%f", false},   {"", false},
        {"abc", false},       {"%", false},     {"%5.2", false},   {"%lf", false},
        {"%*f", false},       {"%.*f", false},  {"%F", false},     {"%a", false},
        {"%5.2.1f", false},   {"%f%", false},   {"%%", false},     {"%%%", false},
        {"%.f", true},        {"%E", true},     {"%%%G", true},    {"%.2f%%", true},
        {"%-+ #0 10.3e", true}, {"\x80%g\xff", true},
    };
    for (const auto& c : cases) EXPECT_EQ(IsSafeFormat(c.format), c.safe) << '"' << c.format << '"';
}

}  // namespace
}  // namespace zuq
