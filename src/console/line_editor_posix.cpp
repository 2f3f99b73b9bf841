// The line editor at a Linux terminal: Emacs keys, the session's earlier lines, Ctrl-R, Tab and
// bracketed paste, drawn with a few VT sequences (up, right, erase below).
//
// Keys are read through the shared keyboard queue, one batch at a time, and the line is drawn once
// the batch is used up, so a large paste costs one drawing. The whole line is drawn from the
// prompt's row each time: relative moves only, so the drawing needs no absolute position, and the
// cursor model follows it like any other output.
#include "console/console_host.h"
#include "console/edit_line.h"
#include "console/history_file.h"
#include "console/line_editor.h"
#include "console/posix_terminal.h"

#include <algorithm>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace zuq::console {
namespace {

// What a key does.
enum class Action : uint8_t {
    Ignore, Insert, Accept, DeleteOrEnd, Left, Right, Home, End, WordLeft, WordRight, DeleteBack,
    DeleteForward, KillToEnd, KillToStart, KillWordBack, KillWordForward, Yank, Transpose, Older,
    Newer, Search, Complete, ClearScreen, Abort, PasteStarts, PasteEnds,
};

// The control keys, as Emacs binds them. Ctrl-C, Ctrl-Z and Ctrl-\ are the terminal's signals.
constexpr Action kControlKeys[32] = {
    Action::Ignore,     Action::Home,        Action::Left,     Action::Ignore,       // @ A B C
    Action::DeleteOrEnd, Action::End,        Action::Right,    Action::Abort,        // D E F G
    Action::DeleteBack, Action::Complete,    Action::Accept,   Action::KillToEnd,    // H I J K
    Action::ClearScreen, Action::Accept,     Action::Newer,    Action::Ignore,       // L M N O
    Action::Older,      Action::Ignore,      Action::Search,   Action::Ignore,       // P Q R S
    Action::Transpose,  Action::KillToStart, Action::Ignore,   Action::KillWordBack, // T U V W
    Action::Ignore,     Action::Yank,        Action::Ignore,   Action::Ignore,       // X Y Z [
    Action::Ignore,     Action::Ignore,      Action::Ignore,   Action::Ignore,       // \ ] ^ _
};

// The keys that arrive as CSI sequences: ESC [ parameters final.
struct SequenceKey {
    const char* sequence;   // parameters and final
    Action action;
};
constexpr SequenceKey kSequenceKeys[] = {
    {"A", Action::Older},        {"B", Action::Newer},         {"C", Action::Right},
    {"D", Action::Left},         {"H", Action::Home},          {"F", Action::End},
    {"1~", Action::Home},        {"7~", Action::Home},         {"4~", Action::End},
    {"8~", Action::End},         {"3~", Action::DeleteForward}, {"1;5C", Action::WordRight},
    {"1;3C", Action::WordRight}, {"1;5D", Action::WordLeft},   {"1;3D", Action::WordLeft},
    {"200~", Action::PasteStarts}, {"201~", Action::PasteEnds},
};

// After ESC: O and a letter (the keypad's cursor keys), or a letter with Meta.
struct MetaKey {
    char key;
    Action action;
};
constexpr MetaKey kMetaKeys[] = {
    {'b', Action::WordLeft}, {'f', Action::WordRight}, {'d', Action::KillWordForward},
    {'\x7f', Action::KillWordBack}, {'\b', Action::KillWordBack},
};
constexpr MetaKey kKeypadKeys[] = {
    {'A', Action::Older}, {'B', Action::Newer}, {'C', Action::Right},
    {'D', Action::Left},  {'H', Action::Home},  {'F', Action::End},
};

// The rest of a sequence comes with its ESC; a lone Escape key is given up on after this.
constexpr int kSequenceWaitMs = 50;

struct Session {
    LineHistory history;
    HistoryFile file;
    bool loaded = false;
    std::vector<std::string> words;   // made at the first Tab
    std::vector<std::string> (*makeWords)() = nullptr;
    bool inPaste = false;   // a bracketed paste goes on across the lines it holds
    bool pastedCr = false;  // a pasted CR LF ends one line, not two
};
Session gSession;

void AppendMove(std::string& out, int n, char direction) {
    if (n <= 0) return;
    out += "\x1b[";
    out += std::to_string(n);
    out += direction;
}

class Editor {
public:
    Editor(std::string_view prompt, bool utf8) : line_(utf8), prompt_(prompt) {
        historyAt_ = gSession.history.size();
        resizesSeen_ = Resizes();
        if (!WindowSize(cols_, rows_)) cols_ = 80, rows_ = 25;
    }

