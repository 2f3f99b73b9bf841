// Stack rearrangement, constants and the LASTx register: DUP X<>Y DROP RDN RUP ZERO ONE PI E LASTx STO.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_checks.h"
#include "run_zuq.h"

namespace zuq::test {
namespace {

const std::string kU = kUndefined;

struct ListingCase {
    std::string line;
    std::vector<std::string> rows;   // deepest first
};

void ExpectListings(const std::vector<ListingCase>& cases) {
    for (const auto& c : cases) {
        const std::string line = c.line + " PRST";
        auto r = RunZuq({line});
        EXPECT_EQ(r.out, StackListing(c.rows)) << "line: " << line;
        EXPECT_EQ(r.status, 0) << "line: " << line;
    }
}

// X = 1, Y = 2, Z = 3, T = 4 to start with.
TEST(StackOps, HpShapes) {
    const std::string start = "HPSTACK 4 3 2 1 ";
    ExpectListings({
        {start, {"4", "3", "2", "1"}},
        {start + "RDN", {"1", "4", "3", "2"}},
        {start + "RUP", {"3", "2", "1", "4"}},
        {start + "RDN RDN RDN RDN", {"4", "3", "2", "1"}},
        {start + "RUP RDN", {"4", "3", "2", "1"}},
        {start + "RDN RDN", {"2", "1", "4", "3"}},
        {start + "DROP", {"4", "4", "3", "2"}},
        {start + "POP", {"4", "4", "3", "2"}},
        {start + "CLX", {"4", "4", "3", "2"}},
        {start + "DROP DROP DROP", {"4", "4", "4", "4"}},
        {start + "DUP", {"3", "2", "1", "1"}},
        {start + "ENTE", {"3", "2", "1", "1"}},
        {start + "ENTER", {"3", "2", "1", "1"}},
        {start + "PUSH", {"3", "2", "1", "1"}},
        {start + "X<>Y", {"4", "3", "1", "2"}},
        {start + "XCHG", {"4", "3", "1", "2"}},
        {start + "ZERO", {"3", "2", "1", "0"}},
        {start + "ONE", {"3", "2", "1", "1"}},
        {start + "PI", {"3", "2", "1", "3.14159"}},
        {start + "E", {"3", "2", "1", "2.71828"}},
        {start + "LASTx", {"3", "2", "1", "0"}},
        {start + "RCL", {"3", "2", "1", "0"}},
        {start + "STO", {"4", "3", "2", "1"}},
        {start + "STO DROP RCL", {"4", "3", "2", "1"}},
        {"HPSTACK 5 ENTE 3 +", {"0", "0", "5", "8"}},
        {"HPSTACK 5 ENTER 3", {"0", "5", "5", "3"}},
        {"HPSTACK 1 2 3 4 CLX", {"1", "1", "2", "3"}},
        {"HPSTACK DUP DUP DUP DUP DUP DUP", {"0", "0", "0", "0"}},
        {"HPSTACK DROP DROP DROP DROP DROP X<>Y RDN RUP", {"0", "0", "0", "0"}},
        {"HPSTACK 1 2 3 4 5 6 7 8 PI E", {"7", "8", "3.14159", "2.71828"}},
    });
    for (const char* kw : {"E", "PI", "ZERO", "ONE", "LASTx"}) {
        SCOPED_TRACE(kw);
        ExpectListings({{"HPSTACK 1 2 3 4 " + std::string(kw) + " DROP", {"2", "2", "3", "4"}}});
    }
}

TEST(StackOps, EightLevelShapes) {
    ExpectListings({
        {"1 2 3 RDN", {kU, kU, kU, kU, kU, "3", "1", "2"}},
        {"1 2 3 RUP", {kU, kU, kU, kU, kU, "2", "3", "1"}},
        {"1 2 3 RDN RUP", {kU, kU, kU, kU, kU, "1", "2", "3"}},
        {"1 2 3 RDN RDN RDN", {kU, kU, kU, kU, kU, "1", "2", "3"}},
        {"1 2 RDN", {kU, kU, kU, kU, kU, kU, "2", "1"}},
        {"1 2 RUP", {kU, kU, kU, kU, kU, kU, "2", "1"}},
        {"5 RDN", {kU, kU, kU, kU, kU, kU, kU, "5"}},
        {"5 RUP", {kU, kU, kU, kU, kU, kU, kU, "5"}},
        {"1 2 3 4 5 RDN", {kU, kU, kU, "5", "1", "2", "3", "4"}},
        {"1 2 3 4 5 RUP", {kU, kU, kU, "2", "3", "4", "5", "1"}},
        {"1 2 3 4 5 6 7 8 RDN", {"8", "1", "2", "3", "4", "5", "6", "7"}},
        {"1 2 3 4 5 6 7 8 RUP", {"2", "3", "4", "5", "6", "7", "8", "1"}},
        {"1 2 3 4 5 6 7 RUP RUP RUP RUP RUP RUP RUP", {kU, "1", "2", "3", "4", "5", "6", "7"}},
        {"1 2 3 DUP", {kU, kU, kU, kU, "1", "2", "3", "3"}},
        {"1 2 3 ENTE PUSH", {kU, kU, kU, "1", "2", "3", "3", "3"}},
        {"1 2 3 X<>Y", {kU, kU, kU, kU, kU, "1", "3", "2"}},
        {"1 2 3 XCHG XCHG", {kU, kU, kU, kU, kU, "1", "2", "3"}},
        {"1 2 3 DROP", {kU, kU, kU, kU, kU, kU, "1", "2"}},
        {"1 2 3 POP CLX", {kU, kU, kU, kU, kU, kU, kU, "1"}},
        {"1 2 ZERO ONE PI E", {kU, kU, "1", "2", "0", "1", "3.14159", "2.71828"}},
        {"1 2 STO", {kU, kU, kU, kU, kU, kU, "1", "2"}},
        {"RCL", {kU, kU, kU, kU, kU, kU, kU, "0"}},
        {"LASTx", {kU, kU, kU, kU, kU, kU, kU, "0"}},
        {"7 STO DROP 1 2 + RCL", {kU, kU, kU, kU, kU, kU, "3", "7"}},
        {"7 STO DROP 1 2 + LASTx LASTx", {kU, kU, kU, kU, kU, "3", "7", "7"}},
        {"3 4 + LASTx", {kU, kU, kU, kU, kU, kU, "7", "0"}},
        {"5 STO 3 4 + 2 * 1 - LASTx", {kU, kU, kU, kU, kU, "5", "13", "5"}},
        // a full stack has room for these
        {"1 2 3 4 5 6 7 8 X<>Y", {"1", "2", "3", "4", "5", "6", "8", "7"}},
        {"1 2 3 4 5 6 7 8 STO", {"1", "2", "3", "4", "5", "6", "7", "8"}},
        {"1 2 3 4 5 6 7 8 DROP", {kU, "1", "2", "3", "4", "5", "6", "7"}},
        {"1 2 3 4 5 6 7 PI", {"1", "2", "3", "4", "5", "6", "7", "3.14159"}},
    });
}

TEST(StackOps, PushOntoAFullStackOverflows) {
    struct Case {
        std::string kw, shown;   // shown with seven values below
    };
    for (const Case& c : std::vector<Case>{{"DUP", "7"}, {"ENTE", "7"}, {"PUSH", "7"}, {"ZERO", "0"}, {"ONE", "1"},
                                           {"PI", "3.14159"}, {"E", "2.71828"}, {"LASTx", "0"}, {"RCL", "0"}}) {
        ExpectShown("1 2 3 4 5 6 7 8 " + c.kw, "+1.#FLW");
        ExpectShown("1 2 3 4 5 6 7 " + c.kw, c.shown);
    }
}

TEST(StackOps, UnderflowsInEightLevelMode) {
    ExpectShown("DUP", "-1.#FLW");
    ExpectShown("ENTE", "-1.#FLW");
    ExpectShown("5 X<>Y", "-1.#FLW");
    ExpectShown("X<>Y", "-1.#FLW");
    ExpectShown("DROP", "-1.#FLW");
    ExpectShown("1 DROP DROP", "-1.#FLW");
    ExpectShown("DROP CLST 1 2 +", "3");
}

// With nothing entered TOP counts eight levels, all of them empty.
TEST(StackOps, RotatingAnEmptyStack) {
    for (const char* line : {"RDN PRST", "RUP PRST", "CLST RDN PRST", "1 DROP RUP PRST"}) {
        auto rows = ListedValues(RunZuq({line}).out);
        ASSERT_EQ(rows.size(), 8u) << "line: " << line;
        for (const auto& v : rows) EXPECT_NE(v.find("1.#FLW"), std::string::npos) << "line: " << line << " row: " << v;
    }
    Session s = RunLines({"RDN", "5", "CLST 5 RDN"});
    ASSERT_EQ(s.replies.size(), 4u);
    EXPECT_NE(s.replies[0].find("1.#FLW"), std::string::npos);
    EXPECT_NE(s.replies[1].find("1.#FLW"), std::string::npos);
    EXPECT_EQ(s.replies[2], "5\n");
}

TEST(StackOps, ExactBits) {
    struct Case {
        std::string line, bits;
    };
    const std::vector<Case> cases = {
        {"PI", "4000_C90F_DAA2_2168_C235"},
        {"E", "4000_ADF8_5458_A2BB_4A9B"},
        {"ZERO", "0000_0000_0000_0000_0000"},
        {"ONE", "3FFF_8000_0000_0000_0000"},
        {"RCL", "0000_0000_0000_0000_0000"},
        {"PI CHS", "C000_C90F_DAA2_2168_C235"},
        {"PI E DROP", "4000_C90F_DAA2_2168_C235"},
        {"E PI X<>Y", "4000_ADF8_5458_A2BB_4A9B"},
        {"E DUP DROP", "4000_ADF8_5458_A2BB_4A9B"},
        {"1 3 / STO DROP RCL", "3FFD_AAAA_AAAA_AAAA_AAAB"},
        {"2 3 / STO 5 DROP DROP LASTx", "3FFE_AAAA_AAAA_AAAA_AAAB"},
        {"0 CHS STO DROP RCL", "8000_0000_0000_0000_0000"},
        {"0 0 / STO DROP RCL", "FFFF_C000_0000_0000_0000"},
        {"0 0 / ABS STO DROP RCL", "7FFF_C000_0000_0000_0000"},
        {"1 0 / CHS STO DROP RCL", "FFFF_8000_0000_0000_0000"},
        {"2 -16440 Y^X STO DROP RCL", "0000_0000_0000_0000_0020"},
    };
    for (const auto& mode : kBothModes)
        for (const auto& c : cases) ExpectShown(mode + c.line + " HEX:3", c.bits);
}

TEST(StackOps, LastxInHpMode) {
    ExpectListings({
        {"HPSTACK 3 4 + LASTx", {"0", "0", "7", "4"}},
        {"HPSTACK 7 STO 1 + LASTx", {"0", "0", "8", "1"}},
        {"HPSTACK 7 STO 1 LASTx", {"0", "7", "1", "7"}},
        {"HPSTACK 3 4 + 5 6 X<>Y LASTx", {"7", "6", "5", "4"}},
        // no capture by the stack keywords and constants
        {"HPSTACK 3 4 + 9 DUP DROP RDN RUP PI DROP LASTx", {"0", "7", "9", "4"}},
        {"HPSTACK 3 4 + E ZERO ONE LASTx", {"2.71828", "0", "1", "4"}},
        {"HPSTACK 3 4 + STO LASTx", {"0", "0", "7", "7"}},
        {"HPSTACK 3 4 + RCL RCL", {"0", "7", "4", "4"}},
    });
}

TEST(StackOps, LastxSurvivesClstAndHpstack) {
    struct Case {
        std::vector<std::string> lines;
        std::string last;
    };
    const std::vector<Case> cases = {
        {{"5 STO", "CLST RCL"}, "5\n"},
        {{"5 STO", "HPSTACK RCL"}, "5\n"},
        {{"5 STO HPSTACK", "HPSTACK LASTx"}, "5\n"},
        {{"HPSTACK 3 4 +", "HPSTACK LASTx"}, "4\n"},
        {{"HPSTACK 3 4 +", "CLST LASTx"}, "4\n"},
        {{"1 3 / STO", "CLST RCL HEX:3"}, "3FFD_AAAA_AAAA_AAAA_AAAB\n"},
    };
    for (const auto& c : cases) ExpectLastReply(c.lines, c.last);
}

}  // namespace
}  // namespace zuq::test
