// The menu loop: the menu bar in a window's frame and popup menus on the
// screen, driven by keys ('&' mnemonics, Alt and F10, arrows, Enter, Esc)
// and by the mouse, with WM_INITMENU, WM_INITMENUPOPUP and WM_MENUSELECT as
// the original platform sends them.  The loop is modal: it takes messages
// itself (through the WH_MSGFILTER hook with MSGF_MENU) until an item is
// chosen or the menu is left, then posts WM_COMMAND or WM_SYSCOMMAND.
#include "user/menu.h"

#include <algorithm>
#include <cstring>

namespace plat::wm {
namespace {

// Window class of the popup windows; RegisterPopupClass ties it to PopupProc before the first one
// is created.
constexpr const char* PopupClass = "#32768";
constexpr int ItemHeight = 18;
constexpr int SeparatorHeight = 8;

// One open menu in the chain. Level 0 is the bar or the first popup, and each further level was
// opened from the selected item of the one before it. A zero wnd is how the code below tells the
// bar from a popup.
struct Level {
    HMENU menu = 0;
    int sel = -1;
    HWND wnd = 0;                 // the popup window; 0 for the menu bar
    // Runs parallel to the menu's items, separators included, so an index found here is an item
    // index. For the bar it stays empty, because LayoutMenuBar works those rectangles out afresh
    // whenever they are needed.
    std::vector<RECT> rects;      // items, in the popup's client coordinates
    int parentItem = -1;          // the item of the level below that opened it
};

// State of one run of TrackMenu, living on its stack. The key and mouse handlers change it and the
// message loop reads done before taking the next message.
struct Loop {
    HWND owner = 0;
    bool bar = false;             // level 0 is the owner's menu bar
    std::vector<Level> levels;
    bool done = false;
    // Stays 0 when the menu is left without a choice or a grayed item is picked.
    UINT command = 0;
    HWND commandTarget = 0;
    bool systemCommand = false;
    // Set when a mouse press started the menu and cleared by the next press on the bar. While it
    // is set, pressing the open bar item again does not close the menu.
    bool mouseStarted = false;
};

// The running loop, or null. Painting code reads the selection through it, since a window
// procedure gets no Loop argument, and TrackMenu refuses to start a second loop while it is set.
Loop* current = nullptr;

// Measures the text as it appears, without the mnemonic marks: "&File" counts as "File" and "A&&B"
// as "A&B", the first '&' being kept because another follows it and the second dropped because 'B'
// does.
int TextWidth(const std::string& text) {
    std::string plain;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size() && text[i + 1] != '&')
            continue;
        plain.push_back(text[i]);
    }
    int width = 0;
    HDC dc = CreateCompatibleDC(0);
    if (dc) {
        HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
        SIZE sz = {0, 0};
        if (GetTextExtentPoint(dc, plain.c_str(), int(plain.size()), &sz))
            width = sz.cx;
        SelectObject(dc, old);
        DeleteDC(dc);
    }
    // Without a usable measurement, 8 pixels per byte stand in; an empty text still gives 0.
    return width > 0 ? width : int(plain.size()) * 8;
}

Menu* LevelMenu(const Level& l) { return MenuOf(l.menu); }

// Grayed and disabled items count as selectable: they can be highlighted, and Choose decides what
// picking them does.
bool Selectable(const MenuItem& it) { return !(it.flags & MF_SEPARATOR); }

// Fills l.rects and gives the outer size of the popup. With a widest label of 40 and widest
// accelerator of 50, a column is 16+40+(50+16)+16 = 138 wide and the popup 140. Two items around a
// separator make 18+8+18 = 44, so 46 high. The extra 2 are the one-pixel frame on both sides.
void LayoutPopup(Level& l, int* width, int* height) {
    Menu* m = LevelMenu(l);
    l.rects.clear();
    if (!m) {
        *width = *height = 0;
        return;
    }
    int labelW = 0, accelW = 0;
    for (const MenuItem& it : m->items) {
        if (it.flags & MF_SEPARATOR)
            continue;
        // Either a tab or a backspace character starts the right-hand text. When neither is there,
        // tab is npos and substr(0, tab) yields the whole text.
        size_t tab = it.text.find_first_of("\t\b");
        labelW = std::max(labelW, TextWidth(it.text.substr(0, tab)));
        if (tab != std::string::npos)
            accelW = std::max(accelW, TextWidth(it.text.substr(tab + 1)));
    }
    int colW = 16 + labelW + (accelW ? accelW + 16 : 0) + 16;
    int x = 0, y = 0, maxH = 0;
    for (const MenuItem& it : m->items) {
        // A break starts a new column if something already stands in this one, so a break flag on
        // the first item leaves no empty column.
        if ((it.flags & (MF_MENUBREAK | MF_MENUBARBREAK)) && y > 0) {
            x += colW;
            y = 0;
        }
        int h = (it.flags & MF_SEPARATOR) ? SeparatorHeight : ItemHeight;
        l.rects.push_back(RECT{x, y, x + colW, y + h});
        y += h;
        maxH = std::max(maxH, y);
    }
    *width = x + colW + 2;
    *height = maxH + 2;
    // Moves the items inside the frame that PaintPopup draws around the client area.
    for (RECT& r : l.rects)
        OffsetRect(&r, 1, 1);
}

