// Hostile input: random bytes, NUL, CR and high bytes, huge lines, a million lines, parameters at
// their limits, every keyword in every stack state; the memory it takes and how code is mapped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "run_zuq.h"

namespace zuq::test {
namespace {

constexpr size_t k16MiB = size_t{16} << 20;

// Control and high bytes as \xNN, long texts cut, for failure messages.
std::string Visible(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes.substr(0, 200)) {
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        }
    }
    if (bytes.size() > 200) out += "... (" + std::to_string(bytes.size()) + " bytes)";
    return out;
}

// Byte for byte, shown readably when they differ.
::testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected) {
    if (actual == expected) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected: " << Visible(expected) << "\nactual:   " << Visible(actual);
}

// Ended normally: no signal, no time limit, the banner first.
void ExpectSurvived(const GuardedRun& r, const std::string& what) {
    EXPECT_FALSE(r.timedOut) << what << ": no end within the time limit";
    EXPECT_LT(r.status, 128) << what;
    EXPECT_EQ(r.out.rfind(kBanner, 0), 0u) << what << "\noutput: " << Visible(r.out);
}

std::string RandomBytes(unsigned seed, size_t size) {
    std::mt19937 gen(seed);
    std::string bytes(size, '\0');
    for (auto& b : bytes) b = static_cast<char>(gen() & 0xFF);
    return bytes;
}

TEST(Hardening, RandomBytes) {
    std::vector<std::pair<std::string, std::string>> inputs;
    std::string every;
    for (int round = 0; round < 4; ++round)
        for (int b = 0; b < 256; ++b) every += static_cast<char>(round % 2 ? 255 - b : b);
    inputs.push_back({"every byte value", every});
    for (unsigned seed : {1u, 2u, 3u, 42u, 1234u, 99991u}) {
        std::string bytes = RandomBytes(seed, 4096);
        inputs.push_back({"seed " + std::to_string(seed), bytes});
        // the same bytes as lines of ordinary length
        std::string lines = bytes;
        for (size_t i = 37; i < lines.size(); i += 41) lines[i] = '\n';
        inputs.push_back({"seed " + std::to_string(seed) + " in lines", lines});
    }
    for (const std::string locale : {"C", "C.UTF-8"}) {
        if (!LocaleApplies(locale)) continue;   // Windows writes code page 850 under any locale
        for (const auto& [name, input] : inputs) {
            const std::string what = name + ", LC_ALL=" + locale;
            auto r = RunZuqGuarded({}, input, 60, locale);
            ExpectSurvived(r, what);
            EXPECT_GT(r.out.size(), kBanner.size() + kPrompt.size()) << what;
            // every line answered: a prompt for each and one more at the end
            size_t lines = std::count(input.begin(), input.end(), '\n') + (input.back() != '\n');
            EXPECT_EQ(SplitAtPrompts(r).replies.size(), lines + 1) << what;
        }
    }
}

// Each entry a whole input; `replies` are the first replies, in order.
struct Hostile {
    std::string name, input;
    std::vector<std::string> replies;
    int status = -1;   // -1: any below 128
};

void ExpectHostile(const Hostile& c) {
    auto r = RunZuqGuarded({}, c.input);
    ExpectSurvived(r, c.name);
    Session s = SplitAtPrompts(r);
    ASSERT_GE(s.replies.size(), c.replies.size()) << c.name << "\noutput: " << Visible(r.out);
    for (size_t i = 0; i < c.replies.size(); ++i)
        EXPECT_TRUE(SameBytes(s.replies[i], c.replies[i])) << c.name << ", reply " << i;
    if (c.status >= 0) {
        EXPECT_EQ(r.status, c.status) << c.name;
    }
}

