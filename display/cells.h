// Expansion of a display row into cells and colour attributes.
#pragma once

#include <cstdint>

#include "textstore/document.h"

enum CellAttribute : uint8_t {
    CELL_TEXT = 10,
    CELL_CONTROL = 11,
    CELL_RAW_BYTE = 12,
    CELL_COMMENT = 13,
    CELL_STRING = 14,
    CELL_FULLWIDTH_SPACE = 15,
    CELL_URL = 16,
    CELL_QUOTE = 17,
    CELL_KEYWORD = 20,  // groups 1..6: 20..25
    CELL_HEADING = 30,  // kinds 0..12: 30..42
    CELL_END = 63,
    CELL_UPRIGHT_PAIR = 0x40,
    CELL_CONTINUATION = 0x80,
};
inline constexpr uint8_t CELL_CLASS_MASK = 0x3F;

// Buffers the painter lends for one row's cells and attributes.
inline constexpr int CELL_BUFFER_SIZE = 2148;
// Cells of a fixed-pitch row never exceed the wrap width plus a tab.
inline constexpr int MAX_FIXED_ROW_CELLS = 264;

// The half-width characters allowed in upright pairs (256 bytes); null
// while no table was set, which allows every character.
extern const uint8_t* HanTateTable;

void ResetRowCarry();
int ExpandRowCells(Document* doc, const char* rowText, int rowLength, int lookAheadEnd, char* cells,
                   uint8_t* attributes, int firstRowOfLine, uint16_t lineFlags, const LineRecord* line,
                   int quoteRow);
void SetCellAttributes(uint8_t* attributes, int count, int cls, int fixedPitch);
