/*
 * Drives ReadParams over the colon-separated parameters that follow a directive's keyword,
 * checking what it accepts, how it decodes strings and how it reports errors. Each table row is
 * built into a fresh Line, because reading moves the line's pointer and decoding writes into its
 * buffer. On success the tests look at the ParamList and at where the pointer stopped. On failure
 * the error number comes from TakeReportedError and the message from the pending output, which
 * must be empty before the next row.
 */
#include "compiler/directive_params.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/errors.h"
#include "output/output_buffer.h"

namespace zuq {
namespace {

// A line as the compiler hands it over: the keyword, then what follows it, NUL-terminated and
// writable (strings are decoded in place).
struct Line {
    Line(const std::string& keyword, const std::string& rest) : bytes(keyword.begin(), keyword.end()) {
        bytes.insert(bytes.end(), rest.begin(), rest.end());
        bytes.push_back(0);
        // Set only after the last insertion, since a growing vector may move its bytes and leave
        // the pointer behind.
        p = bytes.data() + keyword.size();
    }
    // Leaves out the closing NUL. The tests call it before ReadParams, while the bytes are still
    // as written.
    std::string name() const { return std::string(bytes.begin(), bytes.end() - 1); }
    size_t offset() const { return static_cast<size_t>(p - bytes.data()); }

