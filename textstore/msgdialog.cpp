// Dialog 262, the program's own message dialog: the caption and text of
// the running message, the buttons its flags ask for placed in one row,
// and a text control ("ExStatic") that scrolls but never keeps the focus.
#include "textstore/msgdialog.h"

#include "plat/kernel.h"
#include "shell/services.h"
#include "textstore/dialogrun.h"
#include "textstore/errorlog.h"
#include "textstore/filepath.h"
#include "textstore/msgbox.h"
#include "textstore/trace.h"
#include "win.h"

[[maybe_unused]] static const char Version[] = "@(#)msgdialog.cpp version=1";


static MessageDialogState State{"", "", 0, 0};
static HBRUSH TextBrush = 0;
static WNDPROC EditProc = nullptr;

void SetMessageDialogState(const MessageDialogState& state) { State = state; }
MessageDialogState GetMessageDialogState() { return State; }

int RunMessageDialogTemplate(HWND owner)
{
    return RunDialog(MessageDialogProc, MESSAGE_DIALOG, owner);
}

static void PlaceButtons(HWND dialog)
{
    int ids[5];
    int count = MessageDialogButtons(State.Flags, ids);
    HWND place = GetDlgItem(dialog, IDC_MESSAGE_PLACE);
    RECT r{};
    GetWindowRect(place, &r);
    POINT topLeft{r.left, r.top};
    ScreenToClient(dialog, &topLeft);
    int unit = 8;
    GetFontCharSize(dialog, 0, HFONT(GetStockObject(SYSTEM_FIXED_FONT)), &unit, nullptr);
    if (unit <= 0) unit = 8;
    int widths[5];
    for (int i = 0; i < count; i++) {
        RECT b{};
        GetWindowRect(GetDlgItem(dialog, ids[i]), &b);
        widths[i] = b.right - b.left;
    }
    int xs[5];
    MessageDialogLayout(count, unit, topLeft.x, widths, xs);
    for (int i = 0; i < count; i++)
        SetWindowPos(GetDlgItem(dialog, ids[i]), 0, xs[i], topLeft.y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
}

// The text's scroll bar is there only when the text is longer than the
// field shows; without it the rows are wider, so the text still fits.
static void FitTextScrollBar(HWND text)
{
    RECT r{};
    SendMessage(text, EM_GETRECT, 0, LPARAM(&r));
    HDC dc = GetDC(text);
    HFONT font = HFONT(SendMessage(text, WM_GETFONT, 0, 0));
    HGDIOBJ old = font ? SelectObject(dc, font) : HGDIOBJ(0);
    TEXTMETRIC tm{};
    const bool measured = GetTextMetrics(dc, &tm) && tm.tmHeight > 0;
    if (old) SelectObject(dc, old);
    ReleaseDC(text, dc);
    const LRESULT lines = SendMessage(text, EM_GETLINECOUNT, 0, 0);
    if (measured && lines * tm.tmHeight <= r.bottom - r.top) ShowScrollBar(text, SB_VERT, FALSE);
}

BOOL MessageDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        SetWindowText(dialog, State.Caption);
        if (State.Flags & MD_ICON)
            SendDlgItemMessage(dialog, IDC_MESSAGE_ICON, STM_SETICON,
                               WPARAM(LoadIcon(0, IDI_EXCLAMATION)), 0);
        SetDlgItemText(dialog, IDC_MESSAGE_TEXT, State.Text);
        FitTextScrollBar(GetDlgItem(dialog, IDC_MESSAGE_TEXT));
        PlaceButtons(dialog);
        // The first shown button takes the focus and is the default, so the
        // question is answered by Enter; the text never holds the focus.
        static const int Order[] = {IDYES, IDOK, IDNO, IDCANCEL, IDC_HELP_BUTTON};
        for (int id : Order) {
            HWND button = GetDlgItem(dialog, id);
            if (button && IsWindowVisible(button)) {
                SendMessage(dialog, DM_SETDEFID, WPARAM(id), 0);
                SetFocus(button);
                return FALSE;
            }
        }
        return TRUE;
    case WM_COMMAND: {
        int id = LOWORD(wParam);
        if (id == IDC_HELP_BUTTON) {
            OpenContextHelp(State.Help);
            return TRUE;
        }
        if (MessageDialogEnds(State.Flags, id)) {
            LastDialogResult = uint16_t(id);
            EndDialog(dialog, id);
        }
        return TRUE;
    }
    case WM_CTLCOLOR:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC: {
        HWND control = message == WM_CTLCOLOR ? HWND(LOWORD(lParam)) : HWND(lParam);
        if (GetDlgCtrlID(control) != IDC_MESSAGE_TEXT) return FALSE;
        if (!IsWindows95() && !Ctl3dInUse) return FALSE;
        HDC dc = HDC(wParam);
        if (!TextBrush) TextBrush = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        return BOOL(TextBrush);
    }
    case WM_NCDESTROY:
        if (TextBrush) DeleteObject(TextBrush);
        TextBrush = 0;
        return FALSE;
    }
    return FALSE;
}

LRESULT ExStaticProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SETFOCUS) {
        // Hand the focus straight back: the text can be scrolled and read,
        // never typed into.
        HWND previous = HWND(wParam);
        HWND parent = GetParent(window);
        if (previous && GetParent(previous) == parent) {
            SetFocus(previous);
            SendMessage(parent, WM_EXSTATIC_FOCUS, WPARAM(GetDlgCtrlID(previous)), 0);
        } else {
            // The focus came from outside the dialog (it is being opened or
            // activated): it goes on to the next control, so that keys reach
            // the buttons and never the window behind the dialog.
            HWND next = GetNextDlgTabItem(parent, window, FALSE);
            if (next && next != window) SetFocus(next);
        }
        return 0;
    }
    return EditProc ? CallWindowProc(EditProc, window, message, wParam, lParam) : 0;
}

int RegisterExStaticClass(int onlyFetch)
{
    WNDCLASS wc{};
    if (!GetClassInfo(0, "EDIT", &wc)) {
        LogInternalError(ErrorLogMarker(), 746, nullptr);
        return 0;
    }
    EditProc = wc.lpfnWndProc;
    if (onlyFetch) return 1;
    wc.lpfnWndProc = ExStaticProc;
    wc.hInstance = plat::ProgramInstance();
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.lpszClassName = "ExStatic";
    if (!RegisterClass(&wc)) {
        LogInternalError(ErrorLogMarker(), 759, nullptr);
        return 0;
    }
    return 1;
}
