// The line editor's history kept across sessions, in a file of the user's (history_file_posix.cpp).
#pragma once

#include <string>

#include "console/edit_line.h"

namespace zuq::console {

// Where the history is kept; empty when there is nowhere (no absolute XDG_STATE_HOME or HOME).
std::string HistoryPath();

class HistoryFile {
public:
    // Reads the history from the file into `history` (making its directory where needed).
    void load(LineHistory& history);
    // The newest line of `history` was just added; with the oldest dropped to make room the file is
    // written anew, else the line is appended.
    void added(const LineHistory& history, bool oldestDropped);

private:
    void rewrite(const LineHistory& history);
    std::string path_;   // empty: no history file
};

}  // namespace zuq::console
