// The BUTTON class: push and default push buttons, check boxes (plain,
// automatic, three-state), radio buttons (plain and automatic), group boxes
// and owner-drawn buttons.
//
// A button keeps its check state (0, 1 or 2), whether it is shown pressed and
// whether it has the focus; its kind is the low four bits of its style, which
// BM_SETSTYLE changes.  A click is a press and a release inside the button,
// by the mouse or by the space bar; it checks an automatic button and sends
// BN_CLICKED to the parent.
#include <algorithm>
#include <map>

#include "user/dialogctl.h"
#include "user/wm.h"

namespace plat::dlg {

namespace {

// Runs a button as a small state machine, with one record per window in a map that WM_CREATE fills
// and WM_NCDESTROY empties. Mouse, key and focus messages reach ButtonProc, which changes the
// record through SetPushed and, when a press is completed, calls Click. Click updates automatic
// kinds by sending BM_SETCHECK and then notifies the parent. Painting reads the record and the
// window style afresh, so state has to be changed before a redraw is asked for.
struct ButtonState {
    int check = 0;
    bool pushed = false;
    bool focus = false;
    bool tracking = false;    // the mouse pressed it and holds the capture
    bool spaceDown = false;
};

std::map<HWND, ButtonState>& States()
{
    static std::map<HWND, ButtonState> states;
    return states;
}

// Read from the style on each call and never cached, so a change by BM_SETSTYLE takes effect with
// the next message.
unsigned KindOf(HWND hwnd) { return (unsigned)(GetWindowLong(hwnd, GWL_STYLE) & 0x0F); }

bool IsCheckKind(unsigned k)
{
    return k == BS_CHECKBOX || k == BS_AUTOCHECKBOX || k == BS_3STATE || k == BS_AUTO3STATE;
}
bool IsRadioKind(unsigned k) { return k == BS_RADIOBUTTON || k == BS_AUTORADIOBUTTON; }

void Redraw(HWND hwnd)
{
    InvalidateRect(hwnd, nullptr, TRUE);
}

// An automatic radio button checked by a click unchecks the other radio
// buttons of its group.
void CheckInGroup(HWND hwnd)
{
    // The group runs from the nearest sibling at or before this one with WS_GROUP, or else the
    // first sibling, up to the next one with WS_GROUP. For siblings A (group), B, C and D (group),
    // a click on C walks back to A, unchecks A and B if they are radio buttons, skips C and stops
    // at D.
    HWND parent = GetParent(hwnd);
    if (!parent) return;
    HWND start = hwnd;
    while (!(GetWindowLong(start, GWL_STYLE) & WS_GROUP)) {
        HWND p = GetWindow(start, GW_HWNDPREV);
        if (!p) break;
        start = p;
    }
    for (HWND c = start; c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (c != start && (GetWindowLong(c, GWL_STYLE) & WS_GROUP)) break;
        if (c == hwnd) continue;
        // The dialog code is asked for because a group may also hold controls of other classes,
        // which must not receive BM_SETCHECK.
        if (SendMessage(c, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) SendMessage(c, BM_SETCHECK, 0, 0);
    }
    SendMessage(hwnd, BM_SETCHECK, 1, 0);
}

// Manual kinds keep their check state here; changing it is left to the parent. The notification
// comes last, so a parent that asks for the state in its handler sees the new value.
void Click(HWND hwnd)
{
    ButtonState& s = States()[hwnd];
    switch (KindOf(hwnd)) {
    case BS_AUTOCHECKBOX:
        SendMessage(hwnd, BM_SETCHECK, s.check ? 0 : 1, 0);
        break;
    case BS_AUTO3STATE:
        // Cycles 0, 1, 2 and back to 0.
        SendMessage(hwnd, BM_SETCHECK, (s.check + 1) % 3, 0);
        break;
    case BS_AUTORADIOBUTTON:
        CheckInGroup(hwnd);
        break;
    default:
        break;
    }
    Notify(hwnd, BN_CLICKED);
}

// The item state is taken from the record, so callers store the new pressed or focus flag first
// and then name the change in action.
void DrawOwner(HWND hwnd, HDC dc, UINT action)
{
    ButtonState& s = States()[hwnd];
    DRAWITEMSTRUCT d{};
    d.CtlType = ODT_BUTTON;
    d.CtlID = (UINT)GetDlgCtrlID(hwnd);
    d.itemAction = action;
    d.itemState = (s.pushed ? ODS_SELECTED : 0) | (s.focus ? ODS_FOCUS : 0) | (IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED);
    d.hwndItem = hwnd;
    d.hDC = dc;
    GetClientRect(hwnd, &d.rcItem);
    SendMessage(NotifyTarget(hwnd), WM_DRAWITEM, (WPARAM)d.CtlID, (LPARAM)&d);
}

// Takes the rectangle by value, so DrawText cannot alter the caller's copy. The text colour is set
// just for a disabled button; otherwise the colour already in the DC is used.
void DrawButtonText(HWND hwnd, HDC dc, RECT r, UINT format, bool enabled)
{
    char text[512];
    int n = GetWindowText(hwnd, text, sizeof text);
    SetBkMode(dc, TRANSPARENT);
    if (!enabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    DrawText(dc, text, n, &r, format);
}

void Paint(HWND hwnd, HDC dc)
{
    ButtonState& s = States()[hwnd];
    unsigned kind = KindOf(hwnd);
    DWORD style = GetWindowLong(hwnd, GWL_STYLE);
    bool enabled = IsWindowEnabled(hwnd);
    RECT r;
    GetClientRect(hwnd, &r);
    HGDIOBJ oldFont = SelectObject(dc, ControlFont(hwnd));
    HBRUSH back = ControlColor(hwnd, dc, CTLCOLOR_BTN);

    if (kind == BS_OWNERDRAW) {
        DrawOwner(hwnd, dc, ODA_DRAWENTIRE);
    } else if (kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON || kind == BS_USERBUTTON) {
        FillRect(dc, &r, back);
        RECT face = r;
        if (kind == BS_DEFPUSHBUTTON) {
            // The black frame takes the outermost pixel, and the face shrinks by one on each side
            // to stay inside it.
            FrameRect(dc, &face, (HBRUSH)GetStockObject(BLACK_BRUSH));
            InflateRect(&face, -1, -1);
        }
        FillSolid(dc, face, GetSysColor(COLOR_BTNFACE));
        DrawBevel(dc, face, s.pushed);
        RECT t = face;
        // Moving the label one pixel right and down, together with the reversed bevel, makes the
        // button look pressed. The focus rectangle is derived from t and so moves along.
        if (s.pushed) OffsetRect(&t, 1, 1);
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        DrawButtonText(hwnd, dc, t, DT_CENTER | DT_VCENTER | DT_SINGLELINE, enabled);
        if (s.focus) {
            InflateRect(&t, -4, -4);
            DrawFocus(dc, t);
        }
    } else if (kind == BS_GROUPBOX) {
        FillRect(dc, &r, back);
        TEXTMETRIC tm{};
        GetTextMetrics(dc, &tm);
        RECT frame = r;
        // The top line runs through the middle of the caption: with a text height of 16 it lies 8
        // pixels down.
        frame.top += tm.tmHeight / 2;
        FrameRect(dc, &frame, (HBRUSH)GetStockObject(BLACK_BRUSH));
        char text[512];
        int n = GetWindowText(hwnd, text, sizeof text);
        if (n > 0) {
            RECT t{r.left + 8, r.top, r.right - 8, r.top + tm.tmHeight};
            RECT calc = t;
            // Measures the caption so that just its own width, with 2 pixels to spare on either
            // side, is cleared from the frame line. A long caption stops 8 pixels before the right
            // edge.
            DrawText(dc, text, n, &calc, DT_SINGLELINE | DT_CALCRECT);
            t.right = std::min(t.right, calc.right + 2);
            t.left -= 2;
            FillRect(dc, &t, back);
            t.left += 2;
            SetBkMode(dc, TRANSPARENT);
            if (!enabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
            DrawText(dc, text, n, &t, DT_SINGLELINE | DT_LEFT);
        }
    } else {
        // Check boxes and radio buttons: a 13-pixel box or circle beside the text.
        FillRect(dc, &r, back);
        const int box = 13;
        bool leftText = (style & BS_LEFTTEXT) != 0;
        // Centres the box vertically: in a client area 20 pixels high it starts at (20 - 13) / 2 =
        // 3.
        int top = r.top + (r.bottom - r.top - box) / 2;
        RECT b = leftText ? RECT{r.right - box, top, r.right, top + box} : RECT{r.left, top, r.left + box, top + box};
        COLORREF fill = s.pushed ? GetSysColor(COLOR_BTNFACE) : GetSysColor(COLOR_WINDOW);
        HBRUSH fillBrush = CreateSolidBrush(fill);
        HGDIOBJ oldBrush = SelectObject(dc, fillBrush);
        HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
        if (IsRadioKind(kind)) {
            Ellipse(dc, b.left, b.top, b.right, b.bottom);
            if (s.check) {
                SelectObject(dc, GetStockObject(BLACK_BRUSH));
                Ellipse(dc, b.left + 4, b.top + 4, b.right - 4, b.bottom - 4);
            }
        } else {
            Rectangle(dc, b.left, b.top, b.right, b.bottom);
            // State 2, the undetermined one, is a shaded square; state 1 is a cross.
            if (s.check == 2) {
                RECT g{b.left + 2, b.top + 2, b.right - 2, b.bottom - 2};
                FillSolid(dc, g, GetSysColor(COLOR_BTNSHADOW));
            } else if (s.check) {
                // LineTo leaves out its end point, hence the uneven offsets. In a 13-pixel box the
                // first stroke covers 2,2 to 10,10 and the second 10,2 to 2,10, so the cross is
                // symmetrical.
                MoveTo(dc, b.left + 2, b.top + 2);
                LineTo(dc, b.right - 2, b.bottom - 2);
                MoveTo(dc, b.right - 3, b.top + 2);
                LineTo(dc, b.left + 1, b.bottom - 2);
            }
        }
        // The old brush has to be back in the DC before fillBrush is deleted, as a brush should
        // not be deleted while it is selected.
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
        DeleteObject(fillBrush);
        RECT t = leftText ? RECT{r.left, r.top, b.left - 4, r.bottom} : RECT{b.right + 4, r.top, r.right, r.bottom};
        DrawButtonText(hwnd, dc, t, DT_LEFT | DT_VCENTER | DT_SINGLELINE, enabled);
        if (s.focus) {
            char text[512];
            int n = GetWindowText(hwnd, text, sizeof text);
            RECT f = t;
            // DT_CALCRECT gives the size of the text but leaves it at the top of the rectangle, so
            // the focus frame is centred by hand to match DT_VCENTER. For a 20-pixel area and
            // 16-pixel text it starts 2 pixels down.
            DrawText(dc, text, n, &f, DT_SINGLELINE | DT_CALCRECT);
            int h = f.bottom - f.top;
            f.top = t.top + (t.bottom - t.top - h) / 2;
            f.bottom = f.top + h;
            InflateRect(&f, 1, 0);
            DrawFocus(dc, f);
        }
    }
    SelectObject(dc, oldFont);
}

void SetPushed(HWND hwnd, bool pushed)
{
    ButtonState& s = States()[hwnd];
    // Repeated calls with the same value end here, so mouse moves inside the button and key
    // repeats cause neither a redraw nor another notification.
    if (s.pushed == pushed) return;
    s.pushed = pushed;
    if (KindOf(hwnd) == BS_OWNERDRAW) {
        // The owner is asked to draw at once, with ODA_SELECT, instead of waiting for a WM_PAINT
        // that would ask for the whole item.
        HDC dc = GetDC(hwnd);
        DrawOwner(hwnd, dc, ODA_SELECT);
        ReleaseDC(hwnd, dc);
        return;
    }
    Redraw(hwnd);
    // Only a user button tells its parent that it is shown pressed; other
    // push buttons report the click alone, so that a parent handling every
    // notification of a button's id acts once per click.
    if (KindOf(hwnd) == BS_USERBUTTON) Notify(hwnd, pushed ? BN_HILITE : BN_UNHILITE);
}

LRESULT ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    unsigned kind = KindOf(hwnd);
    LRESULT fontResult;
    if (FontMessage(hwnd, msg, wParam, lParam, &fontResult)) return fontResult;
    switch (msg) {
    case WM_CREATE:
        States()[hwnd] = ButtonState{};
        return 0;
    case WM_NCDESTROY:
        States().erase(hwnd);
        ForgetNotifyTarget(hwnd);
        break;
    case WM_GETDLGCODE:
        switch (kind) {
        case BS_PUSHBUTTON:
        case BS_USERBUTTON:
        case BS_OWNERDRAW: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
        case BS_GROUPBOX: return DLGC_STATIC;
        default: return DLGC_BUTTON;
        }
    case WM_NCHITTEST:
        // A group box lets clicks through to the controls it frames.
        if (kind == BS_GROUPBOX) return HTTRANSPARENT;
        break;
    case WM_ERASEBKGND:
        // Claims the background as erased, because Paint fills the whole client area itself, or
        // leaves it to the owner of an owner-drawn button.
        return 1;
    case WM_PAINT:
        PaintWith(hwnd, Paint);
        return 0;
    case WM_SETTEXT: {
        LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
        Redraw(hwnd);
        return r;
    }
    case WM_ENABLE:
        Redraw(hwnd);
        return 0;
    case BM_GETCHECK:
        return IsCheckKind(kind) || IsRadioKind(kind) ? States()[hwnd].check : 0;
    case BM_SETCHECK: {
        if (!IsCheckKind(kind) && !IsRadioKind(kind)) return 0;
        int v = (int)wParam;
        // Values above 2 become 1, and so does 2 on a button without a third state.
        if (v > 2 || (v == 2 && kind != BS_3STATE && kind != BS_AUTO3STATE)) v = 1;
        ButtonState& s = States()[hwnd];
        if (s.check != v) {
            s.check = v;
            Redraw(hwnd);
        }
        // A checked radio button is reached by Tab; the others of its group are not.
        if (IsRadioKind(kind)) {
            DWORD style = GetWindowLong(hwnd, GWL_STYLE);
            SetWindowLong(hwnd, GWL_STYLE, v ? (style | WS_TABSTOP) : (style & ~(DWORD)WS_TABSTOP));
        }
        return 0;
    }
    case BM_GETSTATE: {
        ButtonState& s = States()[hwnd];
        return s.check | (s.pushed ? BST_PUSHED : 0) | (s.focus ? BST_FOCUS : 0);
    }
    case BM_SETSTATE:
        SetPushed(hwnd, wParam != 0);
        return 0;
    case BM_SETSTYLE: {
        DWORD style = GetWindowLong(hwnd, GWL_STYLE);
        // Replaces the kind alone; the other style bits and the stored check state stay as they
        // are.
        SetWindowLong(hwnd, GWL_STYLE, (style & ~0x0FUL) | (wParam & 0x0F));
        if (LOWORD(lParam)) Redraw(hwnd);
        return 0;
    }
    case WM_SETFOCUS:
        States()[hwnd].focus = true;
        if (kind == BS_OWNERDRAW) {
            HDC dc = GetDC(hwnd);
            DrawOwner(hwnd, dc, ODA_FOCUS);
            ReleaseDC(hwnd, dc);
        } else {
            Redraw(hwnd);
        }
        return 0;
    case WM_KILLFOCUS: {
        // Losing the focus abandons a press in progress. With tracking and spaceDown cleared, the
        // later mouse or key release no longer counts as a click.
        ButtonState& s = States()[hwnd];
        s.focus = false;
        s.spaceDown = false;
        if (s.tracking) {
            s.tracking = false;
            ReleaseCapture();
        }
        SetPushed(hwnd, false);
        Redraw(hwnd);
        return 0;
    }
    case WM_LBUTTONDBLCLK:
        // These kinds report the double click and start no tracking, so the release after it is
        // ignored. Other kinds treat it as an ordinary press, which makes two quick clicks count
        // as two.
        if (kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON || kind == BS_OWNERDRAW || kind == BS_USERBUTTON) {
            Notify(hwnd, BN_DOUBLECLICKED);
            return 0;
        }
        [[fallthrough]];
    case WM_LBUTTONDOWN:
        if (kind == BS_GROUPBOX) return 0;
        States()[hwnd].tracking = true;
        SetCapture(hwnd);
        if (GetFocus() != hwnd) SetFocus(hwnd);
        SetPushed(hwnd, true);
        return 0;
    case WM_MOUSEMOVE:
        if (States()[hwnd].tracking) {
            RECT r;
            GetClientRect(hwnd, &r);
            // While the capture is held, the button pops up when the mouse leaves it and goes down
            // again when it returns.
            SetPushed(hwnd, PtInRect(&r, MAKEPOINT(lParam)));
        }
        return 0;
    case WM_LBUTTONUP: {
        ButtonState& s = States()[hwnd];
        if (!s.tracking) return 0;
        s.tracking = false;
        ReleaseCapture();
        RECT r;
        GetClientRect(hwnd, &r);
        bool inside = PtInRect(&r, MAKEPOINT(lParam));
        // The button is shown released before the parent hears of the click. Click stays the last
        // step because the parent's handler may destroy the window, and the record with it.
        SetPushed(hwnd, false);
        if (inside) Click(hwnd);
        return 0;
    }
    case WM_KEYDOWN:
        if (wParam == VK_SPACE && kind != BS_GROUPBOX) {
            States()[hwnd].spaceDown = true;
            SetPushed(hwnd, true);
            return 0;
        }
        break;
    case WM_KEYUP:
        // The flag makes sure the key was also pressed here; a space bar that went down in another
        // window does not click this one on its release.
        if (wParam == VK_SPACE && States()[hwnd].spaceDown) {
            States()[hwnd].spaceDown = false;
            SetPushed(hwnd, false);
            Click(hwnd);
            return 0;
        }
        break;
    case WM_CHAR:
        // The key messages have already dealt with the space bar, so its character is swallowed.
        if (wParam == ' ') return 0;
        break;
    default:
        break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

// Has to run before the first window of the class is created.
void RegisterButtonClass() { RegisterControl("BUTTON", ButtonProc, IDC_ARROW); }

}  // namespace plat::dlg
