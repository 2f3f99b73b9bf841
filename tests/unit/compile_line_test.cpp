// The line compiler's quick ways (a short integer read at once, an operator taken with the number
// before it) make the code its general ones make.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/code_buffer.h"
#include "compiler/compile_line.h"
#include "driver/start_up.h"
#include "engine/fragment_catalogue.h"
#include "output/output_buffer.h"
#include "x87_fixture.h"

namespace zuq::test {
namespace {

// The code of `line`, compiled (not run) from `mode`.
Bytes CodeOf(const std::string& line, StackMode mode) {
    std::string text = line + '\0';
    Code().beginLine(mode);
    EXPECT_EQ(CompileLine(reinterpret_cast<uint8_t*>(text.data()), Code()), Error::None) << line;
    Output().discard();
    return Bytes(Code().entry(), Code().entry() + Code().size());
}

// Each pair is the same line, the second written so that no quick way applies to it: two blanks
// or a tab between tokens, integers in hexadecimal. After a keyword, as here, the compiler no
// longer follows the registers, and takes no pair in one instruction (tested with the x87 state).
TEST_F(X87Test, QuickWaysMakeTheGeneralCode) {
    const std::pair<std::string, std::string> kPairs[] = {
        {"12 +", "12  +"},
        {"1 2 + 3 * 4 / 5 -", "1  2\t+  3  *  4  /  5  -"},
        {"7 8 *", "0x7 0x8  *"},
        {"32767 32768 + 1234567 /", "0x7FFF 0x8000  + 0x12D687  /"},
        {"9 +5 *", "0x9  +5  *"},                        // an operator ends where it starts
        {"12 + 12 +\t12 +", "12  + 12  +  12  +"},
        {"1 HPSTACK 2 + 3 * HPSTACK 4 /", "1 HPSTACK 0x2  + 0x3  * HPSTACK 0x4  /"},
        {"99999999 1 +", "99999999 0x1  +"},             // eight digits: the general reading
    };
    for (StackMode mode : {StackMode::EightLevel, StackMode::Hp}) {
        for (const auto& [quick, general] : kPairs) {
            SCOPED_TRACE(quick + (mode == StackMode::Hp ? " (HP)" : " (8-level)"));
            EXPECT_EQ(CodeOf("DUP " + quick, mode), CodeOf("DUP " + general, mode));
        }
    }
    Code().beginLine(CurrentStackMode());
}

// A short integer and the operator after it are one instruction where the load surely has room,
// in the 8-level mode only, and not after a keyword other than a reset.
TEST_F(X87Test, PairsInOneInstructionWhereTheStackLets) {
    auto sizes = [](std::initializer_list<Op> ops, StackMode mode) {
        size_t n = 0;
        for (Op op : ops) n += TemplateOf(op, mode).size;
        return n;
    };
    const X87Image saved = gCells.x87;
    const StackMode eight = StackMode::EightLevel, hp = StackMode::Hp;
    gCells.x87.abridgedTags = 0;   // empty
    EXPECT_EQ(CodeOf("1 2 + 3 * 40000 /", eight).size(),
              sizes({Op::LoadInt16, Op::AddInt16, Op::MultiplyInt16, Op::DivideInt32, Op::Return}, eight));
    EXPECT_EQ(CodeOf("2 +", eight).size(), sizes({Op::AddInt16, Op::Return}, eight)) << "X empty";
    EXPECT_EQ(CodeOf("2 +", hp).size(), sizes({Op::LoadInt16, Op::Add, Op::Return}, hp));
    gCells.x87.abridgedTags = 0xFF;   // full
    EXPECT_EQ(CodeOf("2 + 3 +", eight).size(), sizes({Op::LoadInt16, Op::Add, Op::AddInt16, Op::Return}, eight));
    gCells.x87.abridgedTags = 1u << gCells.x87.top();   // X alone
    EXPECT_EQ(CodeOf("2 + 3 - 4 *", eight).size(),
              sizes({Op::AddInt16, Op::LoadInt16, Op::Subtract, Op::MultiplyInt16, Op::Return}, eight));
    EXPECT_EQ(CodeOf("DUP 2 +", eight).size(), sizes({Op::Dup, Op::LoadInt16, Op::Add, Op::Return}, eight));
    // After a reset the stack is empty again; a directive is no reset.
    EXPECT_EQ(CodeOf("CLST 2 + DUP 3 +", eight).size(),
              sizes({Op::ClearStack, Op::AddInt16, Op::Dup, Op::LoadInt16, Op::Add, Op::Return}, eight));
    EXPECT_EQ(CodeOf("CLST 2 + FIX:2 3 +", eight).size() - CodeOf("CLST 2 + FIX:2", eight).size(),
              sizes({Op::LoadInt16, Op::Add}, eight));
    gCells.x87 = saved;
    Code().beginLine(CurrentStackMode());
}

// The loop takes every operator's size from `+`'s template, and the code after an operator
// goes where that size says.
TEST_F(X87Test, OperatorsAlike) {
    for (StackMode mode : {StackMode::EightLevel, StackMode::Hp}) {
        const size_t size = TemplateOf(Op::Add, mode).size;
        for (Op op : {Op::Subtract, Op::Multiply, Op::Divide}) {
            EXPECT_EQ(TemplateOf(op, mode).size, size) << OperationOf(op).name;
            EXPECT_EQ(TemplateOf(op, mode).siteCount, 0) << OperationOf(op).name;
        }
    }
}

}  // namespace
}  // namespace zuq::test
