/*
 * Checks the readers of number literals against a table of expected results and against each
 * other. The table fixes the class, value, scale and stopping point that ReadNumberLiteral gives,
 * and the short reading of integers is run over the same table. The faster readers may decline a
 * text, so a comparison counts only where they answer, and separate checks name the texts they
 * have to answer for. The readers that load eight bytes at once run on text laid against an
 * unreadable page, where a read too far faults. The last test feeds literals of over a million
 * characters to the saturating counters.
 */
#include "compiler/number_literal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#endif

namespace zuq {
namespace {

using C = LiteralClass;

constexpr int kAll = -1;   // the end is the text's end

// For an Invalid row only cls and end are checked, so its integer and exponent10 are just zeros. A
// scaled literal is worth integer x 10^exponent10: "1.5E300" is 15 and 299.
struct Case {
    const char* text;
    LiteralClass cls;
    int64_t integer;      // the value, or the signed digits of a scaled literal
    int32_t exponent10;   // k of a scaled literal
    int end;              // offset of the first character not taken, or where reading stopped
};

// These strings must stay above kCases, which keeps their c_str() pointers: objects at namespace
// scope in one file are initialized in the order they are defined.
const std::string k18Nines(18, '9');
// The nineteenth digit sits at offset 18, which is where the table expects reading to stop.
const std::string k19Digits = "1" + std::string(18, '0');
// Zeros ahead of the first nonzero digit do not use up the digit limit: 26 zeros and a 1 make 27
// decimals, read as 1 x 10^-27.
const std::string kTinyFraction = "0." + std::string(26, '0') + "1";
// 21 octal digits of three bits each fill 63 bits, which is exactly INT64_MAX.
const std::string k21OctalSevens = "0" + std::string(21, '7');
// One octal digit more: 1 and 21 zeros would be 2^63, so reading stops at the last digit, offset
// 22.
const std::string k22OctalDigits = "01" + std::string(21, '0');
// 17 significant hex digits would need more than 64 bits; the last of them is at offset 18.
const std::string k17HexDigits = "0x1" + std::string(16, '0');
const std::string kLeadingHexZeros = "0x" + std::string(20, '0') + "FFFFFFFFFFFFFFFF";
const std::string kLeadingOctalZeros = std::string(30, '0') + "17";
const std::string k18SignificantAfterPoint = "1." + std::string(17, '0');
// The limit of 18 digits counts those on both sides of the point. Here the nineteenth is at offset
// 19, because the point takes an offset too.
const std::string k19SignificantAfterPoint = "1." + std::string(18, '0');

// The class follows the magnitude, so -32768 is already Int32 and -2147483648 Int64. Sixteen hex
// digits are taken as a bit pattern, hence -1 for all F. A scale that comes out as 0 gives an
// integer again: "1.5E1" is 15 x 10^0, an Int16, while "5.0" stays 50 x 10^-1, a Double. After an
// octal or hex number a point is taken but no fraction digits, so "0x1F.5" ends at offset 5.
const Case kCases[] = {
    // Integers and their classes.
    {"0", C::Int16, 0, 0, kAll},
    {"-0", C::Int16, 0, 0, kAll},
    {"32767", C::Int16, 32767, 0, kAll},
    {"-32767", C::Int16, -32767, 0, kAll},
    {"32768", C::Int32, 32768, 0, kAll},
    {"-32768", C::Int32, -32768, 0, kAll},
    {"2147483647", C::Int32, 2147483647, 0, kAll},
    {"2147483648", C::Int64, 2147483648, 0, kAll},
    {"-2147483648", C::Int64, -2147483648LL, 0, kAll},
    {k18Nines.c_str(), C::Int64, 999999999999999999, 0, kAll},
    {k19Digits.c_str(), C::Invalid, 0, 0, 18},
    {kTinyFraction.c_str(), C::Double, 1, -27, kAll},
    {k18SignificantAfterPoint.c_str(), C::Extended, 100000000000000000, -17, kAll},
    {k19SignificantAfterPoint.c_str(), C::Invalid, 0, 0, 19},
    // Octal.
    {"010", C::Int16, 8, 0, kAll},
    {"08", C::Invalid, 0, 0, 1},
    {"0777", C::Int16, 511, 0, kAll},
    {"00.5", C::Int16, 0, 0, 3},
    {"0.5", C::Double, 5, -1, kAll},
    {kLeadingOctalZeros.c_str(), C::Int16, 15, 0, kAll},
    {k21OctalSevens.c_str(), C::Int64, INT64_MAX, 0, kAll},
    {k22OctalDigits.c_str(), C::Invalid, 0, 0, 22},
    {"-017", C::Int16, -15, 0, kAll},
    // Hexadecimal.
    {"0x7FFF", C::Int16, 32767, 0, kAll},
    {"0x8000", C::Int32, 32768, 0, kAll},
    {"0xFFFFFFFF", C::Int64, 4294967295, 0, kAll},
    {"0xFFFFFFFFFFFFFFFF", C::Int64, -1, 0, kAll},
    {kLeadingHexZeros.c_str(), C::Int64, -1, 0, kAll},
    {"-0x10", C::Int16, -16, 0, kAll},
    {"0X1f", C::Int16, 31, 0, kAll},
    {"0x1FE1", C::Int16, 0x1FE1, 0, kAll},   // E is a digit here
    {k17HexDigits.c_str(), C::Invalid, 0, 0, 18},
    {"0x", C::Invalid, 0, 0, 2},
    {"0xG", C::Invalid, 0, 0, 2},
    // Points and exponents.
    {"5.", C::Int16, 5, 0, kAll},
    {"5.0", C::Double, 50, -1, kAll},
    {"5.E3", C::Double, 5, 3, kAll},
    {"1.5E1", C::Int16, 15, 0, kAll},
    {"1.5e+1", C::Int16, 15, 0, kAll},
    {"-1.5", C::Double, -15, -1, kAll},
    {"1e-3", C::Double, 1, -3, kAll},
    {"1.5E300", C::Double, 15, 299, kAll},
    {"1E300", C::Double, 1, 300, kAll},
    {"1E-300", C::Double, 1, -300, kAll},
    {"1E301", C::Extended, 1, 301, kAll},
    {"1E-301", C::Extended, 1, -301, kAll},
    {"123456789012E-5", C::Extended, 123456789012, -5, kAll},
    {"017E2", C::Double, 15, 2, kAll},
    {"0x1F.E1", C::Double, 31, 1, kAll},
    {"0x1F.5", C::Int16, 31, 0, 5},
    // Where reading ends.
    {"12 3", C::Int16, 12, 0, 2},
    {"5x", C::Int16, 5, 0, 1},
    {"7\"", C::Int16, 7, 0, 1},
    {"1..2", C::Invalid, 0, 0, 2},
    {"1.2.3", C::Invalid, 0, 0, 3},
    {"-.5", C::Invalid, 0, 0, 1},
    {"-x", C::Invalid, 0, 0, 1},
    {"1E", C::Invalid, 0, 0, 2},
    {"1E+", C::Invalid, 0, 0, 3},
    {"1E-", C::Invalid, 0, 0, 3},
    {"1Ex", C::Invalid, 0, 0, 2},
    {"1E x", C::Invalid, 0, 0, 2},
};

TEST(NumberLiteralTest, ReadsClassValueAndEnd) {
    for (const Case& c : kCases) {
        const auto* text = reinterpret_cast<const uint8_t*>(c.text);
        const int end = c.end == kAll ? static_cast<int>(std::strlen(c.text)) : c.end;
        Literal lit = ReadNumberLiteral(text);
        EXPECT_EQ(static_cast<int>(lit.cls), static_cast<int>(c.cls)) << c.text;
        EXPECT_EQ(lit.end - text, end) << c.text;
        // The stopping point above is checked for invalid literals as well; their value is not.
        if (c.cls == C::Invalid) continue;
        EXPECT_EQ(lit.integer, c.integer) << c.text;
        EXPECT_EQ(lit.exponent10, c.exponent10) << c.text;
    }
}

// The quick way for plain decimals reads what the general way reads, on texts built from the
// characters that matter to either: digits (zeros among them), points, signs, exponents, ends.
TEST(NumberLiteralTest, PlainDecimalsAsTheGeneralWay) {
    const char* const kPieces[] = {"0", "1", "5", "9", "00", "123", "0.", ".", "..", "-", "E", "e5", "E-3",
                                   "x", " ", "+", "\"", "999999999", "000000000"};
    std::string text;
    // A fixed seed gives the same texts on every run, so a failure can be repeated.
    uint32_t state = 12345;
    for (int n = 0; n < 200000; ++n) {
        text.clear();
        const int pieces = 1 + static_cast<int>(state % 6);
        for (int i = 0; i < pieces; ++i) {
            state = state * 1103515245 + 12345;
            // The index comes from the high bits because the low bits of such a generator repeat
            // quickly; the lowest one merely alternates.
            text += kPieces[(state >> 16) % std::size(kPieces)];
        }
        // Only texts that start as a literal may, with a digit or a minus, are compared.
        if (!IsDigit(static_cast<uint8_t>(text[0])) && text[0] != '-') continue;
        const auto* p = reinterpret_cast<const uint8_t*>(text.c_str());
        const Literal quick = ReadNumberLiteral(p), general = ReadAnyNumberLiteral(p);
        ASSERT_EQ(static_cast<int>(quick.cls), static_cast<int>(general.cls)) << text;
        if (Literal once; ReadShortDecimalAtOnce(p, once)) {
            ASSERT_EQ(static_cast<int>(once.cls), static_cast<int>(general.cls)) << text;
            ASSERT_EQ(once.integer, general.integer) << text;
            ASSERT_EQ(once.exponent10, general.exponent10) << text;
            ASSERT_EQ(once.end, general.end) << text;
        }
        // For an invalid literal the two ways need only agree that it is invalid; their stopping
        // points are not compared here.
        if (quick.cls == LiteralClass::Invalid) continue;
        ASSERT_EQ(quick.integer, general.integer) << text;
        ASSERT_EQ(quick.exponent10, general.exponent10) << text;
        ASSERT_EQ(quick.end, general.end) << text;
    }
}

// The compiler's short way for plain integers gives what the full reading gives, or declines.
TEST(NumberLiteralTest, ShortIntegersAsTheFullReading) {
    for (const Case& c : kCases) {
        const auto* text = reinterpret_cast<const uint8_t*>(c.text);
        Literal fast;
        if (!ReadShortInteger(text, fast)) continue;
        const Literal full = ReadNumberLiteral(text);
        EXPECT_EQ(static_cast<int>(fast.cls), static_cast<int>(full.cls)) << c.text;
        EXPECT_EQ(fast.integer, full.integer) << c.text;
        EXPECT_EQ(fast.end, full.end) << c.text;
        EXPECT_EQ(fast.exponent10, 0) << c.text;
    }
    // These must be answered: up to nine digits without a leading zero, ended by the NUL, a blank,
    // a tab or a quote.
    for (const char* text : {"7", "12 +", "999999999", "2024\"x", "31\t"}) {
        Literal fast;
        EXPECT_TRUE(ReadShortInteger(reinterpret_cast<const uint8_t*>(text), fast)) << text;
    }
    // These must be declined: a leading zero, a tenth digit, a point, an exponent, a hex prefix, a
    // letter right after the digits, a sign.
    for (const char* text : {"0", "1234567890", "12.5", "1E3", "0x10", "12a", "-5"}) {
        Literal fast;
        EXPECT_FALSE(ReadShortInteger(reinterpret_cast<const uint8_t*>(text), fast)) << text;
    }
}

// A page whose next page cannot be read: text copied to its end faults on any read past it.
class PageBeforeAGap {
public:
    PageBeforeAGap() {
#ifdef _WIN32
        auto* p = static_cast<uint8_t*>(VirtualAlloc(nullptr, 2 * kPage, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD old;
        if (p) VirtualProtect(p + kPage, kPage, PAGE_NOACCESS, &old);
#else
        void* m = mmap(nullptr, 2 * kPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        // mmap reports failure as MAP_FAILED, not as null; turning it into null lets ok() serve
        // both platforms.
        auto* p = m == MAP_FAILED ? nullptr : static_cast<uint8_t*>(m);
        if (p) mprotect(p + kPage, kPage, PROT_NONE);
#endif
        page_ = p;
    }
    ~PageBeforeAGap() {
#ifdef _WIN32
        VirtualFree(page_, 0, MEM_RELEASE);
#else
        munmap(page_, 2 * kPage);
#endif
    }
    // The text and its NUL, ending `slack` bytes before the gap.
    const uint8_t* place(const char* text, size_t slack) {
        const size_t n = std::strlen(text) + 1;
        // With slack 0, "7" and its NUL start at offset 4094, so an eight-byte load would run into
        // the gap; from slack 6 on it starts at 4088 or lower and fits.
        uint8_t* at = page_ + kPage - slack - n;
        // The fill comes before the copy, which it would otherwise wipe out. It removes the
        // previous text and leaves 'x', not zeros, in the slack, so a reader cannot take what
        // follows the NUL for more terminators.
        std::memset(page_, 'x', kPage);
        std::memcpy(at, text, n);
        return at;
    }
    bool ok() const { return page_ != nullptr; }
    static constexpr size_t kPage = 4096;

private:
    uint8_t* page_ = nullptr;
};

// The one-load reading agrees with ReadShortInteger wherever it answers, answers for every short
// integer of up to seven digits whose eight bytes lie in its page, and reads nothing past them.
TEST(NumberLiteralTest, ShortIntegersAtOnceAsOneByOne) {
    PageBeforeAGap gap;
    // Without the pages place() would write through a null pointer, so the test ends here.
    ASSERT_TRUE(gap.ok());
    // Besides ordinary endings these hold the characters on either side of the digits, '/' and
    // ':', and bytes with the high bit set, such as 0xB9, which is '9' plus 0x80: a test of eight
    // bytes in one word could mistake them for digits.
    const char* texts[] = {"7", "12 +", "999", "32767", "32768 ", "1234567", "1234567 2", "12345678",
                           "123456789", "2024\"x", "31\t", "0", "07", "0x10", "12.5", "1E3", "12a", "9-",
                           "1/X", "10^X", "2^X", "-5", "+", " 5", "5:", "1\x80", "1\xB9", "1/", "12/",
                           "12:", "1\xFF 3", "4\x01", "3\xCF", "6\x7F"};
    for (const char* text : texts) {
        for (size_t slack = 0; slack < 12; ++slack) {
            SCOPED_TRACE(std::string(text) + " with " + std::to_string(slack) + " bytes before the gap");
            const uint8_t* p = gap.place(text, slack);
            Literal lit;
            const bool one = ReadShortInteger(p, lit);
            uint32_t value = 0;
            const uint8_t* end = nullptr;
            const bool once = ReadShortIntegerAtOnce(p, value, end);
            // Answering where ReadShortInteger declines is an error too, not only a different
            // value or end.
            if (once) {
                EXPECT_TRUE(one);
                EXPECT_EQ(value, lit.integer);
                EXPECT_EQ(end, lit.end);
            }
            // Eight bytes stay within the page when the offset in it is at most 4096 - 8 = 4088.
            const bool fits = (reinterpret_cast<uintptr_t>(p) & (PageBeforeAGap::kPage - 1)) <= PageBeforeAGap::kPage - 8;
            // Seven digits are the most that leave the eighth byte to show the end of the number.
            // Longer ones, or those too near the gap, may be declined.
            if (one && lit.end - p <= 7 && fits) {
                EXPECT_TRUE(once);
            }
        }
    }
}

// The one-load reading of decimals gives the general reading's literal wherever it answers,
// answers for every decimal with a point of up to six digits whose eight bytes lie in its page,
// and reads nothing past them.
TEST(NumberLiteralTest, ShortDecimalsAtOnceAsTheGeneralWay) {
    PageBeforeAGap gap;
    ASSERT_TRUE(gap.ok());
    const char* texts[] = {"2.345", "0.5", "86.798 SQRT", "17.", "1.", "0.", "123456.", "12345.6", "1.23456",
                           "1.234567", "123.4567", "1234567.", "0.00001", "9.99999\t", "3.5\"x", "00.5", "0.5.",
                           "1.5E3", "1.5e", "1..5", "1.5x", "1.5:", "-1.5", ".5", "1.5/", "5", "12 +", "0x1.5",
                           "07.5", "1.\x80", "2.5\x01", "4.\xFF", "3.0 ", "10.000"};
    for (const char* text : texts) {
        for (size_t slack = 0; slack < 12; ++slack) {
            SCOPED_TRACE(std::string(text) + " with " + std::to_string(slack) + " bytes before the gap");
            const uint8_t* p = gap.place(text, slack);
            const Literal general = ReadAnyNumberLiteral(p);
            Literal once;
            if (ReadShortDecimalAtOnce(p, once)) {
                EXPECT_EQ(static_cast<int>(once.cls), static_cast<int>(general.cls));
                EXPECT_EQ(once.integer, general.integer);
                EXPECT_EQ(once.exponent10, general.exponent10);
                EXPECT_EQ(once.end, general.end);
            }
            const std::string token(text, std::strcspn(text, " \t\""));
            // Plain means digits with exactly one point, not in front, and no leading zero unless
            // the point follows it at once: "0.5" is plain, "07.5" and "00.5" start as octal and
            // are not.
            const bool plain = token.find('.') != std::string::npos && token.find_first_not_of("0123456789.") == std::string::npos &&
                               token.find('.') == token.rfind('.') && token[0] != '.' &&
                               (token[0] != '0' || token[1] == '.');
            const bool fits = (reinterpret_cast<uintptr_t>(p) & (PageBeforeAGap::kPage - 1)) <= PageBeforeAGap::kPage - 8;
            // Six digits and the point make seven characters, and the eighth byte shows the end:
            // "123456." must be answered, "1.234567" need not be.
            if (plain && token.size() <= 7 && fits) {
                EXPECT_TRUE(ReadShortDecimalAtOnce(p, once));
            }
        }
    }
}

// The count of digits after the point and the exponent saturate: no literal of any length
// overflows them, and what lies beyond the limit is a zero or an infinity either way.
TEST(NumberLiteralTest, CountsSaturateAtTheirLimits) {
    struct Case {
        std::string text;
        int64_t digits;
        int32_t exponent10;
    };
    const std::string zeros(1'000'100, '0');
    // The count of decimals stops at 1,000,000 and the written exponent at 9,999,999, and the two
    // are then added: 25E7 after the zeros gives -1,000,000 + 7 = -999,993, and the last row
    // 9,999,999 - 1,000,000 = 8,999,999.
    const Case cases[] = {
        {"0." + zeros + "1", 1, -1'000'000},                  // more zeros than the count holds
        {"0." + zeros + "25E7", 25, -999'993},
        {"1E" + std::string(40, '9'), 1, 9'999'999},          // the exponent stops growing
        {"5E-" + std::string(40, '9'), 5, -9'999'999},
        {"0." + zeros + "1E" + std::string(30, '9'), 1, 8'999'999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 12) + "... " + std::to_string(c.text.size()) + " characters");
        // The added space ends the literal, and the end must point at it even though the counters
        // stopped growing long before. The named copy keeps that pointer valid for the checks.
        const std::string text = c.text + " ";
        const Literal lit = ReadNumberLiteral(reinterpret_cast<const uint8_t*>(text.c_str()));
        EXPECT_EQ(lit.cls, LiteralClass::Extended);
        EXPECT_EQ(lit.integer, c.digits);
        EXPECT_EQ(lit.exponent10, c.exponent10);
        EXPECT_EQ(lit.end, reinterpret_cast<const uint8_t*>(text.c_str()) + c.text.size());
    }
}

}  // namespace
}  // namespace zuq