// Draws the tick twice, one pixel apart, to make it thicker. It fits in the 16 pixels LayoutPopup
// leaves free before the label.
void DrawCheck(HDC dc, RECT r) {
    int cx = r.left + 5, cy = (r.top + r.bottom) / 2;
    MoveTo(dc, cx, cy);
    LineTo(dc, cx + 3, cy + 3);
    LineTo(dc, cx + 9, cy - 4);
    MoveTo(dc, cx, cy + 1);
    LineTo(dc, cx + 3, cy + 4);
    LineTo(dc, cx + 9, cy - 3);
}

// Finds the level by its window handle. A window whose level is not on the stack, as during its
// destruction in CloseAbove, draws nothing.
void PaintPopup(HWND hwnd, HDC dc) {
    if (!current)
        return;
    Level* l = nullptr;
    for (Level& x : current->levels)
        if (x.wnd == hwnd)
            l = &x;
    if (!l)
        return;
    Menu* m = LevelMenu(*l);
    RECT all;
    GetClientRect(hwnd, &all);
    // The whole background is filled here because PopupProc answers WM_ERASEBKGND without erasing.
    FillRect(dc, &all, SysColorBrush(COLOR_MENU));
    FrameRect(dc, &all, SysColorBrush(COLOR_WINDOWFRAME));
    if (!m)
        return;
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    SetBkMode(dc, TRANSPARENT);
    // Both bounds are needed: the rectangles date from when the popup was opened, while the item
    // list is read now and may have changed length since.
    for (size_t i = 0; i < m->items.size() && i < l->rects.size(); ++i) {
        const MenuItem& it = m->items[i];
        RECT r = l->rects[i];
        if (it.flags & MF_SEPARATOR) {
            RECT line = {r.left + 1, (r.top + r.bottom) / 2, r.right - 1, (r.top + r.bottom) / 2 + 1};
            FillRect(dc, &line, SysColorBrush(COLOR_WINDOWFRAME));
            continue;
        }
        bool sel = int(i) == l->sel;
        if (sel)
            FillRect(dc, &r, SysColorBrush(COLOR_HIGHLIGHT));
        // Gray wins over the highlight colour, so a selected grayed item keeps its gray text on
        // the highlighted row.
        COLORREF color = (it.flags & MF_GRAYED) ? GetSysColor(COLOR_GRAYTEXT)
                         : sel ? GetSysColor(COLOR_HIGHLIGHTTEXT) : GetSysColor(COLOR_MENUTEXT);
        SetTextColor(dc, color);
        if (it.flags & MF_CHECKED) {
            HPEN pen = CreatePen(0, 1, color);
            HGDIOBJ oldPen = SelectObject(dc, pen);
            DrawCheck(dc, r);
            SelectObject(dc, oldPen);
            DeleteObject(pen);
        }
        size_t tab = it.text.find_first_of("\t\b");
        // The same margins of 16 that LayoutPopup counted into the column; label and accelerator
        // share this rectangle, one aligned left and the other right.
        RECT tr = {r.left + 16, r.top, r.right - 16, r.bottom};
        std::string label = it.text.substr(0, tab);
        DrawText(dc, label.c_str(), int(label.size()), &tr, 0x0000 | 0x0020 | 0x0004);   // left, one line, centred
        if (tab != std::string::npos) {
            std::string accel = it.text.substr(tab + 1);
            DrawText(dc, accel.c_str(), int(accel.size()), &tr, 0x0002 | 0x0020 | 0x0004);   // right
        }
        if (it.flags & MF_POPUP) {
            RECT ar = {r.right - 14, r.top, r.right - 2, r.bottom};
            DrawText(dc, ">", 1, &ar, 0x0001 | 0x0020 | 0x0004);
        }
    }
    SelectObject(dc, oldFont);
}

// Paints and little else. Choosing items is done by the menu loop, which takes the mouse messages
// itself and finds the item from the screen position.
LRESULT PopupProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        if (dc)
            PaintPopup(hwnd, dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    case WM_MOUSEACTIVATE:
        // A click on the popup must not take activation from the owner window.
        return MA_NOACTIVATE;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

void RegisterPopupClass() {
    static bool done = false;
    if (done)
        return;
    done = true;
    WNDCLASS wc = {};
    wc.style = CS_SAVEBITS | CS_GLOBALCLASS;
    wc.lpfnWndProc = PopupProc;
    wc.hCursor = HCURSOR(32512);
    wc.lpszClassName = PopupClass;
    RegisterSystemClass(&wc);
}

// The bar has no window of its own, so the owner's whole frame is drawn again, and DrawMenuBarOf
// picks up the selection from current. The new sel must therefore be stored before this call.
void RedrawLevel(Loop& loop, size_t i) {
    Level& l = loop.levels[i];
    if (l.wnd) {
        InvalidateRect(l.wnd, nullptr, TRUE);
        UpdateWindow(l.wnd);
    } else if (Window* w = Get(loop.owner)) {
        DrawFrame(w);
    }
}

// Tells the owner what is highlighted: the command id for a plain item, the popup's handle for an
// item that opens one. With no valid selection, nothing is sent.
void SendSelect(Loop& loop, size_t i, bool mouse) {
    Level& l = loop.levels[i];
    Menu* m = LevelMenu(l);
    if (!m || l.sel < 0 || size_t(l.sel) >= m->items.size())
        return;
    const MenuItem& it = m->items[size_t(l.sel)];
    UINT flags = (it.flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_BITMAP | MF_OWNERDRAW)) | MF_HILITE;
    if (m->system)
        flags |= MF_SYSMENU;
    if (mouse)
        flags |= MF_MOUSESELECT;
    WPARAM id = (it.flags & MF_POPUP) ? WPARAM(it.popup) : WPARAM(it.id);
    SendMessage(loop.owner, WM_MENUSELECT, id, MAKELPARAM(flags, l.menu));
}

