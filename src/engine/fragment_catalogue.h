// The byte templates of every fragment, assembled once at start-up, in two variants: one for the
// 8-level stack and one for the HP stack.
#pragma once

#include <cstdint>

#include "engine/operation.h"

namespace zuq {

enum class StackMode : uint8_t { EightLevel, Hp };

// The mode the calculator is in now, which the next line starts in.
inline StackMode CurrentStackMode() { return gCells.modeFlags & kHpStack ? StackMode::Hp : StackMode::EightLevel; }

// 24 bytes, so the line compiler finds one with a single scaled index; all zero until built, so
// the table of them takes no room in the program file.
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

// Assembles every operation row with `a`, whose plain memory then holds the templates for good;
// aborts with a message naming the row when a row is missing, doubled or fails to assemble (a
// programming error).
void BuildCatalogue(FragmentAsm& a);

const Operation& OperationOf(Op op);

namespace catalogue {
extern Template gTemplates[2][static_cast<size_t>(Op::Count)];
extern size_t gLongest;
}  // namespace catalogue

// Every operation's template in one stack mode, indexed by Op.
inline const Template* Variants(StackMode mode) { return catalogue::gTemplates[static_cast<size_t>(mode)]; }
inline StackMode ModeOf(const Template* variants) {
    return variants == Variants(StackMode::Hp) ? StackMode::Hp : StackMode::EightLevel;
}

inline const Template& TemplateOf(Op op, StackMode mode) { return Variants(mode)[static_cast<size_t>(op)]; }

// The longest template: the code buffer keeps this much room free before each token.
inline size_t LongestTemplate() { return catalogue::gLongest; }

}  // namespace zuq
