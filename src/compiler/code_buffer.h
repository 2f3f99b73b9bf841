// The code buffer holds the machine code of the line being compiled.
//
// Fragments come in two variants, one for the 8-level stack and one for the HP stack. The buffer
// follows the stack mode through the line as it will be when the line runs: a line starts in the
// mode the previous one left (lines run as soon as they are compiled), and HPSTACK, the only
// keyword that changes the mode, switches the variant of every fragment after it. So fragments
// carry no mode tests: straight-line code, without branches to mispredict.
//
// Memory (code_memory.h): one object, run through a read-execute view, so no page is ever writable
// and executable at once and nothing is flipped for a line in the ring. It starts with the routines' room, where
// the routines are written once (code_maker.h), and never through a view that stays. Lines start
// in a ring after it, which is written through a read-write view of the same pages. A line that
// runs past the ring moves, with its code so far, to memory of its own, made read-execute when
// it is complete and read-write again for the next such line (two calls to the system a long
// line). Code refers to the routines through the shared record and to itself only relatively, so
// a line's code can move as a whole.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "compiler/code_memory.h"
#include "engine/fragment_catalogue.h"

namespace zuq {

class CodeBuffer {
public:
    // Makes the code memory, with room for `routineRoom` bytes of routines at its start.
    CodeMemory::Failure open(size_t routineRoom);
    const uint8_t* routines() const { return memory_.routines(); }
    // Copies a routine's `n` bytes into the room at `offset`; ends the process when it cannot.
    void writeRoutine(const uint8_t* bytes, size_t n, size_t offset);

    // Empties the buffer for the next line, which starts in `mode`. Each line starts after the
    // previous one, on a fresh cache line, until the ring comes round: writing over code that has
    // just run makes the processor throw away what it fetched (self-modifying code), while code
    // written a thousand lines ago has left its caches. What is seldom needed (the ring coming
    // round or growing, a line that ran past it) is out of line.
    void beginLine(StackMode mode) {
        if (window_ != writable_) [[unlikely]] leaveLongLine();
        size_t next = (used_ - ringStart_ + 63) & ~size_t{63};
        if (next + kLineRoom > ringCapacity_) [[unlikely]] next = ringRoom(next);
        start_ = used_ = ringStart_ + next;   // with LineRoom free: the first token needs no reserve
        mode_ = mode;
        lend(false);   // a rejected line's emitter goes with the line
    }

    // Keeps at least `bytes` free. Before every token the compiler keeps room for any token's
    // code (TokenRoom), so the emits of a token need no check of their own; the room holds a short
    // integer and the operator after it too, which the compiler emits after one check.
    void reserve(size_t bytes) {
        assert(!lent_);
        if (bytes > static_cast<size_t>(windowEnd_ - window_) - (used_ - windowOffset_)) [[unlikely]] grow(bytes);
    }
    static constexpr size_t TokenRoom() { return LongestTemplate() + 64; }
    static constexpr size_t LineRoom() { return kLineRoom; }   // free when a line begins

    // The write position and the stack mode, held by whoever emits. The line compiler keeps one
    // in registers through a line, where stores of code bytes (which may alias anything) cannot
    // make them be read again, and hands it back before anything else emits.
    struct Emitter {
        uint8_t* at;
        uint8_t* roomEnd;   // `at` beyond this: reserve before the next token
        const Template* variants;   // the stack mode, as the row of its templates

