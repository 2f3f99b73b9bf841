// Line editing with libedit (BSD licence), in its Emacs mode.
#include "console/console_host.h"
#include "console/line_editor.h"
#include "console/posix_terminal.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include <histedit.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <vector>

namespace zuq::console {
namespace {

EditLine* gEditor = nullptr;
History* gHistory = nullptr;
std::string gPrompt;
std::vector<std::string> gWords;

char* Prompt(EditLine*) { return gPrompt.data(); }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

// Completes the word before the cursor, case-insensitively: one candidate is written out whole;
// several are extended to what they share, and listed.
unsigned char Complete(EditLine* el, int) {
    const LineInfo* info = el_line(el);
    const char* start = info->cursor;
    while (start > info->buffer && start[-1] != ' ' && start[-1] != '\t') --start;
    const std::string_view typed(start, static_cast<size_t>(info->cursor - start));
    if (typed.empty()) return CC_ERROR;

    std::vector<const std::string*> matches;
    for (const std::string& w : gWords)
        if (w.size() >= typed.size() && SameIgnoringCase(std::string_view(w).substr(0, typed.size()), typed))
            matches.push_back(&w);
    if (matches.empty()) return CC_ERROR;

    size_t shared = matches[0]->size();
    for (const std::string* m : matches)
        while (shared > 0 && !SameIgnoringCase(std::string_view(*m).substr(0, shared),
                                               std::string_view(*matches[0]).substr(0, shared)))
            --shared;
    if (shared > typed.size() || matches.size() == 1) {
        // What was typed is replaced by the keyword's own spelling.
        el_deletestr(el, static_cast<int>(typed.size()));
        std::string insert = matches[0]->substr(0, shared);
        if (matches.size() == 1 && insert.back() != ':') insert += ' ';
        el_insertstr(el, insert.c_str());
        if (matches.size() == 1) return CC_REFRESH;
    }
    std::fputc('\n', stdout);
    for (const std::string* m : matches) std::fprintf(stdout, "%s  ", m->c_str());
    std::fputc('\n', stdout);
    return CC_REDISPLAY;
}

// What the signal handlers left for the editor: a continue after a stop (its modes and the line
// come back) or a resize (the line is laid out for the new width).
void ActOnSignals(EditLine* el) {
    bool redraw = false;
    if (ReapplyTerminalIfContinued()) {
        el_set(el, EL_PREP_TERM, 0);   // the modes the shell left become the ones to come back to
        el_set(el, EL_PREP_TERM, 1);
        redraw = true;
    }
    if (TakeResize()) {
        el_resize(el);
        redraw = true;
    }
    if (redraw) el_set(el, EL_REFRESH);
}

// The editor's reads of the terminal: one character, a byte at a time. The wait is where signals
// land, and they are acted on here, outside any handler; the line editor handles none itself.
int ReadCharacter(EditLine* el, wchar_t* out) {
    char bytes[MB_LEN_MAX];
    size_t n = 0;
    for (;;) {
        const ssize_t r = ::read(STDIN_FILENO, bytes + n, 1);
        if (r == 1) {
            ++n;
            std::mbstate_t state{};
            const size_t length = std::mbrtowc(out, bytes, n, &state);
            if (length == static_cast<size_t>(-2) && n < sizeof bytes) continue;   // more of it to come
            if (length == static_cast<size_t>(-1) || length == static_cast<size_t>(-2)) {
                n = 0;
                continue;
            }
            return 1;
        }
        if (r == 0) return 0;
        if (errno == EINTR) {
            ActOnSignals(el);
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            pollfd ready{STDIN_FILENO, POLLIN, 0};
            ::poll(&ready, 1, -1);
        } else {
            return -1;
        }
    }
}

void OpenEditor() {
    gEditor = el_init("zuq", stdin, stdout, stderr);
    gHistory = history_init();
    HistEvent event;
    history(gHistory, &event, H_SETSIZE, 1000);
    el_set(gEditor, EL_HIST, history, gHistory);
    el_set(gEditor, EL_PROMPT, Prompt);
    el_set(gEditor, EL_EDITOR, "emacs");
    el_set(gEditor, EL_GETCFN, ReadCharacter);
    WatchResizes();
    el_set(gEditor, EL_ADDFN, "zuq-complete", "Complete a keyword", Complete);
    el_set(gEditor, EL_BIND, "^I", "zuq-complete", nullptr);
    el_set(gEditor, EL_BIND, "^R", "em-inc-search-prev", nullptr);
}

}  // namespace

void SetCompletions(const std::string* words, size_t count) { gWords.assign(words, words + count); }

bool ReadEditedLine(std::string_view prompt, std::string& line) {
    if (!gEditor) OpenEditor();
    gPrompt.assign(prompt);
    int count = 0;
    EditorOwnsModes(STDIN_FILENO, true);
    const char* text = el_gets(gEditor, &count);
    EditorOwnsModes(STDIN_FILENO, false);
    if (!text || count <= 0) return false;
    line.assign(text, static_cast<size_t>(count));
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (!line.empty()) {
        HistEvent event;
        history(gHistory, &event, H_ENTER, line.c_str());
    }
    return true;
}

}  // namespace zuq::console
