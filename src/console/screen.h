// CLS, COLOR and CURSOR: the screen and cursor keywords, and the system's copy of the console's
// screen-buffer information.
#pragma once

#include <cstdint>

#include "console/console_host.h"

namespace zuq {

// As the console last told it; all zero until a query succeeds.
console::ScreenInfo& ScreenState();

// Fills ScreenState afresh (the cursor position only `withCursor`); it keeps its contents when
// the query fails, and then returns false.
bool RefreshScreenInfo(bool withCursor);

uint64_t HostClearScreen(uint32_t, const uint8_t*);
uint64_t HostCursorPosition(uint32_t packed, const uint8_t*);
uint64_t HostCursorShape(uint32_t n, const uint8_t*);

}  // namespace zuq
