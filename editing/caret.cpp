// Caret, scroll bars and redraw requests.  Edit windows are painted only by
// the painter; everything here invalidates, moves the caret or sets the
// scroll bars.
#include "editing/caret.h"

#include <cstring>

#include "common/wstr.h"
#include "display/services.h"
#include "editing/commands.h"
#include "editing/keys.h"
#include "common/wjis.h"
#include "editing/ime.h"
#include "editing/jump.h"
#include "editing/mouse.h"
#include "editing/services.h"
#include "editing/view.h"
#include "textstore/errorlog.h"
#include "textstore/settings.h"
#include "textstore/textpool.h"
#include "textstore/trace.h"
#include "textstore/winutil.h"
#include "textstore/wrap.h"

// Turns a document's cursor position into the caret, scroll state and repaint requests of its
// window. UpdateCaret is the centre: it makes CursorByte and CursorColumn agree on the cursor row,
// moves XLeft if needed and stores the pixel place, from which ShowCaretState updates the visible
// parts. While ViewUpkeepDeferred is set that visible part waits in pendingView, and
// FlushViewUpkeep carries it out once the flag is clear. Positions are kept along the writing
// direction and turned for vertical writing only when handed to Windows. Scroll-bar input runs the
// other way, from a thumb position or arrow to a row or column.
[[maybe_unused]] static const char Version[] = "@(#)caret.cpp version=1";

// While nonzero, UpdateCaret still settles the cursor's byte and column but leaves the pixel
// place, XLeft and the shown caret alone.
int CaretHold;
// While nonzero, UpdateCaret skips the loop that scrolls left to uncover the cursor.
int SuppressCaretScrollLeft;
// While nonzero, UpdateCaret skips the loop that scrolls right to uncover the cursor.
int WindowSwitching;

// LineSpacingPixels computes from these texts: the first character must be the digit of dots, or
// the text must begin with "1/" and a one-digit divisor.
const char* const LineSpacingNames[10] = {"0 ドット", "1 ドット", "2 ドット", "3 ドット", "4 ドット",
                                          "5 ドット", "1/5 ﾌｫﾝﾄ", "1/4 ﾌｫﾝﾄ", "1/3 ﾌｫﾝﾄ", "1/2 ﾌｫﾝﾄ"};

// Rejects a null handle, the marker of a hidden buffer and a handle whose window is already
// destroyed. The document itself must not be null.
bool HasWindow(const Document* doc)
{
    return doc->Window && doc->Window != BUFFER_WINDOW_HIDDEN && IsWindow(doc->Window);
}

namespace {

// Never 0, because LayoutDocumentWindow divides by it.
int RowPitch(const Document* doc) { return doc->RowPitch ? doc->RowPitch : 1; }

int CellWidth(const Document* doc) { return doc->CharWidth + (doc->FixedPitch ? doc->xDotSpace : 0); }

int TabWidth(const Document* doc) { return doc->TabStop ? doc->TabStop : 8; }

// Bytes of the character at p: 2 for a lead byte or an escape pair.
int CharBytes(const char* p, int left)
{
    uint8_t c = uint8_t(*p);
    if (left >= 2 && (IsLeadByte(c) || (c == 0xFF && DoubleByteMode()))) return 2;
    return 1;
}

// A tab goes to the next stop and ignores bytes: with stops of 8, column 10 goes to 16 and column
// 8 also goes to 16. Other characters take one column per byte, so a double-byte character takes
// two.
int NextColumn(const Document* doc, int column, const char* p, int bytes)
{
    if (*p == '\t') return (column / TabWidth(doc) + 1) * TabWidth(doc);
    return column + bytes;
}

// The shared walk of the three byte-for-column look-ups.
int ByteForColumn(const Document* doc, const char* text, int length, int target, bool doubleByte, bool wrapped)
{
    int column = 0;
    int lastChar = 0;
    for (int i = 0; i < length;) {
        int bytes = doubleByte ? CharBytes(text + i, length - i) : 1;
        int next = NextColumn(doc, column, text + i, bytes);
        // The second test stops at a character that covers the target instead of passing it: a tab
        // reaching from column 0 to 8 is returned for target 5, and so is the first byte of a
        // double-byte character when the target is its second half.
        if (column >= target || next > target) {
            if (wrapped && bytes == 2 && i + bytes >= length) return i;
            return i;
        }
        lastChar = i;
        column = next;
        i += bytes;
    }
    // Past the end of a wrapped row the answer is its last character, since the byte after it is
    // already the start of the next row. Other rows answer length, the place behind the text.
    if (wrapped && length > 0) return lastChar;
    return length;
}


// Runs a request on this pane, then on the second window's view.
template <typename F> void BothPanes(Document* doc, F request)
{
    request();
    HWND other = doc->SecondWindow;
    if (!other || !doc->SecondView || !IsWindow(other)) return;
    Document* saved = CurrentDocument;
    // The request works on doc itself, so the other pane has to be selected before it runs again.
    // The way back reads SecondWindow afresh, as the first select may have changed it, and
    // CurrentDocument is restored last because selecting may move it too.
    ExecuteInput(other, 0, INPUT_SELECT);
    request();
    ExecuteInput(doc->SecondWindow, 0, INPUT_SELECT);
    CurrentDocument = saved;
}

}  // namespace

static bool HoldInvalidation(Document* doc);
static bool HeldWhole(const Document* doc);

