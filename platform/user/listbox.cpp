// The LISTBOX class: single, multiple and extended selection, sorted lists,
// owner-drawn items of fixed and variable height, several columns, tab stops,
// and file lists (LB_DIR).  Also "ComboLBox", the list of a combo box.
//
// Items are kept in order with their text (unless owner-drawn without
// LBS_HASSTRINGS), their 32-bit data, their selection state and, for
// variable-height lists, their height.  `current` is the selected item of a
// single-selection list and the caret item of the others; -1 when none.
// Searches compare Shift-JIS text without regard to ASCII case and never
// match half of a double-byte character.
#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "kernel/kernelint.h"
#include "user/dialogctl.h"
#include "user/wm.h"

namespace plat::dlg {

namespace {

// One row of the list. An item without strings leaves text empty and lives by data alone.
struct Item {
    std::string text;
    DWORD data = 0;
    // Counts only with multiple or extended selection. A single-selection list works its highlight
    // out from current and leaves this flag alone.
    bool selected = false;
    // Zero means no height of its own, so ItemHeightOf falls back to the height common to the
    // list.
    int height = 0;
};

// The state of one list window, stored in WM_CREATE and erased in WM_NCDESTROY. Indexes kept here
// must be adjusted whenever an item is inserted or deleted before them.
struct ListState {
    std::vector<Item> items;
    int current = -1;
    // The fixed end of a Shift range in an extended list; -1 when none. It stays put while the
    // caret moves, so the range can grow and shrink around it.
    int anchor = -1;
    // Index of the first item shown. Change it through SetTop where possible, because that keeps
    // the scroll bar in step.
    int top = 0;
    int itemHeight = 16;
    // Zero makes a multi-column list lay out one column as wide as the client area.
    int columnWidth = 0;
    int horizontalExtent = 0;
    int xScroll = 0;          // pixels scrolled sideways (single-column lists)
    // Kept in dialog units; DrawItem converts a copy to pixels at each draw.
    std::vector<int> tabs;
    bool focus = false;
    // True from button press to release, so that mouse moves without a press change nothing.
    bool tracking = false;
    // WM_SETREDRAW turns this off to fill a list without repainting after each item.
    bool redraw = true;
    HWND combo = 0;          // a combo box's list: the combo it serves
    bool measured = false;
    // The scroll bars the list was made with.  The style bits come and go
    // as an empty range hides a bar, so they cannot say whether to show it.
    bool vscroll = false, hscroll = false;
};

// Other windows can come and go during a SendMessage, but references into a std::map survive that.
// ListProc and its helpers depend on it, since they hold one ListState reference across such
// calls.
std::map<HWND, ListState>& States()
{
    static std::map<HWND, ListState> states;
    return states;
}

DWORD StyleOf(HWND hwnd) { return (DWORD)GetWindowLong(hwnd, GWL_STYLE); }
bool OwnerDraw(DWORD style) { return (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
// When this is false, the lParam of an added or searched item is its 32-bit data and must never be
// read as a pointer.
bool HasStrings(DWORD style) { return !OwnerDraw(style) || (style & LBS_HASSTRINGS); }
bool MultiSel(DWORD style) { return (style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }

// The window asked about keystrokes in WM_VKEYTOITEM and WM_CHARTOITEM: the combo if there is one,
// otherwise the notify target.
HWND Owner(HWND hwnd, const ListState& s) { return s.combo ? s.combo : NotifyTarget(hwnd); }

// A combo receives every code whatever the style, with the list window in lParam. A list on its
// own stays silent without LBS_NOTIFY, except for LBN_ERRSPACE.
void NotifyList(HWND hwnd, ListState& s, int code)
{
    if (s.combo) {
        SendMessage(s.combo, WM_COMMAND, (WPARAM)GetDlgCtrlID(hwnd), MAKELPARAM(hwnd, (WORD)code));
        return;
    }
    if (StyleOf(hwnd) & LBS_NOTIFY || code == LBN_ERRSPACE) Notify(hwnd, code);
}

UINT OwnerKind(const ListState& s) { return s.combo ? ODT_COMBOBOX : ODT_LISTBOX; }

// Owner-draw messages for a combo's list carry the combo's type and id and go to the combo's
// parent, so the parent deals with the combo and not with the inner list.
UINT OwnerId(HWND hwnd, const ListState& s) { return (UINT)GetDlgCtrlID(s.combo ? s.combo : hwnd); }

// An index out of range is allowed and gives the common height.
int ItemHeightOf(const ListState& s, DWORD style, int index)
{
    if ((style & LBS_OWNERDRAWVARIABLE) && index >= 0 && index < (int)s.items.size() && s.items[index].height > 0)
        return s.items[index].height;
    return s.itemHeight;
}

// Asks the parent for a height. The structure starts with the present common height, so a parent
// that ignores the message leaves that value in place, and an answer of zero falls back to it too.
int Measure(HWND hwnd, ListState& s, int index, DWORD data)
{
    MEASUREITEMSTRUCT m{};
    m.CtlType = OwnerKind(s);
    m.CtlID = OwnerId(hwnd, s);
    m.itemID = (UINT)index;
    m.itemHeight = (UINT)s.itemHeight;
    m.itemData = data;
    SendMessage(GetParent(s.combo ? s.combo : hwnd), WM_MEASUREITEM, m.CtlID, (LPARAM)&m);
    return m.itemHeight > 0 ? (int)m.itemHeight : s.itemHeight;
}

void FontHeight(HWND hwnd, ListState& s)
{
    HDC dc = GetDC(hwnd);
    // The metrics describe the font selected in the device context, so the control's font goes in
    // first, and the old one goes back before the context is released. If the metrics fail, the
    // former height stays.
    HGDIOBJ old = SelectObject(dc, ControlFont(hwnd));
    TEXTMETRIC tm{};
    if (GetTextMetrics(dc, &tm) && tm.tmHeight > 0) s.itemHeight = tm.tmHeight;
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
}

int Columns(HWND hwnd, const ListState& s)
{
    if (!(StyleOf(hwnd) & LBS_MULTICOLUMN) || s.columnWidth <= 0) return 1;
    RECT r;
    GetClientRect(hwnd, &r);
    // Counts whole columns only: a client 250 pixels wide with columns of 100 gives 2. The minimum
    // of one keeps later page sizes above zero.
    return std::max(1, (int)(r.right - r.left) / s.columnWidth);
}

// Counts whole rows of the common height, at least one, so callers may divide by the result. A
// client 100 pixels high with items of 16 gives 6.
int RowsVisible(HWND hwnd, const ListState& s)
{
    RECT r;
    GetClientRect(hwnd, &r);
    return std::max(1, (int)(r.bottom - r.top) / std::max(1, s.itemHeight));
}

// The rectangle of an item in client coordinates (may lie outside the client).
RECT ItemRect(HWND hwnd, const ListState& s, int index)
{
    RECT client;
    GetClientRect(hwnd, &client);
    DWORD style = StyleOf(hwnd);
    if (style & LBS_MULTICOLUMN) {
        int rows = RowsVisible(hwnd, s);
        // Items run down each column before the next begins. With top 6, 6 rows and index 14, the
        // offset is 8, so column 1 and row 2; at width 100 and height 16 that is left 100, top 32.
        int col = (index - s.top) / rows, row = (index - s.top) % rows;
        // Integer division rounds toward zero and would put an item just before top in column 0,
        // so it is placed one column off to the left instead.
        if (index < s.top) { col = -1; row = 0; }
        int w = s.columnWidth > 0 ? s.columnWidth : client.right;
        return RECT{col * w, row * s.itemHeight, (col + 1) * w, (row + 1) * s.itemHeight};
    }
    // Heights can differ, so the position is a running sum from top. Items before top get a
    // negative y: with top 3 and heights of 16, item 1 starts at -32.
    int y = 0;
    if (index >= s.top) {
        for (int i = s.top; i < index; ++i) y += ItemHeightOf(s, style, i);
    } else {
        for (int i = index; i < s.top; ++i) y -= ItemHeightOf(s, style, i);
    }
    return RECT{client.left, y, client.right, y + ItemHeightOf(s, style, index)};
}

// Tests only items from top onward and returns -1 for a point on no item, such as the blank space
// below the last one.
int ItemAt(HWND hwnd, const ListState& s, POINT p)
{
    for (int i = s.top; i < (int)s.items.size(); ++i) {
        RECT r = ItemRect(hwnd, s, i);
        RECT client;
        GetClientRect(hwnd, &client);
        // In a single column the items only go further down, so the first one below the client
        // ends the search. With several columns each new column starts at the top again.
        if (r.top >= client.bottom && !(StyleOf(hwnd) & LBS_MULTICOLUMN)) break;
        if (PtInRect(&r, p)) return i;
    }
    return -1;
}

void UpdateScroll(HWND hwnd, ListState& s)
{
    DWORD style = StyleOf(hwnd);
    int count = (int)s.items.size();
    if (style & LBS_MULTICOLUMN) {
        if (s.hscroll) {
            int rows = RowsVisible(hwnd, s);
            // Rounds up so that a partly filled column counts: 20 items in 6 rows give 25 / 6 = 4
            // columns. With 2 columns in view the range is 0 to 2, and positions are in columns,
            // not items.
            int cols = (count + rows - 1) / rows;
            SetScrollRange(hwnd, SB_HORZ, 0, std::max(0, cols - Columns(hwnd, s)), FALSE);
            SetScrollPos(hwnd, SB_HORZ, s.top / rows, TRUE);
        }
        return;
    }
    if (s.vscroll) {
        // The last position still fills the page: 20 items with 6 rows scroll up to top 14.
        int maxTop = std::max(0, count - RowsVisible(hwnd, s));
        // The empty range hides the bar. With LBS_DISABLENOSCROLL the range is kept at least 0 to
        // 1 instead, so the bar stays in view.
        if (maxTop == 0 && !(style & LBS_DISABLENOSCROLL)) SetScrollRange(hwnd, SB_VERT, 0, 0, TRUE);
        else SetScrollRange(hwnd, SB_VERT, 0, std::max(maxTop, 1), FALSE);
        SetScrollPos(hwnd, SB_VERT, s.top, TRUE);
    }
}

void Redraw(HWND hwnd, ListState& s)
{
    // Requests dropped while drawing is off need no record, since WM_SETREDRAW invalidates the
    // whole client when it turns drawing on again.
    if (s.redraw) InvalidateRect(hwnd, nullptr, TRUE);
}

// The one route by which scrolling and caret moves change top. It limits the value, then updates
// the bar and repaints, but only if top really changed.
void SetTop(HWND hwnd, ListState& s, int top)
{
    int count = (int)s.items.size();
    int rowsPerPage = RowsVisible(hwnd, s) * Columns(hwnd, s);
    if (StyleOf(hwnd) & LBS_MULTICOLUMN) {
        int rows = RowsVisible(hwnd, s);
        // Rounds down to the start of a column: with 6 rows, 14 becomes 12.
        top = top / rows * rows;
    }
    top = std::clamp(top, 0, std::max(0, count - ((StyleOf(hwnd) & LBS_MULTICOLUMN) ? 1 : rowsPerPage)));
    if (top == s.top) return;
    s.top = top;
    UpdateScroll(hwnd, s);
    Redraw(hwnd, s);
}

// Scrolls as little as possible: an item above the view becomes the first shown, one below becomes
// the last. With 6 rows, top 0 and index 8, top becomes 3. A negative index is ignored, so callers
// may pass an empty selection.
void EnsureVisible(HWND hwnd, ListState& s, int index)
{
    if (index < 0) return;
    if (index < s.top) {
        SetTop(hwnd, s, index);
        return;
    }
    int page = RowsVisible(hwnd, s) * Columns(hwnd, s);
    if (index >= s.top + page) SetTop(hwnd, s, index - page + 1);
}

void DrawItem(HWND hwnd, ListState& s, HDC dc, int index, UINT action)
{
    DWORD style = StyleOf(hwnd);
    RECT r = ItemRect(hwnd, s, index);
    const Item& it = s.items[index];
    // The two kinds of list keep their selection in different places, so the style decides which
    // to read.
    bool selected = MultiSel(style) ? it.selected : index == s.current;
    bool focused = s.focus && index == s.current;
    if (OwnerDraw(style)) {
        DRAWITEMSTRUCT d{};
        d.CtlType = OwnerKind(s);
        d.CtlID = OwnerId(hwnd, s);
        d.itemID = (UINT)index;
        d.itemAction = action;
        d.itemState = (selected ? ODS_SELECTED : 0) | (focused ? ODS_FOCUS : 0) | (IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED);
        d.hwndItem = hwnd;
        d.hDC = dc;
        d.rcItem = r;
        d.itemData = it.data;
        // The parent draws the item itself during this call, using the structure on the stack.
        // Nothing below, neither text nor focus rectangle, is drawn for it.
        SendMessage(GetParent(s.combo ? s.combo : hwnd), WM_DRAWITEM, d.CtlID, (LPARAM)&d);
        return;
    }
    // Later items share this device context, so the colours are saved here and put back at the
    // end; otherwise a highlight would spread to the items after it.
    COLORREF text = GetTextColor(dc), back = GetBkColor(dc);
    if (selected) {
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        SetBkColor(dc, GetSysColor(COLOR_HIGHLIGHT));
    }
    // Draws no characters, only the opaque background, so that the highlight covers the full width
    // of the item and not just its text.
    ExtTextOut(dc, r.left, r.top, ETO_OPAQUE, &r, "", 0, nullptr);
    if (style & LBS_USETABSTOPS) {
        // Tab stops are given in dialog units; none means every 32 units.
        std::vector<int> tabs = s.tabs;
        int base = LOWORD(GetDialogBaseUnits());
        // Four horizontal dialog units make one base width: with a base of 8 pixels, a stop at 32
        // units lands at 32 * 8 / 4 = 64 pixels.
        for (int& t : tabs) t = t * base / 4;
        if (tabs.empty()) tabs.push_back(32 * base / 4);
        // The tab origin moves with the text when scrolled sideways, which keeps the tab columns
        // aligned with it.
        TabbedTextOut(dc, r.left + 2 - s.xScroll, r.top, it.text.c_str(), (int)it.text.size(), (int)tabs.size(), tabs.data(),
                      r.left + 2 - s.xScroll);
    } else {
        TextOut(dc, r.left + 2 - s.xScroll, r.top, it.text.c_str(), (int)it.text.size());
    }
    if (focused) DrawFocus(dc, r);
    SetTextColor(dc, text);
    SetBkColor(dc, back);
}

// PaintWith passes only the window and the device context, so the state is looked up again here.
void Paint(HWND hwnd, HDC dc)
{
    ListState& s = States()[hwnd];
    RECT client;
    GetClientRect(hwnd, &client);
    HGDIOBJ oldFont = SelectObject(dc, ControlFont(hwnd));
    HBRUSH back = ControlColor(hwnd, dc, CTLCOLOR_LISTBOX);
    // WM_ERASEBKGND leaves the background alone, so the whole client is filled here before the
    // items go on top.
    FillRect(dc, &client, back);
    SetBkMode(dc, OPAQUE);
    for (int i = s.top; i < (int)s.items.size(); ++i) {
        RECT r = ItemRect(hwnd, s, i);
        // Stops at the first item past the right edge or, in a single column, past the bottom.
        // Everything after it would be out of sight as well.
        if (r.left >= client.right || (r.top >= client.bottom && !(StyleOf(hwnd) & LBS_MULTICOLUMN))) break;
        if (r.top >= client.bottom) continue;
        DrawItem(hwnd, s, dc, i, ODA_DRAWENTIRE);
    }
    SelectObject(dc, oldFont);
}

// Negative when a sorts before b. Items with strings are compared here; for the others the parent
// decides through WM_COMPAREITEM.
int Compare(HWND hwnd, ListState& s, const Item& a, int indexA, const Item& b, int indexB)
{
    DWORD style = StyleOf(hwnd);
    if (HasStrings(style)) return CompareText(a.text.c_str(), b.text.c_str());
    COMPAREITEMSTRUCT c{};
    c.CtlType = OwnerKind(s);
    c.CtlID = OwnerId(hwnd, s);
    c.hwndItem = hwnd;
    c.itemID1 = (UINT)indexA;
    c.itemData1 = a.data;
    c.itemID2 = (UINT)indexB;
    c.itemData2 = b.data;
    // Only the low 16 bits of the answer count, read as signed, so a parent that returns 0xFFFF
    // means -1.
    return (int)(int16_t)SendMessage(GetParent(s.combo ? s.combo : hwnd), WM_COMPAREITEM, c.CtlID, (LPARAM)&c);
}

// Returns the index the item ended up at, or LB_ERR or LB_ERRSPACE with the list unchanged. When
// sorted is set, the index passed in is ignored.
int Insert(HWND hwnd, ListState& s, int index, LPARAM lParam, bool sorted)
{
    DWORD style = StyleOf(hwnd);
    if (s.items.size() >= 32767) return LB_ERRSPACE;   // indexes are 16-bit
    Item it;
    if (HasStrings(style)) it.text = lParam ? (const char*)lParam : "";
    else it.data = (DWORD)lParam;
    if (sorted) {
        index = (int)s.items.size();
        for (int i = 0; i < (int)s.items.size(); ++i) {
            // Goes before the first item that is greater, so equal items keep their order of
            // arrival: a new "b" in a, b, c lands at index 2. The new item has no index yet and is
            // passed as -1.
            if (Compare(hwnd, s, it, -1, s.items[i], i) < 0) {
                index = i;
                break;
            }
        }
    } else if (index < 0 || index > (int)s.items.size()) {
        // Only -1 means append; other indexes out of range are refused.
        if (index != -1) return LB_ERR;
        index = (int)s.items.size();
    }
    // Measured before it is stored, but with the index it is about to take.
    if (style & LBS_OWNERDRAWVARIABLE) it.height = Measure(hwnd, s, index, it.data);
    s.items.insert(s.items.begin() + index, it);
    // Keeps the same item selected after the shift: with current 3 and an insert at 1, it becomes
    // 4. A value of -1 is below every index and stays.
    if (s.current >= index) ++s.current;
    if (s.anchor >= index) ++s.anchor;
    UpdateScroll(hwnd, s);
    Redraw(hwnd, s);
    return index;
}

// Must run before the item is erased or the list cleared, because it reads the item's data to let
// the parent release what belongs to it.
void DeleteItemNotify(HWND hwnd, ListState& s, int index)
{
    if (!OwnerDraw(StyleOf(hwnd))) return;
    DELETEITEMSTRUCT d{};
    d.CtlType = OwnerKind(s);
    d.CtlID = OwnerId(hwnd, s);
    d.itemID = (UINT)index;
    d.hwndItem = hwnd;
    d.itemData = s.items[index].data;
    SendMessage(GetParent(s.combo ? s.combo : hwnd), WM_DELETEITEM, d.CtlID, (LPARAM)&d);
}

// Finds an item whose text begins with (or equals) text, after start, wrapping.
int Find(HWND hwnd, ListState& s, int start, const char* text, bool exact)
{
    int n = (int)s.items.size();
    if (n == 0) return LB_ERR;
    bool strings = HasStrings(StyleOf(hwnd));
    size_t len = strings && text ? std::strlen(text) : 0;
    // A start out of range begins the search at item 0.
    if (start < -1 || start >= n) start = -1;
    // The start item itself comes last: with 5 items and start 3, the order is 4, 0, 1, 2, 3.
    // Repeating a search from the current item therefore steps through the matches.
    for (int k = 1; k <= n; ++k) {
        int i = (start + k) % n;
        if (!strings) {
            // Without strings the argument is no text at all; its value is compared with the item
            // data.
            if (s.items[i].data == (DWORD)(uintptr_t)text) return i;
            continue;
        }
        const std::string& t = s.items[i].text;
        // In a prefix search, the CharStart test also demands that the matched part ends on a
        // character boundary of the item's text.
        if (exact ? CompareText(t.c_str(), text) == 0 : (t.size() >= len && CompareText(t.c_str(), text, len) == 0 &&
                                                        CharStart(t, len) == len))
            return i;
    }
    return LB_ERR;
}

// Choosing the item already selected does nothing and sends nothing, so dragging within one item
// stays quiet. The state is complete before the notification, and a parent that asks for the
// selection then gets the new one.
void SelectSingle(HWND hwnd, ListState& s, int index, bool notify)
{
    if (index == s.current) return;
    s.current = index;
    s.anchor = index;
    EnsureVisible(hwnd, s, index);
    Redraw(hwnd, s);
    if (notify) NotifyList(hwnd, s, LBN_SELCHANGE);
}

// Extended selection: the range from the anchor to index becomes selected.
void SelectRange(ListState& s, int from, int to, bool on)
{
    // Accepts the ends in either order: anchor 5 and index 2 cover items 2 to 5. Parts outside the
    // list are ignored.
    if (from > to) std::swap(from, to);
    for (int i = std::max(0, from); i <= to && i < (int)s.items.size(); ++i) s.items[i].selected = on;
}

// Shared by the keyboard, the parent's key answers and the mouse in extended lists. The index may
// lie outside the list and is limited to it, so callers can add or subtract a page without
// checking.
void MoveCaretTo(HWND hwnd, ListState& s, int index, bool shift, bool ctrl)
{
    int n = (int)s.items.size();
    if (n == 0) return;
    index = std::clamp(index, 0, n - 1);
    DWORD style = StyleOf(hwnd);
    if (!MultiSel(style)) {
        SelectSingle(hwnd, s, index, true);
        return;
    }
    s.current = index;
    // A list with LBS_MULTIPLESEL alone only moves its caret here; the selection changes by Space
    // or a click, and no notification is sent.
    if (style & LBS_EXTENDEDSEL) {
        if (shift && s.anchor >= 0) {
            // The new range replaces the whole selection while the anchor stays: from anchor 4,
            // extending to 6 and then back to 5 leaves 4 and 5 selected.
            for (auto& it : s.items) it.selected = false;
            SelectRange(s, s.anchor, index, true);
        } else if (!ctrl) {
            // A plain move selects this item alone and makes it the new anchor. With Ctrl and no
            // Shift neither branch runs, so the caret moves and the selection remains.
            for (auto& it : s.items) it.selected = false;
            s.items[index].selected = true;
            s.anchor = index;
        }
        NotifyList(hwnd, s, LBN_SELCHANGE);
    }
    EnsureVisible(hwnd, s, index);
    Redraw(hwnd, s);
}

void KeyDown(HWND hwnd, ListState& s, UINT vk)
{
    DWORD style = StyleOf(hwnd);
    if (style & LBS_WANTKEYBOARDINPUT) {
        LRESULT r = SendMessage(Owner(hwnd, s), WM_VKEYTOITEM, vk, MAKELPARAM(hwnd, (WORD)s.current));
        // An answer of -2 means the parent has dealt with the key, zero or more names the item to
        // go to, and -1 lets the usual handling below go on.
        if (r == -2) return;
        if (r >= 0) {
            MoveCaretTo(hwnd, s, (int)r, false, false);
            return;
        }
    }
    bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
    int n = (int)s.items.size();
    int cur = s.current;
    // One less than a full page, so one item of the old page stays in view: 6 rows move by 5.
    int page = std::max(1, RowsVisible(hwnd, s) * Columns(hwnd, s) - 1);
    int rows = RowsVisible(hwnd, s);
    bool multiColumn = (style & LBS_MULTICOLUMN) != 0;
    switch (vk) {
    // With no current item, any arrow key goes to item 0. At the ends MoveCaretTo limits the
    // index, so the caret does not wrap.
    case VK_UP: MoveCaretTo(hwnd, s, cur < 0 ? 0 : cur - 1, shift, ctrl); break;
    case VK_DOWN: MoveCaretTo(hwnd, s, cur < 0 ? 0 : cur + 1, shift, ctrl); break;
    // A column holds as many items as there are rows, so moving by that number goes sideways to
    // the same row.
    case VK_LEFT: MoveCaretTo(hwnd, s, cur < 0 ? 0 : cur - (multiColumn ? rows : 1), shift, ctrl); break;
    case VK_RIGHT: MoveCaretTo(hwnd, s, cur < 0 ? 0 : cur + (multiColumn ? rows : 1), shift, ctrl); break;
    case VK_PRIOR: MoveCaretTo(hwnd, s, cur - page, shift, ctrl); break;
    case VK_NEXT: MoveCaretTo(hwnd, s, cur + page, shift, ctrl); break;
    case VK_HOME: MoveCaretTo(hwnd, s, 0, shift, ctrl); break;
    case VK_END: MoveCaretTo(hwnd, s, n - 1, shift, ctrl); break;
    case VK_SPACE:
        if (MultiSel(style) && cur >= 0) {
            // Both kinds toggle the caret item; an extended list also starts its next Shift range
            // from it.
            if (style & LBS_MULTIPLESEL) s.items[cur].selected = !s.items[cur].selected;
            else s.items[cur].selected = !s.items[cur].selected, s.anchor = cur;
            Redraw(hwnd, s);
            NotifyList(hwnd, s, LBN_SELCHANGE);
        }
        break;
    default:
        break;
    }
}

void CharKey(HWND hwnd, ListState& s, unsigned char c)
{
    DWORD style = StyleOf(hwnd);
    if ((style & LBS_WANTKEYBOARDINPUT) || !HasStrings(style)) {
        // The parent may pick an item, and then that item is taken. A list without strings ends
        // here in any case, as it has no text to search.
        LRESULT r = SendMessage(Owner(hwnd, s), WM_CHARTOITEM, c, MAKELPARAM(hwnd, (WORD)s.current));
        if (r >= 0) MoveCaretTo(hwnd, s, (int)r, false, false);
        if (!HasStrings(style) || r != -1) return;
    }
    if (c < 0x20 || !HasStrings(style)) return;
    char prefix[2] = {(char)c, 0};
    // The search starts after the current item, so typing the same letter again goes on to the
    // next item that begins with it.
    int found = Find(hwnd, s, s.current, prefix, false);
    if (found >= 0) MoveCaretTo(hwnd, s, found, false, false);
}

// Handles a press when down is true and a drag when it is false. A point on no item leaves the
// selection as it is.
void Click(HWND hwnd, ListState& s, POINT p, UINT keys, bool down)
{
    int i = ItemAt(hwnd, s, p);
    if (i < 0) return;
    DWORD style = StyleOf(hwnd);
    if (style & LBS_MULTIPLESEL) {
        // Dragging is ignored, as each move would toggle items again.
        if (!down) return;
        s.current = i;
        s.items[i].selected = !s.items[i].selected;
        Redraw(hwnd, s);
        NotifyList(hwnd, s, LBN_SELCHANGE);
        return;
    }
    if (style & LBS_EXTENDEDSEL) {
        bool shift = (keys & MK_SHIFT) != 0, ctrl = (keys & MK_CONTROL) != 0;
        // Ctrl toggles one item without disturbing the rest and moves the anchor there.
        if (down && ctrl && !shift) {
            s.current = s.anchor = i;
            s.items[i].selected = !s.items[i].selected;
            Redraw(hwnd, s);
            NotifyList(hwnd, s, LBN_SELCHANGE);
            return;
        }
        // A drag is treated like Shift: it extends from the anchor that the press has set.
        MoveCaretTo(hwnd, s, i, shift || !down, false);
        return;
    }
    SelectSingle(hwnd, s, i, true);
}

// Fills the list with the names that match a pattern (LB_DIR): files by
// their attributes, then directories as "[name]", then the drives.
int Dir(HWND hwnd, ListState& s, UINT attributes, const char* spec)
{
    std::string pattern = spec && *spec ? spec : "*.*";
    std::string dir = ".";
    size_t slash = pattern.rfind('/');
    if (slash != std::string::npos) {
        dir = slash == 0 ? "/" : pattern.substr(0, slash);
        pattern = pattern.substr(slash + 1);
    }
    if (pattern.empty()) pattern = "*.*";
    // The spec is a program path (Shift-JIS); the names on disk come back
    // to the list in Shift-JIS.
    kern::Resolved where;
    if (kern::Resolve(dir.c_str(), &where) != 0 || !where.exists) return LB_ERR;
    DIR* d = opendir(where.disk.c_str());
    if (!d) return LB_ERR;
    std::vector<std::string> files, dirs;
    bool exclusive = (attributes & DDL_EXCLUSIVE) != 0;
    while (dirent* e = readdir(d)) {
        std::string onDisk = e->d_name;
        // The entry for the directory itself is left out, but ".." is kept and shows up as "[..]"
        // when directories are wanted.
        if (onDisk == ".") continue;
        std::string name = kern::DiskToProgram(onDisk);
        struct stat st;
        std::string full = where.disk + "/" + onDisk;
        // Follows links, so a link to a directory counts as one; a link that leads nowhere fails
        // and is skipped.
        if (stat(full.c_str(), &st) != 0) continue;
        bool isDir = S_ISDIR(st.st_mode);
        bool hidden = name[0] == '.' && name != "..";
        // Asks whether this process may write, not just what the mode bits say.
        bool readOnly = access(full.c_str(), W_OK) != 0;
        if (isDir) {
            // Directories are listed whatever the pattern, so "*.txt" still leaves a way to other
            // directories.
            if ((attributes & DDL_DIRECTORY) && (!hidden || (attributes & DDL_HIDDEN))) dirs.push_back("[" + name + "]");
            continue;
        }
        if (!MatchSpec(pattern.c_str(), name.c_str())) continue;
        if (hidden && !(attributes & DDL_HIDDEN)) continue;
        if (exclusive) {
            // An exclusive listing takes only files with an attribute that was asked for; a
            // writable file counts as archive.
            bool wanted = (readOnly && (attributes & DDL_READONLY)) || (hidden && (attributes & DDL_HIDDEN)) ||
                          ((attributes & DDL_ARCHIVE) && !readOnly);
            if (!wanted) continue;
        } else if (readOnly && !(attributes & DDL_READONLY) && (attributes & ~(DDL_DIRECTORY | DDL_DRIVES | DDL_EXCLUSIVE | DDL_POSTMSGS)) != 0) {
            continue;
        }
        files.push_back(name);
    }
    closedir(d);
    // readdir gives names in no set order, so both groups are sorted here even when the list
    // itself is not.
    std::sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) { return CompareText(a.c_str(), b.c_str()) < 0; });
    std::sort(dirs.begin(), dirs.end(), [](const std::string& a, const std::string& b) { return CompareText(a.c_str(), b.c_str()) < 0; });
    int last = LB_ERR;
    // With LBS_SORT, Insert places each name among all the others, so files, directories and
    // drives mix instead of staying in groups.
    bool sorted = (StyleOf(hwnd) & LBS_SORT) != 0;
    if (!exclusive || !(attributes & (DDL_DIRECTORY | DDL_DRIVES)))
        for (const auto& f : files) last = Insert(hwnd, s, -1, (LPARAM)f.c_str(), sorted);
    if (attributes & DDL_DIRECTORY)
        for (const auto& f : dirs) last = Insert(hwnd, s, -1, (LPARAM)f.c_str(), sorted);
    if (attributes & DDL_DRIVES) last = Insert(hwnd, s, -1, (LPARAM) "[-c-]", sorted);   // the one fixed drive
    // The index of the last name inserted, or LB_ERR when nothing matched.
    return last;
}

LRESULT ListProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Handled before the lookup below, since the window has no state until this point.
    if (msg == WM_CREATE) {
        ListState st;
        DWORD style = StyleOf(hwnd);
        st.vscroll = (style & WS_VSCROLL) != 0;
        st.hscroll = (style & WS_HSCROLL) != 0;
        // Stored before anything else happens, because resizing the window below sends WM_SIZE
        // back to this procedure, which needs the entry.
        States()[hwnd] = st;
        FontHeight(hwnd, States()[hwnd]);
        // Fixed-height items are measured just once, here, and the answer replaces the font
        // height.
        if (style & LBS_OWNERDRAWFIXED) States()[hwnd].itemHeight = Measure(hwnd, States()[hwnd], 0, 0);
        // Without LBS_NOINTEGRALHEIGHT the list shows whole items only.
        if (!(style & (LBS_NOINTEGRALHEIGHT | LBS_OWNERDRAWVARIABLE))) {
            RECT client, window;
            GetClientRect(hwnd, &client);
            GetWindowRect(hwnd, &window);
            int h = States()[hwnd].itemHeight;
            // The height left over below the last whole item: a client of 100 with items of 16
            // leaves 4, and the window shrinks by 4. A list no taller than one item keeps its
            // size.
            int extra = client.bottom % std::max(1, h);
            if (extra && client.bottom > h)
                SetWindowPos(hwnd, 0, 0, 0, window.right - window.left, window.bottom - window.top - extra,
                             SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        return 0;
    }
    auto found = States().find(hwnd);
    // Covers messages that arrive before WM_CREATE or after WM_NCDESTROY.
    if (found == States().end()) return DefWindowProc(hwnd, msg, wParam, lParam);
    ListState& s = found->second;
    DWORD style = StyleOf(hwnd);
    // Taken on entry and not updated, so code that has changed the list must ask items.size()
    // again.
    int n = (int)s.items.size();
    switch (msg) {
    case WM_NCDESTROY:
        // Items are reported while the state still exists. After the erase below, s refers to
        // nothing and must not be used.
        for (int i = 0; i < n; ++i) DeleteItemNotify(hwnd, s, i);
        States().erase(hwnd);
        ForgetNotifyTarget(hwnd);
        break;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_MOUSEACTIVATE:
        // A combo's dropped list never takes the activation from the dialog.
        if (s.combo) return MA_NOACTIVATE;
        break;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        PaintWith(hwnd, Paint);
        return 0;
    case WM_SETREDRAW:
        s.redraw = wParam != 0;
        if (s.redraw) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_SETFONT:
        SetControlFont(hwnd, (HFONT)wParam);
        // Owner-drawn lists keep the height their parent gave them.
        if (!OwnerDraw(style)) FontHeight(hwnd, s);
        if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return (LRESULT)ControlFont(hwnd);
    case WM_SIZE:
        UpdateScroll(hwnd, s);
        return 0;
    case WM_ENABLE:
        // Items are drawn greyed while the list is disabled.
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_SETFOCUS:
        s.focus = true;
        Redraw(hwnd, s);
        NotifyList(hwnd, s, LBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        s.focus = false;
        Redraw(hwnd, s);
        NotifyList(hwnd, s, LBN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN:
        // A combo's list leaves the focus where it is.
        if (!s.combo && GetFocus() != hwnd) SetFocus(hwnd);
        s.tracking = true;
        // With the capture, moves and the release still arrive when the pointer leaves the list,
        // so tracking comes to an end.
        SetCapture(hwnd);
        Click(hwnd, s, MAKEPOINT(lParam), (UINT)wParam, true);
        return 0;
    case WM_MOUSEMOVE:
        if (s.tracking && !(style & LBS_MULTIPLESEL)) {
            int i = ItemAt(hwnd, s, MAKEPOINT(lParam));
            // Acts only when the pointer reaches another item, which avoids a notification for
            // every small move.
            if (i >= 0 && i != s.current) Click(hwnd, s, MAKEPOINT(lParam), (UINT)wParam | MK_SHIFT, false);
        }
        return 0;
    case WM_LBUTTONUP:
        if (s.tracking) {
            s.tracking = false;
            ReleaseCapture();
            // For a combo the release ends the choice, whether or not the pointer is over an item.
            if (s.combo) NotifyList(hwnd, s, ComboListChosen);
        }
        return 0;
    case WM_LBUTTONDBLCLK:
        // The second press arrives as this message instead of WM_LBUTTONDOWN, so it is handled as
        // a click first. Any LBN_SELCHANGE therefore precedes LBN_DBLCLK.
        Click(hwnd, s, MAKEPOINT(lParam), (UINT)wParam, true);
        if (ItemAt(hwnd, s, MAKEPOINT(lParam)) >= 0) NotifyList(hwnd, s, LBN_DBLCLK);
        return 0;
    case WM_KEYDOWN:
        KeyDown(hwnd, s, (UINT)wParam);
        return 0;
    case WM_CHAR:
        CharKey(hwnd, s, (unsigned char)wParam);
        return 0;
    case WM_HSCROLL:
        if (!(style & LBS_MULTICOLUMN)) {
            // Sideways through the horizontal extent, a character width a line.
            RECT r;
            GetClientRect(hwnd, &r);
            // The part of the extent that does not fit: 500 wide in a client of 200 scrolls up to
            // 300.
            int limit = std::max(0, s.horizontalExtent - (int)r.right);
            int step = std::max(1, (int)LOWORD(GetDialogBaseUnits()));
            int x = s.xScroll;
            switch (LOWORD(wParam)) {
            case SB_LINELEFT: x -= step; break;
            case SB_LINERIGHT: x += step; break;
            case SB_PAGELEFT: x -= r.right; break;
            case SB_PAGERIGHT: x += r.right; break;
            case SB_LEFT: x = 0; break;
            case SB_RIGHT: x = limit; break;
            case SB_THUMBPOSITION:
            case SB_THUMBTRACK: x = (int16_t)LOWORD(lParam); break;
            default: break;
            }
            x = std::clamp(x, 0, limit);
            if (x != s.xScroll) {
                s.xScroll = x;
                if (s.hscroll) SetScrollPos(hwnd, SB_HORZ, x, TRUE);
                Redraw(hwnd, s);
            }
            return 0;
        }
        [[fallthrough]];
    case WM_VSCROLL: {
        // A multi-column list moves by whole columns, so one step is as many items as there are
        // rows.
        int step = (style & LBS_MULTICOLUMN) ? RowsVisible(hwnd, s) : 1;
        int page = (style & LBS_MULTICOLUMN) ? step * Columns(hwnd, s) : RowsVisible(hwnd, s);
        int top = s.top;
        switch (LOWORD(wParam)) {
        case SB_LINEUP: top -= step; break;
        case SB_LINEDOWN: top += step; break;
        case SB_PAGEUP: top -= page; break;
        case SB_PAGEDOWN: top += page; break;
        case SB_TOP: top = 0; break;
        // Beyond the last item on purpose; SetTop brings it back into range.
        case SB_BOTTOM: top = n; break;
        case SB_THUMBPOSITION:
        // The thumb position counts columns in a multi-column list, as UpdateScroll set it, so it
        // is turned back into an item index.
        case SB_THUMBTRACK: top = (int16_t)LOWORD(lParam) * step; break;
        default: break;
        }
        SetTop(hwnd, s, top);
        return 0;
    }
    case LB_ADDSTRING:
        return Insert(hwnd, s, -1, lParam, (style & LBS_SORT) != 0);
    case LB_INSERTSTRING:
        // The index is a signed 16-bit value, so 0xFFFF is -1 and appends. The item goes where it
        // is told even in a sorted list.
        return Insert(hwnd, s, (int)(int16_t)(WORD)wParam, lParam, false);
    case LB_DELETESTRING: {
        int i = (int)(int16_t)(WORD)wParam;
        if (i < 0 || i >= n) return LB_ERR;
        DeleteItemNotify(hwnd, s, i);
        s.items.erase(s.items.begin() + i);
        // Deleting the selected item leaves no selection; deleting an earlier one shifts it: with
        // current 5, removing 2 gives 4.
        if (s.current == i) s.current = -1;
        else if (s.current > i) --s.current;
        if (s.anchor >= i) --s.anchor;
        // Steps back when the last item was the only one in view, so that top still points into
        // the list.
        if (s.top > 0 && s.top >= (int)s.items.size()) --s.top;
        UpdateScroll(hwnd, s);
        Redraw(hwnd, s);
        return (LRESULT)s.items.size();
    }
    case LB_RESETCONTENT:
        for (int i = 0; i < n; ++i) DeleteItemNotify(hwnd, s, i);
        s.items.clear();
        s.current = s.anchor = -1;
        s.top = 0;
        UpdateScroll(hwnd, s);
        Redraw(hwnd, s);
        return 0;
    case LB_GETCOUNT:
        return n;
    case LB_GETCURSEL:
        if (MultiSel(style)) return s.current >= 0 ? s.current : LB_ERR;
        return s.current >= 0 ? s.current : LB_ERR;
    case LB_SETCURSEL: {
        if (MultiSel(style)) return LB_ERR;
        int i = (int)(int16_t)(WORD)wParam;
        // Passing -1 is the way to clear the selection. It also returns LB_ERR, like a bad index.
        // Neither case, nor a successful selection, sends LBN_SELCHANGE.
        if (i < -1 || i >= n) {
            s.current = -1;
            Redraw(hwnd, s);
            return LB_ERR;
        }
        s.current = s.anchor = i;
        EnsureVisible(hwnd, s, i);
        Redraw(hwnd, s);
        return i < 0 ? LB_ERR : i;
    }
    case LB_SETSEL: {
        if (!MultiSel(style)) return LB_ERR;
        int i = (int)(int16_t)LOWORD(lParam);
        // Here -1 means every item, and the caret stays where it is.
        if (i == -1) {
            for (auto& it : s.items) it.selected = wParam != 0;
        } else {
            if (i < 0 || i >= n) return LB_ERR;
            s.items[i].selected = wParam != 0;
            s.current = i;
        }
        Redraw(hwnd, s);
        return 0;
    }
    case LB_GETSEL: {
        int i = (int)(int16_t)(WORD)wParam;
        if (i < 0 || i >= n) return LB_ERR;
        return MultiSel(style) ? (s.items[i].selected ? 1 : 0) : (i == s.current ? 1 : 0);
    }
    case LB_GETSELCOUNT: {
        if (!MultiSel(style)) return LB_ERR;
        int count = 0;
        for (auto& it : s.items) count += it.selected ? 1 : 0;
        return count;
    }
    case LB_GETSELITEMS: {
        if (!MultiSel(style)) return LB_ERR;
        int* out = (int*)lParam;
        int count = 0;
        // Writes indexes in ascending order and stops at the number the caller has room for.
        for (int i = 0; i < n && count < (int)wParam; ++i) {
            if (s.items[i].selected) out[count++] = i;
        }
        return count;
    }
    case LB_SELITEMRANGE: {
        if (!MultiSel(style)) return LB_ERR;
        SelectRange(s, (int)LOWORD(lParam), (int)HIWORD(lParam), wParam != 0);
        Redraw(hwnd, s);
        return 0;
    }
    case LB_GETTEXT: {
        int i = (int)(int16_t)(WORD)wParam;
        if (i < 0 || i >= n || !lParam) return LB_ERR;
        if (!HasStrings(style)) {
            std::memcpy((void*)lParam, &s.items[i].data, sizeof(DWORD));
            return sizeof(DWORD);
        }
        // Copies the closing null as well, so the buffer needs one byte more than LB_GETTEXTLEN
        // reports.
        std::memcpy((char*)lParam, s.items[i].text.c_str(), s.items[i].text.size() + 1);
        return (LRESULT)s.items[i].text.size();
    }
    case LB_GETTEXTLEN: {
        int i = (int)(int16_t)(WORD)wParam;
        if (i < 0 || i >= n) return LB_ERR;
        return HasStrings(style) ? (LRESULT)s.items[i].text.size() : (LRESULT)sizeof(DWORD);
    }
    case LB_GETITEMDATA: {
        int i = (int)(int16_t)(WORD)wParam;
        if (i < 0 || i >= n) return LB_ERR;
        return (LRESULT)s.items[i].data;
    }
    case LB_SETITEMDATA: {
        int i = (int)(int16_t)(WORD)wParam;
        if (i < 0 || i >= n) return LB_ERR;
        s.items[i].data = (DWORD)lParam;
        return 0;
    }
    case LB_GETITEMHEIGHT:
        return ItemHeightOf(s, style, (int)(int16_t)(WORD)wParam);
    case LB_SETITEMHEIGHT: {
        int h = (int)LOWORD(lParam);
        if (h <= 0 || h > 255) return LB_ERR;
        int i = (int)(int16_t)(WORD)wParam;
        if (style & LBS_OWNERDRAWVARIABLE) {
            if (i < 0 || i >= n) return LB_ERR;
            s.items[i].height = h;
        } else {
            s.itemHeight = h;
        }
        UpdateScroll(hwnd, s);
        Redraw(hwnd, s);
        return 0;
    }
    case LB_GETITEMRECT: {
        int i = (int)(int16_t)(WORD)wParam;
        if (i < 0 || i >= n || !lParam) return LB_ERR;
        *(RECT*)lParam = ItemRect(hwnd, s, i);
        return 0;
    }
    case LB_FINDSTRING:
        return Find(hwnd, s, (int)(int16_t)(WORD)wParam, (const char*)lParam, false);
    case LB_FINDSTRINGEXACT:
        return Find(hwnd, s, (int)(int16_t)(WORD)wParam, (const char*)lParam, true);
    case LB_SELECTSTRING: {
        int i = Find(hwnd, s, (int)(int16_t)(WORD)wParam, (const char*)lParam, false);
        if (i < 0) return LB_ERR;
        if (MultiSel(style)) {
            s.current = i;
            s.items[i].selected = true;
            EnsureVisible(hwnd, s, i);
            Redraw(hwnd, s);
        } else {
            // Selection by message is not announced; the sender learns the index from the return
            // value.
            SelectSingle(hwnd, s, i, false);
        }
        return i;
    }
    case LB_GETTOPINDEX:
        return s.top;
    case LB_SETTOPINDEX: {
        int i = (int)(int16_t)(WORD)wParam;
        // Index 0 is accepted even when the list is empty.
        if (i < 0 || i >= std::max(n, 1)) return LB_ERR;
        SetTop(hwnd, s, i);
        return 0;
    }
    case LB_SETCARETINDEX: {
        int i = (int)(int16_t)(WORD)wParam;
        if (i < 0 || i >= n) return LB_ERR;
        s.current = i;
        EnsureVisible(hwnd, s, i);
        Redraw(hwnd, s);
        return 0;
    }
    case LB_GETCARETINDEX:
        return s.current;
    case LB_SETCOLUMNWIDTH:
        s.columnWidth = (int)wParam;
        UpdateScroll(hwnd, s);
        Redraw(hwnd, s);
        return 0;
    case LB_GETHORIZONTALEXTENT:
        return s.horizontalExtent;
    case LB_SETHORIZONTALEXTENT:
        s.horizontalExtent = (int)wParam;
        // The old offset could lie beyond the new extent, so scrolling starts again from the left.
        s.xScroll = 0;
        if (s.hscroll) {
            RECT r;
            GetClientRect(hwnd, &r);
            SetScrollRange(hwnd, SB_HORZ, 0, std::max(0, s.horizontalExtent - (int)r.right), TRUE);
        }
        return 0;
    case LB_SETTABSTOPS: {
        s.tabs.clear();
        const int* tabs = (const int*)lParam;
        // Only the stated number of stops is read. A count of zero leaves none, and DrawItem then
        // uses its default spacing.
        if (wParam == 1 && tabs) s.tabs.assign(1, tabs[0]);
        else if (tabs) s.tabs.assign(tabs, tabs + wParam);
        return TRUE;
    }
    case LB_DIR:
        return Dir(hwnd, s, (UINT)wParam, (const char*)lParam);
    default:
        break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

int ListBoxItemAt(HWND list, POINT client)
{
    auto it = States().find(list);
    return it == States().end() ? -1 : ItemAt(list, it->second, client);
}

// Until this is called, a combo's list behaves as one on its own, with its own id and notify
// target. A window without list state is ignored.
void ListBoxSetComboOwner(HWND list, HWND combo)
{
    auto it = States().find(list);
    if (it != States().end()) it->second.combo = combo;
}

HWND ListBoxComboOwner(HWND list)
{
    auto it = States().find(list);
    return it == States().end() ? 0 : it->second.combo;
}

// Both classes share one procedure; the combo link in the state, not the class name, makes the
// difference in behaviour. CS_SAVEBITS suits a list that drops over other windows for a short
// time.
void RegisterListBoxClass()
{
    RegisterControl("LISTBOX", ListProc, IDC_ARROW);
    RegisterControl("ComboLBox", ListProc, IDC_ARROW, CS_SAVEBITS);
}

}  // namespace plat::dlg
