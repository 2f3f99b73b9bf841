// The fast floor for batch throughput: what the quickest hand-written program does with the same
// lines "a b + c d + /". All of standard input in one read, std::from_chars for the four integers,
// std::to_chars with 6 significant digits for (a+b)/(c+d), all the results in one write.
#include <charconv>
#include <string>

#include "bench/floor_io.h"

namespace {

// Skips blanks and the operator characters between the numbers of a line.
const char* SkipSeparators(const char* p, const char* end) {
    while (p < end && (*p == ' ' || *p == '+' || *p == '/')) ++p;
    return p;
}

}  // namespace

int main() {
    const std::string in = floor_io::ReadAll();
    floor_io::Results results(in.size());
    const char* p = in.data();
    const char* end = p + in.size();
    while (p < end) {
        long v[4];
        for (long& x : v) p = std::from_chars(SkipSeparators(p, end), end, x).ptr;
        const double q = static_cast<double>(v[0] + v[1]) / static_cast<double>(v[2] + v[3]);
        results.put(q);
        p = SkipSeparators(p, end);
        if (p < end && *p == '\n') ++p;
    }
    results.write();
}
