#include "engine/routines.h"

#include "engine/code_maker.h"
#include "engine/fragment_asm.h"
#include "engine/operation.h"

namespace zuq {
namespace {

const uint8_t* gLineEntry = nullptr;

// The calculator's state goes into the save area and C++ gets what the ABI promises it: every
// register empty (EMMS) and the default control word. The status word is left as it is; nothing
// in C++ reads it. (FNINIT would do the same, at three times the cost.)
void SaveCalculatorState(FragmentAsm& a) {
    a.fxsave(a.cell(&Cells::x87));
    a.emms();
    a.fldcw(a.word[a.cell(&Cells::defaultControlWord)]);
}

// The registers C++ keeps that the compiled code may change: rdi and rsi (the host calls' own
// argument registers) and, where C++ keeps them, xmm6-xmm15, which FXRSTOR overwrites.
constexpr int kKeptXmm = CallConvention::kKeepsXmm6To15 ? 10 : 0;

void SaveKeptRegisters(FragmentAsm& a) {
    if (CallConvention::kKeepsRdiRsi) {
        a.push(a.rdi);
        a.push(a.rsi);
    }
    if (kKeptXmm == 0) return;
    a.sub(a.rsp, 16 * kKeptXmm);
    for (int i = 0; i < kKeptXmm; ++i) a.movdqa(a.ptr[a.rsp + 16 * i], Xbyak::Xmm(6 + i));
}

void RestoreKeptRegisters(FragmentAsm& a) {
    if (kKeptXmm != 0) {
        for (int i = 0; i < kKeptXmm; ++i) a.movdqa(Xbyak::Xmm(6 + i), a.ptr[a.rsp + 16 * i]);
        a.add(a.rsp, 16 * kKeptXmm);
    }
    if (CallConvention::kKeepsRdiRsi) {
        a.pop(a.rsi);
        a.pop(a.rdi);
    }
}

// LineEntry(code in the first argument register). Keeps what C++ keeps and calls the line with
// rsp 16-byte aligned minus the return address, as a C++ call would (one push and, where they are
// kept, two more and ten 16-byte slots leave the alignment as it was).
void AssembleLineEntry(FragmentAsm& a) {
    a.push(a.rbx);
    SaveKeptRegisters(a);
    a.mov(a.rbx, reinterpret_cast<uintptr_t>(&gCells));
    a.fxrstor(a.ptr[a.cell(&Cells::x87)]);
    a.call(a.arg0);
    SaveCalculatorState(a);
    RestoreKeptRegisters(a);
    a.pop(a.rbx);
    a.ret();
}

// CallHost: eax = HostNumber, edi = argument. The calculator's x87 state goes into the save area,
// the C++ routine runs on an empty unit with the default control word and an aligned stack (with
// the shadow space its convention asks for), and the state comes back. Clobbers the caller-saved
// general registers; returns the routine's value in rax. The inline form passes the address
// after the call as the routine's inline text and resumes after that text (a 32-bit length, then
// the bytes).
void AssembleCallHost(FragmentAsm& a, bool inlineText) {
    a.push(a.rbp);
    a.mov(a.rbp, a.rsp);
    SaveCalculatorState(a);
    a.and_(a.rsp, -16);
    a.mov(a.arg1, a.ptr[a.rbp + 8]);
    if (a.arg0.getIdx() != Xbyak::Operand::RDI) a.mov(a.arg0.cvt32(), a.edi);
    if (CallConvention::kShadowSpace) a.sub(a.rsp, CallConvention::kShadowSpace);
    a.call(a.qword[a.cells + a.rax * 8 + CellOffset(&Cells::hostRoutines)]);
    a.fxrstor(a.ptr[a.cell(&Cells::x87)]);
    if (inlineText) {
        a.mov(a.rcx, a.ptr[a.rbp + 8]);
        a.mov(a.edx, a.dword[a.rcx]);
        a.lea(a.rcx, a.ptr[a.rcx + a.rdx + 4]);
        a.mov(a.ptr[a.rbp + 8], a.rcx);
    }
    a.leave();
    a.ret();
}

const RoutineRow kRoutines[] = {
    {Routine::CallHost, [](FragmentAsm& a) { AssembleCallHost(a, false); }},
    {Routine::CallHostInline, [](FragmentAsm& a) { AssembleCallHost(a, true); }},
};

const EntryRow kLineEntry{&gLineEntry, AssembleLineEntry};

}  // namespace

// The switch between C++ and compiled code.
extern constinit const Subsystem kHostCalls{{}, kRoutines};

// The entry is made at start-up (LineEntry), so a line's run asks nothing.
void RunLine(const uint8_t* code) { Callable<void (*)(const uint8_t*)>(gLineEntry)(code); }
const uint8_t* LineEntry() { return EntryPoint(kLineEntry); }

}  // namespace zuq
