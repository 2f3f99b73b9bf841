// The boundaries between C++ and the compiled code keep every register the platform's calling
// convention has C++ keep: across a whole line, and across the calls into C++ inside it.
#include <string>

#include "compiler/compile_line.h"
#include "driver/start_up.h"
#include "engine/routines.h"
#include "output/output_buffer.h"
#include "x87_fixture.h"

namespace zuq::test {
namespace {

// The registers C++ keeps under this platform's convention.
std::vector<Xbyak::Reg64> KeptGeneral(A& a) {
    std::vector<Xbyak::Reg64> kept = {a.rbx, a.rbp, a.r12, a.r13, a.r14, a.r15};
    if (CallConvention::kKeepsRdiRsi) kept.insert(kept.end(), {a.rdi, a.rsi});
    return kept;
}
constexpr int kKeptXmm = CallConvention::kKeepsXmm6To15 ? 10 : 0;

uint64_t PatternOf(int i) { return 0x5A5A000000000000u + 0x1111u * static_cast<uint64_t>(i + 1); }

// Probe(entry, code): sets every kept register to a pattern of its own, calls entry(code) as C++
// would, and returns a bit for each register that came back changed. Keeps them all itself.
Bytes Probe() {
    return Assemble([](A& a) {
        const std::vector<Xbyak::Reg64> kept = KeptGeneral(a);
        for (const auto& r : kept) a.push(r);
        const int pushed = static_cast<int>(kept.size());
        const int room = 16 * kKeptXmm + 16 + CallConvention::kShadowSpace + (pushed % 2 ? 0 : 8);
        a.sub(a.rsp, room);   // xmm copies, the two arguments, the callee's shadow space; aligned
        const int saved = CallConvention::kShadowSpace;
        for (int i = 0; i < kKeptXmm; ++i) a.movdqu(a.ptr[a.rsp + saved + 16 + 16 * i], Xbyak::Xmm(6 + i));
        a.mov(a.ptr[a.rsp + saved], a.arg0);       // entry
        a.mov(a.ptr[a.rsp + saved + 8], a.arg1);   // code
        for (int i = 0; i < kKeptXmm; ++i) {
            a.mov(a.rax, PatternOf(100 + i));
            a.movq(Xbyak::Xmm(6 + i), a.rax);
        }
        a.mov(a.rax, a.ptr[a.rsp + saved]);
        a.mov(a.arg0, a.ptr[a.rsp + saved + 8]);
        for (size_t i = 0; i < kept.size(); ++i) a.mov(kept[i], PatternOf(static_cast<int>(i)));
        a.call(a.rax);
        a.xor_(a.eax, a.eax);   // the mask of changed registers
        for (size_t i = 0; i < kept.size(); ++i) {
            Xbyak::Label same;
            a.mov(a.rcx, PatternOf(static_cast<int>(i)));
            a.cmp(kept[i], a.rcx);
            a.je(same);
            a.bts(a.eax, static_cast<uint8_t>(i));
            a.L(same);
        }
        for (int i = 0; i < kKeptXmm; ++i) {
            Xbyak::Label same;
            a.movq(a.rdx, Xbyak::Xmm(6 + i));
            a.mov(a.rcx, PatternOf(100 + i));
            a.cmp(a.rdx, a.rcx);
            a.je(same);
            a.bts(a.eax, static_cast<uint8_t>(16 + i));
            a.L(same);
        }
        for (int i = 0; i < kKeptXmm; ++i) a.movdqu(Xbyak::Xmm(6 + i), a.ptr[a.rsp + saved + 16 + 16 * i]);
        a.add(a.rsp, room);
        for (auto r = kept.rbegin(); r != kept.rend(); ++r) a.pop(*r);
        a.ret();
    });
}

TEST_F(X87Test, EveryKeptRegisterSurvivesALineAndItsCallsIntoCpp) {
    const Executable probe(Probe());
    ASSERT_NE(probe.code(), nullptr);
    auto run = probe.as<uint32_t (*)(const uint8_t*, const uint8_t*)>();
    // Lines that stay in the x87 unit, and lines that call into C++ (Bessel, the display, text).
    // A full stack that overflowed comes back through FXRSTOR, which overwrites xmm6-15: at the
    // call inside the line and at the start of the next.
    for (const std::string line : {"1 2 +", "2 J0 3 JN", "PI FIX:3 OUT OUT:\"x\" 2 Y0", "CLST 1 TAB:3 RAN# HMS",
                                   "CLST 1 2 3 4 5 6 7 8 9 OUT", "1 +"}) {
        SCOPED_TRACE(line);
        std::string text = line + '\0';
        Code().beginLine(CurrentStackMode());
        ASSERT_EQ(CompileLine(reinterpret_cast<uint8_t*>(text.data()), Code()), Error::None);
        EXPECT_EQ(run(LineEntry(), Code().entry()), 0u) << "bits 0-7: general registers, 16-25: xmm6-15";
        Output().discard();
    }
}

}  // namespace
}  // namespace zuq::test
