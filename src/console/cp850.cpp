#include "console/cp850.h"

#include <cstring>

namespace zuq::cp850 {

namespace {

// The UTF-8 form of each high byte, built once at compile time so encoding is a table copy.
struct Utf8Form {
    uint8_t size;
    char bytes[3];
};

consteval std::array<Utf8Form, 128> BuildUtf8Forms() {
    std::array<Utf8Form, 128> forms{};
    for (int i = 0; i < 128; ++i) forms[i].size = uint8_t(EncodeCodePoint(kHighCodePoints[i], forms[i].bytes));
    return forms;
}

constexpr std::array<Utf8Form, 128> kUtf8Forms = BuildUtf8Forms();

constexpr uint64_t kHighBits = 0x8080808080808080ull;

// What a code page 850 console makes of a character it has no byte for: one '?', however many
// bytes its UTF-8 form takes.
constexpr char kNoByte = '?';

}  // namespace

size_t EncodeUtf8(const uint8_t* cp850, size_t n, char* out) {
    char* o = out;
    size_t i = 0;
    while (i < n) {
        // Most text is ASCII: copy it eight bytes at a time.
        uint64_t word;
        if (i + 8 <= n && (std::memcpy(&word, cp850 + i, 8), (word & kHighBits) == 0)) {
            std::memcpy(o, &word, 8);
            o += 8;
            i += 8;
            continue;
        }
        uint8_t b = cp850[i++];
        if (b < 0x80) {
            *o++ = char(b);
        } else {
            const Utf8Form& f = kUtf8Forms[b - 0x80];
            o[0] = f.bytes[0];
            o[1] = f.bytes[1];
            o[2] = f.bytes[2];  // stays within 3 bytes per input byte; a spare one is overwritten next
            o += f.size;
        }
    }
    return size_t(o - out);
}

void AppendUtf8(std::string& out, const uint8_t* cp850, size_t n) {
    size_t old = out.size();
    out.resize(old + 3 * n);
    size_t written = EncodeUtf8(cp850, n, out.data() + old);
    out.resize(old + written);
}

void Utf8ToCp850(std::string& text) { text.resize(Utf8ToCp850(text.data(), text.size())); }

size_t Utf8ToCp850(char* s, size_t n) {
    size_t i = 0;
    while (i < n && uint8_t(s[i]) < 0x80) ++i;  // pure ASCII needs nothing
    size_t o = i;
    while (i < n) {
        uint8_t b = uint8_t(s[i]);
        if (b < 0x80) {
            s[o++] = char(b);
            ++i;
            continue;
        }
        char32_t cp = 0;
        size_t len = DecodeUtf8(s + i, n - i, cp);
        if (len == 0) {
            s[o++] = char(b);  // not UTF-8: keep the byte
            ++i;
            continue;
        }
        int byte = FromUnicode(cp);
        s[o++] = byte >= 0 ? char(byte) : kNoByte;
        i += len;
    }
    return o;
}

}  // namespace zuq::cp850
