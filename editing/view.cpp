// View upkeep around commands.  These routines only move the view rows and
// ask for painting; the painter draws.
#include "editing/view.h"

#include <cstdlib>

#include "display/services.h"
#include "editing/caret.h"
#include "editing/mouse.h"
#include "shell/services.h"
#include "textstore/settings.h"
#include "textstore/trace.h"
#include "textstore/winutil.h"

// Adjusts the top and cursor rows after commands and marks the bands of the window that need
// painting. KeepCursorInView scrolls to the cursor, while ClampCursorToDocument pulls both rows
// back inside the row count. The cursor underline is the one thing drawn directly: it is an XOR
// line whose position is kept in one shared record, so each drawing must be paired with an erase
// at the same place. The selection repaints compare the document with a snapshot to choose between
// a whole band and a few rows.
[[maybe_unused]] static const char Version[] = "@(#)view.cpp version=1";

int ScrollFollow = 1;

namespace {

// The place of the line now on screen. Erasing means drawing the same line again, so it needs the
// old position even after the cursor has moved.
struct UnderlineState {
    int Drawn;
    int Y;
    int Right;
    HWND Window;
};
UnderlineState Underline;

// Where the underline of the cursor row goes now.
void UnderlinePlace(const Document* doc, int* y, int* left, int* right)
{
    *left = LeftGutterWidth(doc) + LineNumberWidth(doc);
    int cell = doc->CharWidth + (doc->FixedPitch ? doc->xDotSpace : 0);
    *right = *left + (doc->Width - doc->XLeft) * cell;
    *y = TextTopOffset(doc) + int(doc->CursorRow - doc->TopRow) * doc->RowPitch + doc->CharHeight;
    // With CharHeight and RowPitch both 16, y would be the first pixel of the next row; one pixel
    // less keeps the line inside its own row.
    if (!doc->InterLinePixels) (*y)--;
}

void DrawUnderlineLine(HDC dc, const Document* doc, int y, int left, int right)
{
    bool own = !dc;
    if (own) dc = GetDC(doc->Window);
    if (!dc) return;
    int old = SetROP2(dc, R2_XORPEN);
    // XOR with white inverts the pixels, so a second identical call restores them.
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    if (doc->TateYoko) {
        RECT rc;
        GetClientRect(doc->Window, &rc);
        // In vertical layout rows run from the right edge leftwards, so the row distance is
        // subtracted from the right side and the line is drawn downwards.
        int x = rc.right - y;
        MoveToEx(dc, x, left, nullptr);
        LineTo(dc, x, right);
    } else {
        MoveToEx(dc, left, y, nullptr);
        LineTo(dc, right, y);
    }
    // The pen has to leave the device context before it can be deleted.
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    SetROP2(dc, old);
    if (own) ReleaseDC(doc->Window, dc);
}

}  // namespace

void KeepCursorInView(Document* doc)
{
    if (doc->SearchHighlight) {
        RedrawCursorLine(doc);
        doc->SearchHighlight = 0;
    }
    // While the mouse is captured, neither the clamping nor the scrolling below is done.
    if (GetCapture()) return;
    if (doc->TopRow < 0) doc->TopRow = 0;
    if (doc->CursorRow < 0) doc->CursorRow = 0;
    if (!ScrollFollow) return;
    if (doc->TopRow + doc->ScreenHeight <= doc->CursorRow) {
        // Puts the cursor on the last visible row: with 30 rows on screen, top 10 and cursor 45,
        // the top becomes 16. A screen height of 0 gives the cursor row itself instead of the row
        // after it.
        doc->TopRow = doc->CursorRow - (doc->ScreenHeight ? doc->ScreenHeight - 1 : 0);
        InvalidateDocument(doc);
    } else if (doc->TopRow > doc->CursorRow) {
        doc->TopRow = doc->CursorRow;
        InvalidateDocument(doc);
    }
}

void ClampViewPositions(Document* doc)
{
    // Borrows the global switch so that only the clamping runs, then restores the caller's
    // setting.
    int saved = ScrollFollow;
    ScrollFollow = 0;
    KeepCursorInView(doc);
    ScrollFollow = saved;
}

void ClampCursorToDocument(Document* doc)
{
    int32_t last = doc->RowCount > 0 ? doc->RowCount - 1 : 0;
    bool changed = false;
    if (doc->CursorRow > last) {
        doc->CursorRow = last;
        changed = true;
    }
    if (doc->TopRow > last) {
        doc->TopRow = last;
        changed = true;
    }
    // Compared after both rows are clamped, since lowering the cursor can leave it above the top
    // row. A cursor below the screen is left to KeepCursorInView.
    if (doc->TopRow > doc->CursorRow) {
        doc->TopRow = doc->CursorRow;
        changed = true;
    }
    if (changed) InvalidateDocument(doc);
}

