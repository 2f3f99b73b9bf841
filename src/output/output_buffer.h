// The Output Buffer: every character the calculator shows waits here, with its colour attribute,
// until a flush writes it (at the end of a line, by PRINT, for each row of the stack listing).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace zuq {

// The terminator that ends a line of output: CR, then LF.
inline constexpr uint16_t kCrLf = 0x0D0A;

// Bytes that grow at the end, as a vector's would (to twice their size, or to what a long text
// needs), but with a plain copy for each text: a line's output is appended a few bytes at a time.
class ByteBuffer {
public:
    const uint8_t* data() const { return bytes_.get(); }
    size_t size() const { return size_; }
    size_t capacity() const { return capacity_; }

    void append(const uint8_t* bytes, size_t n) {
        if (capacity_ - size_ < n) [[unlikely]] grow(n);
        if (n) std::memcpy(bytes_.get() + size_, bytes, n);
        size_ += n;
    }
    // The same for 1 to 16 bytes from a source with 16 to give: one 16-byte move whatever n is
    // (no branch on the length), into the slack past the capacity at most.
    void appendShort(const uint8_t* sixteen, size_t n) {
        if (capacity_ - size_ < n) [[unlikely]] grow(n);
        std::memcpy(bytes_.get() + size_, sixteen, kSlack);
        size_ += n;
    }
    void truncate(size_t size) { size_ = size; }   // to `size` <= size()
    void clear() { size_ = 0; }
    void release() { *this = ByteBuffer(); }          // its memory too

private:
    // Allocated past the capacity, so that appendShort may write 16 bytes where fewer fit; the
    // capacity itself grows as a vector's.
    static constexpr size_t kSlack = 16;

    [[gnu::noinline]] void grow(size_t n);

    std::unique_ptr<uint8_t[]> bytes_;
    size_t size_ = 0, capacity_ = 0;
};

class OutputBuffer {
public:
    // AppendChars: n characters with the current colour; sets Shown (and ConsoleWrite while a
    // colour is in force). n = 0 changes nothing.
    void append(const uint8_t* chars, size_t n);
    // The same for 1 to 16 characters from a source with 16 bytes to give (a number's text).
    void appendShort(const uint8_t* sixteen, size_t n);
    void append(std::string_view text) { append(reinterpret_cast<const uint8_t*>(text.data()), text.size()); }

    // The pending characters (for tests and the console-write path).
    std::string_view pending() const { return {reinterpret_cast<const char*>(chars_.data()), chars_.size()}; }

    // Characters pending since the last flush.
    uint64_t length() const { return written_ + chars_.size(); }

    void padToColumn(uint64_t column);   // TAB:n
    void padToNextStop();                // TAB
    // Writes the pending characters, then the terminator's high byte and low byte where they are
    // not 0 (kCrLf: CR LF), and empties the buffer.
    void flush(uint16_t terminator);

    // An error report: the message and the offending text replace the contents, without Shown.
    void replaceWith(std::string_view message, const uint8_t* text, size_t n);
    // EXIT: what is still pending is never written.
    void discard();

private:
    void appendInPieces(const uint8_t* chars, size_t n);
    void writePending() const;
    void writeCells() const;   // apart, so that the stream's way, the usual one, stays short
    void spill();
    void clear();

    // The characters' colours, as runs: the colour of every character from `from` on, up to the
    // next run. Most output never changes colour, so it keeps one run rather than one per character.
    struct ColourRun {
        size_t from;
        uint16_t colour;
    };
    void noteColour();
    void keepLastColour();

    ByteBuffer chars_;
    std::vector<ColourRun> colours_;
    uint64_t written_ = 0;   // characters of this batch already handed to the console (very long output)
    static constexpr size_t kNoReport = SIZE_MAX;
    size_t reportedText_ = kNoReport;   // in an error report, where the text from the input starts
};

extern OutputBuffer gOutput;
inline OutputBuffer& Output() { return gOutput; }

}  // namespace zuq
