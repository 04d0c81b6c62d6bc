// Paste: the contents of a buffer document at the cursor, as running text
// (a piece without a line end continues the cursor line) or, for the box
// cut buffer, as a rectangle.  A line paste of more than one line from a
// buffer of more than 2,048 bytes records nothing line by line and one undo
// record (type 8) of the range it actually pasted.
#include "editing/paste.h"

#include <cstring>

#include "common/wstr.h"
#include "plat/clipboard.h"
#include "editing/caret.h"
#include "editing/clipboard.h"
#include "editing/commands.h"
#include "editing/cutcopy.h"
#include "editing/insert.h"
#include "editing/jump.h"
#include "editing/mouse.h"
#include "editing/rules.h"
#include "editing/select.h"
#include "textstore/edit.h"
#include "textstore/errorlog.h"
#include "textstore/msgbox.h"
#include "textstore/rows.h"
#include "textstore/scratch.h"
#include "textstore/settings.h"
#include "textstore/swapfile.h"
#include "textstore/undo.h"

// The paste commands at the end choose slot, quoting and cursor handling, and most go through
// PasteFromCutBuffer, which may first refill the cut buffer from the clipboard, to PasteCutBuffer.
// That function copies one buffer line at a time into the shared Piece and puts it into the
// document before the next read overwrites it. BoxPaste is the separate path for rectangles and
// edits existing lines only. Both set UndoContinue before follow-up edits so that they join one
// undo group, clear it at the end, and count the whole paste as a single change.
[[maybe_unused]] static const char Version[] = "@(#)paste.cpp version=1";

namespace {

// The limit itself is not big: two lines with 2,048 loaded bytes are recorded line by line, with
// 2,049 they make one record.
constexpr int BIG_PASTE_BYTES = 2048;
constexpr int PROGRESS_EVERY = 300;
constexpr uint16_t CURSOR_FLAGS = 0x800D;

// Nonzero makes PasteCutBuffer leave the cursor where the paste began; KeepingCursor sets it for
// the length of one command.
int KeepCursor;
uint8_t PasteCounter;
char Piece[MAX_LINE_LENGTH + 8];

// Any return code other than LF or CR gives CRLF.
uint16_t LineEndFlags(uint8_t returnCode)
{
    switch (returnCode) {
    case RETURN_LF: return LINE_END_LF;
    case RETURN_CR: return LINE_END_CR;
    default: return LINE_END_CRLF;
    }
}

// The flags of a pasted buffer line: the document's line end, unless the
// paste replays an undo or redo, which puts back each line's own end.  A
// piece of a long line (cut where the reader cuts lines, with no line end
// before the next buffer line) stays without one, so the pieces remain one
// line of text as the loader keeps them.
uint16_t PastedFlags(const Document* doc, uint16_t bufferFlags, bool ownEnds, bool lastLine = false)
{
    // The last buffer line has no next piece to stay joined to, so lastLine lets it take the
    // document's line end even when its own is missing.
    bool piece = (bufferFlags & LINE_END_MASK) == LINE_END_NONE && !lastLine;
    uint16_t end = ownEnds || piece ? uint16_t(bufferFlags & LINE_END_MASK) : LineEndFlags(doc->ReturnCode);
    // The in-line mark belongs to the buffer and can get here only through ownEnds; a whole line
    // in the document gets a real line end instead.
    if (end == LINE_END_PIECE) end = LineEndFlags(doc->ReturnCode);
    return uint16_t((bufferFlags & ~LINE_END_MASK) | end);
}

// The cursor onto (line, offset): down inside the window while it keeps
// ScrollMargin2 rows from the bottom, from there the window scrolls along.
void PlaceCursorAfterPaste(Document* doc, int32_t line, int offset)
{
    int32_t first = LineToRow(doc, line);
    if (first < 0) return;
    int rowIndex = 0;
    int byte = LineOffsetToRowColumn(doc, offset, first, &rowIndex);
    int32_t target = first + rowIndex;
    int margin = CommonSettings.ScrollMargin2;
    // Keeps the margin inside a low window: with 5 rows and a setting of 4 it becomes 2.
    if (margin > doc->ScreenHeight / 2) margin = doc->ScreenHeight / 2;
    int32_t lowest = doc->TopRow + doc->ScreenHeight - 1 - margin;
    if (target < doc->TopRow || doc->ScreenHeight == 0) {
        GotoRow(doc, target, CURSOR_FLAGS);
    } else if (target > lowest) {
        // Puts the target exactly on the lowest allowed row. With TopRow 100, 40 rows and margin
        // 3, lowest is 136; a target of 150 gives TopRow 150 - 36 = 114, and 114 + 36 is 150
        // again.
        doc->TopRow = target - (doc->ScreenHeight - 1 - margin);
        if (doc->TopRow < 0) doc->TopRow = 0;
        doc->CursorRow = target;
        InvalidateDocument(doc);
    } else {
        doc->CursorRow = target;
    }
    doc->CursorByte = int16_t(byte);
    doc->CursorColumn = -1;
}

// Shows progress and the wait cursor in long loops. End must run after the loop however it was
// left, because it takes the display down and restores the mouse cursor.
struct Progress {
    int Since = 0;
    bool WaitShown = false;
    void Step(Document* doc, int32_t current, int32_t last)
    {
        // The first 300 calls only count; the 301st does the work and starts the count again.
        // Blocks are compacted here, so a caller has to look up its row afresh after a step, as
        // both loops do.
        if (++Since <= PROGRESS_EVERY) return;
        Since = 0;
        CompactBlocks(doc);
        if (!WaitShown) {
            ShowMousePointer(1);
            SetCursor(LoadCursor(0, IDC_WAIT));
            WaitShown = true;
        }
        ShowBlockProgress(0, current, last, "貼り付け中");
    }
    void End(Document* doc)
    {
        ShowBlockProgress(0, 0, 0, nullptr);
        if (WaitShown) SetDocumentMouseCursor(doc);
    }
};

}  // namespace

