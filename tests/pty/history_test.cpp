// The history kept across sessions at a terminal, in $XDG_STATE_HOME/zuq/history.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "screen_checks.h"
#include "temp_folder.h"
#include "terminal.h"

namespace zuq::test {
namespace {

// A state folder of the test's own.
struct StateHome : TempFolder {
    StateHome() : TempFolder("state-home") {}
    std::filesystem::path file() const { return dir / "zuq" / "history"; }
    Terminal::Launch launch() const {
        Terminal::Launch l;
        l.env = {"XDG_STATE_HOME=" + dir.string()};
        return l;
    }
    std::vector<std::string> lines() const {
        std::ifstream in(file());
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }
};

int Mode(const std::filesystem::path& p) {
    struct stat st{};
    return ::stat(p.c_str(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

TEST(History, KeptAcrossSessions) {
    StateHome state;
    {
        Terminal t(state.launch(), {});
        ASSERT_TRUE(Shows(t, "ZUQ: "));
        t.type("1 2 +\r");
        ASSERT_TRUE(Shows(t, "3\n"));
        t.type("1 2 +\r7 8 *\r");   // a repeat is not kept twice
        ASSERT_TRUE(Shows(t, "56\n"));
        EXPECT_EQ(state.lines(), (std::vector<std::string>{"1 2 +", "7 8 *"}));   // before the next prompt
        t.type("EXIT\r");
        ASSERT_TRUE(t.waitForExit());
    }
    EXPECT_EQ(Mode(state.file()), 0600);
    EXPECT_EQ(Mode(state.file().parent_path()), 0700);
    {
        Terminal t(state.launch(), {});
        ASSERT_TRUE(Shows(t, "ZUQ: "));
        t.type("\x1b[A\x1b[A\x1b[A");   // three back, past EXIT and 7 8 *: the first session's first line
        ASSERT_TRUE(Shows(t, "ZUQ: 1 2 +"));
        t.type("\r");
        ASSERT_TRUE(Shows(t, "3\n"));
        t.type("EXIT\r");
        ASSERT_TRUE(t.waitForExit());
    }
    EXPECT_EQ(state.lines(), (std::vector<std::string>{"1 2 +", "7 8 *", "EXIT", "1 2 +", "EXIT"}));
}

// A session killed outright has lost nothing it ran.
TEST(History, KilledSessionLosesNothing) {
    StateHome state;
    Terminal t(state.launch(), {});
    ASSERT_TRUE(Shows(t, "ZUQ: "));
    t.type("6 7 *\r");
    ASSERT_TRUE(Shows(t, "42\n"));
    t.signal(SIGKILL);
    ASSERT_TRUE(t.waitForExit());
    EXPECT_EQ(state.lines(), std::vector<std::string>{"6 7 *"});
}

// At most 1000 lines: the oldest go.
TEST(History, AtMostAThousandLines) {
    StateHome state;
    std::filesystem::create_directories(state.file().parent_path());
    {
        std::ofstream out(state.file());
        for (int i = 0; i < 1200; ++i) out << i << " DROP\n";
    }
    Terminal t(state.launch(), {});
    ASSERT_TRUE(Shows(t, "ZUQ: "));
    t.type("\x1b[A");
    ASSERT_TRUE(Shows(t, "ZUQ: 1199 DROP"));
    t.type("\x15" "5 5 +\r");
    ASSERT_TRUE(Shows(t, "10\n"));
    const auto lines = state.lines();
    ASSERT_EQ(lines.size(), 1000u);
    EXPECT_EQ(lines.front(), "201 DROP");
    EXPECT_EQ(lines.back(), "5 5 +");
}

// A history that cannot be written (its folder is a file) never stops the calculator.
TEST(History, UnwritableHistoryIsNoError) {
    StateHome state;
    { std::ofstream blocker(state.dir / "zuq"); }
    Terminal t(state.launch(), {});
    ASSERT_TRUE(Shows(t, "ZUQ: "));
    t.type("2 3 *\r");
    EXPECT_TRUE(Shows(t, "6\n"));
}

}  // namespace
}  // namespace zuq::test
