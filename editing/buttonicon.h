// Icons of tool-bar buttons.
#pragma once

#include <cstdint>

#include "win.h"

// The icon of a button: "file[,index]" from an icon file or library, or
// for "*" (or an empty text) the icon library's icon named like the
// command, else its "Rudovod" icon.  width and height (may be null) get
// 32 and 32, or 22 high while ToolBarIconName is off.  0 when there is none.
HICON LoadCommandIcon(const char* text, int* width, int* height, int id);
