// OUT and IN: characters, strings, the alpha registers, FMT:i texts, and coloured output into a pipe.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "run_zuq.h"

namespace zuq::test {
namespace {

using namespace std::string_literals;

struct OutCase {
    std::string line, out;   // everything the command line writes
};

void ExpectOut(const std::vector<OutCase>& cases) {
    for (const auto& c : cases) {
        if (!SurvivesTheCommandLine(c.line)) continue;   // Windows takes them through the ANSI code page
        SCOPED_TRACE("zuq " + c.line);
        auto r = RunZuq({c.line});
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.status, 0);
    }
}

struct RejectCase {
    std::string line;
    int number;
    std::string text;   // offending text
};

void ExpectRejected(const std::vector<RejectCase>& cases) {
    for (const auto& c : cases) {
        // nothing of the line runs, so the "z" is never written
        const std::string line = "5 OUT:\"z\" " + c.line;
        SCOPED_TRACE("zuq " + line);
        auto r = RunZuq({line});
        EXPECT_EQ(r.out, ErrorReport(c.number, c.text));
        EXPECT_EQ(r.status, c.number);
    }
}

TEST(TextOut, CharactersAndStrings) {
    ExpectOut({
        {"OUT:'a'", "a\n"},
        {"OUT:' '", " \n"},
        {"OUT:':'", ":\n"},
        {"OUT:'''", "'\n"},
        {"OUT:65", "A\n"},
        {"OUT:+65", "A\n"},
        {"OUT:-65", "A\n"},
        {"OUT:0x41", "A\n"},
        {"OUT:321", "A\n"},
        {"OUT:-321", "A\n"},
        {"OUT:4294967361", "A\n"},
        {"OUT:0", "\0\n"s},
        {"OUT:256", "\0\n"s},
        {"OUT:-0", "\0\n"s},
        {"OUT:164", "\xA4\n"},
        {"OUT:0x1FF", "\xFF\n"},
        {"OUT:\"abc\"", "abc\n"},
        {"OUT:\"a b\"", "a b\n"},
        {"OUT:\"\xA4\"", "\xA4\n"},
        {"OUT:\"a\" OUT:'b' OUT:99", "abc\n"},
        {"OUT:\"x\" OUT:0 OUT:\"y\"", "x\0y\n"s},
        // any text suppresses the display of X
        {"5 OUT:\"x\"", "x\n"},
        {"5 OUT:0", "\0\n"s},
        {"1 2 OUT OUT:\" \" OUT", "2 2\n"},
        // an empty string is nothing at all
        {"OUT:\"\"", "-1.#UND\n"},
        {"5 OUT:\"\" OUT:\"\"", "5\n"},
        {"OUT:\"\" OUT:\"a\"", "a\n"},
    });
}

TEST(TextOut, Escapes) {
    ExpectOut({
        {"OUT:\"\\a\"", "\a\n"},
        {"OUT:\"\\b\"", "\b\n"},
        {"OUT:\"\\t\"", "\t\n"},
        {"OUT:\"\\n\"", "\n\n"},
        {"OUT:\"\\v\"", "\v\n"},
        {"OUT:\"\\f\"", "\f\n"},
        {"OUT:\"\\rx\"", "\rx\n"},
        {"OUT:\"\\e\"", "\x1B\n"},
        {"OUT:\"a\\tb\\n\"", "a\tb\n\n"},
        {"OUT:\"\\\\\"", "\\\n"},
        {"OUT:\"\\\"\"", "\"\n"},
        {"OUT:\"a\\\"b\"", "a\"b\n"},
        {"OUT:\"x\\qy\"", "xqy\n"},
        {"OUT:\"\\A\\T\\N\"", "ATN\n"},
        {"OUT:\"\\0\"", "0\n"},
        {"OUT:\"\\ \"", " \n"},
    });
}

TEST(TextOut, PiAndEOnOneLine) {
    auto r = RunZuq({"OUT:\"Pi vale \"  Pi FIX:4 OUT  OUT:\" y e vale \"  e ENG:17 OUT  PRINT"});
    EXPECT_EQ(r.out, "Pi vale 3.1416 y e vale 2.71828182845904523E+0000\n");
    EXPECT_EQ(r.status, 0);

    // at the prompt: the same bytes, then straight to the next prompt
    Session s = RunLines({"OUT:\"Pi vale \"  Pi FIX:4 OUT  OUT:\" y e vale \"  e ENG:17 OUT  PRINT", "ALL"});
    ASSERT_EQ(s.replies.size(), 3u);
    EXPECT_EQ(s.replies[0], "Pi vale 3.1416 y e vale 2.71828182845904523E+0000\n");
    EXPECT_EQ(s.replies[1], "2.71828\n");
}

TEST(TextOut, AlphaRegisters) {
    const std::string abcdef = "IN:0:\"abcdef\" ";
    ExpectOut({
        {abcdef + "OUT:0:0", "abcdef\n"},
        {abcdef + "OUT:0:2", "ab\n"},
        {abcdef + "OUT:2:0", "cdef\n"},
        {abcdef + "OUT:5:1", "f\n"},
        {abcdef + "OUT:0:6", "abcdef\n"},
        {abcdef + "OUT:0:100", "abcdef\n"},
        {abcdef + "OUT:0:4294967295", "abcdef\n"},
        {abcdef + "OUT:0x2:0x0", "cdef\n"},
        {abcdef + "OUT:0:1 OUT:3:2", "ade\n"},
        // nothing to write leaves X to be shown
        {"5 " + abcdef + "OUT:6:3", "5\n"},
        {"5 " + abcdef + "OUT:7:0", "5\n"},
        // a shorter text over a longer one keeps its tail
        {abcdef + "IN:2:\"X\" OUT:0:0", "abX\n"},
        {abcdef + "IN:2:\"X\" OUT:4:0", "ef\n"},
        {"5 " + abcdef + "IN:2:\"X\" OUT:3:0", "5\n"},
        {abcdef + "IN:0:\"12\" OUT:0:0 OUT:3:0", "12def\n"},
        // IN with a number stores nothing
        {abcdef + "IN:0:7 OUT:0:0", "abcdef\n"},
        {"5 IN:5:7", "5\n"},
        {"5 IN:99:7", "5\n"},
        // empty registers at start-up
        {"5 OUT:0:0", "5\n"},
        {"5 OUT:23:5", "5\n"},
        // the stored length is the decoded one
        {"IN:0:\"a\\tb\\\"\" OUT:0:0 OUT:'|' OUT:3:0", "a\tb\"|\"\n"},
        {"IN:0:\"\xA4\" OUT:0:0", "\xA4\n"},
        // what is written is what the register holds when OUT runs
        {"IN:0:\"ab\" OUT:0:0 IN:0:\"cd\" OUT:0:0", "abcd\n"},
    });
}

TEST(TextOut, AlphaRegistersPersistAcrossLines) {
    Session s = RunLines({"IN:0:\"abc\"", "OUT:0:0", "CLST HPSTACK", "OUT:1:0", "IN:1:\"Z\" OUT:0:0"});
    ASSERT_EQ(s.replies.size(), 6u);
    EXPECT_EQ(s.replies[0], "-1.#UND\n");   // IN writes nothing
    EXPECT_EQ(s.replies[1], "abc\n");
    EXPECT_EQ(s.replies[2], "0\n");
    EXPECT_EQ(s.replies[3], "bc\n");
    EXPECT_EQ(s.replies[4], "aZ\n");
}

TEST(TextOut, AlphaRegisterBounds) {
    ExpectOut({
        // offset + length + NUL within the 24 bytes
        {"IN:20:\"abc\" OUT:20:0", "abc\n"},
        {"IN:20:\"a\\tb\" OUT:20:0", "a\tb\n"},
        {"IN:22:\"x\" OUT:22:0", "x\n"},
        {"IN:0:\"12345678901234567890123\" OUT:0:0", "12345678901234567890123\n"},
        {"IN:0:\"12345678901234567890123\" OUT:22:9", "3\n"},
        {"IN:0:\"12345678901234567890123\" OUT:20:0", "123\n"},
        // any count from an offset up to 23
        {"5 OUT:23:0", "5\n"},
        {"5 OUT:23:4294967295", "5\n"},
        {"IN:20:\"abc\" OUT:20:1000", "abc\n"},
        {"5 FMT:23", ""},
    });
    ExpectRejected({
        {"IN:20:\"abcd\"", 6, "IN:20:\"abcd\""},
        {"IN:23:\"x\"", 6, "IN:23:\"x\""},
        {"IN:24:\"x\"", 6, "IN:24:\"x\""},
        {"IN:0:\"123456789012345678901234\"", 6, "IN:0:\"123456789012345678901234\""},
        {"IN:20:\"a\\tbc\"", 6, "IN:20:\"a\tbc\"\""},
        {"IN:4294967295:\"x\"", 6, "IN:4294967295:\"x\""},
        {"IN:0xFFFFFFFE:\"x\"", 6, "IN:0xFFFFFFFE:\"x\""},
        {"OUT:24:1", 6, "OUT:24:1"},
        {"OUT:24:0", 6, "OUT:24:0"},
        {"OUT:0x18:0", 6, "OUT:0x18:0"},
        {"OUT:4294967295:1", 6, "OUT:4294967295:1"},
        {"FMT:24", 6, "FMT:24"},
        {"FMT:4294967295", 6, "FMT:4294967295"},
    });
}

TEST(TextOut, WrongParameterLists) {
    ExpectRejected({
        {"IN:0:\"\"", 7, "IN:0:\"\""},
        {"IN:0", 7, "IN:0"},
        {"IN", 7, "IN"},
        {"IN:'a':\"x\"", 7, "IN:'a':\"x\""},
        {"IN:0:'x'", 7, "IN:0:'x'"},
        {"IN:0:-1", 7, "IN:0:-1"},
        {"IN:0:+1", 7, "IN:0:+1"},
        {"IN:+0:\"x\"", 7, "IN:+0:\"x\""},
        {"IN:\"x\":0", 7, "IN:\"x\":0"},
        {"IN:0:\"x\":1", 7, "IN:0:\"x\":1"},
        {"OUT:1:\"x\"", 7, "OUT:1:\"x\""},
        {"OUT:1:'x'", 7, "OUT:1:'x'"},
        {"OUT:'a':1", 7, "OUT:'a':1"},
        {"OUT:-1:2", 7, "OUT:-1:2"},
        {"OUT:1:+2", 7, "OUT:1:+2"},
        {"OUT:\"a\":1", 7, "OUT:\"a\":1"},
        {"OUT:1:2:3", 7, "OUT:1:2:3"},
    });
}

TEST(TextOut, FormatFromAlphaText) {
    ExpectOut({
        {"IN:0:\"X=%8.3f\" FMT:0 2", "X=   2.000\n"},
        {"IN:0:\"%%%.1f%%\" FMT:0 2", "%2.0%\n"},
        {"IN:0:\"%e\" FMT:0 2", "2.000000e+000\n"},
        {"IN:0:\"% .1E\" FMT:0 2", " 2.0E+000\n"},
        {"IN:0:\"%+08.2f\" FMT:0 2", "+0002.00\n"},
        {"IN:0:\"%-6gx\" FMT:0 2", "2     x\n"},
        {"IN:0:\"%#.0f\" FMT:0 2", "2.\n"},
        {"IN:0:\"%G\" FMT:0 1E20", "1E+020\n"},
        {"IN:0:\"ab%.1f\" FMT:2 2", "2.0\n"},
        {"IN:20:\"%f\" FMT:20 0.5", "0.500000\n"},
        // the text is read when X is shown
        {"IN:0:\"%.1f\" FMT:0 IN:0:\"%.2f\" 2", "2.00\n"},
        {"IN:0:\"[%.1f]\" FMT:0 2 OUT 3 OUT", "[2.0][3.0]\n"},
        // one e, E, f, g or G conversion, else nothing is written
        {"IN:0:\"%d\" FMT:0 2", ""},
        {"IN:0:\"%s%f\" FMT:0 2", ""},
        {"IN:0:\"%f%f\" FMT:0 2", ""},
        {"IN:0:\"abc\" FMT:0 2", ""},
        {"IN:0:\"100%%\" FMT:0 2", ""},
        {"IN:0:\"%\" FMT:0 2", ""},
        {"IN:0:\"%*f\" FMT:0 2", ""},
        {"IN:0:\"%lf\" FMT:0 2", ""},
        {"IN:0:\"%x\" FMT:0 2", ""},
        {"IN:0:\"%d\" FMT:0 2 OUT:\"a\"", "a\n"},
    });
}

TEST(TextOut, FormatTextChangesWithTheRegister) {
    Session s = RunLines({"IN:0:\"%.1f\" FMT:0 2", "IN:0:\"<%.3f>\"", "IN:0:\"%d\"", "ALL"});
    ASSERT_EQ(s.replies.size(), 5u);
    EXPECT_EQ(s.replies[0], "2.0\n");
    EXPECT_EQ(s.replies[1], "<2.000>\n");
    EXPECT_EQ(s.replies[2], "");
    EXPECT_EQ(s.replies[3], "2\n");
}

TEST(TextOut, ProcessorVendor) {
    auto r = RunZuq({"CPUID:0 OUT:0:12"});
    ASSERT_EQ(r.out.size(), 13u) << r.out;
    EXPECT_EQ(r.out.back(), '\n');
    for (size_t i = 0; i < 12; ++i) EXPECT_TRUE(std::isprint(static_cast<unsigned char>(r.out[i]))) << r.out;
    EXPECT_EQ(r.status, 0);

    // 12 bytes and a NUL over what was there
    EXPECT_EQ(RunZuq({"CPUID:0 OUT:0:0"}).out, r.out);
    EXPECT_EQ(RunZuq({"IN:0:\"abcdefghijklmnopqrstuvw\" CPUID:0 OUT:13:0"}).out, "nopqrstuvw\n");
    EXPECT_EQ(RunZuq({"5 IN:0:\"abcdefghijklmnopqrstuvw\" CPUID:0 OUT:12:0"}).out, "5\n");
}

// Standard output is a pipe: no screen to act on, and coloured text comes out plain.
TEST(TextOut, ScreenDirectivesIntoAPipe) {
    ExpectOut({
        {"COLOR:12 OUT:\"a\" COLOR OUT:\"b\"", "ab\n"},
        {"COLOR:12 OUT:\"A\\tB\"", "A\tB\n"},
        {"COLOR:12 OUT:\"a\\nb\" OUT:0 OUT:\"c\"", "a\nb\0c\n"s},
        {"COLOR:0x1F 5", "5\n"},
        {"COLOR:0x1F CLS", "-1.#UND\n"},
        {"COLOR:12 OUT:\"abc\" PRINT OUT:\"d\"", "abc\nd\n"},
        {"COLOR:12 OUT:\"ab\" PRINT:0 COLOR OUT:\"c\"", "abc\n"},
        {"COLOR:12 OUT:\"" + std::string(100, 'q') + "\"", std::string(100, 'q') + "\n"},
        {"CLS", "-1.#UND\n"},
        {"5 CLS", "5\n"},
        {"OUT:\"a\" CLS OUT:\"b\"", "ab\n"},
        {"CURSOR:5:10 OUT:\"x\"", "x\n"},
        {"OUT:\"x\" CURSOR:0:0 OUT:\"y\"", "xy\n"},
        {"5 CURSOR:+1:-1", "5\n"},
        {"5 CURSOR:0", "5\n"},
        {"5 CURSOR:25", "5\n"},
        {"5 CURSOR", "5\n"},
    });
    Session s = RunLines({"COLOR:12", "OUT:\"a\"", "5", "COLOR 6", "CURSOR:0 CLS 7"});
    ASSERT_EQ(s.replies.size(), 6u);
    EXPECT_EQ(s.replies[0], "-1.#UND\n");
    EXPECT_EQ(s.replies[1], "a\n");
    EXPECT_EQ(s.replies[2], "5\n");
    EXPECT_EQ(s.replies[3], "6\n");
    EXPECT_EQ(s.replies[4], "7\n");
    EXPECT_EQ(s.status, 0);
}

TEST(TextOut, ScreenDirectiveParameterLists) {
    ExpectRejected({
        {"CURSOR:1:2:3", 7, "CURSOR:1:2:3"},
        {"CURSOR:+5", 7, "CURSOR:+5"},
        {"CURSOR:-1", 7, "CURSOR:-1"},
        {"CURSOR:'a':1", 7, "CURSOR:'a':1"},
        {"CURSOR:1:\"x\"", 7, "CURSOR:1:\"x\""},
        {"COLOR:1:2", 7, "COLOR:1:2"},
        {"COLOR:-1", 7, "COLOR:-1"},
        {"COLOR:+12", 7, "COLOR:+12"},
        {"COLOR:'a'", 7, "COLOR:'a'"},
        {"COLOR:\"x\"", 7, "COLOR:\"x\""},
    });
    auto r = RunZuq({"CLS:1"});
    EXPECT_EQ(r.out, ErrorReport(4, "CLS"));
    EXPECT_EQ(r.status, 4);
}

}  // namespace
}  // namespace zuq::test
