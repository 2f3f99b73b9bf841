// Code is made the first time a run needs it: a row's templates when a line first uses the row, a
// run-time routine with the first code that calls it. Every keyword, in every form it takes and
// in both stack modes, as the first code a fresh process makes after the prologue: the line
// compiles and runs to an ordinary end, whatever it calls.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "compiler/keyword_table.h"
#include "engine_checks.h"
#include "run_zuq.h"

namespace zuq::test {
namespace {

// Parameters that every directive taking them accepts.
const std::map<std::string, std::string> kParameters = {
    {"OUT", ":\"x\""}, {"FIX", ":2"},   {"SCI", ":2"},     {"ENG", ":2"},        {"FMT", ":0"},
    {"HEX", ":3"},     {"TAB", ":3"},   {"PRINT", ":0"},   {"COLOR", ":7"},      {"CURSOR", ":1"},
    {"IN", ":0:\"ab\""}, {"CPUID", ":0"}, {"FPUR", ":1"},  {"FPUP", ":2"},
};

// Every form of every keyword, after two operands (for those that take them).
std::vector<std::string> Lines() {
    std::vector<std::string> lines;
    for (const Keyword& k : Keywords()) {
        const std::string name = k.spelling;
        if (FormsOf(k) & kAlone) lines.push_back("3 0.5 " + name);
        if (!(FormsOf(k) & kWithParameters)) continue;
        const auto p = kParameters.find(name);
        EXPECT_NE(p, kParameters.end()) << name << " takes parameters: give it some here";
        if (p != kParameters.end()) lines.push_back("3 0.5 " + name + p->second);
    }
    return lines;
}

TEST(FirstUse, EveryKeywordAsTheFirstCodeAProcessMakes) {
    for (const std::string& mode : kBothModes) {
        for (const std::string& line : Lines()) {
            const auto r = RunZuq({mode + line});
            EXPECT_EQ(r.status, 0) << "line: " << mode + line << "\nwrote: " << r.out;
            EXPECT_EQ(r.out.find("internal error"), std::string::npos) << "line: " << mode + line;
        }
    }
}

}  // namespace
}  // namespace zuq::test
