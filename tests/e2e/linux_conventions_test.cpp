// What a Linux user expects besides the original's ways: --help, --version, plain piped input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_zuq.h"

namespace zuq::test {
namespace {

std::string Joined(const std::vector<std::string>& args) {
    std::string s;
    for (auto& a : args) s += (s.empty() ? "" : " ") + a;
    return s;
}

// Control characters as ^X, for failure messages.
std::string Visible(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c < 0x20) out += '^', c += '@';
        out += char(c);
    }
    return out;
}

TEST(LinuxConventions, HelpWritesTheUsageText) {
    ZUQ_LINUX_ONLY();
    for (const std::string locale : {"C", "C.UTF-8"}) {
        SCOPED_TRACE("LC_ALL=" + locale);
        auto usage = RunZuq({"/?"}, "", locale);
        ASSERT_EQ(usage.status, 0);
        ASSERT_NE(usage.out.find("   zuq 4 5 + 6 7 + /"), std::string::npos) << usage.out;
        for (const std::string spelling : {"--help", "-h"}) {   // the usage text, then the options
            auto help = RunZuq({spelling}, "", locale);
            EXPECT_EQ(help.out.rfind(usage.out, 0), 0u) << help.out;
            EXPECT_NE(help.out.find("-f ARCHIVO, --file ARCHIVO"), std::string::npos) << help.out;
            EXPECT_NE(help.out.find("-q, --quiet"), std::string::npos);
            EXPECT_TRUE(help.out.ends_with("El manual: man zuq\n")) << help.out;
            EXPECT_EQ(help.status, 0);
        }
    }
}

TEST(LinuxConventions, VersionWritesTheBannersFirstLine) {
    ZUQ_LINUX_ONLY();
    for (const std::string locale : {"C", "C.UTF-8"}) {
        SCOPED_TRACE("LC_ALL=" + locale);
        auto r = RunZuq({"--version"}, "", locale);
        EXPECT_EQ(r.out, "zuq version 1.0\n");
        EXPECT_EQ(r.status, 0);
    }
    // the same line that opens an interactive session
    auto session = RunZuq({}, "EXIT\n");
    EXPECT_EQ(session.out.substr(0, session.out.find('\n') + 1), "zuq version 1.0\n");
}

// Anywhere else, or spelled otherwise, they are number literals: '-' then '-' fails at once.
TEST(LinuxConventions, OnlyTheWholeArgumentCounts) {
    ZUQ_LINUX_ONLY();
    const std::string badNumber = ErrorReport(1, "--");
    struct Case {
        std::vector<std::string> args;
        std::string out;
        int status;
    };
    const std::vector<Case> cases = {
        {{"1", "--help"}, badNumber, 1},
        {{"1", "--version"}, badNumber, 1},
        {{"1", "-q"}, Cp850("Número incorrecto: -q\n"), 1},
        {{"--helpx"}, badNumber, 1},
        {{"--versions"}, badNumber, 1},
        {{"--HELP"}, badNumber, 1},
        {{"--Version"}, badNumber, 1},
        {{"--"}, badNumber, 1},
        {{"2 3 + --help"}, badNumber, 1},
        {{"\"--help\""}, badNumber, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("zuq " + Joined(c.args));
        auto r = RunZuq(c.args);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.status, c.status);
    }

    // nor are they options when typed as a line
    Session s = RunLines({"--help", "--version"});
    ASSERT_EQ(s.replies.size(), 3u) << s.out;
    EXPECT_EQ(s.replies[0], badNumber);
    EXPECT_EQ(s.replies[1], badNumber);
    EXPECT_EQ(s.status, 1);
}

TEST(LinuxConventions, PipedInputGetsNoLineEditing) {
    ZUQ_LINUX_ONLY();
    for (const std::string locale : {"C", "C.UTF-8"}) {
        SCOPED_TRACE("LC_ALL=" + locale);
        auto r = RunZuq({}, "1 2 +\n", locale);
        EXPECT_EQ(r.out, kBanner + "\nZUQ: 3\n\nZUQ: ");
        EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << "escape sequence in the output";
        EXPECT_EQ(r.status, 0);
    }

    // keys that would edit a terminal's line are plain bytes here
    auto badOperator = [](const std::string& text) { return ErrorReport(2, text); };
    struct Case {
        std::vector<std::string> lines;
        std::string reply;   // to the last line
        int status;
    };
    const std::vector<Case> cases = {
        {{"7 8 *", "\x1b[A"}, badOperator("\x1b"), 2},        // Up
        {{"1 2 +\x1b[D"}, badOperator("\x1b"), 2},            // Left
        {{"7 8 *", "\x12" "8"}, badOperator("\x12"), 2},      // Ctrl-R
        {{"1 2 FOO\x17+"}, ErrorReport(3, "FOO\x17+"), 3},   // Ctrl-W
        {{"2 3\t+"}, "5\n", 0},                                // Tab, a blank like any other
    };
    for (const auto& c : cases) {
        std::string trace;
        for (const auto& l : c.lines) trace += Visible(l).insert(0, 1, '[') + "] ";
        SCOPED_TRACE(trace);
        Session s = RunLines(c.lines);
        ASSERT_EQ(s.replies.size(), c.lines.size() + 1) << s.out;
        EXPECT_EQ(s.replies[c.lines.size() - 1], c.reply);
        EXPECT_EQ(s.replies.back(), "");
        EXPECT_EQ(s.status, c.status);
    }
}

}  // namespace
}  // namespace zuq::test
