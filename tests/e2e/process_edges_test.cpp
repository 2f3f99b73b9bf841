// The edges of the process: closed standard descriptors, writes that fail, readers that go away or
// read slowly, small resource limits, signals ignored by the parent.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <string>
#include <vector>

#include "run_zuq.h"

namespace zuq::test {
namespace {

// Closed descriptors are opened on /dev/null: nothing of zuq's own takes their place.
TEST(ProcessEdges, ClosedStandardDescriptors) {
    ZUQ_LINUX_ONLY();
    struct Case {
        std::vector<int> closed;
        std::vector<std::string> args;
        std::string input;
        std::string out;
        int status;
    } cases[] = {
        {{0}, {}, "", kBanner + kPrompt, 0},                       // an empty input
        {{0}, {"4 5 +"}, "", "9\n", 0},
        {{1}, {}, "1 2 +\n2 FOO\n7 8 *\n", "", 3},                 // computes and ends normally
        {{1}, {"2 3 *"}, "", "", 0},
        {{2}, {"2 3 *"}, "", "6\n", 0},
        {{0, 1, 2}, {"2 FOO"}, "", "", 3},
        {{1, 2}, {}, "1 2 +\nEXIT\n", "", 0},
    };
    for (const Case& c : cases) {
        Edges edges;
        edges.closed = c.closed;
        const EdgeRun r = RunAtTheEdges(c.args, c.input, edges, 20);
        const std::string what = "closed " + std::to_string(c.closed.front()) + " of " +
                                 std::to_string(c.closed.size()) + ", input [" + c.input + "]";
        EXPECT_FALSE(r.timedOut) << what;
        EXPECT_EQ(r.status, c.status) << what << "\nout: " << r.out << "\nerr: " << r.err;
        EXPECT_EQ(r.out, c.out) << what;
    }
}

// A write that fails is never reported as success: the cause on standard error, status 8.
TEST(ProcessEdges, FullDevice) {
    ZUQ_LINUX_ONLY();
    Edges edges;
    edges.outputFile = "/dev/full";
    for (const auto& args : std::vector<std::vector<std::string>>{{"1 2 +"}, {}, {"HELP"}}) {
        const EdgeRun r = RunAtTheEdges(args, "1 2 +\n", edges, 20);
        EXPECT_EQ(r.status, 8) << (args.empty() ? "prompt" : args[0]);
        EXPECT_EQ(r.err, "zuq: error al escribir la salida: No space left on device\n");
    }
}

// `yes '1 2 +' | zuq | head -c1`: once the reader has gone, zuq ends by SIGPIPE, silently.
TEST(ProcessEdges, ReaderGoesAwayFromEndlessInput) {
    ZUQ_LINUX_ONLY();
    for (bool ignoredByParent : {false, true}) {
        Edges edges;
        edges.endlessInput = true;
        edges.readLimit = 1;
        if (ignoredByParent) edges.ignored = {SIGPIPE};   // then it is the write's EPIPE that ends it
        const EdgeRun r = RunAtTheEdges({}, "1 2 +\n", edges, 20);
        EXPECT_FALSE(r.timedOut) << "SIGPIPE ignored: " << ignoredByParent;
        EXPECT_EQ(r.status, 128 + SIGPIPE) << "SIGPIPE ignored: " << ignoredByParent;
        EXPECT_EQ(r.err, "");
    }
}

// A non-blocking standard output read slowly: every byte arrives, as through an ordinary pipe.
TEST(ProcessEdges, SlowNonBlockingReaderLosesNothing) {
    ZUQ_LINUX_ONLY();
    std::string input;
    for (int i = 0; i < 20000; ++i) input += std::to_string(i) + " 1 +\n";
    const auto expected = RunZuq({}, input);
    Edges edges;
    edges.nonBlockingOutput = true;
    edges.readDelayMs = 2;
    const EdgeRun r = RunAtTheEdges({}, input, edges, 60);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.size(), expected.out.size());
    EXPECT_TRUE(r.out == expected.out);
}

// Start-up takes only the address space it needs; a long line finds more as it grows.
TEST(ProcessEdges, SmallAddressSpace) {
    ZUQ_LINUX_ONLY();
    if (kSanitized) GTEST_SKIP() << "the sanitizers' shadow memory needs terabytes of address space";
    Edges edges;
    edges.limits = {{RLIMIT_AS, rlim_t{20480} << 10}};
    EdgeRun r = RunAtTheEdges({"4 5 +"}, "", edges, 20);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out, "9\n");

    std::string line = "1";   // about 2 MB
    for (int i = 0; i < 500000; ++i) line += " 1 +";
    edges.limits = {{RLIMIT_AS, rlim_t{65536} << 10}};
    r = RunAtTheEdges({}, line + "\n", edges, 60);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(SplitAtPrompts(r).replies.at(0), "500001\n");
}

// A shortage of descriptors is named as what it is, not as a shortage of memory.
TEST(ProcessEdges, NoDescriptorLeft) {
    ZUQ_LINUX_ONLY();
    if (kSanitized) GTEST_SKIP() << "the sanitizers' build loads shared libraries, which need descriptors";
    Edges edges;
    edges.limits = {{RLIMIT_NOFILE, 3}};
    const EdgeRun r = RunAtTheEdges({"4 5 +"}, "", edges, 20);
    EXPECT_EQ(r.status, 8);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, Cp850("zuq: no se pudo crear la memoria de código: Too many open files") + "\n");
}

}  // namespace
}  // namespace zuq::test
