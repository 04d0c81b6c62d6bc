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

// Writes a template in the same layout, for the layer's own dialogs.
struct TemplateWriter {
    std::vector<BYTE> bytes;
    size_t countAt = 0;

    void Begin(DWORD style, int x, int y, int cx, int cy, const char* caption, int pointSize = -1,
               const char* face = nullptr);
    // cls: a predefined class code (0x80 button ... 0x85 combo box), or 0 with className.
    void Item(BYTE cls, const char* className, const char* text, WORD id, DWORD style, int x, int y, int cx, int cy);
};

}  // namespace plat
