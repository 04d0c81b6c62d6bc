// Menu and bar states: enabled and checked items, the file-history items
// and the bar buttons.
#pragma once

#include "win.h"

// The bar buttons' enabled, checked and modifier states.
void RefreshBarButtons();
// WM_INITMENU of the frame: enables and checks the command items.
void UpdateMenuState(HMENU menu);
