#include "output/c_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "compiler/characters.h"

namespace zuq {

namespace {

constexpr int kMaxWidth = 1024;
constexpr int kMaxPrecision = 99;


struct Conversion {
    size_t begin = 0, end = 0;  // the conversion's bytes in the format: [begin, end)
    bool left = false, plus = false, space = false, alternate = false, zero = false;
    int width = 0;
    int precision = 6;
    char letter = 0;
};

// Reads decimal digits at `pos`, saturating at `cap`, so an absurd width cannot overflow.
int ReadNumber(std::string_view text, size_t& pos, int cap) {
    int value = 0;
    while (pos < text.size() && IsDigit(text[pos])) {
        value = value * 10 + (text[pos] - '0');
        if (value > cap) value = cap;
        ++pos;
    }
    return value;
}

// Parses the conversion starting at the '%' at `pos` (which is not the start of "%%").
bool ParseConversion(std::string_view text, size_t pos, Conversion& conv) {
    conv = Conversion{};
    conv.begin = pos++;
    for (; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (c == '-') conv.left = true;
        else if (c == '+') conv.plus = true;
        else if (c == ' ') conv.space = true;
        else if (c == '#') conv.alternate = true;
        else if (c == '0') conv.zero = true;
        else break;
    }
    conv.width = ReadNumber(text, pos, kMaxWidth);
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        conv.precision = ReadNumber(text, pos, kMaxPrecision);
    }
    if (pos >= text.size()) return false;
    const char letter = text[pos];
    if (letter != 'e' && letter != 'E' && letter != 'f' && letter != 'g' && letter != 'G') return false;
    conv.letter = letter;
    conv.end = pos + 1;
    return true;
}

// Finds the one conversion of a safe format; false when there is none, more than one, or a '%'
// that does not start a valid conversion.
bool FindConversion(std::string_view format, Conversion& conv) {
    bool found = false;
    size_t i = 0;
    while (i < format.size()) {
        if (format[i] != '%') {
            ++i;
        } else if (i + 1 < format.size() && format[i + 1] == '%') {
            i += 2;
        } else {
            if (found || !ParseConversion(format, i, conv)) return false;
            found = true;
            i = conv.end;
        }
    }
    return found;
}

// Copies literal format bytes as sprintf does: "%%" becomes '%'. The text holds no other '%'.
void AppendLiteral(std::string_view text, std::string& out) {
    for (size_t i = 0; i < text.size(); ++i) {
        out.push_back(text[i]);
        if (text[i] == '%') ++i;
    }
}

// The Microsoft C runtime converts a double to its first 17 significant decimal digits and
// rounds that digit string, half away from zero, at the precision asked for; places beyond the
// 17th are written as zeros. So 2.5 with "%.0f" is 3 and 2^80 with "%.0f" ends in 200000000.
struct Decimal : SeventeenDigits {
    char at(int i) const { return i >= 0 && i < 17 ? digits[i] : '0'; }

    // Keeps `n` significant digits, rounding half up; n <= 0 keeps none.
    void roundTo(int n) {
        if (zero || n >= 17) return;
        bool up = n >= 0 && digits[n] >= '5';
        for (int i = n < 0 ? 0 : n; i < 17; ++i) digits[i] = '0';
        if (!up) {
            if (n <= 0) zero = true;
            return;
        }
        int i = n - 1;
        for (; i >= 0 && digits[i] == '9'; --i) digits[i] = '0';
        if (i >= 0) {
            ++digits[i];
        } else {   // 9...9 became 10...0
            std::memmove(digits + 1, digits, 16);
            digits[0] = '1';
            ++exponent;
        }
    }
};

// The 17 digits, correctly rounded from the binary value (std::to_chars is exact).
Decimal DigitsOf(double magnitude) {
    Decimal d{};
    if (magnitude == 0) {
        std::memset(d.digits, '0', 17);
        d.zero = true;
        return d;
    }
    char text[32];   // d.dddddddddddddddde+ddd
    char* end = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific, 16).ptr;
    d.digits[0] = text[0];
    std::memcpy(d.digits + 1, text + 2, 16);
    std::from_chars(text + 19 + (text[19] == '+'), end, d.exponent);
    return d;
}

// The text of one conversion before padding: at most a sign, the integer digits, the point and
// 99 decimals. A double has up to 309 integer digits, an extended value up to 4933.
template <size_t Capacity>
struct Digits {
    char text[Capacity];
    size_t n = 0;
    void put(char c) { text[n++] = c; }
};
using DoubleText = Digits<448>;
using ExtendedText = Digits<5056>;

template <typename Text>
void PutFixed(const Decimal& d, int precision, bool point, Text& out) {
    const int e = d.zero ? 0 : d.exponent;
    if (e < 0) out.put('0');
    for (int i = 0; i <= e; ++i) out.put(d.at(i));
    if (precision > 0 || point) out.put('.');
    for (int k = 1; k <= precision; ++k) out.put(d.zero ? '0' : d.at(e + k));
}

