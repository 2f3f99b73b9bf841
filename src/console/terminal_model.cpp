#include "console/terminal_model.h"

#include <algorithm>
#include <cstdlib>
#include <cwchar>

namespace zuq::console {

void CursorModel::setScreen(int cols, int rows) {
    if (cols == cols_ && rows == rows_) return;
    cols_ = cols;
    rows_ = rows;
    known_ = false;   // a resized terminal may have moved its cursor, or re-wrapped its rows
}

void CursorModel::set(int col, int row) {
    col_ = std::clamp(col, 0, std::max(cols_ - 1, 0));
    row_ = std::clamp(row, 0, std::max(rows_ - 1, 0));
    wrap_ = false;
    known_ = true;
}

void CursorModel::advance(int width) {
    if (wrap_ || col_ + width > cols_) {
        lineFeed();
        col_ = 0;
    }
    col_ += width;
    wrap_ = col_ >= cols_;
    if (wrap_) col_ = cols_ - 1;
}

void CursorModel::lineFeed() {
    row_ = std::min(row_ + 1, rows_ - 1);   // the bottom row scrolls
    wrap_ = false;
}

int CursorModel::parameter(int index, int otherwise) const {
    size_t at = 0;
    for (int i = 0; i < index; ++i) {
        at = params_.find(';', at);
        if (at == std::string::npos) return otherwise;
        ++at;
    }
    const int n = std::atoi(params_.c_str() + at);
    return n > 0 ? n : otherwise;
}

void CursorModel::sequenceEnds(char final) {
    const bool priv = !params_.empty() && (params_[0] == '?' || params_[0] == '>' || params_[0] == '<' || params_[0] == '=');
    const int n = parameter(0, 1);
    switch (priv ? 'P' : final) {
    case 'A': row_ = std::max(row_ - n, 0); break;
    case 'B': row_ = std::min(row_ + n, rows_ - 1); break;
    case 'C': col_ = std::min(col_ + n, cols_ - 1); break;
    case 'D': col_ = std::max(col_ - n, 0); break;
    case 'G': col_ = std::min(n, cols_) - 1; break;
    case 'H':
    case 'f':   // an absolute move: known from here on
        set(parameter(1, 1) - 1, n - 1);
        return;
    case 'J': case 'K': case 'm': case 'n': case 'q': case 't':
        return;   // erase, colours, reports, cursor shape, window: the cursor stays
    case 'P':
        // Private modes: the cursor's visibility, bracketed paste and blinking leave it alone.
        if (final == 'h' || final == 'l') {
            const int mode = std::atoi(params_.c_str() + 1);
            if (mode == 25 || mode == 2004 || mode == 12) return;
        }
        known_ = false;
        return;
    default:
        known_ = false;
        return;
    }
    wrap_ = false;
}

void CursorModel::follow(const char* bytes, size_t n, bool utf8) {
    for (size_t i = 0; i < n; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (state_ == State::Escape) {
            state_ = b == '[' ? State::Csi : State::Ground;
            params_.clear();
            if (b != '[') known_ = false;   // not a sequence that is followed
            continue;
        }
        if (state_ == State::Csi) {
            if (b >= 0x40 && b <= 0x7E) {
                state_ = State::Ground;
                sequenceEnds(static_cast<char>(b));
            } else if (b == 0x1B) {
                state_ = State::Escape;
            } else if (params_.size() < 32) {
                params_ += static_cast<char>(b);
            }
            continue;
        }
        if (b == 0x1B) {
            state_ = State::Escape;
            needed_ = 0;
            continue;
        }
        if (!known_ || cols_ <= 0) continue;
        if (b < 0x20) {
            switch (b) {
            case '\r': col_ = 0; wrap_ = false; break;
            case '\n': lineFeed(); col_ = 0; break;   // the terminal's output turns LF into CR LF
            case '\b': col_ = std::max(col_ - 1, 0); wrap_ = false; break;
            case '\t': col_ = std::min((col_ / 8 + 1) * 8, cols_ - 1); wrap_ = false; break;
            default: break;   // bells and the like do not move it
            }
            continue;
        }
        if (b == 0x7F) continue;
        if (!utf8 || b < 0x80) {
            advance(1);
            continue;
        }
        // UTF-8: a character's width is known once its last byte is in.
        if (b >= 0xC0) {
            needed_ = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
            pending_ = b & (b >= 0xF0 ? 0x07 : b >= 0xE0 ? 0x0F : 0x1F);
            continue;
        }
        if (needed_ == 0) {   // a stray continuation byte: the terminal shows U+FFFD
            advance(1);
            continue;
        }
        pending_ = pending_ << 6 | (b & 0x3F);
        if (--needed_ == 0) {
            const int width = ::wcwidth(static_cast<wchar_t>(pending_));
            if (width > 0) advance(width);
            else if (width < 0) advance(1);
        }
    }
}

bool ReportMatcher::take(char byte, std::string& kept) {
    held_ += byte;
    // ESC [ digits ; digits R, read so far.
    size_t i = 0;
    bool whole = false, prefix = held_[i++] == '\x1b';
    if (prefix && i < held_.size()) prefix = held_[i++] == '[';
    for (int part = 0; prefix && part < 2 && i < held_.size(); ++part) {
        const size_t digits = i;
        while (i < held_.size() && held_[i] >= '0' && held_[i] <= '9' && i - digits < 5) ++i;
        if (i == held_.size()) break;
        const char after = held_[i++];
        prefix = i - 1 > digits && after == (part == 0 ? ';' : 'R');
        whole = prefix && part == 1;
    }
    if (whole) {
        row_ = std::atoi(held_.c_str() + 2);
        col_ = std::atoi(held_.c_str() + held_.find(';') + 1);
        held_.clear();
        return true;
    }
    if (prefix) return false;
    // Not a report after all: what was held is input, but this byte may start one.
    held_.pop_back();
    kept += held_;
    held_.clear();
    if (byte == '\x1b') held_ = byte;
    else kept += byte;
    return false;
}

void ReportMatcher::giveUp(std::string& kept) {
    kept += held_;
    held_.clear();
}

}  // namespace zuq::console
