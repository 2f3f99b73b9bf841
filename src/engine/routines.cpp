#include "engine/routines.h"

#include <cstddef>

#include "engine/code_maker.h"
#include "engine/fragment_asm.h"
#include "engine/operation.h"

namespace zuq {
namespace {

const uint8_t* gLineEntry = nullptr;
const uint8_t* gSpillEntry = nullptr;

// The switch between the calculator's x87 state and C++'s. C++ code that may use the unit runs
// on an empty one with the default control word; meanwhile the calculator's state is in
// gCells.x87, laid out as FXSAVE lays it out (the display and the tests read it there): the
// status and control words, the abridged tags and the valid registers in stack order. Other
// fields and empty registers' slots are not kept. Between lines C++ uses no x87 (nothing it runs
// then has an x87 instruction but the workbench's jobs, which spill first), so the registers
// usually stay in the unit from one line to the next: a line of a few operations costs about
// what its switch would.
//
// FXSAVE and FXRSTOR cost about 220 cycles a line; the switch takes them only where it must. A
// line's end saves the words and X alone (SaveLineState); a restore from the image, where the
// state went there, takes FLD m80 for each valid register and FLDCW, and reads the status word
// back to see that it came back exact. FLD and FSTP m80 keep every bit (NaN payloads,
// signalling NaNs, denormals) and raise nothing; FLD clears C1.
constexpr size_t kLevelBytes = sizeof(X87Image::st[0]);

Xbyak::RegExp Image(FragmentAsm& a, size_t field) { return a.cell(&Cells::x87, field); }
#define IMAGE(field) Image(a, offsetof(X87Image, field))
// The slot of ST(i) at `bytes` = 16 * i, or of ST(i - 1) with `previous`.
Xbyak::RegExp Level(FragmentAsm& a, const Xbyak::Reg64& bytes, bool previous = false) {
    return a.cells + bytes + (CellOffset(&Cells::x87) + offsetof(X87Image, st) - (previous ? kLevelBytes : 0));
}

// From the image's status word and tags: ecx := TOP, edx := d, the number of valid registers,
// when they are ST(0) to ST(d-1); to `scattered` when they are not. Clobbers r8.
void CountLevels(FragmentAsm& a, Xbyak::Label& scattered) {
    a.movzx(a.ecx, a.word[IMAGE(statusWord)]);
    a.movzx(a.edx, a.byte[IMAGE(abridgedTags)]);
    a.shr(a.ecx, 11);
    a.and_(a.ecx, 7);
    a.ror(a.dl, a.cl);                 // bit i: ST(i) valid
    a.movzx(a.edx, a.dl);
    a.lea(a.r8d, a.ptr[a.rdx + 1]);
    a.test(a.edx, a.r8d);              // 2^d - 1 shares no bit with 2^d
    a.jnz(scattered, Xbyak::CodeGenerator::T_NEAR);
    a.bsf(a.edx, a.r8d);
}

// edx = d: the image's ST(d-1) to ST(0) pushed, X last. Keeps edx; clobbers r8. Four levels (the
// HP stack, every line's start in that mode) are pushed without the loop.
void LoadLevels(FragmentAsm& a) {
    Xbyak::Label next, done, loop;
    a.cmp(a.edx, 4);
    a.jne(loop);
    for (int i = 3; i >= 0; --i) a.fld80(Image(a, offsetof(X87Image, st) + i * kLevelBytes));
    a.jmp(done);
    a.L(loop);
    a.mov(a.r8d, a.edx);
    a.shl(a.r8d, 4);
    a.jz(done);
    a.L(next);
    a.fld80(Level(a, a.r8, true));
    a.sub(a.r8d, kLevelBytes);
    a.jnz(next);
    a.L(done);
}

// The state is in the image: C++ gets an empty unit and the default control word. Popping
// ST(0) to ST(d-1) has emptied the unit already; valid registers left scattered are emptied by
// FFREE, which leaves TOP alone (EMMS sets TOP to 0 on some processors).
void LeaveUnitToCpp(FragmentAsm& a) { a.fldcw(a.word[a.cell(&Cells::defaultControlWord)]); }
void EmptyUnitForCpp(FragmentAsm& a) {
    for (int i = 0; i < 8; ++i) a.ffree(Xbyak::Fpu(i));
    LeaveUnitToCpp(a);
}

// SaveState: FXSAVE tells everything; then the valid registers are popped, when they are ST(0)
// to ST(d-1), so the unit's TOP is where RestoreState expects it. Keeps rax, rdi and rsi.
void SaveState(FragmentAsm& a) {
    Xbyak::Label next, scattered;
    a.fxsave(IMAGE(controlWord));
    CountLevels(a, scattered);
    a.test(a.edx, a.edx);
    a.jz(scattered);
    a.L(next);
    a.fstp(a.st0);
    a.dec(a.edx);
    a.jnz(next);
    LeaveUnitToCpp(a);
    a.ret();
    a.L(scattered);
    EmptyUnitForCpp(a);
    a.ret();
}

// FLD leaves C1 clear. Where the saved word has it set (after a result rounded up), a store of a
// float that rounds up sets it again, under C++'s rounding to nearest; the only flag it raises is
// the inexact one, which such a word has already. Without a free register (edx = d = 8), or
// without the inexact flag, the word does not come back and the restore takes FXRSTOR.
void RestoreC1(FragmentAsm& a) {
    Xbyak::Label clear;
    a.test(a.byte[IMAGE(statusWord) + 1], kStatusC1 >> 8);
    a.jz(clear);
    a.cmp(a.edx, 8);
    a.je(clear);
    a.fld(a.qword[a.cell(&Cells::roundsUpAsSingle)]);
    a.fstp(a.dword[a.cell(&Cells::roundedUp)]);
    a.L(clear);
}

// The restore once the levels are counted (edx = d): to `whole` where the word does not come back.
void RestoreCounted(FragmentAsm& a, Xbyak::Label& whole) {
    LoadLevels(a);
    RestoreC1(a);
    a.fldcw(a.word[IMAGE(controlWord)]);
    a.fnstsw(a.word[a.cell(&Cells::unitStatus)]);
    a.mov(a.cx, a.word[a.cell(&Cells::unitStatus)]);
    a.cmp(a.cx, a.word[IMAGE(statusWord)]);
    a.jne(whole, Xbyak::CodeGenerator::T_NEAR);   // in the line entry, past the line's end
}
// Where it does not: the whole image by FXRSTOR, with MXCSR as C++ has it.
void RestoreWhole(FragmentAsm& a) {
    a.stmxcsr(a.dword[IMAGE(mxcsr)]);
    a.fxrstor(a.ptr[IMAGE(controlWord)]);
}

// RestoreState: the calculator's state from the image onto C++'s empty unit: the valid levels,
// C1, the control word, and the status word read back. It is the saved word where C++ left the
// unit's TOP (d past the saved TOP, where the save left it) and its flags alone; anything else
// (registers not ST(0) to ST(d-1), TOP or flags changed by C++ code, C1 not restored) takes
// FXRSTOR, the whole image, with MXCSR as C++ has it. Keeps rax (a C++ routine's value), rdi and
// rsi.
void RestoreState(FragmentAsm& a) {
    Xbyak::Label whole;
    CountLevels(a, whole);
    RestoreCounted(a, whole);
    a.ret();
    a.L(whole);
    RestoreWhole(a);
    a.ret();
}

// A line begins on its stack mode's own shape: in HP mode X, Y, Z and T valid, in 8-level mode
// ST(0) to ST(d-1) with TOP = 8 - d (d = 0 and d = 8 both have TOP 0). Every row keeps that shape
// unless it faults (tests/unit/stack_effect_test.cpp holds each row to it, from every depth), and
// a stack fault sets SF until FNINIT, whose rows leave the shape again. So at the end of a line
// that began on it, with SF clear, the shape follows from TOP, and no FXSAVE is needed to see it.
// Leaves edx = d, as RestoreState counts it, for the restore; to `scattered` where CountLevels goes.
void NoteShape(FragmentAsm& a, Xbyak::Label& scattered) {
    Xbyak::Label eightLevel, done;
    a.mov(a.byte[a.cell(&Cells::shapeKnown)], 0);
    CountLevels(a, scattered);
    a.test(a.byte[a.cell(&Cells::modeFlags)], kHpStack);
    a.jz(eightLevel);
    a.cmp(a.edx, 4);
    a.sete(a.byte[a.cell(&Cells::shapeKnown)]);
    a.jmp(done);
    a.L(eightLevel);
    a.add(a.ecx, a.edx);
    a.test(a.cl, 7);
    a.setz(a.byte[a.cell(&Cells::shapeKnown)]);
    a.L(done);
}

// The end of a line. Where the shape follows from TOP (NoteShape) and no stack fault is up, the
// registers stay in the unit for the next line, and the image takes what C++ reads between
// lines: the status and control words, the tags made from TOP and a copy of X (FLD ST(0) and
// FSTP m80, which convert nothing and raise nothing, but clear C1). A C1 that was set comes back
// by a float store that rounds away from zero under the line's rounding control; it raises the
// inexact flag, so only where that flag is up already, and toward zero nothing rounds away. The
// word is read back. Where it did not come back, and in every other case (a stack fault, a line
// that began on another shape, an 8-level TOP of 0: no value or eight), SaveState takes the whole
// state into the image.
void SaveLineState(FragmentAsm& a) {
    Xbyak::Label whole, c1Kept, eightLevel, shaped, c1Back, astray, done;
    const auto beyond = Xbyak::CodeGenerator::T_NEAR;   // past the quick way: a 32-bit jump
    a.fnstsw(a.ax);
    a.fnstcw(a.word[IMAGE(controlWord)]);
    a.test(a.al, kStatusStackFault);
    a.jnz(whole, beyond);
    a.cmp(a.byte[a.cell(&Cells::shapeKnown)], 0);
    a.je(whole, beyond);
    a.test(a.ah, kStatusC1 >> 8);
    a.jz(c1Kept);
    a.test(a.al, kStatusInexact);
    a.jz(whole, beyond);
    a.movzx(a.edx, a.word[IMAGE(controlWord)]);
    a.shr(a.edx, kRoundingShift);
    a.and_(a.edx, 3);                  // the rounding control
    a.cmp(a.edx, 3);
    a.je(whole, beyond);
    a.L(c1Kept);
    a.movzx(a.ecx, a.ax);
    a.shr(a.ecx, 11);
    a.and_(a.ecx, 7);                  // TOP
    a.test(a.byte[a.cell(&Cells::modeFlags)], kHpStack);
    a.jz(eightLevel);
    a.mov(a.r8d, 0x0F);                // X to T, from TOP round the eight registers
    a.rol(a.r8b, a.cl);
    a.jmp(shaped);
    a.L(eightLevel);
    a.test(a.ecx, a.ecx);
    a.jz(whole, beyond);
    a.mov(a.r8d, 0xFF);                // TOP = 8 - d: registers TOP to 7
    a.shl(a.r8d, a.cl);
    a.L(shaped);
    a.mov(a.word[IMAGE(statusWord)], a.ax);
    a.mov(a.byte[IMAGE(abridgedTags)], a.r8b);
    a.fld(a.st0);
    a.fstp80(IMAGE(st));
    a.test(a.ah, kStatusC1 >> 8);
    a.jz(c1Back);
    a.fld(a.qword[a.cells + a.rdx * 8 + CellOffset(&Cells::roundsUpAsSingle)]);
    a.fstp(a.dword[a.cell(&Cells::roundedUp)]);
    a.L(c1Back);
    a.fnstsw(a.word[a.cell(&Cells::unitStatus)]);
    a.cmp(a.ax, a.word[a.cell(&Cells::unitStatus)]);
    a.jne(astray);
    a.mov(a.byte[a.cell(&Cells::stateInUnit)], 1);
    a.jmp(done);
    a.L(astray);                       // the whole state, with the word the line left
    a.callRoutine(Routine::SaveState);
    a.mov(a.word[IMAGE(statusWord)], a.ax);
    a.jmp(done);
    a.L(whole);
    a.callRoutine(Routine::SaveState);
    a.L(done);
}
#undef IMAGE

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
// kept, two more and ten 16-byte slots leave the alignment as it was). RestoreState's way, taken
// in place: the levels NoteShape counts are the ones it would count again.
void AssembleLineEntry(FragmentAsm& a) {
    Xbyak::Label whole, inUnit, restored;
    a.push(a.rbx);
    SaveKeptRegisters(a);
    a.loadCellsBase();
    a.mov(a.rax, a.arg0);
    a.cmp(a.byte[a.cell(&Cells::stateInUnit)], 0);
    a.jne(inUnit, Xbyak::CodeGenerator::T_NEAR);
    NoteShape(a, whole);
    RestoreCounted(a, whole);
    a.jmp(restored);
    // Registers the last line left in the unit are there already, in their mode's own shape (the
    // last line's end kept them only so). While this line runs its state is its own: a C++
    // routine it calls switches it as usual.
    a.L(inUnit);
    a.mov(a.byte[a.cell(&Cells::stateInUnit)], 0);
    a.mov(a.byte[a.cell(&Cells::shapeKnown)], 1);
    a.L(restored);
    a.call(a.rax);
    SaveLineState(a);
    RestoreKeptRegisters(a);
    a.pop(a.rbx);
    a.ret();
    a.L(whole);
    RestoreWhole(a);
    a.jmp(restored);
}

// CallHost: eax = HostNumber, edi = argument. The calculator's x87 state goes into the save area,
// the C++ routine runs on an empty unit with the default control word and an aligned stack (with
// the shadow space its convention asks for), and the state comes back. Clobbers the caller-saved
// general registers; returns the routine's value in rax. The inline form passes the address
// after the call as the routine's inline text and resumes after that text (a 32-bit length, then
// the bytes). A routine that never touches the x87 (CallX87FreeHost) runs with the calculator's
// state left in the unit: what it calls must be known to use none of it, nor its control word.
void AssembleCallHost(FragmentAsm& a, bool switchState, bool inlineText) {
    a.push(a.rbp);
    a.mov(a.rbp, a.rsp);
    if (switchState) a.callRoutine(Routine::SaveState);
    a.and_(a.rsp, -16);
    a.mov(a.arg1, a.ptr[a.rbp + 8]);
    if (a.arg0.getIdx() != Xbyak::Operand::RDI) a.mov(a.arg0.cvt32(), a.edi);
    if (CallConvention::kShadowSpace) a.sub(a.rsp, CallConvention::kShadowSpace);
    a.call(a.qword[a.cells + a.rax * 8 + CellOffset(&Cells::hostRoutines)]);
    if (switchState) a.callRoutine(Routine::RestoreState);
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
    {Routine::CallHost, [](FragmentAsm& a) { AssembleCallHost(a, true, false); }},
    {Routine::CallHostInline, [](FragmentAsm& a) { AssembleCallHost(a, true, true); }},
    {Routine::CallX87FreeHost, [](FragmentAsm& a) { AssembleCallHost(a, false, false); }},
    {Routine::SaveState, SaveState},
    {Routine::RestoreState, RestoreState},
};

// SpillEntry: the registers a line left in the unit go into the image, and the unit to C++.
void AssembleSpillEntry(FragmentAsm& a) {
    Xbyak::Label done;
    a.push(a.rbx);
    a.loadCellsBase();
    a.cmp(a.byte[a.cell(&Cells::stateInUnit)], 0);
    a.je(done);
    a.mov(a.byte[a.cell(&Cells::stateInUnit)], 0);
    a.callRoutine(Routine::SaveState);
    a.L(done);
    a.pop(a.rbx);
    a.ret();
}

const EntryRow kEntries[] = {{&gLineEntry, AssembleLineEntry}, {&gSpillEntry, AssembleSpillEntry}};
const EntryRow& kLineEntry = kEntries[0];
const EntryRow& kSpillEntry = kEntries[1];

}  // namespace

// The switch between C++ and compiled code.
extern constinit const Subsystem kHostCalls{{}, kRoutines, kEntries};

// The entry is made at start-up (LineEntry), so a line's run asks nothing.
void RunLine(const uint8_t* code) { Callable<void (*)(const uint8_t*)>(gLineEntry)(code); }
const uint8_t* LineEntry() { return EntryPoint(kLineEntry); }
void SpillStateNow() { Callable<void (*)()>(EntryPoint(kSpillEntry))(); }

}  // namespace zuq
