// The byte templates of every fragment, in two variants: one for the 8-level stack and one for the
// HP stack. A row's two are made together (code_maker.h): by the build into the code image, or the
// first time either is asked for.
#pragma once

#include <cstdint>

#include "engine/operation.h"

namespace zuq {

enum class StackMode : uint8_t { EightLevel, Hp };

// The mode the calculator is in now, which the next line starts in.
inline StackMode CurrentStackMode() { return gCells.modeFlags & kHpStack ? StackMode::Hp : StackMode::EightLevel; }

// 24 bytes, so the line compiler finds one with a single scaled index; all zero until made.
struct Template {
    const uint8_t* code = nullptr;
    uint16_t size = 0;
    struct Site { uint8_t at; uint8_t width; };   // templates are short: see Finish
    Site sites[FragmentAsm::kMaxSites] = {};  // patchable immediates, in order
    uint8_t siteCount = 0;
    bool callsHost = false;      // it calls the C++ routine numbered `host`
    uint8_t host = 0;
    bool carriesText = false;    // followed in the code by a 32-bit length and that many bytes
};
static_assert(sizeof(Template) == 24);

// Indexes every operation row and numbers the C++ routines that rows and routines call, making no
// code; aborts with a message naming the row when a row is missing or doubled (a programming
// error). Once, before anything is made.
void IndexCatalogue();

// Makes the row's two templates and the routines they call, unless they are made; aborts with a
// message naming the row when it fails to assemble (a programming error).
[[gnu::noinline]] void MakeTemplates(Op op);
void MakeEveryTemplate();

const Operation& OperationOf(Op op);

namespace catalogue {
extern Template gTemplates[2][static_cast<size_t>(Op::Count)];
}  // namespace catalogue

// Every operation's template in one stack mode, indexed by Op.
inline const Template* Variants(StackMode mode) { return catalogue::gTemplates[static_cast<size_t>(mode)]; }
inline StackMode ModeOf(const Template* variants) {
    return variants == Variants(StackMode::Hp) ? StackMode::Hp : StackMode::EightLevel;
}

inline const Template& TemplateOf(Op op, StackMode mode) {
    const Template& t = Variants(mode)[static_cast<size_t>(op)];
    if (!t.code) [[unlikely]] MakeTemplates(op);
    return t;
}

// The longest template (MakeTemplates aborts on a longer one): the code buffer keeps this much
// room free before each token.
inline constexpr size_t kLongestTemplate = 47;
inline constexpr size_t LongestTemplate() { return kLongestTemplate; }

}  // namespace zuq
