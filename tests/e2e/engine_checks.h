// Checks shared by the engine tests: the X display, exact 80-bit values read back from HEX:3,
// values within a tolerance, PRST listings, LASTx in both modes and room for temporaries.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "run_zuq.h"

namespace zuq::test {

inline const std::vector<std::string> kBothModes = {"", "HPSTACK "};
inline const std::string kUndefined = "-1.#UND";

inline std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// The PRST text for rows given from the deepest level to X (eight rows, or four in HP mode).
inline std::string StackListing(const std::vector<std::string>& rows) {
    const char* names = rows.size() == 8 ? "DCBATZYX" : "TZYX";
    std::string s = "\n";
    for (size_t i = 0; i < rows.size(); ++i) s += std::string(1, names[i]) + "=  " + rows[i] + "\n";
    return s;
}

// "[line] [line] ", naming a session's lines in failure messages.
inline std::string Trace(const std::vector<std::string>& lines) {
    std::string t;
    for (const auto& l : lines) t += "[" + l + "] ";
    return t;
}

// Runs `lines` in one session: every line has its reply (the last prompt is followed by none),
// and the replies start with `replies`. The session comes back for further checks.
inline Session ExpectReplies(const std::vector<std::string>& lines, const std::vector<std::string>& replies) {
    SCOPED_TRACE(Trace(lines));
    Session s = RunLines(lines);
    EXPECT_EQ(s.replies.size(), lines.size() + 1);
    if (s.replies.size() != lines.size() + 1) return s;
    for (size_t i = 0; i < replies.size(); ++i) EXPECT_EQ(s.replies[i], replies[i]) << "line " << i;
    return s;
}

// The same, checking the last line's reply alone.
inline Session ExpectLastReply(const std::vector<std::string>& lines, const std::string& last) {
    SCOPED_TRACE(Trace(lines));
    Session s = RunLines(lines);
    EXPECT_EQ(s.replies.size(), lines.size() + 1);
    if (s.replies.size() == lines.size() + 1) EXPECT_EQ(s.replies[lines.size() - 1], last);
    return s;
}

// The values of a PRST text, deepest first.
inline std::vector<std::string> ListedValues(const std::string& listing) {
    std::vector<std::string> values;
    std::istringstream in(listing);
    for (std::string row; std::getline(in, row);)
        if (row.size() > 4 && row[1] == '=') values.push_back(row.substr(4));
    return values;
}

inline void ExpectShown(const std::string& line, const std::string& shown) {
    auto r = RunZuq({line});
    EXPECT_EQ(r.out, shown + "\n") << "line: " << line;
    EXPECT_EQ(r.status, 0) << "line: " << line;
}

// "4000_C90F_DAA2_2168_C235" as the 80-bit value it shows.
inline bool ParseHex3(const std::string& text, long double* value) {
    if (text.size() != 24) return false;
    std::string digits;
    for (size_t i = 0; i < text.size(); ++i) {
        if (i % 5 == 4) {
            if (text[i] != '_') return false;
        } else if (!std::isxdigit(static_cast<unsigned char>(text[i]))) {
            return false;
        } else {
            digits += text[i];
        }
    }
    unsigned char bytes[sizeof(long double)] = {};
    for (int i = 0; i < 10; ++i) bytes[9 - i] = static_cast<unsigned char>(std::stoul(digits.substr(2 * i, 2), nullptr, 16));
    std::memcpy(value, bytes, sizeof bytes);
    return true;
}

inline std::string Describe(long double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.21Lg", v);
    return buf;
}

// The top `count` levels after `line`, X first, each as its HEX:3 text.
inline std::vector<std::string> HexLevels(const std::string& line, int count) {
    std::string probe = line + " HEX:3";
    for (int i = 0; i < count; ++i) probe += " OUTP OUT:32";
    return Words(RunZuq({probe}).out);
}

struct Near {
    long double value, tol;   // tol relative to |value|, absolute when value is 0; infinities must match
};

// The top levels after `line`, X first, each within its tolerance.
inline void ExpectLevelsNear(const std::string& line, const std::vector<Near>& levels) {
    const auto shown = HexLevels(line, static_cast<int>(levels.size()));
    ASSERT_EQ(shown.size(), levels.size()) << "line: " << line;
    for (size_t i = 0; i < levels.size(); ++i) {
        long double got;
        ASSERT_TRUE(ParseHex3(shown[i], &got)) << "line: " << line << "\nlevel " << i << ": " << shown[i];
        const Near& e = levels[i];
        const std::string what = "line: " + line + "\nlevel " + std::to_string(i) + "\nexpected: " + Describe(e.value) +
                                 "\nactual:   " + Describe(got) + " (" + shown[i] + ")";
        if (std::isinf(e.value)) {
            EXPECT_EQ(got, e.value) << what;
        } else {
            const long double bound = e.value == 0 ? e.tol : e.tol * std::fabs(e.value);
            EXPECT_LE(std::fabs(got - e.value), bound) << what;
        }
    }
}

inline void ExpectNear(const std::string& line, long double expected, long double tol) {
    ExpectLevelsNear(line, {{expected, tol}});
}

// HP mode: the keyword keeps the levels it does not use and leaves its operand X in LASTx;
// 8-level mode: LASTx keeps what STO put there. `args` holds one value, or Y and X.
inline void ExpectLastx(const std::string& prefix, const std::string& args, const std::string& kw,
                        const std::string& result, const std::string& lastx) {
    const bool binary = Words(args).size() == 2;
    const std::string hp = "HPSTACK " + prefix + (binary ? "11 12 " : "11 12 13 ") + args + " " + kw + " LASTx PRST";
    const std::vector<std::string> hpRows =
        binary ? std::vector<std::string>{"11", "12", result, lastx} : std::vector<std::string>{"12", "13", result, lastx};
    EXPECT_EQ(RunZuq({hp}).out, StackListing(hpRows)) << "line: " << hp;

    const std::string plain = prefix + "5 STO DROP " + args + " " + kw + " LASTx PRST";
    std::vector<std::string> rows(6, kUndefined);
    rows.push_back(result);
    rows.push_back("5");
    EXPECT_EQ(RunZuq({plain}).out, StackListing(rows)) << "line: " << plain;
}

// 8-level mode: `prefix args kw` still works with the stack filled up with nines to 8 - temps values,
// and overflows with one value more. `args` holds plain numbers only.
inline void ExpectTemporaries(const std::string& prefix, const std::string& args, const std::string& kw, int temps) {
    const size_t n = Words(args).size();
    const std::string alone = prefix + args + " " + kw + " PRST";
    std::vector<std::string> rows = ListedValues(RunZuq({alone}).out);
    ASSERT_EQ(rows.size(), 8u) << "line: " << alone;
    size_t results = 0;
    for (auto& v : rows) {
        ASSERT_EQ(v.find("FLW"), std::string::npos) << "line: " << alone;
        if (v != kUndefined) ++results;
    }
    const int fill = 8 - temps - static_cast<int>(n);
    const int top = 8 - static_cast<int>(results);
    ASSERT_TRUE(fill >= 0 && top - fill >= 0) << "line: " << alone;
    std::string nines;
    for (int i = 0; i < fill; ++i) {
        rows[top - fill + i].assign(1, '9');
        nines += "9 ";
    }
    const std::string full = prefix + nines + args + " " + kw + " PRST";
    EXPECT_EQ(RunZuq({full}).out, StackListing(rows)) << "line: " << full;
    if (temps > 0) {
        const std::string over = prefix + nines + "9 " + args + " " + kw;
        EXPECT_NE(RunZuq({over}).out.find("1.#FLW"), std::string::npos) << "line: " << over;
    }
}

}  // namespace zuq::test
