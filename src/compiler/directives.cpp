#include "compiler/directives.h"

#include <algorithm>

#include "compiler/directive_params.h"
#include "compiler/errors.h"
#include "output/number_format.h"
#include "output/output_buffer.h"

namespace zuq {
namespace {

constexpr uint32_t kMaxDecimals = 99;        // FIX and SCI: larger counts write 99 decimals
constexpr uint32_t kMaxEngDigits = 17;       // ENG: larger counts mean 17
constexpr uint32_t kMaxColumn = 65535;       // TAB: a console line is never wider

// The handler's own errors name the directive's whole text.
bool Refuse(DirectiveContext& d, Error e) { return ReportError(e, d.tokenStart, d.p); }

void Emit(DirectiveContext& d, Op op, uint32_t value = 0) { d.code.emit(op, &value); }

// Formats and the processor directives take exactly one unsigned number.
bool OneNumber(DirectiveContext& d, uint32_t& n) {
    if (!d.params.is(kParamNumber)) return Refuse(d, Error::BadParameterList);
    n = d.params.items[0].value;
    return true;
}

bool SetFormat(DirectiveContext& d, FormatKind kind, uint32_t param) {
    Emit(d, Op::SetFormat, FormatWord(kind, static_cast<uint8_t>(param)));
    return true;
}

}  // namespace

bool CompileFix(DirectiveContext& d) {
    uint32_t n = 0;
    return OneNumber(d, n) && SetFormat(d, FormatKind::Fixed, std::min(n, kMaxDecimals));
}

bool CompileSci(DirectiveContext& d) {
    uint32_t n = 0;
    return OneNumber(d, n) && SetFormat(d, FormatKind::Scientific, std::min(n, kMaxDecimals));
}

bool CompileEng(DirectiveContext& d) {
    uint32_t n = 0;
    return OneNumber(d, n) && SetFormat(d, FormatKind::Engineering, std::min(n, kMaxEngDigits) + 1);
}

// HEX:0, HEX:2 and HEX:3 follow the x87 precision numbers: single, double, extended.
bool CompileHex(DirectiveContext& d) {
    uint32_t n = 0;
    if (!OneNumber(d, n)) return false;
    if (n != 0 && n != 2 && n != 3) return Refuse(d, Error::BadParameter);
    return SetFormat(d, FormatKind::Hex, n == 0 ? 4 : n == 2 ? 8 : 10);
}

// The format text is read from the alpha registers at every display; an offset outside them is
// refused here, so the display never reads past them.
bool CompileFmt(DirectiveContext& d) {
    uint32_t i = 0;
    if (!OneNumber(d, i)) return false;
    if (i >= kAlphaRegBytes) return Refuse(d, Error::BadParameter);
    return SetFormat(d, FormatKind::Alpha, i);
}

// The call, then the text it carries: a 32-bit length and the bytes.
void EmitWithText(DirectiveContext& d, Op op, uint32_t value) {
    d.code.reserve(LongestTemplate() + 4 + d.params.stringLength);
    Emit(d, op, value);
    d.code.emitBytes(&d.params.stringLength, 4);
    d.code.emitBytes(d.params.string, d.params.stringLength);
}

bool IsNumber(uint8_t kind) { return (kind & ~(kParamSignGiven | kParamMinus)) == kParamNumber; }

// OUT shows X; OUT:'c' and OUT:n write one byte (n mod 256, a sign is ignored); OUT:"text"
// writes the text; OUT:i:n writes alpha registers from offset i, n bytes or up to the NUL.
bool CompileOut(DirectiveContext& d) {
    const ParamItem* items = d.params.items;
    if (d.params.count == 0) return Emit(d, Op::ShowX), true;
    if (d.params.count == 1 && (items[0].kind == kParamChar || IsNumber(items[0].kind)))
        return Emit(d, Op::AppendChar, items[0].value & 0xFF), true;
    if (d.params.is(kParamString)) {
        if (d.params.stringLength) EmitWithText(d, Op::AppendInline, 0);
        return true;
    }
    if (!d.params.is(kParamNumber, kParamNumber)) return Refuse(d, Error::BadParameterList);
    if (items[0].value >= kAlphaRegBytes) return Refuse(d, Error::BadParameter);
    Emit(d, Op::AppendAlpha, items[0].value | std::min(items[1].value, 255u) << 8);
    return true;
}

// IN:i:"text" stores the text and a NUL from offset i; both must fit in the alpha registers.
// IN:i:n is accepted and does nothing.
bool CompileIn(DirectiveContext& d) {
    if (d.params.is(kParamNumber, kParamNumber)) return true;
    if (!d.params.is(kParamNumber, kParamString) || d.params.stringLength == 0) return Refuse(d, Error::BadParameterList);
    if (uint64_t{d.params.items[0].value} + d.params.stringLength >= kAlphaRegBytes) return Refuse(d, Error::BadParameter);
    EmitWithText(d, Op::StoreAlpha, d.params.items[0].value);
    return true;
}

// COLOR:n chooses the attribute of the text appended from now on (the low 8 bits of n: the
// foreground in bits 0-3, the background in bits 4-7); COLOR alone goes back to the console's.
bool CompileColour(DirectiveContext& d) {
    if (d.params.count == 0) return Emit(d, Op::ColourReset), true;
    if (!d.params.is(kParamNumber)) return Refuse(d, Error::BadParameterList);
    Emit(d, Op::ColourSet, d.params.items[0].value & 0xFF);
    return true;
}

// CURSOR:n sets the cursor's size or visibility; CURSOR:r:c moves it to row r, column c, each
// absolute or, with a sign, relative. The packed position keeps each coordinate in 16 bits with
// bit 15 marking a sign and bit 14 a minus. CURSOR alone does nothing.
bool CompileCursor(DirectiveContext& d) {
    if (d.params.count == 0) return true;
    if (d.params.is(kParamNumber)) return Emit(d, Op::CursorShape, d.params.items[0].value), true;
    if (d.params.count != 2 || !IsNumber(d.params.items[0].kind) || !IsNumber(d.params.items[1].kind))
        return Refuse(d, Error::BadParameterList);
    auto half = [](const ParamItem& item) {
        uint32_t marks = (item.kind & kParamSignGiven ? 0x8000 : 0) | (item.kind & kParamMinus ? 0x4000 : 0);
        return (item.value & 0xFFFF) | marks;
    };
    Emit(d, Op::CursorPosition, half(d.params.items[0]) << 16 | half(d.params.items[1]));
    return true;
}

// RAN# takes no parameter at all.
bool CompileRandom(DirectiveContext& d) {
    if (d.params.count != 0) return Refuse(d, Error::BadParameterList);
    Emit(d, Op::Random);
    return true;
}

// FPUR:n, n 0 nearest, 1 down, 2 up, 3 toward zero; FPUP:n, n 0 24-bit, 2 53-bit, 3 64-bit
// significand (1 is reserved). The whole 32-bit value is checked.
bool CompileRounding(DirectiveContext& d) {
    uint32_t n = 0;
    if (!OneNumber(d, n)) return false;
    if (n > 3) return Refuse(d, Error::BadParameter);
    Emit(d, Op::SetRounding, n << kRoundingShift);
    return true;
}

bool CompilePrecision(DirectiveContext& d) {
    uint32_t n = 0;
    if (!OneNumber(d, n)) return false;
    if (n > 3 || n == 1) return Refuse(d, Error::BadParameter);
    Emit(d, Op::SetPrecision, n << kPrecisionShift);
    return true;
}

// CPUID:n, any leaf.
bool CompileCpuId(DirectiveContext& d) {
    uint32_t n = 0;
    if (!OneNumber(d, n)) return false;
    Emit(d, Op::CpuId, n);
    return true;
}

bool CompileTab(DirectiveContext& d) {
    if (d.params.count == 0) return Emit(d, Op::PadToNextStop), true;
    if (!d.params.is(kParamNumber)) return Refuse(d, Error::BadParameterList);
    if (d.params.items[0].value > kMaxColumn) return Refuse(d, Error::BadParameter);
    Emit(d, Op::PadToColumn, d.params.items[0].value);
    return true;
}

// PRINT writes CR LF after the text; PRINT:n writes the high byte of n, then the low byte,
// leaving out a zero byte.
bool CompilePrint(DirectiveContext& d) {
    if (d.params.count == 0) return Emit(d, Op::Flush, kCrLf), true;
    if (!d.params.is(kParamNumber)) return Refuse(d, Error::BadParameterList);
    Emit(d, Op::Flush, d.params.items[0].value & 0xFFFF);
    return true;
}

}  // namespace zuq
