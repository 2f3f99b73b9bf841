// The exact decimal digits of 80-bit values, checked against glibc's printf of a long double,
// which is exact and rounds to nearest with ties to even.
#include "output/exact_decimal.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "output/c_format.h"

namespace zuq {
namespace {

static_assert(sizeof(long double) >= 10, "the x87 extended format");

Extended Make(uint16_t signExponent, uint64_t significand) {
    Extended x;
    x.signExponent = signExponent;
    x.significand = significand;
    return x;
}

long double AsLongDouble(const Extended& x) {
    long double v = 0;
    uint8_t bytes[10];
    x.toBytes(bytes);
    std::memcpy(&v, bytes, sizeof bytes);
    return v;
}

std::string Hex(const Extended& x) {
    char text[32];
    std::snprintf(text, sizeof text, "%04X_%016llX", x.signExponent, static_cast<unsigned long long>(x.significand));
    return text;
}

struct Digits {
    std::string digits;
    int exponent;
    bool operator==(const Digits&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Digits& d) { return os << d.digits << "e" << d.exponent; }

// glibc's "%.*Le" of |x| as count digits and the exponent of the first.
Digits Glibc(const Extended& x, int count) {
    std::vector<char> text(static_cast<size_t>(count) + 32);
    const int n = std::snprintf(text.data(), text.size(), "%.*Le", count - 1, AsLongDouble(x));
    std::string s(text.data(), static_cast<size_t>(n));
    if (s[0] == '-') s.erase(0, 1);
    const size_t e = s.find('e');
    Digits d{s.substr(0, 1) + (count > 1 ? s.substr(2, static_cast<size_t>(count) - 1) : ""), std::stoi(s.substr(e + 1))};
    return d;
}

// The oracle holds where the C library prints every 80-bit value as the x87 takes it (glibc does;
// mingw's printf halves the pseudo-denormals): it is asked before the comparisons.
bool OracleIsExact() {
    char denormal[64], pseudoDenormal[64];
    std::snprintf(denormal, sizeof denormal, "%.19Le", AsLongDouble(Extended{1, 0}));
    // Exponent 0 with the integer bit set is worth what the x87 makes of it: 2^-16382.
    std::snprintf(pseudoDenormal, sizeof pseudoDenormal, "%.19Le", AsLongDouble(Extended{uint64_t{1} << 63, 0}));
    return std::string(denormal) == "3.6451995318824746025e-4951" &&
           std::string(pseudoDenormal) == "3.3621031431120935063e-4932";
}

Digits Ours(const Extended& x, int count) {
    std::string digits(static_cast<size_t>(count), '?');
    const int exponent = SignificantDigits(x, count, digits.data());
    return {digits, exponent};
}

// Both ends of the range, the double's limits, exact ties and carries.
std::vector<Extended> EdgeValues() {
    return {
        Make(0x0000, 1),                        // the smallest denormal, 3.6E-4951
        Make(0x8000, 3),
        Make(0x0000, 0x7FFFFFFFFFFFFFFF),       // the largest denormal
        Make(0x0000, 0x8000000000000000),       // a pseudo-denormal: the smallest normal's value
        Make(0x0001, 0x8000000000000000),       // the smallest normal, 3.4E-4932
        Make(0x7FFE, 0xFFFFFFFFFFFFFFFF),       // the largest finite, 1.19E+4932
        Make(0xFFFE, 0xFFFFFFFFFFFFFFFF),
        Make(0x43FE, 0xFFFFFFFFFFFFF800),       // the largest double
        Make(0x43FE, 0xFFFFFFFFFFFFFFFF),       // just above it
        Make(0x3C01, 0x8000000000000000),       // the smallest normal double, 2^-1022
        Make(0x3C00, 0xFFFFFFFFFFFFFFFF),       // just below it
        Make(0x3BCD, 0x8000000000000000),       // the smallest double denormal, 2^-1074
        Make(0x3FFF, 0x8000000000000000),       // 1
        Make(0x3FFE, 0xFFFFFFFFFFFFFFFF),       // 1 - 2^-64: 9...9 rounds up to 10...0
        Make(0x403E, 0xFFFFFFFFFFFFFFFF),       // 2^64 - 1
        Make(0x4000, 0xA000000000000000),       // 2.5: a tie at one digit, to even
        Make(0x4000, 0xE000000000000000),       // 3.5
        Make(0x3FFC, 0x8000000000000000),       // 0.125: ties at two digits
        Make(0x3FFD, 0xC000000000000000),       // 0.375
        Make(0x4005, 0xFA00000000000000),       // 125
        Make(0x4013, 0xF424000000000000),       // 10^6
        Make(0x73E6, 0xD1BA8323FE558088),       // the literal 1E4000
        Make(0x0C17, 0x9C3D73864F380E94),       // the literal 1E-4000
        Make(0x7FF9, 0x8848A7629507CC67),       // 1754!
    };
}

// Random values over the whole range: normal ones of every exponent and denormals of every length.
std::vector<Extended> RandomValues(size_t count) {
    std::mt19937_64 random(20240611);
    std::vector<Extended> values;
    for (size_t i = 0; i < count; ++i) {
        const uint64_t bits = random();
        if (i % 4 == 3) {
            values.push_back(Make(0, bits >> (random() % 64) >> 1 | 1));
        } else {
            const uint16_t exponent = static_cast<uint16_t>(1 + random() % 0x7FFE);
            values.push_back(Make(exponent | (i % 2 ? 0x8000 : 0), bits | 0x8000000000000000));
        }
    }
    return values;
}

TEST(ExactDecimalTest, SignificantDigitsAreGlibcs) {
    if (!OracleIsExact()) GTEST_SKIP() << "the C library here does not print long double exactly";
    std::vector<Extended> values = EdgeValues();
    for (const Extended& x : RandomValues(1000)) values.push_back(x);
    for (const Extended& x : values) {
        for (int count : {1, 2, 3, 6, 16, 17, 18, 19, 20, 21, 25, 36, 40, 64}) {
            SCOPED_TRACE(Hex(x) + " with " + std::to_string(count) + " digits");
            ASSERT_EQ(Ours(x, count), Glibc(x, count));
        }
    }
}

// Every extended value has a finite decimal expansion; asked for more digits than it has, the
// digits are all of it, then zeros.
TEST(ExactDecimalTest, LongestExpansionsAreExact) {
    if (!OracleIsExact()) GTEST_SKIP() << "the C library here does not print long double exactly";
    std::vector<Extended> values = EdgeValues();
    for (const Extended& x : RandomValues(12)) values.push_back(x);
    for (const Extended& x : values) {
        SCOPED_TRACE(Hex(x));
        ASSERT_EQ(Ours(x, kMaxSignificantDigits), Glibc(x, kMaxSignificantDigits));
    }
}

// A tie in the exact value goes to even; anything beyond the tie, however far, rounds up.
TEST(ExactDecimalTest, TiesGoToEven) {
    const struct {
        Extended x;
        int count;
        Digits digits;
    } cases[] = {
        {Make(0x4000, 0xA000000000000000), 1, {"2", 0}},         // 2.5
        {Make(0x4000, 0xE000000000000000), 1, {"4", 0}},         // 3.5
        {Make(0x3FFC, 0x8000000000000000), 2, {"12", -1}},       // 0.125
        {Make(0x3FFD, 0xC000000000000000), 2, {"38", -1}},       // 0.375
        {Make(0x4005, 0xFA00000000000000), 2, {"12", 2}},        // 125
        {Make(0x4005, 0xFA00000000000001), 2, {"13", 2}},        // 125 + 2^-58
        {Make(0x3FFE, 0xFFFFFFFFFFFFFFFF), 18, {"100000000000000000", 0}},   // 1 - 2^-64 = 0.99...9945...
        {Make(0x3FFE, 0xFFFFFFFFFFFFFFFF), 19, {"9999999999999999999", -1}},
        {Make(0x3FFE, 0xFFFFFFFFFFFFFFFF), 20, {"99999999999999999995", -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Hex(c.x));
        EXPECT_EQ(Ours(c.x, c.count), c.digits);
    }
}

// The text formats of values beyond the double's range: the 17 digits, then the conversion
// glibc's printf makes of the long double (the same digits, exponents of at least three digits,
// which these values always have).
TEST(ExactDecimalTest, TextFormatsBeyondTheDouble) {
    std::vector<Extended> values = {Make(0x0000, 1), Make(0x7FFE, 0xFFFFFFFFFFFFFFFF), Make(0x43FE, 0xFFFFFFFFFFFFFFFF),
                                    Make(0x3C00, 0xFFFFFFFFFFFFFFFF)};
    for (const Extended& x : RandomValues(2000)) {
        const uint16_t e = x.exponent();
        if (e < 16383 - 1022 || e > 16383 + 1023) values.push_back(x);
    }
    const struct {
        const char* ours;
        const char* glibc;
    } formats[] = {
        {"%G", "%LG"},       {"%g", "%Lg"},          {"%.3e", "%.3Le"},     {"%.16E", "%.16LE"},
        {"%+12.2e|", "%+12.2Le|"}, {"%-14.0E|", "%-14.0LE|"}, {"%#.0e", "%#.0Le"}, {"%.2f", "%.2Lf"},
        {"x=%.10g", "x=%.10Lg"},
    };
    for (const Extended& x : values) {
        SeventeenDigits d;
        d.exponent = SignificantDigits(x, 17, d.digits);
        d.negative = x.negative();
        for (const auto& f : formats) {
            // %f of a large value writes the exact digits in glibc, 17 and zeros here
            if (f.ours[1] == '.' && f.ours[3] == 'f' && x.exponent() > 16383) continue;
            std::string ours;
            ASSERT_TRUE(FormatValue(f.ours, d, ours));
            char glibc[256];
            std::snprintf(glibc, sizeof glibc, f.glibc, AsLongDouble(x));
            EXPECT_EQ(ours, glibc) << Hex(x) << " " << f.ours;
        }
    }
}

}  // namespace
}  // namespace zuq