void RefreshPositionPane()
{
    if (!CommonSettings.PrLineStatus) return;
    if (ViewUpkeepDeferred) {
        DeferPositionPane();
        return;
    }
    if (!ActiveDocumentWindow) {
        SetPositionPaneText("");
        return;
    }
    // The cast to 16 bits with sign turns a stored 0xFFFF into -1, which the range check then
    // rejects.
    int slot = int(int16_t(GetWindowWord(ActiveDocumentWindow, 0)));
    if (slot < 0 || slot >= DOCUMENT_SLOTS) {
        DebugPrintf("x2");
        return;
    }
    BuildStatusLine(&DocumentTable[size_t(slot)], nullptr);
}

void DrawCursorUnderline(HDC dc, Document* doc)
{
    // The Drawn test matters most: a second XOR would wipe out the line while the record still
    // said it was there.
    if (!CommonSettings.CursorUnderline || doc->SelectState || Underline.Drawn || !HasWindow(doc)) return;
    if (doc->TateYoko && doc->InterLinePixels && doc->CursorRow == doc->TopRow) return;
    int y, left, right;
    UnderlinePlace(doc, &y, &left, &right);
    Underline = UnderlineState{1, y, right, doc->Window};
    DrawUnderlineLine(dc, doc, y, left, right);
}

void EraseCursorUnderline(HDC dc, Document* doc, int keepIfUnchanged)
{
    if (!Underline.Drawn) return;
    int y, left, right;
    UnderlinePlace(doc, &y, &left, &right);
    if (keepIfUnchanged && y == Underline.Y && right == Underline.Right && Underline.Window == doc->Window) return;
    // Uses the recorded y and right end, not the new ones. For another window nothing is drawn,
    // since XOR there would add a line.
    if (Underline.Window == doc->Window && HasWindow(doc)) DrawUnderlineLine(dc, doc, Underline.Y, left, Underline.Right);
    Underline.Drawn = 0;
}

void RepaintSelectionBand(Document* doc)
{
    int32_t first = doc->SelectAnchor.Row < doc->CursorRow ? doc->SelectAnchor.Row : doc->CursorRow;
    int32_t last = doc->SelectAnchor.Row > doc->CursorRow ? doc->SelectAnchor.Row : doc->CursorRow;
    if (first < doc->TopRow) first = doc->TopRow;
    if (last < doc->TopRow) last = doc->TopRow;
    // The band takes two extra rows above and two below, cut to the view; `to` is exclusive. With
    // top 10, anchor 15 and cursor 12, it covers rows 10 to 17.
    int32_t from = first - 2 < doc->TopRow ? doc->TopRow : first - 2;
    int32_t to = last + 3;
    if (to > doc->TopRow + doc->ScreenHeight + 1) to = doc->TopRow + doc->ScreenHeight + 1;
    int top = TextTopOffset(doc) + int(from - doc->TopRow) * doc->RowPitch;
    int bottom = TextTopOffset(doc) + int(to - doc->TopRow) * doc->RowPitch;
    InvalidateBand(doc, top, bottom);
}

void RepaintSelectionChange(const Document* snapshot, Document* doc)
{
    if (!snapshot || IsTextDragActive()) return;
    if (doc->SearchHighlight && doc->CursorRow == doc->SelectAnchor.Row && doc->CursorByte == doc->SelectAnchor.Byte)
        return;
    if (doc->SelectState == 5) {
        int32_t start = doc->SelectStartRow;
        // The line the selection began on stays in it: the anchor is its
        // start while the cursor is below it, the next line's start otherwise.
        doc->SelectAnchor.Row = doc->CursorRow <= start && start + 1 < doc->RowCount ? start + 1 : start;
    }
    // A changed column moves the edge of the box on all its rows, so the whole band is repainted,
    // not just the rows near the cursor.
    if ((doc->SelectState == 3 || doc->SelectState == 4) && doc->CursorColumn != snapshot->CursorColumn) {
        RepaintSelectionBand(doc);
        doc->DeferPaint = 1;
        return;
    }
    if (!doc->DeferPaint && HasWindow(doc)) {
        if (ViewUpkeepDeferred) DeferRepaint(doc->Window);
        else UpdateWindow(doc->Window);
    }
    int32_t moved = doc->CursorRow - snapshot->CursorRow;
    if (moved < 0) moved = -moved;
    // The band reaches equally far above and below the cursor, so the direction of the move does
    // not matter. Moving from row 10 to 11 gives k = 1 and covers rows 10 to 13.
    int k = moved > 4 ? 4 : int(moved);
    int top = TextTopOffset(doc) + int(doc->CursorRow - k - doc->TopRow) * doc->RowPitch;
    int bottom = TextTopOffset(doc) + int(doc->CursorRow + k + 2 - doc->TopRow) * doc->RowPitch;
    if (top < 0) top = 0;
    InvalidateBand(doc, top, bottom);
}
