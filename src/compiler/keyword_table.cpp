#include "compiler/keyword_table.h"

#include <algorithm>
#include <array>

#include "compiler/directives.h"

namespace zuq {
namespace {

// Tokens match on their first four characters, upper-cased, so each row's key is the first four
// characters of its usual spelling: HPSTACK, PRINT and LASTx are HPST, PRIN and LAST.
constexpr Keyword kKeywords[] = {
    //  spelling     fragment               directive
    {"MOD",     Op::Mod,               nullptr},        // remainder of Y / X
    {"Y^X",     Op::Power,             nullptr},        // Y to the power X
    {"DUP",     Op::Dup,               nullptr},        // X is pushed again
    {"X<>Y",    Op::Swap,              nullptr},        // X and Y exchanged
    {"RDN",     Op::RollDown,          nullptr},        // roll down
    {"RUP",     Op::RollUp,            nullptr},        // roll up
    {"DROP",    Op::Drop,              nullptr},        // X removed
    {"CLST",    Op::ClearStack,        nullptr},        // empty the stack (four zeros in HP mode)
    {"PUSH",    Op::Dup,               nullptr},
    {"XCHG",    Op::Swap,              nullptr},
    {"POP",     Op::Drop,              nullptr},
    {"ENTER",   Op::Dup,               nullptr},
    {"CLX",     Op::Drop,              nullptr},
    {"ZERO",    Op::Zero,              nullptr},        // pushes +0
    {"ONE",     Op::One,               nullptr},        // pushes 1
    {"PI",      Op::Pi,                nullptr},        // pushes pi
    {"E",       Op::Euler,             nullptr},        // pushes e
    {"LASTx",   Op::RecallLastX,       nullptr},        // pushes LASTx
    {"RCL",     Op::RecallLastX,       nullptr},
    {"STO",     Op::StoreLastX,        nullptr},        // LASTx := X
    {"CHS",     Op::ChangeSign,        nullptr},        // -X
    {"ABS",     Op::Abs,               nullptr},        // |X|
    {"SIGN",    Op::Sign,              nullptr},        // -1, 0 or +1
    {"INT",     Op::Int,               nullptr},        // X rounded toward zero
    {"FRC",     Op::Frac,              nullptr},        // X minus INT X
    {"RND",     Op::Round,             nullptr},        // X rounded by the rounding control
    {"1/X",     Op::Reciprocal,        nullptr},        // 1 / X
    {"X^2",     Op::Square,            nullptr},        // X * X
    {"SQRT",    Op::SquareRoot,        nullptr},        // square root
    {"FACT",    Op::Factorial,         nullptr},        // factorial of X truncated
    {"MAX",     Op::Max,               nullptr},        // the larger of Y and X
    {"MIN",     Op::Min,               nullptr},        // the smaller of Y and X
    {"SIN",     Op::Sine,              nullptr},
    {"COS",     Op::Cosine,            nullptr},
    {"TAN",     Op::Tangent,           nullptr},
    {"ASIN",    Op::ArcSine,           nullptr},
    {"ACOS",    Op::ArcCosine,         nullptr},
    {"ATAN",    Op::ArcTangent,        nullptr},
    {"ATN2",    Op::ArcTangent2,       nullptr},        // angle of the point (X, Y)
    {"DEG",     Op::Degrees,           nullptr},        // angles in degrees
    {"RAD",     Op::Radians,           nullptr},        // angles in radians
    {"GRAD",    Op::Grads,             nullptr},        // angles in grads
    {"R->D",    Op::RadiansToDegrees,  nullptr},
    {"D->R",    Op::DegreesToRadians,  nullptr},
    {"P->R",    Op::PolarToRect,       nullptr},        // Y angle, X radius -> Y, X
    {"R->P",    Op::RectToPolar,       nullptr},        // Y y, X x -> Y angle, X radius
    {"HMS",     Op::ToHms,             nullptr},        // hours -> H.MMSSff
    {"HR",      Op::FromHms,           nullptr},        // H.MMSSff -> hours
    {"LN",      Op::Ln,                nullptr},
    {"LN1+",    Op::Ln1p,              nullptr},        // ln(1 + X)
    {"E^X",     Op::Exp,               nullptr},
    {"LOG",     Op::Log10,             nullptr},
    {"10^X",    Op::Exp10,             nullptr},
    {"LOG2",    Op::Log2,              nullptr},
    {"2^X",     Op::Exp2,              nullptr},
    {"HSIN",    Op::Sinh,              nullptr},
    {"HCOS",    Op::Cosh,              nullptr},
    {"HTAN",    Op::Tanh,              nullptr},
    {"HASIN",   Op::Asinh,             nullptr},
    {"HACOS",   Op::Acosh,             nullptr},
    {"HATAN",   Op::Atanh,             nullptr},
    {"J0",      Op::BesselJ0,          nullptr},        // Bessel functions, first kind
    {"J1",      Op::BesselJ1,          nullptr},
    {"JN",      Op::BesselJn,          nullptr},        // Y order, X argument
    {"Y0",      Op::BesselY0,          nullptr},        // second kind
    {"Y1",      Op::BesselY1,          nullptr},
    {"YN",      Op::BesselYn,          nullptr},
    {"OUTP",    Op::ShowXDrop,         nullptr},        // show X and drop it
    {"ALL",     Op::FormatGeneral,     nullptr},        // "%G"
    {"PRST",    Op::ListStack,         nullptr},        // list the stack
    {"CLS",     Op::ClearScreen,       nullptr},        // blank the screen, cursor top-left
    {"HELP",    Op::Help,              nullptr},        // the help text
    {"EXIT",    Op::Exit,              nullptr},        // end the process now
    {"HPSTACK", Op::HpStack,           nullptr},        // toggle the HP 4-level stack
    {"RAN#",    Op::Count,             CompileRandom},  // pushes a random value in [0, 1)
    {"OUT",     Op::Count,             CompileOut},     // show X, or write text
    {"FIX",     Op::Count,             CompileFix},     // FIX:n  n decimals
    {"SCI",     Op::Count,             CompileSci},     // SCI:n  n decimals, exponent
    {"ENG",     Op::Count,             CompileEng},     // ENG:n  n+1 digits, exponent of 3
    {"FMT",     Op::Count,             CompileFmt},     // FMT:i  format text in the alpha registers
    {"HEX",     Op::Count,             CompileHex},     // HEX:0/2/3  stored bytes of X
    {"TAB",     Op::Count,             CompileTab},     // pad to the next stop, or to column n
    {"PRINT",   Op::Count,             CompilePrint},   // write the pending text now
    {"COLOR",   Op::Count,             CompileColour},  // COLOR:n  text colour; COLOR  the console's
    {"CURSOR",  Op::Count,             CompileCursor},  // CURSOR:r:c  position; CURSOR:n  size, 0 hide, 1 show
    {"IN",      Op::Count,             CompileIn},      // IN:i:"text"  store text in the alpha registers
    {"CPUID",   Op::Count,             CompileCpuId},   // CPUID:n  leaf n into the alpha registers
    {"FPUR",    Op::Count,             CompileRounding},   // FPUR:n  rounding control
    {"FPUP",    Op::Count,             CompilePrecision},  // FPUP:n  precision control
};

constexpr auto kKeys = [] {
    std::array<uint32_t, std::size(kKeywords)> keys{};
    for (size_t i = 0; i < keys.size(); ++i) keys[i] = Key(kKeywords[i].spelling);
    return keys;
}();

constexpr bool KeysAreUnique() {
    auto sorted = kKeys;
    std::sort(sorted.begin(), sorted.end());
    return std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end();
}
static_assert(KeysAreUnique(), "two keywords share a key");
static_assert(std::size(kKeywords) == 89, "the keyword table has 89 entries");

// The keys in an open-addressed table: a multiplicative hash picks a slot, a taken slot sends the
// search on to the next. With 89 keys in 256 slots a search looks at one or two, where a scan of
// the rows looked at 45 on average (the mixed batch spent a twentieth of its instructions there).
constexpr size_t kSlots = 256;
constexpr size_t Slot(uint32_t key) { return (key * 2654435761u) >> 24; }
constexpr auto kRowOfSlot = [] {
    std::array<uint8_t, kSlots> rows{};   // the row's index + 1; 0: empty
    for (size_t i = 0; i < kKeys.size(); ++i) {
        size_t slot = Slot(kKeys[i]);
        while (rows[slot] != 0) slot = (slot + 1) % kSlots;
        rows[slot] = static_cast<uint8_t>(i + 1);
    }
    return rows;
}();
static_assert(std::size(kKeywords) < kSlots / 2, "the slot table stays at most half full");

// The directives that may also stand alone, and the one that takes no parameters at all.
constexpr std::string_view kAloneToo[] = {"OUT", "TAB", "PRINT", "COLOR", "CURSOR"};
constexpr std::string_view kAloneOnly[] = {"RAN#"};

}  // namespace

std::span<const Keyword> Keywords() { return kKeywords; }

unsigned FormsOf(const Keyword& k) {
    if (!k.directive) return kAlone;
    const std::string_view name = k.spelling;
    if (std::find(std::begin(kAloneOnly), std::end(kAloneOnly), name) != std::end(kAloneOnly)) return kAlone;
    const bool alone = std::find(std::begin(kAloneToo), std::end(kAloneToo), name) != std::end(kAloneToo);
    return kWithParameters | (alone ? kAlone : 0u);
}

const Keyword* FindKeyword(uint32_t key) {
    for (size_t slot = Slot(key);; slot = (slot + 1) % kSlots) {
        const size_t row = kRowOfSlot[slot];
        if (row == 0) return nullptr;
        if (kKeys[row - 1] == key) return &kKeywords[row - 1];
    }
}

}  // namespace zuq
