// RAN#: a random value from 0 up to but not including 1. The source is chosen once, by the first
// RAN# that runs: the processor's RDRAND when CPUID reports it, else the operating system's random
// source (system_random_*.cpp), else the C library's rand, seeded from the clock, taken to 15 bits.
#include "engine/random.h"

#include <cpuid.h>

#include <cstdlib>
#include <ctime>

#include "engine/operation.h"
#include "engine/system_random.h"

namespace zuq {
namespace {

using A = FragmentAsm;

// The generator that RandomSource names, read when the line runs, at rax * 8 from the chooser's
// slot. So all four are made with it.
void CallGenerator(A& a, bool jump) {
    const Xbyak::Address slot = a.qword[a.cells + a.rax * 8 + RoutineOffset(Generator(kRandomUnchosen))];
    if (jump) a.jmp(slot);
    else a.call(slot);
}

void Random(A& a) {
    for (RandomSource s : {kRandomUnchosen, kRandomRdrand, kRandomKernel, kRandomCLibrary}) a.needRoutine(Generator(s));
    a.mov(a.eax, a.dword[a.cell(&Cells::randomSource)]);
    CallGenerator(a, false);
}

constexpr Operation kRows[] = {
    //  operation      takes leaves temps LASTx        ending        body
    {ZUQ_OP(Random),   0,    1,     0,    LastX::Kept, Ending::Lift, Random},
};
static_assert(RowsAgree(kRows));

// The 32 raw bits over 2^32: multiples of 2^-32 below 1.
void PushFraction(A& a) {
    a.fild(a.qword[a.cell(&Cells::randomBits)]);
    a.fdiv(a.qword[a.cell(&Cells::twoPow32)]);
}

// RDRAND, at most 10 tries; after 10 failures the zero it leaves is the value.
void HardwareRandom(A& a) {
    Xbyak::Label retry, done;
    a.push(a.rax);
    a.push(a.rcx);
    a.mov(a.ecx, 10);
    a.L(retry);
    a.rdrand(a.eax);
    a.jc(done);
    a.dec(a.ecx);
    a.jnz(retry);
    a.L(done);
    a.mov(a.dword[a.cell(&Cells::randomBits)], a.eax);
    a.pop(a.rcx);
    a.pop(a.rax);
    PushFraction(a);
    a.ret();
}

// The first RAN#: the source chosen in C++ (with the calculator's state put aside, as loading the
// system's random library may run code of any kind), then its generator, as if called directly.
uint64_t ChooseRandomSource(uint32_t, const uint8_t*) { return ChosenRandomSource(); }

void ChooseRandom(A& a) {
    a.callHost();
    CallGenerator(a, true);
}

// 32 bits from the operating system.
void SystemRandom(A& a) {
    SystemRandomBits(a);
    PushFraction(a);
    a.ret();
}

// glibc's rand has 31 bits; its high 15 are taken.
uint64_t HostRandomValue(uint32_t, const uint8_t*) { return static_cast<uint64_t>(std::rand()) >> 16 & 0x7FFF; }

// rand's 15 bits over 2^15. Clobbers the caller-saved registers, as every call into C++ does;
// rand is integer work alone, so the calculator's state stays in the x87 meanwhile.
void RuntimeRandom(A& a) {
    a.callX87FreeHost();
    a.mov(a.word[a.cell(&Cells::randValue)], a.ax);
    a.fild(a.word[a.cell(&Cells::randValue)]);
    a.fidiv(a.dword[a.cell(&Cells::randomDivisor)]);
    a.ret();
}

const RoutineRow kRoutines[] = {
    {Routine::ChooseRandom, ChooseRandom, ChooseRandomSource},
    {Routine::HardwareRandom, HardwareRandom},
    {Routine::SystemRandom, SystemRandom, kSystemRandomHost},
    {Routine::RuntimeRandom, RuntimeRandom, HostRandomValue},
};
static_assert(Generator(kRandomRdrand) == Routine::HardwareRandom);

}  // namespace

extern constinit const Subsystem kRandom{kRows, kRoutines};

// In this order, so the processor wins over the kernel and the kernel over the C library; the C
// library's generator is seeded whatever is chosen.
RandomSource ChosenRandomSource() {
    if (gCells.randomSource != kRandomUnchosen) return static_cast<RandomSource>(gCells.randomSource);
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    (void)std::rand();
    RandomSource source = kRandomCLibrary;
    if (SystemRandomAvailable()) source = kRandomKernel;
    unsigned eax, ebx, ecx, edx;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) && (ecx & bit_RDRND)) source = kRandomRdrand;
    gCells.randomSource = source;
    return source;
}

}  // namespace zuq
