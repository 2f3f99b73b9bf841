// The checks the terminal tests share: a prompt shown, a line typed and its output awaited, a text
// awaited; each failure shows the screen.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "terminal.h"

namespace zuq::test {

inline ::testing::AssertionResult Started(Terminal& t, int timeoutMs = 5000) {
    if (t.waitFor("ZUQ: ", timeoutMs)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no prompt:\n" << t.screen();
}

inline ::testing::AssertionResult Shows(Terminal& t, const std::string& text, int timeoutMs = 5000) {
    if (t.waitFor(text, timeoutMs)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the screen never showed [" << text << "]:\n" << t.screen();
}

// Types a line and waits for `until`: text that only the line's own output brings, never its
// echo or the screen before it.
inline ::testing::AssertionResult Enter(Terminal& t, const std::string& line, const std::string& until,
                                        int timeoutMs = 5000) {
    t.type(line + "\r");
    if (t.waitFor(until, timeoutMs)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "after [" << line << "] the screen never showed [" << until << "]:\n"
                                         << t.screen();
}

}  // namespace zuq::test
