/*
 * Reads the colon-separated parameters after a directive's keyword into a ParamList. ReadParams
 * picks a reader by the first characters after each colon, and that reader moves the shared text
 * position past its item, so the delimiter check and the next item start where it stopped. A bad
 * item reports its error and ends the reading, with the count covering only items accepted before
 * it. A string is decoded inside the line, so its result points into the caller's text.
 */
#include "compiler/directive_params.h"

#include "compiler/characters.h"
#include "compiler/errors.h"

namespace zuq {
namespace {

// Offending texts run up to and including the character where reading stopped, but never
// include the line's terminating NUL.
const uint8_t* Through(const uint8_t* q) { return *q ? q + 1 : q; }

uint8_t Unescape(uint8_t c) {
    switch (c) {
        case 'a': return 7;
        case 'b': return 8;
        case 't': return 9;
        case 'n': return 10;
        case 'v': return 11;
        case 'f': return 12;
        case 'r': return 13;
        case 'e': return 27;
        default: return c;   // \\ is a backslash, \" a quote, \A the letter A
    }
}

bool ReadChar(uint8_t*& p, const uint8_t* itemStart, ParamItem& item) {
    // Tested before p[2], which would lie past the NUL. Escapes are not decoded here: '\n' is
    // refused, its third character being n.
    if (p[1] == 0) return ReportError(Error::MissingDelimiter, itemStart, p + 1);
    if (p[2] != '\'') return ReportError(Error::MissingDelimiter, itemStart, Through(p + 2));
    item = {kParamChar, p[1]};
    p += 3;
    return true;
}

// Finds the closing quote (a backslash takes the next character with it), then decodes the
// escapes in place; the decoded text stays in the line.
bool ReadString(uint8_t*& p, const uint8_t* itemStart, ParamList& params) {
    uint8_t* q = p + 1;
    for (; *q != '"'; ++q) {
        if (*q == 0) return ReportError(Error::MissingDelimiter, itemStart, q);
        if (*q == '\r') return ReportError(Error::MissingDelimiter, itemStart, q + 1);
        if (*q == '\\' && *++q == 0) return ReportError(Error::MissingDelimiter, itemStart, q);
    }
    uint8_t* out = p + 1;
    // Writing never overtakes reading, since an escape shrinks from two bytes to one: a\tb goes
    // from four to three.
    for (uint8_t* in = p + 1; in < q; ++in) *out++ = *in == '\\' ? Unescape(*++in) : *in;
    *out = '"';
    params.string = p + 1;
    // The length marks the end, because a decoded \" leaves a quote inside the text.
    params.stringLength = static_cast<uint32_t>(out - (p + 1));
    params.items[params.count] = {kParamString, 0};
    p = q + 1;
    return true;
}

bool ReadHex(uint8_t*& p, const uint8_t* itemStart, ParamItem& item) {
    p += 2;
    if (HexValue(*p) < 0) return ReportError(Error::BadParameter, itemStart, Through(p));
    uint32_t value = 0;
    // Unsigned arithmetic keeps the low 32 bits: 0x123456789 gives 0x23456789.
    for (int v; (v = HexValue(*p)) >= 0; ++p) value = value * 16 + static_cast<uint32_t>(v);
    item = {kParamNumber, value};
    return true;
}

// The value is the magnitude alone: -5 gives 5, with the minus kept in the kind's flags.
bool ReadDecimal(uint8_t*& p, const uint8_t* itemStart, ParamItem& item) {
    uint8_t kind = kParamNumber;
    bool rejected = false;
    switch (*p) {
        case '+': kind |= kParamSignGiven, ++p; break;
        case '-': kind |= kParamSignGiven | kParamMinus, ++p; break;
        case '*': case '/': rejected = true, ++p; break;
    }
    if (!IsDigit(*p)) return ReportError(Error::BadParameter, itemStart, Through(p));
    uint32_t value = 0;
    for (; IsDigit(*p); ++p) value = value * 10 + (*p - '0');
    // Refused only after the digits, so that the reported text covers the whole number.
    if (rejected) return ReportError(Error::BadParameter, itemStart, p);
    item = {kind, value};
    return true;
}

bool EndsItem(uint8_t c) { return c == ':' || c == ' ' || c == '\t' || c == 0; }
bool EndsList(uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == 0; }

}  // namespace

bool ReadParams(uint8_t*& p, const uint8_t* tokenStart, ParamList& params) {
    params.count = 0;
    while (*p == ':' && params.count < 3) {
        const uint8_t* itemStart = p++;
        ParamItem& item = params.items[params.count];
        bool ok;
        if (*p == '\'') ok = ReadChar(p, itemStart, item);
        else if (*p == '"') ok = ReadString(p, itemStart, params);
        else if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) ok = ReadHex(p, itemStart, item);
        else ok = ReadDecimal(p, itemStart, item);
        if (!ok) return false;
        if (!EndsItem(*p)) return ReportError(Error::BadParameter, itemStart, Through(p));
        ++params.count;
    }
    // The loop stops after three items, so :1:2:3:4 fails here, reported from the keyword through
    // the fourth colon.
    if (!EndsList(*p)) return ReportError(Error::BadParameterList, tokenStart, Through(p));
    return true;
}

}  // namespace zuq
