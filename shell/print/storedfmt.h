// The stored print format dialogs: load (273), save (274), comment (275).
#pragma once

#include "win.h"

// 0 load, 1 save; set before the list dialog runs.
extern int PrintFormatListMode;

BOOL PrintFormatListDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL FormatCommentDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
