// Caret, scroll bars and redraw requests of document windows: the column
// arithmetic between bytes and display columns, the caret's place and
// shape, the horizontal scroll, the two scroll bars on a 0..1000 scale, the
// window's row and column counts, and the invalidation every editing Part
// asks for.
#pragma once

#include <cstdint>

#include "textstore/document.h"
#include "textstore/rows.h"
#include "win.h"
#include "editing/services.h"

// Set by operations that move the cursor in several steps: UpdateCaret then
// stops before placing the caret.
extern int CaretHold;
// Set by the mouse code: UpdateCaret does not scroll left to the cursor.
extern int SuppressCaretScrollLeft;
// Set while the window-switch commands of the shell run (they are not built
// yet; the frame clears it): no scrolling right.
extern int WindowSwitching;

// While set (by the macro host around the end of a member's update), the
// visible part of the view upkeep is left pending: the caret made and
// shown, the IME window placed, the window's status line, ruler and scroll
// bars, the position pane and the repaint that follows the change.  The
// caret's place, the columns and the scroll are computed all the same.
// FlushViewUpkeep does what is pending, once: at the end of a macro run,
// before a document window paints (painting: that window, whose repaint is
// under way) and before an upkeep that is not deferred.
extern int ViewUpkeepDeferred;
void FlushViewUpkeep(HWND painting = 0);
void DeferPositionPane();
void DeferRepaint(HWND window);
// The mouse pointer given back to the document's shape by the flush: a
// wait pointer shown by one step of a run stays up for the next ones
// instead of coming and going with each.
void DeferPointerRestore(Document* doc);

// Redraw requests of both panes of a document.
// True when the document is shown in a window of its own.
bool HasWindow(const Document* doc);
// Invalidates the band of rows [top, bottom) of the window, in client pixels.
void InvalidateBand(Document* doc, int top, int bottom);
int16_t InvalidateRows(Document* doc, int32_t row, int mode);
void RedrawCursorLineTail(Document* doc);

// Column arithmetic.
int CursorByteToColumn(const Document* doc, const RowInfo* row);
int ByteIndexForColumn(const Document* doc, const RowInfo* row);
int ByteIndexForColumnSingleByte(const Document* doc, const RowInfo* row);
int ByteIndexForColumnInText(const Document* doc, const char* text, int length);
int TextRunPixelWidth(Document* doc, const char* text, int n);

// Caret and layout.
void UpdateCaret(Document* doc, const RowInfo* row);
void ShowDocumentCaret(HDC dc, Document* doc);
void HideDocumentCaret(HDC dc, Document* doc);
void HideDocumentCaretKeepUnderline(HDC dc, Document* doc);
void RotateClientRect(const Document* doc, RECT* rect);
extern const char* const LineSpacingNames[10];
int UpdateCursorCharCodes(Document* doc, const RowInfo* row);

// Scroll bars.
void ResetScrollRanges(Document* doc);
void UpdateScrollPositions(Document* doc);
int32_t EstimateRowCount(const Document* doc);
int HorizontalScrollSpan(const Document* doc);
void DocumentVScroll(Document* doc, int code, int position);
void DocumentHScroll(Document* doc, int code, int position);