// The exponent has three digits, or four beyond the double's range.
template <typename Text>
void PutExponentForm(const Decimal& d, int precision, bool point, char letter, Text& out) {
    out.put(d.at(0));
    if (precision > 0 || point) out.put('.');
    for (int k = 1; k <= precision; ++k) out.put(d.at(k));
    int e = d.zero ? 0 : d.exponent;
    out.put(letter);
    out.put(e < 0 ? '-' : '+');
    if (e < 0) e = -e;
    if (e >= 1000) out.put(static_cast<char>('0' + e / 1000));
    out.put(static_cast<char>('0' + e / 100 % 10));
    out.put(static_cast<char>('0' + e / 10 % 10));
    out.put(static_cast<char>('0' + e % 10));
}

// The digits of one conversion, without sign or padding; `d` is rounded on the way (taken by
// reference: a copy made the double's display measurably slower).
template <typename Text>
void PutDigits(const Conversion& conv, Decimal& d, Text& out) {
    const char e = conv.letter == 'E' || conv.letter == 'G' ? 'E' : 'e';
    switch (conv.letter) {
        case 'f':
            d.roundTo(d.exponent + 1 + conv.precision);
            return PutFixed(d, conv.precision, conv.alternate, out);
        case 'e': case 'E':
            d.roundTo(conv.precision + 1);
            return PutExponentForm(d, conv.precision, conv.alternate, e, out);
    }
    // g and G: P significant digits, in the fixed form when the exponent X of the rounded value
    // is from -4 to P - 1; trailing zeros are removed unless '#' is given.
    const int p = conv.precision == 0 ? 1 : conv.precision;
    d.roundTo(p);
    const int x = d.zero ? 0 : d.exponent;
    const size_t start = out.n;
    const bool exponentForm = x < -4 || x >= p;
    if (exponentForm) PutExponentForm(d, p - 1, conv.alternate, e, out);
    else PutFixed(d, p - 1 - x, conv.alternate, out);
    if (conv.alternate) return;
    const std::string_view text(out.text + start, out.n - start);
    const size_t point = text.find('.');
    if (point == std::string_view::npos) return;
    const size_t mantissaEnd = exponentForm ? text.find(e) : text.size();
    size_t keep = mantissaEnd;
    while (keep > point + 1 && text[keep - 1] == '0') --keep;
    if (keep == point + 1) --keep;
    std::memmove(out.text + start + keep, out.text + start + mantissaEnd, text.size() - mantissaEnd);
    out.n -= mantissaEnd - keep;
}

// The sign, or what the flags '+' and ' ' put in its place; returns where the digits start.
template <typename Text>
size_t PutSign(const Conversion& conv, bool negative, Text& text) {
    if (negative) text.put('-');
    else if (conv.plus) text.put('+');
    else if (conv.space) text.put(' ');
    return text.n;
}

// The conversion's text padded to its width: blanks before or after it, or zeros after the sign.
template <typename Text>
void AppendPadded(const Conversion& conv, const Text& text, size_t sign, std::string& out) {
    const size_t width = static_cast<size_t>(conv.width);
    const size_t padding = width > text.n ? width - text.n : 0;
    if (padding == 0) {
        out.append(text.text, text.n);
    } else if (conv.left) {
        out.append(text.text, text.n);
        out.append(padding, ' ');
    } else if (conv.zero) {
        out.append(text.text, sign);
        out.append(padding, '0');
        out.append(text.text + sign, text.n - sign);
    } else {
        out.append(padding, ' ');
        out.append(text.text, text.n);
    }
}

void AppendConversion(const Conversion& conv, double value, std::string& out) {
    const bool negative = std::signbit(value);
    if (!std::isfinite(value)) {
        out += negative ? '-' : '+';
        out += std::isinf(value) ? "1.#INF" : "1.#NaN";
        return;
    }
    DoubleText text;
    const size_t sign = PutSign(conv, negative, text);
    Decimal d = DigitsOf(std::fabs(value));
    PutDigits(conv, d, text);
    AppendPadded(conv, text, sign, out);
}

void AppendConversion(const Conversion& conv, const SeventeenDigits& value, std::string& out) {
    ExtendedText text;
    const size_t sign = PutSign(conv, value.negative, text);
    Decimal d{value};
    PutDigits(conv, d, text);
    AppendPadded(conv, text, sign, out);
}

// The literal text around the one conversion of a safe format, and the conversion itself.
template <typename Value>
bool FormatWith(std::string_view format, const Value& value, std::string& out) {
    Conversion conv;
    if (!FindConversion(format, conv)) return false;
    AppendLiteral(format.substr(0, conv.begin), out);
    AppendConversion(conv, value, out);
    AppendLiteral(format.substr(conv.end), out);
    return true;
}

template <typename Value>
void FormatAlone(char letter, int precision, const Value& value, std::string& out) {
    Conversion conv;
    conv.letter = letter;
    conv.precision = precision;
    AppendConversion(conv, value, out);
}

}  // namespace

bool IsSafeFormat(std::string_view format) {
    Conversion conv;
    return FindConversion(format, conv);
}

void FormatNumber(char letter, int precision, double value, std::string& out) {
    FormatAlone(letter, precision, value, out);
}

bool FormatValue(std::string_view format, double value, std::string& out) { return FormatWith(format, value, out); }

void FormatNumber(char letter, int precision, const SeventeenDigits& value, std::string& out) {
    FormatAlone(letter, precision, value, out);
}

bool FormatValue(std::string_view format, const SeventeenDigits& value, std::string& out) {
    return FormatWith(format, value, out);
}

}  // namespace zuq