TEST(Hardening, NulCrAndHighBytes) {
    using namespace std::string_literals;
    const std::vector<Hostile> cases = {
        // the line ends at a NUL for the compiler
        {"NUL after a sum", "1 2 +\0FOO\n"s, {"3\n", ""}, 0},
        {"NUL first", "\0FOO\n"s, {"-1.#UND\n", ""}, 0},
        {"NUL alone", "\0\n7\n"s, {"-1.#UND\n", "7\n", ""}, 0},
        {"NUL in a string", "OUT:\"ab\0cd\"\n"s, {ErrorReport(5, ":\"ab"), ""}, 5},
        {"NUL in a token", "FO\0O\n"s, {ErrorReport(3, "FO"), ""}, 3},
        {"NULs then a line", "\0\0\0\n2 3 *\n"s, {"-1.#UND\n", "6\n", ""}, 0},
        {"a line of NULs", std::string(100000, '\0') + "\n5\n", {"-1.#UND\n", "5\n", ""}, 0},
        // a CR is no blank and starts no token; only one before the LF is removed
        {"CR between numbers", "1\r2\n", {ErrorReport(1, "1\r"), ""}, 1},
        {"CR as a token", "1 \r2\n", {ErrorReport(2, "\r"), ""}, 2},
        {"CR first", "\r1 2 +\n", {ErrorReport(2, "\r"), ""}, 2},
        {"two CRs before LF", "1 \r\r\n", {ErrorReport(2, "\r"), ""}, 2},
        {"CR LF ending", "1 2 +\r\n", {"3\n", ""}, 0},
        {"CR in a string", "OUT:\"a\rb\"\n", {ErrorReport(5, ":\"a\r"), ""}, 5},   // it ends the string
        {"CR after a keyword", "1 DUP\r +\n", {ErrorReport(3, "DUP\r"), ""}, 3},
        {"only CRs", std::string(5000, '\r') + "\n", {ErrorReport(2, "\r"), ""}, 2},
        // bytes above 127: no token starts with one, strings keep them
        {"high byte alone", "\x80\n", {ErrorReport(2, "\x80"), ""}, 2},
        {"0xFF after a number", "1 \xFF\n", {ErrorReport(2, "\xFF"), ""}, 2},
        {"high byte in a number", "12\xE9\n", {ErrorReport(1, "12\xE9"), ""}, 1},
        {"high byte in a keyword", "DU\xD0P\n", {ErrorReport(3, "DU\xD0P"), ""}, 3},
        {"high bytes in a string", "OUT:\"\x80\xA4\xFF\"\n", {"\x80\xA4\xFF\n", ""}, 0},
        {"high byte as a character", "OUT:'\xFF'\n", {"\xFF\n", ""}, 0},
        {"high bytes stored and written", "IN:0:\"\xE9\xFF\x81\" OUT:0:0\n", {"\xE9\xFF\x81\n", ""}, 0},
        {"high byte code", "OUT:0xFF\n", {"\xFF\n", ""}, 0},
    };
    for (const auto& c : cases) ExpectHostile(c);
}

// Every byte as the start of a token: those that start nothing are error 2 with that byte alone.
TEST(Hardening, EveryByteStartingAToken) {
    std::string input;
    std::vector<int> bytes;
    for (int b = 0; b < 256; ++b) {
        if (b == '\n') continue;
        bytes.push_back(b);
        input += std::string(1, static_cast<char>(b)) + "1\n";
    }
    for (const std::string locale : {"C", "C.UTF-8"}) {
        if (!LocaleApplies(locale)) continue;   // Windows writes code page 850 under any locale
        auto r = RunZuqGuarded({}, input, 60, locale);
        ExpectSurvived(r, "LC_ALL=" + locale);
        Session s = SplitAtPrompts(r);
        ASSERT_EQ(s.replies.size(), bytes.size() + 1) << "LC_ALL=" << locale;
        for (size_t i = 0; i < bytes.size(); ++i) {
            const int b = bytes[i];
            SCOPED_TRACE("LC_ALL=" + locale + ", line " + Visible(std::string(1, static_cast<char>(b)) + "1"));
            EXPECT_FALSE(s.replies[i].empty());
            EXPECT_EQ(s.replies[i].back(), '\n');
            const bool starts = b == 0 || b == ' ' || b == '\t' || b == '"' || b == '+' || b == '-' || b == '*' ||
                                b == '/' || std::isdigit(b) || (b < 128 && std::isalpha(b));
            if (!starts && (locale == "C" || b < 128)) {
                const std::string expected = ErrorReport(2, std::string(1, static_cast<char>(b)), locale != "C");
                EXPECT_TRUE(SameBytes(s.replies[i], expected));
            }
        }
    }
}