// Returns 0 only when the paste is refused before any buffer line is read. After that the answer
// is 1, even if a read or an edit fails and just part of the text went in.
int PasteCutBuffer(Document* doc, int slot, int quoted)
{
    if (!doc) return 0;
    // Taken before the gap is filled and the selection deleted, so that these edits too fall under
    // the one change counted at the end.
    int16_t changes = doc->ChangeCount;
    uint8_t modified = doc->Modified;
    int16_t savedMode = EditMode;
    bool replaying = savedMode == EDIT_UNDOING || savedMode == EDIT_REDOING;
    if (!CanTypeOverSelection(doc)) return 0;
    Document* buffer = BufferDocument(slot);
    if (buffer->WholeLines) {
        doc->CursorByte = 0;
        doc->CursorColumn = 0;
    }
    RowInfo ri;
    if (!GetRowInfo(doc, doc->CursorRow, 1, &ri, nullptr) || !ri.Text) return 0;
    if (doc->CursorByte > ri.Length) {
        int16_t before = doc->ChangeCount;
        InsertStringForced(doc, "", 0, true);
        if (doc->ChangeCount != before) doc->UndoContinue = 1;
    }
    if (!BufferHoldsText(slot)) return 0;
    if (CommonSettings.ReplaceSel) DeleteSelectionBeforeTyping(doc);
    CancelSelection(doc);
    // Read again because filling the gap or deleting the selection may have changed the row and
    // moved the cursor; the earlier RowInfo no longer holds.
    if (!GetRowInfo(doc, doc->CursorRow, 1, &ri, nullptr) || !ri.Text) return 0;
    int32_t line = ri.LineNumber;
    uint16_t lineFlags = ri.Line->Flags;
    // The paste offset counted from the start of the logical line, not of the screen row. If the
    // row starts at byte 80, is 30 long and the cursor is at byte 45, t is 80 + 30 = 110.
    int t = int(ri.Text - LineText(ri.Line)) + (doc->CursorByte < ri.Length ? doc->CursorByte : ri.Length);
    const char* quote = quoted && QuoteMarks[0][0] ? QuoteMarks[0] : nullptr;
    char* quoteBuffer = quote ? TakeScratchBuffer() : nullptr;
    // Without a scratch buffer the paste goes on, unquoted.
    if (!quoteBuffer) quote = nullptr;
    doc->DeferPaint = 1;
    // Whether this paste's first record joins the group before it (a gap
    // filled or a selection deleted just now); the line edits of a big
    // paste record nothing, so its one record must not join on their count.
    int16_t continueAtStart = doc->UndoContinue;

    int32_t lines = BufferLineCount(slot);
    uint16_t flags = 0;
    int length = ReadLineCopy(buffer, 0, Piece, &flags);
    // End of the range pasted so far, moved on only after a successful edit. While it equals
    // (line, t) nothing went in, and a big paste writes no undo record.
    int32_t endLine = line;
    int endByte = t;
    bool big = false;
    Progress progress;
    if (length < 0) {
        LOG_ERROR("%d", slot);
    } else if (lines == 1 && (flags & LINE_END_MASK) == LINE_END_PIECE) {
        // In-line paste.
        int32_t oldRows = doc->RowCount;
        // A negative value means that ProtectedInsert was not used or did not take the text, and
        // the plain insert follows. If that fails too, 0 bytes count and the cursor goes to t.
        int inserted = -1;
        if (CommonSettings.RuleProtect && doc->FixedPitch) inserted = ProtectedInsert(doc, Piece, length);
        if (inserted < 0) inserted = ReplaceInLine(doc, doc->CursorRow, t, 0, Piece, length, -1) ? length : 0;
        RedrawAfterEdit(doc, oldRows, lineFlags);
        endByte = t + inserted;
        if (!KeepCursor) GotoLineColumn(doc, line, endByte, CURSOR_FLAGS);
    } else {
        InvalidateDocument(doc);
        big = lines > 1 && buffer->LoadedBytes > BIG_PASTE_BYTES && !IsTextDragActive();
        // Set before the first line edit, as it is this mode that keeps the line edits out of the
        // undo records.
        if (big) EditMode = replaying ? EDIT_BIG_PASTE_IN_UNDO : EDIT_BIG_PASTE;
        bool changed = false;
        // Does nothing before the first change, so that edit keeps the UndoContinue left by a
        // filled gap or deleted selection; later edits are joined to it.
        auto join = [&]() {
            if (changed) doc->UndoContinue = 1;
        };
        // The result is either the text itself or quoteBuffer, which the next call overwrites, so
        // it must be inserted at once.
        auto quoted_ = [&](const char* text, int n, int* outLength) -> const char* {
            if (!quote) {
                *outLength = n;
                return text;
            }
            *outLength = QuoteLine(text, n, quoteBuffer);
            return quoteBuffer;
        };
        int32_t at;  // the insertion point: a logical line
        bool ok = true;
        // Inside a line the text is split at t, the first piece is added to the head, and the tail
        // becomes line + 1, before which the rest goes. Pasting "X" with a line end and then "Y"
        // without one into "abcd" at t = 2 gives "ab" and "cd", then "abX", and at last "Ycd" with
        // the cursor after the Y.
        if (t > 0) {
            uint16_t headFlags = PastedFlags(doc, uint16_t((lineFlags & ~LINE_END_MASK) | (flags & LINE_END_MASK)),
                                             true);
            ok = SplitLineAtCursor(doc, &ri, headFlags) != 0;
            if (ok) {
                changed = true;
                join();
                int32_t row = LineToRow(doc, line);
                ok = row >= 0 && ReplaceInLine(doc, row, t, 0, Piece, length, -1);
            }
            if (ok) {
                endLine = line + 1;
                endByte = 0;
            }
            at = line + 1;
        } else {
            // At the start of a line no split is needed: the first piece goes in as a line of its
            // own and the old line moves down to line + 1.
            int n;
            const char* text = quoted_(Piece, length, &n);
            int32_t row = LineToRow(doc, line);
            join();
            ok = row >= 0 && InsertLine(doc, row, text, n, PastedFlags(doc, flags, replaying, lines == 1));
            if (ok) {
                changed = true;
                endLine = line + 1;
                endByte = 0;
            }
            at = line + 1;
        }
        int32_t targetLine = at;
        int targetByte = 0;
        // at stays on the old text below the paste: each inserted line goes in before it and
        // pushes it down by one. A break keeps what is already in, and endLine and endByte still
        // describe it.
        for (int32_t k = 1; ok && k < lines; k++) {
            if (SwapErrorPending) break;
            // Must come before ReadLineCopy, since flags still holds the previous line's end here
            // and is overwritten by the read.
            bool continued = (flags & LINE_END_MASK) == LINE_END_NONE;  // no quote mark inside a line
            length = ReadLineCopy(buffer, k, Piece, &flags);
            if (length < 0) {
                LOG_ERROR("%ld", long(k));
                break;
            }
            int32_t row = LineToRow(doc, at);
            if (row < 0) {
                LOG_ERROR("%ld", long(at));
                break;
            }
            join();
            // A last piece without a line end goes to the front of the line at the insertion point
            // instead of making a new line, and the cursor ends behind it.
            if (k == lines - 1 && (flags & LINE_END_MASK) == LINE_END_PIECE) {
                if (!ReplaceInLine(doc, row, 0, 0, Piece, length, -1)) break;
                changed = true;
                endLine = at;
                endByte = length;
                targetByte = length;
                break;
            }
            int n = length;
            const char* text = continued ? Piece : quoted_(Piece, length, &n);
            if (!InsertLine(doc, row, text, n, PastedFlags(doc, flags, replaying, k == lines - 1))) break;
            changed = true;
            at++;
            endLine = at;
            endByte = 0;
            targetLine = at;
            progress.Step(doc, k, lines);
        }
        if (KeepCursor) GotoLineColumn(doc, line, t, CURSOR_FLAGS);
        else if (changed) PlaceCursorAfterPaste(doc, targetLine, targetByte);
    }

    if (big) {
        // Back to the caller's mode before AddUndoRecord, so the one record is not made under the
        // mode of the line edits.
        EditMode = savedMode;
        // The pasted range as far as it went, with Modified as before it.
        if (endLine != line || endByte != t) {
            uint8_t now = doc->Modified;
            doc->Modified = modified;
            doc->UndoContinue = continueAtStart;
            // The 8 bytes hold the end line (4), the start byte (2) and the end byte (2); the
            // start line is the record's own. Code that replays the record depends on this layout.
            uint8_t* p = AddUndoRecord(doc, line, lineFlags, UNDO_BIG_PASTE, 8);
            doc->Modified = now;
            if (p) {
                int16_t start = int16_t(t), end = int16_t(endByte);
                std::memcpy(p, &endLine, 4);
                std::memcpy(p + 4, &start, 2);
                std::memcpy(p + 6, &end, 2);
            }
        }
    }
    if (++PasteCounter % 4 == 0) CompactBlocks(doc);
    // Closes the undo group; left set, the user's next edit would be joined to this paste.
    doc->UndoContinue = 0;
    EditMode = savedMode;
    // However many line edits were made, the count rises by one from its value at entry.
    if (doc->ChangeCount != changes) doc->ChangeCount = int16_t(changes + 1);
    progress.End(doc);
    if (quoteBuffer) ReleaseScratchBuffer(quoteBuffer);
    return 1;
}

