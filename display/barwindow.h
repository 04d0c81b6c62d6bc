// Bar windows of class "VJToolBar": a caller-owned array of buttons,
// labels, edit fields and combo boxes drawn in one row or column, with the
// "toolbar_command" notices to the owner window.
#pragma once

#include <cstdint>

#include "win.h"

enum : uint8_t {
    BAR_BUTTON = 1,
    BAR_TEXT = 2,
    BAR_LABEL = 3,
    BAR_EDIT = 4,
    BAR_COMBO = 5,
};

enum : uint8_t {
    BAR_PRESSED = 0x01,
    BAR_CHECKED = 0x02,
    BAR_TOGGLE = 0x04,
};

// Character classes of an edit or combo field.
enum : uint8_t {
    FILTER_LETTERS = 0x01,  // upper-cased
    FILTER_DIGITS = 0x02,
    FILTER_HEX = 0x04,      // upper-cased
    FILTER_SIGNS = 0x08,    // '+' and '-'
    FILTER_PATH = 0x10,     // no blanks, '\' becomes '/'
    FILTER_ANY = 0x20,
    FILTER_HEX_MASK = 0x40, // hexadecimal digits, blank and '?', upper-cased
};

// One item; an array ends at an item whose X is negative.
struct BarItem {
    int16_t X, Y, Width, Height;  // 0: computed by LayoutBarItems
    uint8_t Type;
    uint8_t State;
    uint16_t Id;            // command id of a button, control id of a field
    const char* Text;       // a first byte 0x0A: not drawn
    HWND Child;             // edit or combo child
    char** History;         // HistoryCount buffers, most recent first
    uint8_t HistoryNoCase;
    uint8_t CharFilter;
    uint8_t Enabled;
    uint8_t HistoryCount;
    uint8_t MaxText;
    uint8_t Row;
    HICON Icon;             // 0: a text item
    const char* ToolTip;    // a first byte 0x01: from the icon library
    char* LiveLabel;        // "#time#", "#date#" or null
    HBITMAP DisabledImage;  // embossed disabled icon, 0 until made
};

typedef void (*BarCallback)(uint16_t value, RECT* rect);

// What BAR_COMMAND carries: the owner calls Callback(Value, &Rect).
struct BarCommandRecord {
    BarCallback Callback;
    uint16_t Value;
    RECT Rect;  // the item in the owner's client coordinates; zeros without one
};

// What BAR_HOVER carries.
struct BarHoverRecord {
    const char* ToolTip;
    int16_t X, Y;
    uint16_t Id;
    HWND Bar;
};

// wParam codes of "toolbar_command".
enum : int16_t {
    BAR_COMMAND = -15,
    BAR_MOVED = -13,
    BAR_DESTROYED = -11,
    BAR_COMBO_ENTER = -9,
    BAR_HOVER = -7,
    BAR_IS_HELP_KEY = -5,
    BAR_MOUSE = -3,
    BAR_HELP = -1,
};

void InitBarItems(BarItem* items, int n);
// A child of parent when one is given, else a floating palette owned by
// owner; 0 when it cannot be made.
HWND CreateBarWindow(HINSTANCE instance, HWND parent, HWND owner, int height, int width, HFONT font);
HWND CreateStatusBarWindow(HINSTANCE instance, HWND parent, int height, HFONT font);
void SetBarItems(HINSTANCE instance, HWND bar, uint16_t helpContext, BarCallback callback, BarItem* items);
void LayoutBarItems(HWND bar, BarItem* items, int x0, int y0, int inRows);
void SetBarGrayDisabled(HWND bar, int flag);
void SetBarEmbossDisabled(HWND bar, int flag);
// i < 0: the whole bar.
void InvalidateBarItem(HWND bar, int i);
void ReleaseBarButtons(HWND bar);
BarItem* GetBarItems(HWND bar);
int GetBarCharSize(HWND bar, int* width, int* height);
// Kind 0: the id of the item at the point (0 none); kind 1: its tooltip.
intptr_t GetBarHitInfo(HWND bar, int kind, WPARAM keyFlags, POINT point);
int FindFirstBarField(const BarItem* items);
void GetBarFieldText(BarItem* items, int i, int addToHistory, char* buffer);
void AddToBarHistory(BarItem* item, const char* text);
void EnableBar(HWND bar, int on);
void DestroyBarChildren(BarItem* items);
// 1 lets the character through (possibly changed), 0 drops it.
int FilterBarChar(HWND child, WPARAM* ch);