        bool needsRoom() const { return at > roomEnd; }
        // Appends the operation's variant for the stack mode, `values` written into its patch sites.
        // Its templates must be made: the line compiler's loop emits only those made before the
        // first line (MakeLineCompilerOps), and CodeBuffer::emit makes any other first.
        void emit(Op op, const uint32_t* values = nullptr) {
            const Template& t = variants[static_cast<size_t>(op)];
            assert(t.code);
            Copy(at, t, values);
            at += t.size;
            if (op == Op::HpStack) [[unlikely]]
                variants = Variants(ModeOf(variants) == StackMode::Hp ? StackMode::EightLevel : StackMode::Hp);
        }
        // The same for an operation whose template has one patch site, as wide as `value` (the
        // short integer loads): one store of the value, without looking at the site's width.
        // The size and the site are read before the stores, which could otherwise alias them.
        template <class Value>
        void emitOneSite(Op op, Value value) {
            const Template& t = variants[static_cast<size_t>(op)];
            assert(t.code && t.siteCount == 1 && t.sites[0].width == sizeof value && op != Op::HpStack);
            const size_t size = t.size, site = t.sites[0].at;
            CopyCode(at, t.code, size);
            std::memcpy(at + site, &value, sizeof value);
            at += size;
        }
        // The same for the loads whose two 32-bit sites are one 64-bit immediate (MOV RAX, imm64):
        // one store of the 64 bits.
        void emitQuad(Op op, uint64_t value) {
            const Template& t = variants[static_cast<size_t>(op)];
            assert(t.code && t.siteCount == 2 && t.sites[0].width == 4 && t.sites[1].width == 4 &&
                   t.sites[1].at == t.sites[0].at + 4 && op != Op::HpStack);
            const size_t size = t.size, site = t.sites[0].at;
            CopyCode(at, t.code, size);
            std::memcpy(at + site, &value, sizeof value);
            at += size;
        }
        // Code of up to eight bytes, made beforehand as one word: one store (the bytes after
        // `size` fall in the room reserved for the next token).
        void emitWord(uint64_t word, size_t size) {
            assert(size <= sizeof word && ModeOf(variants) == StackMode::EightLevel);
            std::memcpy(at, &word, sizeof word);
            at += size;
        }
        // One of the four operators. They have one size in each stack mode (a test holds them to
        // it), taken from `+`'s template: where the next token's code goes must not wait for the
        // text to tell which operator this is; only the bytes stored do.
        void emitOperator(Op op) {
            const size_t size = variants[static_cast<size_t>(Op::Add)].size;
            assert(variants[static_cast<size_t>(op)].size == size && variants[static_cast<size_t>(op)].siteCount == 0);
            CopyCode(at, variants[static_cast<size_t>(op)].code, size);
            at += size;
        }
    };
    // Debug builds check the hand-back: one emitter out at a time, nothing else emits meanwhile.
    Emitter emitter() const {
        assert(!lent_);
        lend(true);
        return {window_ + (used_ - windowOffset_), windowEnd_ - TokenRoom(), Variants(mode_)};
    }
    void adopt(const Emitter& e) {
        assert(lent_);
        lend(false);
        used_ = windowOffset_ + static_cast<size_t>(e.at - window_);
        mode_ = ModeOf(e.variants);
    }

    // The same for any operation, made the first time the run uses it.
    void emit(Op op, const uint32_t* values = nullptr) {
        TemplateOf(op, mode_);
        Emitter e = emitter();
        e.emit(op, values);
        adopt(e);
    }
    // Appends bytes carried in the code (text after a call).
    void emitBytes(const void* bytes, size_t n) {
        assert(!lent_);
        std::memcpy(window_ + (used_ - windowOffset_), bytes, n);
        used_ += n;
    }

    // Makes the line's code ready to run, and its entry known: a line past the ring makes its
    // memory read-execute.
    void complete() {
        assert(!lent_);
        if (window_ != writable_) [[unlikely]] return completeLongLine();
        entry_ = memory_.executable(start_);
    }

    // A copy of the template at `at`, `values` written into its patch sites. Copied in 16-byte
    // pieces, which compile to plain moves: up to 15 bytes past the template's end are written
    // too, into the room reserved for the next token, which overwrites them.
    static void Copy(uint8_t* at, const Template& t, const uint32_t* values) {
        CopyCode(at, t);
        if (!values) return;   // a template with patch sites always comes with its values
        for (int i = 0; i < t.siteCount; ++i) {
            if (t.sites[i].width == 4) std::memcpy(at + t.sites[i].at, &values[i], 4);
            else std::memcpy(at + t.sites[i].at, &values[i], 2);
        }
    }

    static void CopyCode(uint8_t* at, const Template& t) { CopyCode(at, t.code, t.size); }
    static void CopyCode(uint8_t* at, const uint8_t* code, size_t size) {
        std::memcpy(at, code, 16);
        for (size_t i = 16; i < size; i += 16) std::memcpy(at + i, code + i, 16);
    }

    StackMode mode() const { return mode_; }           // as the code emitted so far leaves it
    const uint8_t* entry() const { return entry_; }   // where the completed line's code starts
    size_t size() const { return used_ - start_; }

private:
    static constexpr size_t kRing = 64 * 1024;      // where line starts go round
    static constexpr size_t kLineRoom = 1024;       // a line that starts in the ring

    [[gnu::noinline]] void grow(size_t bytes);
    [[gnu::noinline]] void leaveLongLine();
    [[gnu::noinline]] size_t ringRoom(size_t next);
    [[gnu::noinline]] void completeLongLine();
#ifndef NDEBUG
    mutable bool lent_ = false;   // an Emitter is out and has not been adopted yet
    void lend(bool out) const { lent_ = out; }
#else
    void lend(bool) const {}
#endif
    bool growRing(size_t bytes);

    CodeMemory memory_;
    uint8_t* writable_ = nullptr;                // the ring, read-write
    const uint8_t* entry_ = nullptr;
    size_t ringStart_ = 0;                       // the ring's offset, after the routines
    size_t ringCapacity_ = 0;                    // bytes of the ring made so far
    // Offsets in the memfd (a long line's go on from where it started); `start_` is this line's.
    size_t start_ = 0, used_ = 0;
    StackMode mode_ = StackMode::EightLevel;
    // Where the code goes now: the ring, or the long line's memory, which holds the line's code
    // from its start (`windowOffset_` is then `start_`).
    uint8_t* window_ = nullptr;
    uint8_t* windowEnd_ = nullptr;
    size_t windowOffset_ = 0;
};

}  // namespace zuq