// The visible band of rows [top, bottom) of one pane, in client pixels.
void InvalidateBand(Document* doc, int top, int bottom)
{
    // HoldInvalidation is tested last on purpose: it records the document for a whole repaint,
    // which an empty band or a missing window must not cause.
    if (!HasWindow(doc) || bottom <= top || HoldInvalidation(doc)) return;
    RECT rc;
    GetClientRect(doc->Window, &rc);
    RECT band = rc;
    if (doc->TateYoko) {
        // In vertical writing rows advance from the right edge to the left, so the band is
        // mirrored: in a client 600 wide, rows at 40 to 60 become x 540 to 560.
        band.left = rc.right - bottom;
        band.right = rc.right - top;
    } else {
        band.top = top;
        band.bottom = bottom;
    }
    HideCaret(doc->Window);
    InvalidateRect(doc->Window, &band, FALSE);
    ShowCaret(doc->Window);
}

// ---------------------------------------------------------------------------
// Redraw requests

void InvalidateDocument(Document* doc)
{
    if (!doc || HoldInvalidation(doc)) return;
    if (HasWindow(doc)) InvalidateRect(doc->Window, nullptr, FALSE);
    if (doc->SecondWindow && IsWindow(doc->SecondWindow)) InvalidateRect(doc->SecondWindow, nullptr, FALSE);
}

// Mode 0 covers the whole line that row belongs to, mode 1 runs from row to the end of its line,
// and mode 2 from row to the bottom of the window. Returns 1 when a repaint was asked for or is
// already held, 0 when the row can't be read or lies outside the view.
int16_t InvalidateRows(Document* doc, int32_t row, int mode)
{
    if (!doc || !HasWindow(doc)) return 0;
    // A document already kept to be repainted whole asks for nothing more.
    if (HeldWhole(doc)) return 1;
    if (row >= doc->RowCount) {
        InvalidateDocument(doc);
        return 1;
    }
    int32_t first = mode == 0 ? LineStartRow(doc, row) : row;
    if (first < 0) return 0;
    RowInfo ri;
    if (!GetRowInfo(doc, first, 1, &ri, nullptr) || !ri.Text) return 0;
    int pitch = RowPitch(doc);
    int textTop = TextTopOffset(doc);
    int top = textTop + int(first - doc->TopRow) * pitch;
    RECT rc;
    GetClientRect(doc->Window, &rc);
    int clientBottom = doc->TateYoko ? rc.right : rc.bottom;
    if (top >= clientBottom) return 0;
    int bottom;
    if (mode == 2) {
        bottom = clientBottom;
    } else {
        // RowInLine counts from 0: for the third row of a five-row line, mode 1 takes 5 - 2 = 3
        // rows, while mode 0 has gone back to the line's first row and takes all 5.
        int rows = mode == 0 ? LineRows(ri.Line) : LineRows(ri.Line) - ri.RowInLine;
        if (rows < 1) rows = 1;
        bottom = top + rows * pitch;
        if (first > doc->TopRow) top -= pitch;
        if (bottom <= textTop) return 0;
    }
    // A line that begins above the window has a negative top here, yet its lower rows may be
    // visible.
    if (top < 0) top = 0;
    InvalidateBand(doc, top, bottom);
    return 1;
}

void RedrawCursorLine(Document* doc)
{
    BothPanes(doc, [&] { InvalidateRows(doc, doc->CursorRow, 0); });
}

void RedrawCursorLineTail(Document* doc)
{
    BothPanes(doc, [&] { InvalidateRows(doc, doc->CursorRow, 1); });
}

void RedrawFromCursorLine(Document* doc)
{
    BothPanes(doc, [&] { InvalidateRows(doc, doc->CursorRow, 2); });
}

// ---------------------------------------------------------------------------
// Column arithmetic

int CursorByteToColumn(const Document* doc, const RowInfo* row)
{
    // Stepping byte by byte is enough, since a double-byte character is as many columns wide as it
    // has bytes and only tabs differ. A cursor beyond the text counts as being at its end;
    // UpdateCaret adds the excess itself.
    int n = doc->CursorByte < row->Length ? doc->CursorByte : row->Length;
    int column = 0;
    for (int i = 0; i < n; i++) column = NextColumn(doc, column, row->Text + i, 1);
    return column;
}

int ByteIndexForColumn(const Document* doc, const RowInfo* row)
{
    return ByteForColumn(doc, row->Text, row->Length, doc->CursorColumn, true, row->EndType == LINE_END_WRAPPED);
}

int ByteIndexForColumnSingleByte(const Document* doc, const RowInfo* row)
{
    return ByteForColumn(doc, row->Text, row->Length, doc->CursorColumn, false, row->EndType == LINE_END_WRAPPED);
}

// Passes wrapped as false, so a column past the end gives length even on a wrapped row.
int ByteIndexForColumnInText(const Document* doc, const char* text, int length)
{
    return ByteForColumn(doc, text, length, doc->CursorColumn, true, false);
}

