// Tooltips of the bar buttons.
#pragma once

#include <cstdint>

#include "win.h"

// Shows the tip of the record a bar sent with "toolbar_command" code -7;
// 0 hides it.
void ShowToolTip(LPARAM record);
// The frame-timer step: shows a pending tip and hides an old one.
void ToolTipTimer(uint32_t now);
