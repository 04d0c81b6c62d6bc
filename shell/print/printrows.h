// Printed rows: one row of a printed line, broken by the print format's
// rules and drawn at its place.
#pragma once

#include <cstdint>

#include "win.h"

struct Document;

// Bytes of one printed row, the line-number prefix included; a longer
// row is cut there.
inline constexpr int PRINT_ROW_CAPACITY = 2048;

struct PrintRowBuffers {
    char Text[PRINT_ROW_CAPACITY + 8];
    char Attributes[PRINT_ROW_CAPACITY + 8];
    uint8_t Classes[PRINT_ROW_CAPACITY + 8];
    int Positions[PRINT_ROW_CAPACITY + 1];
    int Advances[PRINT_ROW_CAPACITY];
};
extern PrintRowBuffers PrintRows;

// Prints the next row of the rest of a line (length bytes) at y (target
// units, the column's left edge from PrintRender): the bytes of the line
// left for the next rows.  lineNumber -1 marks a continuation row.
// noDraw and counting: only the break.  A form feed ends the row and sets
// *formFeed.
// classes: the line's syntax classes for the shading, or null.
int DrawPrintRow(HDC dc, const char* text, int length, int y, int32_t lineNumber, int noDraw, int counting,
                 const RECT* clip, const char* attrs, int32_t row, const char* lineStart, int* formFeed,
                 Document* doc, const uint8_t* classes = nullptr);
