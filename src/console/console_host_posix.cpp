// The console on Linux: a terminal or a pipe on fds 0 and 1, spoken to as byte streams.
#include "console/console_host.h"

#include <errno.h>
#include <langinfo.h>
#include <locale.h>
#include <signal.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "console/cp850.h"
#include "console/line_editor.h"
#include "console/posix_terminal.h"
#include "console/stream_translate.h"

namespace zuq::console {

namespace {

bool gStdinIsTerminal = false;
bool gStdoutIsTerminal = false;

// The locale's codeset is learnt the first time it matters: when a byte outside ASCII crosses the
// console or the line editor starts. Loading the locale costs about as much as the rest of the
// start-up, and ASCII is the same bytes under every codeset.
enum class Codeset : uint8_t { NotYetRead, Utf8, Other };
Codeset gCodeset = Codeset::NotYetRead;

// Output batch. A held CR waits for the next Write to see whether an LF follows it.
constexpr size_t kOutCapacity = 64 * 1024;
char gOut[kOutCapacity];
size_t gOutSize = 0;
bool gPendingCr = false;

// Input buffer; lines are cut out of it with memchr.
constexpr size_t kInCapacity = 64 * 1024;
char gIn[kInCapacity];
size_t gInPos = 0, gInEnd = 0;
bool gInputEnded = false;

// Hands the batch to fd 1. A failed write (closed pipe, full disk) drops the bytes: there is
// nobody left to tell.
void WriteBatch() {
    const char* p = gOut;
    size_t left = gOutSize;
    while (left > 0) {
        ssize_t r = ::write(STDOUT_FILENO, p, left);
        if (r > 0) {
            p += r;
            left -= size_t(r);
        } else if (r < 0 && errno == EINTR) {
            continue;
        } else {
            break;
        }
    }
    gOutSize = 0;
}

// Refills the input buffer; false at end of input. Read errors count as end of input, and once
// it has ended it stays ended so a last line without LF is not followed by another wait.
bool FillInput() {
    if (gInputEnded) return false;
    FlushPending();  // the read may block: the user must see everything written so far
    for (;;) {
        ssize_t r = ::read(STDIN_FILENO, gIn, kInCapacity);
        if (r > 0) {
            gInPos = 0;
            gInEnd = size_t(r);
            return true;
        }
        if (r < 0 && errno == EINTR) continue;
        gInputEnded = true;
        return false;
    }
}

bool IsUtf8Codeset(const char* codeset) {
    return codeset && (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "utf8") == 0);
}

bool IsAscii(const uint8_t* bytes, size_t count) {
    uint8_t any = 0;
    for (size_t i = 0; i < count; ++i) any |= bytes[i];
    return any < 0x80;
}

// Whether `count` bytes must be transcoded: never when they are all ASCII.
bool TranscodeUtf8(const uint8_t* bytes, size_t count) {
    return gCodeset == Codeset::NotYetRead && IsAscii(bytes, count) ? false : Utf8Locale();
}
bool TranscodeUtf8(const std::string& text) {
    return TranscodeUtf8(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

}  // namespace

size_t TranslateForStream(const uint8_t* in, size_t count, bool utf8, bool& pendingCr, char* out) {
    char* o = out;
    if (count == 0) return 0;
    if (pendingCr) {
        if (in[0] != '\n') *o++ = '\r';  // followed by LF, the pair is that LF
        pendingCr = false;
    }
    size_t i = 0;
    while (i < count) {
        auto* cr = static_cast<const uint8_t*>(std::memchr(in + i, '\r', count - i));
        size_t end = cr ? size_t(cr - in) : count;
        if (utf8) {
            o += cp850::EncodeUtf8(in + i, end - i, o);
        } else {
            std::memcpy(o, in + i, end - i);
            o += end - i;
        }
        if (!cr) break;
        i = end + 1;
        if (i == count) {
            pendingCr = true;
            break;
        }
        if (in[i] != '\n') *o++ = '\r';  // a lone CR is kept; a pair's LF goes out with the next run
    }
    return size_t(o - out);
}

void Open() {
    gStdinIsTerminal = ::isatty(STDIN_FILENO) == 1;
    gStdoutIsTerminal = ::isatty(STDOUT_FILENO) == 1;
    // A reader that goes away must not kill the calculator; the write just fails.
    ::signal(SIGPIPE, SIG_IGN);
    // Returning from main instead of calling ExitProcess must not lose the batch either.
    std::atexit(FlushPending);
    if (gStdoutIsTerminal) OpenTerminal();
}

bool StdoutIsTerminal() { return gStdoutIsTerminal; }

void WriteRaw(std::string_view bytes) {
    if (gPendingCr) {
        gPendingCr = false;
        WriteRaw("\r");
    }
    while (!bytes.empty()) {
        if (gOutSize == kOutCapacity) WriteBatch();
        size_t take = std::min(bytes.size(), kOutCapacity - gOutSize);
        std::memcpy(gOut + gOutSize, bytes.data(), take);
        gOutSize += take;
        bytes.remove_prefix(take);
    }
}
// The character type only: numbers are never localised.
bool Utf8Locale() {
    if (gCodeset == Codeset::NotYetRead) {
        ::setlocale(LC_CTYPE, "");
        gCodeset = IsUtf8Codeset(::nl_langinfo(CODESET)) ? Codeset::Utf8 : Codeset::Other;
    }
    return gCodeset == Codeset::Utf8;
}

void Write(const uint8_t* bytes, size_t count) {
    const bool utf8 = TranscodeUtf8(bytes, count);
    const size_t expansion = utf8 ? 3 : 1;
    while (count > 0) {
        size_t room = kOutCapacity - gOutSize;
        if (room < 4 * 1024) {
            WriteBatch();
            room = kOutCapacity;
        }
        size_t take = std::min(count, (room - 1) / expansion);
        gOutSize += TranslateForStream(bytes, take, utf8, gPendingCr, gOut + gOutSize);
        bytes += take;
        count -= take;
    }
}

void FlushPending() {
    if (gPendingCr) {  // no LF can pair with it once it has to go out
        gPendingCr = false;
        if (gOutSize == kOutCapacity) WriteBatch();
        gOut[gOutSize++] = '\r';
    }
    WriteBatch();
}

ReadResult ReadLine(std::string& line, std::string_view prompt) {
    if (gStdinIsTerminal && gStdoutIsTerminal) {
        // The prompt's line break goes out as usual; the editor shows the rest and redraws it.
        size_t text = prompt.find_first_not_of("\r\n");
        if (text == std::string_view::npos) text = prompt.size();
        Write(reinterpret_cast<const uint8_t*>(prompt.data()), text);
        FlushPending();
        const bool utf8 = Utf8Locale();   // the editor reads characters by the locale
        std::string utf8Prompt;
        if (utf8) cp850::AppendUtf8(utf8Prompt, reinterpret_cast<const uint8_t*>(prompt.data()) + text, prompt.size() - text);
        else utf8Prompt.assign(prompt.substr(text));
        if (!ReadEditedLine(utf8Prompt, line)) return ReadResult::EndOfInput;
        if (utf8) cp850::Utf8ToCp850(line);
        return ReadResult::Line;
    }
    Write(reinterpret_cast<const uint8_t*>(prompt.data()), prompt.size());
    line.clear();
    bool gotBytes = false;
    for (;;) {
        if (gInPos == gInEnd && !FillInput()) {
            if (!gotBytes) return ReadResult::EndOfInput;
            break;  // a last line without LF
        }
        const char* start = gIn + gInPos;
        size_t avail = gInEnd - gInPos;
        auto* lf = static_cast<const char*>(std::memchr(start, '\n', avail));
        if (lf) {
            size_t len = size_t(lf - start);
            line.append(start, len);
            gInPos += len + 1;
            // Checked on the whole line: the CR may have come in the previous read.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            break;
        }
        line.append(start, avail);
        gInPos = gInEnd;
        gotBytes = true;
    }
    InputToCp850(line);
    return ReadResult::Line;
}

std::string CommandLineText(int argc, char** argv) {
    std::string text;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) text += ' ';
        text += argv[i];
    }
    InputToCp850(text);
    return text;
}

void InputToCp850(std::string& text) {
    if (TranscodeUtf8(text)) cp850::Utf8ToCp850(text);
}

}  // namespace zuq::console
