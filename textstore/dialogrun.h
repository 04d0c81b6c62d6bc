// The modal dialog runner and the routines dialogs share: every modal
// dialog runs through one dispatching procedure, which answers the Help
// button of every dialog in one place and keeps track of their nesting.
#pragma once

#include <cstdint>

#include "win.h"

inline constexpr int DIALOG_SLOTS = 5;
inline constexpr int IDC_DIALOG_HELP = 7501;
inline constexpr int IDC_DIALOG_STATUSBAR = 500;

struct DialogSlot {
    uint16_t Window;    // 0: free (set when the dialog gets WM_INITDIALOG)
    DLGPROC Procedure;
    uint16_t DialogId;  // resource number, also the help context
};

// A remembered screen rectangle of a dialog resizable in width only.
struct DialogRect {
    int16_t Left, Top, Right, Bottom;
};

int RunDialogParam(DLGPROC procedure, int dialogId, HWND owner, LPARAM init);
int RunDialog(DLGPROC procedure, int dialogId, HWND owner);
BOOL DialogDispatchProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
HWND CreateModelessDialog(HINSTANCE ignored, LPCSTR dialogTemplate, HWND owner, DLGPROC procedure,
                          LPARAM init);
LRESULT HandleDialogSizing(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, int listId,
                           DialogRect* rect);
void SetItemFixedFont(HWND dialog, int id);
void SetItemFixedFontRedraw(HWND dialog, int id);
void DialogItemHook(HWND dialog, int number, int zero);

// The slot table, read-only, for tests and diagnostics.
const DialogSlot* GetDialogSlots();
