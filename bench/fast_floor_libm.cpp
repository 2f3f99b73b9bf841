// The fast floor for the mixed batch: lines such as "2.5 SIN", "7.25 LN", "3.5 SQRT",
// "1.5 2.25 Y^X" and "4.5 DUP * 1.5 +" worked out with the C library's functions on a stack of
// doubles. One read, std::from_chars for the numbers, std::to_chars with 6 significant digits for
// the last value of each line, one write.
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "bench/floor_io.h"

namespace {

struct Stack {
    double v[16];
    int n = 0;
    void push(double x) { v[n++ & 15] = x; }
    double& top() { return v[(n - 1) & 15]; }
    double pop() { return v[--n & 15]; }
};

// The words the mixed batch uses: each works on the top of the stack.
void Apply(std::string_view word, Stack& s) {
    if (word == "SIN") s.top() = std::sin(s.top());
    else if (word == "LN") s.top() = std::log(s.top());
    else if (word == "SQRT") s.top() = std::sqrt(s.top());
    else if (word == "DUP") s.push(s.top());
    else if (word == "Y^X") { const double x = s.pop(); s.top() = std::pow(s.top(), x); }
    else if (word == "+") { const double x = s.pop(); s.top() += x; }
    else if (word == "-") { const double x = s.pop(); s.top() -= x; }
    else if (word == "*") { const double x = s.pop(); s.top() *= x; }
    else if (word == "/") { const double x = s.pop(); s.top() /= x; }
}

bool IsNumberStart(char c) { return (c >= '0' && c <= '9') || c == '.'; }

}  // namespace

int main() {
    const std::string in = floor_io::ReadAll();
    floor_io::Results results(in.size());
    const char* p = in.data();
    const char* end = p + in.size();
    Stack s;
    while (p < end) {
        const char* lineEnd = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        if (!lineEnd) lineEnd = end;
        for (;;) {
            while (p < lineEnd && *p == ' ') ++p;
            if (p == lineEnd) break;
            if (IsNumberStart(*p)) {
                double x = 0;
                p = std::from_chars(p, lineEnd, x).ptr;
                s.push(x);
            } else {
                const char* word = p;
                while (p < lineEnd && *p != ' ') ++p;
                Apply(std::string_view(word, static_cast<size_t>(p - word)), s);
            }
        }
        results.put(s.top());
        p = lineEnd + 1;
    }
    results.write();
}
