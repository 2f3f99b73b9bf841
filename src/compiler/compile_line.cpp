#include "compiler/compile_line.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "compiler/errors.h"
#include "compiler/keyword_table.h"
#include "compiler/number_literal.h"
#include "console/console_host.h"
#include "engine/x87_workbench.h"

namespace zuq {
namespace {

// What a token's first character makes of it; blanks before it are skipped.
enum class Start : uint8_t { Invalid, End, Minus, Digit, Letter, Operator, Blank };

constexpr auto kStart = [] {
    std::array<Start, 256> t{};
    t[' '] = t['\t'] = Start::Blank;
    t[0] = t['"'] = Start::End;
    t['-'] = Start::Minus;
    t['+'] = t['*'] = t['/'] = Start::Operator;
    for (int c = '0'; c <= '9'; ++c) t[c] = Start::Digit;
    for (int c = 'A'; c <= 'Z'; ++c) t[c] = t[c + 32] = Start::Letter;
    return t;
}();

bool EndsKeyword(uint8_t c) { return c == ':' || EndsToken(c); }
uint8_t Upper(uint8_t c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }

// Digits that start a keyword rather than a number: 1/X, 10^X, 2^X.
bool DigitStartsKeyword(const uint8_t* p) {
    return (p[0] == '1' && (p[1] == '/' || (p[1] == '0' && p[2] == '^'))) || (p[0] == '2' && p[1] == '^');
}

using Emitter = CodeBuffer::Emitter;

void EmitLoad(Emitter& out, Op op, uint64_t a, uint64_t b = 0, uint64_t c = 0) {
    const uint32_t values[3] = {static_cast<uint32_t>(a), static_cast<uint32_t>(b), static_cast<uint32_t>(c)};
    out.emit(op, values);
}

[[gnu::always_inline]] inline void EmitLiteral(Emitter& out, const Literal& lit) {
    uint64_t bits = static_cast<uint64_t>(lit.integer);
    switch (lit.cls) {
        case LiteralClass::Int16: return EmitLoad(out, Op::LoadInt16, bits);
        case LiteralClass::Int32: return EmitLoad(out, Op::LoadInt32, bits);
        case LiteralClass::Int64: return out.emitQuad(Op::LoadInt64, bits);
        default: break;
    }
    // Scaled at compile time under the calculator's own control word.
    ScaledLiteral v = ScaleLiteral(lit.integer, lit.exponent10, gCells.x87.controlWord);
    bool extended = lit.cls == LiteralClass::Extended ||
                    (__builtin_isinf(v.asDouble) && v.asExtended.exponent() != 0x7FFF);  // beyond a double
    if (!extended) {
        std::memcpy(&bits, &v.asDouble, 8);
        return out.emitQuad(Op::LoadDouble, bits);
    }
    EmitLoad(out, Op::LoadExtended, v.asExtended.significand, v.asExtended.significand >> 32,
             v.asExtended.signExponent);
}

// Each of these compiles the token at `p` and returns the text after it, or null once it has
// reported an error (which CompileLine then hands on).
[[gnu::always_inline]] inline uint8_t* CompileNumber(uint8_t* p, Emitter& out) {
    const Literal lit = ReadNumberLiteral(p);
    if (lit.cls == LiteralClass::Invalid) return ReportError(Error::BadNumber, p, *lit.end ? lit.end + 1 : lit.end), nullptr;
    if (!EndsToken(*lit.end)) return ReportError(Error::BadNumber, p, lit.end + 1), nullptr;
    EmitLiteral(out, lit);
    return const_cast<uint8_t*>(lit.end);
}

// A directive's parameters, then its own compiling; out of line, so that a plain keyword's way
// keeps no room for them.
[[gnu::noinline]] uint8_t* CompileDirective(const Keyword& k, uint8_t* p, const uint8_t* start, CodeBuffer& code) {
    ParamList params;
    if (!ReadParams(p, start, params)) return nullptr;
    DirectiveContext d{p, start, code, params};
    return k.directive(d) ? p : nullptr;
}

// The key is the first character and up to three more, upper-cased; the rest of the token up to
// ':' or a delimiter is ignored. Emits straight into `code` (a directive needs the buffer itself).
// `resets`, where told: the keyword is a reset of the stack (CLST, HPSTACK), which leaves every
// register empty in the 8-level mode.
template <bool kTellsReset>
[[gnu::noinline]] uint8_t* CompileKeyword(uint8_t* p, CodeBuffer& code, bool& resets) {
    if constexpr (kTellsReset) resets = false;
    const uint8_t* start = p;
    uint32_t key = Upper(*p++);
    for (int i = 0; i < 3 && !EndsKeyword(*p); ++i) key = key << 8 | Upper(*p++);
    while (!EndsKeyword(*p)) ++p;

    const Keyword* k = FindKeyword(key);
    if (!k) return ReportError(Error::UndefinedKeyword, start, p), nullptr;
    if (k->directive) return CompileDirective(*k, p, start, code);
    if (*p == ':') return ReportError(Error::NoParameters, start, p), nullptr;
    code.emit(k->op);
    if constexpr (kTellsReset) resets = OperationOf(k->op).ending == Ending::Reset;
    return p;
}

// The room kept before a token holds a short integer and an operator after it, each copied in
// 16-byte pieces (CodeBuffer::Copy).
static_assert(CodeBuffer::TokenRoom() >= LongestTemplate() + (LongestTemplate() + 15) / 16 * 16);

constexpr Op kOwnOps[] = {Op::Return,        Op::LoadInt16,     Op::LoadInt32,   Op::LoadInt64, Op::LoadDouble,
                          Op::LoadExtended,  Op::Add,           Op::Subtract,    Op::Multiply,  Op::Divide,
                          Op::AddInt16,      Op::MultiplyInt16, Op::DivideInt16, Op::AddInt32,  Op::MultiplyInt32,
                          Op::DivideInt32};

// The stack room: how many values the line's code can surely load at a point without a stack
// overflow, the registers known empty from ST(7) down. A load takes one; an operator gives one
// back (its pop) but always leaves X; what is not known counts as none, and below zero the count
// only says how far from knowing it is. A short integer and the operator after it become one
// instruction where the load has room: the x87 then leaves what the load and the operator would,
// its masked responses included (an empty X underflows to the same indefinite value).
// The room is followed from the line's start in the 8-level mode, up to the first keyword other
// than a reset (the effect of others on it is not followed), in a loop of its own: the HP
// stack's pair also lifts, drops and keeps LASTx, and its lines pay nothing for the count.
template <bool kFollowed>
struct StackRoom {
    int64_t n = 0;

