// Editing the line on a real terminal: cursor keys, history, search, completion, the prompt.
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "terminal.h"

namespace zuq::test {
namespace {

constexpr const char* kLeft = "\x1b[D";
constexpr const char* kUp = "\x1b[A";
constexpr const char* kDown = "\x1b[B";

// Printable form of typed keys, for failure messages.
std::string Keys(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c == 0x1b) out += "<Esc>";
        else if (c == 0x7f) out += "<BS>";
        else if (c == '\r') out += "<Enter>";
        else if (c == '\t') out += "<Tab>";
        else if (c < 0x20) out += "<^" + std::string(1, char(c + '@')) + ">";
        else out += char(c);
    }
    return out;
}

::testing::AssertionResult Started(Terminal& t) {
    if (t.waitFor("ZUQ: ")) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no prompt:\n" << t.screen();
}

// Waits until the line editor reads the keys one by one: with the prompt already shown, keys
// typed before that would go to the terminal driver's own line editing.
::testing::AssertionResult EditorReading(Terminal& t) {
    for (int waited = 0; t.canonical(); waited += 10) {
        if (waited >= 5000 || t.exited())
            return ::testing::AssertionFailure() << "the line editor never took the keys:\n" << t.screen();
        t.pump(10);
    }
    return ::testing::AssertionSuccess();
}