// The early return keeps mouse moves within one item from repainting and from sending
// WM_MENUSELECT again. The selection is stored first because both calls after it read it.
void Select(Loop& loop, size_t i, int sel, bool mouse) {
    Level& l = loop.levels[i];
    if (l.sel == sel)
        return;
    l.sel = sel;
    RedrawLevel(loop, i);
    SendSelect(loop, i, mouse);
}

// keep is the index of the last level that stays, so 0 leaves just the bar or first popup. A level
// is popped before its window is destroyed, so that messages sent during the destruction no longer
// find it.
void CloseAbove(Loop& loop, size_t keep) {
    while (loop.levels.size() > keep + 1) {
        HWND w = loop.levels.back().wnd;
        loop.levels.pop_back();
        if (w)
            DestroyWindow(w);
    }
}

// A popup's rectangle is moved from client to screen coordinates, a bar item's from window to
// screen coordinates. A bar item that the layout does not contain gives an empty rectangle.
RECT ScreenOfItem(Loop& loop, size_t i, int item) {
    Level& l = loop.levels[i];
    if (l.wnd) {
        RECT r = l.rects[size_t(item)];
        POINT o = {0, 0};
        ClientToScreen(l.wnd, &o);
        OffsetRect(&r, o.x, o.y);
        return r;
    }
    Window* w = Get(loop.owner);
    Frame f = LayoutFrame(w);
    for (const BarItem& b : LayoutMenuBar(w, f.menuBar))
        if (int(b.index) == item) {
            RECT r = b.rect;
            POINT o = WindowOrigin(w);
            OffsetRect(&r, o.x, o.y);
            return r;
        }
    return RECT{0, 0, 0, 0};
}

