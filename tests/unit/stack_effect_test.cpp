// Every operation row on the real x87 unit, in both stack modes, held to its columns: the stack
// shape it declares (as FXSAVE shows it at the row's end, and as the line's end saves it), LASTx,
// and stack faults exactly where the row says (a stack emptier than what
// it takes underflows; one without room for its temporaries or its results overflows, so a full
// stack never faults where a row declares no temporary). Each runs on stacks from empty to full,
// with operands of every class, its patch sites filled with values and its calls into C++
// reaching stub routines.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "compiler/code_buffer.h"
#include "engine/cells.h"
#include "engine/fragment_catalogue.h"
#include "engine/operation.h"
#include "engine/random.h"
#include "engine/routines.h"
#include "x87_fixture.h"

namespace zuq::test {
namespace {

// Zeros, negatives, the smallest denormal, normals, values out of many keywords' ranges (FACT
// beyond 32767, HR beyond 655, the trigonometric reduction from 2^63, ASIN beyond 1), the largest
// finite value, infinities and NaNs.
const Bytes10 kOperands[] = {
    Pattern(0, 0x0000),                     // +0
    Pattern(0, 0x8000),                     // -0
    BytesOf(-1.0L),
    BytesOf(-2.5L),
    Pattern(1, 0x0000),                     // the smallest denormal
    BytesOf(0.5L),
    BytesOf(3.0L),
    BytesOf(40000.0L),
    BytesOf(1e19L),
    Pattern(0xFFFFFFFFFFFFFFFF, 0x7FFE),    // the largest finite value
    Pattern(0x8000000000000000, 0x7FFF),    // +infinity
    Pattern(0x8000000000000000, 0xFFFF),    // -infinity
    Pattern(0xC000000000000000, 0xFFFF),    // the indefinite value
    Pattern(0xC000000000000001, 0x7FFF),    // a positive quiet NaN
};
const char* const kOperandNames[] = {"+0", "-0", "-1", "-2.5", "denormal", "0.5", "3", "40000", "1e19",
                                     "largest", "+inf", "-inf", "indefinite", "NaN"};
static_assert(std::size(kOperands) == std::size(kOperandNames));

// What every patch site is filled with, and what LASTx holds before each run.
constexpr uint32_t kValues[FragmentAsm::kMaxSites] = {0x12345678, 0x9ABCDEF0, 0x0000C3A5};
const Bytes10 kLastXBefore = BytesOf(-7.25L);

// The levels below the operands hold values unlike each other and unlike any operand.
Bytes10 Filler(size_t level) { return BytesOf(11.25L + static_cast<long double>(level)); }

// The stubs that stand for every C++ routine: each notes its call and answers 1 (OUTP: "drop X",
// as after a number).
struct Call {
    int host;
    uint32_t argument;
};
std::vector<Call> gCalls;

template <int n>
uint64_t Stub(uint32_t argument, const uint8_t*) {
    gCalls.push_back({n, argument});
    return 1;
}
template <size_t... n>
constexpr std::array<HostRoutine, sizeof...(n)> MakeStubs(std::index_sequence<n...>) {
    return {Stub<static_cast<int>(n)>...};
}
constexpr auto kStubs = MakeStubs(std::make_index_sequence<kHostRoutines>());

// The stubs in place of every C++ routine that compiled code calls, for as long as this lives.
class StubbedHosts {
public:
    StubbedHosts() {
        std::copy(std::begin(gCells.hostRoutines), std::end(gCells.hostRoutines), saved_.begin());
        for (size_t i = 0; i < kHostRoutines; ++i)
            if (gCells.hostRoutines[i]) gCells.hostRoutines[i] = kStubs[i];
    }
    ~StubbedHosts() { std::copy(saved_.begin(), saved_.end(), std::begin(gCells.hostRoutines)); }

private:
    std::array<HostRoutine, kHostRoutines> saved_;
};

// The unit as a row leaves it, seen by FXSAVE before the line's end saves it.
alignas(16) X87Image gUnitAtEnd;

// One template alone, its sites filled, the text it carries (none) after it, then the FXSAVE of
// the unit and a return.
Bytes Runnable(const Template& t) {
    Bytes code(t.size + 16);   // Copy writes whole 16-byte pieces
    CodeBuffer::Copy(code.data(), t, kValues);
    code.resize(t.size);
    if (t.carriesText) code.insert(code.end(), 4, 0);   // a 32-bit length of 0
    const Bytes end = Assemble([](A& a) {
        FxsaveInto(a, gUnitAtEnd);
        a.ret();
    });
    code.insert(code.end(), end.begin(), end.end());
    return code;
}

// The values as FXSAVE stores them: X first, TOP = 8 - k, the k registers from TOP up valid.
void LoadStack(const std::vector<Bytes10>& values) {
    X87Image& x = gCells.x87;
    const unsigned k = static_cast<unsigned>(values.size());
    const unsigned top = (8 - k) & 7;
    x.controlWord = kDefaultControlWord;
    x.statusWord = static_cast<uint16_t>(top << 11);
    x.abridgedTags = 0;
    for (unsigned i = 0; i < 8; ++i) std::memset(&x.st[i], 0, sizeof x.st[i]);
    for (unsigned i = 0; i < k; ++i) {
        x.abridgedTags |= static_cast<uint8_t>(1u << ((top + i) & 7));
        std::memcpy(x.st[i].bytes, values[i].data(), 10);
    }
}

struct Outcome {
    X87Image x87;              // the unit at the row's end
    X87Image saved;            // the image the line's end saved
    Bytes10 lastX;
    bool hp;                   // the stack mode afterwards
    std::vector<Call> calls;
    Bytes10 level(unsigned i) const {
        Bytes10 b;
        std::memcpy(b.data(), x87.st[i].bytes, 10);
        return b;
    }
};

Outcome RunAlone(const Executable& code, const std::vector<Bytes10>& stack, bool hp, uint32_t randomSource) {
    SpillState();
    const Cells saved = gCells;
    LoadStack(stack);
    gCells.modeFlags = hp ? kHpStack : 0;
    gCells.randomSource = randomSource;
    std::memcpy(gCells.lastX, kLastXBefore.data(), 10);
    gCalls.clear();
    gUnitAtEnd.controlWord = 0;   // FXSAVE never stores it: bit 6 reads as 1
    RunLine(code.code());
    SpillState();   // the whole state the line's end left, in the image
    // RETURN ends the line itself, before the FXSAVE: the saved image is all there is.
    const X87Image& unit = gUnitAtEnd.controlWord ? gUnitAtEnd : gCells.x87;
    Outcome o{unit, gCells.x87, {}, (gCells.modeFlags & kHpStack) != 0, gCalls};
    std::memcpy(o.lastX.data(), gCells.lastX, 10);
    gCells = saved;
    return o;
}

bool Rolls(Ending e) { return e == Ending::RollDown || e == Ending::RollUp; }

// Which old level each level holds after a roll of k levels.
size_t RolledFrom(Ending e, size_t level, size_t k) { return e == Ending::RollDown ? (level + 1) % k : (level + k - 1) % k; }

// The shape the row declares for `before` in its mode, checked against what the x87 unit shows.
void Expect(const Operation& row, const Template& t, bool hp, const std::vector<Bytes10>& before, const Outcome& after,
            const std::string& what) {
    const size_t k = before.size();
    if (t.callsHost) {
        ASSERT_EQ(after.calls.size(), 1u) << what << ": the call into C++";
        EXPECT_EQ(after.calls[0].host, t.host) << what << ": the C++ routine called";
        if (t.siteCount) EXPECT_EQ(after.calls[0].argument, kValues[0]) << what << ": its argument, the first site";
    }
    EXPECT_SAME_STATE(after.x87, after.saved, what + ": the state saved at the line's end");
    const bool fault = after.x87.statusWord & kStatusStackFault;
    if (row.ending == Ending::Reset) {   // FNINIT, then in HP mode four zeros
        EXPECT_FALSE(fault) << what;
        EXPECT_EQ(after.x87.validCount(), after.hp ? 4u : 0u) << what;
        for (unsigned i = 0; after.hp && i < 4; ++i) EXPECT_EQ(Hex(after.level(i)), Hex(Pattern(0, 0))) << what << ", level " << i;
        return;
    }
    // 8-level: faults where the row says (SF is sticky; C1, which tells which, is not: later
    // instructions set it), and then only TOP is told (pops minus pushes).
    const bool underflow = !hp && (Rolls(row.ending) ? k == 0 : k < row.takes);   // an empty stack rolls eight levels
    const size_t depth = hp ? 4 : k - row.takes + row.leaves;   // HP mode always holds X, Y, Z and T
    const bool overflow = !hp && !underflow && (k + row.temps > 8 || depth > 8);
    EXPECT_EQ(fault, underflow || overflow) << what << (underflow ? ": an underflow" : overflow ? ": an overflow" : ": no fault");
    const unsigned topBefore = (8 - k) & 7;
    if (!hp) EXPECT_EQ((after.x87.top() - topBefore) & 7, static_cast<unsigned>(row.takes - row.leaves) & 7) << what << ": TOP";
    if (fault) return;

    EXPECT_EQ(after.x87.validCount(), depth) << what;
    for (unsigned level = 0; level < 8; ++level)
        EXPECT_EQ(after.x87.valid(level), level < depth) << what << ", level " << level << " valid";
    if (Rolls(row.ending)) {
        for (size_t i = 0; i < k; ++i)
            EXPECT_EQ(Hex(after.level(i)), Hex(before[RolledFrom(row.ending, i, k)])) << what << ", level " << i;
    } else {
        // The levels below the operands move up or down by the difference, intact; in HP mode a
        // lift loses the old T and a drop replicates it.
        for (size_t i = 0; row.takes + i < k && row.leaves + i < k; ++i)
            EXPECT_EQ(Hex(after.level(row.leaves + i)), Hex(before[row.takes + i])) << what << ", level " << row.leaves + i;
        if (hp && row.ending == Ending::Drop) EXPECT_EQ(Hex(after.level(3)), Hex(before[3])) << what << ": T replicated";
    }
    const bool copied = row.lastX == LastX::Stored || (hp && row.lastX == LastX::Captured);
    EXPECT_EQ(Hex(after.lastX), Hex(copied ? before[0] : kLastXBefore)) << what << ": LASTx";
}

// The stacks a row runs on in a mode: 4 values in HP mode, 0 to 8 in 8-level mode; its operands
// (as many as it takes) of every class, X first, the levels below them fillers.
std::vector<std::pair<std::vector<Bytes10>, std::string>> Stacks(const Operation& row, bool hp) {
    std::vector<std::pair<std::vector<Bytes10>, std::string>> stacks;
    const size_t classes = std::size(kOperands);
    const size_t combinations = row.takes == 0 ? 1 : row.takes == 1 ? classes : classes * classes;
    for (size_t k = hp ? 4 : 0; k <= (hp ? 4 : 8); ++k) {
        for (size_t c = 0; c < combinations; ++c) {
            std::vector<Bytes10> stack;
            std::string name = std::to_string(k) + " values";
            for (size_t level = 0; level < k; ++level) {
                if (level >= row.takes || level > 1) {
                    stack.push_back(Filler(level));
                    continue;
                }
                const size_t operand = level == 0 ? c % classes : c / classes;
                stack.push_back(kOperands[operand]);
                name += std::string(level == 0 ? ", X " : ", Y ") + kOperandNames[operand];
            }
            stacks.emplace_back(std::move(stack), name);
        }
    }
    return stacks;
}

TEST_F(X87Test, EveryRowLeavesTheStackItDeclares) {
    StubbedHosts stubs;
    for (uint32_t source = ChosenRandomSource(); source <= kRandomCLibrary; ++source) {
        for (const Subsystem* subsystem : Subsystems()) {
            for (const Operation& row : subsystem->operations) {
                for (bool hp : {false, true}) {
                    // The prologue runs once, before the first line, when HP mode cannot be on yet.
                    if (hp && row.id == Op::Prologue) continue;
                    const Template& t = TemplateOf(row.id, hp ? StackMode::Hp : StackMode::EightLevel);
                    const Executable code(Runnable(t));
                    ASSERT_NE(code.code(), nullptr) << row.name;
                    for (const auto& [stack, name] : Stacks(row, hp)) {
                        const std::string what = std::string(row.name) + (hp ? " (HP)" : " (8-level)") + ", " +
                                                 name + ", random source " + std::to_string(source);
                        Expect(row, t, hp, stack, RunAlone(code, stack, hp, source), what);
                        if (HasFailure()) return;   // one row's first fault tells enough
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace zuq::test
