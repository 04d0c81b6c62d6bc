// The dialog manager: dialogs made from templates (resources or built in
// memory), modal and modeless, the dialog class and DefDlgProc, and the
// calls on dialog items.
//
// A dialog is a window of the class "#32770" (or the template's class) with
// DLGWINDOWEXTRA bytes: DWL_MSGRESULT at 0, DWL_USER at 8, the procedure at
// DWL_DLGPROC.  What else a dialog needs (its font and base units, the
// control that had the focus, the end flag and result of a modal run) is kept
// here in a record per dialog, dropped at WM_NCDESTROY.
//
// Dialog units: x units are a quarter of the dialog font's average character
// width, y units an eighth of its height.  A template's size is the client
// area; a popup dialog is placed relative to its owner's client area unless
// DS_ABSALIGN makes the position a screen position.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "backend/backend.h"
#include "user/dialogctl.h"
#include "user/dialogtemplate.h"
#include "user/resources.h"
#include "user/wm.h"

namespace plat::dlg {

namespace {

constexpr const char* dialogClass = "#32770";
constexpr size_t indirectLimit = 65536;   // a template built in memory is read at most this far

struct DialogState {
    HFONT font = 0;
    bool ownFont = false;
    int baseX = 8, baseY = 16;    // pixels per 4 x units, per 8 y units
    HWND focusSave = 0;
    int defId = 0;                // DM_SETDEFID; 0 for none
    bool modal = false;
    bool ended = false;
    int result = 0;
};

std::map<HWND, DialogState>& States()
{
    static std::map<HWND, DialogState> states;
    return states;
}

DialogState* StateOf(HWND dialog)
{
    auto it = States().find(dialog);
    return it == States().end() ? nullptr : &it->second;
}

// The base units of a font: its average character width and its height.
void BaseUnitsOf(HFONT font, int* x, int* y)
{
    *x = 8;
    *y = 16;
    HDC dc = CreateCompatibleDC(0);
    if (!dc) return;
    HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(SYSTEM_FONT));
    TEXTMETRIC tm{};
    if (GetTextMetrics(dc, &tm) && tm.tmHeight > 0) {
        // The average of the 52 letters, as the original platform measures it.
        SIZE s{};
        if (GetTextExtentPoint(dc, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &s) && s.cx > 0)
            *x = (s.cx / 26 + 1) / 2;
        else if (tm.tmAveCharWidth > 0)
            *x = tm.tmAveCharWidth;
        *y = tm.tmHeight;
    }
    SelectObject(dc, old);
    DeleteDC(dc);
}

HWND TopLevelOwner(HWND owner)
{
    while (owner && (GetWindowLong(owner, GWL_STYLE) & WS_CHILD)) owner = GetParent(owner);
    return owner;
}

bool IsPushButton(HWND w)
{
    LRESULT code = SendMessage(w, WM_GETDLGCODE, 0, 0);
    return (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

// Makes the default push button follow the focus: a focused push button is
// the default while it has the focus; otherwise the dialog's default id is.
void UpdateDefaultButton(HWND dialog, HWND focus)
{
    LRESULT def = SendMessage(dialog, DM_GETDEFID, 0, 0);
    int defId = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
    bool focusIsPush = focus && IsChild(dialog, focus) && IsPushButton(focus);
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (!IsPushButton(c)) continue;
        bool shouldBeDefault = focusIsPush ? c == focus : GetDlgCtrlID(c) == defId;
        bool isDefault = (SendMessage(c, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) != 0;
        if (shouldBeDefault != isDefault)
            SendMessage(c, BM_SETSTYLE, shouldBeDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
    }
}

// A child dialog inside a dialog (a settings page in its host): its controls
// take part in the host's tab order and mnemonics in its place.
bool IsChildDialog(HWND w)
{
    return StateOf(w) && (GetWindowLong(w, GWL_STYLE) & WS_CHILD);
}

void FocusControl(HWND dialog, HWND control)
{
    if (!control) return;
    SetFocus(control);
    if (SendMessage(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessage(control, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
    UpdateDefaultButton(dialog, control);
    HWND parent = GetParent(control);
    if (parent != dialog && IsChildDialog(parent)) UpdateDefaultButton(parent, control);
}

// A control the keyboard may reach: its own style says visible and enabled
// (the dialog itself may not be shown yet during WM_INITDIALOG).
bool Usable(HWND w)
{
    DWORD style = (DWORD)GetWindowLong(w, GWL_STYLE);
    return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

// The dialog's items in tab order, the items of visible and enabled child
// dialogs in place of the child dialog itself.
void FlatItems(HWND dialog, std::vector<HWND>& out, int depth = 0)
{
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (depth < 8 && IsChildDialog(c)) {
            if (Usable(c)) FlatItems(c, out, depth + 1);
        } else {
            out.push_back(c);
        }
    }
}

// The index in items of control or of the item that holds it; -1 for none.
int ItemIndex(const std::vector<HWND>& items, HWND control)
{
    if (!control) return -1;
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i] == control || IsChild(items[i], control)) return (int)i;
    return -1;
}

HWND FirstTabItem(HWND dialog)
{
    std::vector<HWND> items;
    FlatItems(dialog, items);
    for (HWND c : items)
        if ((GetWindowLong(c, GWL_STYLE) & WS_TABSTOP) && Usable(c)) return c;
    return 0;
}

// Clicks a button as the keyboard does: push buttons send their command;
// check boxes and radio buttons are clicked.
void PressButton(HWND dialog, HWND button)
{
    LRESULT code = SendMessage(button, WM_GETDLGCODE, 0, 0);
    if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
        HWND owner = GetParent(button) ? GetParent(button) : dialog;   // a child dialog's own button
        SendMessage(owner, WM_COMMAND, (WPARAM)GetDlgCtrlID(button), MAKELPARAM(button, BN_CLICKED));
    } else if (code & DLGC_BUTTON) {
        SendMessage(button, WM_LBUTTONDOWN, MK_LBUTTON, 0);
        SendMessage(button, WM_LBUTTONUP, 0, 0);
    }
}

// A mnemonic typed in the dialog: the next control after the focus whose
// text has it.  A static label hands the focus on to the next tab item.
bool DoMnemonic(HWND dialog, unsigned char ch)
{
    ch = (unsigned char)std::tolower(ch);
    std::vector<HWND> items;
    FlatItems(dialog, items);
    if (items.empty()) return false;
    int n = (int)items.size();
    int start = ItemIndex(items, GetFocus());
    for (int k = 1; k <= n; ++k) {
        HWND c = items[(size_t)(((start < 0 ? -1 : start) + k) % n)];
        char text[256];
        LRESULT code = SendMessage(c, WM_GETDLGCODE, 0, 0);
        DWORD style = GetWindowLong(c, GWL_STYLE);
        bool label = (code & DLGC_STATIC) && !(style & SS_NOPREFIX);
        if (!(label || (code & DLGC_BUTTON)) || !Usable(c)) continue;
        GetWindowText(c, text, sizeof text);
        if (Mnemonic(text) != ch) continue;
        if ((code & DLGC_STATIC) || (style & 0x0F) == BS_GROUPBOX) {
            // A label or group box hands the focus on to the next tab item.
            HWND next = GetNextDlgTabItem(dialog, c, FALSE);
            if (next) FocusControl(dialog, next);
        } else {
            FocusControl(dialog, c);
            PressButton(dialog, c);
        }
        return true;
    }
    return false;
}

LRESULT DialogWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) { return DefDlgProc(hwnd, msg, wParam, lParam); }

}  // namespace

void RegisterDialogClass()
{
    WNDCLASS wc{};
    wc.style = CS_GLOBALCLASS | CS_SAVEBITS | CS_DBLCLKS;
    wc.lpfnWndProc = DialogWndProc;
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.lpszClassName = dialogClass;
    wm::RegisterSystemClass(&wc);
}

// Creates the dialog of a template; 0 when the template or a control fails.
HWND CreateFromTemplate(HINSTANCE instance, const void* data, size_t size, HWND owner, DLGPROC proc,
                        LPARAM param, bool modal)
{
    DialogTemplate t;
    if (!ParseDialogTemplate(data, size, &t)) return 0;

    DialogState state;
    state.modal = modal;
    if (t.pointSize >= 0) {
        HDC screen = GetDC(0);
        int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
        if (screen) ReleaseDC(0, screen);
        if (dpi <= 0) dpi = 96;
        state.font = CreateFont(-(t.pointSize * dpi + 36) / 72, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0,
                                0, t.faceName.c_str());
        state.ownFont = state.font != 0;
    }
    BaseUnitsOf(state.font, &state.baseX, &state.baseY);
    auto px = [&](int units) { return units * state.baseX / 4; };
    auto py = [&](int units) { return units * state.baseY / 8; };

    DWORD style = t.style & ~(DWORD)(WS_VISIBLE | DS_SETFONT);
    bool child = (style & WS_CHILD) != 0;
    RECT r{0, 0, px(t.cx), py(t.cy)};
    AdjustWindowRect(&r, style, !t.menu.empty() || t.menuIsId);
    int x = px(t.x), y = py(t.y);
    if (!child && owner && !(t.style & DS_ABSALIGN)) {
        POINT p{x, y};
        ClientToScreen(owner, &p);
        x = p.x;
        y = p.y;
    }
    x += r.left;
    y += r.top;
    HMENU menu = 0;
    if (t.menuIsId) menu = LoadMenu(instance, MAKEINTRESOURCE(t.menuId));
    else if (!t.menu.empty()) menu = LoadMenu(instance, t.menu.c_str());

    const char* cls = t.className.empty() ? dialogClass : t.className.c_str();
    HWND dialog = CreateWindowEx(t.style & DS_MODALFRAME ? WS_EX_DLGMODALFRAME : 0, cls, t.caption.c_str(), style, x, y,
                                 r.right - r.left, r.bottom - r.top, owner, menu, instance, nullptr);
    if (!dialog) {
        if (state.ownFont) DeleteObject(state.font);
        return 0;
    }
    States()[dialog] = state;
    SetWindowLongPtr(dialog, DWL_DLGPROC, (LONG_PTR)proc);
    if (state.font) SendMessage(dialog, WM_SETFONT, (WPARAM)state.font, FALSE);

    for (const DialogItem& item : t.items) {
        std::string text = item.text;
        if (item.textIsId) text = "#" + std::to_string(item.textId);
        const void* create = item.data.empty() ? nullptr : item.data.data();
        HWND c = CreateWindowEx(WS_EX_NOPARENTNOTIFY, item.className.c_str(), text.c_str(), item.style, px(item.x), py(item.y),
                                px(item.cx), py(item.cy), dialog, (HMENU)item.id, instance, const_cast<void*>(create));
        if (!c) {
            DestroyWindow(dialog);
            return 0;
        }
        if (DialogState* s = StateOf(dialog); s && s->font) SendMessage(c, WM_SETFONT, (WPARAM)s->font, FALSE);
    }

    // The default button of the template becomes the dialog's default id.
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (SendMessage(c, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) {
            SendMessage(dialog, DM_SETDEFID, (WPARAM)GetDlgCtrlID(c), 0);
            break;
        }
    }

    HWND first = FirstTabItem(dialog);
    if (SendMessage(dialog, WM_INITDIALOG, (WPARAM)first, param) && IsWindow(dialog)) {
        HWND focus = first ? first : 0;
        if (focus && IsWindow(focus)) FocusControl(dialog, focus);
    }
    if (!IsWindow(dialog)) return 0;
    if (t.style & WS_VISIBLE) ShowWindow(dialog, SW_SHOWNORMAL);
    return dialog;
}

int RunModal(HWND dialog, HWND owner, int filter)
{
    bool ownerWasEnabled = owner && IsWindowEnabled(owner);
    if (ownerWasEnabled) EnableWindow(owner, FALSE);
    ShowWindow(dialog, SW_SHOWNORMAL);
    UpdateWindow(dialog);
    HWND sysModalBefore = 0;
    bool sysModal = (GetWindowLong(dialog, GWL_STYLE) & DS_SYSMODAL) != 0;
    if (sysModal) sysModalBefore = SetSysModalWindow(dialog);
    wm::ModalEnter();
    MSG msg;
    for (;;) {
        DialogState* s = StateOf(dialog);
        if (!s || s->ended || !IsWindow(dialog)) break;
        if (!PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE) && owner && !(GetWindowLong(dialog, GWL_STYLE) & DS_NOIDLEMSG))
            SendMessage(owner, WM_ENTERIDLE, (WPARAM)filter, (LPARAM)dialog);
        bool cancelled = false;
        if (!wm::ModalGetMessage(&msg, &cancelled)) {
            if (!cancelled) break;   // WM_QUIT: posted again for the outer loop
            // Nobody will answer: cancel as Esc would, and end for sure.
            HWND cancel = GetDlgItem(dialog, IDCANCEL);
            SendMessage(dialog, WM_COMMAND, IDCANCEL, MAKELPARAM(cancel, BN_CLICKED));
            if ((s = StateOf(dialog)) && !s->ended) EndDialog(dialog, IDCANCEL);
            continue;
        }
        if (CallMsgFilter(&msg, filter)) continue;
        if (!IsDialogMessage(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    wm::ModalLeave();
    if (sysModal) SetSysModalWindow(IsWindow(sysModalBefore) ? sysModalBefore : 0);
    DialogState* s = StateOf(dialog);
    int result = s ? s->result : -1;
    if (s && !s->ended) result = -1;
    // The owner comes back before the dialog goes, so activation returns to it.
    if (ownerWasEnabled) EnableWindow(owner, TRUE);
    if (IsWindow(dialog)) {
        // EndDialog hid it; activation goes back to the owner either way.
        SetWindowPos(dialog, 0, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        HWND active = GetActiveWindow();
        if (owner && IsWindow(owner) && (active == dialog || active == 0)) SetActiveWindow(owner);
        DestroyWindow(dialog);
    } else if (owner && IsWindow(owner)) {
        SetActiveWindow(owner);
    }
    // The window system's keyboard focus went with the dialog's window: it
    // comes back to the owner, else keys go nowhere until the owner is clicked.
    if (owner && IsWindow(owner) && GetActiveWindow() == owner && plat::CurrentBackend()->raiseTopLevel)
        plat::CurrentBackend()->raiseTopLevel(owner);
    return result;
}

int RunTemplateModal(HINSTANCE instance, const void* data, size_t size, HWND owner, DLGPROC proc, LPARAM param, int filter)
{
    owner = TopLevelOwner(owner);
    HWND dialog = CreateFromTemplate(instance, data, size, owner, proc, param, true);
    if (!dialog) return -1;
    return RunModal(dialog, owner, filter);
}

bool ModalTemplate(HINSTANCE instance, LPCSTR name, const void** data, size_t* size)
{
    const ResourceEntry* e = FindResourceEntry(instance, name, 5);
    if (!e) return false;
    *data = e->data;
    *size = e->size;
    return true;
}

}  // namespace plat::dlg

using namespace plat::dlg;

int DialogBoxIndirectParam(HINSTANCE instance, const void* dialogTemplate, HWND owner, DLGPROC proc, LPARAM param)
{
    return RunTemplateModal(instance, dialogTemplate, indirectLimit, owner, proc, param, MSGF_DIALOGBOX);
}

int DialogBoxParam(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param)
{
    const void* data;
    size_t size;
    if (!ModalTemplate(instance, name, &data, &size)) return -1;
    return RunTemplateModal(instance, data, size, owner, proc, param, MSGF_DIALOGBOX);
}

int DialogBox(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc)
{
    return DialogBoxParam(instance, name, owner, proc, 0);
}

HWND CreateDialogParam(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param)
{
    const void* data;
    size_t size;
    if (!ModalTemplate(instance, name, &data, &size)) return 0;
    return CreateFromTemplate(instance, data, size, owner, proc, param, false);
}

HWND CreateDialog(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc)
{
    return CreateDialogParam(instance, name, owner, proc, 0);
}

HWND CreateDialogIndirectParam(HINSTANCE instance, const void* dialogTemplate, HWND owner, DLGPROC proc, LPARAM param)
{
    return CreateFromTemplate(instance, dialogTemplate, indirectLimit, owner, proc, param, false);
}

HWND CreateDialogIndirect(HINSTANCE instance, const void* dialogTemplate, HWND owner, DLGPROC proc)
{
    return CreateDialogIndirectParam(instance, dialogTemplate, owner, proc, 0);
}

void EndDialog(HWND dialog, int result)
{
    DialogState* s = StateOf(dialog);
    if (!s) return;
    s->ended = true;
    s->result = result;
    if (s->modal) SetWindowPos(dialog, 0, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT DefDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
    DLGPROC proc = (DLGPROC)GetWindowLongPtr(dialog, DWL_DLGPROC);
    if (proc) {
        SetWindowLong(dialog, DWL_MSGRESULT, 0);
        BOOL handled = proc(dialog, msg, wParam, lParam);
        if (!IsWindow(dialog)) return handled;
        if (handled) {
            switch (msg) {
            case WM_CTLCOLOR:
            case WM_COMPAREITEM:
            case WM_VKEYTOITEM:
            case WM_CHARTOITEM:
            case WM_QUERYDRAGICON:
            case WM_INITDIALOG:
                return handled;
            default:
                return GetWindowLong(dialog, DWL_MSGRESULT);
            }
        }
        // A procedure that answered WM_CTLCOLOR with 0 leaves the colours to us.
    }
    DialogState* s = StateOf(dialog);
    switch (msg) {
    case WM_ERASEBKGND: {
        HDC dc = (HDC)wParam;
        RECT r;
        GetClientRect(dialog, &r);
        HBRUSH b = (HBRUSH)SendMessage(dialog, WM_CTLCOLOR, wParam, MAKELPARAM(dialog, CTLCOLOR_DLG));
        if (!b) b = plat::wm::SysColorBrush(COLOR_WINDOW);
        FillRect(dc, &r, b);
        return 1;
    }
    case WM_CTLCOLOR:
        return (LRESULT)DefaultControlColor((HDC)wParam, HIWORD(lParam));
    case WM_ACTIVATE:
        if (s && LOWORD(wParam) == WA_INACTIVE) {
            HWND f = GetFocus();
            if (f && IsChild(dialog, f)) s->focusSave = f;
        } else if (s) {
            HWND f = (s->focusSave && IsWindow(s->focusSave) && IsChild(dialog, s->focusSave)) ? s->focusSave : FirstTabItem(dialog);
            if (f) SetFocus(f);
        }
        return 0;
    case WM_SETFOCUS: {
        HWND f = (s && s->focusSave && IsWindow(s->focusSave) && IsChild(dialog, s->focusSave)) ? s->focusSave : FirstTabItem(dialog);
        if (f) SetFocus(f);
        return 0;
    }
    case WM_CLOSE: {
        HWND cancel = GetDlgItem(dialog, IDCANCEL);
        if (cancel && !IsWindowEnabled(cancel)) {
            MessageBeep(0);
            return 0;
        }
        PostMessage(dialog, WM_COMMAND, IDCANCEL, MAKELPARAM(cancel, BN_CLICKED));
        return 0;
    }
    case WM_NEXTDLGCTL: {
        HWND target;
        if (LOWORD(lParam)) target = (HWND)wParam;
        else target = GetNextDlgTabItem(dialog, GetFocus(), wParam != 0);
        if (target) FocusControl(dialog, target);
        return 0;
    }
    case DM_GETDEFID:
        return s && s->defId ? MAKELRESULT(s->defId, DC_HASDEFID) : 0;
    case DM_SETDEFID: {
        if (!s) return FALSE;
        int old = s->defId;
        s->defId = (int)wParam;
        for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            if (!IsPushButton(c)) continue;
            int id = GetDlgCtrlID(c);
            if (id == (int)wParam) SendMessage(c, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
            else if (id == old) SendMessage(c, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
        }
        return TRUE;
    }
    case WM_GETFONT:
        return s ? (LRESULT)s->font : 0;
    case WM_SETFONT:
        if (s) {
            if (s->ownFont && s->font && s->font != (HFONT)wParam) DeleteObject(s->font);
            if (s->font != (HFONT)wParam) s->ownFont = false;
            s->font = (HFONT)wParam;
        }
        return 0;
    case WM_NCDESTROY:
        if (s) {
            if (s->ownFont && s->font) DeleteObject(s->font);
            States().erase(dialog);
        }
        break;
    default:
        break;
    }
    return DefWindowProc(dialog, msg, wParam, lParam);
}

BOOL IsDialogMessage(HWND dialog, LPMSG msg)
{
    if (!msg || !IsWindow(dialog)) return FALSE;
    if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
    // Only keys and characters are the dialog's to steer; the rest is dispatched.
    bool key = msg->message == WM_KEYDOWN || msg->message == WM_CHAR || msg->message == WM_SYSCHAR;
    LRESULT code = key ? SendMessage(msg->hwnd, WM_GETDLGCODE, 0, (LPARAM)msg) : 0;
    if (code & DLGC_WANTMESSAGE) {
        TranslateMessage(msg);
        DispatchMessage(msg);
        return TRUE;
    }
    switch (msg->message) {
    case WM_KEYDOWN:
        switch (msg->wParam) {
        case VK_TAB:
            if (code & DLGC_WANTTAB) break;
            // Ctrl+Tab puts a tab into a multi-line field.
            if (GetKeyState(VK_CONTROL) < 0 && (GetWindowLong(msg->hwnd, GWL_STYLE) & ES_MULTILINE) && (code & DLGC_HASSETSEL))
                break;
            {
                HWND next = GetNextDlgTabItem(dialog, GetFocus(), GetKeyState(VK_SHIFT) < 0);
                if (next) FocusControl(dialog, next);
            }
            return TRUE;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
            if (code & DLGC_WANTARROWS) break;
            {
                HWND focus = GetFocus();
                HWND next = GetNextDlgGroupItem(dialog, focus, msg->wParam == VK_LEFT || msg->wParam == VK_UP);
                if (next && next != focus) {
                    bool radio = (SendMessage(next, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) != 0;
                    FocusControl(dialog, next);
                    if (radio) PressButton(dialog, next);
                }
            }
            return TRUE;
        case VK_RETURN: {
            if (code & DLGC_WANTALLKEYS) break;
            // Ctrl+Enter breaks the line in a multi-line field.
            if (GetKeyState(VK_CONTROL) < 0 && (GetWindowLong(msg->hwnd, GWL_STYLE) & ES_MULTILINE) &&
                (code & DLGC_HASSETSEL))
                break;
            HWND focus = GetFocus();
            int id;
            HWND button;
            HWND target = dialog;
            if (focus && IsChild(dialog, focus) && IsPushButton(focus)) {
                id = GetDlgCtrlID(focus);
                button = focus;
                target = GetParent(focus);   // a child dialog's button commands its own dialog
            } else {
                LRESULT def = SendMessage(dialog, DM_GETDEFID, 0, 0);
                id = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
                button = GetDlgItem(dialog, id);
            }
            if (button && !IsWindowEnabled(button)) MessageBeep(0);
            else SendMessage(target, WM_COMMAND, (WPARAM)id, MAKELPARAM(button, BN_CLICKED));
            return TRUE;
        }
        case VK_ESCAPE: {
            if (code & DLGC_WANTALLKEYS) break;
            HWND cancel = GetDlgItem(dialog, IDCANCEL);
            if (cancel && !IsWindowEnabled(cancel)) MessageBeep(0);
            else SendMessage(dialog, WM_COMMAND, IDCANCEL, MAKELPARAM(cancel, BN_CLICKED));
            return TRUE;
        }
        default:
            break;
        }
        break;
    case WM_CHAR:
        if (code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS)) break;
        if (msg->wParam >= 0x20 && msg->wParam < 0x80 && DoMnemonic(dialog, (unsigned char)msg->wParam)) return TRUE;
        break;
    case WM_SYSCHAR:
        if (DoMnemonic(dialog, (unsigned char)msg->wParam)) return TRUE;
        MessageBeep(0);
        return TRUE;
    default:
        break;
    }
    TranslateMessage(msg);
    DispatchMessage(msg);
    return TRUE;
}

BOOL MapDialogRect(HWND dialog, LPRECT rect)
{
    DialogState* s = StateOf(dialog);
    if (!s || !rect) return FALSE;
    rect->left = rect->left * s->baseX / 4;
    rect->right = rect->right * s->baseX / 4;
    rect->top = rect->top * s->baseY / 8;
    rect->bottom = rect->bottom * s->baseY / 8;
    return TRUE;
}

DWORD GetDialogBaseUnits()
{
    static int x = 0, y = 0;
    if (x == 0) BaseUnitsOf(0, &x, &y);
    return (DWORD)MAKELONG(x, y);
}

HWND GetDlgItem(HWND dialog, int id)
{
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (GetDlgCtrlID(c) == (int)(WORD)id) return c;
    }
    return 0;
}

int GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size)
{
    HWND c = GetDlgItem(dialog, id);
    if (!c) {
        if (buffer && size > 0) buffer[0] = '\0';
        return 0;
    }
    return GetWindowText(c, buffer, size);
}

void SetDlgItemText(HWND dialog, int id, LPCSTR text)
{
    if (HWND c = GetDlgItem(dialog, id)) SetWindowText(c, text);
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned)
{
    char buf[64];
    if (translated) *translated = FALSE;
    if (!GetDlgItem(dialog, id)) return 0;
    GetDlgItemText(dialog, id, buf, sizeof buf);
    const char* p = buf;
    while (*p == ' ') ++p;
    bool negative = false;
    if (isSigned && *p == '-') { negative = true; ++p; }
    if (*p < '0' || *p > '9') return 0;
    unsigned long v = 0;
    while (*p >= '0' && *p <= '9') {
        v = v * 10 + (unsigned long)(*p - '0');
        if (v > (isSigned ? 32767ul + (negative ? 1 : 0) : 65535ul)) return 0;   // 16-bit, as the original
        ++p;
    }
    while (*p == ' ') ++p;
    if (*p) return 0;
    if (translated) *translated = TRUE;
    return negative ? (UINT)(-(long)v) : (UINT)v;
}

void SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned)
{
    char buf[32];
    if (isSigned) std::snprintf(buf, sizeof buf, "%d", (int)(int16_t)value);
    else std::snprintf(buf, sizeof buf, "%u", (unsigned)(uint16_t)value);
    SetDlgItemText(dialog, id, buf);
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND c = GetDlgItem(dialog, id);
    return c ? SendMessage(c, message, wParam, lParam) : 0;
}

void CheckDlgButton(HWND dialog, int id, UINT check) { SendDlgItemMessage(dialog, id, BM_SETCHECK, check, 0); }

UINT IsDlgButtonChecked(HWND dialog, int id)
{
    HWND c = GetDlgItem(dialog, id);
    return c ? (UINT)SendMessage(c, BM_GETCHECK, 0, 0) : 0;
}

void CheckRadioButton(HWND dialog, int first, int last, int check)
{
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        int id = GetDlgCtrlID(c);
        if (id >= first && id <= last) SendMessage(c, BM_SETCHECK, id == check, 0);
    }
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous)
{
    std::vector<HWND> items;
    FlatItems(dialog, items);
    if (items.empty()) return 0;
    int n = (int)items.size();
    int at = ItemIndex(items, control);
    int start = at < 0 ? 0 : at;
    for (int k = 1; k <= n; ++k) {
        HWND c = items[(size_t)((start + (previous ? n - k : k)) % n)];
        if ((GetWindowLong(c, GWL_STYLE) & WS_TABSTOP) && Usable(c)) return c;
    }
    return at < 0 ? 0 : items[(size_t)at];
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous)
{
    // A group lies among the controls of one dialog, a child dialog's own.
    while (control && GetParent(control) != dialog && !IsChildDialog(GetParent(control))) control = GetParent(control);
    if (!control) return 0;
    HWND first = GetWindow(dialog, GW_CHILD);
    // The group starts at the nearest WS_GROUP item at or before the control
    // and runs up to the next WS_GROUP item.
    HWND groupStart = control;
    while (!(GetWindowLong(groupStart, GWL_STYLE) & WS_GROUP)) {
        HWND p = GetWindow(groupStart, GW_HWNDPREV);
        if (!p) break;
        groupStart = p;
    }
    auto nextInGroup = [&](HWND c) -> HWND {
        HWND n = GetWindow(c, GW_HWNDNEXT);
        if (!n || (GetWindowLong(n, GWL_STYLE) & WS_GROUP)) return groupStart;
        return n;
    };
    auto prevInGroup = [&](HWND c) -> HWND {
        if (c == groupStart) {
            HWND last = c;
            for (HWND n = nextInGroup(c); n != groupStart; n = nextInGroup(n)) last = n;
            return last;
        }
        return GetWindow(c, GW_HWNDPREV);
    };
    (void)first;
    HWND c = control;
    for (int guard = 0; guard < 4096; ++guard) {
        c = previous ? prevInGroup(c) : nextInGroup(c);
        if (c == control) break;
        if (Usable(c)) return c;
    }
    return control;
}
