/*
 * Keeps the text, cursor, history and word completion of an edited input line; it writes to no
 * terminal, only building strings and positions. GlyphAt decides how many bytes and columns the
 * character at an offset takes, and AppendDrawn, DrawnWidth and PlaceOf all step by it, so the
 * drawn text and the computed cursor agree. EditLine's cursor is a byte offset that its moves keep
 * on character boundaries, and its kills share one buffer that yank reads. LineHistory and
 * Complete stand apart from it and work on strings the caller passes in.
 */
#include "console/edit_line.h"

#include <algorithm>
#include <cwchar>

#include "console/cp850.h"

namespace zuq::console {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsControl(char32_t c) { return c < 0x20 || c == 0x7F; }

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    // Sizes are compared first because this form of std::equal reads as many bytes from b as a
    // holds.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return Upper(x) == Upper(y);
           });
}

// A quote opened before `at` and not closed: the text there is a parameter's, not a keyword's.
bool InsideQuotes(std::string_view text, size_t at) {
    // The quote character now open, or 0. The other kind inside it is plain text: after "it's the
    // double quote is still the open one.
    char open = 0;
    for (size_t i = 0; i < at; ++i)
        if (open ? text[i] == open : text[i] == '"' || text[i] == '\'') open = open ? 0 : text[i];
    return open != 0;
}

}  // namespace

Glyph GlyphAt(std::string_view text, size_t at, bool utf8) {
    const auto byte = static_cast<uint8_t>(text[at]);
    if (IsControl(byte)) return {1, 2};
    if (!utf8 || byte < 0x80) return {1, 1};
    char32_t cp = 0;
    const size_t length = cp850::DecodeUtf8(text.data() + at, text.size() - at, cp);
    // A C1 code point such as U+0085 is refused though well formed. Length 1 leaves its second
    // byte as a glyph of its own, so C2 85 shows as two replacement marks.
    if (length == 0 || cp < 0xA0) return {1, 1, true};
    const int width = ::wcwidth(static_cast<wchar_t>(cp));
    return {length, width < 0 ? 1 : width, width < 0};
}

void AppendDrawn(std::string& out, std::string_view text, size_t from, size_t to, bool utf8) {
    for (size_t i = from; i < to;) {
        const Glyph g = GlyphAt(text, i, utf8);
        const auto byte = static_cast<uint8_t>(text[i]);
        if (IsControl(byte)) {
            out += '^';
            // Setting bit 0x40 gives the caret letter: 0x01 becomes ^A and 0x1B becomes ^[, the
            // two columns GlyphAt counts.
            out += byte == 0x7F ? '?' : static_cast<char>(byte | 0x40);
        } else if (byte < 0x80 || (!utf8 && byte >= 0xA0)) {
            out += static_cast<char>(byte);
        } else if (!utf8) {
            out += '?';   // a C1 control would act
        } else if (g.replaced) {
            out += "\xEF\xBF\xBD";
        } else {
            out.append(text.substr(i, g.length));
        }
        i += g.length;
    }
}

int DrawnWidth(std::string_view text, bool utf8) {
    int width = 0;
    for (size_t i = 0; i < text.size();) {
        const Glyph g = GlyphAt(text, i, utf8);
        width += g.width;
        i += g.length;
    }
    return width;
}

Place PlaceOf(std::string_view text, size_t at, bool utf8, int promptWidth, int width) {
    // A glyph can take two columns, so a narrower screen counts as two; this also keeps the
    // division below from meeting a zero.
    width = std::max(width, 2);
    Place p{promptWidth / width, promptWidth % width};
    for (size_t i = 0; i < at;) {
        const Glyph g = GlyphAt(text, i, utf8);
        // At width 80 and column 79, a two-column glyph moves whole to the next row and ends at
        // column 2.
        if (p.col + g.width > width) {   // it does not fit: the next row
            ++p.row;
            p.col = 0;
        }
        p.col += g.width;
        if (p.col >= width) {
            ++p.row;
            p.col = 0;
        }
        i += g.length;
    }
    // A wide character that would not fit where the cursor stands starts on the next row.
    if (at < text.size() && p.col + GlyphAt(text, at, utf8).width > width) {
        ++p.row;
        p.col = 0;
    }
    return p;
}

void EditLine::assign(std::string text) {
    text_ = std::move(text);
    cursor_ = text_.size();
}

size_t EditLine::previous(size_t at) const {
    // Characters are read from the start: a byte before `at` may be a continuation of an earlier
    // lead byte, or a character of its own.
    size_t start = 0;
    for (size_t i = 0; i < at; i = next(i)) start = i;
    return start;
}

void EditLine::insert(std::string_view bytes) {
    text_.insert(cursor_, bytes);
    cursor_ += bytes.size();
}

