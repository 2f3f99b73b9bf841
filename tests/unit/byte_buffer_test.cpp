// The Output Buffer's bytes: texts appended keep every byte through each growth, and the buffer
// grows as a vector would (to twice its size, or to what a longer text needs), so that memory runs
// out at the same sizes.
#include "output/output_buffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zuq {
namespace {

std::string Bytes(const ByteBuffer& buffer) {
    return buffer.size() ? std::string(reinterpret_cast<const char*>(buffer.data()), buffer.size()) : std::string();
}

void Append(ByteBuffer& buffer, const std::string& text) {
    buffer.append(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

TEST(ByteBufferTest, GrowsAsAVectorWould) {
    struct Step { std::string text; size_t capacity; };
    const std::vector<Step> steps = {
        {"", 0},                    // nothing appended, nothing allocated
        {"abc", 3},                 // what the first text needs
        {"d", 6},                   // twice the size
        {"ef", 6},                  // room left
        {std::string(20, 'g'), 26}, // more than twice: what the text needs
        {std::string(5, 'h'), 52},
    };
    ByteBuffer buffer;
    std::string all;
    for (const Step& s : steps) {
        Append(buffer, s.text);
        all += s.text;
        EXPECT_EQ(Bytes(buffer), all) << s.text;
        EXPECT_EQ(buffer.capacity(), s.capacity) << s.text;
    }
}

// The short way (1 to 16 bytes, taken as 16) keeps the same bytes and grows the same.
TEST(ByteBufferTest, ShortTextsAsAppend) {
    const std::string source = "0123456789ABCDEFGHIJKLMNOPQRSTUV";
    ByteBuffer shortWay, usualWay;
    for (int round = 0; round < 3; ++round) {
        for (size_t n = 1; n <= 16; ++n) {
            const std::string text = source.substr(16 - n, n);
            shortWay.appendShort(reinterpret_cast<const uint8_t*>(source.data() + 16 - n), n);
            Append(usualWay, text);
            ASSERT_EQ(Bytes(shortWay), Bytes(usualWay)) << n;
            ASSERT_EQ(shortWay.capacity(), usualWay.capacity()) << n;
        }
        shortWay.clear();
        usualWay.clear();
    }
}

TEST(ByteBufferTest, TruncateClearAndRelease) {
    ByteBuffer buffer;
    Append(buffer, "abcdef");
    buffer.truncate(2);
    Append(buffer, "XY");
    EXPECT_EQ(Bytes(buffer), "abXY");
    EXPECT_EQ(buffer.capacity(), 6u);   // the room stays
    buffer.clear();
    EXPECT_EQ(Bytes(buffer), "");
    EXPECT_EQ(buffer.capacity(), 6u);
    buffer.release();
    EXPECT_EQ(buffer.capacity(), 0u);
    Append(buffer, "z");
    EXPECT_EQ(Bytes(buffer), "z");
}

}  // namespace
}  // namespace zuq