int TextRunPixelWidth(Document* doc, const char* text, int n)
{
    SelectMeasureFont(doc);
    int cell = doc->CharWidth ? doc->CharWidth : 1;
    int x = 0;
    for (int i = 0; i < n;) {
        if (text[i] == '\t') {
            // Tab stops are counted in pixels from the start of the run, so text must begin at the
            // row's start. With a cell of 8 pixels and stops of 8, a tab is 64 pixels and x 70
            // moves on to 128.
            int tab = TabWidth(doc) * cell;
            x = (x / tab + 1) * tab;
            i++;
            continue;
        }
        int bytes = CharBytes(text + i, n - i);
        x += GetTextPixelWidth(doc, text + i, bytes);
        i += bytes;
    }
    return x;
}

// ---------------------------------------------------------------------------
// Caret and layout

static int HangingIndentOf(Document* doc, const RowInfo* row)
{
    // Only continuation rows of a line are indented; its first row, and every row of a quote or
    // header line, gets 0.
    if (!row->Line) return 0;
    const char* line = LineText(row->Line);
    int length = LineLength(row->Line);
    if (IsQuoteOrHeaderLine(doc, line, length, 1)) return 0;
    return row->RowInLine ? GetLineHangingIndent(doc, line, length) : 0;
}

// Nonzero while the visible upkeep is to be collected instead of done. Clearing it does nothing by
// itself: FlushViewUpkeep must be called afterwards.
int ViewUpkeepDeferred;

// The visible upkeep left for FlushViewUpkeep.
struct PendingView {
    Document* Caret;  // its caret, status line, ruler and scroll bars
    int PositionPane;
    HWND Repaint;
    Document* Invalid;  // its windows to be repainted whole
    Document* Pointer;  // the mouse pointer to be given back its shape
};
static PendingView pendingView;

// While the view's upkeep waits, a part of a document to be repainted is
// kept as the whole document, invalidated by the flush: a poll that
// dispatches paints meanwhile finds none, and the windows are painted once.
static bool HoldInvalidation(Document* doc)
{
    if (!ViewUpkeepDeferred) return false;
    Document* other = pendingView.Invalid;
    if (other && other != doc) {
        pendingView.Invalid = nullptr;
        InvalidateDocument(other);
    }
    pendingView.Invalid = doc;
    return true;
}

static bool HeldWhole(const Document* doc) { return ViewUpkeepDeferred && pendingView.Invalid == doc; }

static void ShowCaretState(Document* doc, const RowInfo* row);

static void FlushPendingCaret()
{
    Document* doc = pendingView.Caret;
    // The slot is emptied before the checks, so a caret that can't be shown now, for instance
    // under CaretHold, is dropped and not tried again. The row is read anew, as the text may have
    // changed since UpdateCaret ran.
    pendingView.Caret = nullptr;
    RowInfo ri;
    if (!doc || !HasWindow(doc) || CaretHold || !GetRowInfo(doc, doc->CursorRow, 1, &ri, nullptr) || !ri.Text)
        return;
    ShowCaretState(doc, &ri);
}

void DeferPositionPane() { pendingView.PositionPane = 1; }

void DeferPointerRestore(Document* doc) { pendingView.Pointer = doc; }

// There is room for one window. A different one already waiting is painted at once, so its repaint
// isn't lost when the slot is overwritten.
void DeferRepaint(HWND window)
{
    if (pendingView.Repaint && pendingView.Repaint != window && IsWindow(pendingView.Repaint))
        UpdateWindow(pendingView.Repaint);
    pendingView.Repaint = window;
}

void FlushViewUpkeep(HWND painting)
{
    // Going on while deferred would send InvalidateDocument straight back into the slot just
    // emptied.
    if (ViewUpkeepDeferred) return;
    if (Document* invalid = pendingView.Invalid) {
        pendingView.Invalid = nullptr;
        InvalidateDocument(invalid);
        // The held document's own window is painted in this flush unless another window has been
        // asked for.
        if (!pendingView.Repaint && HasWindow(invalid)) pendingView.Repaint = invalid->Window;
    }
    FlushPendingCaret();
    if (pendingView.PositionPane) {
        pendingView.PositionPane = 0;
        RefreshPositionPane();
    }
    if (Document* pointer = pendingView.Pointer) {
        pendingView.Pointer = nullptr;
        SetDocumentMouseCursor(pointer);
    }
    // Painting comes last, after the caret and scroll positions are settled, so the window is
    // drawn in its final state. The window named by painting is left out, and passing 0 leaves out
    // none.
    HWND repaint = pendingView.Repaint;
    pendingView.Repaint = 0;
    if (repaint && repaint != painting && IsWindow(repaint)) UpdateWindow(repaint);
}

