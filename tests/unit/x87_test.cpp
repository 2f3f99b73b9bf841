// The x87 side of the engine: the 80-bit load and store forms, the patch sites of the templates,
// the start-up constants and the workbench. (The stack effect of every row: stack_effect_test.cpp.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "compiler/code_buffer.h"
#include "console/screen.h"
#include "engine/cells.h"
#include "engine/fragment_catalogue.h"
#include "engine/operation.h"
#include "engine/x87_workbench.h"
#include "output/show.h"
#include "output/text_out.h"
#include "x87_fixture.h"

namespace zuq::test {
namespace {

// An x87 long double keeps its 80 bits in its first ten bytes, the same layout toBytes writes, so
// the value arrives with no conversion and no rounding.
long double LongDouble(const Extended& e) {
    long double v = 0;
    e.toBytes(reinterpret_cast<uint8_t*>(&v));
    return v;
}

// Tests read the control word before and after a call to see that it was put back. FNSTCW only
// stores it, so the reading itself disturbs nothing.
uint16_t ControlWord() {
    uint16_t cw;
    asm volatile("fnstcw %0" : "=m"(cw));
    return cw;
}

// The four words differ only in the rounding control, bits 10 and 11: 0 nearest, 0x0400 down,
// 0x0800 up, 0x0C00 towards zero. The rest, 0x037F, masks the exceptions and selects the full
// 64-bit significand.
constexpr uint16_t kNearest = 0x037F;
constexpr uint16_t kDown = 0x077F;
constexpr uint16_t kUp = 0x0B7F;
constexpr uint16_t kChop = 0x0F7F;

// --- FLD/FSTP m80 -------------------------------------------------------------------------------

TEST_F(X87Test, Fld80Fstp80AndFxsaveEncodings) {
    struct Case {
        const char* name;
        void (*emit)(A&);
        Bytes expected;
    };
    // The rows cover the addressing forms. An offset of 0x10 fits a signed byte, while 0x80 (128)
    // and 0x200 do not and take four bytes. The register r8 needs the 0x41 prefix, and rdi+rsi*2
    // needs a scale-index byte, 0x77.
    const Case kCases[] = {
        {"fld tword [rdi]", [](A& a) { a.fld80(a.rdi); }, {0xDB, 0x2F}},
        {"fstp tword [rsi]", [](A& a) { a.fstp80(a.rsi); }, {0xDB, 0x3E}},
        {"fld tword [rbx+0x10]", [](A& a) { a.fld80(a.rbx + 0x10); }, {0xDB, 0x6B, 0x10}},
        {"fstp tword [rsi+0x200]", [](A& a) { a.fstp80(a.rsi + 0x200); }, {0xDB, 0xBE, 0x00, 0x02, 0x00, 0x00}},
        {"fstp tword [r8]", [](A& a) { a.fstp80(a.r8); }, {0x41, 0xDB, 0x38}},
        {"fld tword [rdi+rsi*2]", [](A& a) { a.fld80(a.rdi + a.rsi * 2); }, {0xDB, 0x2C, 0x77}},
        {"fxsave [rdi]", [](A& a) { a.fxsave(a.rdi); }, {0x0F, 0xAE, 0x07}},
        {"fxsave [rbx+0x80]", [](A& a) { a.fxsave(a.rbx + 0x80); }, {0x0F, 0xAE, 0x83, 0x80, 0x00, 0x00, 0x00}},
    };
    // Both sides go through Hex so that a failure prints the bytes themselves. Assemble also
    // checks that no label was left undefined.
    for (const Case& c : kCases) EXPECT_EQ(Hex(Assemble(c.emit)), Hex(c.expected)) << c.name;
}

TEST_F(X87Test, Fld80Fstp80KeepEveryBit) {
    const Executable copy(Assemble([](A& a) {   // (from, to) in the platform's argument registers
        a.fld80(a.arg0);
        a.fstp80(a.arg1);
        a.ret();
    }));
    // Executable leaves its base null when the code is too long or the mapping fails. Calling
    // through it then would jump to address zero, so the test ends here.
    ASSERT_NE(copy.code(), nullptr);
    auto run = copy.as<void (*)(const uint8_t*, uint8_t*)>();

    struct Case {
        const char* name;
        Bytes10 in;
        Bytes10 out;
    };
    // Pattern takes the significand first, with its explicit integer bit at bit 63, then the word
    // holding the sign in bit 15 and the exponent below it. Denormals have exponent 0 and bit 63
    // clear; infinities and NaNs have exponent 0x7FFF.
    const Case kCases[] = {
        {"+0", Pattern(0, 0x0000), Pattern(0, 0x0000)},
        {"-0", Pattern(0, 0x8000), Pattern(0, 0x8000)},
        {"+inf", Pattern(0x8000000000000000, 0x7FFF), Pattern(0x8000000000000000, 0x7FFF)},
        {"-inf", Pattern(0x8000000000000000, 0xFFFF), Pattern(0x8000000000000000, 0xFFFF)},
        {"indefinite", Pattern(0xC000000000000000, 0xFFFF), Pattern(0xC000000000000000, 0xFFFF)},
        {"quiet NaN, payload", Pattern(0xC0000000DEADBEEF, 0x7FFF), Pattern(0xC0000000DEADBEEF, 0x7FFF)},
        {"quiet NaN, all ones", Pattern(0xFFFFFFFFFFFFFFFF, 0xFFFF), Pattern(0xFFFFFFFFFFFFFFFF, 0xFFFF)},
        // The 80-bit forms convert nothing: a signalling NaN is not quieted.
        {"signalling NaN", Pattern(0x8000000000000001, 0x7FFF), Pattern(0x8000000000000001, 0x7FFF)},
        {"signalling NaN, payload", Pattern(0xBFFFFFFFFFFFFFFF, 0xFFFF), Pattern(0xBFFFFFFFFFFFFFFF, 0xFFFF)},
        {"smallest denormal", Pattern(1, 0x0000), Pattern(1, 0x0000)},
        {"largest denormal", Pattern(0x7FFFFFFFFFFFFFFF, 0x0000), Pattern(0x7FFFFFFFFFFFFFFF, 0x0000)},
        {"negative denormal", Pattern(0x0000000123456789, 0x8000), Pattern(0x0000000123456789, 0x8000)},
        {"smallest normal", Pattern(0x8000000000000000, 0x0001), Pattern(0x8000000000000000, 0x0001)},
        {"largest finite", Pattern(0xFFFFFFFFFFFFFFFF, 0x7FFE), Pattern(0xFFFFFFFFFFFFFFFF, 0x7FFE)},
        {"most negative finite", Pattern(0xFFFFFFFFFFFFFFFF, 0xFFFE), Pattern(0xFFFFFFFFFFFFFFFF, 0xFFFE)},
        {"1 + 2^-63", Pattern(0x8000000000000001, 0x3FFF), Pattern(0x8000000000000001, 0x3FFF)},
        {"pi", Pattern(0xC90FDAA22168C235, 0x4000), Pattern(0xC90FDAA22168C235, 0x4000)},
    };
    for (const Case& c : kCases) {
        Bytes10 out;
        // The filler shows up any byte the store leaves unwritten. With a zeroed buffer the +0 row
        // would pass even if nothing had been stored.
        out.fill(0xA5);
        run(c.in.data(), out.data());
        EXPECT_EQ(Hex(out), Hex(c.out)) << c.name;
    }
}

// --- Patch sites --------------------------------------------------------------------------------

// What a template must be once the values are written into its sites: the same instructions
// assembled with those values.
constexpr uint32_t kValues[FragmentAsm::kMaxSites] = {0x12345678, 0x9ABCDEF0, 0x0000C3A5};

// The 16-bit immediate is kept wide (0x81 form) in the template, whatever the value.
void ControlField(A& a, uint16_t mask, const uint32_t* v) {
    // FNSTCW and FLDCW here go by way of memory, so the field is changed in the scratch cell:
    // stored, cleared under the mask, filled from the site's value and loaded back. Bits outside
    // the mask keep what the running control word had.
    a.fnstcw(a.word[a.cell(&Cells::scratch)]);
    a.and_(a.word[a.cell(&Cells::scratch)], static_cast<int16_t>(~mask));
    // 0x66 makes the operand 16 bits wide, 0x81 takes a full immediate, and 0x0B means OR with
    // [rbx] as the destination. With kValues the low half of v[0] follows, so the bytes are 66 81
    // 0B 78 56.
    a.db(0x66), a.db(0x81), a.db(0x0B);   // or word [rbx], imm16: ScratchCell is at the base
    a.dw(static_cast<uint16_t>(v[0]));
    a.fldcw(a.word[a.cell(&Cells::scratch)]);
}

// The patched value is the immediate loaded into edi. The routine is named by declareHost, which
// must come before callHost because callHost takes no argument to say which one is meant.
void ArgumentCall(A& a, const uint32_t* v, HostRoutine routine) {
    a.mov(a.edi, v[0]);
    a.declareHost(routine);
    a.callHost();
}
// Two values travel in registers to the shared routine: the patched one in edi and the host
// routine's number in eax. The number is fixed when the template is made, so it is no patch site
// and these rows count one.
void InlineTextCall(A& a, const uint32_t* v, HostRoutine routine) {
    a.mov(a.edi, v[0]);
    a.mov(a.eax, HostNumber(routine));
    a.callRoutine(Routine::CallHostInline);
}
// The first 64 bits as one store of rax (kValues' 64 bits take the 64-bit immediate form).
void StoreQuad(A& a, const uint32_t* v) {
    // The first value is the low half: kValues gives 0x9ABCDEF012345678. Stored little-endian,
    // v[0] lands at the cell's first four bytes and v[1] at the next four, which is the order of
    // the two sites.
    a.mov(a.rax, uint64_t{v[1]} << 32 | v[0]);
    a.mov(a.qword[a.cell(&Cells::scratch)], a.rax);
}

// The site is two bytes wide, so only the low half of the value counts: 0x12345678 leaves 0x5678.
void WithInt16(A& a, const uint32_t* v) { a.mov(a.word[a.cell(&Cells::scratch)], static_cast<uint16_t>(v[0])); }
void WithInt32(A& a, const uint32_t* v) { a.mov(a.dword[a.cell(&Cells::scratch)], v[0]); }

// One row ties an operation to its number of patch sites and to code that assembles the same
// instructions with the values already in place. The reference must use kValues through its second
// argument, or the comparison would not exercise the sites.
struct PatchCase {
    Op op;
    int sites;
    void (*reference)(A&, const uint32_t*);
};

// One reference serves both stack modes, because the test calls selectHpVariant before running it
// and hpLift then emits what that mode needs. A new operation with sites needs a row here, or
// EveryTemplateWithSitesIsCompared fails.
const PatchCase kPatchCases[] = {
    {Op::LoadInt16, 1, [](A& a, const uint32_t* v) {
         // FILD takes its integer from memory only, so the immediate passes through the scratch
         // cell.
         a.mov(a.word[a.cell(&Cells::scratch)], static_cast<uint16_t>(v[0]));
         a.fild(a.word[a.cell(&Cells::scratch)]);
         a.hpLift();
     }},
    {Op::LoadInt32, 1, [](A& a, const uint32_t* v) {
         a.mov(a.dword[a.cell(&Cells::scratch)], v[0]);
         a.fild(a.dword[a.cell(&Cells::scratch)]);
         a.hpLift();
     }},
    // The pairs taken in one instruction: the same in both modes, with no lift.
    {Op::AddInt16, 1, [](A& a, const uint32_t* v) { WithInt16(a, v); a.fiadd(a.word[a.cell(&Cells::scratch)]); }},
    {Op::MultiplyInt16, 1, [](A& a, const uint32_t* v) { WithInt16(a, v); a.fimul(a.word[a.cell(&Cells::scratch)]); }},
    {Op::DivideInt16, 1, [](A& a, const uint32_t* v) { WithInt16(a, v); a.fidiv(a.word[a.cell(&Cells::scratch)]); }},
    {Op::AddInt32, 1, [](A& a, const uint32_t* v) { WithInt32(a, v); a.fiadd(a.dword[a.cell(&Cells::scratch)]); }},
    {Op::MultiplyInt32, 1, [](A& a, const uint32_t* v) { WithInt32(a, v); a.fimul(a.dword[a.cell(&Cells::scratch)]); }},
    {Op::DivideInt32, 1, [](A& a, const uint32_t* v) { WithInt32(a, v); a.fidiv(a.dword[a.cell(&Cells::scratch)]); }},
    {Op::LoadInt64, 2, [](A& a, const uint32_t* v) {
         StoreQuad(a, v);
         a.fild(a.qword[a.cell(&Cells::scratch)]);
         a.hpLift();
     }},
    {Op::LoadDouble, 2, [](A& a, const uint32_t* v) {
         StoreQuad(a, v);
         a.fld(a.qword[a.cell(&Cells::scratch)]);
         a.hpLift();
     }},
    {Op::LoadExtended, 3, [](A& a, const uint32_t* v) {
         StoreQuad(a, v);
         // The third site is the sign and exponent word, at offset 8 just after the eight bytes of
         // the significand. Only its low 16 bits are used: 0x0000C3A5 gives 0xC3A5.
         a.mov(a.word[a.cell(&Cells::scratch, 8)], static_cast<uint16_t>(v[2]));
         a.fld80(a.cell(&Cells::scratch));
         a.hpLift();
     }},
    {Op::SetFormat, 1, [](A& a, const uint32_t* v) {
         a.mov(a.dword[a.cell(&Cells::numberFormat)], v[0]);
     }},
    {Op::PadToColumn, 1, [](A& a, const uint32_t* v) { ArgumentCall(a, v, HostPadToColumn); }},
    {Op::AppendChar, 1, [](A& a, const uint32_t* v) { ArgumentCall(a, v, HostAppendChar); }},
    {Op::AppendAlpha, 1, [](A& a, const uint32_t* v) { ArgumentCall(a, v, HostAppendAlpha); }},
    {Op::CursorPosition, 1, [](A& a, const uint32_t* v) { ArgumentCall(a, v, HostCursorPosition); }},
    {Op::CursorShape, 1, [](A& a, const uint32_t* v) { ArgumentCall(a, v, HostCursorShape); }},
    {Op::SetRounding, 1, [](A& a, const uint32_t* v) { ControlField(a, kRoundingField, v); }},
    {Op::SetPrecision, 1, [](A& a, const uint32_t* v) { ControlField(a, kPrecisionField, v); }},
    {Op::CpuId, 1, [](A& a, const uint32_t* v) {
         a.mov(a.eax, v[0]);
         // Some CPUID leaves also read ecx as a subleaf, so it is cleared to make the result
         // depend on the patched leaf alone.
         a.xor_(a.ecx, a.ecx);
         // CPUID overwrites ebx, while rbx is the base register the cells are addressed from. It
         // is saved across the instruction, and the result moves to r8d before the pop, since the
         // stores below need the base back.
         a.push(a.rbx);
         a.cpuid();
         a.mov(a.r8d, a.ebx);
         a.pop(a.rbx);
         // The order ebx, edx, ecx is the one in which leaf 0 spells the processor's vendor text.
         // The twelve characters fill offsets 0 to 11 and the zero at 12 ends the string.
         a.mov(a.dword[a.cell(&Cells::alphaReg, 0)], a.r8d);
         a.mov(a.dword[a.cell(&Cells::alphaReg, 4)], a.edx);
         a.mov(a.dword[a.cell(&Cells::alphaReg, 8)], a.ecx);
         a.mov(a.byte[a.cell(&Cells::alphaReg, 12)], 0);
     }},
    {Op::ColourSet, 1, [](A& a, const uint32_t* v) {
         a.mov(a.dword[a.cell(&Cells::currentColour)], v[0]);
         // OR sets the override flag and leaves the other output flags in the byte as they were.
         a.or_(a.byte[a.cell(&Cells::outFlags)], kColourOverride);
     }},
    {Op::Flush, 1, [](A& a, const uint32_t* v) { ArgumentCall(a, v, HostFlushOutput); }},
    {Op::AppendInline, 1, [](A& a, const uint32_t* v) { InlineTextCall(a, v, HostAppendInline); }},
    {Op::StoreAlpha, 1, [](A& a, const uint32_t* v) { InlineTextCall(a, v, HostStoreAlpha); }},
};

TEST_F(X87Test, PatchedTemplatesEqualDirectAssembly) {
    for (StackMode mode : {StackMode::EightLevel, StackMode::Hp}) {
        for (const PatchCase& c : kPatchCases) {
            const std::string name = std::string(OperationOf(c.op).name) + (mode == StackMode::Hp ? " (HP)" : " (8-level)");
            const Template& t = TemplateOf(c.op, mode);
            // A wrong site count ends the test before Copy writes values into the sites.
            ASSERT_EQ(t.siteCount, c.sites) << name;
            Bytes patched(t.size + 16);   // Copy writes whole 16-byte pieces
            CodeBuffer::Copy(patched.data(), t, kValues);
            // The extra 16 bytes were only room for Copy's last piece; they are cut off so that
            // the comparison sees the template's own bytes.
            patched.resize(t.size);
            const Bytes expected = Assemble([&](A& a) {
                // The mode must be chosen before the reference emits anything, since the lift
                // inside it depends on it.
                a.selectHpVariant(mode == StackMode::Hp);
                c.reference(a, kValues);
            });
            EXPECT_EQ(Hex(patched), Hex(expected)) << name;
        }
    }
}

TEST_F(X87Test, EveryTemplateWithSitesIsCompared) {
    for (int i = 0; i < static_cast<int>(Op::Count); ++i) {
        const Op op = static_cast<Op>(i);
        // Templates with nothing to patch have no values to compare, so they need no row in
        // kPatchCases.
        if (TemplateOf(op, StackMode::EightLevel).siteCount == 0) continue;
        const bool listed = std::any_of(std::begin(kPatchCases), std::end(kPatchCases),
                                        [&](const PatchCase& c) { return c.op == op; });
        EXPECT_TRUE(listed) << OperationOf(op).name << " has patch sites but no reference";
    }
}

// --- Start-up constants -------------------------------------------------------------------------

uint64_t Bits(double d) {
    // Comparing bits tells -0 from +0 and catches a difference in the last place, and it lets
    // equal NaNs match, which == would not.
    uint64_t b;
    std::memcpy(&b, &d, 8);
    return b;
}

TEST_F(X87Test, StartUpConstants) {
    EXPECT_EQ(Bits(gCells.degreesPerRadian), 0x404CA5DC1A63C1F8u) << "180/pi";
    EXPECT_EQ(Bits(gCells.gradsPerRadian), 0x404FD4BBAB8B494Cu) << "200/pi";
    EXPECT_EQ(gCells.twoPow32, 4294967296.0);
    const Extended e = Extended::fromBytes(gCells.eulerNumber);
    EXPECT_FALSE(e.negative()) << "e";
    // The exponent is biased by 0x3FFF, so 0x4000 means a factor of 2. The significand over 2^63
    // is about 1.35914, and twice that is 2.71828.
    EXPECT_EQ(e.exponent(), 0x4000) << "e";
    EXPECT_EQ(e.significand, 0xADF85458A2BB4A9Bu) << "e";
}

// --- Workbench ----------------------------------------------------------------------------------

TEST_F(X87Test, ScaleLiteral) {
    // Each row stands for m times 10^k: {-25, -1} is -2.5. The double must match exactly, the
    // extended value within a tolerance.
    struct Case {
        int64_t m;
        int32_t k;
        double asDouble;
        long double exact;
    };
    const Case kCases[] = {
        {15, -1, 1.5, 1.5L}, {5, 3, 5000.0, 5000.0L}, {-25, -1, -2.5, -2.5L},
        {31, 1, 310.0, 310.0L}, {1, -3, 0.001, 0.001L},
    };
    for (const Case& c : kCases) {
        const uint16_t before = ControlWord();
        const ScaledLiteral v = ScaleLiteral(c.m, c.k, kNearest);
        const std::string name = std::to_string(c.m) + "E" + std::to_string(c.k);
        EXPECT_EQ(v.asDouble, c.asDouble) << name;
        const long double ext = LongDouble(v.asExtended);
        // The bound is tighter than a double can promise. The double nearest 0.001 is off by about
        // 2.1e-17 of its value and 2^-56 is about 1.4e-17, so an extended result that had merely
        // been widened from a double would fail.
        EXPECT_LE(__builtin_fabsl(ext - c.exact), __builtin_fabsl(c.exact) * 0x1p-56L) << name;
        EXPECT_EQ(ControlWord(), before) << name << ": the caller's control word is put back";
    }
    // m is rounded to a double under the rounding control: 2^53 + 1 goes down to 2^53 or up to 2^53 + 2.
    const int64_t m = (int64_t{1} << 53) + 1;
    // The products are 2^53 * 10 and (2^53 + 2) * 10, which lie 20 apart. Doubles of that size are
    // 16 apart, so the difference survives the narrowing.
    EXPECT_LT(ScaleLiteral(m, 1, kDown).asDouble, ScaleLiteral(m, 1, kUp).asDouble);
}

// The table of powers near 10^0 gives the bits the whole conversion gives, for every power in and
// just past the table, under every rounding and precision, the control word changing between
// literals (which remakes the table).
TEST_F(X87Test, ScaleLiteralByTheTableOfPowers) {
    // The last mantissas matter most: 2^53 + 1 and INT64_MAX do not fit a double's 53 bits, and
    // the negative one makes rounding down and up swap their effect on the magnitude.
    const int64_t kMantissas[] = {1, 7, 15, 12345, 999999999, (int64_t{1} << 53) + 1, -31415926535, INT64_MAX};
    // 0x007F and 0x0C7F select 24-bit precision and 0x027F 53-bit. Nearest comes back at the end,
    // so a table left over from another control word would give wrong bits.
    const uint16_t kControlWords[] = {kNearest, kDown, kUp, kChop, 0x007F, 0x027F, 0x0C7F, kNearest};
    for (const uint16_t cw : kControlWords) {
        for (int32_t k = -42; k <= 42; ++k) {
            for (const int64_t m : kMantissas) {
                const ScaledLiteral quick = ScaleLiteral(m, k, cw), direct = ScaleLiteralDirectly(m, k, cw);
                const std::string name = std::to_string(m) + "E" + std::to_string(k) + ", control word " + std::to_string(cw);
                EXPECT_EQ(quick.asExtended.significand, direct.asExtended.significand) << name;
                EXPECT_EQ(quick.asExtended.signExponent, direct.asExtended.signExponent) << name;
                EXPECT_EQ(Bits(quick.asDouble), Bits(direct.asDouble)) << name;
                // One mismatch is enough to report; going on could repeat it for thousands of
                // combinations.
                if (HasFailure()) return;
            }
        }
    }
}

// Under the control word C++ runs with, the table's powers are multiplied in integers: held to the
// workbench's FMUL and FST m64 for mantissas of every width and sign (those wider than a double
// round first, ties among them), at every power of the table.
TEST_F(X87Test, ScaleLiteralInIntegersIsTheUnitsProduct) {
    std::mt19937_64 random(15);
    // Doubles near 2^54 are 4 apart, so 2^54 + 2 and 2^54 + 6 are both ties: the even neighbour is
    // 2^54 for the first and 2^54 + 8 for the second. The last entry is a tie with a negative
    // sign.
    std::vector<int64_t> mantissas = {0, 1, -1, INT64_MIN, INT64_MAX, (int64_t{1} << 53) + 1, (int64_t{1} << 54) + 2,
                                      (int64_t{1} << 54) + 6, -((int64_t{1} << 62) + (int64_t{1} << 9))};
    for (int i = 0; i < 4000; ++i) {
        const int width = 1 + static_cast<int>(random() % 63);
        // The shift keeps the top `width` bits, 1 to 63 of them, so m is below 2^63 and the
        // negation on the next line cannot overflow.
        const int64_t m = static_cast<int64_t>(random() >> (64 - width));
        mantissas.push_back(random() & 1 ? -m : m);
    }
    for (int32_t k = -40; k <= 40; ++k) {
        for (const int64_t m : mantissas) {
            const ScaledLiteral quick = ScaleLiteral(m, k, kNearest), direct = ScaleLiteralDirectly(m, k, kNearest);
            const std::string name = std::to_string(m) + "E" + std::to_string(k);
            ASSERT_EQ(quick.asExtended.significand, direct.asExtended.significand) << name;
            ASSERT_EQ(quick.asExtended.signExponent, direct.asExtended.signExponent) << name;
            ASSERT_EQ(Bits(quick.asDouble), Bits(direct.asDouble)) << name;
        }
    }
}

// FST m64 itself under a control word, for the narrowing to be held to.
double StoredAsDouble(const Extended& x, uint16_t controlWord) {
    uint8_t bytes[10];
    x.toBytes(bytes);
    uint16_t saved;
    double d;
    // The new control word is loaded before the store, because FSTP is the step that rounds; FLD
    // of 80 bits is exact. FSTP also pops, leaving the register stack as it was, and the last
    // instruction restores the caller's control word.
    asm volatile("fnstcw %0\n\tfldcw %2\n\tfldt %3\n\tfstpl %1\n\tfldcw %0"
                 : "=m"(saved), "=m"(d)
                 : "m"(controlWord), "m"(bytes));
    return d;
}

// Every rounding control and precision, values across the whole double range and just beyond it,
// and the cut-off bits at and around the half (ties to even both ways, the carry out of 1.11...1):
// the bits of FST m64.
TEST_F(X87Test, NarrowingToDoubleIsTheStoreOfTheUnit) {
    std::mt19937_64 random(11);
    std::vector<Extended> values;
    // The exponents sit on the edges of the double range: 16383 - 1022 is the smallest normal,
    // lower ones give denormals or zero, and 16383 + 1024 overflows. The low 11 bits are cut off,
    // so 0x400 is exactly half. With an odd `kept` such as 2^53 - 1, that tie rounds up and
    // carries into the exponent.
    for (const uint16_t exponent : {1, 16383 - 1026, 16383 - 1023, 16383 - 1022, 16383 - 1021, 16383, 16383 + 1022,
                                    16383 + 1023, 16383 + 1024, 0x7FFE})
        for (const uint64_t cut : {0x000, 0x001, 0x3FF, 0x400, 0x401, 0x7FF})
            for (const uint64_t kept : {uint64_t{1} << 52, (uint64_t{1} << 52) + 1, (uint64_t{1} << 53) - 1,
                                        (uint64_t{1} << 53) - 2, (random() >> 11) | uint64_t{1} << 52})
                for (const uint16_t sign : {0, 0x8000})
                    values.push_back({kept << 11 | cut, static_cast<uint16_t>(sign | exponent)});
    for (int i = 0; i < 20000; ++i) {
        // The unbiased exponents run from -1030 to 1029, a little past both ends of the normal
        // doubles. Bit 63 is forced on below, so each value is a normal extended number.
        const uint16_t exponent = static_cast<uint16_t>(16383 - 1030 + random() % 2060);
        values.push_back({random() | uint64_t{1} << 63, static_cast<uint16_t>((random() & 0x8000) | exponent)});
    }
    values.push_back({0, 0});
    values.push_back({0, 0x8000});
    for (const uint16_t rounding : {kNearest, kDown, kUp, kChop}) {
        // Precision control governs arithmetic, not stores, so the three settings must give the
        // same double for a given rounding. The field is replaced, not added to: kDown, 0x077F,
        // with 0x0200 becomes 0x067F.
        for (const uint16_t precision : {0x0000, 0x0200, 0x0300}) {
            const uint16_t controlWord = static_cast<uint16_t>((rounding & ~kPrecisionField) | precision);
            int wrong = 0;
            for (const Extended& x : values) {
                const double got = RoundToDouble(x, controlWord), want = StoredAsDouble(x, controlWord);
                // memcmp also catches a zero of the wrong sign. The count rises only on a
                // mismatch, so at most five are printed for each control word.
                if (std::memcmp(&got, &want, 8) != 0 && ++wrong <= 5)
                    ADD_FAILURE() << std::hex << x.signExponent << "_" << x.significand << " under " << controlWord
                                  << ": " << got << " for " << want;
            }
        }
    }
}

TEST_F(X87Test, NarrowingFollowsTheRoundingControl) {
    // The excess of 2^-60 is far below half a step of either format, 2^-53 for a double and 2^-24
    // for a float. Nearest and chop therefore drop it, and only rounding away from zero moves the
    // result by a whole step.
    const Extended above{0x8000000000000008, 0x3FFF};   // 1 + 2^-60
    const Extended below{0x8000000000000008, 0xBFFF};   // -(1 + 2^-60)
    const double dUp = 1.0 + 0x1p-52;
    const float fUp = 1.0f + 0x1p-23f;
    struct Case {
        const char* name;
        Extended x;
        uint16_t controlWord;
        double asDouble;
        float asSingle;
    };
    // Down and up trade places with the sign: up moves 1 + 2^-60 to the next value above 1, while
    // for the negative number it is down that moves away from zero.
    const Case kCases[] = {
        {"1+2^-60 nearest", above, kNearest, 1.0, 1.0f},
        {"1+2^-60 down", above, kDown, 1.0, 1.0f},
        {"1+2^-60 up", above, kUp, dUp, fUp},
        {"1+2^-60 chop", above, kChop, 1.0, 1.0f},
        {"-(1+2^-60) nearest", below, kNearest, -1.0, -1.0f},
        {"-(1+2^-60) down", below, kDown, -dUp, -fUp},
        {"-(1+2^-60) up", below, kUp, -1.0, -1.0f},
        {"-(1+2^-60) chop", below, kChop, -1.0, -1.0f},
    };
    for (const Case& c : kCases) {
        const uint16_t before = ControlWord();
        EXPECT_EQ(RoundToDouble(c.x, c.controlWord), c.asDouble) << c.name;
        EXPECT_EQ(RoundToSingle(c.x, c.controlWord), c.asSingle) << c.name;
        EXPECT_EQ(ControlWord(), before) << c.name << ": the caller's control word is put back";
    }
}

}  // namespace
}  // namespace zuq::test