int PasteFromCutBuffer(Document* doc, int quoted)
{
    // Asked before the refill, so a refused paste leaves the cut buffer as it was.
    if (!doc || !CanTypeOverSelection(doc)) return 0;
    if (ClipboardMode && !RefillCutBufferFromClipboard()) return 0;
    int pasted = PasteCutBuffer(doc, CUT_BUFFER_SLOT, quoted);
    // Text from another program may hold characters Shift-JIS lacks: they
    // came in as 〓, which the user hears of as after a save.
    int replaced = ClipboardMode ? plat::ClipboardTextReplaced() : 0;
    if (pasted && replaced > 0)
        MessageDialogPrintf("貼り付け", MD_OK | MD_ICON, 0, "シフトJISにない文字 %d 個を〓にして貼り付けました", replaced);
    return pasted;
}

// Inserts buffer line k at the same column of the k-th line from the cursor on. It adds no lines:
// where the document ends, the rest of the rectangle is dropped and the answer is still 1.
int BoxPaste(Document* doc)
{
    if (!doc || !CanEditDocument(doc) || !BufferHoldsText(BOX_CUT_BUFFER_SLOT)) return 0;
    RowInfo ri;
    if (!GetRowInfo(doc, doc->CursorRow, 1, &ri, nullptr) || !ri.Text) return 0;
    // The column is measured from the start of the logical line, so a cursor on a continuation row
    // of a wrapped line is turned down with a beep.
    if (ri.RowInLine != 0) {
        BeepUnlessMuted();
        return 0;
    }
    int column;
    if (!doc->FreeCursor) {
        if (doc->CursorByte > ri.Length) doc->CursorByte = int16_t(ri.Length);
        column = CursorByteToColumn(doc, &ri);
    } else {
        column = doc->CaretColumn;
    }
    Document* buffer = BufferDocument(BOX_CUT_BUFFER_SLOT);
    int32_t lines = BufferLineCount(BOX_CUT_BUFFER_SLOT);
    int16_t changes = doc->ChangeCount;
    int32_t line = ri.LineNumber;
    int32_t next = line;
    bool changed = false;
    Progress progress;
    char* padded = TakeScratchBuffer();
    // A tab stop of 0 would divide by zero in the column count below.
    int tab = doc->TabStop ? doc->TabStop : 8;
    for (int32_t k = 0; k < lines; k++, line++) {
        if (SwapErrorPending) break;
        int32_t row = LineToRow(doc, line);
        if (row < 0 || !GetRowInfo(doc, row, 1, &ri, nullptr) || !ri.Text) break;  // past the last row
        // Set before the test for an empty buffer line, so the cursor also moves past lines that
        // receive nothing.
        next = line + 1;
        uint16_t flags;
        int length = ReadLineCopy(buffer, k, Piece, &flags);
        if (length < 0) break;
        if (length == 0) continue;
        // The byte at the paste column; a character across it: before it.
        int col = 0, at = 0;
        const char* text = ri.Text;
        int rowLength = LineLength(ri.Line);
        text = LineText(ri.Line);
        while (at < rowLength) {
            uint8_t c = uint8_t(text[at]);
            // A lead byte at the very end of the line has no second byte and counts as one column.
            int bytes = at + 1 < rowLength && (IsLeadByte(c) || (c == 0xFF && DoubleByteMode())) ? 2 : 1;
            int nextCol = c == '\t' ? (col / tab + 1) * tab : col + bytes;
            // With tab stops of 8 and a paste column of 5, a tab at column 3 would reach (3 / 8 +
            // 1) * 8 = 8, so the walk stops and the text goes in before the tab.
            if (nextCol > column) break;
            col = nextCol;
            at += bytes;
        }
        const char* insert = Piece;
        int count = length;
        // A line too short for the column is filled up first. For "abc" and column 8 the gap is 5:
        // five spaces, or with FreeCursorZen two full-width spaces of 2 bytes and one plain space.
        // If no buffer was had or the line would get too long, the text goes straight to the
        // line's end.
        if (at >= rowLength && col < column && padded && rowLength + length < MAX_LINE_LENGTH) {
            int gap = column - col;
            int n = 0;
            if (doc->FreeCursorZen) {
                for (; n + 2 <= gap; n += 2) std::memcpy(padded + n, "\x81\x40", 2);
            }
            for (; n < gap; n++) padded[n] = ' ';
            if (n + length > SCRATCH_BUFFER_SIZE) n = SCRATCH_BUFFER_SIZE - length;
            std::memcpy(padded + n, Piece, size_t(length));
            insert = padded;
            count = n + length;
        }
        // From the second edit on, each joins the first, so one undo takes back the whole
        // rectangle.
        if (changed) doc->UndoContinue = 1;
        if (!ReplaceInLine(doc, row, at, 0, insert, count, -1)) break;
        changed = true;
        progress.Step(doc, k, lines);
    }
    if (padded) ReleaseScratchBuffer(padded);
    InvalidateDocument(doc);
    doc->UndoContinue = 0;
    if (doc->ChangeCount != changes) doc->ChangeCount = int16_t(changes + 1);
    progress.End(doc);
    int32_t row = LineToRow(doc, next);
    // The rectangle reached the document's last line, so the cursor stays on the last row.
    if (row < 0) row = doc->RowCount - 1;
    GotoRow(doc, row, 0x8002);
    return 1;
}

