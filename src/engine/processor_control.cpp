// Direct access to the processor: FPUR:n and FPUP:n set the rounding and precision fields of the
// x87 control word (bits 10-11 and 8-9), CPUID:n runs CPUID leaf n into the alpha registers.
#include "engine/operation.h"

namespace zuq {
namespace {

using A = FragmentAsm;

// The control word through ScratchCell with one field replaced; the other bits stay.
void SetField(A& a, uint16_t mask) {
    a.fnstcw(a.word[a.cell(&Cells::scratch)]);
    a.and_(a.word[a.cell(&Cells::scratch)], static_cast<int16_t>(~mask));
    a.or_(a.word[a.cell(&Cells::scratch)], A::kPatched16);
    a.site16();
    a.fldcw(a.word[a.cell(&Cells::scratch)]);
}

// EBX, EDX and ECX of CPUID (leaf n, sub-leaf 0) as 12 bytes and a NUL: for leaf 0 the vendor's
// name. CPUID overwrites the base register, so it is kept on the stack meanwhile.
void CpuId(A& a) {
    a.mov(a.eax, A::kPatched32);
    a.site32();
    a.xor_(a.ecx, a.ecx);
    a.push(a.rbx);
    a.cpuid();
    a.mov(a.r8d, a.ebx);
    a.pop(a.rbx);
    a.mov(a.dword[a.cell(&Cells::alphaReg, 0)], a.r8d);
    a.mov(a.dword[a.cell(&Cells::alphaReg, 4)], a.edx);
    a.mov(a.dword[a.cell(&Cells::alphaReg, 8)], a.ecx);
    a.mov(a.byte[a.cell(&Cells::alphaReg, 12)], 0);
}

constexpr Operation kRows[] = {
    //  operation            takes leaves temps LASTx        ending        body
    {ZUQ_OP(SetRounding),    0,    0,     0,    LastX::Kept, Ending::None, [](A& a) { SetField(a, kRoundingField); }},
    {ZUQ_OP(SetPrecision),   0,    0,     0,    LastX::Kept, Ending::None, [](A& a) { SetField(a, kPrecisionField); }},
    {ZUQ_OP(CpuId),          0,    0,     0,    LastX::Kept, Ending::None, CpuId},
};
static_assert(RowsAgree(kRows));

}  // namespace

extern constinit const Subsystem kProcessorControl{kRows};

}  // namespace zuq
