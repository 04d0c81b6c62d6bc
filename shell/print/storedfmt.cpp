// The nine stored print formats: loaded into the working copy, saved from
// it with a comment, deleted, through one list dialog in two modes.
#include "shell/print/storedfmt.h"

#include <cstdio>
#include <cstring>

#include "shell/print/formats.h"
#include "shell/print/printer.h"
#include "shell/services.h"
#include "textstore/dialogrun.h"
#include "textstore/msgbox.h"
#include "textstore/scratch.h"

// Everything here works on the shared PrintFormatStore: an array of slots, one working format and
// the index of the current slot. Loading copies a slot over the working format and then calls
// CreatePrinterDC. Saving first runs the comment dialog, which puts the typed name into the
// working format, then adds the printer's names and paper measures and copies the whole into the
// slot. The list procedure leaves both to Accept and closes only when that returns 1. Deleting
// happens inside the list dialog, which stays open.
[[maybe_unused]] static const char Version[] = "@(#)storedfmt.cpp version=1";

// 0 loads the chosen slot; any other value saves into it. EnableForSlot and Accept both read it,
// so it has to hold still while the dialog is open.
int PrintFormatListMode = 0;

static constexpr int IDD_COMMENT = 275;

// A slot is in use when its name is not empty; no separate flag exists. The range test also turns
// away -1, which LB_GETCURSEL gives when nothing is selected.
static bool Used(int slot) {
    return PrintFormatStore.Slots && slot >= 0 && slot < PRINT_FORMAT_SLOTS &&
           PrintFormatStore.Slots[slot].FormatName[0] != '\0';
}

// OK is left alone when saving, because an empty slot is a valid place to save to. Deleting needs
// a used slot in either mode.
static void EnableForSlot(HWND dialog, int slot) {
    if (PrintFormatListMode == 0) EnableWindow(GetDlgItem(dialog, IDOK), Used(slot));
    EnableWindow(GetDlgItem(dialog, 27302), Used(slot));
}

static void FillList(HWND dialog) {
    HWND list = GetDlgItem(dialog, 27301);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    // Unused slots get a row too, so that the list index equals the slot index: slot 2 without a
    // name shows as "3:". Accept and the delete button rely on this.
    for (int i = 0; i < PRINT_FORMAT_SLOTS; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "%u:%s", unsigned(i + 1), Used(i) ? PrintFormatStore.Slots[i].FormatName : "");
        SendMessage(list, LB_ADDSTRING, 0, LPARAM(line));
    }
    // LB_SETCURSEL sends no LBN_SELCHANGE, so the buttons have to be set here by hand.
    EnableForSlot(dialog, PrintFormatStore.CurrentSlot);
    SendMessage(list, LB_SETCURSEL, WPARAM(PrintFormatStore.CurrentSlot), 0);
}

// Copies n bytes that may overlap.
static void CopyName(char* to, size_t size, const char* from) {
    // The length is taken before anything moves, and capped to leave room for the terminator: a
    // size of 40 copies at most 39 bytes. A size of 0 would wrap round, so callers pass whole
    // arrays.
    size_t n = strnlen(from, size - 1);
    std::memmove(to, from, n);
    to[n] = '\0';
}

static int Accept(HWND dialog) {
    // The double click comes here as well, so the button's state bars it just as it bars OK.
    if (!IsWindowEnabled(GetDlgItem(dialog, IDOK))) return 0;
    int slot = int(SendDlgItemMessage(dialog, 27301, LB_GETCURSEL, 0, 0));
    if (slot < 0 || slot >= PRINT_FORMAT_SLOTS || !PrintFormatStore.Slots) return 0;
    PrintFormat& w = PrintFormatStore.Working;
    if (PrintFormatListMode == 0) {
        w = PrintFormatStore.Slots[slot];
        CreatePrinterDC(dialog);
        PrintFormatStore.CurrentSlot = int16_t(slot);
        return 1;
    }
    // Must be set before the dialog runs, as FormatCommentDlgProc takes its slot from here.
    // Cancelling there returns 0, which keeps the list open and the slot unchanged.
    PrintFormatStore.SaveSlot = int16_t(slot);
    if (RunDialog(FormatCommentDlgProc, IDD_COMMENT, dialog) != 1) return 0;
    if (PrinterState.SavedDevMode) {
        // The names may point into the working copy itself.
        if (PrinterState.DriverName) CopyName(w.Driver, sizeof w.Driver, PrinterState.DriverName);
        if (PrinterState.DeviceName) CopyName(w.Device, sizeof w.Device, PrinterState.DeviceName);
        if (PrinterState.PortName) CopyName(w.Output, sizeof w.Output, PrinterState.PortName);
        w.PaperSize = PrinterState.SavedDevMode->dmPaperSize;
        w.PaperWidth = PrinterState.SavedDevMode->dmPaperWidth;
        w.PaperLength = PrinterState.SavedDevMode->dmPaperLength;
    }
    // Comes last, so that the slot receives the new name and the printer fields together.
    PrintFormatStore.Slots[slot] = w;
    PrintFormatStore.CurrentSlot = int16_t(slot);
    return 1;
}

