// The line editor's history kept across sessions, in $XDG_STATE_HOME/zuq/history (by default
// ~/.local/state/zuq/history): one line each, the newest last, as many as the history holds. Each
// line goes in before the next prompt, so a session that is killed loses none. A history that
// cannot be read or written is simply not kept: it never stops the calculator.
#include "console/history_file.h"

#include "console/posix_terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace zuq::console {
namespace {

// The directories of `path` that are missing are made, readable by their owner only.
bool MakeDirectories(const std::string& path) {
    for (size_t slash = path.find('/', 1); ; slash = path.find('/', slash + 1)) {
        const std::string dir = path.substr(0, slash);
        if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) return true;
    }
}

}  // namespace

// XDG_STATE_HOME counts only when it is an absolute path; a relative one is ignored, as every
// XDG-aware program ignores it.
std::string HistoryPath() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/') return std::string(state) + "/zuq/history";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.local/state/zuq/history";
    return {};
}

void HistoryFile::load(LineHistory& history) {
    path_ = HistoryPath();
    if (path_.empty() || !MakeDirectories(path_.substr(0, path_.rfind('/')))) {
        path_.clear();
        return;
    }
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;   // none yet
    std::string bytes;
    char piece[65536];
    for (ssize_t r; (r = ::read(fd, piece, sizeof piece)) != 0;) {
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) break;
        bytes.append(piece, static_cast<size_t>(r));
    }
    ::close(fd);
    size_t lines = 0;
    for (size_t at = 0; at < bytes.size();) {
        size_t end = bytes.find('\n', at);
        if (end == std::string::npos) end = bytes.size();
        history.add(bytes.substr(at, end - at));
        ++lines;
        at = end + 1;
    }
    if (lines != history.size()) rewrite(history);   // longer than the history holds, or repeats
}

void HistoryFile::added(const LineHistory& history, bool oldestDropped) {
    if (path_.empty() || history.size() == 0) return;
    if (oldestDropped) return rewrite(history);
    const int fd = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    const std::string last = history.at(history.size() - 1) + "\n";
    WriteAll(fd, last.data(), last.size());
    ::close(fd);
}

// The whole file anew, then put in the old one's place, so that no moment leaves it half written.
void HistoryFile::rewrite(const LineHistory& history) {
    const std::string temporary = path_ + ".new";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    std::string bytes;
    for (size_t i = 0; i < history.size(); ++i) bytes += history.at(i) + "\n";
    const bool written = WriteAll(fd, bytes.data(), bytes.size());
    ::close(fd);
    if (!written || ::rename(temporary.c_str(), path_.c_str()) != 0) ::unlink(temporary.c_str());
}

}  // namespace zuq::console
