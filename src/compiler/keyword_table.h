// The keyword table: keys of up to four characters, each naming a fragment or a directive.
#pragma once

#include <cstdint>
#include <iterator>
#include <span>
#include <string_view>

#include "compiler/code_buffer.h"
#include "compiler/directive_params.h"
#include "engine/operation.h"

namespace zuq {

// A key packs the first four characters of a name, upper-cased, the first in the highest byte
// used: "PI" is 0x5049, "HPSTACK" is "HPST".
constexpr uint32_t Key(std::string_view name) {
    uint32_t key = 0;
    for (char c : name.substr(0, 4)) key = key << 8 | static_cast<uint8_t>(c >= 'a' && c <= 'z' ? c - 32 : c);
    return key;
}

// A directive checks its ':' parameters at compile time and appends its code. The compiler has
// read the parameters (`params`); `p` is on the character after them.
struct DirectiveContext {
    uint8_t*& p;
    const uint8_t* tokenStart;
    CodeBuffer& code;
    const ParamList& params;
};
using DirectiveHandler = bool (*)(DirectiveContext&);

struct Keyword {
    const char* spelling;           // the usual spelling; its first four characters are the key
    Op op;                          // a fragment keyword
    DirectiveHandler directive;     // or a directive
};

std::span<const Keyword> Keywords();

// How a keyword is written: alone (`RAN#`, `PRINT`), with ':' parameters (`PRINT:`), or both.
enum : unsigned { kAlone = 1, kWithParameters = 2 };
unsigned FormsOf(const Keyword& k);

// The entry of `key`, or nullptr.
const Keyword* FindKeyword(uint32_t key);

// The operator characters + - * /, by their code from '*' on (',' and '.' between them are none).
inline constexpr Op kOperatorOps[] = {Op::Multiply, Op::Add, Op::Return, Op::Subtract, Op::Return, Op::Divide};
static_assert(std::size(kOperatorOps) == '/' - '*' + 1);
inline Op OperatorOp(uint8_t c) { return kOperatorOps[c - '*']; }
// The same operators taken with the short integer before them, by the integer's width (16 or 32
// bits); '-' is none, as it never follows a number in the compiler's quick way. The compiler
// makes them into one word each at start-up (compile_line.cpp).
inline constexpr Op kWithInt16Ops[] = {Op::MultiplyInt16, Op::AddInt16, Op::Return,
                                       Op::Return,        Op::Return,   Op::DivideInt16};
inline constexpr Op kWithInt32Ops[] = {Op::MultiplyInt32, Op::AddInt32, Op::Return,
                                       Op::Return,        Op::Return,   Op::DivideInt32};
static_assert(std::size(kWithInt16Ops) == std::size(kOperatorOps));
static_assert(std::size(kWithInt32Ops) == std::size(kOperatorOps));

}  // namespace zuq