// CursorColumn decides the direction: -1 means CursorByte is right and the column follows from it,
// any other value means the column is right and the byte is looked up. A caller that moves by byte
// must therefore set -1 first. A row passed in given is used unchecked and must have its Text.
void UpdateCaret(Document* doc, const RowInfo* given)
{
    if (!doc) return;
    RowInfo ri;
    if (given) {
        ri = *given;
    } else if (!GetRowInfo(doc, doc->CursorRow, 1, &ri, nullptr) || !ri.Text) {
        return;
    }
    int cell = CellWidth(doc);
    if (!doc->FixedPitch) doc->FreeCursor = 0;
    int indent = HangingIndentOf(doc, &ri);
    int column;
    // A placement by byte or at a new column: its pixel x (proportional
    // fonts) becomes the one vertical moves keep, as the column does.
    const bool placed = doc->CursorColumn == -1 || doc->RememberedColumn < 0;
    if (doc->CursorColumn == -1) {
        column = CursorByteToColumn(doc, &ri) + (doc->FreeCursor ? 0 : indent);
        doc->RememberedColumn = int16_t(column + (doc->FreeCursor ? 0 : 0));
        // A byte beyond the text counts one column each: with 10 bytes of plain text and
        // CursorByte 13 the column is 13.
        if (doc->CursorByte > ri.Length) {
            column += doc->CursorByte - ri.Length;
            doc->RememberedColumn = int16_t(column);
        }
        if (!doc->FixedPitch) doc->CaretPixelX = int16_t(TextRunPixelWidth(doc, ri.Text, doc->CursorByte < ri.Length ? doc->CursorByte : ri.Length));
    } else {
        int target = doc->CursorColumn;
        // In a proportional font a vertical move aims at the kept pixel place, not at the last
        // column: CaretPixelX 120 with CharWidth 8 gives column 15.
        if (!doc->FixedPitch && !doc->FreeCursor && doc->CharWidth && !placed) target = doc->CaretPixelX / doc->CharWidth;
        if (!GetCapture()) target -= indent;
        if (target < 0) target = 0;
        int16_t saved = doc->CursorColumn;
        // The column vertical moves keep: taken from a placement that set
        // no remembered column, kept unchanged across shorter rows.
        if (doc->RememberedColumn < 0) doc->RememberedColumn = saved;
        // The look-ups take their target from CursorColumn, so it's lent to them for the call and
        // put back right after.
        doc->CursorColumn = int16_t(target);
        // During a selection the cursor may stand behind the last character of a wrapped row, so
        // that this character can be selected too.
        int byte = doc->SelectState ? ByteIndexForColumnInText(doc, ri.Text, ri.Length) : ByteIndexForColumn(doc, &ri);
        doc->CursorColumn = saved;
        doc->CursorByte = int16_t(byte);
        column = CursorByteToColumn(doc, &ri);
        // The free cursor goes on past the text by counting virtual bytes, at most to the last
        // column. On a 10-byte row without tabs or indent, target 25 gives byte and column 25, and
        // target 200 with Width 80 gives 79.
        if (doc->FreeCursor && target > column && byte >= ri.Length) {
            int extra = target - column;
            if (column + extra > doc->Width - 1) extra = doc->Width - 1 - column;
            if (extra > 0) {
                doc->CursorByte = int16_t(doc->CursorByte + extra);
                column += extra;
            }
        }
        column += indent;
    }
    doc->CursorColumn = int16_t(column);
    if (doc->CursorColumn < 0) doc->CursorColumn = 0;
    doc->CursorDisplayColumn = doc->CursorColumn;  // the ruler's inverted cell
    doc->CaretColumn = doc->CursorColumn;  // the box edge, past the line end included
    // The cursor's byte counted from the start of the whole line, not of the row; with ColumnTotal
    // set it is the column on the row instead.
    doc->CursorLineColumn = int16_t(ri.Text - LineText(ri.Line) + doc->CursorByte);
    if (doc->ColumnTotal) doc->CursorLineColumn = int16_t(column);

    // A column this far outside the row is logged and the caret stays where it was. The cursor
    // fields above have already been changed by then.
    if (doc->FixedPitch && column >= doc->Width + 8) {
        LOG_ERROR("%ld %d %d", long(doc->CursorRow), column, int(doc->Width));
        DebugPrintf("caret row %ld column %d width %d", long(doc->CursorRow), column, int(doc->Width));
        return;
    }
    if (CaretHold) return;

    int left = LeftGutterWidth(doc) + LineNumberWidth(doc);
    int x;
    if (doc->FixedPitch) {
        x = left + (column - doc->XLeft) * cell;
    } else {
        int inRow = doc->CursorByte < ri.Length ? doc->CursorByte : ri.Length;
        // Only the bytes inside the text can be measured; each one beyond it counts as one
        // CharWidth.
        x = left + TextRunPixelWidth(doc, ri.Text, inRow) + (doc->CursorByte - inRow) * doc->CharWidth;
        if (placed) doc->CaretPixelX = int16_t(x - left);
    }
    int y = TextTopOffset(doc) + int(doc->CursorRow - doc->TopRow) * RowPitch(doc);
    // In insert mode this cursor type is half a character high, as ShowCaretState makes it, so it
    // is moved down to stand on the lower half of the row.
    if (!doc->OverWriteMode && CommonSettings.CursorTypeDos && !doc->TateYoko && !IsTextDragActive())
        y += doc->CharHeight / 2;

    // Horizontal scroll in steps of 8 columns.
    int w = doc->ScreenWidth - doc->PrintNumber;
    int k = column;
    int oldXLeft = doc->XLeft;
    while (doc->XLeft > 0 && doc->Width + 10 < w + doc->XLeft) doc->XLeft = int16_t(doc->XLeft - 8);
    // Keeps two columns visible to the left of the cursor where it can: with the cursor at 15 and
    // XLeft 24, the loop goes to 16 and then to 8.
    if (!SuppressCaretScrollLeft)
        while (doc->XLeft > 0 && k < doc->XLeft + 2) doc->XLeft = int16_t(doc->XLeft - 8);
    // Keeps the cursor clear of the right edge: column 90 in a view of 80 takes XLeft from 0 to 8
    // to 16. The second condition leaves at least two columns on the left after a step; without it
    // a very narrow window would scroll right past what the loop above demands.
    if (!WindowSwitching)
        while (k > doc->XLeft + w - 4 && k >= doc->XLeft + 10) doc->XLeft = int16_t(doc->XLeft + 8);
    // A row that fits the view entirely is never left scrolled.
    if (doc->Width < w && k <= doc->Width) doc->XLeft = 0;
    if (doc->XLeft < 0) doc->XLeft = 0;
    if (doc->XLeft != oldXLeft) {
        InvalidateDocument(doc);
        // x was worked out with the old XLeft, so it is shifted by the columns scrolled: 16
        // columns to the right take 16 cells off.
        if (doc->FixedPitch) x -= (doc->XLeft - oldXLeft) * cell;
    }
    doc->CaretX = int16_t(x);
    doc->CaretY = int16_t(y);

    UpdateCursorCharCodes(doc, &ri);
    if (ViewUpkeepDeferred) {
        // One caret can wait at a time, so that of another document is shown now, before its place
        // is taken.
        if (pendingView.Caret && pendingView.Caret != doc) FlushPendingCaret();
        pendingView.Caret = doc;
        return;
    }
    if (pendingView.Caret && pendingView.Caret != doc) FlushPendingCaret();
    pendingView.Caret = nullptr;
    ShowCaretState(doc, &ri);
}

