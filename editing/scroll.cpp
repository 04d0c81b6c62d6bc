// Scrolling: the two row primitives (the only way movement, jumps and the
// mouse move the view a few rows: they move the window's contents with
// ScrollWindow and leave only the uncovered band to the painter), the
// command cores that carry the cursor, the reference window and the
// horizontal scroll.
#include "editing/scroll.h"

#include <cstdlib>

#include "editing/caret.h"
#include "editing/commands.h"
#include "editing/cursor.h"
#include "editing/select.h"
#include "editing/view.h"
#include "textstore/errorlog.h"
#include "textstore/rows.h"
#include "textstore/settings.h"
#include "textstore/winutil.h"

// Moves the view over the document's rows and columns, and takes the cursor along. ScrollUpRows
// and ScrollDownRows shift TopRow and CursorRow together and return the rows they could not
// scroll; ScrollUpBy and ScrollDownBy spend that remainder on moving the cursor alone. The
// commands go through RowCommand, which runs the selection hooks before anything moves. The other
// window is scrolled by selecting it for a moment and then selecting the first one again. Sideways
// scrolling changes XLeft in steps of 8 and moves the cursor when it would be left outside the
// view.
[[maybe_unused]] static const char Version[] = "@(#)scroll.cpp version=1";

namespace {

// A pitch of zero counts as one pixel, so a scroll distance does not collapse to nothing.
int Pitch(const Document* doc) { return doc->RowPitch ? doc->RowPitch : 1; }

// How many blank rows the view may show below the last row, held to half the screen: with 20 rows
// a setting of 15 gives 10.
int BottomMargin(const Document* doc)
{
    int margin = CommonSettings.ScrollMargin2;
    return margin < doc->ScreenHeight / 2 ? margin : doc->ScreenHeight / 2;
}

// Moves the text area of the window by dy pixels (positive: down) over the
// band [top, bottom) of text-top-relative client pixels; vertical writing
// turns it into a horizontal move of the band left of the header.
void MoveContents(Document* doc, int dy, int top, int bottom)
{
    if (!HasWindow(doc)) return;
    bool focus = GetFocus() == doc->Window;
    // The caret is hidden while pixels move, otherwise its image could be copied along with the
    // text.
    if (focus) HideDocumentCaret(0, doc);
    RECT client;
    GetClientRect(doc->Window, &client);
    // The clip takes in where the band moves to, so rows moved out of the
    // band land there instead of being dropped.
    RECT band = client;
    RECT clip = client;
    // In vertical writing rows advance from right to left, so distances from the top are taken
    // from the right edge and the sign of the move is reversed. With a client width of 800, top 20
    // becomes right edge 780.
    if (doc->TateYoko) {
        band.right = client.right - top;
        band.left = client.right - bottom;
        if (band.left < client.left) band.left = client.left;
        clip.left = band.left < band.left - dy ? band.left : band.left - dy;
        clip.right = band.right > band.right - dy ? band.right : band.right - dy;
        IntersectRect(&clip, &clip, &client);
        ScrollWindow(doc->Window, -dy, 0, &band, &clip);
    } else {
        band.top = top;
        band.bottom = bottom < client.bottom ? bottom : client.bottom;
        // The clip is the union of the band and its destination, cut to the client area: a band
        // from 20 to 600 moved by 32 would reach 632 and is cut at 600.
        clip.top = band.top < band.top + dy ? band.top : band.top + dy;
        clip.bottom = band.bottom > band.bottom + dy ? band.bottom : band.bottom + dy;
        IntersectRect(&clip, &clip, &client);
        ScrollWindow(doc->Window, 0, dy, &band, &clip);
    }
    if (focus) ShowDocumentCaret(0, doc);
}

// Rows of a partly loaded document that the view may need are read first.
void LoadForView(Document* doc, int32_t lastRow)
{
    if (!doc->FullyLoaded && lastRow >= doc->RowCount) EnsureRowLoaded(doc, lastRow);
}

bool HasSelection(const Document* doc) { return doc->SelectState != 0; }

void RowHooks(Document* doc)
{
    // The hooks run before the scroll, while the cursor is still where the command found it.
    ApplyShiftSelection(doc);
    EnterLineSelection(doc);
    TakeWantedColumn(doc);
}

// The document window just below the topmost one, 0 when none.
HWND NextDocumentWindow(HWND from)
{
    HWND client = from ? GetParent(from) : 0;
    if (!client) return 0;
    int seen = 0, walked = 0;
    // Children come in stacking order from the top. The second window of the document class is
    // taken, whichever one from is, and the walk is bounded.
    for (HWND w = GetWindow(client, GW_CHILD); w && walked < 93; w = GetWindow(w, GW_HWNDNEXT), walked++) {
        char cls[32];
        if (!GetClassName(w, cls, sizeof cls) || lstrcmp(cls, "VJWclasschild")) continue;
        if (seen++ == 1) return w;
    }
    return 0;
}

}  // namespace