TEST(Hardening, SixteenMebibyteLines) {
    {
        // a whole 16 MiB string written out
        std::string input = "OUT:\"" + std::string(k16MiB, 'x') + "\"\n";
        auto r = RunZuqGuarded({}, input);
        ExpectSurvived(r, "OUT of 16 MiB");
        EXPECT_EQ(r.status, 0);
        Session s = SplitAtPrompts(r);
        ASSERT_EQ(s.replies.size(), 2u) << "OUT of 16 MiB";
        EXPECT_EQ(s.replies[0].size(), k16MiB + 1);
        EXPECT_EQ(s.replies[0].find_first_not_of('x'), k16MiB);
        EXPECT_EQ(s.replies[0].back(), '\n');
        EXPECT_EQ(s.replies[1], "");
    }
    {
        // one unknown token of 16 MiB, quoted whole
        std::string token(k16MiB, 'Q');
        auto r = RunZuqGuarded({}, "1 " + token + "\n2\n");
        ExpectSurvived(r, "16 MiB token");
        EXPECT_EQ(r.status, 3);
        Session s = SplitAtPrompts(r);
        ASSERT_EQ(s.replies.size(), 3u) << "16 MiB token";
        EXPECT_TRUE(SameBytes(s.replies[0], ErrorReport(3, token)));
        EXPECT_EQ(s.replies[1], "2\n");
    }
    {
        // a 16 MiB string kept in a line the compiler refuses
        std::string input = "OUT:\"" + std::string(k16MiB, 'y') + "\n1\n";
        auto r = RunZuqGuarded({}, input);
        ExpectSurvived(r, "unclosed 16 MiB string");
        EXPECT_EQ(r.status, 5);
        Session s = SplitAtPrompts(r);
        ASSERT_EQ(s.replies.size(), 3u);
        EXPECT_TRUE(SameBytes(s.replies[0], ErrorReport(5, ":\"" + std::string(k16MiB, 'y'))));
        EXPECT_EQ(s.replies[1], "1\n");
    }
}

// EXIT with 16 MiB still unread behind it
TEST(Hardening, ExitBeforeTheRestOfTheInput) {
    std::string rest;
    while (rest.size() < k16MiB) rest += "1 2 + OUT:\"z\"\n";
    ExpectHostile({"EXIT then 16 MiB", "2 3 +\nFOO EXIT\nEXIT\n" + rest, {"5\n", ErrorReport(3, "FOO"), ""}, 3});
    auto r = RunZuqGuarded({}, "EXIT\n" + rest);
    ExpectSurvived(r, "EXIT first");
    EXPECT_EQ(r.out, kBanner + kPrompt);
    EXPECT_EQ(r.status, 0);
}

