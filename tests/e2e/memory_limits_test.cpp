// Memory at its limits: running out ends cleanly at compile time and at run time, a huge line
// gives its memory back, and the literal reader's counts never overflow.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "run_zuq.h"

namespace zuq::test {
namespace {

// The copy of the calculator whose allocations above `limit` bytes fail.
EdgeRun RunWithAllocationLimit(const std::vector<std::string>& args, const std::string& input, size_t limit) {
    Edges edges;
    edges.program = ZUQ_ALLOCATION_LIMIT_BINARY;
    edges.env = {"ZUQ_TEST_ALLOCATION_LIMIT=" + std::to_string(limit)};
    return RunAtTheEdges(args, input, edges, 60);
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The memory that holds a long line's code cannot grow (the address space runs out): the process
// ends at once, never aborts, and nothing of the line runs.
TEST(MemoryLimits, OutOfMemoryAtCompileTime) {
    ZUQ_LINUX_ONLY();
    if (kSanitized) GTEST_SKIP() << "the sanitizers' shadow memory needs terabytes of address space";
    std::string line;
    line.reserve(21'000'010);
    while (line.size() < 21'000'000) line += "1 DROP ";   // about 27 MB of code
    Edges edges;
    edges.limits = {{RLIMIT_AS, rlim_t{32} << 20}};
    const EdgeRun r = RunAtTheEdges({}, "1 2 +\n" + line + "PRINT\n7\n", edges, 60);
    EXPECT_EQ(r.status, 255) << r.err;
    EXPECT_TRUE(EndsWith(r.out, "3\n" + kPrompt + "NOT ENOUGH MEMORY!\n")) << r.out.substr(r.out.size() - 60);
    EXPECT_EQ(r.err, "");
}

// The Output Buffer cannot grow while the line runs: what it holds is written, then the message.
TEST(MemoryLimits, OutOfMemoryAtRunTime) {
    ZUQ_LINUX_ONLY();
    const std::string text(400'000, 'a');
    // The second text doubles the buffer past the limit.
    const std::string out = "OUT:\"" + text + "\"";
    const EdgeRun r = RunWithAllocationLimit({}, "OUT:\"first\" PRINT " + out + " " + out + "\n7\n", 600'000);
    EXPECT_EQ(r.status, 255) << r.err;
    const std::string end = kPrompt + "first\n" + text + "\nNOT ENOUGH MEMORY!\n";
    EXPECT_TRUE(EndsWith(r.out, end)) << r.out.size() << " bytes, ending " << r.out.substr(r.out.size() - 40);
    EXPECT_EQ(r.err, "");
}

long StatusKib(pid_t pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    return -1;
}

// After a 100 MB line the idle process is back near its size before it: the line's code memory,
// input buffer and Output Buffer given back.
TEST(MemoryLimits, AHugeLineGivesItsMemoryBack) {
    ZUQ_LINUX_ONLY();
    LiveZuq zuq;
    ASSERT_TRUE(zuq.ReadUntil(kBanner + kPrompt));
    ASSERT_TRUE(zuq.Write("OUT:\"" + std::string(100000, 'b') + "\" 1 2 +\n"));
    ASSERT_TRUE(zuq.ReadUntil(kPrompt));
    const long before = StatusKib(zuq.pid(), "VmRSS");

    std::string line = "CLST 7";
    line.reserve(100'000'010);
    while (line.size() < 100'000'000) line += " 0 +";
    ASSERT_TRUE(zuq.Write(line + "\n"));
    ASSERT_TRUE(zuq.ReadUntil("7\n" + kPrompt, 120)) << zuq.out().substr(0, 300);
    const long peak = StatusKib(zuq.pid(), "VmHWM"), after = StatusKib(zuq.pid(), "VmRSS");
    std::cout << "[ memory ] RSS before " << before << " KiB, peak " << peak << " KiB, after " << after << " KiB\n";
    EXPECT_GT(peak, 100 * 1024);   // the line was big
    EXPECT_LT(after, before + 8 * 1024);
    if (!kSanitized) EXPECT_LT(StatusKib(zuq.pid(), "VmSize"), 64 * 1024);   // the views went back too
    ASSERT_TRUE(zuq.Write("4 5 +\n"));
    EXPECT_TRUE(zuq.ReadUntil("9\n" + kPrompt));
    EXPECT_EQ(zuq.Finish(), 0);
}

// A run of zeros after the point longer than any count could hold: the value is 0, not an
// overflowed count's infinity.
TEST(MemoryLimits, ZerosAfterThePointBeyondAnyCount) {
    const std::string tiny = "0." + std::string(3'000'000, '0') + "1";
    const auto r = RunZuq({}, tiny + "\n" + tiny + " CHS\n1E99999999999999999999999 1E-99999999999999999999999\n");
    const auto s = SplitAtPrompts(r);
    ASSERT_EQ(s.replies.size(), 4u);
    EXPECT_EQ(s.replies[0], "0\n");
    EXPECT_EQ(s.replies[1], "-0\n");
    EXPECT_EQ(s.replies[2], "0\n");
}

}  // namespace
}  // namespace zuq::test
