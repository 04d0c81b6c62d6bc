// The resident list window: the command handlers and what the frame and
// the other list parts call.
#pragma once

#include "search/services.h"
#include "textstore/document.h"

// 1 when the window is the list box of the resident list.
int IsToolListBox(HWND window);
// Creates the docked resident list as a child of the frame; 1 or 0 (logged).
int CreateToolList(HWND frame);
// The context menu of the resident list (key flags, or -1 from the
// keyboard; the point in the list box's client coordinates).
void ToolListContextMenu(WPARAM keyFlags, LPARAM point);
// The list box of the resident list, 0 when there is none.
HWND ToolListBox();
// Type 1..5; nothing when it is the current one.
void SetToolListType(int type);
// Side 101..104, or a negative value to keep the side.
void SetToolListPosition(int side);
