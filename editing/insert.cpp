// Text insertion at the cursor.  The text store changes the line (and
// records undo); this module decides whether and where, fills the gap of a
// free cursor, overwrites by display columns, repaints and moves the cursor.
#include "editing/insert.h"

#include <cstring>

#include "common/wstr.h"
#include "editing/caret.h"
#include "editing/cursor.h"
#include "editing/cutcopy.h"
#include "editing/jump.h"
#include "editing/keymacro.h"
#include "editing/rules.h"
#include "textstore/edit.h"
#include "textstore/errorlog.h"
#include "textstore/rows.h"
#include "textstore/scratch.h"
#include "textstore/settings.h"

// Decides where text lands in the cursor's line and hands the change to ReplaceInLine. The entry
// functions differ in whether they record for key macros, move the cursor or force a mode, and
// they meet in InsertTextCore. From there text over existing bytes goes to OverwriteText; the rest
// is inserted, after a filled gap if the cursor stands past the row's end. Display rows are parts
// of a logical line, so positions become line offsets before the change and turn back into row and
// byte after it.
[[maybe_unused]] static const char Version[] = "@(#)insert.cpp version=1";

static uint8_t TypingBurst;

bool CanEditDocument(Document* doc)
{
    if (!doc) {
        LOG_ERROR0();
        return false;
    }
    return !doc->ReadOnly && doc->SelectState == 0 && doc->BufferKind == BUFFER_KIND_DOCUMENT;
}

// With ReplaceSel set, selection states 1 and 5 pass here, but InsertTextCore still demands state
// 0. The caller must therefore run DeleteSelectionBeforeTyping, which cuts in just these two
// states, before inserting.
bool CanTypeOverSelection(Document* doc)
{
    if (!doc) {
        LOG_ERROR0();
        return false;
    }
    if (!CommonSettings.ReplaceSel) return CanEditDocument(doc);
    return !doc->ReadOnly && doc->BufferKind == BUFFER_KIND_DOCUMENT &&
           (doc->SelectState == 0 || doc->SelectState == 1 || doc->SelectState == 5);
}

int16_t DeleteSelectionBeforeTyping(Document* doc)
{
    if (!doc || (doc->SelectState != 1 && doc->SelectState != 5)) return 0;
    int16_t before = doc->ChangeCount;
    CutSelection(doc, 0, 1, 0);
    if (doc->ChangeCount != before) doc->UndoContinue = 1;
    return doc->ChangeCount;
}

// Successive calls leave DeferPaint alone, set it, then clear it and start over, so a run of six
// edits defers the second and the fifth.
void CountBurst(Document* doc, uint8_t* counter)
{
    uint8_t n = ++*counter;
    if (n == 2) {
        doc->DeferPaint = 1;
    } else if (n >= 3) {
        doc->DeferPaint = 0;
        *counter = 0;
    }
}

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
    // start is the sum of the row lengths before r. For rows of 80, 80 and 30 bytes, offset 80
    // gives row 1, byte 0, offset 170 gives row 2, byte 10, and offset 500 gives row 2, byte 30. A
    // wrap position thus belongs to the next row.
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

// Both old values must be read before the change. A line not flagged until then is repainted
// whole, a flagged one only in its tail. A different row count shifts the rows below, and -1
// forces that wider repaint.
void RedrawAfterEdit(Document* doc, int32_t oldRowCount, uint16_t oldLineFlags)
{
    if (oldLineFlags & LINE_CHANGED) RedrawCursorLineTail(doc);
    else RedrawCursorLine(doc);
    if (doc->RowCount != oldRowCount || oldRowCount == -1) RedrawFromCursorLine(doc);
}

// Puts the cursor at lineOffset of the logical line that holds the cursor.
static void PlaceCursorInLine(Document* doc, int lineOffset)
{
    int rowIndex = 0;
    int byteInRow = LineOffsetToRowColumn(doc, lineOffset, doc->CursorRow, &rowIndex);
    // The edit may have wrapped the line anew, putting the cursor on another of its rows. The
    // flags keep this move out of the jump history and leave the view alone if the target is
    // visible.
    int32_t target = LineStartRow(doc, doc->CursorRow) + rowIndex;
    if (target != doc->CursorRow) {
        MoveCursorDownRow(doc);
        GotoRow(doc, target, 0x800D);
    }
    doc->CursorByte = int16_t(byteInRow);
    doc->CursorColumn = -1;
}

