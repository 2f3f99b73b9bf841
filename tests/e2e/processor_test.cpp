// FPUR, FPUP and CPUI: rounding and precision of results, literals and display, the CPUID text,
// refused parameters.
#include <gtest/gtest.h>
#include <cpuid.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine_checks.h"
#include "run_zuq.h"

namespace zuq::test {
namespace {

// Exact 80-bit values.
const std::string kTwo = "4000_8000_0000_0000_0000";
const std::string kThree = "4000_C000_0000_0000_0000";
const std::string kFour = "4001_8000_0000_0000_0000";
const std::string kMinusTwo = "C000_8000_0000_0000_0000";
const std::string kMinusThree = "C000_C000_0000_0000_0000";
const std::string kThirdNear = "3FFD_AAAA_AAAA_AAAA_AAAB";   // 1/3 to nearest, and up
const std::string kThirdDown = "3FFD_AAAA_AAAA_AAAA_AAAA";   // 1/3 down, toward zero
const std::string kSeventhNear = "3FFC_9249_2492_4924_9249";   // 1/7 to nearest, down, toward zero
const std::string kSeventhUp = "3FFC_9249_2492_4924_924A";
const std::string kPiNear = "4000_C90F_DAA2_2168_C235";
const std::string kPiChop = "4000_C90F_DAA2_2168_C234";
const std::string kUnd = kUndefined + "\n";

struct Case {
    std::string line, shown;
};

TEST(Processor, RoundingAndPrecision) {
    const std::vector<Case> cases = {
        // RND follows the rounding control
        {"2.5 RND HEX:3", kTwo},
        {"3.5 RND HEX:3", kFour},
        {"-2.5 RND HEX:3", kMinusTwo},
        {"FPUR:0 3.5 RND HEX:3", kFour},
        {"FPUR:1 2.5 RND HEX:3", kTwo},
        {"FPUR:1 3.5 RND HEX:3", kThree},
        {"FPUR:1 -2.5 RND HEX:3", kMinusThree},
        {"FPUR:2 2.5 RND HEX:3", kThree},
        {"FPUR:2 -2.5 RND HEX:3", kMinusTwo},
        {"FPUR:0x2 2.5 RND HEX:3", kThree},
        {"FPUR:3 2.5 RND HEX:3", kTwo},
        {"FPUR:3 -2.5 RND HEX:3", kMinusTwo},
        {"FPUR:3 3.5 RND HEX:3", kThree},
        // INT and FRC truncate whatever the setting, and leave it in place
        {"FPUR:2 2.7 INT HEX:3", kTwo},
        {"FPUR:1 -2.7 INT HEX:3", kMinusTwo},
        {"FPUR:2 -2.75 FRC HEX:3", "BFFE_C000_0000_0000_0000"},
        {"FPUR:2 2.7 INT 1 7 / HEX:3", kSeventhUp},
        {"FPUR:1 2.7 FRC 1 3 / HEX:3", kThirdDown},
        // quotients
        {"1 3 / HEX:3", kThirdNear},
        {"FPUR:1 1 3 / HEX:3", kThirdDown},
        {"FPUR:2 1 3 / HEX:3", kThirdNear},
        {"FPUR:3 1 3 / HEX:3", kThirdDown},
        {"1 7 / HEX:3", kSeventhNear},
        {"FPUR:2 1 7 / HEX:3", kSeventhUp},
        {"FPUR:1 -1 7 / HEX:3", "BFFC_9249_2492_4924_924A"},
        {"FPUR:3 -1 7 / HEX:3", "BFFC_9249_2492_4924_9249"},
        {"FPUR:2 FPUR:0 1 7 / HEX:3", kSeventhNear},
        // constants: FLDPI rounds, e is held as computed at start-up
        {"PI HEX:3", kPiNear},
        {"FPUR:1 PI HEX:3", kPiChop},
        {"FPUR:2 PI HEX:3", kPiNear},
        {"FPUR:3 PI HEX:3", kPiChop},
        {"FPUR:1 CLST PI HEX:3", kPiNear},
        {"FPUR:3 E HEX:3", "4000_ADF8_5458_A2BB_4A9B"},
        // precision
        {"FPUP:0 1 3 / HEX:3", "3FFD_AAAA_AB00_0000_0000"},   // 0.3333333432674407958984375
        {"FPUP:0 FPUR:1 1 3 / HEX:3", "3FFD_AAAA_AA00_0000_0000"},
        {"FPUP:0 1 7 / HEX:3", "3FFC_9249_2500_0000_0000"},
        {"FPUP:2 1 3 / HEX:3", "3FFD_AAAA_AAAA_AAAA_A800"},
        {"FPUP:2 FPUR:2 1 3 / HEX:3", "3FFD_AAAA_AAAA_AAAA_B000"},
        {"FPUP:3 1 3 / HEX:3", kThirdNear},
        {"FPUP:0 FPUP:3 1 3 / HEX:3", kThirdNear},
        {"FPUP:0 CLST 1 3 / HEX:3", kThirdNear},
        {"FPUP:0 PI HEX:3", kPiNear},
        {"FPUP:0 2.5 RND HEX:3", kTwo},
        // the value handed to the formatter is rounded under the setting
        {"1 3 / HEX:2", "3FD5_5555_5555_5555"},
        {"FPUR:2 1 3 / HEX:2", "3FD5_5555_5555_5556"},
        {"FPUR:2 1 3 / FIX:20", "0.33333333333333337000"},
        {"FPUR:1 -1 3 / FIX:20", "-0.33333333333333337000"},
    };
    for (const auto& mode : kBothModes)
        for (const auto& c : cases) ExpectShown(mode + c.line, c.shown);
}

// The 64-bit quotient and the 24-bit one, X first.
TEST(Processor, PrecisionChangesWithinALine) {
    const std::string line = "FPUP:0 1 3 / FPUP:3 1 3 /";
    EXPECT_EQ(HexLevels(line, 2), (std::vector<std::string>{kThirdNear, "3FFD_AAAA_AB00_0000_0000"})) << line;
}

// Settings carry over between lines, through displays; CLST and HPSTACK reset them.
TEST(Processor, SettingsAcrossLines) {
    struct SessionCase {
        std::vector<std::string> lines, replies;
    };
    const std::vector<SessionCase> cases = {
        {{"FPUR:2 2.7 INT HEX:3", "1 7 /"}, {kTwo + "\n", kSeventhUp + "\n"}},
        {{"FPUR:1 HEX:3", "1 3 /", "PI", "HPSTACK 1 3 /"},
         {kUnd, kThirdDown + "\n", kPiChop + "\n", kThirdNear + "\n"}},
        {{"FPUR:1", "CLST PI HEX:3"}, {kUnd, kPiNear + "\n"}},
        {{"HPSTACK FPUR:3", "CLST PI HEX:3"}, {"0\n", kPiNear + "\n"}},
        {{"FPUP:0 HEX:3", "1 3 /", "HPSTACK", "1 3 /"},
         {kUnd, "3FFD_AAAA_AB00_0000_0000\n", "0000_0000_0000_0000_0000\n", kThirdNear + "\n"}},
        {{"FPUP:0 HEX:3", "1 3 /", "CLST 1 3 /"}, {kUnd, "3FFD_AAAA_AB00_0000_0000\n", kThirdNear + "\n"}},
        // the engineering display chops its exponent and restores the setting it found
        {{"FPUR:1 1 ENG:3", "1 3 / HEX:3"}, {"1.000E+0000\n", kThirdDown + "\n"}},
        {{"FPUR:2 2 ENG:3", "1 7 / HEX:3"}, {"2.000E+0000\n", kSeventhUp + "\n"}},
        {{"FPUR:1 PRST", "1 3 / HEX:3"}, {StackListing(std::vector<std::string>(8, kUndefined)), kThirdDown + "\n"}},
    };
    for (const auto& c : cases) EXPECT_EQ(ExpectReplies(c.lines, c.replies).status, 0) << Trace(c.lines);
}

// Literals are converted when their line is compiled: the rounding set by an earlier line applies,
// the rounding set on their own line does not. 0.3 and 0.1 are loaded as doubles.
TEST(Processor, LiteralsFollowTheSettingOfEarlierLines) {
    const std::string near3 = "3FFD_9999_9999_9999_9800\n", up3 = "3FFD_9999_9999_9999_A000\n";
    const std::string near1 = "3FFB_CCCC_CCCC_CCCC_D000\n", down1 = "3FFB_CCCC_CCCC_CCCC_C800\n";
    struct SessionCase {
        std::vector<std::string> lines, replies;
    };
    const std::vector<SessionCase> cases = {
        {{"0.3 HEX:3", "0.1"}, {near3, near1}},
        {{"FPUR:2 0.3 HEX:3", "0.3", "FPUR:0 0.3", "0.3"}, {near3, up3, up3, near3}},
        {{"FPUR:2 HEX:3", "CLST 0.3", "0.3"}, {kUnd, up3, near3}},
        {{"FPUR:1 0.1 HEX:3", "0.1"}, {near1, down1}},
        {{"FPUR:3 HEX:3", "0.3 0.1"}, {kUnd, down1}},
    };
    for (const auto& c : cases) ExpectReplies(c.lines, c.replies);
}

// The 12 bytes EBX, EDX, ECX of a CPUID leaf, as the test process sees them.
std::string CpuidBytes(unsigned leaf) {
    unsigned a, b, c, d;
    __cpuid_count(leaf, 0, a, b, c, d);
    std::string bytes(12, '\0');
    std::memcpy(bytes.data(), &b, 4);
    std::memcpy(bytes.data() + 4, &d, 4);
    std::memcpy(bytes.data() + 8, &c, 4);
    return bytes;
}

std::string UpToNul(const std::string& bytes) { return bytes.substr(0, bytes.find('\0')); }

// AlphaReg filled with '#', then CPUI, then bytes 0 to 13 one by one: a NUL writes nothing, and
// byte 13 keeps its '#'.
void ExpectAlphaBytes(const std::string& leaf, const std::string& bytes) {
    std::string line = "IN:0:\"" + std::string(23, '#') + "\" CPUI:" + leaf;
    for (int i = 0; i < 14; ++i) line += " OUT:" + std::to_string(i) + ":1";
    std::string expected;
    for (char b : bytes)
        if (b != '\0') expected += b;
    auto r = RunZuq({line});
    EXPECT_EQ(r.out, expected + "#\n") << "line: " << line;
    EXPECT_EQ(r.status, 0) << "line: " << line;
}

TEST(Processor, CpuidVendorText) {
    const std::string vendor = CpuidBytes(0);
    ASSERT_EQ(UpToNul(vendor).size(), 12u);
    for (const auto& line : {"CPUI:0 OUT:0:12", "CPUID:0 OUT:0:0", "HPSTACK cpui:0x0 OUT:0:12"}) {
        auto r = RunZuq({line});
        EXPECT_EQ(r.out, vendor + "\n") << "line: " << line;
        EXPECT_EQ(r.status, 0) << "line: " << line;
        ASSERT_EQ(r.out.size(), 13u) << "line: " << line;
        for (int i = 0; i < 12; ++i) EXPECT_TRUE(r.out[i] >= 0x20 && r.out[i] < 0x7F) << "line: " << line << " byte " << i;
    }
    ExpectAlphaBytes("0", vendor);
    // AlphaReg keeps the text for later lines
    Session s = RunLines({"CPUI:0", "OUT:0:12"});
    ASSERT_EQ(s.replies.size(), 3u);
    EXPECT_EQ(s.replies[0], kUnd);
    EXPECT_EQ(s.replies[1], vendor + "\n");
}

// EBX, EDX, ECX in that order, EAX left out; the brand text may hold NULs.
TEST(Processor, CpuidBrandLeaf) {
    ASSERT_GE(__get_cpuid_max(0x80000000, nullptr), 0x80000002u);
    const std::string bytes = CpuidBytes(0x80000002);
    auto r = RunZuq({"CPUI:0x80000002 OUT:0:12"});
    EXPECT_EQ(r.out, UpToNul(bytes) + "\n") << "line: CPUI:0x80000002 OUT:0:12";
    ExpectAlphaBytes("0x80000002", bytes);
}

// The directives leave the stack alone; every leaf goes to the processor.
TEST(Processor, DirectivesKeepTheStack) {
    for (const auto& mode : kBothModes) {
        ExpectShown(mode + "1 2 CPUI:0 FPUR:1 FPUP:2 +", "3");
        ExpectShown(mode + "5 CPUI:0xFFFFFFFF", "5");
        ExpectShown(mode + "5 CPUI:4294967295 FPUR:0 FPUP:3", "5");
    }
    auto r = RunZuq({"1 2 3 FPUR:2 FPUP:0 CPUI:1 PRST"});
    EXPECT_EQ(r.out, StackListing({kUndefined, kUndefined, kUndefined, kUndefined, kUndefined, "1", "2", "3"}));
    r = RunZuq({"HPSTACK 1 2 3 4 5 FPUR:2 FPUP:0 CPUI:1 PRST"});
    EXPECT_EQ(r.out, StackListing({"2", "3", "4", "5"}));
}

TEST(Processor, RefusedParameters) {
    struct ErrorCase {
        std::string line;
        int number;
    };
    const std::vector<ErrorCase> cases = {
        {"FPUR:4", 6},      {"FPUR:256", 6},    {"FPUR:0x4", 6},    {"FPUR:0xFFFFFFFF", 6}, {"fpur:5", 6},
        {"FPUP:1", 6},      {"FPUP:4", 6},      {"FPUP:256", 6},    {"FPUP:0x101", 6},
        {"FPUR", 7},        {"FPUR:+1", 7},     {"FPUR:-1", 7},     {"FPUR:1:2", 7},        {"FPUR:'a'", 7},
        {"FPUR:\"1\"", 7},  {"FPUP", 7},        {"FPUP:+3", 7},     {"FPUP:-0", 7},         {"FPUP:3:3", 7},
        {"FPUP:'a'", 7},    {"FPUP:\"3\"", 7},  {"CPUI", 7},        {"CPUID", 7},           {"CPUI:+0", 7},
        {"CPUI:-1", 7},     {"CPUI:0:1", 7},    {"CPUI:'a'", 7},    {"CPUI:\"x\"", 7},
    };
    for (const auto& c : cases) {
        const std::string expected = ErrorReport(c.number, c.line);
        auto r = RunZuq({c.line});
        EXPECT_EQ(r.out, expected) << "line: " << c.line;
        EXPECT_EQ(r.status, c.number) << "line: " << c.line;

        // nothing of the line runs: the rounding stays to nearest
        Session s = RunLines({"HEX:3", "FPUR:1 " + c.line, "1 3 /"});
        ASSERT_EQ(s.replies.size(), 4u) << "line: FPUR:1 " << c.line;
        EXPECT_EQ(s.replies[1], expected) << "line: FPUR:1 " << c.line;
        EXPECT_EQ(s.replies[2], kThirdNear + "\n") << "line: FPUR:1 " << c.line;
    }
}

}  // namespace
}  // namespace zuq::test
