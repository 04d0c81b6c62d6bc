// Menu and bar states: enabled and checked items, the file-history items
// and the bar buttons.
#pragma once

#include "win.h"

// The bar buttons' enabled, checked and modifier states.
void RefreshBarButtons();
// Makes the next refresh relabel the bar buttons for the modifier keys.
void InvalidateBarKeyState();
// WM_INITMENU of the frame: enables and checks the command items.
void UpdateMenuState(HMENU menu);
