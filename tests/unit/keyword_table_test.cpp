#include "compiler/keyword_table.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace zuq {
namespace {

TEST(KeywordTableTest, KeyPacksFirstCharacterHighest) {
    struct Case { const char* name; uint32_t key; };
    const Case kCases[] = {
        {"E", 0x45}, {"PI", 0x5049}, {"MOD", 0x4D4F44}, {"ENTE", 0x454E5445},
        {"Y^X", 0x595E58}, {"1/X", 0x312F58}, {"RAN#", 0x52414E23}, {"", 0},
    };
    for (const Case& c : kCases) EXPECT_EQ(Key(c.name), c.key) << c.name;
}

TEST(KeywordTableTest, FindsFragmentKeywords) {
    struct Case { const char* name; Op op; };
    const Case kCases[] = {
        {"CLST", Op::ClearStack}, {"OUTP", Op::ShowXDrop}, {"ALL", Op::FormatGeneral},
        {"PRST", Op::ListStack},  {"HELP", Op::Help},      {"EXIT", Op::Exit},
        {"HPST", Op::HpStack},
    };
    for (const Case& c : kCases) {
        const Keyword* k = FindKeyword(Key(c.name));
        ASSERT_NE(k, nullptr) << c.name;
        EXPECT_EQ(Key(k->spelling), Key(c.name)) << c.name;
        EXPECT_EQ(k->directive, nullptr) << c.name;
        EXPECT_EQ(static_cast<int>(k->op), static_cast<int>(c.op)) << c.name;
    }
}

TEST(KeywordTableTest, FindsDirectives) {
    for (const char* name : {"OUT", "FIX", "SCI", "ENG", "FMT", "HEX", "IN", "TAB", "PRIN"}) {
        const Keyword* k = FindKeyword(Key(name));
        ASSERT_NE(k, nullptr) << name;
        EXPECT_EQ(Key(k->spelling), Key(name)) << name;
        EXPECT_NE(k->directive, nullptr) << name;
    }
}

// A name's key is its first four characters upper-cased, so spellings of any length and case
// meet their row, and near misses meet none.
TEST(KeywordTableTest, LongerSpellingsAndCaseMeetTheirRow) {
    for (const char* name : {"HPSTACK", "hpst", "HpStAcKing", "PRINTER", "cursor", "LASTx", "Enter"})
        EXPECT_NE(FindKeyword(Key(name)), nullptr) << name;
}

TEST(KeywordTableTest, AbsentKeysAreNotFound) {
    for (const char* name : {"FOO", "ZUQ", "FIXX", "OU", "HPS", "CLS ", "PRI", ""})
        EXPECT_EQ(FindKeyword(Key(name)), nullptr) << '"' << name << '"';
}

// Every row is found by its own key, and a key of no row by none, whatever the hash makes of it:
// the lookup answers as a scan of the rows does.
TEST(KeywordTableTest, LookupAnswersAsAScanOfTheRows) {
    const std::span<const Keyword> rows = Keywords();
    for (const Keyword& k : rows) EXPECT_EQ(FindKeyword(Key(k.spelling)), &k) << k.spelling;
    std::mt19937 random(5);
    for (int i = 0; i < 200000; ++i) {
        std::string letters;   // half the keys made of letters and '#', '^', '/', the others of any bytes
        for (size_t n = 1 + random() % 4; letters.size() < n;) letters += "ABCDEFGHIJKLMNOPQRSTUVWXYZ#^/"[random() % 29];
        const uint32_t key = i % 2 ? static_cast<uint32_t>(random()) : Key(letters);
        const Keyword* scanned = nullptr;
        for (const Keyword& k : rows)
            if (Key(k.spelling) == key) scanned = &k;
        ASSERT_EQ(FindKeyword(key), scanned) << std::hex << key;
    }
}

TEST(KeywordTableTest, OperatorCharacters) {
    struct Case { char c; Op op; };
    const Case kCases[] = {{'+', Op::Add}, {'-', Op::Subtract}, {'*', Op::Multiply}, {'/', Op::Divide}};
    for (const Case& c : kCases)
        EXPECT_EQ(static_cast<int>(OperatorOp(static_cast<uint8_t>(c.c))), static_cast<int>(c.op)) << c.c;
}

}  // namespace
}  // namespace zuq
