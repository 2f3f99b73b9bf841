// Interactive sessions: banner, prompt, EXIT, HELP, end of input, code page output.
#include <gtest/gtest.h>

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
        {{"FOO", "1 OUT EXIT", "2"}, kPrompt + Cp850("Función indefinida: FOO\n") + kPrompt, 3},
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

// The cells of a '|' table row, blanks collapsed: "a  x | b" -> {"a x", "b"}.
std::vector<std::string> Cells(const std::string& row) {
    std::vector<std::string> cells;
    size_t from = 0;
    for (;;) {
        size_t bar = row.find('|', from);
        std::string cell = row.substr(from, bar == std::string::npos ? std::string::npos : bar - from);
        size_t a = cell.find_first_not_of(' '), b = cell.find_last_not_of(' ');
        std::string trimmed = a == std::string::npos ? "" : cell.substr(a, b - a + 1), collapsed;
        for (char ch : trimmed)
            if (ch != ' ' || collapsed.back() != ' ') collapsed += ch;
        cells.push_back(collapsed);
        if (bar == std::string::npos) break;
        from = bar + 1;
    }
    if (!cells.empty() && cells.front().empty()) cells.erase(cells.begin());
    if (!cells.empty() && cells.back().empty()) cells.pop_back();
    return cells;
}

void ExpectHelpText(const std::string& help) {
    EXPECT_EQ(help.rfind("ZUQ.exe version 1.0\n\n", 0), 0u);
    const std::string end = "\n\nPara terminar, teclee: EXIT o presione Ctrl-C\n";
    ASSERT_GE(help.size(), end.size());
    EXPECT_EQ(help.substr(help.size() - end.size()), end);
    EXPECT_EQ(help.find('\r'), std::string::npos);
    for (const std::string& part : {
             std::string("\n\n   4 5 + 6 7 + /\n\n"),
             Cp850("\nResumen de operaciones de Punto Flotante. Modos trigonométricos: RAD, DEG, GRAD\n\n"),
             Cp850("\n+-INF=Infinito, -NaN=NoEsNúmero, +-FLW=Stack Over/Under flow, -UND=reg vacío\n"),
             std::string("\nOUT  Output X, OUT:\"Output string\", OUT:i:n  Output AlphaReg[i] por n chars.\n"
                         "Formatos para X: ALL, FIX:n, SCI:n, ENG:n, FMT:i  Usa formato en AlphaReg[i].\n"
                         "IN:i:\"string\"  Ingresa la \"string\" en AlphaReg[i].\n"),
             std::string("\n\n   OUT:\"Pi vale \"  Pi FIX:4 OUT  OUT:\" y e vale \"  e ENG:17 OUT  PRINT\n\n"),
             Cp850("Operaciones Aritméticas en ZUQ.html"),
         }) {
        EXPECT_NE(help.find(part), std::string::npos) << part;
    }

    // the summary table, indented four blanks
    const std::vector<std::vector<std::string>> table = {
        {"Stack:", "Carga:", Cp850("Aritmética:"), "Transcendental:", "Conver:", "Bessel:"},
        {"Dup", "Zero", "+ ChS 1/x", "Ln Sin HSin", "R->D", "j0"},
        {"Xchg", "One", "- Abs x^2", "e^x Cos HCos", "D->R", "j1"},
        {"RDn", "Pi", "* Sign Sqrt", "Log Tan HTan", "R->P", "jn"},
        {"RUp", "e", "/ Int Fact", "10^x ASin HASin", "P->R", "y0"},
        {"Drop", "Ran#", "Mod Frc Max", "Log2 ACos HACos", "HMS", "y1"},
        {"ClSt", "LASTx", "y^x Rnd Min", "2^x ATan HATan", "HR", "yn"},
    };
    std::vector<std::vector<std::string>> rows;
    size_t at = 0;
    while (at < help.size()) {
        size_t nl = help.find('\n', at);
        std::string line = help.substr(at, nl - at);
        at = nl == std::string::npos ? help.size() : nl + 1;
        if (line.rfind("    ", 0) != 0 || line.find('|') == std::string::npos) continue;
        if (line.find_first_not_of(" |-+") == std::string::npos) continue;   // a rule line
        rows.push_back(Cells(line));
    }
    EXPECT_EQ(rows, table);
}

TEST(Session, HelpWritesItsTextThenX) {
    Session s = RunLines({"7", "HELP", "5 OUT helpme"});
    ASSERT_EQ(s.replies.size(), 4u);
    const std::string& help = s.replies[1];
    ASSERT_GE(help.size(), 2u);
    EXPECT_EQ(help.substr(help.size() - 2), "7\n");
    ExpectHelpText(help.substr(0, help.size() - 2));
    // written ahead of the pending text
    EXPECT_EQ(s.replies[2], help.substr(0, help.size() - 2) + "5\n");
    EXPECT_EQ(s.status, 0);

    auto cmd = RunZuq({"HELP"});
    EXPECT_EQ(cmd.out, help.substr(0, help.size() - 2) + "-1.#UND\n");
    auto leave = RunZuq({"1 OUT HELP EXIT"});
    EXPECT_EQ(leave.out, help.substr(0, help.size() - 2));
    EXPECT_EQ(leave.status, 0);
}

TEST(Session, Utf8LocaleTranscodesTexts) {
    const std::string usage =
        "Evalúa expresiones aritméticas en Notación Polaca Inversa (ZUQ)\n"
        "Por ejemplo, para evaluar la expresión algebraica (4+5)/(6+7), teclee:\n"
        "   ZUQ 4 5 + 6 7 + /\n"
        "Para obtener ayuda adicional, ejecute ZUQ.exe sin parámetros\n";
    EXPECT_EQ(RunZuq({"/?"}, "", "C.UTF-8").out, usage);
    EXPECT_EQ(RunZuq({"/?"}, "", "C").out, Cp850(usage));

    Session s = RunLines({"HELP", "FOO"}, "C.UTF-8");
    ASSERT_EQ(s.replies.size(), 3u);
    EXPECT_EQ(s.banner, kBanner);
    EXPECT_NE(s.replies[0].find("Modos trigonométricos: RAD, DEG, GRAD\n"), std::string::npos);
    EXPECT_NE(s.replies[0].find("-NaN=NoEsNúmero, +-FLW=Stack Over/Under flow, -UND=reg vacío\n"), std::string::npos);
    EXPECT_EQ(s.replies[1], "Función indefinida: FOO\n");
    EXPECT_EQ(s.status, 3);

    // any byte written, not only the program's own texts
    EXPECT_EQ(RunZuq({"5 OUT PRINT:0x82"}, "", "C").out, "5\x82");
    EXPECT_EQ(RunZuq({"5 OUT PRINT:0x82"}, "", "C.UTF-8").out, "5é");
}

// What the user types under a UTF-8 locale: a character that code page 850 lacks arrives as one
// '?', on the command line and at the prompt alike.
TEST(Session, TypedCharactersOutsideCodePage850BecomeOneQuestionMarkEach) {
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

}  // namespace
}  // namespace zuq::test