// The caret made and shown at its place with the shape of the character
// under it, the IME window placed there, and the window's status line,
// ruler and scroll bars brought up to the cursor.
static void ShowCaretState(Document* doc, const RowInfo* row)
{
    const RowInfo& ri = *row;
    int cell = CellWidth(doc);
    if (HasWindow(doc) && GetFocus() == doc->Window) {
        // The old caret has to go before CreateCaret replaces it with one of the new shape. The
        // new one starts hidden and appears through ShowDocumentCaret. A window without the focus
        // skips this but still gets its status line and scroll bars.
        HideDocumentCaretKeepUnderline(0, doc);
        int cw, ch;
        bool wide = doc->CursorByte < ri.Length && CharBytes(ri.Text + doc->CursorByte, ri.Length - doc->CursorByte) == 2;
        if (IsTextDragActive()) {
            cw = 2;
            ch = doc->CharHeight;
        } else if (doc->OverWriteMode) {
            if (doc->FixedPitch) cw = cell * (wide ? 2 : 1);
            else if (doc->CursorByte < ri.Length) cw = GetTextPixelWidth(doc, ri.Text + doc->CursorByte, wide ? 2 : 1);
            else cw = GetTextPixelWidth(doc, " ", 1);
            ch = doc->CharHeight;
        } else if (CommonSettings.CursorTypeDos) {
            cw = cell * (wide ? 2 : 1);
            ch = doc->TateYoko ? cell / 2 : doc->CharHeight / 2;
            if (doc->TateYoko) cw = cell * (wide ? 2 : 1);
        } else {
            cw = 2;
            ch = doc->CharHeight;
        }
        // The sizes above are along and across the writing direction; in vertical writing these
        // are the screen's height and width.
        if (doc->TateYoko) {
            int t = cw;
            cw = ch;
            ch = t;
        }
        // A size of 0 would make Windows choose its own border width, hence the minimum of 1.
        CreateCaret(doc->Window, 0, cw > 0 ? cw : 1, ch > 0 ? ch : 1);
        ShowDocumentCaret(0, doc);
        RequestImeWindowPosition(doc);
    }
    if (HasWindow(doc) && (doc->PrintStatusLine || doc->PrintRuler) && doc->HeaderHeight) {
        // The window status line and the ruler show the cursor position.
        // The ruler's inverted cell moves without the ruler being redrawn.
        char status[256];
        BuildStatusLine(doc, status);
        HDC dc = GetDC(doc->Window);
        DrawStatusLineAndRuler(dc, doc, status, 0);
        ReleaseDC(doc->Window, dc);
    }
    UpdateScrollPositions(doc);
}

void ShowDocumentCaret(HDC dc, Document* doc)
{
    if (!HasWindow(doc)) return;
    if (doc->TateYoko) {
        RECT rc;
        GetClientRect(doc->Window, &rc);
        // CaretY is the distance from the right edge, and a caret is placed by its left side, so
        // its thickness is taken off as well: 600 - 40 - 16 gives x 544.
        SetCaretPos(rc.right - doc->CaretY - doc->CharHeight, doc->CaretX);
    } else {
        SetCaretPos(doc->CaretX, doc->CaretY);
    }
    // The underline is drawn while the caret is still hidden, so the blinking caret doesn't get
    // mixed into it. Hiding goes in the reverse order.
    DrawCursorUnderline(dc, doc);
    ShowCaret(doc->Window);
}

void HideDocumentCaret(HDC dc, Document* doc)
{
    if (!HasWindow(doc)) return;
    HideCaret(doc->Window);
    EraseCursorUnderline(dc, doc, 0);
}

void HideDocumentCaretKeepUnderline(HDC dc, Document* doc)
{
    if (!HasWindow(doc)) return;
    HideCaret(doc->Window);
    EraseCursorUnderline(dc, doc, 1);
}

void UpdateTextTopOffset(Document* doc)
{
    if (!doc) return;
    int bands = (doc->PrintRuler ? 1 : 0) + (doc->PrintStatusLine ? 1 : 0);
    // One pixel besides the text height of each band: the ruler and status line together at
    // CharHeight 16 give 33, and no band gives 0.
    doc->HeaderHeight = uint8_t(bands ? 1 + bands * doc->CharHeight : 0);
}

