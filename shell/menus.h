// Menus from the key-definition file: the command handlers.
#pragma once

#include <cstdint>

#include "textstore/profile.h"
#include "win.h"

#include "textstore/document.h"
#include "shell/services.h"

// What start-up, the frame and the pre-filter call.
// kind 0 [MenuBar], 1 [PopupMenu], 2 [KeyMenu]; path names the file in the
// error log.
void BuildMenusFromDefinitions(Profile* profile, int kind, const char* path);
// Puts the [MenuBar] menu in place of the frame menu once the frame exists.
void InstallUserMenubar();
void DestroyUserMenus();
// Key names after the frame's menu items.
void AddKeyNamesToMenus();
// The context menu of a right click (kind 0) or a fixed menu (1..5); 0 when
// no menu was shown.
int ShowContextMenu(HWND window, WPARAM keyFlags, LPARAM point, int kind);

// The [MenuBar] popups whose titles began with '#' (macro group 0), '*'
// (the file history) and '!' (the window list); 0 none.
extern HMENU MacroGroupPopup;
extern HMENU HistoryPopup;
extern HMENU UserWindowMenu;
// The menus built from [PopupMenu] and [KeyMenu] and the [MenuBar] menu
// until it is installed; 0 none.
extern HMENU ContextPopupMenu;
extern HMENU KeyMenuHandle;
extern HMENU UserMenubar;
extern int KeyNamesFirstPass;
// The menu built from [PopupMenu]; 0 none.
HMENU GetPopupMenuHandle();
// The bar button's command id of the last bar context menu; 0 none.
extern uint16_t ContextMenuCommandId;
