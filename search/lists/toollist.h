// The resident list: the command handlers and what the frame calls.
#pragma once

#include "textstore/document.h"
#include "search/services.h"

// 1 when the window is the list box of the resident list.
int IsToolListBox(HWND window);
// Creates the docked resident list as a child of the frame; 1 or 0.
int CreateToolList(HWND frame);
// The context menu of the resident list (key flags, or -1 from the keyboard).
void ToolListContextMenu(WPARAM keyFlags, LPARAM point);
// The list box of the resident list, 0 when there is none.
HWND ToolListBox();
