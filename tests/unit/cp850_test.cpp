#include "console/cp850.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "console/stream_translate.h"

namespace zuq {
namespace {

std::string U8(std::u8string_view s) { return std::string(s.begin(), s.end()); }

std::string ToUtf8(std::string_view cp850) {
    std::string out;
    cp850::AppendUtf8(out, reinterpret_cast<const uint8_t*>(cp850.data()), cp850.size());
    return out;
}

std::string FromUtf8(std::string text) {
    cp850::Utf8ToCp850(text);
    return text;
}

std::string AllHighBytes() {
    std::string s;
    for (int b = 0x80; b <= 0xFF; ++b) s += char(b);
    return s;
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

// Feeds the chunks through TranslateForStream as consecutive Writes would.
std::string Translate(const std::vector<std::string>& chunks, bool utf8, bool* heldCr = nullptr) {
    std::string out;
    bool pendingCr = false;
    for (const std::string& chunk : chunks) {
        std::string buf(3 * chunk.size() + 1, '?');
        size_t n = console::TranslateForStream(reinterpret_cast<const uint8_t*>(chunk.data()),
                                               chunk.size(), utf8, pendingCr, buf.data());
        out.append(buf, 0, n);
    }
    if (heldCr) *heldCr = pendingCr;
    return out;
}

TEST(StreamTranslateTest, CrLfBecomesLf) {
    struct Case { std::vector<std::string> chunks; std::string out; bool heldCr; };
    const Case cases[] = {
        {{"a\r\nb"}, "a\nb", false},
        {{"a\rb"}, "a\rb", false},                   // lone CR kept
        {{"a\nb"}, "a\nb", false},                   // lone LF kept
        {{"a\r", "\nb"}, "a\nb", false},             // pair split across writes
        {{"a\r", "b"}, "a\rb", false},
        {{"a\r", "\rb"}, "a\r\rb", false},
        {{"a\r", "", "\nb"}, "a\nb", false},         // an empty write keeps the CR held
        {{"\r\r\n\n"}, "\r\n\n", false},
        {{"\r\n\r\n"}, "\n\n", false},
        {{"a\r"}, "a", true},                        // held until more comes or a flush
    };
    for (const Case& c : cases) {
        bool held = false;
        EXPECT_EQ(Translate(c.chunks, false, &held), c.out) << c.chunks[0];
        EXPECT_EQ(held, c.heldCr) << c.chunks[0];
        EXPECT_EQ(Translate(c.chunks, true), c.out) << c.chunks[0];
    }
}

TEST(StreamTranslateTest, TranscodesOnlyUnderUtf8) {
    const std::vector<std::string> chunks = {"Funci\xA2n\r", "\n\xC9\xCD\xBB"};
    EXPECT_EQ(Translate(chunks, true), U8(u8"Función\n╔═╗"));
    EXPECT_EQ(Translate(chunks, false), "Funci\xA2n\n\xC9\xCD\xBB");
    const std::string high = AllHighBytes();
    EXPECT_EQ(Translate({high}, true), ToUtf8(high));
}

// The stream's bytes as the rules say them, byte by byte over the whole text: each CR LF is its
// LF, any other CR stays, and under UTF-8 each byte is transcoded.
std::string Model(const std::string& text, bool utf8) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += utf8 ? ToUtf8(text.substr(i, 1)) : text.substr(i, 1);
    }
    return out;
}

// Texts of up to 40 bytes, CRs, LFs and bytes beyond ASCII at every offset from the eight-byte
// steps, cut into chunks anywhere: the same bytes as the model, with a CR held at the end only
// when the text ends in one.
TEST(StreamTranslateTest, AnyTextInAnyChunksAsTheModel) {
    std::mt19937 random(8);
    const char alphabet[] = {'a', '7', '\r', '\n', '\xA2', '\xC9', ' ', '\0'};
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        for (size_t n = random() % 41; text.size() < n;) text += alphabet[random() % sizeof alphabet];
        std::vector<std::string> chunks;
        for (size_t at = 0; at < text.size();) {
            const size_t n = random() % 3 == 0 ? text.size() - at : random() % (text.size() - at + 1);
            chunks.push_back(text.substr(at, n));
            at += n;
        }
        for (const bool utf8 : {false, true}) {
            bool held = false;
            std::string got = Translate(chunks, utf8, &held);
            EXPECT_EQ(held, !text.empty() && text.back() == '\r');
            if (held) got += '\r';   // as the flush at the end writes it
            EXPECT_EQ(got, Model(text, utf8)) << testing::PrintToString(chunks) << (utf8 ? " UTF-8" : "");
        }
    }
}

}  // namespace
}  // namespace zuq