// Lines of every length from a few bytes of code to several pages, so that their code starts all
// over the code ring and runs past its end into memory written by other means.
TEST(Hardening, LinesOfCodeAcrossTheRingsEnd) {
    std::string input;
    std::vector<std::string> expected;
    for (int line = 0; line < 1507; ++line) {
        // "CLST 1 2 + ... k +": k (k + 1) / 2; the first and the last lines many pages long
        const long k = line == 0 ? 1500 : line < 1501 ? 1 + (line * 37) % 500 : 11111 * (line - 1500) + 1234;
        input += line % 3 == 0 ? "HPSTACK 1" : "CLST 1";
        for (long i = 2; i <= k; ++i) input += " " + std::to_string(i) + " +";
        input += "\n";
        char sum[32];   // %G, with the three exponent digits zuq writes
        std::snprintf(sum, sizeof sum, "%G\n", k * (k + 1) / 2.0);
        std::string text = sum;
        if (const size_t e = text.find("E+"); e != std::string::npos) text.insert(e + 2, "0");
        expected.push_back(text);
        if (line % 3 == 0) {   // back to the 8-level stack for the next line
            input += "HPSTACK\n";
            expected.push_back("-1.#UND\n");
        }
    }
    auto r = RunZuqGuarded({}, input);
    ExpectSurvived(r, "lines across the ring");
    Session s = SplitAtPrompts(r);
    ASSERT_EQ(s.replies.size(), expected.size() + 1);
    for (size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(s.replies[i], expected[i]) << "line " << i;
}

// Lines whose ends fall on and around the input buffer's first sizes, the last one without LF.
TEST(Hardening, LinesAroundTheInputBuffersSize) {
    std::string input;
    std::vector<std::string> expected;
    int n = 0;
    for (size_t length : {65534u, 65535u, 65536u, 65537u, 131071u, 131072u, 131073u, 262145u}) {
        ++n;
        std::string line = "CLST " + std::to_string(n) + " " + std::to_string(n) + " +";
        line.insert(5, length - line.size(), ' ');
        input += line + (n % 2 ? "\r\n" : "\n") + "CLST 3 4 *\n";
        expected.push_back(std::to_string(2 * n) + "\n");
        expected.push_back("12\n");
    }
    std::string last = "CLST 5 6 +";
    last.insert(5, 65535 - last.size(), ' ');
    input += last;
    expected.push_back("11\n");
    auto r = RunZuqGuarded({}, input);
    ExpectSurvived(r, "lines around the buffer's size");
    Session s = SplitAtPrompts(r);
    ASSERT_EQ(s.replies.size(), expected.size() + 1);
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(s.replies[i], expected[i]) << "line " << i;
}

TEST(Hardening, AMillionLines) {
    constexpr size_t kLines = 1000000;
    std::string input;
    input.reserve(kLines * 6);
    for (size_t i = 0; i < kLines; ++i) input += "1 2 +\n";
    auto r = RunZuqGuarded({}, input, 120);
    ExpectSurvived(r, "a million lines");
    EXPECT_EQ(r.status, 0);

    // each line leaves its 3 on the stack: seven fit, then every line overflows
    size_t prompts = 0, threes = 0, overflows = 0, others = 0;
    size_t at = r.out.find(kPrompt);
    while (at != std::string::npos) {
        ++prompts;
        const size_t from = at + kPrompt.size();
        at = r.out.find(kPrompt, from);
        const std::string_view reply(r.out.data() + from, (at == std::string::npos ? r.out.size() : at) - from);
        if (reply == "3\n") ++threes;
        else if (reply == "-1.#FLW\n" || reply == "+1.#FLW\n") ++overflows;
        else if (at != std::string::npos) ++others;
    }
    EXPECT_EQ(prompts, kLines + 1);
    EXPECT_EQ(threes, 7u);
    EXPECT_EQ(overflows, kLines - 7);
    EXPECT_EQ(others, 0u);
    EXPECT_EQ(r.out.substr(r.out.size() - kPrompt.size()), kPrompt);
}

TEST(Hardening, ParametersAtTheirLimits) {
    struct Case {
        std::string line, reply;
        int status;
    };
    const std::vector<Case> cases = {
        {"TAB:4294967295", ErrorReport(6, "TAB:4294967295"), 6},                   // columns above 65535 refused
        {"TAB:65535 OUT:'|'", std::string(65535, ' ') + "|\n", 0},
        {"TAB:4294967296", "-1.#UND\n", 0},                                  // modulo 2^32: TAB:0
        {"CURSOR:65535:65535", "-1.#UND\n", 0},
        {"CURSOR:-65535:+65535", "-1.#UND\n", 0},
        {"CURSOR:4294967295", "-1.#UND\n", 0},
        {"2 FIX:4294967295", "2." + std::string(99, '0') + "\n", 0},
        {"2 SCI:4294967295", "2." + std::string(99, '0') + "E+000\n", 0},
        {"OUT:4294967295:4294967295", ErrorReport(6, "OUT:4294967295:4294967295"), 6},
        {"OUT:22:4294967295", "-1.#UND\n", 0},   // nothing there: X is shown
        {"OUT:4294967295", "\xFF\n", 0},
        {"IN:23:\"x\"", ErrorReport(6, "IN:23:\"x\""), 6},
        {"IN:22:\"z\" OUT:22:0", "z\n", 0},
        {"IN:22:\"zz\"", ErrorReport(6, "IN:22:\"zz\""), 6},
        {"OUT:24:0", ErrorReport(6, "OUT:24:0"), 6},
        {"FMT:4294967295", ErrorReport(6, "FMT:4294967295"), 6},
        {"HEX:4294967295", ErrorReport(6, "HEX:4294967295"), 6},
        {"PRINT:4294967295", "\xFF\xFF-1.#UND\n", 0},
        {"CPUID:4294967295", "-1.#UND\n", 0},
        {"CPUID:0x80000000 CPUID:0xFFFFFFFF CPUID:7", "-1.#UND\n", 0},
        {"COLOR:4294967295", "-1.#UND\n", 0},
        {"1 ENG:4294967295", "1.00000000000000000E+0000\n", 0},                // 18 digits
        {"2 3 / ENG:4294967295", "666.666666666666666E-0003\n", 0},
        {"FPUR:4294967295", ErrorReport(6, "FPUR:4294967295"), 6},
        {"FPUP:4294967295", ErrorReport(6, "FPUP:4294967295"), 6},
        {"OUT:0xFFFFFFFFFFFFFFFFFFFF", "\xFF\n", 0},
        {"FIX:99999999999999999999999999", "-1.#UND\n", 0},
    };
    std::string input;
    for (const auto& c : cases) input += "CLST ALL " + c.line + "\n";
    // each also alone, for its exit status
    for (const auto& c : cases) {
        auto r = RunZuqGuarded({}, c.line + "\n");
        ExpectSurvived(r, c.line);
        Session s = SplitAtPrompts(r);
        ASSERT_EQ(s.replies.size(), 2u) << c.line << "\noutput: " << Visible(r.out);
        EXPECT_TRUE(SameBytes(s.replies[0], c.reply)) << c.line;
        EXPECT_EQ(r.status, c.status) << c.line;
    }
    // and all in one run
    auto r = RunZuqGuarded({}, input);
    ExpectSurvived(r, "all limits");
    Session s = SplitAtPrompts(r);
    ASSERT_EQ(s.replies.size(), cases.size() + 1);
    for (size_t i = 0; i < cases.size(); ++i) EXPECT_TRUE(SameBytes(s.replies[i], cases[i].reply)) << cases[i].line;
}

// The keyword table's spellings, in its order; the directives are the last fifteen.
const std::vector<std::string> kSpellings = {
    "MOD",   "Y^X",   "DUP",   "X<>Y",  "RDN",     "RUP",   "DROP",  "CLST",  "PUSH",   "XCHG", "POP",   "ENTER",
    "CLX",   "ZERO",  "ONE",   "PI",    "E",       "LASTx", "RCL",   "STO",   "CHS",    "ABS",  "SIGN",  "INT",
    "FRC",   "RND",   "1/X",   "X^2",   "SQRT",    "FACT",  "MAX",   "MIN",   "SIN",    "COS",  "TAN",   "ASIN",
    "ACOS",  "ATAN",  "ATN2",  "DEG",   "RAD",     "GRAD",  "R->D",  "D->R",  "P->R",   "R->P", "HMS",   "HR",
    "LN",    "LN1+",  "E^X",   "LOG",   "10^X",    "LOG2",  "2^X",   "HSIN",  "HCOS",   "HTAN", "HASIN", "HACOS",
    "HATAN", "J0",    "J1",    "JN",    "Y0",      "Y1",    "YN",    "OUTP",  "ALL",    "PRST", "CLS",   "HELP",
    "EXIT",  "HPSTACK", "RAN#", "OUT",  "FIX",     "SCI",   "ENG",   "FMT",   "HEX",    "TAB",  "PRINT", "COLOR",
    "CURSOR", "IN",   "CPUID", "FPUR",  "FPUP",
};

// Simple parameters for each directive.
const std::vector<std::pair<std::string, std::vector<std::string>>> kDirectiveForms = {
    {"RAN#", {}},
    {"OUT", {"OUT:\"ab\"", "OUT:'c'", "OUT:65", "OUT:0:4", "OUT:-1:+2"}},
    {"FIX", {"FIX:2", "FIX:0"}},
    {"SCI", {"SCI:2"}},
    {"ENG", {"ENG:2"}},
    {"FMT", {"FMT:0"}},   // the text stored first
    {"HEX", {"HEX:0", "HEX:2", "HEX:3"}},
    {"TAB", {"TAB:10", "TAB:0"}},
    {"PRINT", {"PRINT:10", "PRINT:0", "PRINT:0x0D0A"}},
    {"COLOR", {"COLOR:0x1F", "COLOR:7"}},
    {"CURSOR", {"CURSOR:1:1", "CURSOR:-1:+0", "CURSOR:0", "CURSOR:1", "CURSOR:50"}},
    {"IN", {"IN:0:\"%.3f\"", "IN:4:\"abc\""}},
    {"CPUID", {"CPUID:0", "CPUID:1"}},
    {"FPUR", {"FPUR:1", "FPUR:3"}},
    {"FPUP", {"FPUP:0", "FPUP:2"}},
};

struct StackState {
    std::string name;
    bool hp;
    std::string setup;   // before the keyword on each line
};

const std::vector<StackState> kStates = {
    {"empty stack", false, "CLST ALL "},
    {"8 values", false, "CLST ALL 1 2 3 4 5 6 7 8 "},
    {"9 values", false, "CLST ALL 1 2 3 4 5 6 7 8 9 "},
    {"HP mode", true, "CLST ALL 1 2 3 4 "},
    {"HP mode, zeros", true, "CLST ALL "},
};

TEST(Hardening, EveryKeywordInEveryStackState) {
    ASSERT_EQ(kSpellings.size(), 89u);
    ASSERT_EQ(kDirectiveForms.size(), 15u);
    for (size_t i = 0; i < kDirectiveForms.size(); ++i) ASSERT_EQ(kDirectiveForms[i].first, kSpellings[74 + i]);

    // the keyword of each line, with the reply it must give when there is one to check
    struct Entry {
        std::string keyword, reply;
    };
    std::vector<Entry> entries;
    for (size_t i = 0; i < kSpellings.size(); ++i) {
        const std::string& k = kSpellings[i];
        if (k == "EXIT") continue;   // ends the run: last
        entries.push_back({k, ""});
        if (i < 74) {
            entries.push_back({k + ":1", ErrorReport(4, k)});
            continue;
        }
        for (const auto& form : kDirectiveForms[i - 74].second) entries.push_back({form, ""});
    }
    entries.push_back({"EXIT:0", ErrorReport(4, "EXIT")});

    for (const auto& state : kStates) {
        SCOPED_TRACE(state.name);
        std::vector<std::string> lines;
        std::vector<std::string> prompts;   // expected before each line
        std::vector<const Entry*> checks;   // the entry behind each line, or null
        const bool hp = state.hp;
        lines.push_back("IN:0:\"%.3f\"");   // a format for FMT:0
        prompts.push_back(kPrompt);
        checks.push_back(nullptr);
        if (hp) {
            lines.push_back("HPSTACK");
            prompts.push_back(kPrompt);
            checks.push_back(nullptr);
        }
        for (const auto& e : entries) {
            lines.push_back(state.setup + e.keyword);
            prompts.push_back(hp ? kHpPrompt : kPrompt);
            checks.push_back(&e);
            if (e.keyword == "HPSTACK") {
                // back to the state's mode
                lines.push_back("HPSTACK");
                prompts.push_back(hp ? kPrompt : kHpPrompt);
                checks.push_back(nullptr);
            }
        }
        lines.push_back(state.setup + "EXIT");
        prompts.push_back(hp ? kHpPrompt : kPrompt);

        std::string input;
        for (auto& l : lines) input += l + "\n";
        input += "1 2 +\n";   // never read
        auto r = RunZuqGuarded({}, input);
        ExpectSurvived(r, state.name);
        Session s = SplitAtPrompts(r);
        ASSERT_EQ(s.replies.size(), lines.size()) << Visible(r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0));
        for (size_t i = 0; i + 1 < lines.size(); ++i) {
            SCOPED_TRACE("line: " + Visible(lines[i]));
            EXPECT_EQ(s.prompts[i], prompts[i]);
            ASSERT_FALSE(s.replies[i].empty());
            EXPECT_EQ(s.replies[i].back(), '\n') << Visible(s.replies[i]);
            if (checks[i] && !checks[i]->reply.empty()) {
                EXPECT_TRUE(SameBytes(s.replies[i], checks[i]->reply));
            }
        }
        // EXIT: its prompt and nothing after it
        EXPECT_EQ(s.prompts.back(), prompts.back());
        EXPECT_EQ(s.replies.back(), "");
        EXPECT_EQ(r.status, 4);   // the last error: EXIT:0
    }
}

