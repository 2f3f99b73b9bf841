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

// The terminator's high byte and low byte where they are not 0; CR LF, nearly every line's, goes as
// the stream's own line end.
void WriteTerminator(uint16_t terminator) {
    if (terminator == kCrLf) return console::WriteLineEnd();
    uint8_t ending[2];
    size_t length = 0;
    if (terminator >> 8) ending[length++] = static_cast<uint8_t>(terminator >> 8);
    if (terminator & 0xFF) ending[length++] = static_cast<uint8_t>(terminator);
    console::Write(ending, length);
}

}  // namespace

// While a colour is in force the characters go into the console's cells, each with its own
// attribute; otherwise they are written to the byte stream.
void OutputBuffer::writePending() const {
    if (gCells.outFlags & kConsoleWrite) return writeCells();
    console::Write(chars_.data(), chars_.size());
}

void OutputBuffer::writeCells() const {
    std::vector<uint16_t> attributes(chars_.size());
    for (size_t k = 0; k < colours_.size(); ++k) {
        const size_t end = k + 1 < colours_.size() ? colours_[k + 1].from : chars_.size();
        std::fill(attributes.begin() + static_cast<ptrdiff_t>(colours_[k].from),
                  attributes.begin() + static_cast<ptrdiff_t>(end), colours_[k].colour);
    }
    console::WriteCells(chars_.data(), attributes.data(), chars_.size(),
                        static_cast<uint16_t>(gCells.consoleAttributes), ScreenState());
}

// A new run where the colour changed since the last characters (or takes over an empty one).
void OutputBuffer::noteColour() {
    const uint16_t colour = static_cast<uint16_t>(gCells.currentColour);
    if (!colours_.empty() && colours_.back().colour == colour) return;
    if (!colours_.empty() && colours_.back().from == chars_.size()) colours_.back().colour = colour;
    else colours_.push_back({chars_.size(), colour});
}

void OutputBuffer::append(const uint8_t* chars, size_t n) {
    if (n == 0) return;
    gCells.outFlags |= kShown;
    if (gCells.outFlags & kColourOverride) gCells.outFlags |= kConsoleWrite;
    if (chars_.size() + n >= kSpillAt) [[unlikely]] return appendInPieces(chars, n);
    noteColour();
    chars_.append(chars, n);
}

// The usual way inline (no colour chosen, the last run in the current colour, far from a spill),
// all else through append.
void OutputBuffer::appendShort(const uint8_t* sixteen, size_t n) {
    const bool sameRun = !colours_.empty() && colours_.back().colour == static_cast<uint16_t>(gCells.currentColour);
    if (!sameRun || (gCells.outFlags & kColourOverride) || chars_.size() + 16 >= kSpillAt) [[unlikely]]
        return append(sixteen, n);
    gCells.outFlags |= kShown;
    chars_.appendShort(sixteen, n);
}

// A text of any length goes through in pieces, so the buffer never holds much more than kSpillAt.
void OutputBuffer::appendInPieces(const uint8_t* chars, size_t n) {
    for (;;) {
        const size_t take = std::min(n, kSpillAt - std::min(chars_.size(), kSpillAt - 1));
        noteColour();
        chars_.append(chars, take);
        chars += take;
        n -= take;
        if (chars_.size() < kSpillAt) return;
        spill();
        if (n == 0) return;
    }
}

void OutputBuffer::spill() {
    writePending();
    written_ += chars_.size();
    chars_.clear();
    keepLastColour();
}

// Emptied, the buffer keeps its last run, from 0: the next characters, nearly always of that
// colour, then need no new run (a run where no characters follow is taken over or left empty).
void OutputBuffer::keepLastColour() {
    if (colours_.size() != 1) [[unlikely]] {   // no run, or a colour changed
        if (colours_.empty()) return;
        colours_.front().colour = colours_.back().colour;
        colours_.erase(colours_.begin() + 1, colours_.end());
    }
    colours_.front().from = 0;
}

// A column inside the pending text cuts it there; text already spilled cannot be taken back.
void OutputBuffer::padToColumn(uint64_t column) {
    if (column <= length()) {
        size_t keep = column > written_ ? column - written_ : 0;
        chars_.truncate(keep);
        while (!colours_.empty() && colours_.back().from >= keep) colours_.pop_back();
        return;
    }
    AppendBlanks(*this, column - length());
}

void OutputBuffer::padToNextStop() { AppendBlanks(*this, 8 - length() % 8); }

void OutputBuffer::flush(uint16_t terminator) {
    if ((gCells.outFlags & kConsoleWrite) || reportedText_ == kNoReport) {
        writePending();   // into the cells, or to the stream
        WriteTerminator(terminator);
    } else {   // an error report: standard error, on a line of its own
        console::WriteErrorReport(std::string_view(reinterpret_cast<const char*>(chars_.data()), reportedText_),
                                  chars_.data() + reportedText_, chars_.size() - reportedText_);
    }
    clear();
    gCells.outFlags &= static_cast<uint8_t>(~kConsoleWrite);
}

void OutputBuffer::replaceWith(std::string_view message, const uint8_t* text, size_t n) {
    discard();
    noteColour();
    chars_.append(reinterpret_cast<const uint8_t*>(message.data()), message.size());
    chars_.append(text, n);
    reportedText_ = message.size();
}

void OutputBuffer::discard() {
    chars_.clear();
    keepLastColour();
    written_ = 0;
    reportedText_ = kNoReport;
}

// Empty again, with more room than kKeep given back.
void OutputBuffer::clear() {
    discard();
    if (chars_.capacity() > kKeep) {
        chars_.release();
        std::vector<ColourRun>().swap(colours_);
    }
}

void ByteBuffer::grow(size_t n) {
    const size_t capacity = size_ + std::max(size_, n);
    auto bigger = std::make_unique_for_overwrite<uint8_t[]>(capacity + kSlack);
    if (size_) std::memcpy(bigger.get(), bytes_.get(), size_);
    bytes_ = std::move(bigger);
    capacity_ = capacity;
}

OutputBuffer gOutput;

}  // namespace zuq