// Returns the rows that did not fit above: with TopRow 3 and n 5 the view moves 3 and 2 are
// returned. A negative n counts as 1, while 0 does nothing.
int ScrollUpRows(Document* doc, int n, int repaintAll)
{
    if (!doc) {
        LOG_ERROR0();
        return 0;
    }
    if (n < 0) n = 1;
    int left = 0;
    if (n > doc->TopRow) {
        left = n - int(doc->TopRow);
        n = int(doc->TopRow);
    }
    if (n == 0) return left;
    // What is still to be painted is painted before its pixels move; while
    // the view's upkeep waits, the whole window is repainted once instead.
    if (ViewUpkeepDeferred) repaintAll = 1;
    else if (HasWindow(doc)) UpdateWindow(doc->Window);
    // View and cursor move by the same amount, so the cursor keeps its place on the screen unless
    // it is stopped at row 0.
    doc->TopRow -= n;
    doc->CursorRow -= n;
    if (doc->CursorRow < 0) doc->CursorRow = 0;
    // Beyond half a screen little of the picture could be reused, so all of it is painted again.
    if (repaintAll || 2 * n > doc->ScreenHeight) {
        InvalidateDocument(doc);
        return left;
    }
    int top = TextTopOffset(doc);
    // The far end is simply large; MoveContents cuts it to the client area.
    MoveContents(doc, n * Pitch(doc), top, top + 0x7FFF);
    return left;
}

int ScrollDownRows(Document* doc, int n, int repaintAll)
{
    if (!doc) {
        LOG_ERROR0();
        return 0;
    }
    if (n <= 0) n = 1;
    int margin = BottomMargin(doc);
    // Loading comes before the limit is worked out, because RowCount grows with it and too small a
    // count would stop the scroll early.
    LoadForView(doc, doc->TopRow + doc->ScreenHeight + n);
    int left = 0;
    // Example: 100 rows, TopRow 75, 20 rows on screen, margin 2 and n 10. The room is 100 - 75 -
    // 20 + 2 = 7, so the view moves 7 rows and 3 are returned.
    if (doc->RowCount + margin < doc->TopRow + doc->ScreenHeight + n) {
        int32_t room = doc->RowCount - doc->TopRow - doc->ScreenHeight + margin;
        if (room < 0) room = 0;
        left = n - int(room);
        n = int(room);
    }
    if (n == 0) return left;
    if (ViewUpkeepDeferred) repaintAll = 1;
    else if (HasWindow(doc)) UpdateWindow(doc->Window);
    int32_t last = doc->RowCount > 0 ? doc->RowCount - 1 : 0;
    // Both are held to the last row, and to 0 in an empty document.
    doc->TopRow = doc->TopRow + n < last ? doc->TopRow + n : last;
    doc->CursorRow = doc->CursorRow + n < last ? doc->CursorRow + n : last;
    if (repaintAll || 2 * n > doc->ScreenHeight) {
        InvalidateDocument(doc);
        return left;
    }
    int pitch = Pitch(doc);
    int top = TextTopOffset(doc);
    int rows = doc->ScreenHeight;
    // With a selection and the cursor on the bottom screen row, that row's pixels are kept out of
    // the move and it is painted anew below.
    if (HasSelection(doc) && doc->CursorRow == doc->TopRow + doc->ScreenHeight - 1) rows--;
    int bottom = top + rows * pitch;
    // The band starts n rows down, since the rows above it leave the view and need not be moved.
    MoveContents(doc, -n * pitch, top + n * pitch, bottom);
    // The strip below the whole rows (a partial last row) is drawn anew.
    if (HasWindow(doc)) {
        RECT client;
        GetClientRect(doc->Window, &client);
        RECT strip = client;
        int wholeEnd = top + doc->ScreenHeight * pitch;
        if (doc->TateYoko) {
            strip.right = client.right - wholeEnd;
        } else {
            strip.top = wholeEnd;
        }
        if (strip.right > strip.left && strip.bottom > strip.top) InvalidateRect(doc->Window, &strip, FALSE);
        if (rows < doc->ScreenHeight) {
            RECT row = client;
            // The row kept out of the move is the last whole one: with top 0, 20 rows and a pitch
            // of 16 it covers 304 to 320, measured from the right edge in vertical writing.
            if (doc->TateYoko) {
                row.left = client.right - wholeEnd;
                row.right = client.right - (wholeEnd - pitch);
            } else {
                row.top = wholeEnd - pitch;
                row.bottom = wholeEnd;
            }
            InvalidateRect(doc->Window, &row, FALSE);
        }
    }
    return left;
}

