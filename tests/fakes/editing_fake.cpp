// A fake of the services of commands and editing: the current document and
// the error flag as plain values; jumps move the cursor plainly and redraw
// requests are counted.
#include "fakes/fakes.h"

#include "editing/services.h"
#include "textstore/rows.h"

// Satisfies the calls editing code makes to the surrounding program, so that tests can run it
// without windows, menus or a clipboard. State is kept in plain globals and in the document
// itself, while row lookups still go through LineToRow and GetRowInfo, so wrapped lines keep their
// row arithmetic.
Document* CurrentDocument = nullptr;
int CommandErrorFlag = 0;
int CutBufferFromClipboard = 0;
int ViewUpkeepPending = 0;
int CloseRequested = 0;

void InvalidateDocument(Document*) { FakeCalls.redraws++; }
void RedrawCursorLine(Document*) { FakeCalls.redraws++; }
void RedrawFromCursorLine(Document*) { FakeCalls.redraws++; }
void RedrawAfterEdit(Document*, int32_t, uint16_t) { FakeCalls.redraws++; }
void UpdateTextTopOffset(Document*) {}
void LayoutDocumentWindow(Document*) {}
int LineSpacingPixels(int, int fontHeight) { return fontHeight; }
int CollectMarkedLinesForHistory(Document*, int32_t* marks, int n)
{
    // With no marks to report, the first slot still gets -1, provided the array has room for it.
    if (n > 0) marks[0] = -1;
    return 0;
}
int16_t ExecuteInput(HWND, unsigned, int) { return 1; }
Document* MakeActiveDocumentCurrent() { return CurrentDocument; }

int32_t GotoRow(Document* doc, int32_t row, uint16_t)
{
    // The upper clamp comes first: with RowCount 0 it yields -1, which the next check lifts to 0.
    if (row >= doc->RowCount) row = doc->RowCount - 1;
    if (row < 0) row = 0;
    doc->CursorRow = row;
    return row;
}

int32_t GotoLineColumn(Document* doc, int32_t line, int column, uint16_t flags)
{
    // A line without a row becomes INT32_MAX, which GotoRow clamps to the last row.
    int32_t row = GotoRow(doc, LineToRow(doc, line) < 0 ? INT32_MAX : LineToRow(doc, line), flags);
    // Columns count from one: 5 gives byte 4, and 0 or less gives byte 0.
    doc->CursorByte = int16_t(column > 0 ? column - 1 : 0);
    return row;
}

void ClampCursorToDocument(Document* doc) { GotoRow(doc, doc->CursorRow, 0); }

int RowColumnToLineOffset(Document* doc, int byteInRow, int32_t row)
{
    RowInfo ri;
    if (!GetRowInfo(doc, row, 1, &ri, nullptr) || !ri.Text) return byteInRow;
    // The row's text points into its line's text, so the difference is the row's start: byte 22 of
    // a row starting at 40 gives 62.
    return int(ri.Text - LineText(ri.Line)) + byteInRow;
}

int LineOffsetToRowColumn(Document* doc, int lineOffset, int32_t row, int* rowIndex)
{
    if (rowIndex) *rowIndex = 0;
    RowInfo ri;
    if (!GetRowInfo(doc, row, 1, &ri, nullptr) || !ri.Text) return lineOffset;
    // The inverse, for the given row only: an offset before that row comes out negative.
    return lineOffset - int(ri.Text - LineText(ri.Line));
}

void CancelSelection(Document* doc)
{
    doc->SelectState = 0;
    doc->BoxMode = 0;
}
int CutSelection(Document*, int, int, int) { return 0; }
void BlockCopy(Document*) {}
void StopKeyMacroRecording() {}
void RecordKeyMacroLine(int, const char*, ...) {}
void UpdateCaret(Document*, const RowInfo*) {}
int PasteCutBuffer(Document*, int, int) { return 0; }
int SetDocumentImeOpen(Document*, int) { return 0; }
void SetDocumentMouseCursor(Document*) {}
void ShowMousePointer(int) {}
