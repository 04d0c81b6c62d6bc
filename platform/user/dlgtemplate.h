// Inside the platform: a dialog template read into plain records.
#pragma once

#include <string>
#include <vector>
#include "win.h"

namespace plat {

struct DialogItem {
    int x, y, cx, cy;          // dialog units
    WORD id;
    DWORD style;
    std::string className;     // "BUTTON", "EDIT"... for the predefined classes
    std::string text;          // Shift-JIS
    bool textIsId;             // text names a resource by number (icons)
    WORD textId;
    std::vector<BYTE> data;    // creation data
};

struct DialogTemplate {
    DWORD style;
    int x, y, cx, cy;
    std::string menu;          // empty: none
    bool menuIsId;
    WORD menuId;
    std::string className;     // empty: the dialog class
    std::string caption;
    int pointSize;             // -1 without DS_SETFONT
    std::string faceName;
    std::vector<DialogItem> items;
};

// Reads a template of at most size bytes; false when it is cut short.
bool ParseDialogTemplate(const void* data, size_t size, DialogTemplate* out);

}  // namespace plat