    // False at the end of input.
    bool run(std::string& text) {
        EnterEditorModes();
        NoteBracketedPaste(true);
        refresh(true);
        while (!accepted_) {
            int key = next(-1);
            if (key == kInputEnded) {
                if (line_.text().empty()) return finish(false);
                break;   // the last line, without its line end
            }
            act(key);
            if (!accepted_ && !TypedWaiting()) refresh();
        }
        if (ended_) return finish(false);
        text = line_.text();
        const LineHistory::Added added = gSession.history.add(text);
        if (added != LineHistory::Added::No)
            gSession.file.added(gSession.history, added == LineHistory::Added::DroppingTheOldest);
        return finish(true);
    }

private:
    // A byte from the keyboard; signals that came meanwhile are acted on first.
    int next(int timeoutMs) {
        for (;;) {
            const int key = ReadTyped(timeoutMs);
            if (key != kInterrupted) return key;
            actOnSignals();
        }
    }

    void actOnSignals() {
        if (ReapplyTerminalIfContinued()) {   // the shell has had the terminal: draw anew below
            NoteBracketedPaste(true);
            refresh(true);
        }
        if (Resizes() != resizesSeen_) {
            resizesSeen_ = Resizes();
            resized();
        }
    }

    // The terminal may have re-wrapped the rows drawn (most do when they get narrower or wider) or
    // kept them: where the cursor now stands tells which, and so how far up the prompt is.
    void resized() {
        const int oldCols = cols_;
        if (!WindowSize(cols_, rows_)) return;
        const int promptWidth = DrawnWidth(shownPrompt(), line_.utf8());
        const Place kept = PlaceOf(line_.text(), line_.cursor(), line_.utf8(), promptWidth, oldCols);
        const Place rewrapped = PlaceOf(line_.text(), line_.cursor(), line_.utf8(), promptWidth, cols_);
        int up = std::min(cursorRow_, rewrapped.row);   // never above the prompt
        int col = 0, row = 0;
        if (CursorPosition(col, row)) {
            const int keptCol = std::min(kept.col, cols_ - 1);
            if (col == rewrapped.col && col != keptCol) up = rewrapped.row;
            else if (col == keptCol && col != rewrapped.col) up = cursorRow_;
            up = std::min(up, row);
        }
        std::string out;
        AppendMove(out, up, 'A');
        out += "\r\x1b[J";
        WriteRaw(out);
        refresh(true);
    }

    std::string shownPrompt() const {
        return searching_ ? "(buscar)'" + search_ + "': " : prompt_;
    }

    // Draws the prompt and the line from the prompt's row (`fresh`: the cursor is already there).
    void refresh(bool fresh = false) {
        const bool utf8 = line_.utf8();
        const std::string prompt = shownPrompt();
        const int promptWidth = DrawnWidth(prompt, utf8);
        const std::string& text = line_.text();
        std::string out;
        if (!fresh) AppendMove(out, cursorRow_, 'A');
        out += '\r';
        AppendDrawn(out, prompt, 0, prompt.size(), utf8);
        AppendDrawn(out, text, 0, text.size(), utf8);
        const Place end = PlaceOf(text, text.size(), utf8, promptWidth, cols_);
        if (end.col == 0 && end.row > 0) out += "\r\n";   // after a full last row
        // What an earlier drawing left beyond this one is erased; a fresh prompt erases nothing, so
        // that the colours the screen was cleared in stay.
        if (!fresh && (end.row < drawnEnd_.row || (end.row == drawnEnd_.row && end.col < drawnEnd_.col)))
            out += "\x1b[J";
        drawnEnd_ = end;
        const Place at = PlaceOf(text, line_.cursor(), utf8, promptWidth, cols_);
        const int up = std::min(end.row - at.row, rows_ - 1);   // not above the screen's top
        AppendMove(out, up, 'A');
        out += '\r';
        AppendMove(out, at.col, 'C');
        cursorRow_ = end.row - up;
        WriteRaw(out);
        FlushPending();
    }

