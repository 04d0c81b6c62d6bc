// Definitions of the tool bar and the status bar's function-key buttons,
// read from [StatusBar] and [ToolBar]..[ToolBar4] of the key-definition
// file.
#pragma once

#include <cstdint>

#include "win.h"

struct Profile;

enum : uint8_t {
    DEF_SEPARATOR = 0,
    DEF_FUNCTION_KEY = 1,  // 1..20: button of function key N
    DEF_COMMAND = 100,
    DEF_SEARCH_COMBO = 200,
};

// One definition; an array ends at an item whose Id is 0.  Every string is
// the array's own (heap) copy.
struct ToolBarDefItem {
    char* Label;
    int16_t Id;       // command id, 1 for function keys and the combo, -1 separator
    uint8_t Kind;
    HICON Icon;
    uint8_t IconWidth;
    uint8_t IconHeight;
    char* ToolTip;    // a first byte 0x01: from the icon library
    char* MacroSpec;
    char* IconName;
};

inline constexpr int TOOLBAR_DEF_ROOM = 105;
inline constexpr int TOOLBAR_DEF_MAX = 100;
inline constexpr int STATUSBAR_DEF_ROOM = 35;
inline constexpr int STATUSBAR_DEF_MAX = 27;
inline constexpr int16_t NO_ROW = 1000;

extern ToolBarDefItem* ToolBarDefs;    // null until loaded
extern ToolBarDefItem* StatusBarDefs;
extern int ToolBarRowCount;            // 1..4
extern int16_t ToolBarRowStart[5];
extern int StatusBarRows;              // 1, or 2 with status definitions

// One definition line into out; 1 stored, 0 the line ends the section, -1
// skipped (an unknown command name is logged with fileName and lineNumber).
// The line is changed in place.
int ParseBarDefinitionLine(char* line, ToolBarDefItem* out, int ofToolBar, const char* fileName,
                           unsigned lineNumber, int* comboSeen);
void FreeBarDefinition(ToolBarDefItem* item);
void FreeBarDefinitions();
