// Code made the first time it is needed: the room it is made into, and what does not depend on
// the order it is made in. (Every keyword as the first code a fresh process makes:
// tests/e2e/first_use_test.cpp.)
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "compiler/code_buffer.h"
#include "driver/start_up.h"
#include "engine/code_maker.h"
#include "engine/fragment_catalogue.h"
#include "engine/operation.h"
#include "engine/routines.h"
#include "engine/x87_workbench.h"
#include "x87_fixture.h"

namespace zuq::test {
namespace {

std::string NameOf(const Operation& row, StackMode mode) {
    return std::string(row.name) + (mode == StackMode::Hp ? " (HP)" : " (8-level)");
}

// The code buffer keeps kLongestTemplate bytes free before each token: no template is longer,
// and the room is no larger than the longest needs.
TEST_F(X87Test, EveryTemplateFitsTheRoomBeforeAToken) {
    size_t longest = 0;
    for (const Subsystem* subsystem : Subsystems()) {
        for (const Operation& row : subsystem->operations) {
            for (StackMode mode : {StackMode::EightLevel, StackMode::Hp}) {
                const Template& t = TemplateOf(row.id, mode);
                ASSERT_NE(t.code, nullptr) << NameOf(row, mode);
                EXPECT_LE(t.size, kLongestTemplate) << NameOf(row, mode);
                longest = std::max<size_t>(longest, t.size);
            }
        }
    }
    EXPECT_EQ(longest, kLongestTemplate);
}

// A row's templates are made once: asking again gives the same bytes in the same place.
TEST_F(X87Test, TemplatesAreMadeOnce) {
    for (const Op op : {Op::Add, Op::Sine, Op::ShowX, Op::HpStack}) {
        const Template first = TemplateOf(op, StackMode::Hp);
        MakeEveryTemplate();
        const Template& again = TemplateOf(op, StackMode::Hp);
        EXPECT_EQ(again.code, first.code) << OperationOf(op).name;
        EXPECT_EQ(again.size, first.size) << OperationOf(op).name;
    }
}

// The C++ routines are numbered from the rows that name them, every routine row first, then
// every operation row, in the subsystems' order: never by what the run happened to make first.
// Each template that calls C++ calls its row's routine by that number.
TEST_F(X87Test, CppRoutinesAreNumberedInTheOrderTheRowsNameThem) {
    std::vector<HostRoutine> order;
    auto name = [&](HostRoutine r) {
        if (r && std::find(order.begin(), order.end(), r) == order.end()) order.push_back(r);
    };
    for (const Subsystem* subsystem : Subsystems())
        for (const RoutineRow& row : subsystem->routines) name(row.host);
    for (const Subsystem* subsystem : Subsystems())
        for (const Operation& row : subsystem->operations) name(row.host);
    ASSERT_LE(order.size(), kHostRoutines);

    for (size_t n = 0; n < kHostRoutines; ++n) {
        EXPECT_EQ(gCells.hostRoutines[n], n < order.size() ? order[n] : nullptr) << "slot " << n;
        if (n < order.size()) {
            EXPECT_EQ(HostNumber(order[n]), n) << "slot " << n;
        }
    }
    for (const Subsystem* subsystem : Subsystems()) {
        for (const Operation& row : subsystem->operations) {
            for (StackMode mode : {StackMode::EightLevel, StackMode::Hp}) {
                const Template& t = TemplateOf(row.id, mode);
                EXPECT_EQ(t.callsHost, row.host != nullptr) << NameOf(row, mode);
                if (row.host) {
                    EXPECT_EQ(t.host, HostNumber(row.host)) << NameOf(row, mode);
                }
            }
        }
    }
}

// Every routine and every entry C++ calls fits the room at the start of the code memory, each on
// a 16-byte boundary of its own.
TEST_F(X87Test, EveryRoutineAndEntryFitsItsRoom) {
    MakeEveryRoutine();
    std::vector<const uint8_t*> starts;
    for (const void* routine : gCells.routines) starts.push_back(static_cast<const uint8_t*>(routine));
    starts.push_back(LineEntry());
    // The workbench's entries, each made by its first call.
    const Extended one{0x8000000000000000, 0x3FFF};
    ScaleLiteral(15, -1, kDefaultControlWord);
    RoundToSingle(one, kDefaultControlWord);
    Engineering(one, 3, kDefaultControlWord);

    const uint8_t* room = Code().routines();
    for (size_t i = 0; i < starts.size(); ++i) {
        ASSERT_NE(starts[i], nullptr) << "routine " << i;
        EXPECT_GE(starts[i], room) << "routine " << i;
        EXPECT_LT(starts[i], room + kRoutineRoom) << "routine " << i;
        EXPECT_EQ((starts[i] - room) % 16, 0) << "routine " << i;
    }
    std::sort(starts.begin(), starts.end());
    EXPECT_EQ(std::adjacent_find(starts.begin(), starts.end()), starts.end()) << "two routines in one place";
    // Making them again changes nothing.
    const std::vector<const void*> before(std::begin(gCells.routines), std::end(gCells.routines));
    MakeEveryRoutine();
    EXPECT_TRUE(std::equal(before.begin(), before.end(), std::begin(gCells.routines)));
}

}  // namespace
}  // namespace zuq::test