// Scrolls first and then walks the cursor down by the rows the view could not move, so a page down
// near the end still brings the cursor on.
int ScrollDownBy(Document* doc, int n, int repaintAll)
{
    if (!doc) return 0;
    // Tested before the scroll, which may itself carry the cursor to the last row. From the last
    // row there is nowhere further to go, so the remainder is just returned.
    bool onLast = doc->CursorRow >= doc->RowCount - 1;
    int left = ScrollDownRows(doc, n, repaintAll);
    if (onLast) return left;
    bool focus = HasWindow(doc) && GetFocus() == doc->Window;
    for (int i = 0; i < left; i++) {
        if (focus) HideDocumentCaret(0, doc);
        MoveCursorDownRow(doc);
        if (focus) ShowDocumentCaret(0, doc);
    }
    if (left && HasSelection(doc) && n > 2) InvalidateDocument(doc);
    return left;
}

// With TopRow 3, CursorRow 10 and n 5, the view goes to 0 and the cursor to 7, and the remaining 2
// rows bring the cursor to 5.
int ScrollUpBy(Document* doc, int n, int repaintAll)
{
    if (!doc || doc->CursorRow == 0) return 0;
    int left = ScrollUpRows(doc, n, repaintAll);
    bool focus = HasWindow(doc) && GetFocus() == doc->Window;
    for (int i = 0; i < left; i++) {
        if (focus) HideDocumentCaret(0, doc);
        MoveCursorUpRow(doc);
        if (focus) ShowDocumentCaret(0, doc);
    }
    if (left && HasSelection(doc) && n > 2) InvalidateDocument(doc);
    return left;
}

void ScrollOtherWindow(int up, int n, int repaintAll)
{
    Document* current = CurrentDocument;
    HWND home = current ? current->Window : 0;
    HWND other = NextDocumentWindow(home);
    if (!other) return;
    HDC dc = GetDC(other);
    RECT clip{0, 0, 0, 0};
    // An empty clip box means that nothing of the other window can be seen, and it is then left
    // alone. Failing to get a device context is treated the same way.
    int region = dc ? GetClipBox(dc, &clip) : NULLREGION;
    if (dc) ReleaseDC(other, dc);
    if (region == NULLREGION || clip.right <= clip.left || clip.bottom <= clip.top) return;
    // Selecting the window swaps a second view into its record.
    ExecuteInput(other, 0, INPUT_SELECT);
    // Read again after the selection, as the other window's document is now the current one. Its
    // selection is dropped and its cursor brought into view before the scroll relies on them.
    Document* doc = CurrentDocument;
    if (doc) {
        CancelSelection(doc);
        KeepCursorInView(doc);
        if (up) ScrollUpBy(doc, n, repaintAll);
        else ScrollDownBy(doc, n, repaintAll);
        UpdateCaret(doc, nullptr);
    }
    // The first window is selected again before the saved pointer is put back, because selecting a
    // window can change CurrentDocument.
    if (home) ExecuteInput(home, 0, INPUT_SELECT);
    CurrentDocument = current;
}

// ---------------------------------------------------------------------------
// Commands

namespace {

void RowCommand(Document* doc, bool up, int n, int repaintAll)
{
    if (!doc) return;
    RowHooks(doc);
    if (up) ScrollUpBy(doc, n, repaintAll);
    else ScrollDownBy(doc, n, repaintAll);
}

// At least one row, so a window one row high still scrolls; 25 rows give 12.
int HalfPage(const Document* doc) { return doc->ScreenHeight > 1 ? doc->ScreenHeight / 2 : 1; }

void OtherWindowCommand(int up, int n)
{
    ScrollOtherWindow(up, n, 0);
    // Only the other window moved: no upkeep of this one.
    ViewUpkeepPending = 0;
}

// The pending upkeep is not cleared here as in OtherWindowCommand, because this window has moved
// too.
void BothWindowsCommand(Document* doc, bool up, int n)
{
    RowCommand(doc, up, n, 0);
    ScrollOtherWindow(up, n, 0);
}

}  // namespace

