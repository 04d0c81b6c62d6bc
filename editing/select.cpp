// Selections and the three buffer documents.  A document has at most one
// selection: its SelectState, its anchor and the cursor.  The buffers
// (slot 20 the cut buffer, 21 the box cut buffer, 22 the line-delete
// buffer) are documents without a window; their text is their lines
// followed by one empty last line, so a buffer holds something when it has
// at least two display rows.
#include "editing/select.h"

#include <cstring>

#include "common/wstr.h"
#include "display/services.h"
#include "editing/caret.h"
#include "editing/commands.h"
#include "editing/insert.h"
#include "editing/jump.h"
#include "textstore/edit.h"
#include "textstore/errorlog.h"
#include "textstore/loader.h"
#include "textstore/opendoc.h"
#include "textstore/rows.h"
#include "textstore/textpool.h"

// Turns an anchor and the live cursor into an ordered line and byte range, and runs the cut
// buffers as ordinary documents. Starting a selection only records the anchor; after that, moving
// the cursor changes the extent, and GetSelectionRange works out the order afresh on each call.
// The select commands build on StartSelection, which toggles, so they look at or clear the old
// state first. CreateCutBuffers has to run before the buffers are filled, emptied or shown. Buffer
// text goes in ahead of the empty last row, and the row count alone tells whether there is any.
[[maybe_unused]] static const char Version[] = "@(#)select.cpp version=1";

const char* const BufferTitles[3] = {"カットバッファ", "箱型カットバッファ", "行削除バッファ"};

// Shared by the setter, the getter and GetSelectedLineText. The last of these writes the two byte
// fields only, so the line fields stay as the last setter call left them.
static SelectionRange SavedRange;

// ---------------------------------------------------------------------------
// Selection state

bool StartSelection(Document* doc)
{
    if (!doc) {
        LOG_ERROR0();
        return false;
    }
    if (doc->BufferKind != BUFFER_KIND_DOCUMENT) return false;
    // A call during a selection ends it and still answers true, so true does not mean that a
    // selection is active. Callers that need a fresh one cancel first or note the old state.
    if (doc->SelectState) {
        CancelSelection(doc);
    } else {
        RowInfo ri;
        if (!GetRowInfo(doc, doc->CursorRow, 1, &ri, nullptr) || !ri.Text) {
            LOG_ERROR("%ld", long(doc->CursorRow));
            return false;
        }
        doc->SelectState = 2;
        doc->SelectAnchor.Row = doc->CursorRow;
        doc->SelectAnchor.Column = int16_t(CursorByteToColumn(doc, &ri));
        // The cursor byte can lie past the end of its row; the anchor is held to the row's length.
        // Cursor byte 12 in a row of 5 bytes gives anchor byte 5.
        doc->SelectAnchor.Byte = doc->CursorByte < ri.Length ? doc->CursorByte : int16_t(ri.Length);
        doc->SavedAnchorColumns[0] = doc->SelectAnchor.Byte;
        doc->SavedAnchorColumns[1] = doc->SelectAnchor.Column;
    }
    doc->SelectStartRow = doc->SelectAnchor.Row;
    return true;
}

void CancelSelection(Document* doc)
{
    if (!doc) return;
    if (doc->SelectState) {
        doc->SelectState = 0;
        if (HasWindow(doc)) InvalidateRect(doc->Window, nullptr, FALSE);
    }
    // Cleared even when no selection was active, so BoxMode cannot outlast the selection state.
    doc->BoxMode = 0;
}

bool GetSelectionRange(Document* doc, SelectionRange* range)
{
    if (!doc || !range) return false;
    RowInfo anchor, cursor;
    if (!GetRowInfo(doc, doc->SelectAnchor.Row, 1, &anchor, nullptr) || !anchor.Text) return false;
    int32_t anchorLine = anchor.LineNumber;
    // A row's text points into its logical line, so the difference is the row's start offset:
    // anchor byte 5 in a row starting at offset 80 becomes 85. The numbers are taken before the
    // second row lookup, and the first record's text pointer is not used after it.
    int anchorByte = int(anchor.Text - LineText(anchor.Line)) + doc->SelectAnchor.Byte;
    if (!GetRowInfo(doc, doc->CursorRow, 1, &cursor, nullptr) || !cursor.Text) return false;
    int32_t cursorLine = cursor.LineNumber;
    int byte = doc->CursorByte < cursor.Length ? doc->CursorByte : cursor.Length;
    int cursorByte = int(cursor.Text - LineText(cursor.Line)) + byte;
    bool cursorFirst = doc->CursorRow != doc->SelectAnchor.Row ? doc->CursorRow < doc->SelectAnchor.Row
                                                               : cursorByte < anchorByte;
    // Within one logical line the offsets decide, not the rows. With a wrap at offset 80, the end
    // of row 3 and the start of row 4 are the same place: by rows the cursor could come first, by
    // bytes the two are equal and the side becomes 0.
    if (cursorLine == anchorLine) cursorFirst = cursorByte < anchorByte;
    if (cursorFirst) {
        *range = SelectionRange{cursorLine, int16_t(cursorByte), anchorLine, int16_t(anchorByte), -1};
    } else {
        int side = cursorLine == anchorLine && cursorByte == anchorByte ? 0 : 1;
        *range = SelectionRange{anchorLine, int16_t(anchorByte), cursorLine, int16_t(cursorByte), side};
    }
    return true;
}