// Fixed-seed lines of real tokens, to get past the first token: every line read and answered.
TEST(Hardening, RandomTokenLines) {
    std::vector<std::string> words = {"0", "1", "-2.5", "7", "1E300", "1E-4000", "0x1F", "0777", "3.14159",
                                      "+", "-", "*", "/", "\"", "x", ":", "1E", "9:9"};
    for (const auto& k : kSpellings)
        if (k != "EXIT") words.push_back(k);
    for (const auto& [k, forms] : kDirectiveForms) words.insert(words.end(), forms.begin(), forms.end());
    for (unsigned seed : {7u, 8u, 9u}) {
        std::mt19937 gen(seed);
        constexpr int kLines = 2000;
        std::string input;
        for (int i = 0; i < kLines; ++i) {
            const int n = 1 + static_cast<int>(gen() % 12);
            for (int t = 0; t < n; ++t) input += words[gen() % words.size()] + (gen() % 8 ? " " : "");
            input += "\n";
        }
        auto r = RunZuqGuarded({}, input);
        ExpectSurvived(r, "seed " + std::to_string(seed));
        EXPECT_EQ(SplitAtPrompts(r).replies.size(), static_cast<size_t>(kLines + 1)) << "seed " << seed;
    }
}

// A number under a format text without a conversion is written as nothing, not even a line end.
TEST(Hardening, FormatTextWithoutAConversion) {
    const std::vector<Hostile> cases = {
        {"empty text", "5 FMT:22\nALL\n", {"", "5\n", ""}, 0},
        {"vendor text", "CPUID:0 5 FMT:0\n6 PRST\nALL\n", {"", "\nD=  -1.#UND\nC=  -1.#UND\nB=  -1.#UND\nA=  -1.#UND\n"
                                                          "T=  -1.#UND\nZ=  -1.#UND\nY=  5\nX=  6\n", "6\n", ""}, 0},
        {"empty value still a word", "FMT:22\n", {"-1.#UND\n", ""}, 0},
    };
    for (const auto& c : cases) ExpectHostile(c);
}