void RotateClientRect(const Document* doc, RECT* rect)
{
    if (!doc->TateYoko) return;
    // Swaps only right and bottom, so the rectangle must start at 0,0 as a client rectangle does.
    LONG t = rect->right;
    rect->right = rect->bottom;
    rect->bottom = t;
}

// A window shorter than one whole row keeps ScreenHeight 0, so that the
// dispatcher runs no command in it; ScreenRowsPartial is at least 1.
void LayoutDocumentWindow(Document* doc)
{
    if (!doc || doc->Window == BUFFER_WINDOW_HIDDEN || !HasWindow(doc)) return;
    RECT rc;
    GetClientRect(doc->Window, &rc);
    // The painter mirrors vertical writing at the client width.
    doc->VerticalExtent = int16_t(rc.right);
    RotateClientRect(doc, &rc);
    int pitch = RowPitch(doc);
    int t = TextTopOffset(doc);
    int h = int(rc.bottom);
    if (t < h) {
        // ScreenHeight counts whole rows and ScreenRowsPartial a cut-off last one too: 467 pixels
        // at a pitch of 20 give 23 and 24.
        doc->ScreenHeight = uint16_t((h - t) / pitch);
        doc->ScreenRowsPartial = uint16_t((h - t + pitch - 1) / pitch);
    } else {
        doc->ScreenHeight = 0;
        doc->ScreenRowsPartial = 0;
    }
    if (doc->ScreenRowsPartial < 1) doc->ScreenRowsPartial = 1;
    int cell = CellWidth(doc) ? CellWidth(doc) : 1;
    int width = int(rc.right) - LeftGutterWidth(doc);
    doc->ScreenWidth = uint16_t(width > 0 ? width / cell : 0);
    UpdateTextTopOffset(doc);
}

int LineSpacingPixels(int index, int fontHeight)
{
    if (index < 0 || index > 9) return 0;
    // Index 3 gives 3 pixels at any font height; index 7, "1/4", gives 4 for a font height of 16.
    const char* name = LineSpacingNames[index];
    if (name[1] == '/') return fontHeight / (name[2] - '0');
    return name[0] - '0';
}

int UpdateCursorCharCodes(Document* doc, const RowInfo* row)
{
    doc->StatusCharCode = -1;
    doc->CursorCharCode = -1;
    doc->NextCharCode = -1;
    int escaped = 0;
    auto endCodes = [&](uint16_t end) {
        switch (end) {
        case LINE_END_CRLF: doc->CursorCharCode = 13; doc->NextCharCode = 10; break;
        case LINE_END_LF: doc->CursorCharCode = 10; break;
        case LINE_END_CR: doc->CursorCharCode = 13; break;
        default: break;
        }
    };
    // At or past the end of the text the line end is the character: CRLF gives 13 with 10 as the
    // next, LF gives 10. A wrapped row has no line end of its own, so the codes stay -1.
    if (doc->CursorByte >= row->Length) {
        if (row->EndType != LINE_END_WRAPPED) endCodes(row->EndType);
        return 0;
    }
    const uint8_t* p = reinterpret_cast<const uint8_t*>(row->Text) + doc->CursorByte;
    int left = row->Length - doc->CursorByte;
    // An escape pair stands for its second byte alone. The result 1 lets the caller tell it from
    // an ordinary character with the same code.
    if (*p == 0xFF && left >= 2 && DoubleByteMode()) {
        doc->CursorCharCode = p[1];
        escaped = 1;
        return escaped;
    }
    doc->CursorCharCode = *p;
    if (left >= 2) {
        doc->NextCharCode = p[1];
    } else if (row->EndType != LINE_END_WRAPPED) {
        // On the last byte of a row the next code is the first byte of the line end, 13 for both
        // CR and CRLF.
        doc->NextCharCode = row->EndType == LINE_END_LF ? 10 : row->EndType == LINE_END_NONE ? -1 : 13;
    }
    int mode = CommonSettings.StatusKanjiCode;
    // Mode 4 follows the document's own encoding; for one that is neither EUC nor JIS it becomes 0
    // and StatusCharCode stays -1.
    if (mode == 4) mode = doc->KanjiCode == KANJI_EUC ? 2 : doc->KanjiCode == KANJI_JIS ? 1 : 0;
    if (DoubleByteMode() && mode) {
        if (left >= 2 && IsLeadByte(*p)) {
            // Shift-JIS 0x889F is JIS 0x3021, which mode 2 turns into EUC 0xB0A1. Mode 3 gives the
            // row and cell number in decimal: 48 * 100 + 33 - 3232 = 1601, where 3232 removes the
            // offset of 32 from both halves.
            uint16_t jis = SjisToJis(p[0], p[1]);
            if (mode == 1) doc->StatusCharCode = int16_t(jis);
            else if (mode == 2) doc->StatusCharCode = int16_t(jis | 0x8080);
            else if (mode == 3) doc->StatusCharCode = int16_t((jis >> 8) * 100 + (jis & 0xFF) - 3232);
        } else if (mode == 2 && *p >= 0xA0 && *p <= 0xDF) {
            // EUC writes half-width katakana as two bytes led by 0x8E, so 0xB1 is shown as 0x8EB1.
            doc->StatusCharCode = int16_t(0x8E00 + *p);
        }
    }
    return escaped;
}