static bool IsDoubleAt(const char* p, int left)
{
    uint8_t c = uint8_t(*p);
    return left >= 2 && (IsLeadByte(c) || (c == 0xFF && DoubleByteMode()));
}

// Overwrites old text from the cursor by count display columns of text.
static int OverwriteText(Document* doc, const char* text, int length, const RowInfo& row, bool record, bool moveCursor)
{
    int pos = int(row.Text - LineText(row.Line)) + doc->CursorByte;
    int count = length;
    // A result d of 0 refuses the text, and a positive one limits it to d bytes in whole
    // characters: with d = 3 and two two-byte characters, only the first is kept.
    if (CommonSettings.RuleProtect && doc->FixedPitch) {
        int elementLength = 0;
        int d = FindRuledLineElement(LineText(row.Line), LineLength(row.Line), pos, &elementLength);
        if (d == 0) return 0;
        if (d > 0 && count > d) {
            int cut = 0;
            for (int i = 0; i < d;) {
                int bytes = IsDoubleAt(text + i, length - i) ? 2 : 1;
                if (i + bytes > d) break;
                i += bytes;
                cut = i;
            }
            count = cut;
            if (count == 0) return 0;
        }
    }
    if (record) RecordTypedText(2, text, length);

    const char* line = LineText(row.Line);
    int lineLength = LineLength(row.Line);
    int taken = 0;       // old bytes replaced
    int covered = 0;     // their display columns
    bool lastDouble = false;
    if (doc->FixedPitch) {
        int column = 0;
        int width = doc->Width > 0 ? doc->Width : 0x7FFF;
        int tab = doc->TabStop ? doc->TabStop : 8;
        int i = 0;
        // The scan starts at the line's beginning because a tab's width depends on its column, but
        // only bytes from pos on count as replaced.
        while (i < lineLength) {
            int bytes = IsDoubleAt(line + i, lineLength - i) ? 2 : 1;
            int cols;
            if (line[i] == '\t') {
                int next = (column / tab + 1) * tab;
                if (next > width) next = width;
                cols = next - column;
            } else {
                cols = bytes;
                if (bytes == 2 && column + 2 > width) {
                    column = 0;  // moves whole to the next row
                }
            }
            if (i >= pos) {
                if (covered >= count) break;
                // With stops of 8, a tab at column 3 is 5 columns wide: one typed byte replaces
                // nothing and goes in before it. At column 7 the tab is 1 wide and is replaced.
                if (line[i] == '\t' && covered + cols > count) break;  // a wide tab stays
                covered += cols;
                taken += bytes;
                lastDouble = bytes == 2;
            }
            column += cols;
            if (column >= width) column = 0;
            i += bytes;
        }
    } else {
        int i = pos;
        while (i < lineLength && i <= pos + count - 1) {
            if (line[i] == '\t') break;
            int bytes = IsDoubleAt(line + i, lineLength - i) ? 2 : 1;
            taken += bytes;
            lastDouble = bytes == 2;
            i += bytes;
        }
        covered = taken;
    }
    // At fixed pitch, one byte typed over a two-byte character has count 1 and covered 2, so a
    // space is added and the text behind keeps its column. The cursor advances by count, onto that
    // space, which is not part of the result.
    bool pad = lastDouble && (doc->FixedPitch ? count < covered : true);

    if (count + (pad ? 1 : 0) > SCRATCH_BUFFER_SIZE) {
        ShowLineTooLong();
        return 0;
    }
    char* buffer = TakeScratchBuffer();
    if (!buffer) return 0;
    memcpy(buffer, text, size_t(count));
    int n = count;
    if (pad) buffer[n++] = ' ';
    int32_t oldRows = doc->RowCount;
    uint16_t oldFlags = row.Line->Flags;
    int ok = ReplaceInLine(doc, doc->CursorRow, pos, taken, buffer, n, -1);
    ReleaseScratchBuffer(buffer);
    if (ok) RedrawAfterEdit(doc, oldRows, oldFlags);
    if (ok && moveCursor) PlaceCursorInLine(doc, pos + count);
    doc->CursorColumn = -1;
    return ok ? count : 0;
}

