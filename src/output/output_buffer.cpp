#include "output/output_buffer.h"

#include <algorithm>

#include "console/console_host.h"
#include "console/screen.h"
#include "engine/cells.h"

namespace zuq {
namespace {

// Pending text beyond this is written out early so that memory stays bounded however much one
// line produces; the stream receives the same bytes in the same order.
constexpr size_t kSpillAt = 1 << 20;
// More room than this is given back at the end of a flush.
constexpr size_t kKeep = 64 * 1024;

constexpr uint8_t kBlanks[64] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                 ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                 ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                 ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};

void AppendBlanks(OutputBuffer& out, uint64_t n) {
    for (; n > sizeof kBlanks; n -= sizeof kBlanks) out.append(kBlanks, sizeof kBlanks);
    out.append(kBlanks, n);
}

// While a colour is in force the characters go into the console's cells, each with its own
// attribute; otherwise they are written to the byte stream.
void WritePending(const std::vector<uint8_t>& chars, const std::vector<uint16_t>& attributes) {
    if (gCells.outFlags & kConsoleWrite)
        console::WriteCells(chars.data(), attributes.data(), chars.size(),
                            static_cast<uint16_t>(gCells.consoleAttributes), ScreenState());
    else
        console::Write(chars.data(), chars.size());
}

}  // namespace

// A text of any length goes through in pieces, so the buffer never holds much more than kSpillAt.
void OutputBuffer::append(const uint8_t* chars, size_t n) {
    if (n == 0) return;
    gCells.outFlags |= kShown;
    if (gCells.outFlags & kColourOverride) gCells.outFlags |= kConsoleWrite;
    for (;;) {
        const size_t take = std::min(n, kSpillAt - std::min(chars_.size(), kSpillAt - 1));
        chars_.insert(chars_.end(), chars, chars + take);
        attributes_.resize(chars_.size(), static_cast<uint16_t>(gCells.currentColour));
        chars += take;
        n -= take;
        if (chars_.size() < kSpillAt) [[likely]] return;
        spill();
        if (n == 0) return;
    }
}

void OutputBuffer::spill() {
    WritePending(chars_, attributes_);
    written_ += chars_.size();
    chars_.clear();
    attributes_.clear();
}

// A column inside the pending text cuts it there; text already spilled cannot be taken back.
void OutputBuffer::padToColumn(uint64_t column) {
    if (column <= length()) {
        size_t keep = column > written_ ? column - written_ : 0;
        chars_.resize(keep);
        attributes_.resize(keep);
        return;
    }
    AppendBlanks(*this, column - length());
}

void OutputBuffer::padToNextStop() { AppendBlanks(*this, 8 - length() % 8); }

void OutputBuffer::flush(uint16_t terminator) {
    uint8_t ending[2];
    size_t endingLength = 0;
    for (uint8_t c : {static_cast<uint8_t>(terminator >> 8), static_cast<uint8_t>(terminator)})
        if (c) ending[endingLength++] = c;
    if (gCells.outFlags & kConsoleWrite) {
        WritePending(chars_, attributes_);
        console::Write(ending, endingLength);
    } else if (reportedText_ != kNoReport) {   // an error report: standard error, on a line of its own
        console::WriteErrorReport(std::string_view(reinterpret_cast<const char*>(chars_.data()), reportedText_),
                                  chars_.data() + reportedText_, chars_.size() - reportedText_);
    } else {
        chars_.insert(chars_.end(), ending, ending + endingLength);
        console::Write(chars_.data(), chars_.size());
    }
    chars_.clear();
    attributes_.clear();
    if (chars_.capacity() > kKeep) {
        std::vector<uint8_t>().swap(chars_);
        std::vector<uint16_t>().swap(attributes_);
    }
    written_ = 0;
    reportedText_ = kNoReport;
    gCells.outFlags &= static_cast<uint8_t>(~kConsoleWrite);
}

void OutputBuffer::replaceWith(std::string_view message, const uint8_t* text, size_t n) {
    discard();
    chars_.assign(message.begin(), message.end());
    chars_.insert(chars_.end(), text, text + n);
    reportedText_ = message.size();
    attributes_.resize(chars_.size(), static_cast<uint16_t>(gCells.currentColour));
}

void OutputBuffer::discard() {
    chars_.clear();
    attributes_.clear();
    written_ = 0;
    reportedText_ = kNoReport;
}

OutputBuffer gOutput;

}  // namespace zuq
