// Texts for the code page 850 tests: UTF-8 literals as bytes, and the bytes of every character.
#pragma once

#include <string>
#include <string_view>

#include "console/cp850.h"

namespace zuq {

inline std::string U8(std::u8string_view s) { return std::string(s.begin(), s.end()); }

inline std::string ToUtf8(std::string_view cp850) {
    std::string out;
    cp850::AppendUtf8(out, reinterpret_cast<const uint8_t*>(cp850.data()), cp850.size());
    return out;
}

inline std::string AllHighBytes() {
    std::string s;
    for (int b = 0x80; b <= 0xFF; ++b) s += char(b);
    return s;
}

}  // namespace zuq