int InsertTextCore(Document* doc, const char* text, int16_t length, bool record, bool moveCursor)
{
    if (!doc) return 0;
    int16_t savedByte = doc->CursorByte;
    if (!CanEditDocument(doc) || !text || length < 0) return 0;
    CountBurst(doc, &TypingBurst);
    RowInfo row;
    if (!GetRowInfo(doc, doc->CursorRow, 1, &row, nullptr) || !row.Text) return 0;

    // Overwriting needs a byte under the cursor, so at or past the row's end text is inserted even
    // in overwrite mode. A tab is overwritten only at fixed pitch.
    if (doc->OverWriteMode && doc->CursorByte < row.Length &&
        (row.Text[doc->CursorByte] != '\t' || doc->FixedPitch))
        return OverwriteText(doc, text, length, row, record, moveCursor);

    if (record) RecordTypedText(1, text, length);

    // The gap of a free cursor beyond the line end is checked against the
    // line limit before anything is copied, so a long text can never run
    // past the work buffer.
    int gap = doc->CursorByte > row.Length ? doc->CursorByte - row.Length : 0;
    int lineLength = LineLength(row.Line);
    if (lineLength + gap + length > MAX_LINE_LENGTH) {
        ShowLineTooLong();
        return 0;
    }
    char* buffer = nullptr;
    const char* insert = text;
    int insertLength = length;
    if (gap) {
        buffer = TakeScratchBuffer();
        if (!buffer) return 0;
        int k = 0;
        if (doc->FreeCursorZen) {
            for (; k + 1 < gap; k += 2) {
                buffer[k] = char(0x81);
                buffer[k + 1] = char(0x40);
            }
        }
        for (; k < gap; k++) buffer[k] = ' ';
        memcpy(buffer + gap, text, size_t(length));
        insert = buffer;
        insertLength = gap + length;
        // From here the insertion starts at the row's end, and offset below depends on that.
        // savedByte brings the cursor back if the change fails or the cursor is not to move.
        doc->CursorByte = int16_t(row.Length);
    }

    int32_t oldRows = doc->RowCount;
    uint16_t oldFlags = row.Line->Flags;
    int offset = int(row.Text - LineText(row.Line)) + doc->CursorByte;
    int inserted = -1;
    // A negative result leaves the work to ReplaceInLine, as a gap does. Otherwise ProtectedInsert
    // has dealt with the text: 0 is a failure, and a positive number replaces insertLength.
    if (!gap) inserted = ProtectedInsert(doc, insert, insertLength);
    int ok;
    if (inserted >= 0) {
        ok = inserted > 0;
        insertLength = inserted;
    } else {
        ok = ReplaceInLine(doc, doc->CursorRow, offset, 0, insert, insertLength, -1);
    }
    if (!ok) {
        doc->CursorByte = savedByte;
        if (buffer) ReleaseScratchBuffer(buffer);
        return 0;
    }
    RedrawAfterEdit(doc, oldRows, oldFlags);
    if (!moveCursor) {
        doc->CursorByte = savedByte;
        doc->CursorColumn = -1;
    } else {
        PlaceCursorInLine(doc, offset + insertLength);
    }
    if (buffer) ReleaseScratchBuffer(buffer);
    // The fill of a gap is counted too, so the result can exceed length.
    return insertLength;
}

int InsertString(Document* doc, const char* text, int16_t length)
{
    return InsertTextCore(doc, text, length, true, true);
}

int InsertTextAtCursor(Document* doc, const char* text, int16_t length, bool moveCursor)
{
    return InsertTextCore(doc, text, length, false, moveCursor);
}

static int InsertWithMode(Document* doc, const char* text, int16_t length, bool moveCursor, uint8_t mode)
{
    if (!doc) return 0;
    // InsertTextCore reads the mode from the document, so it is borrowed for one call and put
    // back.
    uint8_t saved = doc->OverWriteMode;
    doc->OverWriteMode = mode;
    int r = InsertTextCore(doc, text, length, false, moveCursor);
    doc->OverWriteMode = saved;
    return r;
}

int InsertStringForced(Document* doc, const char* text, int16_t length, bool moveCursor)
{
    return InsertWithMode(doc, text, length, moveCursor, 0);
}

int OverwriteStringForced(Document* doc, const char* text, int16_t length, bool moveCursor)
{
    return InsertWithMode(doc, text, length, moveCursor, 1);
}

int InsertChar(Document* doc, uint8_t byte)
{
    char c = char(byte);
    return InsertString(doc, &c, 1);
}
