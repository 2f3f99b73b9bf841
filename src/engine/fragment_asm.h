// The fragment builder: xbyak with the calculator's register roles, its HP-stack conventions and
// the few instruction forms xbyak lacks.
#pragma once

#include <xbyak/xbyak.h>

#include <cstdint>
#include <cstring>

#include "engine/cells.h"
// The platform's calling convention (engine/abi_sysv.h, engine/abi_win64.h), chosen by the build.
#include ZUQ_PLATFORM_ABI

namespace zuq {

class FragmentAsm : public Xbyak::CodeGenerator {
public:
    // Assembles into `buffer`, plain memory that is never executable: templates are copied from
    // there into the code buffer, routines are made executable only after they are complete.
    FragmentAsm(uint8_t* buffer, size_t capacity) : Xbyak::CodeGenerator(capacity, buffer), buffer_(buffer) {}

    // The shared record's address. Callee-saved, so C++ routines called from a fragment keep it.
    const Xbyak::Reg64& cells = rbx;
    // Where C++ puts the first two arguments of a call, and expects them in a call it makes.
    const Xbyak::Reg64 arg0{CallConvention::kFirstArgument}, arg1{CallConvention::kSecondArgument};

    template <class T>
    Xbyak::RegExp cell(T Cells::*member, size_t extra = 0) const { return cells + (CellOffset(member) + extra); }

    // Every fragment has two variants, one for each stack mode: the 8-level variant and the HP
    // variant. The line compiler copies the one for the mode the line is in at that point (see
    // code_buffer.h), so a variant never tests the mode itself. A body that asks which variant
    // it is assembled for is assembled once for each; any other is assembled once, and its HP
    // variant is its bytes with the HP conventions of its row around them.
    void selectHpVariant(bool hp) {
        hpVariant_ = hp;
        modeConsulted_ = false;
    }
    bool hpVariant() {
        modeConsulted_ = true;
        return hpVariant_;
    }
    bool modeConsulted() const { return modeConsulted_; }

    // The HP-stack conventions, present in the HP variant only. A body that places its ending
    // itself (a drop that only some runs make) calls hpLift or hpDrop; the builder then adds none.
    void hpLift();           // a value was pushed: the old T falls off
    void hpDrop();           // a value was consumed: T is replicated
    void hpCaptureLastX();   // LASTx := X before an operation consumes it
    void captureLastX();     // the same in either variant (STO), in the variant's own way
    template <class HpBody, class EightBody>
    void hpOr(HpBody hp, EightBody eight) {   // one body per stack mode
        if (hpVariant()) hp();
        else eight();
    }

    // A piece is what is made at once: a row's templates, or a routine. It calls at most one C++
    // routine, the one its row names in its `host` column, and the run-time routines it calls are
    // made with it.
    void startPiece(HostRoutine host) {
        declareHost(host);
        routinesCalled = 0;
        cellsBaseAt = kNoCellsBase;
        startTemplate(false);
    }
    void declareHost(HostRoutine host) { host_ = host; }
    uint64_t routinesCalled = 0;   // one bit per Routine, since startPiece
    static_assert(static_cast<size_t>(Routine::Count) <= 64);
    // A routine the piece calls through a slot chosen when it runs, which callRoutine cannot see.
    void needRoutine(Routine r) { routinesCalled |= uint64_t{1} << static_cast<unsigned>(r); }

    // What the builder learns of the template being assembled, besides its bytes.
    struct Site { size_t at; uint8_t width; };
    static constexpr int kMaxSites = 3;
    struct Marks {
        Site sites[kMaxSites] = {};   // patchable immediates, in order
        int siteCount = 0;
        int host = -1;                // the number of the C++ routine it calls, if any
        bool carriesText = false;     // the compiler appends a 32-bit length and the text after it
        bool endingPlaced = false;    // the body placed its own HP ending
    };
    Marks marks;
    void startTemplate(bool hp) {
        marks.siteCount = 0;   // the sites beyond the count are never read
        marks.host = -1;
        marks.carriesText = marks.endingPlaced = false;
        selectHpVariant(hp);
    }

