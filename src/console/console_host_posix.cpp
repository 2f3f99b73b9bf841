// The console on Linux: a terminal or a pipe on fds 0 and 1, spoken to as byte streams.
#include "console/console_host.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <langinfo.h>
#include <poll.h>
#include <locale.h>
#include <signal.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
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
bool gPlainLines = false;   // scripts and -q: no line editor even at a terminal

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

// Input: read in large pieces into one buffer, where each line is cut out with memchr and left
// for the compiler, ended by a NUL in place of its line end. A line longer than the buffer goes
// to the compiler in parts (ReadMoreOfLine), each ending after a blank, so that the buffer keeps
// its size: every page of new memory costs about 2 us here, and a 190 KB line read whole made 47
// of them. A line whose text holds a quote (a quoted text may hold blanks) makes the buffer grow
// instead; mremap moves the pages, so it is never copied.
// Reads fill the buffer's first kInFirstFill bytes at first, and twice as many each time a read
// is needed after lines were cut from it, up to the whole buffer: lines that come many to a read
// get large reads, and a long line's parts stay in the first pages. A line that goes on for
// kPartsAtOneFill parts gets larger reads too: the reads then cost more than the pages.
constexpr size_t kInFirstCapacity = 64 * 1024;
constexpr size_t kInFirstFill = 16 * 1024;
constexpr unsigned kPartsAtOneFill = 16;
constexpr size_t kInKeep = 1 << 20;   // more than this is given back after the line
char* gIn = nullptr;
size_t gInCapacity = 0, gInPos = 0, gInEnd = 0;
size_t gInFill = 0;   // how much of the buffer reads fill, at most gInCapacity
// The kernel copies a read's bytes up to four times slower where they land less than 64 bytes
// after the place they come from within its page (loads then seem to wait on the stores just
// made: 12 reads of 16 KiB took 120-190 us so, 33 us otherwise, here). The bytes read so far tell
// where the next come from in a file's page, or a pipe's filled from the start of each page; the
// unread bytes, when they move to the buffer's front, go to gInFront (0 or kCopyClear) so that the
// next read lands clear of that distance, and the reads after it with it.
constexpr size_t kCopyClear = 64;
constexpr size_t kPage = 4096;
uint64_t gInRead = 0;   // bytes read from standard input so far
size_t gInFront = 0;
unsigned gPartsOfLine = 0;   // parts of the line being read so far
bool gInputEnded = false;
// A part of a line is out, ending at gPartEnd; the byte at gCutAt, after its blank, gave its
// place to the end mark (the same place unless transcoding shortened the part).
bool gLineInParts = false;
const char* gPartEnd = nullptr;
size_t gCutAt = 0;
char gCutByte = 0;
// No byte beyond ASCII among the unread bytes: their lines need no look of their own. Learnt as
// each piece is read, which costs less than a look at each line.
bool gInAscii = true;
std::string gEditedLine;   // a line from the line editor

bool IsUtf8Codeset(const char* codeset) {
    return codeset && (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "utf8") == 0);
}

constexpr uint64_t kByteOnes = 0x0101010101010101;
constexpr uint64_t kByteHighBits = 0x8080808080808080;

