// Text insertion.
#include "editing/insert.h"

#include "textstore/rows.h"

// Byte offset in the logical line of a byte offset in display row row.
int RowColumnToLineOffset(Document* doc, int byteInRow, int32_t row)
{
    RowInfo ri;
    if (!GetRowInfo(doc, row, 1, &ri, nullptr) || !ri.Text) return byteInRow;
    return int(ri.Text - LineText(ri.Line)) + byteInRow;
}

// The row of the line holding row that holds lineOffset, and the byte in
// it; an offset at or past the line's end belongs to the end of its last row.
int LineOffsetToRowColumn(Document* doc, int lineOffset, int32_t row, int* rowIndex)
{
    *rowIndex = 0;
    int32_t first = LineStartRow(doc, row);
    if (first < 0) return 0;
    RowInfo ri;
    int start = 0;
    for (int32_t r = first;; r++) {
        if (!GetRowInfo(doc, r, 1, &ri, nullptr) || !ri.Text) return 0;
        *rowIndex = ri.RowInLine;
        bool last = ri.EndType != LINE_END_WRAPPED;
        if (lineOffset < start + ri.Length || last) {
            int b = lineOffset - start;
            return b > ri.Length ? ri.Length : b;
        }
        start += ri.Length;
    }
}

// Stand-in: requests no redraw yet.
void RedrawAfterEdit(Document*, int32_t, uint16_t) {}
