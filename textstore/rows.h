// Display rows and logical lines: row descriptors, conversions between rows
// and lines, the block holding a row or a line, reading on for rows beyond
// the loaded part, and line iterators.  All reads go through TouchBlock, so
// every pointer handed out here is valid only until the next call that can
// evict a block or edit the document.
#pragma once

#include <cstdint>

#include "textstore/document.h"

inline constexpr uint32_t MAX_ROW_NUMBER = 104857600;

struct RowInfo {
    char* Text;          // first byte of the row; null for a row that does not exist
    LineRecord* Line;    // the line holding the row
    int32_t LineNumber;  // from 0
    uint16_t Length;     // bytes of the row
    uint16_t EndType;    // the line's end kind for its last row, else LINE_END_WRAPPED
    uint16_t RowInLine;  // from 0
    int32_t Row;         // display row, from 0
};

struct LineIter {
    BlockEntry* Entry;
    Document* Doc;
    int32_t LineNumber;  // forward: the next line; backward: the current line
    int16_t Left;        // forward: lines after the current one in its block; backward: before it
    LineRecord* Current;
};

int EnsureRowLoaded(Document* doc, int32_t row);
BlockEntry* FindBlockByRow(Document* doc, int32_t* row, int32_t* firstLine, int32_t* firstRow);
BlockEntry* FindBlockByLine(Document* doc, int32_t* line);
int GetRowInfo(Document* doc, int32_t row, int count, RowInfo* info, BlockEntry** entry);
int32_t RowToLine(Document* doc, int32_t row);
int32_t LineToRow(Document* doc, int32_t line);
int32_t LineStartRow(Document* doc, int32_t row);
// The block entry, record index and byte offset of a place a look-up kept
// in the line's block at or before the line, to walk on from; false when
// none is kept there.  Valid until the text or its blocks' layout changes.
bool KeptRecordPlace(const Document* doc, int32_t line, int* index, int* inBlock, unsigned* offset);
LineRecord* LineIterBegin(Document* doc, int32_t line, LineIter* it);
LineRecord* LineIterNext(LineIter* it);
LineRecord* LineIterBeginBack(Document* doc, int32_t line, LineIter* it);
LineRecord* LineIterPrev(LineIter* it);
