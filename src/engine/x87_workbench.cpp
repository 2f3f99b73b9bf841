#include "engine/x87_workbench.h"

#include <cstddef>
#include <cstring>

#include "engine/cells.h"
#include "engine/code_maker.h"
#include "engine/fragment_asm.h"
#include "engine/routines.h"

namespace zuq {
namespace {

// Each routine takes one job record in the first argument register and keeps every register C++
// keeps. rbx is set to
// the shared record for the duration, because PowerOfTwo reads its constant 1 from there.
struct alignas(16) Job {
    uint8_t value[16];        // 80-bit input or result
    int64_t integer;          // literal mantissa in, engineering mantissa out
    double dbl;
    float single;
    int32_t exponent;         // literal k in, engineering e out
    int32_t digits;           // engineering d
    int32_t scale;            // engineering k = d - e
    int32_t firstScale;       // engineering: the first of two steps when 10^k is beyond the range
    uint16_t controlWord;     // the calculator's
    uint16_t chopControlWord; // the same with rounding toward zero
    uint16_t savedControlWord;
    double half;              // engineering: 0.5, or 0 for the scaled value itself
    int64_t constants[3];     // 180, 200, 2^32
};

using JobFn = void (*)(Job*);
const uint8_t *gScale, *gPowerOfTen, *gScaleByPower, *gNarrow, *gEngineering, *gConstants;

Xbyak::RegExp J(FragmentAsm& a, size_t offset) { return a.arg0 + offset; }
#define JOB(field) J(a, offsetof(Job, field))

void Enter(FragmentAsm& a) {
    a.push(a.rbx);
    a.loadCellsBase();
    a.fnstcw(a.word[JOB(savedControlWord)]);
    a.fldcw(a.word[JOB(controlWord)]);
}
void Leave(FragmentAsm& a) {
    a.fldcw(a.word[JOB(savedControlWord)]);
    a.pop(a.rbx);
    a.ret();
}

// 2^(k log2 10) pushed, for the 32-bit k at `k`.
void PushPowerOfTen(FragmentAsm& a, Xbyak::RegExp k) {
    a.fldl2t();
    a.fimul(a.dword[k]);
    a.callRoutine(Routine::PowerOfTwo);
}

// The literal's m pushed as a double (rounded) and kept as one in `dbl`.
void PushMantissaAsDouble(FragmentAsm& a) {
    a.fild(a.qword[JOB(integer)]);
    a.fstp(a.qword[JOB(dbl)]);
}

// The power on the stack times m: the product both as a double and as 80 bits.
void StoreScaledMantissa(FragmentAsm& a) {
    a.fmul(a.qword[JOB(dbl)]);
    a.fst(a.qword[JOB(dbl)]);
    a.fstp80(JOB(value));
}

// m as a double (rounded), then m * 2^(k log2 10).
void AssembleScale(FragmentAsm& a) {
    Enter(a);
    PushMantissaAsDouble(a);
    PushPowerOfTen(a, JOB(exponent));
    StoreScaledMantissa(a);
    Leave(a);
}

// 2^(k log2 10) alone, as 80 bits: the power AssembleScale multiplies by.
void AssemblePowerOfTen(FragmentAsm& a) {
    Enter(a);
    PushPowerOfTen(a, JOB(exponent));
    a.fstp80(JOB(value));
    Leave(a);
}

// AssembleScale with the power given (in `value`, as AssemblePowerOfTen left it): the same
// operations on the same operands, so the same bits.
void AssembleScaleByPower(FragmentAsm& a) {
    Enter(a);
    PushMantissaAsDouble(a);
    a.fld80(JOB(value));
    StoreScaledMantissa(a);
    Leave(a);
}

void AssembleNarrow(FragmentAsm& a) {
    Enter(a);
    a.fld80(JOB(value));
    a.fst(a.dword[JOB(single)]);
    a.fstp(a.qword[JOB(dbl)]);
    Leave(a);
}

// L = log10 2 * log2 |x|; e = L truncated (rounding toward zero for this one store only), minus 1
// when L < 0; k = d - e; m = |x| * 2^(k log2 10) + 0.5 when k != 0, else |x|; m stored as int64.
// For the tiniest values 10^k is beyond the extended range: |x| is then scaled in two steps,
// by 10^(k div 2) and 10^(k - k div 2).
constexpr int32_t kLargestPowerOfTen = 4932;   // 10^4932 is finite, 10^4933 is not

void ScaleByPowerOfTen(FragmentAsm& a, Xbyak::RegExp power) {
    PushPowerOfTen(a, power);
    a.fmulp(a.st1, a.st0);
}

void AssembleEngineering(FragmentAsm& a) {
    Xbyak::Label positive, noScale, lastStep;
    Enter(a);
    a.fld80(JOB(value));
    a.fabs();
    a.fldlg2();
    a.fld(a.st1);
    a.fyl2x();
    a.fldcw(a.word[JOB(chopControlWord)]);
    a.fist(a.dword[JOB(exponent)]);
    a.fldcw(a.word[JOB(controlWord)]);
    a.ftst();
    a.fnstsw(a.ax);
    a.fstp(a.st0);
    a.sahf();
    a.jae(positive);
    a.dec(a.dword[JOB(exponent)]);
    a.L(positive);
    a.mov(a.eax, a.dword[JOB(digits)]);
    a.sub(a.eax, a.dword[JOB(exponent)]);
    a.mov(a.dword[JOB(scale)], a.eax);
    a.jz(noScale);
    a.cmp(a.eax, kLargestPowerOfTen);
    a.jle(lastStep);
    a.sar(a.eax, 1);
    a.mov(a.dword[JOB(firstScale)], a.eax);
    a.sub(a.dword[JOB(scale)], a.eax);
    ScaleByPowerOfTen(a, JOB(firstScale));
    a.L(lastStep);
    ScaleByPowerOfTen(a, JOB(scale));
    a.fadd(a.qword[JOB(half)]);
    a.L(noScale);
    a.fistp(a.qword[JOB(integer)]);
    Leave(a);
}

// On a freshly initialised unit: 180/pi and 200/pi rounded to doubles, 2^32 as a double, and
// e = 2 * 2^(log2 e - 1), through F2XM1 and FSCALE, as an 80-bit value.
void AssembleConstants(FragmentAsm& a) {
    a.push(a.rbx);
    a.loadCellsBase();
    a.fwait();
    a.fninit();
    a.fild(a.qword[JOB(constants[0])]);
    a.fldpi();
    a.fdivp(a.st1, a.st0);
    a.fstp(a.qword[a.cell(&Cells::degreesPerRadian)]);
    a.fild(a.qword[JOB(constants[1])]);
    a.fldpi();
    a.fdivp(a.st1, a.st0);
    a.fstp(a.qword[a.cell(&Cells::gradsPerRadian)]);
    a.fild(a.qword[JOB(constants[2])]);
    a.fstp(a.qword[a.cell(&Cells::twoPow32)]);
    a.fld1();
    a.fldl2e();
    a.fsub(a.st0, a.st1);
    a.f2xm1();
    a.fadd(a.st0, a.st1);
    a.fscale();
    a.fstp80(a.cell(&Cells::eulerNumber));
    a.fstp(a.st0);
    a.fninit();
    a.pop(a.rbx);
    a.ret();
}
#undef JOB

const EntryRow kEntries[] = {
    {&gScale, AssembleScale},     {&gPowerOfTen, AssemblePowerOfTen}, {&gScaleByPower, AssembleScaleByPower},
    {&gNarrow, AssembleNarrow},   {&gEngineering, AssembleEngineering}, {&gConstants, AssembleConstants},
};
const EntryRow &kScale = kEntries[0], &kPowerOfTen = kEntries[1], &kScaleByPower = kEntries[2],
               &kNarrow = kEntries[3], &kEngineering = kEntries[4], &kConstants = kEntries[5];

// Between lines the calculator's registers may still be in the unit: they go to the image first.
void Run(const EntryRow& job, Job& record) {
    SpillState();
    Callable<JobFn>(EntryPoint(job))(&record);
}

Job NewJob(uint16_t controlWord) {
    Job job{};
    job.controlWord = controlWord;
    job.chopControlWord = controlWord | kRoundTowardZero;
    job.half = 0.5;
    return job;
}

}  // namespace

NearPowers gNearPowers;

const uint8_t* MakeNearPowerOfTen(int32_t k, uint16_t controlWord) {
    if (gNearPowers.controlWord != controlWord) gNearPowers = NearPowers{controlWord};
    const size_t i = static_cast<size_t>(k + kNearPowers);
    Job job = NewJob(controlWord);
    job.exponent = k;
    Run(kPowerOfTen, job);
    std::memcpy(gNearPowers.power[i], job.value, 10);
    gNearPowers.made[i] = true;
    return gNearPowers.power[i];
}

// The jobs C++ hands to the x87 unit.
extern constinit const Subsystem kWorkbench{{}, {}, kEntries};

ScaledLiteral ScaleLiteralDirectly(int64_t mantissa, int32_t exponent10, uint16_t controlWord) {
    Job job = NewJob(controlWord);
    job.integer = mantissa;
    job.exponent = exponent10;
    Run(kScale, job);
    return {job.dbl, Extended::fromBytes(job.value)};
}

ScaledLiteral ScaleLiteralOnTheUnit(int64_t mantissa, int32_t exponent10, uint16_t controlWord) {
    if (exponent10 < -kNearPowers || exponent10 > kNearPowers) return ScaleLiteralDirectly(mantissa, exponent10, controlWord);
    const uint8_t* power = NearPowerOfTen(exponent10, controlWord);
    Job job = NewJob(controlWord);
    job.integer = mantissa;
    std::memcpy(job.value, power, 10);
    Run(kScaleByPower, job);
    return {job.dbl, Extended::fromBytes(job.value)};
}

float RoundToSingle(const Extended& x, uint16_t controlWord) {
    Job job = NewJob(controlWord);
    x.toBytes(job.value);
    Run(kNarrow, job);
    return job.single;
}

double RoundToDouble(const Extended& x, uint16_t controlWord) {
    if (double d; NarrowNormal(x, controlWord, d)) return d;
    Job job = NewJob(controlWord);
    x.toBytes(job.value);
    Run(kNarrow, job);
    return job.dbl;
}

EngineeringParts Engineering(const Extended& x, int32_t digits, uint16_t controlWord, bool addHalf) {
    Job job = NewJob(controlWord);
    x.toBytes(job.value);
    job.digits = digits;
    job.half = addHalf ? 0.5 : 0.0;
    Run(kEngineering, job);
    return {job.integer, job.exponent};
}

void ComputeConstants() {
    Job job = NewJob(kDefaultControlWord);
    job.constants[0] = 180;
    job.constants[1] = 200;
    job.constants[2] = int64_t{1} << 32;
    Run(kConstants, job);
}

}  // namespace zuq