template <typename Word>
uint64_t Load(const uint8_t* bytes) {
    Word word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// Fewer than eight bytes (the first lowest, zeros above), as two loads of the widest size that
// fits, overlapping: where they overlap they hold the same bytes.
uint64_t LoadShort(const uint8_t* bytes, size_t count) {
    if (count >= 4) return Load<uint32_t>(bytes) | Load<uint32_t>(bytes + count - 4) << (8 * (count - 4));
    if (count >= 2) return Load<uint16_t>(bytes) | Load<uint16_t>(bytes + count - 2) << (8 * (count - 2));
    return count ? bytes[0] : 0;
}

// Sixteen bytes at a time; a text of more than eight ends with its last sixteen or eight,
// overlapping (a line of up to sixteen takes no turn of the loop).
bool IsAscii(const uint8_t* bytes, size_t count) {
    if (count < 8) return !(LoadShort(bytes, count) & kByteHighBits);
    if (count <= 16) return !((Load<uint64_t>(bytes) | Load<uint64_t>(bytes + count - 8)) & kByteHighBits);
    uint64_t any = Load<uint64_t>(bytes + count - 16) | Load<uint64_t>(bytes + count - 8);
    for (size_t i = 0; i + 16 < count; i += 16) any |= Load<uint64_t>(bytes + i) | Load<uint64_t>(bytes + i + 8);
    return !(any & kByteHighBits);
}

// Whether `count` bytes must be transcoded: never when they are all ASCII, which is the same bytes
// under every codeset, so the locale is read only once a byte beyond it comes.
bool TranscodeUtf8(const uint8_t* bytes, size_t count) {
    return gCodeset != Codeset::Other && !IsAscii(bytes, count) && Utf8Locale();
}
bool TranscodeUtf8(const std::string& text) {
    return TranscodeUtf8(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// Hands the batch to fd 1, whatever it takes: an interrupted or partial write goes on, a
// non-blocking descriptor is waited for. A reader that went away ends zuq as a pipeline
// expects; any other failure ends it with its cause on standard error.
void WriteBatch() {
    const bool terminal = gStdoutIsTerminal;
    if (terminal) ReapplyTerminalIfContinued();
    size_t done = 0;
    while (done < gOutSize) {
        const ssize_t r = ::write(STDOUT_FILENO, gOut + done, gOutSize - done);
        if (r > 0) {
            const size_t open = terminal ? NoteWrittenToTerminal(gOut + done, size_t(r)) : 0;
            done += size_t(r);
            // A stop in the middle of a sequence cancelled it: it goes out again, whole.
            if (terminal && ReapplyTerminalIfContinued() && open > 0 && open <= done) {
                done -= open;
                ForgetOpenSequence();
            }
        } else if (r < 0 && errno == EINTR) {
            continue;
        } else if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd ready{STDOUT_FILENO, POLLOUT, 0};
            ::poll(&ready, 1, -1);
        } else if (r < 0 && errno == EPIPE) {
            gOutSize = 0;
            EndByBrokenPipe();
        } else {
            gOutSize = 0;   // nothing more is tried on the way out
            ExitSystemFailure("error al escribir la salida", r < 0 ? errno : EIO);
        }
    }
    gOutSize = 0;
}

// Where `unread` bytes go at the buffer's front: the next read then lands clear of the place its
// bytes come from (kCopyClear).
size_t FrontFor(size_t unread) {
    return ((unread - gInRead) & (kPage - 1)) < kCopyClear ? kCopyClear : 0;
}
void MoveUnreadToFront() {
    const size_t unread = gInEnd - gInPos;
    gInFront = FrontFor(unread);
    std::memmove(gIn + gInFront, gIn + gInPos, unread);
    gInPos = gInFront;
    gInEnd = gInFront + unread;
}

// Room after the unread bytes: they move to the front, or the buffer grows (to twice its size,
// or by less where that much address space is refused). One byte always stays free for the NUL
// of a last line without LF.
bool MakeRoomForInput() {
    if (gInPos == gInEnd) {
        gInPos = gInEnd = gInFront = FrontFor(0);
        gInAscii = true;
    }
    if (gInEnd + 1 < gInFill) return true;
    if (gInPos > gInFront) {
        MoveUnreadToFront();
        return true;
    }
    if (!gIn) {
        void* p = ::mmap(nullptr, kInFirstCapacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) return false;
        gIn = static_cast<char*>(p);
        gInCapacity = kInFirstCapacity;
        gInFill = kInFirstFill;
        return true;
    }
    // A line longer than the buffer that cannot go in parts.
    if (gInFill < gInCapacity) {
        gInFill = gInCapacity;
        return true;
    }
    for (const size_t more : {gInCapacity, gInCapacity / 4, kInFirstCapacity}) {
        void* p = ::mremap(gIn, gInCapacity, gInCapacity + more, MREMAP_MAYMOVE);
        if (p == MAP_FAILED) continue;
        gIn = static_cast<char*>(p);
        gInCapacity += more;
        gInFill = gInCapacity;
        return true;
    }
    return false;
}

// The next reads fill twice as much of the buffer, up to all of it.
void DoubleFill() { gInFill = std::min(2 * gInFill, gInCapacity); }

// More input is needed where lines were cut from the buffer since it was last filled: the next
// reads fill more of it.
void FillMoreOfInput() {
    if (gInPos > gInFront) DoubleFill();
}

// After a long line the buffer goes back to its first size, with the bytes not yet read (a line
// read is used up before the next is asked for). Out of line: it is seldom needed.
[[gnu::noinline]] void ShrinkInputNow() {
    if (gInEnd - gInPos >= kInFirstCapacity / 2) return;
    MoveUnreadToFront();
    void* p = ::mremap(gIn, gInCapacity, kInFirstCapacity, 0);
    if (p == MAP_FAILED) return;
    gInCapacity = kInFirstCapacity;
    gInFill = std::min(gInFill, gInCapacity);
}
void ShrinkInput() {
    if (gInCapacity > kInKeep) [[unlikely]] ShrinkInputNow();
}

// Reads more input after the unread bytes; false at end of input. Read errors count as end of
// input, and once it has ended it stays ended so a last line without LF is not followed by
// another wait.
bool FillInput() {
    if (gInputEnded) return false;
    if (!MakeRoomForInput()) ExitOutOfMemory();
    FlushPending();  // the read may block: the user must see everything written so far
    for (;;) {
        ssize_t r = ::read(STDIN_FILENO, gIn + gInEnd, gInFill - gInEnd - 1);
        if (r > 0) {
            gInAscii = gInAscii && IsAscii(reinterpret_cast<const uint8_t*>(gIn + gInEnd), size_t(r));
            gInEnd += size_t(r);
            gInRead += size_t(r);
            return true;
        }
        if (r < 0 && errno == EINTR) continue;
        if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {   // a non-blocking descriptor
            pollfd ready{STDIN_FILENO, POLLIN, 0};
            ::poll(&ready, 1, -1);
            continue;
        }
        gInputEnded = true;
        return false;
    }
}

// The `length` bytes of input at `text` in code page 850, in place; their new length.
[[gnu::always_inline]] inline size_t InCodePage850(char* text, size_t length) {
    if (!gInAscii && TranscodeUtf8(reinterpret_cast<const uint8_t*>(text), length))
        return cp850::Utf8ToCp850(text, length);
    return length;
}

// The unread bytes up to `end` (an LF, or the end of input) as a line: without its CR LF or LF
// ending, NUL-terminated, in code page 850. Inline: it is a few steps, taken for every line.
[[gnu::always_inline]] inline uint8_t* CutLine(size_t end) {
    char* line = gIn + gInPos;
    size_t length = end - gInPos;
    gInPos = end == gInEnd ? end : end + 1;
    if (length > 0 && line[length - 1] == '\r') --length;
    line[InCodePage850(line, length)] = '\0';
    return reinterpret_cast<uint8_t*>(line);
}

// The unread bytes, which fill the buffer and hold no LF, as a part of their line: up to and
// including their last blank, then kPartEnd, in code page 850 (a character never spans a
// blank). Null where the bytes hold no blank, or a quote before it.
uint8_t* CutPart() {
    char* line = gIn + gInPos;
    size_t length = gInEnd - gInPos;
    while (length > 0 && line[length - 1] != ' ' && line[length - 1] != '\t') --length;
    if (length == 0 || std::memchr(line, '"', length) || std::memchr(line, '\'', length)) return nullptr;
    gInPos += length;
    gCutAt = gInPos;
    gCutByte = gIn[gCutAt];   // the buffer always has a byte free after the unread ones
    gLineInParts = true;
    if (++gPartsOfLine % kPartsAtOneFill == 0) DoubleFill();
    length = InCodePage850(line, length);
    line[length] = static_cast<char>(kPartEnd);
    gPartEnd = line + length;
    return reinterpret_cast<uint8_t*>(line);
}

// A line not wholly read yet: more input is read until its LF comes, or the input ends; where
// the buffer fills first, its part so far goes on its own. `searched`: bytes after gInPos known
// to hold no LF; `newLine`: the line starts here, not after a part.
[[gnu::noinline]] uint8_t* ReadRestOfLine(size_t searched, bool newLine) {
    if (newLine) {
        FillMoreOfInput();
        gPartsOfLine = 0;
    }
    for (;;) {
        const size_t unsearched = gInEnd - gInPos - searched;
        const auto* lf = unsearched ? static_cast<const char*>(std::memchr(gIn + gInPos + searched, '\n', unsearched)) : nullptr;
        if (lf) return CutLine(size_t(lf - gIn));
        searched = gInEnd - gInPos;
        if (gInPos == gInFront && gInEnd + 1 == gInFill)
            if (uint8_t* part = CutPart()) return part;
        if (!FillInput()) return gInPos == gInEnd ? nullptr : CutLine(gInEnd);
    }
}

// The part's end mark gives the byte it stood in for back.
void ResumeLine() {
    gIn[gCutAt] = gCutByte;
    gLineInParts = false;
}

// A line left before its last part (an error, EXIT): the rest of it is read and dropped.
[[gnu::noinline]] void SkipRestOfLine() {
    ResumeLine();
    for (;;) {
        const auto* lf = static_cast<const char*>(std::memchr(gIn + gInPos, '\n', gInEnd - gInPos));
        if (lf) {
            gInPos = size_t(lf - gIn) + 1;
            return;
        }
        gInPos = gInEnd;
        if (!FillInput()) return;
    }
}

// The line, or the rest of one, that starts at the unread bytes. Most lines are in the buffer
// already: one search finds their end.
[[gnu::always_inline]] inline uint8_t* LineFromHere(bool newLine) {
    const size_t unread = gInEnd - gInPos;
    const auto* lf = unread ? static_cast<const char*>(std::memchr(gIn + gInPos, '\n', unread)) : nullptr;
    if (lf) [[likely]] return CutLine(size_t(lf - gIn));
    return ReadRestOfLine(unread, newLine);
}

uint8_t* ReadStreamLine() {
    if (gLineInParts) [[unlikely]] SkipRestOfLine();
    ShrinkInput();
    return LineFromHere(true);
}

// Out of line: the stream's way, in ReadLine, saves nothing for it.
[[gnu::noinline]] uint8_t* ReadEditorLine(std::string_view prompt) {
    if (gEditedLine.capacity() > kInKeep) std::string().swap(gEditedLine);
    // The prompt's line break goes out as usual; the editor shows the rest and redraws it.
    size_t text = prompt.find_first_not_of("\r\n");
    if (text == std::string_view::npos) text = prompt.size();
    Write(reinterpret_cast<const uint8_t*>(prompt.data()), text);
    FlushPending();
    const bool utf8 = Utf8Locale();   // the editor reads characters by the locale
    std::string utf8Prompt;
    if (utf8) cp850::AppendUtf8(utf8Prompt, reinterpret_cast<const uint8_t*>(prompt.data()) + text, prompt.size() - text);
    else utf8Prompt.assign(prompt.substr(text));
    if (!ReadEditedLine(utf8Prompt, gEditedLine)) {
        Write("\r\n");   // Ctrl-D: the shell's prompt starts on a line of its own
        return nullptr;
    }
    if (utf8) cp850::Utf8ToCp850(gEditedLine);
    return reinterpret_cast<uint8_t*>(gEditedLine.data());
}

}  // namespace

namespace {

// Of eight bytes (the first lowest), the high bit of each CR. A byte of x = bytes ^ CRs is zero
// where a CR is, and (x - 1) & ~x has its high bit set there; only the lowest such bit is exact,
// which is all the pass uses.
uint64_t CarriageReturns(uint64_t bytes) {
    const uint64_t x = bytes ^ (kByteOnes * '\r');
    return (x - kByteOnes) & ~x & kByteHighBits;
}

// A CR at in[i - 1]: a pair's CR is left out (its LF stands for both), a lone one is kept, and
// one that ends the chunk waits for the next. Returns where the output goes on.
char* CarriageReturn(const uint8_t* in, size_t i, size_t count, bool& pendingCr, char* o) {
    if (i == count) pendingCr = true;
    else if (in[i] != '\n') *o++ = '\r';
    return o;
}

// The bytes as they are, but for the CRs: eight at a time, each piece copied up to its first CR.
size_t TranslateCrLf(const uint8_t* in, size_t count, bool& pendingCr, char* out) {
    char* o = out;
    for (size_t i = 0; i < count;) {
        if (count - i >= 8) {
            uint64_t eight;
            std::memcpy(&eight, in + i, 8);
            std::memcpy(o, &eight, 8);   // `out` has room for it: a byte needs at least one out
            const uint64_t crs = CarriageReturns(eight);
            const size_t plain = crs ? static_cast<size_t>(std::countr_zero(crs)) / 8 : 8;
            o += plain;
            i += plain;
            if (plain == 8) continue;
        }
        const uint8_t c = in[i++];
        if (c == '\r') o = CarriageReturn(in, i, count, pendingCr, o);
        else *o++ = static_cast<char>(c);
    }
    return size_t(o - out);
}

// The bytes transcoded, and the CRs as above: the runs between CRs go to EncodeUtf8.
size_t TranslateUtf8(const uint8_t* in, size_t count, bool& pendingCr, char* out) {
    char* o = out;
    for (size_t i = 0; i < count;) {
        auto* cr = static_cast<const uint8_t*>(std::memchr(in + i, '\r', count - i));
        const size_t end = cr ? size_t(cr - in) : count;
        o += cp850::EncodeUtf8(in + i, end - i, o);
        if (!cr) break;
        i = end + 1;
        o = CarriageReturn(in, i, count, pendingCr, o);
    }
    return size_t(o - out);
}

// Up to eight bytes of `in` from `i` (the first lowest), zeros above the text's end. A text of
// eight bytes or more gives its last few as the top of its last eight: no load goes past the text.
uint64_t LoadUpToEight(const uint8_t* in, size_t i, size_t count) {
    const size_t n = count - i;
    if (n >= 8) return Load<uint64_t>(in + i);
    if (count >= 8) return Load<uint64_t>(in + count - 8) >> (8 * (8 - n));
    return LoadShort(in + i, n);
}

}  // namespace

PlainCopy CopyPlainStart(const uint8_t* in, size_t count, char* out) {
    size_t i = 0, o = 0;
    while (i < count) {
        const size_t n = std::min<size_t>(count - i, 8);
        const uint64_t eight = LoadUpToEight(in, i, count);
        std::memcpy(out + o, &eight, 8);   // `out` has room for it; only the plain bytes count
        const uint64_t stops = (eight & kByteHighBits) | CarriageReturns(eight);
        const size_t plain = stops ? static_cast<size_t>(std::countr_zero(stops)) / 8 : 8;
        if (plain >= n) {
            i += n;
            o += n;
            continue;
        }
        i += plain;
        o += plain;
        if (in[i] != '\r' || i + 1 == count || in[i + 1] != '\n') break;
        ++i;   // a pair's CR is left out: its LF, copied next, stands for both
    }
    return {i, o};
}

size_t TranslateForStream(const uint8_t* in, size_t count, bool utf8, bool& pendingCr, char* out) {
    if (count == 0) return 0;
    char* o = out;
    if (pendingCr) {
        if (in[0] != '\n') *o++ = '\r';  // followed by LF, the pair is that LF
        pendingCr = false;
    }
    return size_t(o - out) + (utf8 ? TranslateUtf8 : TranslateCrLf)(in, count, pendingCr, o);
}

void Open() {
    OpenStandardDescriptors();
    gStdinIsTerminal = ::isatty(STDIN_FILENO) == 1;
    gStdoutIsTerminal = ::isatty(STDOUT_FILENO) == 1;
    // Returning from main instead of calling ExitProcess must not lose the batch either.
    std::atexit(FlushPending);
    // Off a terminal there is nothing to restore, and each signal's default action is right (a
    // reader that goes away ends zuq by SIGPIPE).
    if (gStdoutIsTerminal) {
        InstallSignalHandlers();
        OpenTerminal();
    }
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
        if (gStdoutIsTerminal) FollowOutput(gOut + gOutSize, take);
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

bool Utf8Output(const uint8_t* bytes, size_t count) {
    if (gCodeset != Codeset::NotYetRead) return gCodeset == Codeset::Utf8;
    return TranscodeUtf8(bytes, count);
}

namespace {

// `count` bytes just put after the batch join it.
void Commit(size_t count) {
    if (gStdoutIsTerminal) FollowOutput(gOut + gOutSize, count);
    gOutSize += count;
}

// Any text, in pieces as the batch has room: transcoded when it must be, each CR LF as LF.
void WriteTranslated(const uint8_t* bytes, size_t count) {
    const bool utf8 = Utf8Output(bytes, count);
    while (count > 0) {
        if (kOutCapacity - gOutSize < 4 * 1024) WriteBatch();
        const size_t room = kOutCapacity - gOutSize - 1;
        const size_t take = std::min(count, utf8 ? room / 3 : room);
        Commit(TranslateForStream(bytes, take, utf8, gPendingCr, gOut + gOutSize));
        bytes += take;
        count -= take;
    }
}

// Most text is plain ASCII, and goes straight into the batch; only what follows its first other
// CR or byte beyond ASCII is translated (and makes the locale be read).
[[gnu::noinline]] void WriteLonger(const uint8_t* bytes, size_t count) {
    const size_t room = kOutCapacity - gOutSize;
    if (!gPendingCr && room >= 8 && count <= room - 8) {
        const PlainCopy plain = CopyPlainStart(bytes, count, gOut + gOutSize);
        Commit(plain.written);
        bytes += plain.read;
        count -= plain.read;
        if (count == 0) return;
    }
    WriteTranslated(bytes, count);
}

}  // namespace

// Eight bytes or fewer (a number, as most are) by one load when no CR nor byte beyond ASCII is
// among them (the zeros above a shorter text are neither); the rest out of line, so that this
// way saves no registers.
void Write(const uint8_t* bytes, size_t count) {
    if (count <= 8 && !gPendingCr && kOutCapacity - gOutSize >= 8) {
        const uint64_t eight = LoadUpToEight(bytes, 0, count);
        if (!((eight & kByteHighBits) | CarriageReturns(eight))) {
            std::memcpy(gOut + gOutSize, &eight, 8);
            return Commit(count);
        }
    }
    WriteLonger(bytes, count);
}

// The stream's newline, LF; a CR held before it is lone, as the CR that follows it shows.
void WriteLineEnd() {
    if (gPendingCr || gOutSize == kOutCapacity) return Write("\r\n");
    gOut[gOutSize] = '\n';
    Commit(1);
}

void FlushPending() {
    if (gPendingCr) {  // no LF can pair with it once it has to go out
        gPendingCr = false;
        if (gOutSize == kOutCapacity) WriteBatch();
        if (gStdoutIsTerminal) FollowOutput("\r", 1);
        gOut[gOutSize++] = '\r';
    }
    WriteBatch();
}

namespace {

// The prompt comes before every line and seldom changes: its bytes for the stream are kept while it
// stays the same, when it is plain (CopyPlainStart takes all of it, so they do not depend on the
// locale).
struct PromptBytes {
    std::string text, stream;
    bool plain = true;   // the empty prompt
    char head[16] = {};  // the stream's bytes when they are sixteen or fewer, for one fixed copy
};
PromptBytes gPrompt;

[[gnu::noinline]] void RememberPrompt(std::string_view prompt) {
    gPrompt.text.assign(prompt);
    gPrompt.stream.resize(prompt.size() + 8);
    const PlainCopy copy =
        CopyPlainStart(reinterpret_cast<const uint8_t*>(prompt.data()), prompt.size(), gPrompt.stream.data());
    gPrompt.plain = copy.read == prompt.size();
    gPrompt.stream.resize(copy.written);
    std::memcpy(gPrompt.head, gPrompt.stream.data(), std::min(copy.written, sizeof gPrompt.head));
}

// Whether `prompt` is the one remembered. The calculator's prompts are short: up to sixteen bytes
// are compared as two loads each, which a call to memcmp would cost more than.
bool IsRememberedPrompt(std::string_view prompt) {
    const auto* a = reinterpret_cast<const uint8_t*>(prompt.data());
    const auto* b = reinterpret_cast<const uint8_t*>(gPrompt.text.data());
    const size_t n = prompt.size();
    if (n != gPrompt.text.size()) return false;
    if (n < 8) return LoadShort(a, n) == LoadShort(b, n);
    if (n > 16) return std::memcmp(a, b, n) == 0;
    return Load<uint64_t>(a) == Load<uint64_t>(b) && Load<uint64_t>(a + n - 8) == Load<uint64_t>(b + n - 8);
}

void WritePrompt(std::string_view prompt) {
    if (!IsRememberedPrompt(prompt)) [[unlikely]] RememberPrompt(prompt);
    // A CR held before it is for Write to settle with the prompt's first byte.
    const size_t n = gPrompt.stream.size(), room = kOutCapacity - gOutSize;
    if (gPrompt.plain && !gPendingCr && n <= sizeof gPrompt.head && room >= sizeof gPrompt.head) {
        std::memcpy(gOut + gOutSize, gPrompt.head, sizeof gPrompt.head);   // only `n` of them count
        return Commit(n);
    }
    if (gPrompt.plain && !gPendingCr && n <= room) {
        std::memcpy(gOut + gOutSize, gPrompt.stream.data(), n);
        return Commit(n);
    }
    Write(reinterpret_cast<const uint8_t*>(prompt.data()), prompt.size());
}

}  // namespace

uint8_t* ReadLine(std::string_view prompt) {
    if (gStdinIsTerminal && gStdoutIsTerminal && !gPlainLines && CanEdit()) return ReadEditorLine(prompt);
    WritePrompt(prompt);
    return ReadStreamLine();
}

uint8_t* ReadMoreOfLine(const uint8_t* at) {
    if (!gLineInParts || at != reinterpret_cast<const uint8_t*>(gPartEnd)) return nullptr;
    ResumeLine();
    return LineFromHere(false);
}

// The arguments joined with single blanks are the expression; one by one they are the options.
CommandLine ReadCommandLine(int argc, char** argv) {
    CommandLine line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line.text += ' ';
        line.text += argv[i];
        line.arguments.emplace_back(argv[i]);
    }
    InputToCp850(line.text);
    return line;
}

// The file takes standard input's place, so that it is read as standard input is; the standard
// input zuq was given is kept aside for a later "-".
bool ReadLinesFrom(const std::string& path, int& error) {
    static int given = -1;
    int fd = -1;
    if (path != "-") {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        if (fd < 0 || ::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
            error = fd < 0 ? errno : EISDIR;
            if (fd >= 0) ::close(fd);
            return false;
        }
        if (given < 0) given = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    } else if (given >= 0) {
        fd = ::fcntl(given, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    }
    if (fd >= 0) {
        ::dup2(fd, STDIN_FILENO);
        ::close(fd);
        gInPos = gInEnd = gInFront = 0;
        gInRead = 0;
        gInAscii = true;
        gLineInParts = false;
    }
    gInputEnded = false;
    gStdinIsTerminal = ::isatty(STDIN_FILENO) == 1;
    return true;
}

void ReadPlainLines() { gPlainLines = true; }

[[noreturn]] void ExitOutOfMemory() {
    Write("NOT ENOUGH MEMORY!\r\n");
    ExitProcess(kExitOutOfMemory);
}

void WriteToStandardError(const std::string& cp850) {
    std::string text;
    if (Utf8Locale()) cp850::AppendUtf8(text, reinterpret_cast<const uint8_t*>(cp850.data()), cp850.size());
    else text = cp850;
    WriteAll(STDERR_FILENO, text.data(), text.size());
}

void InputToCp850(std::string& text) {
    if (TranscodeUtf8(text)) cp850::Utf8ToCp850(text);
}

}  // namespace zuq::console
