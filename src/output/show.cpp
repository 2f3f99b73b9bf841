#include "output/show.h"

#include "engine/cells.h"
#include "output/number_format.h"
#include "output/output_buffer.h"

namespace zuq {

void ShowX() {
    gCells.outFlags &= static_cast<uint8_t>(~kPopAfterShow);
    AppendNumber(0, gCells.numberFormat);
}

bool ShowXDrop() {
    gCells.outFlags |= kPopAfterShow;
    return !AppendNumber(0, gCells.numberFormat);
}

// The listing starts on a fresh line, keeps a stack fault for every later display until CLST,
// and names the levels D C B A T Z Y X (only T Z Y X in HP mode).
void ListStack() {
    static constexpr char kNames[] = "XYZTABCD";
    Output().flush(kCrLf);
    uint16_t status = gCells.x87.statusWord;
    if (gCells.stickyFault == 0 && (status & kStatusStackFault)) gCells.stickyFault = status & kStackFaultBits;
    gCells.outFlags &= static_cast<uint8_t>(~kPopAfterShow);
    unsigned levels = gCells.modeFlags & kHpStack ? 4 : 8;
    for (unsigned k = levels; k-- > 0;) {
        const uint8_t row[4] = {static_cast<uint8_t>(kNames[k]), '=', ' ', ' '};
        Output().append(row, sizeof row);
        AppendNumber(k, NumberFormat{});
        Output().flush(kCrLf);
    }
}

uint64_t HostShowX(uint32_t, const uint8_t*) { return ShowX(), 0; }
uint64_t HostShowXDrop(uint32_t, const uint8_t*) { return ShowXDrop(); }
uint64_t HostListStack(uint32_t, const uint8_t*) { return ListStack(), 0; }
uint64_t HostPadToColumn(uint32_t column, const uint8_t*) { return Output().padToColumn(column), 0; }
uint64_t HostPadToNextStop(uint32_t, const uint8_t*) { return Output().padToNextStop(), 0; }
uint64_t HostFlushOutput(uint32_t terminator, const uint8_t*) {
    return Output().flush(static_cast<uint16_t>(terminator)), 0;
}

}  // namespace zuq