// ---------------------------------------------------------------------------
// Commands

namespace {

void KeepingCursor(Document* doc, int quoted)
{
    // The old value is put back rather than 0, so a nested call does not end the outer one's
    // setting.
    int saved = KeepCursor;
    KeepCursor = 1;
    PasteFromCutBuffer(doc, quoted);
    KeepCursor = saved;
}

}  // namespace

void BlockPaste(Document* doc) { PasteFromCutBuffer(doc, 0); }
void BlockPasteQ(Document* doc) { PasteFromCutBuffer(doc, 1); }
void BlockPasteS(Document* doc) { KeepingCursor(doc, 0); }
void BlockPasteSQ(Document* doc) { KeepingCursor(doc, 1); }
// Takes the rectangle's buffer but inserts it as running text; BlockBoxPaste inserts it column by
// column.
void BlockBoxPaste2(Document* doc) { PasteCutBuffer(doc, BOX_CUT_BUFFER_SLOT, 0); }
void BlockBoxPaste(Document* doc) { BoxPaste(doc); }
// The clipboard commands hand the plain ones to RunInClipboardMode, so quoting and cursor handling
// are the same for both sources.
void BlockClipboardPaste(Document* doc) { RunInClipboardMode(doc, BlockPaste); }
void BlockClipboardPasteQ(Document* doc) { RunInClipboardMode(doc, BlockPasteQ); }
void BlockClipboardPasteS(Document* doc) { RunInClipboardMode(doc, BlockPasteS); }
void BlockClipboardPasteSQ(Document* doc) { RunInClipboardMode(doc, BlockPasteSQ); }