// Adds a level and shows its window without activating it. The window is created hidden and the
// level pushed first, because UpdateWindow paints at once and PaintPopup must find the level by
// then.
HWND ShowPopup(Loop& loop, HMENU menu, POINT at, int parentItem) {
    RegisterPopupClass();
    Level l;
    l.menu = menu;
    l.parentItem = parentItem;
    int width, height;
    LayoutPopup(l, &width, &height);
    // Keeps the popup on the screen: 140 wide at x = 600 on a 640 wide screen moves to 500. The
    // inner max keeps the upper bound from going below 0, which clamp does not allow, when the
    // popup is larger than the screen.
    at.x = std::clamp(at.x, 0, std::max(0, ScreenWidth() - width));
    at.y = std::clamp(at.y, 0, std::max(0, ScreenHeight() - height));
    HWND h = CreateWindowEx(WS_EX_TOPMOST, PopupClass, "", WS_POPUP, at.x, at.y, width, height,
                            loop.owner, 0, 0, nullptr);
    l.wnd = h;
    loop.levels.push_back(l);
    if (h) {
        SetWindowPos(h, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        UpdateWindow(h);
    }
    return h;
}

// Gives -1 for a null menu, an empty one or one made of separators.
int FirstSelectable(Menu* m) {
    for (size_t i = 0; m && i < m->items.size(); ++i)
        if (Selectable(m->items[i]))
            return int(i);
    return -1;
}

// Opens the submenu of the selected item of level i.
bool OpenSub(Loop& loop, size_t i, bool selectFirst) {
    Level& l = loop.levels[i];
    Menu* m = LevelMenu(l);
    if (!m || l.sel < 0 || size_t(l.sel) >= m->items.size())
        return false;
    const MenuItem& it = m->items[size_t(l.sel)];
    if (!(it.flags & MF_POPUP) || !MenuOf(it.popup))
        return false;
    // Already open: it is left as it is, with no new WM_INITMENUPOPUP and no change to its
    // selection.
    if (loop.levels.size() > i + 1 && loop.levels[i + 1].menu == it.popup)
        return true;
    CloseAbove(loop, i);
    // Copied before the message below, since the owner may change the menu while handling it and
    // the item reference would then no longer be valid.
    HMENU sub = it.popup;
    int item = l.sel;
    bool sys = MenuOf(sub)->system;
    SendMessage(loop.owner, WM_INITMENUPOPUP, sub, MAKELPARAM(item, sys));
    if (sys && MenuOf(sub))
        PrepareSystemMenu(MenuOf(sub)->owner, sub);
    // The handle is looked up again after the messages because the owner may have destroyed the
    // submenu.
    if (!MenuOf(sub) || loop.done)
        return false;
    RECT r = ScreenOfItem(loop, i, item);
    // Beside the item when opened from a popup, below it when opened from the bar. Reading l has
    // to be finished here: ShowPopup pushes a level, which can move the vector's contents.
    POINT at = l.wnd ? POINT{r.right, r.top} : POINT{r.left, r.bottom};
    ShowPopup(loop, sub, at, item);
    if (selectFirst)
        Select(loop, loop.levels.size() - 1, FirstSelectable(MenuOf(sub)), false);
    return true;
}

// Acts on the selected item: a submenu opens and the loop goes on, a separator does nothing, and
// the rest end the loop. The command is just recorded here; TrackMenu posts it after the popups
// are gone.
void Choose(Loop& loop, size_t i) {
    Level& l = loop.levels[i];
    Menu* m = LevelMenu(l);
    if (!m || l.sel < 0 || size_t(l.sel) >= m->items.size())
        return;
    const MenuItem& it = m->items[size_t(l.sel)];
    if (it.flags & MF_POPUP) {
        OpenSub(loop, i, true);
        return;
    }
    if (it.flags & MF_SEPARATOR)
        return;
    loop.done = true;
    if (it.flags & (MF_GRAYED | MF_DISABLED))
        return;   // a grayed item closes the menu and does nothing
    loop.command = it.id;
    loop.systemCommand = m->system;
    // A system menu's command goes to the window that menu belongs to, which need not be the
    // window running the loop; if that window is gone, the owner gets it.
    loop.commandTarget = m->system && Get(m->owner) ? m->owner : loop.owner;
}

// Next selectable item in direction dir, wrapping round. With four items and a separator at 2,
// going down from 1 tries 2, then returns 3; from 3 it wraps to (3+1+4)%4 = 0. From -1 it starts
// at the first item, or at the last when going up. After n tries without success it returns -1.
int Step(Menu* m, int from, int dir) {
    if (!m || m->items.empty())
        return -1;
    int n = int(m->items.size());
    int i = from;
    for (int k = 0; k < n; ++k) {
        i = (i < 0) ? (dir > 0 ? 0 : n - 1) : (i + dir + n) % n;
        if (Selectable(m->items[size_t(i)]))
            return i;
    }
    return -1;
}

// The search starts behind the current item and ends with it, so pressing a shared letter
// repeatedly goes round the items that have it. With five items and after = 3 the order is 4, 0,
// 1, 2, 3; after = -1 starts at item 0.
int ByMnemonic(Menu* m, unsigned char c, int after) {
    if (!m)
        return -1;
    char up = char(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    int n = int(m->items.size());
    for (int k = 1; k <= n; ++k) {
        int i = (after + k + n) % n;
        const MenuItem& it = m->items[size_t(i)];
        if (Selectable(it) && MnemonicOf(MenuItemLabel(it)) == up)
            return i;
    }
    return -1;
}

// Moves along the menu bar and opens the popup there when one was open.
void BarMove(Loop& loop, int dir) {
    // Must be read before CloseAbove, which removes the level it looks at.
    bool open = loop.levels.size() > 1;
    CloseAbove(loop, 0);
    Menu* bar = LevelMenu(loop.levels[0]);
    int next = Step(bar, loop.levels[0].sel, dir);
    if (next < 0)
        return;
    Select(loop, 0, next, false);
    if (open)
        OpenSub(loop, 0, true);
}

// Keys act on the topmost level. The loop in TrackMenu runs this with at least one level present,
// which the subtraction below relies on.
void Key(Loop& loop, UINT vk) {
    size_t top = loop.levels.size() - 1;
    Level& l = loop.levels[top];
    Menu* m = LevelMenu(l);
    bool onBar = loop.bar && top == 0;
    switch (vk) {
    case VK_ESCAPE:
        // Esc goes back one level at a time: a submenu closes to its parent, a popup under the bar
        // leaves the bar item highlighted, and on level 0 the menu ends.
        if (top == 0) {
            loop.done = true;
        } else if (loop.bar && top == 1) {
            CloseAbove(loop, 0);
        } else {
            CloseAbove(loop, top - 1);
        }
        return;
    case VK_UP:
    case VK_DOWN:
        if (onBar) {
            OpenSub(loop, 0, true);
            return;
        }
        Select(loop, top, Step(m, l.sel, vk == VK_DOWN ? 1 : -1), false);
        return;
    case VK_LEFT:
        if (onBar) {
            // Left closes a nested submenu, but in the popup directly under the bar it moves to
            // the previous bar item. In a popup without a bar or parent it does nothing.
            BarMove(loop, -1);
        } else if ((loop.bar && top > 1) || (!loop.bar && top > 0)) {
            CloseAbove(loop, top - 1);
        } else if (loop.bar) {
            BarMove(loop, -1);
        }
        return;
    case VK_RIGHT:
        if (onBar) {
            BarMove(loop, 1);
            return;
        }
        // Right enters a submenu if the item has one; otherwise it moves along the bar from
        // whatever depth, closing the popups on the way.
        if (m && l.sel >= 0 && (m->items[size_t(l.sel)].flags & MF_POPUP)) {
            OpenSub(loop, top, true);
            return;
        }
        if (loop.bar)
            BarMove(loop, 1);
        return;
    case VK_RETURN:
        Choose(loop, top);   // on the bar a popup opens, a command is chosen
        return;
    case VK_MENU:
    case VK_F10:
        loop.done = true;
        return;
    }
}

void Char(Loop& loop, unsigned char c) {
    size_t top = loop.levels.size() - 1;
    Level& l = loop.levels[top];
    Menu* m = LevelMenu(l);
    int i = ByMnemonic(m, c, l.sel);
    if (i < 0) {
        // No item has this letter, so the owner is asked. The high word of its answer says what to
        // do and the low word is the item index; an answer that is none of the handled ones gives
        // a beep.
        LRESULT r = SendMessage(loop.owner, WM_MENUCHAR, c, MAKELPARAM(m && m->popup ? MF_POPUP : 0, l.menu));
        if (HIWORD(r) == MNC_CLOSE) {
            loop.done = true;
        } else if (HIWORD(r) == MNC_EXECUTE || HIWORD(r) == MNC_SELECT) {
            if (m && LOWORD(r) < m->items.size()) {
                Select(loop, top, LOWORD(r), false);
                if (HIWORD(r) == MNC_EXECUTE)
                    Choose(loop, top);
            }
        } else {
            MessageBeep(0);
        }
        return;
    }
    Select(loop, top, i, false);
    Choose(loop, top);   // a popup opens, a command is chosen
}

// Which level and item the screen point is over; false when outside.
bool Hit(Loop& loop, POINT p, size_t* level, int* item) {
    // Searched from the top down because a submenu may cover part of its parent. Over a popup's
    // frame the result is true with item -1, so Mouse does not take a press there for one outside
    // the menu.
    for (size_t i = loop.levels.size(); i-- > 0;) {
        Level& l = loop.levels[i];
        if (l.wnd) {
            RECT wr;
            GetWindowRect(l.wnd, &wr);
            if (!PtInRect(&wr, p))
                continue;
            POINT c = p;
            ScreenToClient(l.wnd, &c);
            *level = i;
            *item = -1;
            for (size_t k = 0; k < l.rects.size(); ++k)
                if (PtInRect(&l.rects[k], c))
                    *item = int(k);
            return true;
        }
        Window* w = Get(loop.owner);
        if (!w)
            continue;
        Frame f = LayoutFrame(w);
        POINT o = WindowOrigin(w);
        POINT c = {p.x - o.x, p.y - o.y};
        if (!PtInRect(&f.menuBar, c))
            continue;
        *level = i;
        *item = -1;
        for (const BarItem& b : LayoutMenuBar(w, f.menuBar))
            if (PtInRect(&b.rect, c))
                *item = int(b.index);
        return true;
    }
    return false;
}

// Works from msg.pt, the screen position, so client and non-client messages can be treated alike,
// whichever window they were meant for.
void Mouse(Loop& loop, const MSG& msg) {
    size_t level;
    int item;
    POINT p = msg.pt;
    bool over = Hit(loop, p, &level, &item);
    bool down = msg.message == WM_LBUTTONDOWN || msg.message == WM_RBUTTONDOWN ||
                msg.message == WM_LBUTTONDBLCLK || msg.message == WM_RBUTTONDBLCLK;
    bool up = msg.message == WM_LBUTTONUP || msg.message == WM_RBUTTONUP;
    if (!over) {
        // A press outside leaves the menu, while moving or releasing outside changes nothing, so
        // the mouse may stray off during a drag.
        if (down)
            loop.done = true;
        return;
    }
    if (item < 0)
        return;
    Level& l = loop.levels[level];
    bool onBar = loop.bar && level == 0;
    if (msg.message == WM_MOUSEMOVE) {
        // The bar follows the pointer once a popup is open; until then, moving over it changes
        // nothing. In a popup, moving highlights an item and closes deeper levels, but a submenu
        // waits for a press.
        if (onBar && loop.levels.size() > 1 && l.sel != item) {
            CloseAbove(loop, 0);
            Select(loop, 0, item, true);
            OpenSub(loop, 0, false);
        } else if (!onBar && l.sel != item) {
            CloseAbove(loop, level);
            Select(loop, level, item, true);
        }
        return;
    }
    if (down) {
        if (onBar) {
            // Pressing the bar item whose popup is open closes the menu. If the mouse started the
            // menu, the first such press opens the popup anew instead, and the next one closes it.
            if (l.sel == item && loop.levels.size() > 1 && !loop.mouseStarted) {
                CloseAbove(loop, 0);
                loop.done = true;
                return;
            }
            loop.mouseStarted = false;
            CloseAbove(loop, 0);
            Select(loop, 0, item, true);
            OpenSub(loop, 0, false);
        } else {
            CloseAbove(loop, level);
            Select(loop, level, item, true);
            Menu* m = LevelMenu(l);
            if (m && (m->items[size_t(item)].flags & MF_POPUP))
                OpenSub(loop, level, false);
        }
        return;
    }
    // Releasing over a popup item chooses it, which makes press, drag and release work as one
    // gesture. A release over the bar is ignored, so the popup opened by a click stays up.
    if (up && !onBar) {
        Select(loop, level, item, true);
        Choose(loop, level);
    }
}

}  // namespace

// Shared by drawing, hit testing and height calculation, so that they agree on where items are.
// Results are in the coordinates of bar, of which left, top and right are read and bottom is not.
std::vector<BarItem> LayoutMenuBar(Window* w, RECT bar) {
    std::vector<BarItem> out;
    Menu* m = MenuOf(w->menu);
    if (!m)
        return out;
    int x = bar.left, y = bar.top;
    int rowH = GetSystemMetrics(SM_CYMENU);
    auto widthOf = [](const MenuItem& it) {
        return (it.flags & MF_BITMAP) ? GetSystemMetrics(SM_CXSIZE) : TextWidth(MenuItemLabel(it)) + 16;
    };
    // From the first MF_HELP item on, items stand at the right end of the bar.
    size_t help = m->items.size();
    for (size_t i = 0; i < m->items.size(); ++i)
        if (m->items[i].flags & MF_HELP) {
            help = i;
            break;
        }
    for (size_t i = 0; i < help; ++i) {
        const MenuItem& it = m->items[i];
        int width = widthOf(it);
        bool brk = (it.flags & (MF_MENUBREAK | MF_MENUBARBREAK)) && x > bar.left;
        // An item that does not fit starts a new row: in a bar 200 wide, the third of three items
        // 80 wide would end at 240 and goes to x = 0 below. At the left edge no break is made, so
        // an item wider than the bar leaves no blank row.
        if (brk || (x + width > bar.right && x > bar.left)) {
            x = bar.left;
            y += rowH;
        }
        out.push_back(BarItem{RECT{x, y, x + width, y + rowH}, i});
        x += width;
    }
    int rest = 0;
    for (size_t i = help; i < m->items.size(); ++i)
        rest += widthOf(m->items[i]);
    // The right-hand group moves down as a whole when it would run into the items on the left.
    if (help < m->items.size() && x + rest > bar.right && x > bar.left)
        y += rowH;
    // With bar.right = 300 and widths 40 and 20, rest is 60 and the items take 240 to 280 and 280
    // to 300.
    int right = bar.right - rest;
    for (size_t i = help; i < m->items.size(); ++i) {
        int width = widthOf(m->items[i]);
        out.push_back(BarItem{RECT{right, y, right + width, y + rowH}, i});
        right += width;
    }
    return out;
}

// The height depends on the window's width, because items wrap. The bar is laid out from top 0, so
// the lowest item bottom is the height; a menu without items still gets one row.
int MenuBarHeight(Window* w) {
    RECT bar = {0, 0, w->window.right - w->window.left, 0};
    int b = (w->style & WS_THICKFRAME) ? GetSystemMetrics(SM_CXFRAME) : ((w->style & WS_BORDER) ? 1 : 0);
    bar.left = b;
    bar.right -= b;
    std::vector<BarItem> items = LayoutMenuBar(w, bar);
    int bottom = GetSystemMetrics(SM_CYMENU);
    for (const BarItem& i : items)
        bottom = std::max(bottom, int(i.rect.bottom));
    return bottom;
}

void DrawMenuBarOf(Window* w, HDC dc, RECT bar) {
    FillRect(dc, &bar, SysColorBrush(COLOR_MENU));
    RECT line = {bar.left, bar.bottom - 1, bar.right, bar.bottom};
    FillRect(dc, &line, SysColorBrush(COLOR_WINDOWFRAME));
    Menu* m = MenuOf(w->menu);
    if (!m)
        return;
    // The highlight comes from the running loop and applies just to the window whose bar it
    // tracks.
    int sel = (current && current->bar && current->owner == w->hwnd) ? current->levels[0].sel : -1;
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    SetBkMode(dc, TRANSPARENT);
    for (const BarItem& b : LayoutMenuBar(w, bar)) {
        const MenuItem& it = m->items[b.index];
        RECT r = b.rect;
        // Keeps the highlight off the dividing line at the bottom of the bar.
        r.bottom = std::min(r.bottom, bar.bottom - 1);
        bool hi = int(b.index) == sel;
        if (hi)
            FillRect(dc, &r, SysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, (it.flags & MF_GRAYED) ? GetSysColor(COLOR_GRAYTEXT)
                         : hi ? GetSysColor(COLOR_HIGHLIGHTTEXT) : GetSysColor(COLOR_MENUTEXT));
        // Bitmap items are drawn as a framed box with a character in it, at the fixed width
        // LayoutMenuBar gives them.
        if (it.flags & MF_BITMAP) {
            FrameRect(dc, &r, SysColorBrush(COLOR_WINDOWFRAME));
            const char* glyph = (it.flags & MF_POPUP) ? "-" : (it.id == SC_RESTORE ? "=" : "v");
            DrawText(dc, glyph, 1, &r, 0x0001 | 0x0020 | 0x0004);
            continue;
        }
        std::string label = MenuItemLabel(it);
        DrawText(dc, label.c_str(), int(label.size()), &r, 0x0001 | 0x0020 | 0x0004);
    }
    SelectObject(dc, oldFont);
}

bool MenuLoopActive() { return current != nullptr; }

UINT TrackMenu(HWND owner, HMENU menu, bool bar, int startIndex, bool openPopup, POINT at, bool fromMouse,
               bool notifyPosted) {
    if (current || !Get(owner) || !MenuOf(menu))
        return 0;
    Loop loop;
    loop.owner = owner;
    loop.bar = bar;
    // Set before the first message goes out, so a handler that tries to open another menu gets 0
    // from TrackMenu at once.
    current = &loop;
    HWND oldCapture = GetCapture();
    // With the capture on the owner, mouse input outside its area reaches the loop too, which is
    // how a press elsewhere can close the menu.
    SetCapture(owner);
    // Sent before any popup is laid out, so the owner can still add, gray or check items.
    SendMessage(owner, WM_INITMENU, menu, 0);
    if (bar) {
        Level l;
        l.menu = menu;
        loop.levels.push_back(l);
        int first = startIndex >= 0 ? startIndex : FirstSelectable(MenuOf(menu));
        Select(loop, 0, first, fromMouse);
        if (openPopup && first >= 0) {
            Menu* m = MenuOf(menu);
            // Choosing here sets done, so the message loop below is not entered and the command is
            // posted straight away.
            if (m && size_t(first) < m->items.size() && !(m->items[size_t(first)].flags & MF_POPUP) && !fromMouse)
                Choose(loop, 0);   // Alt+letter of a command on the bar itself
            else
                OpenSub(loop, 0, !fromMouse);
        }
        loop.mouseStarted = fromMouse;
    } else {
        Menu* m = MenuOf(menu);
        bool sys = m && m->system;
        SendMessage(owner, WM_INITMENUPOPUP, menu, MAKELPARAM(0, sys));
        if (sys && MenuOf(menu))
            PrepareSystemMenu(MenuOf(menu)->owner, menu);
        // The owner may have destroyed the menu while handling the messages; then no level exists,
        // the loop below does not run and the result is 0.
        if (MenuOf(menu)) {
            ShowPopup(loop, menu, at, -1);
            // Opened by mouse, a popup starts without a highlight; opened by key, it needs one for
            // Enter to act on.
            if (!fromMouse)
                Select(loop, 0, FirstSelectable(MenuOf(menu)), false);
        }
    }
    ModalEnter();
    MSG msg;
    bool cancelled = false;
    // Handlers run during the loop and may destroy the owner, so it is looked up again on each
    // round.
    while (!loop.done && Get(owner) && !loop.levels.empty()) {
        // The queue is peeked, not emptied, so that the owner hears WM_ENTERIDLE before the loop
        // asks for the next message. It gets the topmost popup's window, or 0 on the bar.
        if (!PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE)) {
            HWND top = loop.levels.back().wnd;
            SendMessage(owner, WM_ENTERIDLE, MSGF_MENU, LPARAM(top));
            if (loop.done || !Get(owner))
                break;
        }
        if (!ModalGetMessage(&msg, &cancelled))
            break;
        if (CallMsgFilter(&msg, MSGF_MENU))
            continue;
        switch (msg.message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            // Keys the menu acts on make no characters; others may be mnemonics.
            switch (msg.wParam) {
            case VK_ESCAPE: case VK_UP: case VK_DOWN: case VK_LEFT: case VK_RIGHT:
            case VK_RETURN: case VK_MENU: case VK_F10:
                Key(loop, UINT(msg.wParam));
                break;
            default:
                // The character this produces comes back through the queue as WM_CHAR or
                // WM_SYSCHAR and goes to Char.
                TranslateMessage(&msg);
                break;
            }
            break;
        case WM_CHAR:
        case WM_SYSCHAR:
            // Control characters, such as those of Tab or Backspace, are not mnemonics and are
            // dropped.
            if (msg.wParam >= 0x20 && msg.wParam != 0x7F)
                Char(loop, (unsigned char)msg.wParam);
            break;
        case WM_KEYUP:
        case WM_SYSKEYUP:
            break;
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_RBUTTONDBLCLK:
            Mouse(loop, msg);
            break;
        default:
            // Non-client mouse messages are numbered in the same order as the client ones, so
            // shifting the number converts them: WM_NCLBUTTONDOWN, 0xA1, becomes 0xA1 - 0xA0 +
            // 0x200 = 0x201, WM_LBUTTONDOWN.
            if (msg.message >= WM_NCMOUSEMOVE && msg.message <= WM_NCMBUTTONDBLCLK) {
                MSG m2 = msg;
                m2.message = msg.message - WM_NCMOUSEMOVE + WM_MOUSEMOVE;
                Mouse(loop, m2);
                break;
            }
            // Other messages go on to their windows, so painting and timers continue while the
            // menu is up.
            DispatchMessage(&msg);
            break;
        }
    }
    ModalLeave();
    CloseAbove(loop, 0);
    if (!loop.levels.empty() && loop.levels[0].wnd)
        DestroyWindow(loop.levels[0].wnd);
    // Cleared before the frame is redrawn below, as DrawMenuBarOf would otherwise still show the
    // item highlighted.
    current = nullptr;
    // A handler may have moved the capture elsewhere; it is released just when the owner still has
    // it.
    if (GetCapture() == owner)
        ReleaseCapture();
    if (oldCapture && oldCapture != owner)
        SetCapture(oldCapture);
    if (Window* w = Get(owner); w && bar)
        DrawFrame(w);
    // Flags of 0xFFFF with no menu are the platform's sign that the menu has closed.
    if (Get(owner))
        SendMessage(owner, WM_MENUSELECT, 0, MAKELPARAM(0xFFFF, 0));
    // Posted rather than sent, so the command runs after this function has cleaned up. With
    // notifyPosted false the caller has the return value alone.
    if (loop.command && notifyPosted) {
        if (loop.systemCommand)
            PostMessage(loop.commandTarget, WM_SYSCOMMAND, loop.command, 0);
        else
            PostMessage(loop.owner, WM_COMMAND, loop.command, 0);
    }
    return loop.command;
}