void ScrollDownLine(Document* doc) { RowCommand(doc, false, 1, 0); }
void ScrollDown2Line(Document* doc) { RowCommand(doc, false, 2, 0); }
void ScrollDownHalfPage(Document* doc)
{
    // Half a page is still small enough for moving pixels, so a selection has to ask for the full
    // repaint explicitly.
    if (doc) RowCommand(doc, false, HalfPage(doc), HasSelection(doc));
}
void ScrollDownPage(Document* doc)
{
    if (doc) RowCommand(doc, false, doc->ScreenHeight, 1);
}
void ScrollUpLine(Document* doc) { RowCommand(doc, true, 1, 0); }
void ScrollUp2Line(Document* doc) { RowCommand(doc, true, 2, 0); }
void ScrollUpHalfPage(Document* doc)
{
    if (doc) RowCommand(doc, true, HalfPage(doc), HasSelection(doc));
}
void ScrollUpPage(Document* doc)
{
    if (doc) RowCommand(doc, true, doc->ScreenHeight, 1);
}

// Scrolls the view while the cursor stays on its text row. RowCommand carries the cursor along, so
// it is set back by one: 15 becomes 16 and then 15 again. A cursor on the top row has scrolled out
// of view and goes to the new top row.
void ScrollDownLineS(Document* doc)
{
    if (!doc) return;
    int32_t top = doc->TopRow;
    RowCommand(doc, false, 1, 0);
    // The view did not move, so whatever the cursor did is left as it is.
    if (doc->TopRow == top) return;
    if (doc->CursorRow > 0 && doc->CursorRow < doc->RowCount - 1) doc->CursorRow--;
    if (doc->CursorRow < doc->TopRow) doc->CursorRow = doc->TopRow;
}

void ScrollUpLineS(Document* doc)
{
    if (!doc) return;
    int32_t top = doc->TopRow;
    RowCommand(doc, true, 1, 0);
    if (doc->TopRow == top) return;
    doc->CursorRow++;
    // With 20 rows and TopRow going from 10 to 9, a cursor on row 29 would be below the screen and
    // is held at 28.
    if (doc->CursorRow > doc->TopRow + doc->ScreenHeight - 1) doc->CursorRow = doc->TopRow + doc->ScreenHeight - 1;
    if (doc->CursorRow > doc->RowCount - 1) doc->CursorRow = doc->RowCount - 1;
}

// The document argument is ignored: the window to scroll is found from CurrentDocument.
void ScrollDownLineR(Document*) { OtherWindowCommand(0, 1); }
void ScrollDown2LineR(Document*) { OtherWindowCommand(0, 2); }
void ScrollUpLineR(Document*) { OtherWindowCommand(1, 1); }
void ScrollUp2LineR(Document*) { OtherWindowCommand(1, 2); }
void ScrollDownLine2Win(Document* doc) { BothWindowsCommand(doc, false, 1); }
void ScrollDown2Line2Win(Document* doc) { BothWindowsCommand(doc, false, 2); }
void ScrollUpLine2Win(Document* doc) { BothWindowsCommand(doc, true, 1); }
void ScrollUp2Line2Win(Document* doc) { BothWindowsCommand(doc, true, 2); }

