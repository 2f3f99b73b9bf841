// The line being edited at a terminal, apart from any terminal: its bytes and cursor, the edits
// keys make, where each character lands on a screen of a given width, the session's earlier lines
// and the completion of keywords.
//
// Characters are UTF-8 sequences under a UTF-8 locale (a byte that belongs to none is a character
// of its own, kept as it is) and single bytes under any other, so that the line that comes back
// holds exactly the bytes typed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zuq::console {

// One character of a line: its bytes and how it is drawn.
struct Glyph {
    size_t length;   // bytes in the line
    int width;       // columns on the screen
    bool replaced = false;   // under UTF-8, no character to show: drawn as U+FFFD
};
Glyph GlyphAt(std::string_view text, size_t at, bool utf8);
// Appends what the terminal is sent to draw the characters of text[from, to): a control
// character as ^X, a byte that is no character as U+FFFD (or '?').
void AppendDrawn(std::string& out, std::string_view text, size_t from, size_t to, bool utf8);
int DrawnWidth(std::string_view text, bool utf8);

// A place on the screen, counted from the row the prompt starts on.
struct Place {
    int row = 0, col = 0;
};
// Where the character at `at` starts when the prompt takes `promptWidth` columns of a screen
// `width` columns wide; at the end of the text, where the cursor stands after it. A character
// that does not fit at the end of a row starts the next one; after a full row the cursor stands
// at the start of the next.
Place PlaceOf(std::string_view text, size_t at, bool utf8, int promptWidth, int width);

class EditLine {
public:
    explicit EditLine(bool utf8) : utf8_(utf8) {}

    const std::string& text() const { return text_; }
    size_t cursor() const { return cursor_; }
    bool utf8() const { return utf8_; }
    void assign(std::string text);   // the cursor at its end

    void insert(std::string_view bytes);
    void left();
    void right();
    void home() { cursor_ = 0; }
    void end() { cursor_ = text_.size(); }
    void wordLeft();
    void wordRight();
    void deleteBack();
    void deleteForward();
    void killToEnd();
    void killToStart();
    void killWordBack();
    void killWordForward();
    void yank();
    void transpose();

private:
    size_t previous(size_t at) const;   // the start of the character before `at`
    size_t next(size_t at) const { return at + GlyphAt(text_, at, utf8_).length; }
    void kill(size_t from, size_t to);

    bool utf8_;
    std::string text_;
    size_t cursor_ = 0;
    std::string killed_;
};

// The session's earlier lines, oldest first, at most `capacity`; a line equal to the one before is
// not added again, nor one longer than kLongest (a paste of megabytes is not kept for recall).
class LineHistory {
public:
    static constexpr size_t kLongest = 64 * 1024;
    explicit LineHistory(size_t capacity = 1000) : capacity_(capacity) {}
    enum class Added { No, Yes, DroppingTheOldest };
    Added add(const std::string& line);
    size_t size() const { return lines_.size(); }
    const std::string& at(size_t i) const { return lines_[i]; }
    // The newest line before `before` that contains `text`, or size() when none does.
    size_t searchBack(std::string_view text, size_t before) const;

private:
    size_t capacity_;
    std::vector<std::string> lines_;
};

// Tab: the word before the cursor completed from `words` (matched without regard to case). One
// match replaces the word with its spelling, a blank after it unless it ends in ':'; several are
// extended to what they share, and listed. Nothing inside quotes.
struct Completion {
    size_t wordStart = 0;            // the word replaced: [wordStart, cursor)
    std::string replacement;         // empty: the word stays as typed
    std::vector<std::string> listed; // several matches, to be shown
};
Completion Complete(std::string_view text, size_t cursor, const std::vector<std::string>& words);

}  // namespace zuq::console
