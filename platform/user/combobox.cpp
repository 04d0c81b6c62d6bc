// The COMBOBOX class: simple (a field over a list that is always shown),
// drop-down (a field and a list that drops) and drop-down list (a selection
// field without editing), sorted or owner-drawn.
//
// A combo box is built of an EDIT child (not for drop-down lists) and a list
// box of the class "ComboLBox": a child for simple combos, otherwise a popup
// that is shown below the combo while dropped.  The list reports to the combo,
// which passes the CBN_ notifications to its own parent.  While the list is
// dropped it holds the mouse capture; a click on an item ends the choice with
// CBN_SELENDOK, a click elsewhere or Esc with CBN_SELENDCANCEL (Esc also
// brings back the selection from before the drop).
#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "user/dialogctl.h"
#include "user/wm.h"

namespace plat::dlg {

namespace {

// Coordinates a field, a list box and a drop button so that they act as one control. The list
// holds the items and the selection, and the combo asks it by message instead of keeping a copy.
// ComboProc creates the parts in WM_CREATE, turns their WM_COMMAND reports into CBN_ notifications
// and forwards most CB_ messages to the list. DropDown and CloseUp open and close the list, while
// Key serves both the combo and, by way of ComboEditProc, its field. The ComboState of each window
// lives in a map from WM_CREATE to WM_NCDESTROY.
constexpr int editId = 1001;
constexpr int listId = 1000;
// Added to itemState so that the owner can tell the selection field from a row of the list.
constexpr UINT ODS_COMBOBOXEDIT = 0x1000;

// What the combo must remember besides the list's own contents. The references handed around stay
// valid while other combos come and go, since std::map does not move its elements; they end when
// WM_NCDESTROY erases the entry.
struct ComboState {
    unsigned kind = CBS_SIMPLE;
    HWND edit = 0;
    HWND list = 0;
    // The EDIT class's own procedure, to which ComboEditProc passes whatever it does not handle.
    WNDPROC editProc = nullptr;
    bool dropped = false;
    bool extendedUI = false;
    bool focus = false;
    int fieldHeight = 0;
    // The height wanted for the dropped list; DropDown may show it smaller to fit whole rows.
    int listHeight = 100;
    // What CloseUp goes back to on a cancel; -1 means that nothing was selected.
    int selectionBeforeDrop = -1;
    bool showing = false;   // the field is being given the selected item's text
};

std::map<HWND, ComboState>& States()
{
    static std::map<HWND, ComboState> states;
    return states;
}

// Unlike operator[], this never creates an entry. Null means that WM_CREATE has not stored the
// state yet or WM_NCDESTROY has removed it.
ComboState* StateOf(HWND hwnd)
{
    auto it = States().find(hwnd);
    return it == States().end() ? nullptr : &it->second;
}

int ButtonWidth() { int w = GetSystemMetrics(SM_CXVSCROLL); return w > 0 ? w : 16; }

LRESULT ToList(ComboState& s, UINT msg, WPARAM wParam, LPARAM lParam) { return SendMessage(s.list, msg, wParam, lParam); }

int Current(ComboState& s) { return (int)ToList(s, LB_GETCURSEL, 0, 0); }

// Shows the selected item's text in the field.
void ShowSelection(HWND hwnd, ComboState& s)
{
    int i = Current(s);
    if (s.edit) {
        std::string text;
        if (i >= 0) {
            // A failed length query is negative and is raised to 0. The extra byte takes the NUL
            // that LB_GETTEXT writes, and the second resize cuts the string back to its real
            // length.
            text.resize((size_t)std::max<LRESULT>(0, ToList(s, LB_GETTEXTLEN, (WPARAM)i, 0)) + 1);
            ToList(s, LB_GETTEXT, (WPARAM)i, (LPARAM)text.data());
            text.resize(std::strlen(text.c_str()));
        }
        // Setting the text makes the field send EN_CHANGE, whose handler clears the list's
        // selection as if the user had typed. The flag prevents that and must be on for the whole
        // SetWindowText call.
        s.showing = true;
        SetWindowText(s.edit, text.c_str());
        s.showing = false;
        SendMessage(s.edit, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
    }
    // A drop-down list has no field window; its text is drawn from the list by PaintField, so
    // repainting is all it needs.
    InvalidateRect(hwnd, nullptr, FALSE);
}

// Places the child windows. A popup list is left alone here, because DropDown positions it on the
// screen each time it opens.
void Layout(HWND hwnd, ComboState& s)
{
    RECT r;
    GetClientRect(hwnd, &r);
    int button = s.kind == CBS_SIMPLE ? 0 : ButtonWidth();
    if (s.edit) MoveWindow(s.edit, 0, 0, r.right - button, s.fieldHeight, TRUE);
    if (s.kind == CBS_SIMPLE && s.list) MoveWindow(s.list, 0, s.fieldHeight, r.right, std::max(0, (int)r.bottom - s.fieldHeight), TRUE);
}

void CloseUp(HWND hwnd, ComboState& s, bool ok)
{
    if (!s.dropped) return;
    // Cleared before the capture is released and the list hidden, so that a message arriving from
    // those steps finds the list closed and does not end the choice a second time.
    s.dropped = false;
    if (GetCapture() == s.list) ReleaseCapture();
    ShowWindow(s.list, SW_HIDE);
    // A cancel restores the old selection if it moved. The parent is told after that, first how
    // the choice ended and then that the list has closed, so its handlers see the final selection.
    if (!ok && Current(s) != s.selectionBeforeDrop) {
        ToList(s, LB_SETCURSEL, (WPARAM)s.selectionBeforeDrop, 0);
        ShowSelection(hwnd, s);
    }
    Notify(hwnd, ok ? CBN_SELENDOK : CBN_SELENDCANCEL);
    Notify(hwnd, CBN_CLOSEUP);
    InvalidateRect(hwnd, nullptr, FALSE);
}

void DropDown(HWND hwnd, ComboState& s)
{
    if (s.dropped || s.kind == CBS_SIMPLE) return;
    // Sent before the rows are counted, so a parent may fill the list in its handler and still get
    // the right height.
    Notify(hwnd, CBN_DROPDOWN);
    s.dropped = true;
    s.selectionBeforeDrop = Current(s);
    RECT r;
    GetWindowRect(hwnd, &r);
    int h = s.listHeight;
    int count = (int)ToList(s, LB_GETCOUNT, 0, 0);
    // The lower bound of 1 keeps the division below from dividing by zero.
    int itemH = std::max<int>(1, (int)ToList(s, LB_GETITEMHEIGHT, 0, 0));
    // Shows whole rows, plus 2 pixels for the border. With a height of 100 and rows of 16, 20
    // items give 6 * 16 + 2 = 98 and 4 items give 66; an empty list still shows one row, 18.
    if (!(GetWindowLong(hwnd, GWL_STYLE) & CBS_NOINTEGRALHEIGHT)) h = std::max(1, std::min(h / itemH, count)) * itemH + 2;
    // The list is a popup, so it is placed in screen coordinates, right under the combo and
    // equally wide. SWP_NOACTIVATE leaves the activation where it is.
    SetWindowPos(s.list, HWND_TOP, r.left, r.bottom, r.right - r.left, h, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    int cur = Current(s);
    if (cur >= 0) ToList(s, LB_SETTOPINDEX, (WPARAM)cur, 0);
    // With the capture, the list also receives clicks made outside it, which is how such a click
    // can close it.
    SetCapture(s.list);
    InvalidateRect(hwnd, nullptr, FALSE);
}

// Moves the selection by a key while the list is closed.
void Step(HWND hwnd, ComboState& s, UINT vk)
{
    int count = (int)ToList(s, LB_GETCOUNT, 0, 0);
    if (count == 0) return;
    int cur = Current(s), next = cur;
    switch (vk) {
    // With nothing selected, Up and Down both choose the first item. The selection does not wrap
    // at either end.
    case VK_UP: next = cur <= 0 ? 0 : cur - 1; break;
    case VK_DOWN: next = cur < 0 ? 0 : std::min(count - 1, cur + 1); break;
    case VK_HOME: next = 0; break;
    case VK_END: next = count - 1; break;
    // A page is 8 items here, whatever the height of the list.
    case VK_PRIOR: next = std::max(0, cur - 8); break;
    case VK_NEXT: next = std::min(count - 1, cur + 8); break;
    default: return;
    }
    // A key that changes nothing, such as Down on the last item, sends no CBN_SELCHANGE.
    if (next == cur) return;
    ToList(s, LB_SETCURSEL, (WPARAM)next, 0);
    ShowSelection(hwnd, s);
    Notify(hwnd, CBN_SELCHANGE);
}

// Keys for the combo box, from itself (drop-down lists) or from its field.
bool Key(HWND hwnd, ComboState& s, UINT vk, bool alt)
{
    // These keys toggle the list, and closing it this way accepts the selection. On a simple combo
    // DropDown returns at once, yet the key counts as handled.
    if (vk == VK_F4 || (alt && (vk == VK_DOWN || vk == VK_UP))) {
        if (s.dropped) CloseUp(hwnd, s, true);
        else DropDown(hwnd, s);
        return true;
    }
    if (s.dropped) {
        if (vk == VK_RETURN) { CloseUp(hwnd, s, true); return true; }
        if (vk == VK_ESCAPE) { CloseUp(hwnd, s, false); return true; }
        if (vk == VK_UP || vk == VK_DOWN || vk == VK_PRIOR || vk == VK_NEXT || vk == VK_HOME || vk == VK_END) {
            int before = Current(s);
            // The list moves its own selection, and the field follows it while the list is open.
            // Esc can still undo the move through selectionBeforeDrop.
            SendMessage(s.list, WM_KEYDOWN, vk, 0);
            if (Current(s) != before) ShowSelection(hwnd, s);
            return true;
        }
        return false;
    }
    // With the extended interface, Down opens a closed list instead of stepping to the next item.
    if (vk == VK_DOWN && s.extendedUI && s.kind != CBS_SIMPLE) {
        DropDown(hwnd, s);
        return true;
    }
    // Home, End and the page keys step through the items just when there is no field; with one,
    // they are left for its caret.
    if (vk == VK_UP || vk == VK_DOWN || ((vk == VK_PRIOR || vk == VK_NEXT || vk == VK_HOME || vk == VK_END) && !s.edit)) {
        Step(hwnd, s, vk);
        return true;
    }
    return false;
}

// Sits in front of the EDIT procedure so that list keys typed in the field reach the combo first.
// Keys that Key turns down, such as Enter with the list closed, go on to the field.
LRESULT ComboEditProc(HWND edit, UINT msg, WPARAM wParam, LPARAM lParam)
{
    HWND combo = GetParent(edit);
    ComboState* s = StateOf(combo);
    if (!s) return DefWindowProc(edit, msg, wParam, lParam);
    WNDPROC old = s->editProc;
    switch (msg) {
    case WM_GETDLGCODE: {
        LRESULT code = CallWindowProc(old, edit, msg, wParam, lParam) | DLGC_WANTARROWS;
        // While the list is open the field asks for all keys; otherwise a dialog would take Enter
        // and Esc for its default and cancel buttons.
        if (s->dropped) code |= DLGC_WANTMESSAGE;
        return code;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if ((wParam == VK_UP || wParam == VK_DOWN || wParam == VK_F4 || wParam == VK_RETURN || wParam == VK_ESCAPE) &&
            Key(combo, *s, (UINT)wParam, msg == WM_SYSKEYDOWN))
            return 0;
        break;
    case WM_CHAR:
        if (s->dropped && (wParam == '\r' || wParam == 0x1B)) return 0;
        break;
    default:
        break;
    }
    return CallWindowProc(old, edit, msg, wParam, lParam);
}

// Draws what the child windows do not cover: nothing for a simple combo, the button for a
// drop-down, and both the selection field and the button for a drop-down list.
void PaintField(HWND hwnd, ComboState& s, HDC dc)
{
    RECT r;
    GetClientRect(hwnd, &r);
    HGDIOBJ oldFont = SelectObject(dc, ControlFont(hwnd));
    if (s.kind == CBS_SIMPLE) {
        SelectObject(dc, oldFont);
        return;
    }
    int bw = ButtonWidth();
    RECT field{0, 0, r.right - bw, s.fieldHeight};
    RECT button{r.right - bw, 0, r.right, s.fieldHeight};
    if (!s.edit) {
        HBRUSH back = ControlColor(hwnd, dc, CTLCOLOR_EDIT);
        FillRect(dc, &field, back);
        FrameRect(dc, &field, (HBRUSH)GetStockObject(BLACK_BRUSH));
        int cur = Current(s);
        RECT text{field.left + 2, field.top + 2, field.right - 2, field.bottom - 2};
        DWORD style = GetWindowLong(hwnd, GWL_STYLE);
        if (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) {
            DRAWITEMSTRUCT d{};
            d.CtlType = ODT_COMBOBOX;
            d.CtlID = (UINT)GetDlgCtrlID(hwnd);
            // Without a selection, -1 becomes the largest UINT and itemData is 0, so an owner must
            // check the ID before it looks up an item.
            d.itemID = (UINT)cur;
            d.itemAction = ODA_DRAWENTIRE;
            d.itemState = ODS_COMBOBOXEDIT | (s.focus ? ODS_SELECTED | ODS_FOCUS : 0);
            d.hwndItem = hwnd;
            d.hDC = dc;
            d.rcItem = text;
            d.itemData = cur >= 0 ? (DWORD)ToList(s, LB_GETITEMDATA, (WPARAM)cur, 0) : 0;
            SendMessage(GetParent(hwnd), WM_DRAWITEM, d.CtlID, (LPARAM)&d);
        } else {
            std::string t;
            if (cur >= 0) {
                t.resize((size_t)std::max<LRESULT>(0, ToList(s, LB_GETTEXTLEN, (WPARAM)cur, 0)) + 1);
                ToList(s, LB_GETTEXT, (WPARAM)cur, (LPARAM)t.data());
                t.resize(std::strlen(t.c_str()));
            }
            if (s.focus) {
                SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
                SetBkColor(dc, GetSysColor(COLOR_HIGHLIGHT));
                // An empty string with ETO_OPAQUE is a way to fill the rectangle with the
                // background colour, here the highlight.
                ExtTextOut(dc, text.left, text.top, ETO_OPAQUE, &text, "", 0, nullptr);
            } else if (!IsWindowEnabled(hwnd)) {
                SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
            }
            SetBkMode(dc, TRANSPARENT);
            // DT_NOPREFIX shows an ampersand in an item as it is instead of underlining the next
            // letter.
            DrawText(dc, t.c_str(), (int)t.size(), &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
            if (s.focus) DrawFocus(dc, text);
        }
    }
    FillSolid(dc, button, GetSysColor(COLOR_BTNFACE));
    DrawBevel(dc, button, s.dropped);
    // The arrow: a small downward triangle of lines.
    int cx = (button.left + button.right) / 2, cy = (button.top + button.bottom) / 2 - 1;
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    // Each line starts one pixel further right and ends one further left. As LineTo omits its end
    // point, the four rows are 7, 5, 3 and 1 pixels wide.
    for (int k = 0; k < 4; ++k) {
        MoveTo(dc, cx - 3 + k, cy - 1 + k);
        LineTo(dc, cx + 4 - k, cy - 1 + k);
    }
    SelectObject(dc, oldPen);
    SelectObject(dc, oldFont);
}

LRESULT ComboProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_CREATE) {
        const CREATESTRUCT* cs = (const CREATESTRUCT*)lParam;
        DWORD style = GetWindowLong(hwnd, GWL_STYLE);
        // The scroll bar styles are the list's; the combo itself shows none.
        if (style & (WS_VSCROLL | WS_HSCROLL)) {
            SetWindowLong(hwnd, GWL_STYLE, style & ~(DWORD)(WS_VSCROLL | WS_HSCROLL));
            // Moves and resizes nothing; SWP_FRAMECHANGED has the frame worked out again without
            // the scroll bars.
            SetWindowPos(hwnd, 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        }
        ComboState st;
        // The low two bits hold the kind, and a style that names none is treated as a simple
        // combo.
        st.kind = (unsigned)(style & 3);
        if (st.kind == 0) st.kind = CBS_SIMPLE;
        HDC dc = GetDC(hwnd);
        HGDIOBJ old = SelectObject(dc, ControlFont(hwnd));
        TEXTMETRIC tm{};
        GetTextMetrics(dc, &tm);
        SelectObject(dc, old);
        ReleaseDC(hwnd, dc);
        // The text height plus 6 pixels for border and margin: a font 16 high gives a field of 22.
        st.fieldHeight = (tm.tmHeight > 0 ? tm.tmHeight : 16) + 6;
        HINSTANCE instance = cs ? cs->hInstance : 0;
        // The list is told to notify, and the combo's sorting, drawing and scrolling styles are
        // translated into their list box counterparts.
        DWORD listStyle = WS_VSCROLL | WS_BORDER | LBS_NOTIFY;
        if (style & CBS_SORT) listStyle |= LBS_SORT;
        if (style & CBS_OWNERDRAWFIXED) listStyle |= LBS_OWNERDRAWFIXED;
        if (style & CBS_OWNERDRAWVARIABLE) listStyle |= LBS_OWNERDRAWVARIABLE;
        if (style & CBS_HASSTRINGS) listStyle |= LBS_HASSTRINGS;
        if (style & CBS_DISABLENOSCROLL) listStyle |= LBS_DISABLENOSCROLL;
        if (style & CBS_NOINTEGRALHEIGHT) listStyle |= LBS_NOINTEGRALHEIGHT;
        int height = cs ? cs->cy : 100;
        // Stored before the children are created, because messages they cause during creation
        // already come back to this procedure and need the state.
        States()[hwnd] = st;
        ComboState& s = States()[hwnd];
        if (s.kind == CBS_SIMPLE) {
            s.list = CreateWindow("ComboLBox", "", WS_CHILD | WS_VISIBLE | listStyle, 0, s.fieldHeight, cs ? cs->cx : 100,
                                  std::max(0, height - s.fieldHeight), hwnd, (HMENU)listId, instance, nullptr);
        } else {
            // The height given at creation includes the dropped list. With 120 and a field of 22,
            // 98 remain for the list, which is never made lower than the field.
            s.listHeight = std::max(s.fieldHeight, height - s.fieldHeight);
            // A popup needs a top-level owner, so the search climbs past parents that are child
            // windows themselves.
            HWND top = GetParent(hwnd);
            while (top && (GetWindowLong(top, GWL_STYLE) & WS_CHILD)) top = GetParent(top);
            s.list = CreateWindow("ComboLBox", "", WS_POPUP | listStyle, 0, 0, cs ? cs->cx : 100, s.listHeight, top, 0, instance, nullptr);
        }
        // Answering WM_CREATE with -1 makes the creation of the combo fail.
        if (!s.list) return -1;
        ListBoxSetComboOwner(s.list, hwnd);
        // The popup's parent is not the combo, so the target of its notifications is set
        // explicitly.
        SetNotifyTarget(s.list, hwnd);
        if (s.kind != CBS_DROPDOWNLIST) {
            DWORD editStyle = WS_CHILD | WS_VISIBLE | WS_BORDER;
            if (style & CBS_AUTOHSCROLL) editStyle |= ES_AUTOHSCROLL;
            if (style & CBS_OEMCONVERT) editStyle |= ES_OEMCONVERT;
            if (style & CBS_UPPERCASE) editStyle |= ES_UPPERCASE;
            if (style & CBS_LOWERCASE) editStyle |= ES_LOWERCASE;
            s.edit = CreateWindow("EDIT", "", editStyle, 0, 0, 10, s.fieldHeight, hwnd, (HMENU)editId, instance, nullptr);
            if (!s.edit) return -1;
            // Done once the edit exists; the previous procedure is kept because ComboEditProc
            // depends on it for ordinary editing.
            s.editProc = (WNDPROC)SetWindowLongPtr(s.edit, GWL_WNDPROC, (LONG_PTR)ComboEditProc);
        }
        // Shrinks the window to the field, since the rest of the requested height belongs to the
        // popup. A simple combo keeps its full size for the list inside it.
        if (s.kind != CBS_SIMPLE) SetWindowPos(hwnd, 0, 0, 0, cs ? cs->cx : 100, s.fieldHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        Layout(hwnd, s);
        return 0;
    }
    ComboState* sp = StateOf(hwnd);
    if (!sp) return DefWindowProc(hwnd, msg, wParam, lParam);
    ComboState& s = *sp;
    switch (msg) {
    case WM_DESTROY:
        // A popup is not destroyed along with the combo as a child window is, so it has to go
        // explicitly.
        if (s.list && s.kind != CBS_SIMPLE) DestroyWindow(s.list);
        s.list = 0;
        return 0;
    case WM_NCDESTROY:
        States().erase(hwnd);
        ForgetNotifyTarget(hwnd);
        break;
    case WM_SIZE:
        Layout(hwnd, s);
        return 0;
    case WM_GETDLGCODE: {
        LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
        if (s.dropped) code |= DLGC_WANTMESSAGE;
        return code;
    }
    case WM_CTLCOLOR:
        // The field and the list take their colours from the combo's parent.
        if (HWND parent = GetParent(hwnd)) {
            // A parent that answers 0 leaves the choice to the default colours below.
            if (LRESULT brush = SendMessage(parent, WM_CTLCOLOR, wParam, lParam)) return brush;
        }
        return (LRESULT)DefaultControlColor((HDC)wParam, HIWORD(lParam));
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        PaintField(hwnd, s, dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_SETFONT:
        SetControlFont(hwnd, (HFONT)wParam);
        if (s.edit) SendMessage(s.edit, WM_SETFONT, wParam, lParam);
        SendMessage(s.list, WM_SETFONT, wParam, lParam);
        if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return (LRESULT)ControlFont(hwnd);
    case WM_SETFOCUS:
        // The focus moves on to the field, and the parent hears of it through EN_SETFOCUS.
        // Notifying here as well would report it twice.
        if (s.edit) {
            SetFocus(s.edit);
            SendMessage(s.edit, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
            return 0;
        }
        s.focus = true;
        InvalidateRect(hwnd, nullptr, FALSE);
        Notify(hwnd, CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        // Leaving the combo with the list open counts as a cancel, so the earlier selection
        // returns.
        if (s.dropped) CloseUp(hwnd, s, false);
        if (!s.edit) {
            s.focus = false;
            InvalidateRect(hwnd, nullptr, FALSE);
            Notify(hwnd, CBN_KILLFOCUS);
        }
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (s.kind == CBS_SIMPLE) return 0;
        // A field that already has the focus keeps it, so a click on the button does not send the
        // focus away and back.
        if (GetFocus() != hwnd && !(s.edit && GetFocus() == s.edit)) SetFocus(hwnd);
        if (s.dropped) CloseUp(hwnd, s, true);
        else {
            POINT p = MAKEPOINT(lParam);
            RECT r;
            GetClientRect(hwnd, &r);
            // With a field, the list opens from the button alone; without one, a click anywhere on
            // the combo opens it.
            if (!s.edit || p.x >= r.right - ButtonWidth()) DropDown(hwnd, s);
        }
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (Key(hwnd, s, (UINT)wParam, msg == WM_SYSKEYDOWN)) return 0;
        break;
    case WM_CHAR:
        if (!s.edit) {
            int before = Current(s);
            // The list interprets the typed character. The parent gets CBN_SELCHANGE from here if
            // the list is closed; if it is open, just the shown text is updated.
            SendMessage(s.list, WM_CHAR, wParam, lParam);
            if (Current(s) != before && !s.dropped) {
                ShowSelection(hwnd, s);
                Notify(hwnd, CBN_SELCHANGE);
            } else if (Current(s) != before) {
                ShowSelection(hwnd, s);
            }
            return 0;
        }
        break;
    case WM_COMMAND: {
        // Both parts report in the 16-bit form of WM_COMMAND: the window in the low word of lParam
        // and the code in the high word.
        HWND from = (HWND)LOWORD(lParam);
        int code = (int16_t)HIWORD(lParam);
        if (from == s.edit) {
            switch (code) {
            case EN_CHANGE:
                // Typed text stays as typed: the field no longer shows an
                // item, so the selection goes and the field's text is the
                // combo box's text.
                if (!s.showing) ToList(s, LB_SETCURSEL, (WPARAM)-1, 0);
                Notify(hwnd, CBN_EDITCHANGE);
                break;
            case EN_UPDATE: Notify(hwnd, CBN_EDITUPDATE); break;
            case EN_SETFOCUS: Notify(hwnd, CBN_SETFOCUS); break;
            case EN_KILLFOCUS:
                // The list closes before the parent learns that the focus has gone, so CBN_CLOSEUP
                // precedes CBN_KILLFOCUS.
                if (s.dropped) CloseUp(hwnd, s, false);
                Notify(hwnd, CBN_KILLFOCUS);
                break;
            case EN_MAXTEXT: break;
            default: break;
            }
        } else if (from == s.list) {
            switch (code) {
            case LBN_SELCHANGE:
                ShowSelection(hwnd, s);
                Notify(hwnd, CBN_SELCHANGE);
                break;
            case LBN_DBLCLK:
                if (s.kind == CBS_SIMPLE) Notify(hwnd, CBN_DBLCLK);
                else CloseUp(hwnd, s, true);
                break;
            case ComboListChosen: {
                POINT p;
                GetCursorPos(&p);
                RECT lr;
                GetWindowRect(s.list, &lr);
                // Whether the choice is accepted depends on the mouse position: inside the list it
                // stands, elsewhere it is cancelled. Both the point and the rectangle are in
                // screen coordinates.
                CloseUp(hwnd, s, PtInRect(&lr, p) != 0);
                break;
            }
            default: break;
            }
        }
        return 0;
    }
    case WM_SETTEXT:
        if (s.edit) return SendMessage(s.edit, WM_SETTEXT, wParam, lParam);
        {
            // Without a field, setting the text means selecting the item with exactly that text.
            // If there is none, the selection stays and CB_ERR is returned.
            int i = (int)ToList(s, LB_FINDSTRINGEXACT, (WPARAM)-1, lParam);
            if (i < 0) return CB_ERR;
            ToList(s, LB_SETCURSEL, (WPARAM)i, 0);
            ShowSelection(hwnd, s);
            return TRUE;
        }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
        if (s.edit) return SendMessage(s.edit, msg, wParam, lParam);
        int i = Current(s);
        if (i < 0) {
            if (msg == WM_GETTEXT && lParam && wParam) *(char*)lParam = '\0';
            return 0;
        }
        LRESULT len = ToList(s, LB_GETTEXTLEN, (WPARAM)i, 0);
        if (msg == WM_GETTEXTLENGTH) return len;
        std::string t((size_t)std::max<LRESULT>(0, len) + 1, '\0');
        ToList(s, LB_GETTEXT, (WPARAM)i, (LPARAM)t.data());
        // wParam counts the NUL, so a buffer of 6 takes at most 5 bytes of a 10-byte item. A size
        // of 0 gives n = 0, and nothing is written.
        size_t n = std::min(std::strlen(t.c_str()), wParam ? (size_t)wParam - 1 : 0);
        n = CharStart(t, n);
        if (lParam && wParam) {
            std::memcpy((char*)lParam, t.data(), n);
            ((char*)lParam)[n] = '\0';
        }
        return (LRESULT)n;
    }
    case WM_ENABLE:
        if (s.edit) EnableWindow(s.edit, (BOOL)wParam);
        EnableWindow(s.list, (BOOL)wParam);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case CB_ADDSTRING: return ToList(s, LB_ADDSTRING, wParam, lParam);
    case CB_INSERTSTRING: return ToList(s, LB_INSERTSTRING, wParam, lParam);
    case CB_DELETESTRING: return ToList(s, LB_DELETESTRING, wParam, lParam);
    case CB_GETCOUNT: return ToList(s, LB_GETCOUNT, wParam, lParam);
    case CB_GETCURSEL: return ToList(s, LB_GETCURSEL, wParam, lParam);
    case CB_GETLBTEXT: return ToList(s, LB_GETTEXT, wParam, lParam);
    case CB_GETLBTEXTLEN: return ToList(s, LB_GETTEXTLEN, wParam, lParam);
    case CB_GETITEMDATA: return ToList(s, LB_GETITEMDATA, wParam, lParam);
    case CB_SETITEMDATA: return ToList(s, LB_SETITEMDATA, wParam, lParam);
    case CB_FINDSTRING: return ToList(s, LB_FINDSTRING, wParam, lParam);
    case CB_FINDSTRINGEXACT: return ToList(s, LB_FINDSTRINGEXACT, wParam, lParam);
    case CB_DIR: return ToList(s, LB_DIR, wParam, lParam);
    case CB_RESETCONTENT:
        ToList(s, LB_RESETCONTENT, 0, 0);
        // Emptying the list does not touch the field, so its text is cleared separately.
        if (s.edit) SetWindowText(s.edit, "");
        InvalidateRect(hwnd, nullptr, FALSE);
        return CB_OKAY;
    case CB_SETCURSEL: {
        LRESULT r = ToList(s, LB_SETCURSEL, wParam, 0);
        // The field follows even when -1 clears the selection, in which case it becomes empty.
        // Nothing is sent to the parent from here, as the change came from the program.
        ShowSelection(hwnd, s);
        return r;
    }
    case CB_SELECTSTRING: {
        LRESULT r = ToList(s, LB_SELECTSTRING, wParam, lParam);
        // A search that finds nothing leaves the field as it was.
        if (r >= 0) ShowSelection(hwnd, s);
        return r;
    }
    case CB_LIMITTEXT:
        if (!s.edit) return CB_ERR;
        SendMessage(s.edit, EM_LIMITTEXT, wParam, 0);
        return TRUE;
    case CB_GETEDITSEL:
        if (!s.edit) return CB_ERR;
        return SendMessage(s.edit, EM_GETSEL, 0, 0);
    case CB_SETEDITSEL:
        if (!s.edit) return CB_ERR;
        // lParam already holds start and end in the packed form that EM_SETSEL expects, so it is
        // passed on unchanged.
        SendMessage(s.edit, EM_SETSEL, 0, lParam);
        return TRUE;
    case CB_SHOWDROPDOWN:
        if (wParam) DropDown(hwnd, s);
        else CloseUp(hwnd, s, true);
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return s.dropped;
    case CB_SETEXTENDEDUI:
        s.extendedUI = wParam != 0;
        return CB_OKAY;
    case CB_GETEXTENDEDUI:
        return s.extendedUI;
    case CB_GETDROPPEDCONTROLRECT:
        if (lParam) {
            RECT r;
            GetWindowRect(hwnd, &r);
            r.bottom = r.top + s.fieldHeight + (s.kind == CBS_SIMPLE ? 0 : s.listHeight);
            *(RECT*)lParam = r;
        }
        return CB_OKAY;
    case CB_SETITEMHEIGHT:
        // An index of -1 means the field, others the rows of the list. Narrowing to 16 bits first
        // accepts both 0xFFFF and a full-width -1.
        if ((int16_t)(WORD)wParam == -1) {
            s.fieldHeight = (int)LOWORD(lParam);
            // The window is as high as its field, so it is resized with it. A simple combo keeps
            // its height, and Layout gives the list what remains.
            if (s.kind != CBS_SIMPLE) {
                RECT r;
                GetWindowRect(hwnd, &r);
                SetWindowPos(hwnd, 0, 0, 0, r.right - r.left, s.fieldHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            }
            Layout(hwnd, s);
            return CB_OKAY;
        }
        return ToList(s, LB_SETITEMHEIGHT, wParam, lParam);
    case CB_GETITEMHEIGHT:
        if ((int16_t)(WORD)wParam == -1) return s.fieldHeight;
        return ToList(s, LB_GETITEMHEIGHT, wParam, 0);
    default:
        break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

// Has to run before the first combo box is created; creating one also needs the "EDIT" and
// "ComboLBox" classes.
void RegisterComboBoxClass() { RegisterControl("COMBOBOX", ComboProc, IDC_ARROW); }

}  // namespace plat::dlg