// VmHWM of a live process: its peak resident set since exec, in KiB. wait4's ru_maxrss would
// also count the test program's own peak, whose memory posix_spawn runs on until exec.
long PeakRssKib(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

// The peak of a session that has run `line` and waits at its next prompt.
long PeakRssOfLine(const std::string& name, const std::string& line, const std::string& reply) {
    LiveZuq zuq;
    EXPECT_TRUE(zuq.ReadUntil(kBanner + kPrompt)) << name;
    EXPECT_TRUE(zuq.Write(line + "\n")) << name;
    EXPECT_TRUE(zuq.ReadUntil(reply + kPrompt, 60)) << name << "\noutput: " << Visible(zuq.out());
    const long kib = PeakRssKib(zuq.pid());
    EXPECT_EQ(zuq.Finish(), 0) << name;
    std::cout << "[ peak RSS ] " << name << ": " << kib << " KiB (" << kib / 1024 << " MiB)\n";
    ::testing::Test::RecordProperty(name, static_cast<int>(kib));
    return kib;
}

TEST(Hardening, MemoryOfSixteenMebibyteLines) {
    ZUQ_LINUX_ONLY();
    constexpr long kBoundKib = 1L << 20;   // 1 GiB
    std::string ones, hms;
    ones.reserve(k16MiB);
    hms.reserve(k16MiB);
    while (ones.size() < k16MiB) ones += "1 ";
    while (hms.size() < k16MiB) hms += "HMS ";
    // eight million values overflow the stack; HMS on an empty one underflows
    const long onesKib = PeakRssOfLine("ones_16MiB_rss_kib", ones, "+1.#FLW\n");
    EXPECT_GT(onesKib, 0);
    EXPECT_LT(onesKib, kBoundKib);
    const long hmsKib = PeakRssOfLine("hms_16MiB_rss_kib", hms, "-1.#FLW\n");
    EXPECT_GT(hmsKib, 0);
    EXPECT_LT(hmsKib, kBoundKib);
}

struct Mapping {
    std::string line, perms, name;
    unsigned long offset = 0;   // in the file mapped
    unsigned long begin = 0, end = 0;
};

std::vector<Mapping> Maps(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/maps");
    std::vector<Mapping> maps;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        Mapping m{line, "", ""};
        std::string range, offset, device, inode;
        fields >> range >> m.perms >> offset >> device >> inode;
        std::getline(fields >> std::ws, m.name);
        m.offset = std::stoul(offset, nullptr, 16);
        m.begin = std::stoul(range.substr(0, range.find('-')), nullptr, 16);
        m.end = std::stoul(range.substr(range.find('-') + 1), nullptr, 16);
        maps.push_back(m);
    }
    return maps;
}