BOOL PrintFormatListDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    (void)lParam;
    switch (msg) {
    case WM_INITDIALOG: {
        SetProductCaption(dialog);
        char line[64];
        std::snprintf(line, sizeof line, "現在の印刷書式番号 %u", unsigned(PrintFormatStore.CurrentSlot + 1));
        SetDlgItemText(dialog, 27300, line);
        FillList(dialog);
        return TRUE;
    }
    case WM_COMMAND: {
        int id = LOWORD(wParam), code = int16_t(HIWORD(lParam));
        LastDialogCloseId = id;
        switch (id) {
        case 27301:
            if (code == LBN_SELCHANGE) {
                EnableForSlot(dialog, int(SendDlgItemMessage(dialog, 27301, LB_GETCURSEL, 0, 0)));
            } else if (code == LBN_DBLCLK && Accept(dialog)) {
                EndDialog(dialog, 1);
            }
            return TRUE;
        case 27302: {
            int slot = int(SendDlgItemMessage(dialog, 27301, LB_GETCURSEL, 0, 0));
            if (slot < 0 || slot >= PRINT_FORMAT_SLOTS || !PrintFormatStore.Slots) return TRUE;
            if (MessageDialogPrintfOwner(dialog, "印刷書式の削除", MD_YES | MD_NO | MD_ESCAPE | MD_ICON, 424,
                                         "印刷書式 %d を削除します\nよろしいですか？", slot + 1) != IDYES)
                return TRUE;
            // Clearing the first byte is the whole deletion; the slot's other fields stay until a
            // save overwrites them.
            PrintFormatStore.Slots[slot].FormatName[0] = '\0';
            // Deleting the current slot falls back to slot 0, even if that one is unused. The
            // working format is not touched.
            if (PrintFormatStore.CurrentSlot == slot) PrintFormatStore.CurrentSlot = 0;
            // Focus leaves the delete button first, since FillList may disable it.
            SetFocus(GetDlgItem(dialog, 27301));
            FillList(dialog);
            return TRUE;
        }
        case IDOK:
            if (Accept(dialog)) EndDialog(dialog, 1);
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, 0);
            return TRUE;
        default:
            return FALSE;
        }
    }
    default:
        return FALSE;
    }
}

BOOL FormatCommentDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    (void)lParam;
    int slot = PrintFormatStore.SaveSlot;
    switch (msg) {
    case WM_INITDIALOG: {
        SetProductCaption(dialog);
        char line[64];
        std::snprintf(line, sizeof line, "保存する印刷書式番号 %u", unsigned(slot + 1));
        SetDlgItemText(dialog, 27501, line);
        // 39 characters plus the terminator fill the 40 bytes of the name buffer used on OK.
        SendDlgItemMessage(dialog, 27500, EM_LIMITTEXT, 39, 0);
        if (PrintFormatStore.Slots) SetDlgItemText(dialog, 27500, PrintFormatStore.Slots[slot].FormatName);
        return TRUE;
    }
    case WM_COMMAND:
        LastDialogCloseId = LOWORD(wParam);
        if (LOWORD(wParam) == IDOK) {
            char name[40];
            GetDlgItemText(dialog, 27500, name, sizeof name);
            // An empty name would mark the saved slot as unused, so it is refused and the dialog
            // stays open.
            if (!name[0]) {
                BeepUnlessMuted();
                return TRUE;
            }
            // The name goes to the working format only; Accept copies it into the slot once this
            // dialog has returned 1.
            std::snprintf(PrintFormatStore.Working.FormatName, sizeof PrintFormatStore.Working.FormatName, "%s", name);
            EndDialog(dialog, 1);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, 0);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}
