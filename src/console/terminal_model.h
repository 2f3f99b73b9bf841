// What a terminal makes of the bytes zuq sends it, followed without asking it: where its cursor
// stands (once that has been known), and the cursor-position report picked out of what it sends
// back. Pure logic, shared by the Linux console's parts.
#pragma once

#include <cstddef>
#include <string>

namespace zuq::console {

// The cursor of a VT-compatible terminal: printable characters advance it (a character written in
// the last column leaves it there until the next one wraps), CR, LF (as CR LF), BS and TAB move it,
// and of the escape sequences the cursor moves are followed. A sequence whose effect on the cursor
// is not known makes the position unknown, until a report or an absolute move makes it known again.
class CursorModel {
public:
    void setScreen(int cols, int rows);
    void set(int col, int row);   // from a report
    void forget() { known_ = false; }
    bool known() const { return known_ && cols_ > 0; }
    int col() const { return col_; }
    int row() const { return row_; }
    bool pendingWrap() const { return wrap_; }

    void follow(const char* bytes, size_t n, bool utf8);

private:
    void advance(int width);
    void lineFeed();
    void sequenceEnds(char final);
    int parameter(int index, int otherwise) const;

    bool known_ = false, wrap_ = false;
    int cols_ = 0, rows_ = 0, col_ = 0, row_ = 0;
    enum class State : unsigned char { Ground, Escape, Csi } state_ = State::Ground;
    std::string params_;    // of the CSI sequence being read
    char32_t pending_ = 0;  // a UTF-8 character being read, and how many bytes it still needs
    int needed_ = 0;
};

// The terminal's answer to ESC [ 6 n is ESC [ row ; column R. Only that whole form is the answer;
// every other byte is kept, in order, for whoever reads the keyboard.
class ReportMatcher {
public:
    // Takes one byte; true when it completes a report (row() and col() hold it, 1-based). Bytes that
    // turn out not to belong to one are appended to `kept`.
    bool take(char byte, std::string& kept);
    // The wait is over: what was held as the start of a report is kept.
    void giveUp(std::string& kept);
    int row() const { return row_; }
    int col() const { return col_; }

private:
    std::string held_;
    int row_ = 0, col_ = 0;
};

}  // namespace zuq::console