    bool forPair() const { return kFollowed && n > 0; }
    void load() {
        if constexpr (kFollowed) --n;
    }
    void operation() {
        if constexpr (kFollowed) n = n < 7 ? n + 1 : 7;   // X holds the result
    }
    void pairApart() {
        if constexpr (kFollowed) ++n;   // at most 1: the load took none, the operator gave one back
    }
};

// The room at the line's start: the registers the last line left empty above the values (the
// image holds its tags and TOP between lines), every one after the prologue's FNINIT (the only
// code emitted before a line's first token).
int64_t RoomAtStart(const CodeBuffer& code) {
    if (code.size() != 0) return 8;
    const X87Image& s = gCells.x87;
    const unsigned tags = s.abridgedTags, top = s.top();
    const auto valid = static_cast<uint8_t>(tags >> top | tags << (8 - top));   // ST(k) in bit k
    return std::countl_zero(valid);
}

// A short integer with the operator after it (8-level stack), by the operator's character: the
// template's bytes as one word with the integer's site clear, so that one store writes it, and
// where the next token's code goes waits on no load. The pairs of one width must have one size
// and one site, in eight bytes: made once at start-up, which aborts otherwise (a programming error).
struct PairCodes {
    uint64_t words[std::size(kOperatorOps)] = {};
    unsigned shift = 0, size = 0;

