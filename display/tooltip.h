// Tooltips of the bar buttons: one popup for all bars, shown after a delay
// on the frame's timer.
#pragma once

#include <cstdint>

#include "win.h"

// Tooltips are off while this bit of VJMODE2 is set.
inline constexpr uint16_t VJMODE2_NO_TOOLTIPS = 0x20;

// The request of a bar's hover record ("toolbar_command" code -7); 0 hides.
void ShowToolTip(LPARAM record);
// A request for the item at (x, y) of bar; a null or empty text hides.
void ShowToolTipAt(HWND bar, int x, int y, const char* text, uint16_t id);
// The frame-timer step: shows a pending tip and hides an old one.
void ToolTipTimer(uint32_t now);
// The popup, 0 until the first tip.
HWND GetToolTipWindow();
