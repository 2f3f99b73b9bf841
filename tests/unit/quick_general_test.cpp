// The quick "%G" against the exact one (FormatNumber 'G' 6): the same bytes wherever the quick
// way answers, over doubles of every magnitude and every place where rounding is delicate, and
// an answer for all but a few values.
#include "output/quick_general.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "output/c_format.h"

namespace zuq {
namespace {

std::string Exact(double v) {
    std::string text;
    FormatNumber('G', 6, v, text);
    return text;
}

std::string Bits(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%016llX (%.17g)", static_cast<unsigned long long>(std::bit_cast<uint64_t>(v)), v);
    return text;
}

// Every finite value, and its negative, through both ways.
struct Comparison {
    size_t compared = 0, declined = 0;
    std::vector<std::string> mismatches;

    void check(double v) {
        if (!std::isfinite(v)) return;
        for (const double x : {v, -v}) {
            ++compared;
            GeneralText quick;
            if (!QuickGeneral(x, quick)) {
                ++declined;
                continue;
            }
            const std::string got(quick.text, quick.size), want = Exact(x);
            if (got != want && mismatches.size() < 20) mismatches.push_back(Bits(x) + ": " + got + " for " + want);
        }
    }
    void checkWithNeighbours(double v, int ulps) {
        double below = v, above = v;
        check(v);
        for (int i = 0; i < ulps; ++i) {
            below = std::nextafter(below, 0.0);
            above = std::nextafter(above, std::numeric_limits<double>::infinity());
            check(below);
            check(above);
        }
    }
};

void ExpectNoMismatch(const Comparison& c) {
    EXPECT_GT(c.compared, 0u);
    for (const std::string& m : c.mismatches) ADD_FAILURE() << m;
}

std::string Exponent(int e) { return std::string("e").append(std::to_string(e)); }

// A decimal text as the nearest double (strtod rounds correctly).
double Decimal(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

std::string RandomDigits(std::mt19937_64& random, int count, bool leading) {
    std::string s;
    for (int i = 0; i < count; ++i)
        s += static_cast<char>('0' + (i == 0 && leading ? 1 + random() % 9 : random() % 10));
    return s;
}

// Any bit pattern that is a finite double: every exponent equally often, denormals included.
TEST(QuickGeneralTest, RandomDoublesOfEveryMagnitude) {
    std::mt19937_64 random(1);
    Comparison c;
    for (int i = 0; i < 2000000; ++i) c.check(std::bit_cast<double>(random() & ~(uint64_t{1} << 63)));
    ExpectNoMismatch(c);
    EXPECT_LT(c.declined, 10u) << "the quick way should answer for all but values near a tie";
}

// Every six-digit string, each with a quarter unit more (far from a tie), in turn in each of the
// shapes and exponents -5 to 6: the digits, the trailing zeros dropped, the point placed.
TEST(QuickGeneralTest, EverySixDigitsInEveryShape) {
    Comparison c;
    for (int n = 100000; n <= 999999; ++n) {
        const int x = n % 12 - 5;
        c.check(Decimal(std::to_string(n).append(".25").append(Exponent(x - 5))));
    }
    ExpectNoMismatch(c);
    EXPECT_EQ(c.declined, 0u);
}

// Results of small sums and quotients, the calculator's daily fare.
TEST(QuickGeneralTest, QuotientsOfSmallIntegers) {
    Comparison c;
    for (int a = 1; a <= 300; ++a)
        for (int b = 1; b <= 300; ++b) c.check(static_cast<double>(a) / b);
    ExpectNoMismatch(c);
}

// Every double within a few units of the last place of a decimal tie at the 6th digit,
// d.dddddd5 x 10^e, and of the values whose 17 digits round to one (dddddd4999999999x,
// dddddd5000000000x), for every decimal exponent a double has.
TEST(QuickGeneralTest, AroundTiesAtEveryExponent) {
    std::mt19937_64 random(2);
    Comparison c;
    for (int e = -324; e <= 308; ++e) {
        for (int i = 0; i < 200; ++i) {
            const std::string six = RandomDigits(random, 6, true);
            const std::string exponent = Exponent(e - 5);
            for (const std::string& tail : {std::string("5"), RandomDigits(random, 2, false).insert(0, "4999999999"),
                                            RandomDigits(random, 2, false).insert(0, "5000000000"),
                                            std::string("49999999999")})
                c.checkWithNeighbours(Decimal(six + tail.substr(0, 1) + "." + tail.substr(1) + exponent), 2);
        }
    }
    ExpectNoMismatch(c);
}

// Where the digits carry into a new place and where %G changes its shape: 9.999995 x 10^e and
// 10^e with their neighbours for every e, which covers 0.9999995, 999999.5, 9.999995E-005 and
// 0.0001 against 1E-005.
TEST(QuickGeneralTest, AroundCarriesAndShapeChanges) {
    Comparison c;
    for (int e = -324; e <= 308; ++e) {
        const std::string exponent = Exponent(e);
        for (const char* mantissa : {"1", "9.999995", "9.99999", "9.9999949999999999", "9.9999950000000001",
                                     "9.99999499", "9.99999501", "1.000005", "1.0000049999", "5", "9.9999999"})
            c.checkWithNeighbours(Decimal(std::string(mantissa).append(exponent)), 3);
    }
    for (const double v : {0.9999995, 999999.5, 999999.4999999999, 99999.95, 9.999995e-5, 9.9999949e-5, 0.0001,
                           1e-5, 1e6, 100000.0})
        c.checkWithNeighbours(v, 8);
    ExpectNoMismatch(c);
}

// Doubles that are ties exactly: an integer and a binary fraction of j places has j decimals
// ending in 5 (123456.5, 12345.25, 1234.125), as have powers of two below one (2^-10 =
// 0.0009765625); the exact way rounds them up.
TEST(QuickGeneralTest, ExactTies) {
    std::mt19937_64 random(3);
    Comparison c;
    for (int places = 1; places <= 6; ++places) {
        for (int i = 0; i < 2000; ++i) {
            const double whole = std::stod(RandomDigits(random, 7 - places, true));
            const double odd = static_cast<double>(2 * (random() % (uint64_t{1} << (places - 1))) + 1);
            const double tie = whole + std::ldexp(odd, -places);
            c.checkWithNeighbours(tie, 2);
            c.checkWithNeighbours(tie * 1e9, 1);
        }
    }
    for (int j = 1; j <= 1074; ++j) c.checkWithNeighbours(std::ldexp(1.0, -j), 2);
    for (int j = 0; j <= 1023; ++j) c.checkWithNeighbours(std::ldexp(1.0, j), 2);
    ExpectNoMismatch(c);
}

// Zeros, the denormals, and the ends of the double's range.
TEST(QuickGeneralTest, ZerosDenormalsAndRangeEnds) {
    std::mt19937_64 random(4);
    Comparison c;
    c.check(0.0);
    for (int i = 0; i < 50000; ++i) c.check(std::bit_cast<double>(random() & ((uint64_t{1} << 52) - 1)));
    for (const double v : {std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::min(),
                           std::numeric_limits<double>::max(), std::nextafter(std::numeric_limits<double>::min(), 0.0)})
        c.checkWithNeighbours(v, 20);
    ExpectNoMismatch(c);
    EXPECT_LT(c.declined, 10u);
}

struct QuickCase {
    double value;
    const char* text;   // nullptr: the quick way declines
};

TEST(QuickGeneralTest, AnswersOrDeclines) {
    const QuickCase cases[] = {
        {9.0 / 13.0, "0.692308"},
        {-0.0, "-0"},
        {0.0, "0"},
        {1e20, "1E+020"},
        {-1e-5, "-1E-005"},
        {0.0001, "0.0001"},
        {100000.0, "100000"},
        {999999.4, "999999"},
        {0.99999951, "1"},
        {4.9406564584124654e-324, "4.94066E-324"},
        {1.7976931348623157e308, "1.79769E+308"},
        {123456.5, nullptr},   // an exact tie
        {0.0009765625, nullptr},
        {std::numeric_limits<double>::infinity(), nullptr},
        {std::numeric_limits<double>::quiet_NaN(), nullptr},
    };
    for (const QuickCase& c : cases) {
        GeneralText quick;
        const bool answered = QuickGeneral(c.value, quick);
        EXPECT_EQ(answered, c.text != nullptr) << Bits(c.value);
        if (answered && c.text) {
            EXPECT_EQ(std::string(quick.text, quick.size), c.text) << Bits(c.value);
        }
    }
}

}  // namespace
}  // namespace zuq