    // Patch sites of a template, recorded right after the instruction that carries the immediate.
    // The values assembled there are overwritten when the template is copied; they only have to
    // keep the immediate at its full width (xbyak shortens an immediate that fits in 8 bits).
    static constexpr uint64_t kPatched64 = 0x5A5A5A5A5A5A5A5A;   // never fits 32 bits
    static constexpr uint32_t kPatched32 = 0x5A5A5A5A;
    static constexpr uint16_t kPatched16 = 0x5A5A;
    void site64() {   // two 32-bit sites, the low half first
        addSite(getSize() - 8, 4);
        addSite(getSize() - 4, 4);
    }
    void site32() { addSite(lastImm32(), 4); }
    void site16() { addSite(lastImm16(), 2); }
    // Bytes assembled before appended again, in one copy (xbyak's db takes them one by one):
    // alone, or with their marks (site offsets in `code`).
    void append(const uint8_t* code, size_t size) {
        const size_t at = getSize();
        setSize(at + size);   // throws when the buffer is full
        std::memcpy(buffer_ + at, code, size);
    }
    void append(const uint8_t* code, size_t size, const Marks& from) {
        const size_t at = getSize();
        append(code, size);
        for (int i = 0; i < from.siteCount; ++i) addSite(at + from.sites[i].at, from.sites[i].width);
        marks.host = from.host;
        marks.carriesText = from.carriesText;
    }

    void callRoutine(Routine r) {
        needRoutine(r);
        call(qword[cells + RoutineOffset(r)]);
    }
    // A call of the piece's C++ routine through the host thunk (eax = its number, edi = its
    // argument). Throws when the row names none.
    void callHost();
    // The same with the 32-bit argument a directive patches in as the template's first site.
    void callHostWithArgument();
    // The same again, with the text the compiler appends after the call (CallHostInline).
    void callHostWithText();
    // A call of the piece's C++ routine when it never touches the x87 (CallX87FreeHost): the
    // calculator's state stays in the unit meanwhile.
    void callX87FreeHost();

    // Forms xbyak 6.68 does not have: FLD/FSTP m80 (DB /5, DB /7) and FXSAVE (0F AE /0). Each is
    // assembled as its sibling with the same addressing (FILD m32 = DB /0, FXRSTOR = 0F AE /1) and
    // the ModRM reg field changed, so xbyak still does all the addressing.
    void fld80(const Xbyak::RegExp& at) { withModRmReg(5, 0xDB, [&] { fild(dword[at]); }); }
    void fstp80(const Xbyak::RegExp& at) { withModRmReg(7, 0xDB, [&] { fild(dword[at]); }); }
    void fxsave(const Xbyak::RegExp& at) { withModRmReg(0, 0xAE, [&] { fxrstor(ptr[at]); }); }

    // An entry's first act: the base register loaded with the shared record's address, the one
    // absolute address in any made code (a code image patches it where `cellsBaseAt` says).
    void loadCellsBase() {
        mov(cells, reinterpret_cast<uintptr_t>(&gCells));
        cellsBaseAt = getSize() - 8;
    }
    static constexpr size_t kNoCellsBase = SIZE_MAX;
    size_t cellsBaseAt = kNoCellsBase;   // since startPiece

    // Offset of the immediate just emitted, for patch sites (never counted by hand).
    size_t lastImm32() const { return getSize() - 4; }
    size_t lastImm16() const { return getSize() - 2; }

    const uint8_t* bytes() const { return buffer_; }

private:
    void callThrough(Routine thunk);
    void addSite(size_t at, uint8_t width) {
        if (marks.siteCount == kMaxSites) throw Xbyak::Error(Xbyak::ERR_INTERNAL);
        marks.sites[marks.siteCount++] = {at, width};
    }
    template <class Emit>
    void withModRmReg(unsigned reg, uint8_t opcode, Emit emit) {
        size_t start = getSize();
        emit();
        uint8_t* p = buffer_ + start;
        while (*p != opcode) ++p;   // past REX and the 0F escape
        p[1] = static_cast<uint8_t>((p[1] & ~0x38) | (reg << 3));
    }

    uint8_t* buffer_;
    HostRoutine host_ = nullptr;
    bool hpVariant_ = false;
    bool modeConsulted_ = false;
};

// The number compiled code calls `routine` by: its slot in gCells.hostRoutines. A C++ routine is
// named only in the row that calls it; NumberHostRoutines numbers them at start-up in the order
// the subsystems list them (every routine row first, then every operation row), so a template's
// bytes never depend on which code was made first. Throws for a routine no row names.
uint32_t HostNumber(HostRoutine routine);
void NumberHostRoutines();   // and puts each into its slot
uint32_t HostRoutineCount();

}  // namespace zuq
