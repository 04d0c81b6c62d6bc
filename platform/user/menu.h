// Menus inside the window manager: the records behind HMENU and what the
// menu loop, the frame and MDI share.
#pragma once

#include <string>
#include <vector>
#include "user/wm.h"

namespace plat::wm {

struct MenuItem {
    UINT flags = 0;
    UINT id = 0;
    HMENU popup = 0;
    std::string text;      // Shift-JIS, '&' before the mnemonic, '\t' before the accelerator text
    HBITMAP bitmap = 0;
    LPARAM data = 0;       // owner-drawn items
};

struct Menu {
    HMENU handle = 0;
    bool popup = false;
    bool system = false;   // a system menu: its commands are WM_SYSCOMMAND
    HWND owner = 0;        // system menus: the window they belong to
    std::vector<MenuItem> items;
};

Menu* MenuOf(HMENU menu);
std::string MenuItemLabel(const MenuItem& item);   // the text before '\t'
char MnemonicOf(const std::string& text);          // upper case, 0 for none
HMENU MakeSystemMenu(HWND owner, bool mdiChild);
void PrepareSystemMenu(HWND hwnd, HMENU menu);
HMENU LoadMenuIndirectSized(const void* menuTemplate, size_t size);

// menuloop.cpp
struct BarItem {
    RECT rect;             // window coordinates
    size_t index;
};
std::vector<BarItem> LayoutMenuBar(Window* w, RECT bar);
// Runs a menu: from the bar (startIndex: the item to open, -1 to only
// select the first), or a popup at a screen point.  Returns the command
// chosen (0 for none); the command is also posted, as the original does.
UINT TrackMenu(HWND owner, HMENU menu, bool bar, int startIndex, bool openPopup, POINT at, bool fromMouse,
               bool notifyPosted);

}  // namespace plat::wm