void SetSavedSelectionRange(const SelectionRange& range) { SavedRange = range; }

void GetSavedSelectionRange(SelectionRange* range)
{
    if (range) *range = SavedRange;
}

int GetSelectedLineText(Document* doc, char* buffer, int max, int escapeTabs)
{
    if (!doc || !buffer || max <= 0) return 0;
    buffer[0] = 0;
    if (doc->SelectState != 1 && doc->SelectState != 2) return 0;
    SelectionRange range;
    if (!GetSelectionRange(doc, &range) || range.StartLine != range.EndLine) return 0;
    // An empty range is not just reported as 0: the selection itself is ended.
    if (range.StartByte == range.EndByte) {
        CancelSelection(doc);
        return 0;
    }
    LineIter it;
    LineRecord* line = LineIterBegin(doc, range.StartLine, &it);
    if (!line) return 0;
    const char* text = LineText(line);
    int length = LineLength(line);
    int end = range.EndByte < length ? range.EndByte : length;
    int n = 0;
    // Room counts the bytes written, the NUL included: a tab may become two.
    for (int i = range.StartByte; i < end;) {
        uint8_t c = uint8_t(text[i]);
        // In double-byte mode a 0xFF byte and the byte after it are left out of the copy as a
        // pair.
        if (c == 0xFF && DoubleByteMode() && i + 1 < end) {
            i += 2;
            continue;
        }
        if (IsLeadByte(c) && i + 1 < end) {
            // A pair that does not fit ends the copy, so a double-byte character is never split.
            // With max 4 and 2 bytes written, 2 + 2 + 1 exceeds 4 and the loop stops.
            if (n + 2 + 1 > max) break;
            buffer[n++] = char(c);
            buffer[n++] = text[i + 1];
            i += 2;
            continue;
        }
        if (c == '\t') {
            int need = escapeTabs ? 2 : 1;
            if (n + need + 1 > max) break;
            if (escapeTabs) {
                buffer[n++] = '\\';
                buffer[n++] = 't';
            } else {
                buffer[n++] = '\t';
            }
        } else if (c >= 0x20 && c != 0x7F) {
            if (n + 1 + 1 > max) break;
            buffer[n++] = char(c);
        }
        // Reached by control characters too: they are passed over without being written, so the
        // result can be shorter than the range.
        i++;
    }
    buffer[n] = 0;
    SavedRange.StartByte = range.StartByte;
    SavedRange.EndByte = range.EndByte;
    return n;
}

// ---------------------------------------------------------------------------
// Buffer documents

Document* BufferDocument(int slot) { return &DocumentTable[size_t(slot)]; }

int BufferHoldsText(int slot) { return BufferDocument(slot)->RowCount >= 2; }

int CreateCutBuffers()
{
    static constexpr int SLOTS[3] = {CUT_BUFFER_SLOT, BOX_CUT_BUFFER_SLOT, LINE_DELETE_BUFFER_SLOT};
    for (int i = 0; i < 3; i++) {
        Document* doc = BufferDocument(SLOTS[i]);
        // The placeholder makes Window nonzero, which is what FreeCutBuffers tests before it frees
        // a slot.
        if (!doc->Window) doc->Window = BUFFER_WINDOW_HIDDEN;
        if (!LoadDocument(nullptr, doc)) {
            LOG_ERROR("%d", SLOTS[i]);
            // The buffers loaded before the failing one stay loaded.
            return 0;
        }
        if (doc->Pathname) std::strcpy(doc->Pathname, BufferTitles[i]);
        if (doc->Filename) std::strcpy(doc->Filename, BufferTitles[i]);
        LoadUpToRow(doc, 100);
    }
    return 1;
}

void FreeCutBuffers()
{
    // Relies on the three slot numbers being consecutive, with the cut buffer first and the
    // line-delete buffer last.
    for (int slot = CUT_BUFFER_SLOT; slot <= LINE_DELETE_BUFFER_SLOT; slot++) {
        Document* doc = BufferDocument(slot);
        if (doc->Window) FreeDocumentBlocks(doc);
    }
}

int EmptyBuffer(int slot)
{
    Document* buffer = BufferDocument(slot);
    if (!RereadDocument(buffer)) return 0;
    LoadUpToRow(buffer, 100);
    InvalidateBufferWindow(slot);
    return 1;
}

int AppendLineToBuffer(int slot, const char* text, int length, uint16_t flags)
{
    Document* buffer = BufferDocument(slot);
    // The index of the empty last row. In an emptied buffer, RowCount 1 gives row 0; the new line
    // goes there and the empty one moves to row 1, so repeated calls keep the lines in order.
    int32_t row = buffer->RowCount > 0 ? buffer->RowCount - 1 : 0;
    return InsertLine(buffer, row, text, length, uint16_t(flags & 0x87));
}

