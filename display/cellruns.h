// Drawing a row's cells as runs of one colour class, with selections.
#pragma once

#include <cstdint>

#include "textstore/document.h"
#include "win.h"

int DrawCellRuns(Document* doc, HDC dc, const char* cells, const uint8_t* attributes, int x, int y, int count,
                 int normal);
int DrawCellRunsWithSelection(Document* doc, HDC dc, const char* cells, const uint8_t* attributes, int x, int y,
                              int count, int32_t displayRow, int rowInLine, int* selectedGlyphRow,
                              int firstColumn, int* restSelected);
// The colour items of a class (without the continuation and upright bits).
void ClassColors(int cls, int* textItem, int* backItem, int* boldItem);
