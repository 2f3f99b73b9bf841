// At home in the shell: error reports on standard error, the options, scripts run as programs.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "run_zuq.h"
#include "temp_folder.h"

namespace zuq::test {
namespace {

const std::string kUndefinedFoo = Cp850("Función indefinida: FOO\n");

// A folder of the test's own, for the files it writes.
struct Folder : TempFolder {
    Folder() : TempFolder("shell-files") {}
    std::string write(const std::string& name, const std::string& text, bool executable = false) const {
        const std::filesystem::path p = dir / name;
        std::ofstream(p) << text;
        if (executable) ::chmod(p.c_str(), 0755);
        return p.string();
    }
};

EdgeRun RunSplit(const std::vector<std::string>& args, const std::string& input = "") {
    return RunAtTheEdges(args, input, Edges{}, 30);
}

// Error reports go to standard error, everything else to standard output, in both ways of running.
TEST(Shell, ErrorsOnStandardErrorAndTheRestOnStandardOutput) {
    ZUQ_LINUX_ONLY();
    struct Case {
        std::vector<std::string> args;
        std::string input, out, err;
        int status;
    };
    const Case cases[] = {
        {{"2 FOO"}, "", "", kUndefinedFoo, 3},   // v=$(zuq 2 FOO) is empty
        {{"4 5 + 6 7 + /"}, "", "0.692308\n", "", 0},
        {{"OUT:\"a\" 2 FOO"}, "", "", kUndefinedFoo, 3},
        {{}, "1 2 +\n2 FOO\n7\n", kBanner + kPrompt + "3\n" + kPrompt + kPrompt + "7\n" + kPrompt, kUndefinedFoo, 3},
        {{"-q"}, "1 2 +\n2 FOO\nFIX:3 7\n", "3\n7.000\n", kUndefinedFoo, 3},
        {{"-q"}, "HELP\nEXIT\n", "", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("args [" + (c.args.empty() ? "" : c.args[0]) + "] input [" + c.input + "]");
        const EdgeRun r = RunSplit(c.args, c.input);
        if (c.args.empty() || c.args[0] != "-q" || c.input.rfind("HELP", 0) != 0) EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.status, c.status);
    }
    // HELP is output, not a report
    const EdgeRun help = RunSplit({"-q"}, "HELP\n");
    EXPECT_NE(help.out.find("HPSTACK"), std::string::npos);
    EXPECT_EQ(help.err, "");

    // in one stream (a terminal, or 2>&1) the order is the order they were written in
    const auto merged = RunZuq({}, "1 2 +\n2 FOO\n7\n");
    EXPECT_EQ(merged.out, kBanner + kPrompt + "3\n" + kPrompt + kUndefinedFoo + kPrompt + "7\n" + kPrompt);
}

// -q: standard input as at the prompt, without the banner and the prompts.
TEST(Shell, QuietInput) {
    ZUQ_LINUX_ONLY();
    const auto r = RunZuq({"-q"}, "1 2 +\n");
    EXPECT_EQ(r.out, "3\n");
    EXPECT_EQ(RunZuq({"--quiet"}, "HPSTACK\n1 2 3 4 +\nPRST\n").out, "0\n7\n\nT=  1\nZ=  1\nY=  2\nX=  7\n");
    EXPECT_EQ(RunZuq({"-q"}, "2 FOO\n").status, 3);
    const EdgeRun extra = RunSplit({"-q", "x"});
    EXPECT_EQ(extra.status, 8);
    EXPECT_NE(extra.err.find("-q"), std::string::npos) << extra.err;
}

// -f FILE: the file's lines as at the prompt; a first line that starts with #! is skipped.
TEST(Shell, ScriptFiles) {
    ZUQ_LINUX_ONLY();
    Folder folder;
    const std::string script = folder.write("a.zuq", "#!/usr/bin/env -S zuq -f\n2 3 *\nOUT:\"#!no es comentario\"\n");
    const std::string second = folder.write("b.zuq", "5 +\n2 FOO\n");
    struct Case {
        std::vector<std::string> args;
        std::string input, out, err;
        int status;
    };
    const Case cases[] = {
        {{"-f", script}, "", "6\n#!no es comentario\n", "", 0},
        {{"--file", script}, "", "6\n#!no es comentario\n", "", 0},
        {{"-f", script, second}, "", "6\n#!no es comentario\n11\n", kUndefinedFoo, 3},   // one session
        {{"-f", "-"}, "#!x\n1 1 +\n", "2\n", "", 0},
        {{"-f", second, "-"}, "CLST 4\n", "-1.#FLW\n4\n", kUndefinedFoo, 3},   // then standard input
        {{"-f", folder.dir.string() + "/none.zuq"}, "", "", "zuq: " + folder.dir.string() + "/none.zuq: No such file or directory\n", 8},
        {{"-f", folder.dir.string()}, "", "", "zuq: " + folder.dir.string() + ": Is a directory\n", 8},
    };
    for (const Case& c : cases) {
        std::string what;
        for (const auto& a : c.args) what += a + " ";
        SCOPED_TRACE(what);
        const EdgeRun r = RunSplit(c.args, c.input);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.status, c.status);
    }
    EXPECT_EQ(RunSplit({"-f"}).status, 8);
}

// Lines of every length up to 40 bytes, CR LF ones among them and a last one without its LF, from
// a pipe and from a file (read in one piece): each ends where its line end is. (The HP stack never
// overflows.)
TEST(Shell, LinesOfEveryLength) {
    ZUQ_LINUX_ONLY();
    std::string input = "HPSTACK\n", expected = "0\n";
    for (size_t length = 1; length <= 40; ++length) {
        const std::string n = std::to_string(length);
        input += std::string(length - n.size(), ' ') + n + (length % 3 == 0 ? "\r\n" : "\n");
        expected += n + "\n";
    }
    input += "  41";
    expected += "41\n";
    EXPECT_EQ(RunSplit({"-q"}, input).out, expected);
    Folder folder;
    EXPECT_EQ(RunSplit({"-f", folder.write("lines.zuq", input)}).out, expected);
}

// A script that starts #!/usr/bin/env -S zuq -f runs as a program.
TEST(Shell, ScriptRunsAsAProgram) {
    ZUQ_LINUX_ONLY();
    Folder folder;
    const std::string script = folder.write("media", "#!/usr/bin/env -S zuq -f\n3 4 + 2 /\nFIX:2 OUT PRINT\n", true);
    Edges edges;
    edges.program = script;
    edges.env = {"PATH=" + std::filesystem::path(ZUQ_BINARY).parent_path().string() + ":/usr/bin:/bin"};
    const EdgeRun r = RunAtTheEdges({}, "", edges, 30);
    EXPECT_EQ(r.out, "3.5\n3.50\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

// Pipes and scripts neither read nor write the kept history.
TEST(Shell, NoHistoryOffATerminal) {
    ZUQ_LINUX_ONLY();
    Folder folder;
    Edges edges;
    edges.env = {"XDG_STATE_HOME=" + folder.dir.string(), "HOME=" + folder.dir.string()};
    EXPECT_EQ(RunAtTheEdges({}, "1 2 +\n", edges, 30).status, 0);
    EXPECT_EQ(RunAtTheEdges({"-q"}, "1 2 +\n", edges, 30).status, 0);
    EXPECT_FALSE(std::filesystem::exists(folder.dir / "zuq"));
    EXPECT_FALSE(std::filesystem::exists(folder.dir / ".local"));
}

}  // namespace
}  // namespace zuq::test