void InvalidateBufferWindow(int slot)
{
    Document* buffer = BufferDocument(slot);
    if (HasWindow(buffer)) InvalidateRect(buffer->Window, nullptr, FALSE);
}

void ShowBlockProgress(int32_t first, int32_t current, int32_t last, const char* text)
{
    if (!text) {
        ClearStatusMessage();
        UpdateStatusBar();
        return;
    }
    // Both counts include their end lines: first 10, current 14, last 19 gives 5 of 10, shown as
    // 50%. The 64-bit type keeps the subtraction and the multiplication by 100 from overflowing.
    int64_t span = int64_t(last) - first + 1;
    int64_t done = int64_t(current) - first + 1;
    if (span < 0) span = 0;
    if (done > span) done = span;
    if (done < 0) done = 0;
    unsigned percent = span > 0 ? unsigned(done * 100 / span) : 0;
    ShowStatusMessageF("%s %3u%%", text, percent);
    UpdateStatusBar();
}

// ---------------------------------------------------------------------------
// Commands

void BlockSelect(Document* doc)
{
    if (doc) StartSelection(doc);
}

void BlockBoxSelect(Document* doc)
{
    if (!doc || !doc->FixedPitch) return;
    RowInfo ri;
    if (!doc->FreeCursor && GetRowInfo(doc, doc->CursorRow, 1, &ri, nullptr) && ri.Text) {
        // ByteIndexForColumn takes its column from CursorColumn, so the caret column is lent to it
        // and the old value put back.
        int16_t saved = doc->CursorColumn;
        doc->CursorColumn = doc->CaretColumn;
        doc->CursorByte = int16_t(ByteIndexForColumn(doc, &ri));
        doc->CursorColumn = saved;
    }
    // Must be read before StartSelection, which clears the state of a running selection. With one
    // running, the command only ends it.
    bool had = doc->SelectState != 0;
    if (!StartSelection(doc) || had) return;
    doc->SelectState = 4;
    doc->BoxMode = 1;
    if (doc->FreeCursor) {
        doc->SelectAnchor.Column = doc->CaretColumn;
    } else if (GetRowInfo(doc, doc->CursorRow, 1, &ri, nullptr) && ri.Text) {
        doc->SelectAnchor.Column = int16_t(CursorByteToColumn(doc, &ri));
        doc->CursorColumn = -1;
    }
}

void BlockSelectAll(Document* doc)
{
    if (!doc) return;
    // Without this, StartSelection below would end an existing selection instead of starting one.
    CancelSelection(doc);
    GotoRow(doc, 0, 0x8000);
    doc->CursorByte = 0;
    doc->CursorColumn = -1;
    if (!StartSelection(doc)) return;
    doc->SelectState = 1;
    // Loading comes before RowCount is read, since the count is used to find the last line.
    LoadUpToRow(doc, -1);
    int32_t last = RowToLine(doc, doc->RowCount - 1);
    if (last >= 0) GotoLineColumn(doc, last, 0x7FFF, 0x8000);
}

void BlockModeChange(Document* doc)
{
    if (!doc || !doc->FixedPitch) return;
    // States 1 and 3 are a pair, as are 2 and 4; each switch also sets BoxMode to match. Other
    // states return without a repaint.
    switch (doc->SelectState) {
    case 1: doc->SelectState = 3; doc->BoxMode = 1; break;
    case 3: doc->SelectState = 1; doc->BoxMode = 0; break;
    case 2: doc->SelectState = 4; doc->BoxMode = 1; break;
    case 4: doc->SelectState = 2; doc->BoxMode = 0; break;
    default: return;
    }
    doc->CursorColumn = -1;
    doc->DeferPaint = 1;
    InvalidateDocument(doc);
}

void OpenBufferWindow(int slot, int mode)
{
    // The slot indexes the title table from the first buffer, so it must be one of the three
    // buffer slots.
    OpenDocument(BufferTitles[slot - CUT_BUFFER_SLOT], mode, -1);
    ViewUpkeepPending = 0;
}

void BlockEdit(Document*) { OpenBufferWindow(CUT_BUFFER_SLOT, OPEN_CUT_BUFFER); }

void BlockBoxEdit(Document*) { OpenBufferWindow(BOX_CUT_BUFFER_SLOT, OPEN_BOX_CUT_BUFFER); }

int ReadLineCopy(Document* doc, int32_t line, char* out, uint16_t* flags)
{
    LineIter it;
    LineRecord* r = LineIterBegin(doc, line, &it);
    if (!r) return -1;
    int length = LineLength(r);
    // No NUL is written; the answered length is the only end mark. A length of 0 is an empty line,
    // while -1 is a missing one.
    std::memcpy(out, LineText(r), size_t(length));
    if (flags) *flags = r->Flags;
    return length;
}

int32_t BufferLineCount(int slot)
{
    Document* buffer = BufferDocument(slot);
    if (buffer->RowCount < 2) return 0;
    int32_t last = RowToLine(buffer, buffer->RowCount - 1);
    return last > 0 ? last : 0;
}