// ---------------------------------------------------------------------------
// Scroll bars

static int ResettingRanges;

void ResetScrollRanges(Document* doc)
{
    // Showing or hiding a bar resizes the client area, and messages sent from within
    // SetScrollRange could lead back here; the flag ends such a nested call.
    if (ResettingRanges || !HasWindow(doc)) return;
    ResettingRanges = 1;
    EraseCursorUnderline(0, doc, 0);
    int rowBar = doc->TateYoko ? SB_HORZ : SB_VERT;
    int columnBar = doc->TateYoko ? SB_VERT : SB_HORZ;
    // A range of 0 to 0 makes Windows hide the bar.
    SetScrollRange(doc->Window, rowBar, 0, doc->PrintVScroll ? 1000 : 0, TRUE);
    SetScrollRange(doc->Window, columnBar, 0, doc->PrintHScroll ? 1000 : 0, TRUE);
    // No computed position is -1, so the next UpdateScrollPositions is sure to set the thumb
    // again.
    doc->RowThumbPos = -1;
    doc->ColumnThumbPos = -1;
    if (doc->SecondWindow && IsWindow(doc->SecondWindow)) {
        SetScrollRange(doc->SecondWindow, rowBar, 0, doc->PrintVScroll ? 1000 : 0, TRUE);
        SetScrollRange(doc->SecondWindow, columnBar, 0, doc->PrintHScroll ? 1000 : 0, TRUE);
        if (doc->SecondView) {
            doc->SecondView->RowThumbPos = -1;
            doc->SecondView->ColumnThumbPos = -1;
        }
    }
    ResettingRanges = 0;
}

// The row count scaled by the whole size (loaded bytes plus the unread rest
// of the file) over the loaded bytes.  A document with nothing loaded yet
// is estimated by its rows alone instead of dividing by zero.
int32_t EstimateRowCount(const Document* doc)
{
    if (doc->FullyLoaded || doc->LoadedBytes <= 0) return doc->RowCount;
    int64_t rows = doc->RowCount > 0 ? doc->RowCount : 0;
    int64_t rest = doc->FileSize > doc->ReadPosition ? doc->FileSize - doc->ReadPosition : 0;
    // With 1000 rows in 50000 loaded bytes and 150000 unread, the estimate is 1000 * 200000 /
    // 50000 = 4000. The product is taken in 64 bits because it can exceed 32.
    int64_t estimate = rows * (int64_t(doc->LoadedBytes) + rest) / doc->LoadedBytes;
    if (estimate > int64_t(MAX_ROW_NUMBER)) estimate = MAX_ROW_NUMBER;
    return int32_t(estimate < rows ? rows : estimate);
}

int HorizontalScrollSpan(const Document* doc)
{
    int s = doc->ScreenWidth - doc->PrintNumber - 2;
    int span = doc->Width - s;
    if (span <= 0) return 0;
    // Rounded up to whole steps of 8, the unit in which XLeft moves: Width 100 in a view of 80
    // without line numbers leaves 22, which becomes 24.
    return (span + 7) / 8 * 8;
}

void UpdateScrollPositions(Document* doc)
{
    if (!HasWindow(doc)) return;
    int rowBar = doc->TateYoko ? SB_HORZ : SB_VERT;
    int columnBar = doc->TateYoko ? SB_VERT : SB_HORZ;
    if (doc->PrintVScroll) {
        int32_t rows = doc->FullyLoaded ? doc->RowCount : EstimateRowCount(doc);
        int32_t span = rows - doc->ScreenHeight;
        // The thumb's 0 to 1000 stands for the range of TopRow, not of all rows: with 1040 rows
        // and 40 on screen, TopRow 250 gives 250.
        int pos = span > 0 ? int(int64_t(doc->TopRow) * 1000 / span) : 0;
        if (pos > 999) pos = 999;
        if (pos < 0) pos = 0;
        if (doc->TateYoko) pos = 1000 - pos;
        if (pos != doc->RowThumbPos) {
            doc->RowThumbPos = int16_t(pos);
            SetScrollPos(doc->Window, rowBar, pos, TRUE);
        }
    }
    if (doc->PrintHScroll) {
        int span = HorizontalScrollSpan(doc);
        int pos = span > 0 ? doc->XLeft * 1000 / span : 0;
        // A scrolled view must not look unscrolled: if the span is 0 or the quotient rounds down
        // to 0 while XLeft is positive, the thumb goes to the end.
        if (pos == 0 && doc->XLeft > 0) pos = 1000;
        if (pos > 1000) pos = 1000;
        if (pos != doc->ColumnThumbPos) {
            doc->ColumnThumbPos = int16_t(pos);
            SetScrollPos(doc->Window, columnBar, pos, TRUE);
        }
    }
}

