// Interactive sessions: banner, prompt, EXIT, HELP, end of input, code page output.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine_checks.h"
#include "run_zuq.h"

namespace zuq::test {
namespace {


TEST(Session, BannerPromptsAndEndOfInput) {
    auto r = RunZuq({}, "2 3 +\n4 *\n");
    EXPECT_EQ(r.out, kBanner + kPrompt + "5\n" + kPrompt + "20\n" + kPrompt);
    EXPECT_EQ(r.status, 0);
}

TEST(Session, LineEndings) {
    struct Case {
        std::string input, out;
    };
    const std::vector<Case> cases = {
        {"2 3 +", kPrompt + "5\n" + kPrompt},         // last line without a line end
        {"2 3 +\r\n", kPrompt + "5\n" + kPrompt},
        {"2\n3 +\n", kPrompt + "2\n" + kPrompt + "5\n" + kPrompt},
        {"\n", kPrompt + "-1.#UND\n" + kPrompt},
        {" \t \n", kPrompt + "-1.#UND\n" + kPrompt},
        {"", kPrompt},
        {"\"FOO\n", kPrompt + "-1.#UND\n" + kPrompt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        auto r = RunZuq({}, c.input);
        EXPECT_EQ(r.out, kBanner + c.out);
        EXPECT_EQ(r.status, 0);
    }
}

TEST(Session, ExitEndsAtOnceDiscardingPendingOutput) {
    struct Case {
        std::vector<std::string> lines;
        std::string afterBanner;
        int status;
    };
    const std::vector<Case> cases = {
        {{"1", "EXIT", "2"}, kPrompt + "1\n" + kPrompt, 0},
        {{"1 OUT EXIT 2 OUT"}, kPrompt, 0},
        {{"FOO", "1 OUT EXIT", "2"}, kPrompt + ErrorReport(3, "FOO") + kPrompt, 3},
        {{"5 OUT PRINT 6 OUT EXIT"}, kPrompt + "5\n", 0},
        {{"5 OUT PRINT:0 TAB EXIT"}, kPrompt + "5", 0},
        {{"exitnow"}, kPrompt, 0},
        {{"HPSTACK", "EXIT"}, kPrompt + "0\n\nZUQ\\HP: ", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Trace(c.lines));
        Session s = RunLines(c.lines);
        EXPECT_EQ(s.out, kBanner + c.afterBanner);
        EXPECT_EQ(s.status, c.status);
    }
    auto cmd = RunZuq({"1 OUT EXIT"});
    EXPECT_EQ(cmd.out, "");
    EXPECT_EQ(cmd.status, 0);
}

// The help text as a UTF-8 terminal shows it, kept in one golden file per platform (the title
// line and the manual's place differ); other locales get its code page 850 bytes.
TEST(Session, HelpWritesItsTextThenX) {
    const std::string help = Cp850(HelpGolden());
    ASSERT_FALSE(help.empty()) << "tests/data/help.txt";
    Session s = RunLines({"7", "HELP", "5 OUT helpme"});
    ASSERT_EQ(s.replies.size(), 4u);
    EXPECT_EQ(s.replies[1], help + "7\n");
    EXPECT_EQ(s.replies[2], help + "5\n") << "written ahead of the pending text";
    EXPECT_EQ(s.status, 0);

    EXPECT_EQ(RunZuq({"HELP"}).out, help + "-1.#UND\n");
    auto leave = RunZuq({"1 OUT HELP EXIT"});
    EXPECT_EQ(leave.out, help);
    EXPECT_EQ(leave.status, 0);
}

TEST(Session, Utf8LocaleTranscodesTexts) {
    ZUQ_LINUX_ONLY();
    const std::string usage =
        "Evalúa expresiones aritméticas en Notación Polaca Inversa (ZUQ)\n"
        "Por ejemplo, para evaluar la expresión algebraica (4+5)/(6+7), teclee:\n"
        "   zuq 4 5 + 6 7 + /\n"
        "Para obtener ayuda adicional, ejecute zuq sin parámetros\n";
    EXPECT_EQ(RunZuq({"/?"}, "", "C.UTF-8").out, usage);
    EXPECT_EQ(RunZuq({"/?"}, "", "C").out, Cp850(usage));

    Session s = RunLines({"HELP", "FOO"}, "C.UTF-8");
    ASSERT_EQ(s.replies.size(), 3u);
    EXPECT_EQ(s.banner, kBanner);
    EXPECT_EQ(s.replies[0], HelpGolden() + "-1.#UND\n");
    EXPECT_EQ(s.replies[1], ErrorReport(3, "FOO", true));
    EXPECT_EQ(s.status, 3);

    // any byte written, not only the program's own texts
    EXPECT_EQ(RunZuq({"5 OUT PRINT:0x82"}, "", "C").out, "5\x82");
    EXPECT_EQ(RunZuq({"5 OUT PRINT:0x82"}, "", "C.UTF-8").out, "5é");
}

// What the user types under a UTF-8 locale: a character that code page 850 lacks arrives as one
// '?', on the command line and at the prompt alike.
TEST(Session, TypedCharactersOutsideCodePage850BecomeOneQuestionMarkEach) {
    ZUQ_LINUX_ONLY();
    struct Typed {
        std::string line, shown;
    };
    const std::vector<Typed> typed = {
        {"OUT:\"año €5\"", "año ?5"},
        {"OUT:\"Ω\"", "?"},
        {"OUT:\"€€Ω😀\" OUT:\"ñ\"", "????ñ"},
        {"OUT:\"Ω\" 1 2 +", "?"},
    };
    for (const Typed& t : typed) {
        EXPECT_EQ(RunZuq({t.line}, "", "C.UTF-8").out, t.shown + "\n") << t.line;
        const Session at = RunLines({t.line}, "C.UTF-8");
        ASSERT_EQ(at.replies.size(), 2u) << t.line;
        EXPECT_EQ(at.replies[0], t.shown + "\n") << t.line;
    }
    // a '?' counts as one character: the text after it starts one column on
    EXPECT_EQ(RunZuq({"OUT:\"€\" TAB:4 OUT:\"x\""}, "", "C.UTF-8").out, "?   x\n");
    // outside a UTF-8 locale the bytes are taken as they come
    EXPECT_EQ(RunZuq({"OUT:\"Ω\""}, "", "C").out, "\xCE\xA9\n");
}

// A character beyond ASCII is seen wherever it falls in a line and in its output, before, inside
// and after the eight-byte steps the console takes: transcoded under UTF-8, and under any other
// locale left as the bytes that came.
TEST(Session, ACharacterBeyondAsciiAtAnyOffset) {
    ZUQ_LINUX_ONLY();
    std::vector<std::string> lines, shown;
    for (size_t before = 0; before <= 17; ++before)
        for (const size_t after : {0, 1, 7, 8}) {
            const std::string text = std::string(before, 'x') + "ñ" + std::string(after, 'y');
            lines.push_back("OUT:\"" + text + "\"");
            shown.push_back(text + "\n");
        }
    for (const std::string locale : {"C.UTF-8", "C"}) {
        const Session s = RunLines(lines, locale);
        ASSERT_EQ(s.replies.size(), lines.size() + 1) << locale;
        for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(s.replies[i], shown[i]) << lines[i] << " " << locale;
    }
}

// Input is read in pieces, and a piece of ASCII alone lets its lines through without a look of
// their own: a character beyond ASCII in a later piece, or in a line split across two, is still
// transcoded.
TEST(Session, ACharacterBeyondAsciiAfterPiecesOfAsciiAlone) {
    ZUQ_LINUX_ONLY();
    const std::vector<size_t> kAsciiLines = {8000, 12001};   // 88 and 132 KB: past the first pieces
    for (const size_t n : kAsciiLines) {
        std::vector<std::string> lines(n, "CLST 1 2 +");
        lines.push_back("OUT:\"" + std::string(n % 7, 'x') + "ñ\"");
        const Session s = RunLines(lines, "C.UTF-8");
        ASSERT_EQ(s.replies.size(), n + 2) << n;
        EXPECT_EQ(s.replies[n - 1], "3\n") << n;
        EXPECT_EQ(s.replies[n], std::string(n % 7, 'x') + "ñ\n") << n;
    }
}

}  // namespace
}  // namespace zuq::test