void EditLine::left() {
    if (cursor_ > 0) cursor_ = previous(cursor_);
}

void EditLine::right() {
    if (cursor_ < text_.size()) cursor_ = next(cursor_);
}

// Blanks are single bytes and can be passed one at a time; other characters go through previous,
// so the cursor never lands inside one.
void EditLine::wordLeft() {
    while (cursor_ > 0 && IsBlank(text_[cursor_ - 1])) --cursor_;
    while (cursor_ > 0 && !IsBlank(text_[cursor_ - 1])) cursor_ = previous(cursor_);
}

void EditLine::wordRight() {
    while (cursor_ < text_.size() && IsBlank(text_[cursor_])) ++cursor_;
    while (cursor_ < text_.size() && !IsBlank(text_[cursor_])) cursor_ = next(cursor_);
}

void EditLine::deleteBack() {
    if (cursor_ == 0) return;
    const size_t from = previous(cursor_);
    text_.erase(from, cursor_ - from);
    cursor_ = from;
}

void EditLine::deleteForward() {
    if (cursor_ < text_.size()) text_.erase(cursor_, next(cursor_) - cursor_);
}

void EditLine::kill(size_t from, size_t to) {
    // An empty range leaves killed_ alone, so a kill at the edge of the line keeps the earlier
    // text for yank.
    if (from == to) return;
    killed_ = text_.substr(from, to - from);
    text_.erase(from, to - from);
    cursor_ = from;
}

void EditLine::killToEnd() { kill(cursor_, text_.size()); }
void EditLine::killToStart() { kill(0, cursor_); }

void EditLine::killWordBack() {
    const size_t to = cursor_;
    wordLeft();
    kill(cursor_, to);
}

void EditLine::killWordForward() {
    const size_t from = cursor_;
    // The move only finds the end of the range; kill then puts the cursor back at its start.
    wordRight();
    kill(from, cursor_);
}

void EditLine::yank() { insert(killed_); }

// The two characters before the cursor change places (at the end of the line) or the one before
// and the one under it, and the cursor goes past both.
void EditLine::transpose() {
    if (cursor_ == 0 || text_.size() < 2) return;
    if (cursor_ == text_.size()) cursor_ = previous(cursor_);
    // A line of one multi-byte character passes the size test above, but then first equals second,
    // a is empty and the text stays as it was.
    const size_t first = previous(cursor_), second = cursor_, after = next(cursor_);
    const std::string a = text_.substr(first, second - first), b = text_.substr(second, after - second);
    text_.replace(first, after - first, b + a);
    cursor_ = after;
}

LineHistory::Added LineHistory::add(const std::string& line) {
    // Only the newest line counts as a repeat: a, b, a keeps all three.
    if (line.empty() || line.size() > kLongest || (!lines_.empty() && lines_.back() == line)) return Added::No;
    const bool full = lines_.size() == capacity_;
    if (full) lines_.erase(lines_.begin());
    lines_.push_back(line);
    return full ? Added::DroppingTheOldest : Added::Yes;
}

size_t LineHistory::searchBack(std::string_view text, size_t before) const {
    // The bound is exclusive, so passing the last hit goes on to older lines. No match gives
    // lines_.size(), which is no valid index.
    for (size_t i = std::min(before, lines_.size()); i-- > 0;)
        if (lines_[i].find(text) != std::string::npos) return i;
    return lines_.size();
}

Completion Complete(std::string_view text, size_t cursor, const std::vector<std::string>& words) {
    Completion c;
    size_t start = cursor;
    while (start > 0 && !IsBlank(text[start - 1])) --start;
    c.wordStart = start;
    const std::string_view typed = text.substr(start, cursor - start);
    if (typed.empty() || InsideQuotes(text, cursor)) return c;

    std::vector<const std::string*> matches;
    for (const std::string& w : words)
        if (w.size() >= typed.size() && SameIgnoringCase(std::string_view(w).substr(0, typed.size()), typed))
            matches.push_back(&w);
    if (matches.empty()) return c;
    if (matches.size() == 1) {
        c.replacement = *matches[0];
        if (c.replacement.back() != ':') c.replacement += ' ';
        return c;
    }
    size_t shared = matches[0]->size();
    for (const std::string* m : matches)
        while (shared > 0 && !SameIgnoringCase(std::string_view(*m).substr(0, shared),
                                               std::string_view(*matches[0]).substr(0, shared)))
            --shared;
    // Typing co with COS and COSH known gives COS and lists both. Typing cos adds nothing shared,
    // so the replacement stays empty and only the list is filled.
    if (shared > typed.size()) c.replacement = matches[0]->substr(0, shared);
    for (const std::string* m : matches) c.listed.push_back(*m);
    return c;
}

}  // namespace zuq::console