void DocumentVScroll(Document* doc, int code, int position)
{
    if (!doc || !HasWindow(doc)) return;
    HWND window = doc->Window;
    unsigned key = 0;
    switch (code) {
    // In vertical writing the rows lie on the horizontal bar and its left end is further on in the
    // text, so the arrow and page keys are exchanged.
    case SB_LINEUP: key = doc->TateYoko ? 0x28 : 0x26; break;
    case SB_LINEDOWN: key = doc->TateYoko ? 0x26 : 0x28; break;
    case SB_PAGEUP: key = doc->TateYoko ? 0x22 : 0x21; break;
    case SB_PAGEDOWN: key = doc->TateYoko ? 0x21 : 0x22; break;
    default: break;
    }
    if (key) {
        ExecuteInput(window, KEY_SCROLL | key, INPUT_SCROLL_KEY);
        return;
    }
    if (doc->TateYoko) position = 1000 - position;
    if (code == SB_THUMBPOSITION) {
        // A fully loaded document has already followed the thumb during SB_THUMBTRACK; one still
        // loading moves only when the thumb is released.
        if (doc->FullyLoaded) return;
        doc->NoRedraw = 1;
        int32_t previous = -1;
        // Going to a row may load more of the file and so change the estimate the row came from.
        // The target is therefore worked out again until it repeats, the cursor doesn't reach it,
        // or five tries are used up.
        for (int tries = 0; tries < 5; tries++) {
            int32_t target = int32_t(int64_t(EstimateRowCount(doc)) * position / 1000);
            if (target == previous) break;
            previous = target;
            GotoRow(doc, target, 0);
            if (doc->CursorRow != target) break;
        }
        GotoRow(doc, int32_t(int64_t(EstimateRowCount(doc)) * position / 1000), 0);
        ExecuteInput(window, 0, INPUT_AFTER_CHANGE);
        doc->NoRedraw = 0;
        InvalidateDocument(doc);
        return;
    }
    if (code == SB_THUMBTRACK) {
        if (!doc->FullyLoaded) return;
        int32_t span = doc->RowCount - doc->ScreenHeight;
        // The cursor keeps its distance from the top row while dragging: with 1040 rows, 40 on
        // screen and position 500 the top becomes 500, and a cursor 7 rows down goes to 507.
        int32_t distance = doc->CursorRow - doc->TopRow;
        if (span <= 0) {
            doc->TopRow = 0;
        } else if (position != doc->RowThumbPos) {
            int32_t top = int32_t(int64_t(position) * span / 1000);
            if (top > span) top = span;
            if (top < 0) top = 0;
            doc->TopRow = top;
            doc->CursorRow = top + distance;
            if (doc->CursorRow > doc->RowCount - 1) doc->CursorRow = doc->RowCount - 1;
            if (doc->CursorRow < 0) doc->CursorRow = 0;
        }
        InvalidateDocument(doc);
        ExecuteInput(window, 0, INPUT_AFTER_CHANGE);
    }
}

void DocumentHScroll(Document* doc, int code, int position)
{
    if (!doc || !HasWindow(doc)) return;
    HWND window = doc->Window;
    switch (code) {
    case SB_LINEUP:
    case SB_PAGEUP:
        ExecuteInput(window, KEY_SCROLL | 0x25, INPUT_SCROLL_KEY);
        return;
    case SB_LINEDOWN:
    case SB_PAGEDOWN:
        ExecuteInput(window, KEY_SCROLL | 0x27, INPUT_SCROLL_KEY);
        return;
    case SB_THUMBPOSITION: {
        // A thumb let go where it already stood changes nothing; without this, rounding could
        // still move the view.
        if (position == doc->ColumnThumbPos) return;
        int span = HorizontalScrollSpan(doc);
        int target = (position * span / 1000 + (doc->ScreenWidth - doc->PrintNumber) % 8) / 8 * 8;
        doc->NoRedraw = 1;
        // The scroll commands run one at a time until XLeft is on the target. A command that
        // leaves XLeft as it was ends the loop, and NoRedraw is set until the single repaint at
        // the end.
        for (int guard = 0; guard < 1000 && doc->XLeft != target; guard++) {
            int before = doc->XLeft;
            ExecuteInput(window, doc->XLeft < target ? IDM_ScrollRight : IDM_ScrollLeft, INPUT_COMMAND);
            if (doc->XLeft == before) break;
        }
        doc->NoRedraw = 0;
        InvalidateDocument(doc);
        return;
    }
    default:
        return;
    }
}

// ---------------------------------------------------------------------------
// File history

int CollectMarkedLinesForHistory(Document* doc, int32_t* marks, int n)
{
    // Every entry is set before any early return, so unused ones are always -1 and the caller need
    // not clear the array.
    for (int i = 0; i < n; i++) marks[i] = -1;
    if (!doc || !doc->BlockTable) return 0;
    // MarkSaveSize is in units of 1024 bytes: at 64, a document over 65536 bytes yields no marks.
    if (uint32_t(DocumentByteSize(doc)) > uint32_t(CommonSettings.MarkSaveSize) * 1024) return 0;
    int count = 0;
    int32_t line = 0;
    for (int b = 0; b < doc->BlockCount && count < n; b++) {
        BlockEntry* e = &doc->BlockTable[b];
        TextBlock* block = TouchBlock(doc, e);
        // A block that can't be had ends the search, and the marks found so far are still
        // returned.
        if (!block) break;
        const LineRecord* r = FirstLineRecord(block);
        // line counts on across the blocks, so each mark is a line number from 0 in the whole
        // document, in ascending order.
        for (unsigned k = 0; k < EntryLines(*e) && count < n; k++, r = NextLineRecord(r), line++)
            if (r->Flags & LINE_MARKED) marks[count++] = line;
    }
    return count;
}

