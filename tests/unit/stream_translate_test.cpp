// The Linux console's translation of code page 850 text for a byte stream: CR LF to LF, and UTF-8
// under a UTF-8 locale.
#include "console/stream_translate.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "cp850_texts.h"

namespace zuq {
namespace {

// Feeds the chunks through TranslateForStream as consecutive Writes would; `quick`: each chunk
// that finds no CR held starts with CopyPlainStart, as Write does.
std::string Translate(const std::vector<std::string>& chunks, bool utf8, bool* heldCr = nullptr, bool quick = false) {
    std::string out;
    bool pendingCr = false;
    for (const std::string& chunk : chunks) {
        const auto* in = reinterpret_cast<const uint8_t*>(chunk.data());
        std::string buf(3 * chunk.size() + 8, '?');
        console::PlainCopy plain{0, 0};
        if (quick && !pendingCr) plain = console::CopyPlainStart(in, chunk.size(), buf.data());
        size_t n = console::TranslateForStream(in + plain.read, chunk.size() - plain.read, utf8, pendingCr,
                                               buf.data() + plain.written);
        out.append(buf, 0, plain.written + n);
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
    for (const Case& c : cases)
        for (const bool quick : {false, true}) {
            bool held = false;
            EXPECT_EQ(Translate(c.chunks, false, &held, quick), c.out) << c.chunks[0];
            EXPECT_EQ(held, c.heldCr) << c.chunks[0];
            EXPECT_EQ(Translate(c.chunks, true, nullptr, quick), c.out) << c.chunks[0];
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
// steps, cut into chunks anywhere (a CR LF pair too): the same bytes as the model, with or without
// the quick start, and a CR held at the end only when the text ends in one.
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
        for (const bool utf8 : {false, true})
            for (const bool quick : {false, true}) {
                bool held = false;
                std::string got = Translate(chunks, utf8, &held, quick);
                EXPECT_EQ(held, !text.empty() && text.back() == '\r');
                if (held) got += '\r';   // as the flush at the end writes it
                EXPECT_EQ(got, Model(text, utf8))
                    << testing::PrintToString(chunks) << (utf8 ? " UTF-8" : "") << (quick ? " quick" : "");
            }
    }
}

// What the quick copy takes of a text and what it gives for it: it stops before a lone CR, a CR
// at the end (the next write may bring its LF) and a byte beyond ASCII, wherever they fall in the
// eight-byte steps and in the last, overlapping, step.
TEST(StreamTranslateTest, PlainStartStopsBeforeWhatNeedsTranslating) {
    struct Case { std::string in; size_t read; std::string out; };
    const Case cases[] = {
        {"", 0, ""},
        {"0.5", 3, "0.5"},
        {"\r\nZUQ\\HP: ", 10, "\nZUQ\\HP: "},
        {"0.834783\r\n", 10, "0.834783\n"},             // the pair in the last step
        {"1234567\r\n", 9, "1234567\n"},                // split across two steps
        {"12345678\r", 8, "12345678"},                   // CR at the end: held by the slow path
        {"\r", 0, ""},
        {"ab\rc", 2, "ab"},                              // lone CR
        {"abcdefghijk\rl", 11, "abcdefghijk"},
        {"\r\r\n", 0, ""},                               // the first CR is lone
        {"a\r\n\r\n\r\nb", 8, "a\n\n\nb"},
        {"Funci\xA2n", 5, "Funci"},
        {"abcdefghijklmno\xC9", 15, "abcdefghijklmno"},  // beyond ASCII in the last step
        {"abcdefg\x8D", 7, "abcdefg"},                   // 0x8D is no CR
        {std::string("a\0b\0\r\n", 6), 6, std::string("a\0b\0\n", 5)},
    };
    for (const Case& c : cases) {
        std::string out(c.in.size() + 8, '?');
        const console::PlainCopy copy =
            console::CopyPlainStart(reinterpret_cast<const uint8_t*>(c.in.data()), c.in.size(), out.data());
        EXPECT_EQ(copy.read, c.read) << testing::PrintToString(c.in);
        EXPECT_EQ(out.substr(0, copy.written), c.out) << testing::PrintToString(c.in);
    }
}

// The quick copy followed by the full translation of what it left gives the full translation's
// bytes, for any text and with either locale.
TEST(StreamTranslateTest, PlainStartThenTheRestAsTheWholeTranslated) {
    std::mt19937 random(21);
    const char alphabet[] = {'a', '7', '\r', '\n', '\r', '\n', '\xA2', '\x8D', ' ', '\0'};
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        for (size_t n = random() % 41; text.size() < n;) text += alphabet[random() % sizeof alphabet];
        const auto* in = reinterpret_cast<const uint8_t*>(text.data());
        for (const bool utf8 : {false, true}) {
            std::string quick(3 * text.size() + 8, '?');
            const console::PlainCopy copy = console::CopyPlainStart(in, text.size(), quick.data());
            bool quickHeld = false;
            const size_t rest = console::TranslateForStream(in + copy.read, text.size() - copy.read, utf8,
                                                            quickHeld, quick.data() + copy.written);
            quick.resize(copy.written + rest);
            bool held = false;
            EXPECT_EQ(quick, Translate({text}, utf8, &held)) << testing::PrintToString(text);
            EXPECT_EQ(quickHeld, held) << testing::PrintToString(text);
        }
    }
}

}  // namespace
}  // namespace zuq
