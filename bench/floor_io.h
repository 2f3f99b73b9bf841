// The fast floors' input and output: all of standard input in one read (more only if the first
// comes back short), all the results in one write.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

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

}  // namespace floor_io