// Types keys and waits for `until`: text that only their effect brings.
::testing::AssertionResult Keyed(Terminal& t, const std::string& keys, const std::string& until) {
    if (auto ready = EditorReading(t); !ready) return ready << "before [" << Keys(keys) << "]";
    t.type(keys);
    if (t.waitFor(until)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "after [" << Keys(keys) << "] the screen never showed [" << until
                                         << "]:\n"
                                         << t.screen();
}

// The row the cursor is on, with its trailing blanks, up to the cursor.
std::string BeforeCursor(const Terminal& t) {
    std::string out;
    Terminal::Pos at = t.cursor();
    for (int c = 0; c < at.col; ++c) out += t.cell(at.row, c).text;
    return out;
}

// Waits until the cursor's row reads `text` up to the cursor.
::testing::AssertionResult CursorAfter(Terminal& t, const std::string& text) {
    for (int waited = 0; BeforeCursor(t) != text; waited += 10) {
        if (waited >= 5000 || t.exited())
            return ::testing::AssertionFailure() << "the cursor never stood after [" << text << "] but after ["
                                                 << BeforeCursor(t) << "]:\n"
                                                 << t.screen();
        t.pump(10);
    }
    return ::testing::AssertionSuccess();
}

TEST(LineEditing, PromptIsExactlyTheSystemsOwn) {
    Terminal t;
    ASSERT_TRUE(Started(t));
    EXPECT_TRUE(CursorAfter(t, "ZUQ: "));
    Terminal::Pos at = t.cursor();
    EXPECT_EQ(t.row(at.row), "ZUQ:");
    EXPECT_EQ(t.row(at.row - 1), "");   // the empty line before it

    ASSERT_TRUE(Keyed(t, "HPSTACK\r", "ZUQ\\HP: "));
    EXPECT_TRUE(CursorAfter(t, "ZUQ\\HP: "));
    at = t.cursor();
    EXPECT_EQ(t.row(at.row), "ZUQ\\HP:");
    EXPECT_EQ(t.row(at.row - 1), "");

    ASSERT_TRUE(Keyed(t, "HPSTACK\r", "ZUQ\\HP: HPSTACK\n"));
    EXPECT_TRUE(CursorAfter(t, "ZUQ: "));
}

TEST(LineEditing, UpRecallsEarlierLinesAndEnterRunsThemAgain) {
    Terminal t;
    ASSERT_TRUE(Started(t));
    ASSERT_TRUE(Keyed(t, "7 8 *\r", "ZUQ: 7 8 *\n56\n\nZUQ:"));
    ASSERT_TRUE(Keyed(t, "1 1 +\r", "ZUQ: 1 1 +\n2\n\nZUQ:"));

    // the line just entered, then the one before it, then back down
    ASSERT_TRUE(Keyed(t, kUp, "2\n\nZUQ: 1 1 +"));
    ASSERT_TRUE(Keyed(t, kUp, "2\n\nZUQ: 7 8 *"));
    ASSERT_TRUE(Keyed(t, std::string(kDown) + "\r", "2\n\nZUQ: 1 1 +\n2\n\nZUQ:"));

    ASSERT_TRUE(Keyed(t, std::string(kUp) + kUp + kUp + "\r", "2\n\nZUQ: 7 8 *\n56\n\nZUQ:"));
    EXPECT_TRUE(CursorAfter(t, "ZUQ: "));
}

TEST(LineEditing, CtrlRFindsAnEarlierLine) {
    Terminal t;
    ASSERT_TRUE(Started(t));
    ASSERT_TRUE(Keyed(t, "7 8 *\r", "ZUQ: 7 8 *\n56\n\nZUQ:"));
    ASSERT_TRUE(Keyed(t, "1 1 +\r", "ZUQ: 1 1 +\n2\n\nZUQ:"));
    ASSERT_TRUE(Keyed(t, "3 3 +\r", "ZUQ: 3 3 +\n6\n\nZUQ:"));

    // the newest line with an 8 in it, two back, shown under the search's own prompt
    ASSERT_TRUE(Keyed(t, "\x12" "8", "ZUQ: 3 3 +\n6\n\n(buscar)'8': 7 8 *"));
    ASSERT_TRUE(Keyed(t, "\r", "ZUQ: 3 3 +\n6\n\nZUQ: 7 8 *\n56\n\nZUQ:"));
    EXPECT_TRUE(CursorAfter(t, "ZUQ: "));
}

TEST(LineEditing, EditedLineComputesWhatItShows) {
    struct Case {
        std::string keys;   // before Enter
        std::string line;   // what the line then reads
        std::string result;
    };
    const std::string left4 = std::string(kLeft) + kLeft + kLeft + kLeft;
    const std::vector<Case> cases = {
        // into the middle, a character rubbed out and another put in
        {"1 2 + 6 *" + left4 + "\x7f-", "1 2 - 6 *", "-6"},
        {"1 2 + 6 *" + left4 + "\x7f" "2 /", "1 2 2 / 6 *", "6"},
        // start and end of the line, back and forward a character
        {"2 3 +\x01" "1\x05 5 *", "12 3 + 5 *", "75"},
        {"9 9 + FOO\x02\x02\x02\x0b", "9 9 +", "18"},
        {"9 9 + 6 /\x01\x06\x06\x04" "8", "9 8 + 6 /", "2.83333"},
        // the whole line, the last word
        {"FOO BAR\x15" "4 4 *", "4 4 *", "16"},
        {"1 2 FOO\x17+", "1 2 +", "3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("keys [" + Keys(c.keys) + "]");
        Terminal t;
        ASSERT_TRUE(Started(t));
        EXPECT_TRUE(Keyed(t, c.keys + "\r", "\n" + c.result + "\n\nZUQ:"));
        Terminal::Pos at = t.cursor();
        EXPECT_EQ(t.row(at.row - 3), "ZUQ: " + c.line);
        EXPECT_EQ(t.row(at.row - 2), c.result);
    }
}

TEST(LineEditing, TabCompletesAKeywordInItsOwnSpelling) {
    struct Case {
        std::string typed;
        std::string line;   // up to the cursor
    };
    const std::vector<Case> cases = {
        {"hpst", "ZUQ: HPSTACK "},
        {"HpSt", "ZUQ: HPSTACK "},
        {"lastx", "ZUQ: LASTx "},
        {"sq", "ZUQ: SQRT "},
        {"2 3 ma", "ZUQ: 2 3 MAX "},
        // directives that take parameters come with their ':' and nothing after it
        {"fi", "ZUQ: FIX:"},
        {"cpu", "ZUQ: CPUID:"},
        {"ran", "ZUQ: RAN# "},   // the one that takes none
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("typed [" + c.typed + "]");
        Terminal t;
        ASSERT_TRUE(Started(t));
        EXPECT_TRUE(Keyed(t, c.typed + "\t", c.line));
        EXPECT_TRUE(CursorAfter(t, c.line));
    }
}

TEST(LineEditing, CompletedKeywordsRun) {
    Terminal t;
    ASSERT_TRUE(Started(t));
    ASSERT_TRUE(Keyed(t, "hpst\t", "ZUQ: HPSTACK "));
    ASSERT_TRUE(Keyed(t, "\r", "ZUQ: HPSTACK\n0\n\nZUQ\\HP:"));
    EXPECT_TRUE(CursorAfter(t, "ZUQ\\HP: "));

    ASSERT_TRUE(Keyed(t, "fi\t", "ZUQ\\HP: FIX:"));
    ASSERT_TRUE(Keyed(t, "2 1 3 /\r", "ZUQ\\HP: FIX:2 1 3 /\n0.33\n\nZUQ\\HP:"));
}

TEST(LineEditing, TabListsSeveralCandidates) {
    Terminal t;
    ASSERT_TRUE(Started(t));
    ASSERT_TRUE(Keyed(t, "co\t", "COS  COLOR  COLOR:"));   // COLOR alone, and with its parameter
    ASSERT_TRUE(t.waitFor("COLOR:\nZUQ: co")) << t.screen();
    EXPECT_TRUE(CursorAfter(t, "ZUQ: co"));

    ASSERT_TRUE(Keyed(t, "\x15" "ha\t", "HASIN  HACOS  HATAN"));
    ASSERT_TRUE(t.waitFor("HATAN\nZUQ: ha")) << t.screen();
    EXPECT_TRUE(CursorAfter(t, "ZUQ: ha"));
    ASSERT_TRUE(Keyed(t, "c\t", "ZUQ: HACOS "));

    // extended to their shared part, and listed
    ASSERT_TRUE(Keyed(t, "\x15" "2 lo\t", "ZUQ: 2 LOG"));
    EXPECT_TRUE(t.waitFor("LOG  LOG2\nZUQ: 2 LOG")) << t.screen();
    EXPECT_TRUE(CursorAfter(t, "ZUQ: 2 LOG"));
}

TEST(LineEditing, CtrlDAtAnEmptyPromptEndsWithTheLastErrorsStatus) {
    struct Line {
        std::string text, reply;
    };
    struct Case {
        std::vector<Line> lines;
        int status;
    };
    const Line sum{"1 2 +", "3"}, undefined{"FOO", "Función indefinida: FOO"},
        number{"1 -x", "Número incorrecto: -x"};
    const std::vector<Case> cases = {
        {{}, 0},
        {{sum}, 0},
        {{undefined}, 3},
        {{undefined, sum}, 3},
        {{undefined, number}, 1},
    };
    for (const auto& c : cases) {
        std::string trace;
        for (auto& l : c.lines) trace += "[" + l.text + "] ";
        SCOPED_TRACE(trace + "then Ctrl-D");
        Terminal t;
        ASSERT_TRUE(Started(t));
        for (const auto& l : c.lines)
            ASSERT_TRUE(Keyed(t, l.text + "\r", "ZUQ: " + l.text + "\n" + l.reply + "\n\nZUQ:"));
        ASSERT_TRUE(EditorReading(t));
        t.type("\x04");
        ASSERT_TRUE(t.waitForExit()) << t.screen();
        EXPECT_EQ(t.exitStatus(), c.status);
    }
}

TEST(LineEditing, CtrlDWithTextOnTheLineDoesNotEnd) {
    Terminal t;
    ASSERT_TRUE(Started(t));
    // Ctrl-D deletes the character under the cursor instead
    ASSERT_TRUE(Keyed(t, "9 2 3 +\x01\x04\x04\r", "ZUQ: 2 3 +\n5\n\nZUQ:"));
    EXPECT_FALSE(t.exited());
}

TEST(LineEditing, AccentsTypedUnderUtf8Arrive) {
    struct Case {
        std::string line, shown;
    };
    const std::vector<Case> cases = {
        {"OUT:\"ñ\"", "ñ"},
        {"OUT:\"Año señal ÁÉÍÓÚ üÜ ¿¡\"", "Año señal ÁÉÍÓÚ üÜ ¿¡"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Terminal t({}, 25, 80, "C.UTF-8");
        ASSERT_TRUE(Started(t));
        EXPECT_TRUE(Keyed(t, c.line + "\r", "ZUQ: " + c.line + "\n" + c.shown + "\n\nZUQ:"));
    }
    // edited in the middle: one Backspace takes the whole character
    Terminal t({}, 25, 80, "C.UTF-8");
    ASSERT_TRUE(Started(t));
    EXPECT_TRUE(Keyed(t, std::string("OUT:\"añó\"") + kLeft + kLeft + "\x7fn",
                      "ZUQ: OUT:\"anó\""));
    EXPECT_TRUE(Keyed(t, "\r", "\nanó\n\nZUQ:"));
}

// A character that code page 850 lacks is one '?' in what the line computes, however many bytes
// its UTF-8 form has; the editor still shows it as typed.
TEST(LineEditing, CharactersOutsideCodePage850ArriveAsOneQuestionMarkEach) {
    struct Case {
        std::string line, shown;
    };
    const std::vector<Case> cases = {
        {"OUT:\"año €5\"", "año ?5"},
        {"OUT:\"Ω\"", "?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Terminal t({}, 25, 80, "C.UTF-8");
        ASSERT_TRUE(Started(t));
        EXPECT_TRUE(Keyed(t, c.line + "\r", "ZUQ: " + c.line + "\n" + c.shown + "\n\nZUQ:"));
    }
}

// Entries of a directory whose names look like a history or an editor's settings.
std::set<std::string> HistoryLike(const std::filesystem::path& dir) {
    std::set<std::string> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
        std::string name = e.path().filename().string();
        if (name.starts_with("zuq-pty-history-")) continue;   // this test's own directories
        for (const char* w : {"zuq", "ZUQ", "edit", "hist"})
            if (name.find(w) != std::string::npos) out.insert(e.path().string());
    }
    return out;
}

// Without a home (no HOME, no XDG_STATE_HOME) the history is kept nowhere: nothing is written in
// the working folder, the temporary folder or the user's home.
TEST(LineEditing, NoHistoryFileWithoutAHome) {
    namespace fs = std::filesystem;
    // the program runs in a directory of its own
    fs::path dir = fs::temp_directory_path() / ("zuq-pty-history-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::path was = fs::current_path();
    std::vector<fs::path> watched = {fs::temp_directory_path()};
    if (passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) watched.push_back(pw->pw_dir);
    std::vector<std::set<std::string>> before;
    for (auto& w : watched) before.push_back(HistoryLike(w));

    fs::current_path(dir);
    {
        Terminal t;
        fs::current_path(was);
        ASSERT_TRUE(Started(t));
        ASSERT_TRUE(Keyed(t, "7 8 *\r", "ZUQ: 7 8 *\n56\n\nZUQ:"));
        ASSERT_TRUE(Keyed(t, std::string(kUp) + "\r", "ZUQ: 7 8 *\n56\n\nZUQ: 7 8 *\n56\n\nZUQ:"));
        ASSERT_TRUE(Keyed(t, "EXIT\r", "ZUQ: EXIT"));
        ASSERT_TRUE(t.waitForExit()) << t.screen();
    }
    fs::current_path(was);

    EXPECT_TRUE(fs::is_empty(dir)) << "files left in " << dir;
    fs::remove_all(dir);
    for (size_t i = 0; i < watched.size(); ++i) {
        std::set<std::string> after = HistoryLike(watched[i]);
        for (const auto& name : after)
            EXPECT_TRUE(before[i].count(name)) << "new file " << name;
    }
}

}  // namespace
}  // namespace zuq::test
