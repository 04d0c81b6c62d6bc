// Jumps, jump history and go to line.
#include "editing/jump.h"

#include "editing/commands.h"

#include "editing/insert.h"
#include "textstore/rows.h"

[[maybe_unused]] static const char Version[] = "@(#)jump.cpp version=1";

// Stand-in: moves the cursor only; no scrolling, no jump history yet.
int32_t GotoRow(Document* doc, int32_t row, uint16_t)
{
    if (row < 0) row = 0;
    if (!EnsureRowLoaded(doc, row)) row = doc->RowCount > 0 ? doc->RowCount - 1 : 0;
    doc->CursorRow = row;
    doc->CursorByte = 0;
    return 1;
}

// Stand-in: puts the cursor on the byte column (0x7FFF: the line's end) of
// the line; no scrolling, no jump history yet.
int32_t GotoLineColumn(Document* doc, int32_t line, int column, uint16_t flags)
{
    int32_t row = LineToRow(doc, line);
    if (row < 0 || !EnsureRowLoaded(doc, row)) return GotoRow(doc, doc->RowCount - 1, flags);
    int rowIndex = 0;
    int byteInRow = LineOffsetToRowColumn(doc, column, row, &rowIndex);
    doc->CursorRow = row + rowIndex;
    doc->CursorByte = int16_t(byteInRow);
    return 1;
}

// Stand-ins: these commands are not built yet; each only sets the error flag.
void MoveFileBottom(Document*) { CommandErrorFlag = 1; }
void MoveFileTop(Document*) { CommandErrorFlag = 1; }
void MoveLastJump(Document*) { CommandErrorFlag = 1; }
void MoveLastJumpList(Document*) { CommandErrorFlag = 1; }
void MoveLastModify(Document*) { CommandErrorFlag = 1; }
void MoveLine(Document*) { CommandErrorFlag = 1; }
void MoveLineX(Document*) { CommandErrorFlag = 1; }
