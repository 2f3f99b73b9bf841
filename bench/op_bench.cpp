// Run-time cost of operations inside a compiled line, next to the same x87 instructions in a
// plain C++ loop (for J0: the library call itself, which the compiled code makes with the
// calculator's state left in the unit). Each line is compiled once and run many times; the figure is the fastest run.
// Then the cost of a line's start and end alone (the switch of the x87 state from C++'s to the
// calculator's and back), next to the switch by FXRSTOR and FXSAVE.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

#include "compiler/compile_line.h"
#include "driver/start_up.h"
#include "engine/routines.h"

// The integer operand of the loops' FILD and FIADD, named in their assembly.
extern "C" short gOne;
short gOne = 1;

namespace {

constexpr int kOps = 2000;       // operations per line: the code stays in the caches
constexpr int kRounds = 400;

template <class F>
double FastestNs(F run) {
    double best = 1e30;
    for (int r = 0; r < kRounds; ++r) {
        auto t0 = std::chrono::steady_clock::now();
        run();
        auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double, std::nano>(t1 - t0).count());
    }
    return best / kOps;
}

void RunText(std::string line) {
    line += '\0';
    zuq::Code().beginLine(zuq::CurrentStackMode());
    zuq::CompileLine(reinterpret_cast<uint8_t*>(line.data()), zuq::Code());
    zuq::RunLine(zuq::Code().entry());
}

double CompiledNs(const std::string& first, const std::string& repeated) {
    std::string line = "CLST " + first;
    for (int i = 0; i < kOps; ++i) line += repeated;
    line += '\0';
    zuq::Code().beginLine(zuq::CurrentStackMode());
    zuq::CompileLine(reinterpret_cast<uint8_t*>(line.data()), zuq::Code());
    return FastestNs([] { zuq::RunLine(zuq::Code().entry()); });
}


// The same instructions, in a loop, on a unit holding the same first value.
template <class Body>
double LoopNs(double first, Body body) {
    return FastestNs([=] {
        asm volatile("fldl %0" ::"m"(first));
        for (int i = 0; i < kOps; ++i) body();
        asm volatile("fstp %st(0)");
    });
}

void Sine() { asm volatile("fsin"); }
void LoadAdd() { asm volatile(".intel_syntax noprefix\n\tfild word ptr [rip+gOne]\n\tfaddp\n\t.att_syntax prefix"); }
// Y^X with X = 1: FXCH, FYL2X, then 2^X as the calculator's routine computes it.
void LoadPower() {
    asm volatile(
        ".intel_syntax noprefix\n\t"
        "fild word ptr [rip+gOne]\n\tfxch st(1)\n\tfyl2x\n\t"
        "fld st(0)\n\tfrndint\n\tfsub st(1), st(0)\n\tfxch st(1)\n\tf2xm1\n\t"
        "fiadd word ptr [rip+gOne]\n\tfscale\n\tfstp st(1)\n\t"
        ".att_syntax prefix");
}

// RAN# with the processor's source, then + : RDRAND into memory, FILD, FDIV by 2^32, FADDP.
const double kTwoPow32 = 4294967296.0;
uint64_t gBits = 0;
void RandomAdd() {
    asm volatile(
        "rdrand %%eax\n\tmovl %%eax, %0\n\tfildll %0\n\tfdivl %1\n\tfaddp"
        : "+m"(gBits) : "m"(kTwoPow32) : "eax", "cc");
}

// J0 in a C++ loop: the value through a double, the library call, the result back.
double gX = 0.5;
void BesselJ0() { gX = ::j0(gX); }

// A line's own cost, start and end, without a token: the empty line run many times on the state
// `before` leaves (in HP mode, X to T valid), in ns a line.
double SwitchNs(const std::string& before) {
    RunText(before);
    std::string empty(1, '\0');
    zuq::Code().beginLine(zuq::CurrentStackMode());
    zuq::CompileLine(reinterpret_cast<uint8_t*>(empty.data()), zuq::Code());
    return FastestNs([] {
        for (int i = 0; i < kOps; ++i) zuq::RunLine(zuq::Code().entry());
    });
}

// The switch it replaces: FXRSTOR of the whole image before the line, FXSAVE, EMMS and the
// default control word after.
alignas(16) uint8_t gImage[512];
const uint16_t kDefaultControlWord = 0x037F;
double WholeImageSwitchNs() {
    asm volatile("fninit\n\tfld1\n\tfld1\n\tfld1\n\tfld1\n\tfxsave %0\n\tfninit" : "=m"(gImage));
    return FastestNs([] {
        for (int i = 0; i < kOps; ++i)
            asm volatile("fxrstor %0\n\tfxsave %0\n\temms\n\tfldcw %1" : "+m"(gImage) : "m"(kDefaultControlWord));
    });
}

}  // namespace

int main() {
    zuq::StartUp();
    struct Row { const char* name; double compiled, loop; } rows[] = {
        {"SIN", CompiledNs("0.5", " SIN"), LoopNs(0.5, Sine)},
        {"1 +", CompiledNs("0", " 1 +"), LoopNs(0, LoadAdd)},
        {"1 Y^X", CompiledNs("1.5", " 1 Y^X"), LoopNs(1.5, LoadPower)},
        {"RAN# +", CompiledNs("0", " RAN# +"), LoopNs(0, RandomAdd)},
        {"J0", CompiledNs("0.5", " J0"), FastestNs([] { for (int i = 0; i < kOps; ++i) BesselJ0(); })},
    };
    std::printf("%-8s %12s %12s %8s\n", "op", "compiled ns", "C++ loop ns", "ratio");
    for (const Row& r : rows) std::printf("%-8s %12.2f %12.2f %8.2f\n", r.name, r.compiled, r.loop, r.compiled / r.loop);

    // HP mode, as the batch runs: after "1 2 +" C1 is clear, after "2 3 /" (rounded up) it is set.
    const double clear = SwitchNs("HPSTACK 1 2 +"), set = SwitchNs("2 3 /"), whole = WholeImageSwitchNs();
    std::printf("\n%-34s %8s\n", "a line's start and end (HP, X to T)", "ns");
    std::printf("%-34s %8.2f\n", "  the switch, C1 clear", clear);
    std::printf("%-34s %8.2f\n", "  the switch, C1 set", set);
    std::printf("%-34s %8.2f\n", "  FXRSTOR + FXSAVE, EMMS, FLDCW", whole);
}
