// The modal dialog runner.  Keeps five slots (procedure, resource number,
// window) for the modal dialogs open one inside the other.  Promise: a
// dialog's slot is taken when it starts and freed when it ends, whatever
// other dialogs of the same procedure are open around it; the Help button
// of every dialog (but 213, 214 and 262) opens the help of its resource
// number.
#include "textstore/dialogrun.h"

#include "plat/kernel.h"
#include "shell/services.h"
#include "textstore/errorlog.h"
#include "textstore/trace.h"

// Runs modal dialogs through one shared procedure and gives dialogs helpers for sizing and fonts.
// RunDialogParam fills a free slot and starts the dialog; DialogDispatchProc ties the new window
// to that slot at WM_INITDIALOG, then finds the slot by window and hands messages to the caller's
// procedure. The slot table is the link between the two, so a slot must be filled before
// DialogBoxParam and cleared after it returns. HandleDialogSizing uses no slots and works on a
// rectangle its caller keeps.
[[maybe_unused]] static const char Version[] = "@(#)dialogrun.cpp version=1";

// A slot is free with Window and Procedure both empty, prepared with only Procedure set, and
// running with both set.
static DialogSlot Slots[DIALOG_SLOTS];
static HFONT FixedFont;

const DialogSlot* GetDialogSlots() { return Slots; }

int RunDialogParam(DLGPROC procedure, int dialogId, HWND owner, LPARAM init) {
    int slot = -1;
    for (int i = 0; i < DIALOG_SLOTS; ++i)
        if (Slots[i].Window == 0 && Slots[i].Procedure == nullptr) {
            slot = i;
            break;
        }
    HINSTANCE instance = plat::ProgramInstance();
    if (slot < 0) {
        // A sixth nested dialog runs without the central handling.
        LogInternalError(Version, 2130, "id=%d", dialogId);
        return DialogBoxParam(instance, MAKEINTRESOURCE(dialogId), owner, procedure, 0);
    }
    // Procedure set with Window still 0 marks the slot as prepared, the state DialogDispatchProc
    // searches for when WM_INITDIALOG arrives.
    Slots[slot].Procedure = procedure;
    Slots[slot].DialogId = uint16_t(dialogId);
    Slots[slot].Window = 0;
    int result = DialogBoxParam(instance, MAKEINTRESOURCE(dialogId), owner, DialogDispatchProc, init);
    // Free this dialog's own slot: another dialog of the same procedure may
    // still be open around it.
    if (Slots[slot].Procedure != procedure) {
        LogInternalError(Version, 2161, "id=%d %d", dialogId, dialogId);
        return result;
    }
    Slots[slot] = DialogSlot{};
    if (slot != 0) DebugPrintf("{{end %d}}", slot);
    return result;
}

int RunDialog(DLGPROC procedure, int dialogId, HWND owner) {
    return RunDialogParam(procedure, dialogId, owner, 0);
}

BOOL DialogDispatchProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    int slot = -1;
    if (message == WM_INITDIALOG) {
        // The slot the runner prepared: the first taken one without a window.
        for (int i = 0; i < DIALOG_SLOTS; ++i)
            if (Slots[i].Window == 0 && Slots[i].Procedure) {
                slot = i;
                break;
            }
        if (slot < 0) {
            LogInternalError(Version, 2030, nullptr);
            return 0;
        }
        // Stored before the procedure sees WM_INITDIALOG, so a dialog opened from inside that
        // handler does not mistake this slot for its own.
        Slots[slot].Window = dialog;
        if (slot != 0) DebugPrintf("{{%d}}", slot);
    } else {
        for (int i = 0; i < DIALOG_SLOTS; ++i)
            if (Slots[i].Window == dialog && dialog) {
                slot = i;
                break;
            }
        // Messages sent before WM_INITDIALOG, such as WM_SETFONT, match no slot yet and are left
        // to the default handling.
        if (slot < 0) return 0;
    }
    const DialogSlot& s = Slots[slot];
    if (message == WM_COMMAND && LOWORD(wParam) == IDC_DIALOG_HELP && s.DialogId != 213 &&
        s.DialogId != 214 && s.DialogId != 262) {
        OpenContextHelp(s.DialogId);
        return 1;
    }
    return s.Procedure(dialog, message, wParam, lParam);
}