// Handles Alt with a letter, and key 0 for the menu key alone. Space and '-' open the system menu;
// key 0 selects the first bar item without opening it, or opens the system menu if there is no
// usable bar.
void MenuBarKey(Window* w, UINT key) {
    HWND h = w->hwnd;
    unsigned char c = (unsigned char)key;
    bool hasBar = w->menu && !(w->style & WS_CHILD) && MenuOf(w->menu);
    auto systemMenu = [&]() {
        if (!(w->style & WS_SYSMENU))
            return;
        HMENU sys = GetSystemMenu(h, FALSE);
        RECT wr = ScreenWindowRect(w);
        Frame f = LayoutFrame(w);
        POINT at = {wr.left + f.sysBox.left, wr.top + f.sysBox.bottom};
        if (w->style & WS_MINIMIZE)
            at = POINT{wr.left, wr.top - 8 * ItemHeight};
        TrackMenu(h, sys, false, 0, true, at, false, true);
    };
    if (c == ' ' || c == '-') {
        systemMenu();
        return;
    }
    if (!hasBar || (w->style & WS_MINIMIZE)) {
        if (key == 0)
            systemMenu();
        else
            MessageBeep(0);
        return;
    }
    if (key == 0) {
        TrackMenu(h, w->menu, true, -1, false, POINT{0, 0}, false, true);
        return;
    }
    int i = ByMnemonic(MenuOf(w->menu), c, -1);
    if (i < 0) {
        // As in Char, the owner may name an item for a letter the bar does not know; both execute
        // and select open it here.
        LRESULT r = SendMessage(h, WM_MENUCHAR, c, MAKELPARAM(0, w->menu));
        if (HIWORD(r) != MNC_EXECUTE && HIWORD(r) != MNC_SELECT) {
            MessageBeep(0);
            return;
        }
        i = LOWORD(r);
    }
    TrackMenu(h, w->menu, true, i, true, POINT{0, 0}, false, true);
}

