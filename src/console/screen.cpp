#include "console/screen.h"

#include "engine/cells.h"

namespace zuq {
namespace {

console::ScreenInfo gScreen;

// One half of a packed position: bit 15 clear, an absolute coordinate; set, relative to
// `current`, negated when bit 14 is set too. 16-bit arithmetic throughout.
int16_t Coordinate(uint16_t half, int16_t current) {
    if (!(half & 0x8000)) return static_cast<int16_t>(half);
    uint16_t v = half & 0x7FFF;
    if (v & 0x4000) v = static_cast<uint16_t>(-(v & 0x3FFF));
    return static_cast<int16_t>(static_cast<uint16_t>(current) + v);
}

}  // namespace

console::ScreenInfo& ScreenState() { return gScreen; }

bool RefreshScreenInfo(bool withCursor) {
    if (!console::QueryScreenInfo(gScreen, withCursor)) return false;
    gCells.consoleAttributes = gScreen.attributes;
    return true;
}

// The whole screen buffer blank in the current colour, the cursor top-left; the size is the one
// last read. Pending text is not touched: it is written at the next flush, from there.
uint64_t HostClearScreen(uint32_t, const uint8_t*) {
    console::SetCursorPosition(0, 0, gScreen);
    console::ClearScreen(static_cast<uint16_t>(gCells.currentColour), gScreen);
    return 0;
}

// The first parameter is the row (high half), the second the column (low half). A position
// outside the screen buffer is refused and the cursor stays; so is a relative one when the cursor's
// position cannot be had.
uint64_t HostCursorPosition(uint32_t packed, const uint8_t*) {
    const bool relative = (packed & 0x80008000u) != 0;
    if (!RefreshScreenInfo(relative) && relative) return 0;
    const int16_t column = Coordinate(static_cast<uint16_t>(packed), gScreen.cursorX);
    const int16_t row = Coordinate(static_cast<uint16_t>(packed >> 16), gScreen.cursorY);
    console::SetCursorPosition(column, row, gScreen);
    return 0;
}

// n >= 2 (signed): size n, shown; otherwise n is the visibility (0 hides, 1 shows).
uint64_t HostCursorShape(uint32_t n, const uint8_t*) {
    console::CursorInfo cursor;
    if (!console::GetCursorInfo(cursor)) return 0;
    if (static_cast<int32_t>(n) >= 2) {
        cursor.size = n;
        cursor.visible = 1;
    } else {
        cursor.visible = n;
    }
    console::SetCursorInfo(cursor);
    return 0;
}

}  // namespace zuq
