// Number literals, checked bit for bit through the 80-bit hex display.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_zuq.h"

namespace zuq::test {
namespace {

struct LiteralCase {
    std::string literal;
    std::string bits;   // HEX:3 of the loaded value
};

// Scaled values: m as a double times 2^(k*log2 10) through F2XM1 and FSCALE, in extended precision;
// the double class is then rounded to a double.
const std::vector<LiteralCase> kLiterals = {
    // integers, 16/32/64-bit classes and their edges
    {"0", "0000_0000_0000_0000_0000"},
    {"-0", "0000_0000_0000_0000_0000"},
    {"1", "3FFF_8000_0000_0000_0000"},
    {"12", "4002_C000_0000_0000_0000"},
    {"20", "4003_A000_0000_0000_0000"},
    {"32767", "400D_FFFE_0000_0000_0000"},
    {"-32767", "C00D_FFFE_0000_0000_0000"},
    {"32768", "400E_8000_0000_0000_0000"},
    {"-32768", "C00E_8000_0000_0000_0000"},
    {"2147483647", "401D_FFFF_FFFE_0000_0000"},
    {"-2147483648", "C01E_8000_0000_0000_0000"},
    {"2147483648", "401E_8000_0000_0000_0000"},
    {"999999999999999999", "403A_DE0B_6B3A_763F_FFF0"},
    {"-999999999999999999", "C03A_DE0B_6B3A_763F_FFF0"},
    {"000000000000000000000000012", "4002_A000_0000_0000_0000"},   // octal 12
    {"12345678901234567", "4034_AF71_5175_AD2E_1C00"},
    // octal
    {"010", "4002_8000_0000_0000_0000"},
    {"0777", "4007_FF80_0000_0000_0000"},
    {"-017", "C002_F000_0000_0000_0000"},
    {"0777777777777777777777", "403D_FFFF_FFFF_FFFF_FFFE"},
    {"017.", "4002_F000_0000_0000_0000"},
    // hexadecimal
    {"0x7FFF", "400D_FFFE_0000_0000_0000"},
    {"0x8000", "400E_8000_0000_0000_0000"},
    {"0XaBc", "400A_ABC0_0000_0000_0000"},
    {"0xFFFFFFFF", "401E_FFFF_FFFF_0000_0000"},
    {"0xFFFFFFFFFFFFFFFF", "BFFF_8000_0000_0000_0000"},
    {"0x8000000000000000", "C03E_8000_0000_0000_0000"},
    {"0x7FFFFFFFFFFFFFFF", "403D_FFFF_FFFF_FFFF_FFFE"},
    {"0x123456789ABCDEF0", "403B_91A2_B3C4_D5E6_F780"},
    {"0xFEDCBA9876543210", "C037_91A2_B3C4_D5E6_F800"},
    {"0x00000000000000000001", "3FFF_8000_0000_0000_0000"},
    {"-0x10", "C003_8000_0000_0000_0000"},
    {"-0x8000000000000000", "C03E_8000_0000_0000_0000"},
    {"-0xFFFFFFFFFFFFFFFF", "3FFF_8000_0000_0000_0000"},
    {"0x1E5", "4007_F280_0000_0000_0000"},   // E is a digit here
    {"0x1F.", "4003_F800_0000_0000_0000"},
    // point and exponent that cancel out: still integers
    {"5.", "4001_A000_0000_0000_0000"},
    {"1.5E1", "4002_F000_0000_0000_0000"},
    {"150E-1", "4002_F000_0000_0000_0000"},
    {"-0.0E1", "0000_0000_0000_0000_0000"},
    // scaled, loaded as doubles
    {"5.0", "4001_A000_0000_0000_0000"},
    {"5.E3", "400B_9C40_0000_0000_0000"},
    {"0.5", "3FFE_8000_0000_0000_0000"},
    {"-2.5", "C000_A000_0000_0000_0000"},
    {"0.1", "3FFB_CCCC_CCCC_CCCC_D000"},
    {"0.3", "3FFD_9999_9999_9999_9800"},
    {"2e2", "4006_C800_0000_0000_0000"},
    {"1e-3", "3FF5_8312_6E97_8D4F_E000"},
    {"0.000000000000000000000000001", "3FA5_9E74_D1B7_91E0_8000"},
    {"1.5E300", "43E4_8F59_6B30_02C1_A800"},
    {"-0.0", "0000_0000_0000_0000_0000"},
    {"017E2", "4009_BB80_0000_0000_0000"},
    {"017.E1", "4006_9600_0000_0000_0000"},
    {"0x1F.E1", "4007_9B00_0000_0000_0000"},
    {"0x10.E-1", "3FFF_CCCC_CCCC_CCCC_D000"},
    {"0x1F.e1", "4007_9B00_0000_0000_0000"},
    {"1E300", "43E3_BF21_E440_03AC_E000"},
    {"1E-300", "3C1A_AB70_FE17_C79A_C800"},
    {"12345.678", "400C_C0E6_B645_A1CA_C000"},
    // scaled, loaded as 80-bit values
    {"1E301", "43E6_EEEA_5D50_0498_1482"},
    {"-1E301", "C3E6_EEEA_5D50_0498_1482"},
    {"1E-301", "3C17_8927_31AC_9FAF_0569"},
    {"123456789012E-5", "4013_96B4_3F1E_F73C_0C1F"},
    {"12345678901234567E-1", "4031_8C5A_A791_5758_199A"},
    {"999999999999999999E-18", "3FFF_8000_0000_0000_0002"},
    {"3.14159265358979324", "4000_C90F_DAA2_2168_C2FB"},
    {"0.000000000000000000000999999999999999999", "3FB9_971D_A050_74DA_7BEA"},
    {"1E4000", "73E6_D1BA_8323_FE55_8088"},
    {"1E-4000", "0C17_9C3D_7386_4F38_0E94"},
    {"1E5000", "7FFF_8000_0000_0000_0000"},
    {"1E-4940", "0000_0000_0006_6327_8E62"},
};

TEST(Literals, LoadBitForBitInBothModes) {
    for (const char* mode : {"", "HPSTACK "}) {
        for (const auto& c : kLiterals) {
            const std::string line = std::string(mode) + c.literal + " HEX:3";
            SCOPED_TRACE(line);
            auto r = RunZuq({line});
            EXPECT_EQ(r.out, c.bits + "\n");
            EXPECT_EQ(r.status, 0);
        }
    }
}

TEST(Literals, SeparatorsAndLineEnds) {
    struct Case {
        std::string line, out;
    };
    const std::vector<Case> cases = {
        {"7\t2\t-", "5\n"},
        {"7 2 -\t", "5\n"},
        {"7 2 -\"x", "5\n"},
        {"3 -5 -", "8\n"},
        {"3 4 +5 *", "35\n"},
        {"5 3 2 +-", "0\n"},
        {"2 3\"4", "3\n"},
        {"2 3 +\"4", "5\n"},
        {"2 \"3 4", "2\n"},
    };
    for (const char* mode : {"", "HPSTACK "}) {
        for (const auto& c : cases) {
            const std::string line = std::string(mode) + c.line;
            SCOPED_TRACE(line);
            Session s = RunLines({line});
            ASSERT_GE(s.replies.size(), 1u);
            EXPECT_EQ(s.replies[0], c.out);
        }
    }
}

// Scaling a literal at compile time leaves the values of earlier lines alone.
TEST(Literals, ScaledLiteralNextToAFullStack) {
    Session s = RunLines({"1 2 3 4 5 6 7", "0.5 PRST", "CLST 1.5E-1 HEX:3", "1 2 3 4 5 6 7 8", "CLST 1E-301 HEX:3"});
    ASSERT_EQ(s.replies.size(), 6u);
    EXPECT_EQ(s.replies[1], "\nD=  1\nC=  2\nB=  3\nA=  4\nT=  5\nZ=  6\nY=  7\nX=  0.5\n");
    EXPECT_EQ(s.replies[2], "3FFC_9999_9999_9999_9800\n");
    EXPECT_EQ(s.replies[4], "3C17_8927_31AC_9FAF_0569\n");
}

// Failures stop at the character where reading stopped.
TEST(Literals, RejectedWithTheTextReadSoFar) {
    struct Case {
        std::string literal, text;
    };
    const std::vector<Case> cases = {
        {"1..2", "1.."},
        {"-.5", "-."},
        {".5", ""},   // not a literal at all: error 2
        {"08", "08"},
        {"09.5", "09"},
        {"00.5", "00.5"},
        {"07.5", "07.5"},
        {"0x", "0x"},
        {"-0x", "-0x"},
        {"0x.5", "0x."},
        {"0x1F.5", "0x1F.5"},
        {"1E", "1E"},
        {"1E+", "1E+"},
        {"1e-", "1e-"},
        {"1Ex", "1Ex"},
        {"5x", "5x"},
        {"1000000000000000000", "1000000000000000000"},
        {"0.1234567890123456789", "0.1234567890123456789"},
        {"0x123456789ABCDEF01", "0x123456789ABCDEF01"},
        {"01000000000000000000000", "01000000000000000000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.literal);
        auto r = RunZuq({"1 " + c.literal});
        if (c.text.empty()) {
            EXPECT_EQ(r.out, ErrorReport(2, "."));
            EXPECT_EQ(r.status, 2);
        } else {
            EXPECT_EQ(r.out, ErrorReport(1, c.text));
            EXPECT_EQ(r.status, 1);
        }
    }
}

}  // namespace
}  // namespace zuq::test
