// The colour page of the common settings (dialog 237) and colour files.
#pragma once

#include <cstdint>

#include "common/wstr.h"
#include "display/colors.h"
#include "win.h"

// One row of the page's item list: a name, its text item and its own
// background item (-1: drawn on the text background).
// (The fuzz build keeps literals in UTF-8, which needs a longer field.)
struct ColorPageRow {
    char Name[LiteralsAreShiftJis ? 20 : 40];
    int16_t TextItem;
    int16_t BackItem;
};
inline constexpr int COLOR_PAGE_ROWS = 49;
// The rows, ended by a row whose text item is -1.
extern const ColorPageRow ColorPageRows[COLOR_PAGE_ROWS + 1];

// ColorPageDlgProc is declared with the colours (display/colors.h).

// The system colour chooser from colour, with the custom colours; 1 and
// the chosen colour on OK.
int ChooseItemColor(HWND owner, COLORREF* colour);
UINT ColorChooserHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Export (0) or import (1) of the scheme selected on the page through a
// colour file the user chooses.
void ExchangeColorFile(HWND dialog, int import);
// The file side: the 83 items as "r g b" in [COLORx] of the file at path.
// An import leaves an item whose value is not three numbers of 0..255 as
// it is.  1 done, 0 when the file cannot be opened or saved.
int ExchangeColorTable(const char* path, COLORREF* colors, int import);
int ParseColorTriple(const char* text, COLORREF* colour);