// Takes a press in the frame at a screen point. The system menu box, or any press on a minimised
// window, opens the system menu as a popup; otherwise the bar item under the point is opened or
// its command posted.
void MenuBarMouse(Window* w, POINT screen) {
    HWND h = w->hwnd;
    LRESULT ht = HitTest(w, screen);
    if (ht == HTSYSMENU || (w->style & WS_MINIMIZE)) {
        HMENU sys = GetSystemMenu(h, FALSE);
        RECT wr = ScreenWindowRect(w);
        Frame f = LayoutFrame(w);
        TrackMenu(h, sys, false, 0, true, POINT{wr.left + f.sysBox.left, wr.top + f.sysBox.bottom}, true, true);
        return;
    }
    if (!w->menu)
        return;
    Frame f = LayoutFrame(w);
    POINT o = WindowOrigin(w);
    POINT c = {screen.x - o.x, screen.y - o.y};
    for (const BarItem& b : LayoutMenuBar(w, f.menuBar))
        if (PtInRect(&b.rect, c)) {
            Menu* m = MenuOf(w->menu);
            const MenuItem& it = m->items[b.index];
            if (!(it.flags & MF_POPUP)) {
                // A command on the bar itself (the restore box of a maximised child).
                if (!(it.flags & (MF_GRAYED | MF_DISABLED))) {
                    SendMessage(h, WM_INITMENU, w->menu, 0);
                    // Such a command needs no menu loop. Bitmap items on the bar carry system
                    // command ids, hence the different message.
                    PostMessage(h, (it.flags & MF_BITMAP) ? WM_SYSCOMMAND : WM_COMMAND, it.id, 0);
                }
                return;
            }
            TrackMenu(h, w->menu, true, int(b.index), true, POINT{0, 0}, true, true);
            return;
        }
}

}  // namespace plat::wm

using namespace plat::wm;

BOOL TrackPopupMenu(HMENU menu, UINT, int x, int y, int, HWND owner, LPCRECT) {
    if (!MenuOf(menu) || !Get(owner))
        return FALSE;
    // With a button held down the popup counts as opened by mouse, so no item is highlighted at
    // first.
    bool mouse = GetKeyState(VK_LBUTTON) < 0 || GetKeyState(VK_RBUTTON) < 0;
    TrackMenu(owner, menu, false, 0, true, POINT{x, y}, mouse, true);
    // Reports that the menu was shown, even if nothing was chosen; the choice itself reaches the
    // owner as a posted message.
    return TRUE;
}