    std::vector<uint8_t> bytes;
    uint8_t* p;
};

// Shows control bytes as \x and their value in decimal, so a CR appears as \x13. The unsigned loop
// variable keeps bytes such as 0xE9 from going negative and passing for control bytes.
std::string Printable(const std::string& s) {
    std::string out;
    for (unsigned char c : s) out += c < 32 ? "\\x" + std::to_string(c) : std::string(1, char(c));
    return out;
}

// The sign lives in the kind and the value is the magnitude: ":-2" is kParamNegative with 2, and
// ":-0" is still kParamNegative, with 0.
struct Item {
    uint8_t kind;
    uint32_t value;   // not looked at for strings
};

struct Good {
    const char* keyword;
    std::string rest;
    std::vector<Item> items;
    size_t endOffset;      // from the keyword's start: where the read position is left
    std::string decoded;   // the last string item's bytes, when there is one
};

// Numbers wrap to 32 bits: 4294967301 is 2^32 + 5 and reads as 5, and 0x123456789 keeps
// 0x23456789. The end offset counts the keyword, so "FIX" with ":4 +" stops at 3 + 2 = 5, on the
// blank. Without a colon nothing is read and the offset stays at the keyword's end.
const std::vector<Good> kGood = {
    {"FIX", "", {}, 3},
    {"FIX", " 4", {}, 3},
    {"FIX", "\t", {}, 3},
    {"FIX", "\r", {}, 3},
    {"FIX", ":4", {{kParamNumber, 4}}, 5},
    {"FIX", ":4 +", {{kParamNumber, 4}}, 5},
    {"FIX", ":4\t", {{kParamNumber, 4}}, 5},
    {"FIX", ":05", {{kParamNumber, 5}}, 6},
    {"FIX", ":4294967295", {{kParamNumber, 0xFFFFFFFF}}, 14},
    {"FIX", ":4294967301", {{kParamNumber, 5}}, 14},
    {"FIX", ":0x1F", {{kParamNumber, 31}}, 8},
    {"FIX", ":0X1f", {{kParamNumber, 31}}, 8},
    {"FIX", ":0x123456789", {{kParamNumber, 0x23456789}}, 15},
    {"FIX", ":4:5:6", {{kParamNumber, 4}, {kParamNumber, 5}, {kParamNumber, 6}}, 9},
    {"CURSOR", ":+1:-2", {{kParamPlus, 1}, {kParamNegative, 2}}, 12},
    {"CURS", ":-0", {{kParamNegative, 0}}, 7},
    {"OUT", ":' '", {{kParamChar, ' '}}, 7},
    {"OUT", ":':'", {{kParamChar, ':'}}, 7},
    {"OUT", ":'''", {{kParamChar, '\''}}, 7},
    {"OUT", ":'\"'", {{kParamChar, '"'}}, 7},
    {"OUT", ":'\xE9'", {{kParamChar, 0xE9}}, 7},
    {"OUT", ":\"\"", {{kParamString, 0}}, 6, ""},
    {"OUT", ":\"abc\"", {{kParamString, 0}}, 9, "abc"},
    {"OUT", ":\"a\\\"b\"", {{kParamString, 0}}, 10, "a\"b"},
    {"OUT", ":\"x\\qy\"", {{kParamString, 0}}, 10, "xqy"},
    {"OUT", ":\"a b:c\" 1", {{kParamString, 0}}, 11, "a b:c"},
    {"IN", ":3:\"abc\"", {{kParamNumber, 3}, {kParamString, 0}}, 10, "abc"},
    {"OUT", ":'a':\"b\":7", {{kParamChar, 'a'}, {kParamString, 0}, {kParamNumber, 7}}, 13, "b"},
};

TEST(DirectiveParamsTest, ReadsKindsValuesAndEnd) {
    for (const Good& c : kGood) {
        Line line(c.keyword, c.rest);
        const std::string name = Printable(line.name());
        ParamList params;
        // A failed ASSERT leaves the whole test, so later rows go unchecked; a failed EXPECT lets
        // them run.
        ASSERT_TRUE(ReadParams(line.p, line.bytes.data(), params)) << name;
        EXPECT_EQ(TakeReportedError(), Error::None) << name;
        EXPECT_EQ(line.offset(), c.endOffset) << name;
        ASSERT_EQ(params.count, static_cast<int>(c.items.size())) << name;
        for (size_t i = 0; i < c.items.size(); ++i) {
            EXPECT_EQ(params.kind(static_cast<int>(i)), c.items[i].kind) << name << " item " << i;
            if (c.items[i].kind == kParamString) continue;
            EXPECT_EQ(params.items[i].value, c.items[i].value) << name << " item " << i;
        }
        // Slots beyond count, up to the three a list takes, must read as kind 0.
        for (int i = params.count; i < 3; ++i) EXPECT_EQ(params.kind(i), 0) << name << " item " << i;
        bool hasString = false;
        for (const Item& item : c.items) hasString |= item.kind == kParamString;
        if (!hasString) continue;
        ASSERT_NE(params.string, nullptr) << name;
        EXPECT_EQ(std::string(params.string, params.string + params.stringLength), c.decoded) << name;
        EXPECT_EQ(params.string[params.stringLength], '"') << name << ": decoded text ends in a quote";
    }
}

TEST(DirectiveParamsTest, DecodesEscapesInPlace) {
    struct Escape {
        const char* written;   // between the quotes
        std::string decoded;
    };
    // Only the lowercase letters name control characters: \A gives A, and \0 gives the digit 0,
    // not a NUL. An escaped backslash is used up by its own escape, so the n after it stays a
    // plain n.
    const Escape kEscapes[] = {
        {"\\a", "\x07"}, {"\\b", "\x08"}, {"\\t", "\x09"}, {"\\n", "\x0A"}, {"\\v", "\x0B"},
        {"\\f", "\x0C"}, {"\\r", "\x0D"}, {"\\e", "\x1B"}, {"\\\\", "\\"}, {"\\\"", "\""},
        {"\\A", "A"}, {"\\N", "N"}, {"\\E", "E"}, {"\\q", "q"}, {"\\0", "0"}, {"\\'", "'"},
        {"a\\tb\\nc", "a\tb\nc"}, {"\\\\n", "\\n"}, {"\\e[1m", "\x1B[1m"},
    };
    for (const Escape& e : kEscapes) {
        const std::string rest = std::string(":\"") + e.written + "\"";
        Line line("OUT", rest);
        const std::string name = Printable(line.name());
        ParamList params;
        ASSERT_TRUE(ReadParams(line.p, line.bytes.data(), params)) << name;
        ASSERT_TRUE(params.is(kParamString)) << name;
        EXPECT_EQ(std::string(params.string, params.string + params.stringLength), e.decoded) << name;
        // Index 5 is the first byte after "OUT", the colon and the opening quote.
        EXPECT_EQ(params.string, line.bytes.data() + 5) << name << ": decoded in the line itself";
        // The decoded text is shorter than the written one, so the quote has to be put after it:
        // for \t the tab lands at index 5 and index 6, which held the t, must now hold the quote.
        EXPECT_EQ(params.string[params.stringLength], '"') << name;
        // The read position follows the written length, not the decoded one: \e[1m is five bytes
        // that decode to four, and the line is left at 3 + 8 = 11.
        EXPECT_EQ(line.offset(), 3 + rest.size()) << name << ": read position after the quote as written";
    }
}

struct Bad {
    const char* keyword;
    std::string rest;
    Error error;
    std::string offending;
};

// The offending text starts at the keyword for BadParameterList, and otherwise at the colon of the
// parameter that failed, so ":1:x" reports only ":x". It normally runs through the byte that
// stopped the reading: ":1.5" gives ":1.". A fourth colon is already too many, whether or not a
// value follows. Strings are quoted as written, backslashes included.
const std::vector<Bad> kBad = {
    {"PRINT", "\"", Error::BadParameterList, "PRINT\""},
    {"FIX", "x", Error::BadParameterList, "FIXx"},
    {"FIX", ":4\"", Error::BadParameter, ":4\""},
    {"FIX", ":4\r", Error::BadParameter, ":4\r"},
    {"FIX", ":4:5:6:7", Error::BadParameterList, "FIX:4:5:6:"},
    {"FIX", ":4:5:6:", Error::BadParameterList, "FIX:4:5:6:"},
    {"FIX", ":4:5:6\"", Error::BadParameter, ":6\""},
    {"OUT", ":'ab'", Error::MissingDelimiter, ":'ab"},
    {"OUT", ":'a", Error::MissingDelimiter, ":'a"},
    {"OUT", ":'", Error::MissingDelimiter, ":'"},
    {"OUT", ":'a'x", Error::BadParameter, ":'a'x"},
    {"OUT", ":\"abc", Error::MissingDelimiter, ":\"abc"},
    {"OUT", ":\"abc\\\"", Error::MissingDelimiter, ":\"abc\\\""},
    {"OUT", ":\"abc\\", Error::MissingDelimiter, ":\"abc\\"},
    {"OUT", ":\"ab\rc\"", Error::MissingDelimiter, ":\"ab\r"},
    {"OUT", ":\"a\"b", Error::BadParameter, ":\"a\"b"},
    {"FIX", ":*3", Error::BadParameter, ":*3"},
    {"FIX", ":/3", Error::BadParameter, ":/3"},
    {"FIX", ":*35 1", Error::BadParameter, ":*35"},
    {"FIX", ":*", Error::BadParameter, ":*"},
    {"FIX", ":+", Error::BadParameter, ":+"},
    {"FIX", ":-x", Error::BadParameter, ":-x"},
    {"FIX", ":0x", Error::BadParameter, ":0x"},
    {"FIX", ":0xG", Error::BadParameter, ":0xG"},
    {"FIX", ":", Error::BadParameter, ":"},
    {"FIX", ": ", Error::BadParameter, ": "},
    {"FIX", "::2", Error::BadParameter, "::"},
    {"FIX", ":4x", Error::BadParameter, ":4x"},
    {"FIX", ":1:x", Error::BadParameter, ":x"},
    {"FIX", ":1.5", Error::BadParameter, ":1."},
};

TEST(DirectiveParamsTest, RejectsWithNumberAndOffendingText) {
    for (const Bad& c : kBad) {
        Line line(c.keyword, c.rest);
        const std::string name = Printable(line.name());
        ParamList params;
        EXPECT_FALSE(ReadParams(line.p, line.bytes.data(), params)) << name;
        EXPECT_EQ(TakeReportedError(), c.error) << name;
        const std::string expected = std::string(ErrorMessage(c.error)) + c.offending;
        // An exact match, so the message and the offending text must be all that is pending.
        EXPECT_EQ(Printable(std::string(Output().pending())), Printable(expected)) << name;
        // Runs even after a failed EXPECT, so one row's message can't spill into the next
        // comparison.
        Output().discard();
    }
}

}  // namespace
}  // namespace zuq
