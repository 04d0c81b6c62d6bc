// The font dialog (dialog 213): a face and a size for a document (213), the
// bar font (296), the resident-list font (297), or the printer.
#pragma once

#include "display/font.h"
#include "win.h"

// Posted by the dialog to itself after it corrected the size text.
inline constexpr UINT WM_FONT_SIZES_REFRESH = WM_USER + 2500;
// The print-mode face buffer holds this many bytes.
inline constexpr int PRINT_FACE_SIZE = 64;

// RunFontDialog is declared with the fonts (display/font.h).

// RunPrintFontDialog, the print mode, is declared there too.

// "N" or "N.d": N from 2 to 99; tenths the digit after the '.', 0 when there
// is none or more than one digit follows.
int ParseFontSize(const char* text, int* tenths);
// The order of the face list: device faces first, then by name with a
// leading '@' skipped (a vertical face right after its horizontal one);
// with double-byte handling names beginning with a symbol come last.
int CompareFaceEntries(const char* a, const char* b);
