// Lines longer than the console's input buffer, which reach the compiler in parts: each line
// must do exactly what the same text does when it comes whole, as one command line.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "run_zuq.h"

namespace zuq::test {
namespace {

// Far longer than the input buffer: every line below comes in several parts.
constexpr size_t kLong = 300'000;

EdgeRun RunQuiet(const std::string& input) { return RunAtTheEdges({"-q"}, input, Edges{}, 60); }

// The line's tokens as arguments: the command line joins them with blanks into one text.
EdgeRun RunWhole(const std::vector<std::string>& tokens) { return RunAtTheEdges(tokens, "", Edges{}, 60); }

std::string Joined(const std::vector<std::string>& tokens, const std::string& blank = " ") {
    std::string line;
    for (const std::string& t : tokens) line += (line.empty() ? "" : blank) + t;
    return line;
}

// Tokens of every kind and length, so that the parts end after all of them: numbers in each
// form, operators, keywords, directives with parameters, runs of blanks and tabs inside tokens'
// gaps. The stack never holds more than a few values.
std::vector<std::string> MixedTokens(unsigned seed, size_t bytes) {
    static const std::vector<std::vector<std::string>> kGroups = {
        {"1", "+"},           {"12345", "-"},          {"0.5", "*"},        {"1.25E-3", "+"},
        {"-7", "+"},          {"1234567890123", "/"},   {"3.14159", "SIN", "+"},
        {"2", "SQRT", "*"},   {"DUP", "+"},             {"9", "X<>Y", "-"},  {"FIX:3"},
        {"0x1F", "+"},        {"1E300", "1E-300", "*", "+"}, {"ALL"},        {"10^X"},
        {"4", "1/X", "+"},    {"1.5", "X^2", "+"},
    };
    std::mt19937 random(seed);
    std::vector<std::string> tokens = {"CLST", "1"};
    size_t size = 0;
    while (size < bytes) {
        for (const std::string& t : kGroups[random() % kGroups.size()]) {
            tokens.push_back(t);
            size += t.size() + 1;
        }
    }
    return tokens;
}

TEST(LongLines, InPartsAsWhole) {
    ZUQ_LINUX_ONLY();
    for (unsigned seed : {1u, 2u, 3u}) {
        const std::vector<std::string> tokens = MixedTokens(seed, kLong);
        const EdgeRun whole = RunWhole(tokens);
        ASSERT_EQ(whole.status, 0) << whole.err;
        const std::string blanks = seed == 2 ? " \t  " : " ";
        // The same line from standard input (twice: the second starts where the first left the
        // buffer), with LF, with CR LF, and last without any line end.
        const EdgeRun parts = RunQuiet(Joined(tokens, blanks) + "\n" + Joined(tokens, blanks) + "\r\n" + Joined(tokens));
        EXPECT_EQ(parts.out, whole.out + whole.out + whole.out) << "seed " << seed;
        EXPECT_EQ(parts.err, "");
    }
}

// A bad token far into a line (after its first parts, or in the first, with parts after it):
// the report the whole line makes, nothing of the line run, and the next line read after the
// rest of it, whose parts are not lines of their own.
TEST(LongLines, ABadTokenInAnyPart) {
    ZUQ_LINUX_ONLY();
    for (const size_t at : {size_t{100}, kLong / 2, kLong - 10}) {
        std::vector<std::string> tokens = MixedTokens(7, kLong);
        size_t size = 0, i = 0;
        while (size < at) size += tokens[i++].size() + 1;
        tokens.insert(tokens.begin() + static_cast<long>(i), "0x1G");
        const EdgeRun whole = RunWhole(tokens);
        EXPECT_EQ(whole.status, 1);
        const EdgeRun parts = RunQuiet("5\n" + Joined(tokens) + " 777 PRINT\n1 +\n");
        EXPECT_EQ(parts.out, "5\n6\n") << "bad token after " << at << " bytes";
        EXPECT_EQ(parts.err, whole.err);
        EXPECT_EQ(parts.err, ErrorReport(1, "0x1G"));
        EXPECT_EQ(parts.status, 1);
    }
}

// Quoted texts may hold blanks: a line with one comes whole from there on, however long; bytes
// beyond ASCII are read as in a short line.
TEST(LongLines, QuotedTextsAndCharacters) {
    ZUQ_LINUX_ONLY();
    std::string words;
    while (words.size() < kLong) words += "palabra " + std::to_string(words.size()) + " ";
    words.pop_back();
    std::vector<std::string> tokens = MixedTokens(4, kLong);
    // As arguments, the text goes in pieces at its blanks (an argument has at most 128 KiB).
    size_t from = 0;
    for (size_t blank; (blank = words.find(' ', from)) != std::string::npos; from = blank + 1)
        tokens.push_back((from ? "" : "OUT:\"") + words.substr(from, blank - from));
    tokens.push_back(words.substr(from) + "\"");
    for (const char* t : {"ALL", "2", "3", "+", "OUT", "PRINT"}) tokens.push_back(t);
    const EdgeRun whole = RunWhole(tokens);
    ASSERT_EQ(whole.status, 0) << whole.err;
    EXPECT_EQ(whole.out.substr(0, words.size()), words);
    EXPECT_EQ(RunQuiet(Joined(tokens) + "\n").out, whole.out);

    const std::string numbers = Joined(MixedTokens(5, kLong));
    const std::string accented = "1 2 + ÑANDÚ";
    const std::string shortOut = RunZuq({"-q"}, accented + "\n7\n", "C.UTF-8").out;
    EXPECT_EQ(shortOut, ErrorReport(2, "Ñ", true) + "7\n");
    EXPECT_EQ(RunZuq({"-q"}, numbers + " " + numbers + " " + accented + " " + numbers + "\n7\n", "C.UTF-8").out, shortOut);
}

// The byte that ends a part, typed in a line, is a bad operator as it always was, also right
// where a part ends.
TEST(LongLines, ThePartEndByteTyped) {
    ZUQ_LINUX_ONLY();
    const std::string mark(1, '\x01');
    EXPECT_EQ(RunQuiet("1 " + mark + " 2\n").err, ErrorReport(2, mark));
    // Where the first read's part ends, and where a whole buffer's would.
    for (const size_t edge : {size_t{16'384}, size_t{65'536}}) {
        for (size_t filler = edge - 11; filler < edge + 9; ++filler) {
            const std::string line = std::string(filler, ' ') + "1 " + mark + " 2\n";
            EXPECT_EQ(RunQuiet(line).err, ErrorReport(2, mark)) << filler;
        }
    }
}

// Reads fill more of the buffer as lines come many to a read: lines of every length around what
// one read fills (16, 32, 64 KiB), each after a run of short lines, and each ending exactly at
// those lengths, give each line's result.
TEST(LongLines, AroundEveryReadsLength) {
    ZUQ_LINUX_ONLY();
    std::string input, expected;
    for (const size_t edge : {size_t{16'384}, size_t{32'768}, size_t{65'536}}) {
        for (size_t length = edge - 3; length <= edge + 2; ++length) {
            for (int i = 0; i < 3000; ++i) input += "CLST 7\n", expected += "7\n";
            std::string line = "0";
            size_t ones = 0;
            for (; line.size() + 4 <= length; ++ones) line += " 1 +";
            line += std::string(length - line.size(), ' ');
            input += line + "\n";
            expected += std::to_string(ones) + "\n";
        }
    }
    const EdgeRun r = RunQuiet(input);
    EXPECT_EQ(r.err, "");
    // The first line that differs, rather than a diff of 50,000 lines.
    const auto [got, want] = std::mismatch(r.out.begin(), r.out.end(), expected.begin(), expected.end());
    const auto lineOf = [](const std::string& text, std::string::const_iterator at) {
        return std::count(text.begin(), at, '\n') + 1;
    };
    EXPECT_TRUE(got == r.out.end() && want == expected.end())
        << "line " << lineOf(expected, want) << " of " << lineOf(expected, expected.end()) << " differs";
}

}  // namespace
}  // namespace zuq::test
