// The keyboard on Linux: standard input when it is the terminal, read in pieces into one queue
// that every reader of the terminal shares, so that nothing typed or pasted is lost or reordered.
#include <errno.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "console/posix_terminal.h"
#include "console/terminal_model.h"

namespace zuq::console {
namespace {

std::string gTyped;
size_t gTypedAt = 0;

long NowMs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

// Waits up to `timeoutMs` (< 0: no limit) for the terminal to have bytes: 1 ready, 0 not, -1 a
// signal came first.
int WaitForBytes(int timeoutMs) {
    pollfd ready{STDIN_FILENO, POLLIN, 0};
    const int r = ::poll(&ready, 1, timeoutMs);
    if (r < 0) return errno == EINTR ? -1 : 1;   // another failure: the read tells it
    return r > 0 ? 1 : 0;
}

// Appends what one read gives: the byte count, 0 at the end of input, -1 for a signal.
ssize_t ReadSome(std::string& into) {
    char piece[4096];
    for (;;) {
        const ssize_t r = ::read(STDIN_FILENO, piece, sizeof piece);
        if (r > 0) {
            into.append(piece, static_cast<size_t>(r));
            return r;
        }
        if (r < 0 && errno == EINTR) return -1;
        if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (WaitForBytes(-1) < 0) return -1;
            continue;
        }
        return 0;   // the end, or a terminal that went away
    }
}

}  // namespace

int ReadTyped(int timeoutMs) {
    if (gTypedAt == gTyped.size()) {
        gTyped.clear();
        gTypedAt = 0;
        if (timeoutMs >= 0) {
            const int ready = WaitForBytes(timeoutMs);
            if (ready < 0) return kInterrupted;
            if (ready == 0) return kNoKey;
        }
        const ssize_t r = ReadSome(gTyped);
        if (r < 0) return kInterrupted;
        if (r == 0) return kInputEnded;
    }
    return static_cast<unsigned char>(gTyped[gTypedAt++]);
}

bool TypedWaiting() { return gTypedAt < gTyped.size() || WaitForBytes(0) > 0; }

bool ReadCursorReport(int& col, int& row, int timeoutMs) {
    ReportMatcher matcher;
    std::string kept, piece;
    const long deadline = NowMs() + timeoutMs;
    bool answered = false;
    while (!answered) {
        const long left = deadline - NowMs();
        if (left <= 0) break;
        const int ready = WaitForBytes(static_cast<int>(left));
        if (ready == 0) break;
        if (ready < 0) continue;   // a signal: the wait goes on
        piece.clear();
        if (ReadSome(piece) == 0) break;
        for (size_t i = 0; i < piece.size(); ++i) {
            if (answered) {
                kept += piece[i];   // typed after the reply
            } else if (matcher.take(piece[i], kept)) {
                answered = true;
                col = matcher.col() - 1;
                row = matcher.row() - 1;
            }
        }
    }
    if (!answered) matcher.giveUp(kept);
    gTyped.append(kept);
    return answered;
}

}  // namespace zuq::console
