// The byte translation the POSIX console applies to output, split out so it can be tested
// without a process. Internal to the console layer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zuq::console {

// Translates `count` CP850 bytes for a byte stream: each CR LF becomes LF and, when `utf8`, the
// bytes become UTF-8. A CR ending the chunk may be the first half of a pair, so it is not written
// but left in `pendingCr` for the next chunk to decide; the caller writes it as CR if no chunk
// follows. `out` needs room for 3 * count + 1 bytes (count + 1 without `utf8`). Returns the
// number of bytes written.
size_t TranslateForStream(const uint8_t* in, size_t count, bool utf8, bool& pendingCr, char* out);

// How far CopyPlainStart went: bytes taken from the text and bytes put out for them.
struct PlainCopy {
    size_t read, written;
};

// The quick way for the usual text, eight bytes at a time: ASCII whose every CR is the first half
// of a CR LF pair inside it, which translates the same under every locale. Copies the longest start
// of `in` of that kind to `out`, each pair as its LF, and stops before any other CR or a byte beyond
// ASCII; TranslateForStream takes the rest, with no CR held. `out` needs room for count + 8 bytes.
PlainCopy CopyPlainStart(const uint8_t* in, size_t count, char* out);

}  // namespace zuq::console