    bool finish(bool accepted) {
        line_.end();
        refresh();
        const Place end = drawnEnd_;   // the line's end, as the drawing left it
        if (accepted && !(end.col == 0 && end.row > 0)) WriteRaw("\r\n");
        NoteBracketedPaste(false);
        FlushPending();
        return accepted;
    }

    Action decode(int key) {
        if (key == 0x1B) return decodeEscape();
        if (gSession.inPaste) {
            if (key == '\r' || key == '\n') return Action::Accept;
            return Action::Insert;   // tabs and control characters too, as pasted
        }
        if (key < 0x20) return kControlKeys[key];
        if (key == 0x7F) return Action::DeleteBack;
        return Action::Insert;
    }

    Action decodeEscape() {
        const int first = next(kSequenceWaitMs);
        if (first < 0) return Action::Ignore;
        if (first == '[') {
            std::string sequence;
            for (;;) {
                const int c = next(kSequenceWaitMs);
                if (c < 0 || sequence.size() > 16) return Action::Ignore;
                sequence += static_cast<char>(c);
                if (c >= 0x40 && c <= 0x7E) break;
            }
            for (const SequenceKey& k : kSequenceKeys)
                if (sequence == k.sequence) return gSession.inPaste && k.action != Action::PasteEnds ? Action::Ignore : k.action;
            return Action::Ignore;   // an unknown key, or a late report: never part of the line
        }
        if (gSession.inPaste) return Action::Ignore;
        const std::span<const MetaKey> table = first == 'O' ? std::span<const MetaKey>(kKeypadKeys)
                                                            : std::span<const MetaKey>(kMetaKeys);
        const int key = first == 'O' ? next(kSequenceWaitMs) : first;
        for (const MetaKey& k : table)
            if (k.key == key) return k.action;
        return Action::Ignore;
    }

    void act(int key) {
        if (gSession.pastedCr) {
            gSession.pastedCr = false;
            if (key == '\n') return;
        }
        const Action action = decode(key);
        if (searching_ && searchKey(action, key)) return;
        switch (action) {
        case Action::Ignore: break;
        case Action::Insert: line_.insert(std::string(1, static_cast<char>(key))); break;
        case Action::Accept:
            accepted_ = true;
            gSession.pastedCr = gSession.inPaste && key == '\r';
            break;
        case Action::DeleteOrEnd:
            if (line_.text().empty()) {
                endOfInput();
            } else {
                line_.deleteForward();
            }
            break;
        case Action::Left: line_.left(); break;
        case Action::Right: line_.right(); break;
        case Action::Home: line_.home(); break;
        case Action::End: line_.end(); break;
        case Action::WordLeft: line_.wordLeft(); break;
        case Action::WordRight: line_.wordRight(); break;
        case Action::DeleteBack: line_.deleteBack(); break;
        case Action::DeleteForward: line_.deleteForward(); break;
        case Action::KillToEnd: line_.killToEnd(); break;
        case Action::KillToStart: line_.killToStart(); break;
        case Action::KillWordBack: line_.killWordBack(); break;
        case Action::KillWordForward: line_.killWordForward(); break;
        case Action::Yank: line_.yank(); break;
        case Action::Transpose: line_.transpose(); break;
        case Action::Older: recall(-1); break;
        case Action::Newer: recall(+1); break;
        case Action::Search: startSearch(); break;
        case Action::Complete: complete(); break;
        case Action::ClearScreen: clearScreen(); break;
        case Action::Abort: break;
        case Action::PasteStarts: gSession.inPaste = true; break;
        case Action::PasteEnds: gSession.inPaste = false; break;
        }
    }