    void make(const Op (&ops)[std::size(kOperatorOps)], unsigned width) {
        const Template& like = TemplateOf(ops['+' - '*'], StackMode::EightLevel);
        shift = 8 * like.sites[0].at;
        size = like.size;
        for (size_t i = 0; i < std::size(ops); ++i) {
            if (ops[i] == Op::Return) continue;
            const Template& t = TemplateOf(ops[i], StackMode::EightLevel);
            if (t.size != size || size > sizeof words[i] || t.siteCount != 1 || t.sites[0].width != width ||
                8 * t.sites[0].at != shift)
                std::abort();
            std::memcpy(&words[i], t.code, t.size);
            words[i] &= ~(((uint64_t{1} << (8 * width)) - 1) << shift);
        }
    }
    uint64_t with(uint8_t c, uint64_t value) const { return words[c - '*'] | value << shift; }
};
PairCodes gPairs16, gPairs32;

}  // namespace

void MakeLineCompilerOps() {
    for (Op op : kOwnOps) MakeTemplates(op);
    gPairs16.make(kWithInt16Ops, 2);
    gPairs32.make(kWithInt32Ops, 4);
}

namespace {

// The text position and the emitter stay in registers through the line: stores of code bytes may
// alias anything in memory, and each would make the compiler read them again from there. The
// position moves by predicted tests (a blank, a digit) wherever it can: a short integer's length
// is the one step that waits for the text.
// The loop's speed moves with where its code falls (starting 16 bytes further on cost 7% a
// token): on a cache line of its own it stays where it was measured, whatever comes before it.
template <bool kFollowed>
[[gnu::aligned(64)]] Error CompileTokens(uint8_t* p, CodeBuffer& code, StackRoom<kFollowed> room) {
    Emitter out = code.emitter();
    bool resets = false;
    auto keyword = [&] [[gnu::always_inline]] {
        code.adopt(out);
        p = CompileKeyword<kFollowed>(p, code, resets);
        out = code.emitter();
    };
    for (;;) {
        if (out.needsRoom()) [[unlikely]] {
            code.adopt(out);
            code.reserve(CodeBuffer::TokenRoom());
            out = code.emitter();
        }
        Start start = kStart[*p];
        while (start == Start::Blank) start = kStart[*++p];
        // Numbers and operators first, by tests that the processor predicts from the tokens
        // before (a jump table's one indirect jump is predicted worse); short integers (most
        // numbers typed) before all, read at once: a token of digits alone is never a keyword.
        uint32_t value;
        const uint8_t* end;
        if (start == Start::Digit && ReadShortIntegerAtOnce(p, value, end)) {
            p = const_cast<uint8_t*>(end);
            // An operator after one blank ("12 +") in the same turn of the loop, which saves its
            // tests of room and of the token's start; otherwise the loop skips the blanks. Seven
            // digits at most: below 2^31, so a 16-bit or a 32-bit load (IntegerClass).
            if (room.forPair() && *p == ' ' && kStart[p[1]] == Start::Operator) [[likely]] {
                if (value < 0x8000) out.emitWord(gPairs16.with(p[1], value), gPairs16.size);
                else out.emitWord(gPairs32.with(p[1], value), gPairs32.size);
                p += 2;
                if (*p == ' ') [[likely]] ++p;
                continue;
            }
            if (value < 0x8000) out.emitOneSite(Op::LoadInt16, static_cast<uint16_t>(value));
            else out.emitOneSite(Op::LoadInt32, value);
            if (*p == ' ' && kStart[p[1]] == Start::Operator) {
                out.emitOperator(OperatorOp(p[1]));
                room.pairApart();
                p += 2;
                if (*p == ' ') [[likely]] ++p;
            } else {
                room.load();
            }
            continue;
        }
        // Then a short decimal such as 2.345, read at once too (no keyword has a point second).
        if (Literal lit; start == Start::Digit && ReadShortDecimalAtOnce(p, lit)) {
            EmitLiteral(out, lit);
            room.load();
            p = const_cast<uint8_t*>(lit.end);
            continue;
        }
        if (start == Start::Digit && !DigitStartsKeyword(p)) {
            p = CompileNumber(p, out);
            room.load();
        } else if (start == Start::Operator) {
            // The usual blank after it, by a test: where the next token starts must not wait for
            // a load (as it would with the test's outcome added in), only the prediction does.
            out.emitOperator(OperatorOp(*p));
            room.operation();
            if (*++p == ' ') [[likely]] ++p;
        } else switch (start) {
            case Start::End:
                out.emit(Op::Return);
                code.adopt(out);
                code.complete();
                return Error::None;
            case Start::Minus:
                if (EndsToken(p[1])) {
                    out.emit(OperatorOp(*p++));
                    room.operation();
                } else {
                    p = CompileNumber(p, out);
                    room.load();
                }
                break;
            case Start::Digit:   // 1/X, 10^X, 2^X
            case Start::Letter:
                keyword();
                if constexpr (kFollowed) {
                    if (!p) return TakeReportedError();
                    if (resets && ModeOf(out.variants) == StackMode::EightLevel) {
                        room.n = 8;
                        break;
                    }
                    code.adopt(out);   // the rest of the line goes unfollowed
                    return CompileTokens<false>(p, code, {});
                }
                break;
            default:
                // A part of a long line ends with console::kPartEnd, after a blank; the same
                // byte typed is a bad operator.
                if (uint8_t* next = *p == console::kPartEnd ? console::ReadMoreOfLine(p) : nullptr) {
                    p = next;
                    break;
                }
                ReportError(Error::BadOperator, p, p + 1);
                return TakeReportedError();
        }
        if (!p) return TakeReportedError();
    }
}

}  // namespace

Error CompileLine(uint8_t* text, CodeBuffer& code) {
    if (code.mode() != StackMode::EightLevel) return CompileTokens<false>(text, code, {});
    return CompileTokens<true>(text, code, {RoomAtStart(code)});
}

}  // namespace zuq