// The views of the code memory: none writable and executable, the routines never writable, and
// the writable view never next to an executable one, also after a long line made the executable
// view grow.
void ExpectCodeViewsApart(pid_t pid) {
    const auto maps = Maps(pid);
    ASSERT_FALSE(maps.empty());
    bool codeRx = false, codeRw = false;
    std::string listing;
    for (const auto& m : maps) listing += m.line + "\n";
    for (const auto& m : maps) {
        ASSERT_GE(m.perms.size(), 4u) << m.line;
        const bool w = m.perms[1] == 'w', x = m.perms[2] == 'x';
        EXPECT_FALSE(w && x) << "writable and executable: " << m.line;
        if (m.name == "/memfd:zuq-code" || m.name == "/memfd:zuq-code (deleted)") {
            codeRx |= x && !w;
            codeRw |= w && !x;
            // the run-time routines at the memfd's start have no writable view
            if (w) EXPECT_GT(m.offset, 0u) << "the routines are writable: " << m.line;
        }
        if (!w || m.name.find("zuq-code") == std::string::npos) continue;
        for (const auto& other : maps)
            if (other.perms[2] == 'x')
                EXPECT_TRUE(other.end != m.begin && m.end != other.begin)
                    << "the writable view is next to an executable one:\n" << listing;
    }
    EXPECT_TRUE(codeRx) << "no read-execute view of the code buffer\n" << listing;
    EXPECT_TRUE(codeRw) << "no read-write view of the code buffer\n" << listing;
}

TEST(Hardening, CodeIsNeverWritableAndExecutable) {
    ZUQ_LINUX_ONLY();
    LiveZuq zuq;
    ASSERT_TRUE(zuq.ReadUntil(kBanner + kPrompt)) << Visible(zuq.out());
    ASSERT_TRUE(zuq.Write("1 2 +\n"));
    ASSERT_TRUE(zuq.ReadUntil("3\n" + kPrompt)) << Visible(zuq.out());   // compiled and run
    ExpectCodeViewsApart(zuq.pid());

    std::string longLine = "CLST 0";
    for (int i = 0; i < 200000; ++i) longLine += " 1 +";
    ASSERT_TRUE(zuq.Write(longLine + "\n"));
    ASSERT_TRUE(zuq.ReadUntil("200000\n" + kPrompt)) << Visible(zuq.out());
    ExpectCodeViewsApart(zuq.pid());

    // still working after the look
    ASSERT_TRUE(zuq.Write("4 *\n"));
    EXPECT_TRUE(zuq.ReadUntil("800000\n" + kPrompt)) << Visible(zuq.out());
    EXPECT_EQ(zuq.Finish(), 0);
}

}  // namespace
}  // namespace zuq::test
