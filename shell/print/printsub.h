// The print dialog's sub-dialogs: headers and footers (269), kinsoku
// (272), heading lines (195), shading (278); and the shading brushes.
#pragma once

#include "win.h"

BOOL HeaderFooterDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL PrintKinsokuDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL PrintHeadingsDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL ShadingDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
int ShadingDialog(HWND owner);

// The five pattern brushes of the shading, 1..5 (0 none).
void LoadShadingBrushes();
void FreeShadingBrushes();
HBRUSH ShadingBrush(int pattern);
