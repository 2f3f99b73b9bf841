// The fast floors' input and output: all of standard input in one read (more only if the first
// comes back short), each result as std::to_chars writes it with 6 significant digits, all of them
// in one write.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstddef>
#include <string>

namespace floor_io {

inline std::string ReadAll() {
    struct stat st {};
    const size_t size = fstat(STDIN_FILENO, &st) == 0 && st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0;
    std::string text(size + 1, '\0');
    size_t n = 0;
    for (;;) {
        if (n == text.size()) text.resize(2 * text.size() + 4096);
        const ssize_t r = read(STDIN_FILENO, text.data() + n, text.size() - n);
        if (r <= 0) break;
        n += static_cast<size_t>(r);
    }
    text.resize(n);
    return text;
}

inline void WriteAll(const char* bytes, size_t n) {
    while (n > 0) {
        const ssize_t r = write(STDOUT_FILENO, bytes, n);
        if (r <= 0) return;
        bytes += r;
        n -= static_cast<size_t>(r);
    }
}

// The results, a line each, written when all are in.
class Results {
public:
    explicit Results(size_t inputSize) : text_(2 * inputSize + 64, '\0') {}   // no result is longer than twice its line
    void put(double value) {
        o_ = std::to_chars(o_, text_.data() + text_.size(), value, std::chars_format::general, 6).ptr;
        *o_++ = '\n';
    }
    void write() const { WriteAll(text_.data(), static_cast<size_t>(o_ - text_.data())); }

private:
    std::string text_;
    char* o_ = text_.data();
};

}  // namespace floor_io
