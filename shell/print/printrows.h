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
    int Positions[PRINT_ROW_CAPACITY + 1];   // printer units from the row's start
    int X[PRINT_ROW_CAPACITY + 1];           // target units, absolute
    int Advances[PRINT_ROW_CAPACITY];
};
extern PrintRowBuffers PrintRows;

// One row to print: the rest of a line from the row's start.
struct PrintRowRequest {
    const char* Text;
    const uint8_t* Classes;     // syntax classes for the shading, or null
    const char* Attributes;     // markup attribute bytes
    int Length;
    int Y;                      // the row's top, target units
    int32_t LineNumber;         // -1 on a continuation row
    int NoDraw;                 // the row is only laid out
    int Counting;
    const RECT* Clip;           // the preview's clip, or null
    int Heading;                // heading font 0..2, -1 none
    int TextBottom;             // the text block's bottom, target units
    int32_t DisplayRow;
    int FirstRow;               // the line's first row
    int32_t Hang;               // the line's hanging indent in columns
    int Quoted;                 // the line is a quote or mail header line
};

// Prints the next row of a line at the column's left edge (PrintRender):
// the bytes of the line left for the next rows.  uprightState carries from
// row to row of a line (0 at its first row): the last row ended without a
// double-byte character.  A form feed ends the row and sets *formFeed.
int DrawPrintRow(HDC dc, const PrintRowRequest& row, Document* doc, int* uprightState, int* formFeed);