void ScrollRight(Document* doc)
{
    if (!doc) return;
    // Stops once the visible columns, without the PrintNumber part, already reach more than 2 past
    // the document's width.
    if (doc->ScreenWidth - doc->PrintNumber + doc->XLeft > doc->Width + 2) return;
    ApplyShiftSelection(doc);
    LeaveLineSelection(doc);
    RowInfo ri;
    if (!GetRowInfo(doc, doc->CursorRow, 1, &ri, nullptr) || !ri.Text) return;
    if (doc->FixedPitch) {
        int c = RowColumnCount(doc, doc->CursorRow);
        if (doc->XLeft + 10 < c) {
            doc->XLeft = int16_t(doc->XLeft + 8);
            int column = CursorByteToColumn(doc, &ri);
            // The cursor has been overtaken by the left edge or is within 2 columns of it, so it
            // goes 16 columns right. With XLeft now 8, a cursor at column 5 moves to 21.
            // CursorColumn is lent to ByteIndexForColumn as its input.
            if (column <= doc->XLeft + 2) {
                int16_t saved = doc->CursorColumn;
                doc->CursorColumn = int16_t(column + 16);
                doc->CursorByte = int16_t(ByteIndexForColumn(doc, &ri));
                doc->CursorColumn = saved;
                doc->CursorColumn = -1;
            }
            InvalidateDocument(doc);
            return;
        }
        // The row ends too soon to scroll along it; beyond its end the view moves just for a free
        // cursor.
        if (!doc->FreeCursor) return;
        doc->XLeft = int16_t(doc->XLeft + 8);
        // The byte of the last column within the width, one byte per column past the row's end:
        // width 80, 16 columns in 9 bytes gives 80 - 16 + 9 - 1 = 72.
        int limit = doc->Width - c + ri.Length - 1;
        int b = doc->CursorByte + 8;
        doc->CursorByte = int16_t(b < limit ? b : limit);
    } else {
        // With proportional type the same limits are compared in pixels, using CharWidth as the
        // width of a column.
        int w = RowPrefixPixels(doc, doc->CursorRow, ri.Length);
        if (doc->CharWidth * (doc->XLeft + 10) >= w) return;
        doc->XLeft = int16_t(doc->XLeft + 8);
        int p = RowPrefixPixels(doc, doc->CursorRow, doc->CursorByte);
        if (p > doc->CharWidth * (doc->XLeft + 2)) {
            InvalidateDocument(doc);
            return;
        }
        int16_t saved = doc->CursorColumn;
        doc->CursorColumn = int16_t(PixelToColumn(doc, doc->CursorRow, p + 16 * doc->CharWidth, 1));
        doc->CursorByte = int16_t(ByteIndexForColumn(doc, &ri));
        doc->CursorColumn = saved;
    }
    doc->CursorColumn = -1;
    InvalidateDocument(doc);
}

void ScrollLeft(Document* doc)
{
    // The view moves in steps of 8, so a smaller XLeft is left alone and cannot become negative.
    if (!doc || doc->XLeft < 8) return;
    ApplyShiftSelection(doc);
    LeaveLineSelection(doc);
    RowInfo ri;
    if (!GetRowInfo(doc, doc->CursorRow, 1, &ri, nullptr) || !ri.Text) return;
    doc->XLeft = int16_t(doc->XLeft - 8);
    if (doc->FixedPitch) {
        // The caret is still at least 4 columns inside the right edge, so just the view moves.
        // With 80 columns, no PrintNumber part and XLeft now 0, the limit is 76.
        if (doc->CaretColumn <= doc->XLeft + doc->ScreenWidth - 4 - doc->PrintNumber) {
            InvalidateDocument(doc);
            return;
        }
        // A cursor beyond the row's end goes back 8 bytes, but not into the text. If that brings
        // it to the end, the position is taken from the caret's column instead, as for a cursor
        // that was inside the row.
        bool within = doc->CursorByte <= ri.Length;
        if (!within) {
            int b = doc->CursorByte - 8;
            doc->CursorByte = int16_t(b > ri.Length ? b : ri.Length);
        }
        if (within || doc->CursorByte <= ri.Length) {
            int16_t saved = doc->CursorColumn;
            doc->CursorColumn = int16_t(doc->CaretColumn - 8 > 0 ? doc->CaretColumn - 8 : 0);
            doc->CursorByte = int16_t(ByteIndexForColumn(doc, &ri));
            doc->CursorColumn = saved;
        }
    } else {
        int p = RowPrefixPixels(doc, doc->CursorRow, doc->CursorByte);
        if (p <= (doc->XLeft + doc->ScreenWidth - doc->PrintNumber - 4) * doc->CharWidth) {
            InvalidateDocument(doc);
            return;
        }
        int x = p - 8 * doc->CharWidth;
        int16_t saved = doc->CursorColumn;
        // Pixels become a column and then a byte, so the cursor lands on a character boundary; a
        // target left of the row's start is held at 0.
        doc->CursorColumn = int16_t(PixelToColumn(doc, doc->CursorRow, x > 0 ? x : 0, 1));
        doc->CursorByte = int16_t(ByteIndexForColumn(doc, &ri));
        doc->CursorColumn = saved;
    }
    doc->CursorColumn = -1;
    InvalidateDocument(doc);
}

void MoveScreenTop(Document* doc)
{
    if (!doc) return;
    // The cursor's row becomes the top row without any limit at the document's end, and the cursor
    // itself does not move.
    doc->TopRow = doc->CursorRow;
    InvalidateDocument(doc);
}
