// Menu and bar states: enabled and checked items, the file-history items
// and the bar buttons.
#pragma once

#include "textstore/document.h"
#include "win.h"

// 1 when the command id is a toggle, its state (0/1) in *state; else 0.
int CommandCheckState(Document* doc, unsigned id, int* state);
// The bar buttons' labels, enabled and checked states; the modifier bits
// (0x0100 Shift, 0x0200 Ctrl, 0x0400 Alt) they were labelled for.
int RefreshBarButtons();
// Makes the next refresh relabel the bar buttons for the modifier keys.
void InvalidateBarKeyState();
// WM_INITMENU of the frame: enables and checks the command items, greys
// the window list during key-macro playback and rebuilds the file history.
void UpdateMenuState(HMENU menu);
// One menu and its submenus.
void UpdateMenuItems(Document* doc, HMENU menu);
// Puts history entries 0..14 on the menu as items 7801..7815.
int UpdateFileHistoryMenu(HMENU menu);
// The menu text of history entry index for path.
void FormatHistoryItemText(const char* path, int index, char* out, int size);