// Takes no slot: messages go straight to the given procedure, so the Help button is not answered
// centrally here.
HWND CreateModelessDialog(HINSTANCE, LPCSTR dialogTemplate, HWND owner, DLGPROC procedure,
                          LPARAM init) {
    return CreateDialogParam(plat::ProgramInstance(), dialogTemplate, owner, procedure, init);
}

static void StoreRect(HWND dialog, DialogRect* rect) {
    RECT r;
    GetWindowRect(dialog, &r);
    rect->Left = int16_t(r.left);
    rect->Top = int16_t(r.top);
    rect->Right = int16_t(r.right);
    rect->Bottom = int16_t(r.bottom);
}

LRESULT HandleDialogSizing(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, int listId,
                           DialogRect* rect) {
    switch (message) {
    case WM_INITDIALOG: {
        RECT r;
        GetWindowRect(dialog, &r);
        int height = r.bottom - r.top;
        // Bottom 0 means nothing is remembered yet. Otherwise position and width are restored but
        // the height stays the dialog's own: Top 100 and height 300 give Bottom 400, whatever was
        // stored before.
        if (rect->Bottom != 0) {
            MoveWindow(dialog, rect->Left, rect->Top, rect->Right - rect->Left, height, FALSE);
            rect->Bottom = int16_t(rect->Top + height);
        } else {
            StoreRect(dialog, rect);
            int screen = GetSystemMetrics(SM_CXSCREEN);
            if (r.right - r.left > screen) {
                MoveWindow(dialog, r.left, r.top, screen, height, FALSE);
                StoreRect(dialog, rect);
            }
        }
        return 0;
    }
    case WM_MOVE:
    case WM_NCDESTROY:
        StoreRect(dialog, rect);
        return 0;
    case WM_SIZE: {
        StoreRect(dialog, rect);
        int width = LOWORD(lParam);
        HWND bar = GetDlgItem(dialog, IDC_DIALOG_STATUSBAR);
        if (bar) {
            RECT br;
            GetWindowRect(bar, &br);
            // SWP_NOMOVE makes the zero position ignored; only the width follows the dialog.
            SetWindowPos(bar, 0, 0, 0, width, br.bottom - br.top, SWP_NOMOVE | SWP_NOZORDER);
            InvalidateRect(bar, nullptr, TRUE);
        }
        HWND list = GetDlgItem(dialog, listId);
        if (list) {
            RECT lr;
            GetWindowRect(list, &lr);
            POINT topLeft = {lr.left, lr.top};
            ScreenToClient(dialog, &topLeft);
            // The list keeps its left edge and ends 4 pixels before the client's right edge:
            // client width 500 and left edge 10 give 486.
            SetWindowPos(list, 0, 0, 0, width - topLeft.x - 4, lr.bottom - lr.top,
                         SWP_NOMOVE | SWP_NOZORDER);
        }
        return 0;
    }
    case WM_GETMINMAXINFO: {
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        int height = rect->Bottom - rect->Top;
        int screen = GetSystemMetrics(SM_CXSCREEN);
        // Equal minimum and maximum heights lock the height, while the width may run from half the
        // screen to all of it.
        info->ptMinTrackSize.y = height;
        info->ptMaxTrackSize.y = height;
        info->ptMinTrackSize.x = screen / 2;
        info->ptMaxTrackSize.x = screen;
        return 1;
    }
    case WM_NCHITTEST: {
        LRESULT hit = DefWindowProc(dialog, message, wParam, lParam);
        // Top and bottom edges count as client area and corners as plain side edges, so no border
        // offers a change of height. 0 means no replacement for the hit code.
        switch (hit) {
        case HTTOP:
        case HTBOTTOM:
            return HTCLIENT;
        case HTTOPLEFT:
        case HTBOTTOMLEFT:
            return HTLEFT;
        case HTTOPRIGHT:
        case HTBOTTOMRIGHT:
            return HTRIGHT;
        default:
            return 0;
        }
    }
    default:
        return 0;
    }
}

void SetItemFixedFont(HWND dialog, int id) {
    // Fetched once and kept; a stock object need not be deleted.
    if (!FixedFont) FixedFont = HFONT(GetStockObject(SYSTEM_FIXED_FONT));
    SendMessage(GetDlgItem(dialog, id), WM_SETFONT, WPARAM(FixedFont), 0);
}

void SetItemFixedFontRedraw(HWND dialog, int id) { SetItemFixedFont(dialog, id); }

void DialogItemHook(HWND, int, int) {}