    // Ctrl-D on an empty line: the end of input.
    void endOfInput() { ended_ = true; accepted_ = true; }

    void recall(int step) {
        const size_t size = gSession.history.size();
        if (step < 0 && historyAt_ == 0) return;
        if (step > 0 && historyAt_ >= size) return;
        if (historyAt_ == size) saved_ = line_.text();
        historyAt_ = static_cast<size_t>(static_cast<long>(historyAt_) + step);
        line_.assign(historyAt_ == size ? saved_ : gSession.history.at(historyAt_));
    }

    // Ctrl-R: the newest earlier line holding what is typed; Ctrl-R again, the one before it.
    void startSearch() {
        searching_ = true;
        search_.clear();
        before_ = line_.text();
        found_ = gSession.history.size();
    }

    void findBack(size_t before) {
        const size_t i = gSession.history.searchBack(search_, before);
        if (i == gSession.history.size()) return;   // nothing older: the last match stays
        found_ = i;
        line_.assign(gSession.history.at(i));
        const size_t at = line_.text().find(search_);
        line_.home();
        while (line_.cursor() < at) line_.right();
    }

    // A key while searching; false when it ends the search and is then taken as usual.
    bool searchKey(Action action, int key) {
        switch (action) {
        case Action::Insert:
            search_ += static_cast<char>(key);
            findBack(std::min(found_ + 1, gSession.history.size()));
            return true;
        case Action::Search: findBack(found_); return true;
        case Action::DeleteBack:
            if (!search_.empty()) search_.pop_back();
            findBack(gSession.history.size());
            return true;
        case Action::Abort:
            searching_ = false;
            line_.assign(before_);
            return true;
        default:
            searching_ = false;   // the line found stays, and the key acts on it
            return false;
        }
    }

    void complete() {
        if (gSession.makeWords) gSession.words = std::exchange(gSession.makeWords, nullptr)();
        const Completion c = Complete(line_.text(), line_.cursor(), gSession.words);
        if (!c.replacement.empty()) {
            while (line_.cursor() > c.wordStart) line_.deleteBack();
            line_.insert(c.replacement);
        }
        if (c.listed.empty()) return;
        // The matches below the line, then the line again under them.
        const size_t cursor = line_.cursor();
        line_.end();
        refresh();
        std::string out = "\r\n";
        for (const std::string& w : c.listed) out += w + "  ";
        out += "\r\n";
        WriteRaw(out);
        while (line_.cursor() > cursor) line_.left();
        refresh(true);
    }

    void clearScreen() {
        WriteRaw("\x1b[H\x1b[2J");
        refresh(true);
    }

    EditLine line_;
    std::string prompt_;
    int cols_ = 80, rows_ = 25;
    int cursorRow_ = 0;   // rows the terminal's cursor stands below the prompt's first row
    Place drawnEnd_;      // where the last drawing ended
    unsigned resizesSeen_ = 0;
    size_t historyAt_ = 0;
    std::string saved_;   // the line being typed, while earlier ones are shown
    bool searching_ = false;
    std::string search_, before_;
    size_t found_ = 0;
    bool accepted_ = false, ended_ = false;
};

}  // namespace

void SetCompletions(std::vector<std::string> (*make)()) {
    gSession.words.clear();
    gSession.makeWords = make;
}

bool ReadEditedLine(std::string_view prompt, std::string& line) {
    if (!gSession.loaded) {
        gSession.loaded = true;
        gSession.file.load(gSession.history);
    }
    Editor editor(prompt, Utf8Locale());
    return editor.run(line);
}

}  // namespace zuq::console
