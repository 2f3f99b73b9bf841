#include "console/cp850.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cp850_texts.h"

namespace zuq {
namespace {


std::string FromUtf8(std::string text) {
    cp850::Utf8ToCp850(text);
    return text;
}


TEST(Cp850Test, KnownBytesEncodeAsTheirCharacters) {
    struct Case { uint8_t byte; std::u8string_view utf8; };
    const Case cases[] = {
        {0x80, u8"Ç"}, {0x9F, u8"ƒ"}, {0xA2, u8"ó"}, {0xA4, u8"ñ"}, {0xA5, u8"Ñ"},
        {0xB0, u8"░"}, {0xC9, u8"╔"}, {0xD5, u8"ı"}, {0xE1, u8"ß"}, {0xF2, u8"‗"},
        {0xFE, u8"■"}, {0xFF, u8"\u00A0"}, {'A', u8"A"},
    };
    for (const Case& c : cases) {
        std::string byte(1, char(c.byte));
        EXPECT_EQ(ToUtf8(byte), U8(c.utf8)) << std::hex << int(c.byte);
        EXPECT_EQ(FromUtf8(U8(c.utf8)), byte) << std::hex << int(c.byte);
    }
}

TEST(Cp850Test, AllHighBytesRoundTripThroughUtf8) {
    const std::string high = AllHighBytes();
    // Byte by byte, each decodes to its table entry and comes back.
    for (int b = 0x80; b <= 0xFF; ++b) {
        std::string utf8 = ToUtf8(std::string(1, char(b)));
        char32_t cp = 0;
        ASSERT_EQ(cp850::DecodeUtf8(utf8.data(), utf8.size(), cp), utf8.size()) << b;
        EXPECT_EQ(cp, cp850::ToUnicode(uint8_t(b))) << b;
        EXPECT_EQ(cp850::FromUnicode(cp), b) << b;
        EXPECT_EQ(FromUtf8(utf8), std::string(1, char(b))) << b;
    }
    // As one text, mixed with ASCII so the fast ASCII paths are crossed too.
    const std::string mixed = "abcdefghij" + high + "0123456789" + high + "xyz";
    EXPECT_EQ(FromUtf8(ToUtf8(mixed)), mixed);
}

TEST(Cp850Test, BytesThatAreNotUtf8PassUnchanged) {
    struct Case { std::string in, out; };
    const Case cases[] = {
        {"\xA2", "\xA2"},                              // lone CP850 byte (ó)
        {"a\xC3", "a\xC3"},                            // truncated at the end
        {"\xC3(x", "\xC3(x"},                          // lead byte without continuation
        {"\xE2\x96", "\xE2\x96"},                      // three-byte sequence cut short
        {"\xC0\xAF", "\xC0\xAF"},                      // overlong '/'
        {"\xE0\x80\xAF", "\xE0\x80\xAF"},              // overlong, three bytes
        {"\xED\xA0\x80", "\xED\xA0\x80"},              // surrogate
        {"\xF4\x90\x80\x80", "\xF4\x90\x80\x80"},      // beyond U+10FFFF
        {"\x80\xBF", "\x80\xBF"},                      // stray continuations
        {"\xA2\xC3\xB3\xA2", "\xA2\xA2\xA2"},          // around a valid ó
    };
    for (const Case& c : cases) EXPECT_EQ(FromUtf8(c.in), c.out);
}

// One '?' per character, whatever the length of its UTF-8 form (two, three or four bytes).
TEST(Cp850Test, CharactersWithoutCp850ByteBecomeOneQuestionMarkEach) {
    struct Case { std::string in, out; };
    const Case cases[] = {
        {U8(u8"€"), "?"},
        {U8(u8"Ω"), "?"},
        {U8(u8"año €5"), "a\xA4o ?5"},
        {U8(u8"x€ó"), "x?\xA2"},
        {U8(u8"\u0085"), "?"},                         // C1 control
        {U8(u8"😀ñ"), "?\xA4"},
        {U8(u8"€€Ω"), "???"},
        {U8(u8"\uFFFF\U0010FFFF"), "??"},              // the last of three and of four bytes
        {"\xC3" + U8(u8"Ω"), "\xC3?"},                  // after a byte that is not UTF-8
        {"abcdefgh" + U8(u8"€") + "ijklmnop", "abcdefgh?ijklmnop"},
    };
    for (const Case& c : cases) EXPECT_EQ(FromUtf8(c.in), c.out) << c.in;
}

TEST(Cp850Test, TextConvertsAtCompileTime) {
    static constexpr auto kMsg = cp850::Text(u8"Función indefinida: ");
    static_assert(kMsg.size() == 20);
    static_assert(kMsg.view()[5] == '\xA2');
    static_assert(kMsg.view() == "Funci\xA2n indefinida: ");
    EXPECT_EQ(std::string_view(kMsg), "Funci\xA2n indefinida: ");
    EXPECT_EQ(kMsg.data()[kMsg.size()], '\0');

    static constexpr auto kBox = cp850::Text(u8"╔═╗\r\n");
    static_assert(kBox.view() == "\xC9\xCD\xBB\r\n");
    static constexpr auto kEmpty = cp850::Text(u8"");
    static_assert(kEmpty.size() == 0);
}

TEST(Cp850Test, CellGlyphs) {
    struct Case { uint8_t byte; char32_t glyph; };
    const Case cases[] = {
        {0x00, U' '}, {0x01, U'☺'}, {0x09, U'\u25CB'}, {0x0A, U'◙'}, {0x0D, U'♪'},
        {0x14, U'¶'}, {0x1B, U'←'}, {0x1F, U'▼'}, {0x7F, U'⌂'}, {'A', U'A'},
        {0x80, U'Ç'}, {0xFF, U'\u00A0'},
    };
    for (const Case& c : cases) EXPECT_EQ(cp850::CellGlyph(c.byte), c.glyph) << int(c.byte);
}

}  // namespace
}  // namespace zuq
