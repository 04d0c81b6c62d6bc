// The door of commands and editing: what the text store takes from it.
// Redraw requests and the window layout of documents, the current document
// and the dispatcher's entry, cursor jumps and row/offset arithmetic, the
// selection and cut-buffer operations that undo replays, the IME switch of
// a document window and its mouse pointer.
#pragma once

#include <cstdint>

#include "textstore/document.h"
#include "win.h"

// ---------------------------------------------------------------------------
// Redraw requests and layout of document windows

void InvalidateDocument(Document* doc);
void RedrawCursorLine(Document* doc);
void RedrawFromCursorLine(Document* doc);
// Repaints what an edit changed, from the row count and line flags before it.
void RedrawAfterEdit(Document* doc, int32_t oldRowCount, uint16_t oldLineFlags);
void UpdateTextTopOffset(Document* doc);
void LayoutDocumentWindow(Document* doc);
int LineSpacingPixels(int index, int fontHeight);
// The marked lines of a document for its file-history entry: at most n in
// ascending order, ended by -1; none for documents above MarkSaveSize KB.
int CollectMarkedLinesForHistory(Document* doc, int32_t* marks, int n);

// ---------------------------------------------------------------------------
// The dispatcher

// Input kinds of ExecuteInput.
enum : int {
    INPUT_KEY = 0,
    INPUT_CHAR = 1,
    INPUT_SCROLL_KEY = 2,
    INPUT_COMMAND = 3,
    INPUT_SELECT_AND_CLAMP = 100,
    INPUT_AFTER_CHANGE = 101,
    INPUT_SELECT = 102,
    INPUT_ACTIVATE = 103,
    INPUT_REFRESH_STATUS = 104,
    INPUT_KEY_MACRO_STEP = 105,
    INPUT_SELECT_NO_SCROLL = 106,
};

// Written by the dispatcher (the document of the running input) and by the
// document-opening code that makes a new document current.
extern Document* CurrentDocument;
// Set by a command handler that failed; cleared by the dispatcher before
// each command.
extern int CommandErrorFlag;
// While set, a view upkeep follows the running command; handlers that close
// their document clear it.
extern int ViewUpkeepPending;
// Set by a command that ends the editor while a macro runs: the end of a
// macro file's run closes the frame (the macro host), the dispatcher once
// the input that ran an event macro is done.
extern int CloseRequested;
int16_t ExecuteInput(HWND window, unsigned code, int kind);
// Makes the active document window's document current and answers it
// (input kind 102); null when no document window is active.
Document* MakeActiveDocumentCurrent();

// ---------------------------------------------------------------------------
// Cursor positions

int32_t GotoRow(Document* doc, int32_t row, uint16_t flags);
// Places the caret of the current document's window at its cursor (row:
// the cursor row's record, or null to read it).
struct RowInfo;
void UpdateCaret(Document* doc, const RowInfo* row);

// ---------------------------------------------------------------------------
// Key macros

void StopKeyMacroRecording();
// Appends a line to the key macro being recorded; kind 0 a command line
// with its arguments.
void RecordKeyMacroLine(int kind, const char* format, ...) __attribute__((format(printf, 2, 3)));

// ---------------------------------------------------------------------------
// Blocks

// Copies the selection into the cut buffer (a box into the box cut buffer).
void BlockCopy(Document* doc);
int32_t GotoLineColumn(Document* doc, int32_t line, int column, uint16_t flags);
void ClampCursorToDocument(Document* doc);
int RowColumnToLineOffset(Document* doc, int byteInRow, int32_t row);
int LineOffsetToRowColumn(Document* doc, int lineOffset, int32_t row, int* rowIndex);

// ---------------------------------------------------------------------------
// Selections and cut buffers

void CancelSelection(Document* doc);
int CutSelection(Document* doc, int append, int noCopy, int blank);
int PasteCutBuffer(Document* doc, int slot, int quoted);
// Set by the clipboard paste commands while the cut buffer is to be filled
// from the clipboard's text; read by the loader.
extern int CutBufferFromClipboard;

// ---------------------------------------------------------------------------
// The input method and the mouse pointer

// Opens (1) or closes (0) the IME of the document's window; answers whether
// it was open before.
int SetDocumentImeOpen(Document* doc, int open);
void SetDocumentMouseCursor(Document* doc);
// While a text drag from this document runs: the drag-start end of the
// selection (the cursor row, its column and caret column) and the drag's
// kind, 1 move or 2 copy; else 0.
int GetTextDragSelectionEnd(const Document* doc, int32_t* row, int16_t* column, int16_t* caretColumn);
// 1 while a text drag is in progress (in any document).
int IsTextDragActive();
// Shows a pointer hidden while typing: mode 1 always, 0 only once the mouse
// moved away from where it was hidden.
void ShowMousePointer(int mode);
