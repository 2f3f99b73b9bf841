// zuq.exe on Wine's console, shown in a terminal emulator: the console calls CLS, COLOR and CURSOR
// make, as a person would see them. Run only against the Windows build (ZUQ_TEST_PLATFORM=windows,
// with the runner of the end-to-end tests); the Linux build has its own screen tests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "screen_checks.h"
#include "terminal.h"

namespace zuq::test {
namespace {

bool TestingWindows() {
    const char* platform = std::getenv("ZUQ_TEST_PLATFORM");
    return platform && std::string(platform) == "windows";
}

// Wine takes its time.
constexpr int kWaitMs = 20000;

// Wine's console takes the keys one by one only once the program first reads them: keys typed
// before that would be echoed and cooked by the terminal driver.
::testing::AssertionResult Ready(Terminal& t) {
    if (auto started = Started(t, kWaitMs); !started) return started;
    for (int waited = 0; t.canonical(); waited += 20) {
        if (waited > 10000) return ::testing::AssertionFailure() << "the console never took the keys";
        t.pump(20);
    }
    return ::testing::AssertionSuccess();
}

class WindowsConsole : public testing::Test {
protected:
    void SetUp() override {
        if (!TestingWindows()) GTEST_SKIP() << "the Windows build's console";
    }
};

TEST_F(WindowsConsole, LinesAtThePrompt) {
    Terminal t;
    ASSERT_TRUE(Ready(t));
    EXPECT_EQ(t.row(0), "ZUQ.exe version 1.0");
    EXPECT_TRUE(Enter(t, "4 5 + 6 7 + /", "0.692308", kWaitMs));
    EXPECT_TRUE(Enter(t, "2 FOO", "Función indefinida: FOO", kWaitMs));
    t.type("EXIT\r");
    ASSERT_TRUE(t.waitForExit(20000));
    EXPECT_EQ(t.exitStatus(), 3);
}

// The whole buffer blank in the colour chosen, X written in it at the top left.
TEST_F(WindowsConsole, ClearInColour) {
    Terminal t;
    ASSERT_TRUE(Ready(t));
    ASSERT_TRUE(Enter(t, "COLOR:0x1F CLS", "-1.#UND", kWaitMs));
    t.pump(300);
    EXPECT_EQ(t.row(0).rfind("-1.#UND", 0), 0u) << t.screen();
    const Terminal::Cell first = t.cell(0, 0), blank = t.cell(10, 40);
    EXPECT_FALSE(first.bgDefault);
    EXPECT_EQ(first.bg, 4) << "blue";
    EXPECT_FALSE(blank.bgDefault);
    EXPECT_EQ(blank.bg, 4) << "a blank cell of the buffer, blue too";
}

// COLOR:n gives the text its colour through the cells; CURSOR:r:c puts the cursor there.
TEST_F(WindowsConsole, ColoursAndPositions) {
    Terminal t;
    ASSERT_TRUE(Ready(t));
    ASSERT_TRUE(Enter(t, "CLS CURSOR:5:10 OUT:\"x\" PRINT COLOR:12 OUT:\"rojo\"", "rojo", kWaitMs));
    t.pump(300);
    EXPECT_EQ(t.row(5), std::string(10, ' ') + "x") << t.screen();
    const size_t at = t.screen().find("rojo");
    ASSERT_NE(at, std::string::npos);
    int row = 0, col = 0;
    for (int r = 0; r < t.rows(); ++r)
        if (size_t c = t.row(r).find("rojo"); c != std::string::npos) row = r, col = int(c);
    const Terminal::Cell red = t.cell(row, col);
    EXPECT_FALSE(red.fgDefault);
    EXPECT_EQ(red.fg % 8, 1) << "red";
}

TEST_F(WindowsConsole, CursorHiddenAndShown) {
    Terminal t;
    ASSERT_TRUE(Ready(t));
    ASSERT_TRUE(Enter(t, "CURSOR:0 7", "7", kWaitMs));
    t.pump(300);
    EXPECT_FALSE(t.cursorVisible());
    ASSERT_TRUE(Enter(t, "CURSOR:1 8", "8", kWaitMs));
    t.pump(300);
    EXPECT_TRUE(t.cursorVisible());
}

}  // namespace
}  // namespace zuq::test
