// Code page 850, the character set every text of the calculator is stored and processed in.
//
// The tables map CP850 bytes to Unicode; the conversions turn CP850 into UTF-8 for a UTF-8
// terminal and back. Fixed texts are written in the source as UTF-8 and converted at compile time
// with Text:
//
//     inline constexpr auto kUndefined = zuq::cp850::Text(u8"Función indefinida: ");
//     console::Write(kUndefined);                 // 20 CP850 bytes, 'ó' is 0xA2
//
// A character without a CP850 byte, or a literal that is not valid UTF-8, fails to compile.
// Bind a Text to a constexpr variable: a temporary Text dies at the end of its full expression
// like any other temporary, and its view() with it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zuq::cp850 {

// The Unicode code point of each byte 0x80..0xFF; bytes below 0x80 are ASCII.
inline constexpr char16_t kHighCodePoints[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 0x80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 0x90
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 0xA0
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,  // 0xB0
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,  // 0xC0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,  // 0xD0
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,  // 0xE0
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,  // 0xF0
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,
};

// What a PC console shows for the control bytes 0x00..0x1F when they sit in a screen cell.
inline constexpr char16_t kControlGlyphs[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 0x00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 0x10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};
inline constexpr char16_t kDeleteGlyph = 0x2302;  // 0x7F

// The UTF-8 form of a code point below U+10000 into `out`; returns its length (1 to 3).
constexpr size_t EncodeCodePoint(char32_t cp, char* out) {
    if (cp < 0x80) {
        out[0] = char(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = char(0xC0 | (cp >> 6));
        out[1] = char(0x80 | (cp & 0x3F));
        return 2;
    }
    out[0] = char(0xE0 | (cp >> 12));
    out[1] = char(0x80 | ((cp >> 6) & 0x3F));
    out[2] = char(0x80 | (cp & 0x3F));
    return 3;
}

// The character a byte stands for as text.
constexpr char32_t ToUnicode(uint8_t byte) {
    return byte < 0x80 ? char32_t(byte) : char32_t(kHighCodePoints[byte - 0x80]);
}

// The character a byte shows as in a screen cell: the control bytes have glyphs of their own.
constexpr char32_t CellGlyph(uint8_t byte) {
    if (byte < 0x20) return kControlGlyphs[byte];
    if (byte == 0x7F) return kDeleteGlyph;
    return ToUnicode(byte);
}

namespace detail {

// Reverse lookup. The 96 Latin-1 characters U+00A0..U+00FF all have a CP850 byte and get a direct
// table; the other 32 (box drawing, ƒ, ı, ‗, ■) are kept sorted for a binary search.
struct ReverseTables {
    uint8_t latin1[96] = {};
    char16_t otherCodePoints[32] = {};
    uint8_t otherBytes[32] = {};
    int otherCount = 0;
    int latin1Count = 0;
};

consteval ReverseTables BuildReverseTables() {
    ReverseTables t;
    for (int b = 0x80; b <= 0xFF; ++b) {
        char16_t cp = kHighCodePoints[b - 0x80];
        if (cp >= 0xA0 && cp <= 0xFF) {
            t.latin1[cp - 0xA0] = uint8_t(b);
            ++t.latin1Count;
        } else {
            int i = t.otherCount++;  // insertion sort; 32 entries
            while (i > 0 && t.otherCodePoints[i - 1] > cp) {
                t.otherCodePoints[i] = t.otherCodePoints[i - 1];
                t.otherBytes[i] = t.otherBytes[i - 1];
                --i;
            }
            t.otherCodePoints[i] = cp;
            t.otherBytes[i] = uint8_t(b);
        }
    }
    return t;
}

inline constexpr ReverseTables kReverse = BuildReverseTables();
static_assert(kReverse.latin1Count == 96 && kReverse.otherCount == 32,
              "every Latin-1 character must appear exactly once");

}  // namespace detail

// The CP850 byte for a code point, or -1 when it has none.
constexpr int FromUnicode(char32_t cp) {
    if (cp < 0x80) return int(cp);
    if (cp >= 0xA0 && cp <= 0xFF) return detail::kReverse.latin1[cp - 0xA0];
    int lo = 0, hi = detail::kReverse.otherCount;
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        char32_t c = detail::kReverse.otherCodePoints[mid];
        if (c == cp) return detail::kReverse.otherBytes[mid];
        if (c < cp) lo = mid + 1; else hi = mid;
    }
    return -1;
}

// Decodes one well-formed UTF-8 sequence at p (n bytes available): returns its length and sets cp,
// or returns 0 when the bytes there are not one (stray continuation, truncated, overlong,
// surrogate, beyond U+10FFFF).
template <class Byte>
constexpr size_t DecodeUtf8(const Byte* p, size_t n, char32_t& cp) {
    uint32_t b0 = uint8_t(p[0]);
    if (b0 < 0x80) { cp = b0; return 1; }
    size_t len;
    uint32_t min;
    if (b0 >= 0xC2 && b0 <= 0xDF) { len = 2; min = 0x80; cp = b0 & 0x1F; }
    else if (b0 >= 0xE0 && b0 <= 0xEF) { len = 3; min = 0x800; cp = b0 & 0x0F; }
    else if (b0 >= 0xF0 && b0 <= 0xF4) { len = 4; min = 0x10000; cp = b0 & 0x07; }
    else return 0;
    if (n < len) return 0;
    for (size_t i = 1; i < len; ++i) {
        uint32_t b = uint8_t(p[i]);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

// CP850 -> UTF-8. EncodeUtf8 writes at most 3 bytes per input byte to `out` and returns how many
// it wrote; AppendUtf8 appends to a string.
size_t EncodeUtf8(const uint8_t* cp850, size_t n, char* out);
void AppendUtf8(std::string& out, const uint8_t* cp850, size_t n);

// UTF-8 -> CP850 in place, for text the user typed (command line, prompt, editor). Sequences for
// characters with a CP850 byte become that byte; a character CP850 lacks becomes one '?', as a
// code page 850 console takes it; bytes that are not well-formed UTF-8 are kept as they are.
void Utf8ToCp850(std::string& text);
size_t Utf8ToCp850(char* text, size_t n);   // returns the new length

namespace detail {
// Not constexpr on purpose: reaching one of these while a Text is built stops the compilation,
// and the compiler's message names the problem.
inline void TextIsNotValidUtf8() {}
inline void TextHasCharacterWithoutCp850Byte() {}
}  // namespace detail

// A fixed text converted to CP850 at compile time; see the top of this file. N is the literal's
// size, so the bytes always fit and are followed by a NUL.
template <size_t N>
class Text {
public:
    consteval Text(const char8_t (&utf8)[N]) {
        size_t i = 0;
        while (i + 1 < N) {  // the last element is the literal's NUL
            char32_t cp = 0;
            size_t len = DecodeUtf8(utf8 + i, N - 1 - i, cp);
            if (len == 0) {
                detail::TextIsNotValidUtf8();
                return;
            }
            int byte = FromUnicode(cp);
            if (byte < 0) {
                detail::TextHasCharacterWithoutCp850Byte();
                return;
            }
            bytes_[size_++] = char(byte);
            i += len;
        }
    }

    constexpr const char* data() const { return bytes_; }
    constexpr size_t size() const { return size_; }
    constexpr std::string_view view() const { return {bytes_, size_}; }
    constexpr operator std::string_view() const { return view(); }

private:
    char bytes_[N] = {};
    size_t size_ = 0;
};

}  // namespace zuq::cp850
