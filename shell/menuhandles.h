// The menus of the key-definition file that the frame fills with macro
// items, and the command id under the mouse when a bar's context menu was
// built.
#pragma once

#include <cstdint>

#include "win.h"

// The [MenuBar] popup whose title began with '#'; 0 none.
extern HMENU MacroGroupPopup;
// The menu built from [PopupMenu]; 0 none.
HMENU GetPopupMenuHandle();
// The bar button's command id of the last bar context menu; 0 none.
extern uint16_t ContextMenuCommandId;
