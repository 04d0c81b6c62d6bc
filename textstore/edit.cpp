// The line edit primitives and what is built on them.  After every
// primitive the block invariants hold: a block's Used is the sum of its
// records, its entry's Rows and Lines are the sums over its lines, and the
// document's RowCount is the sum over all entries.  An edit that would take
// a block past EDIT_BLOCK_LIMIT splits it first; a split always moves at
// least one line and never leaves an empty block.
#include "textstore/edit.h"

#include <cstring>

#include "editing/services.h"
#include "textstore/errorlog.h"
#include "textstore/msgbox.h"
#include "textstore/scratch.h"
#include "textstore/textpool.h"
#include "textstore/trace.h"
#include "textstore/undo.h"
#include "textstore/wrap.h"
#include "common/wstr.h"

// Edits text stored as line records packed one after another in blocks, with a table entry per
// block. ReplaceInLine, InsertLine and RemoveLine find the record for a row, get its block through
// TouchBlock, write the undo record while the old state is still there, and then shift the bytes
// and correct the counts. Replacing and inserting split a block that is too full and look the row
// up again, so a record pointer taken before an edit must not be used after it. Splitting and
// joining lines run two of these primitives under a temporary EditMode and count as one change.
// Compaction works the other way and refills blocks from their successors.
[[maybe_unused]] static const char Version[] = "@(#)edit.cpp version=1";

const char LINE_TOO_LONG_TEXT[] = "１行の長さは約2000文字までです";

// Splits tried for one edit before giving up; each moves at least one line.
static constexpr int MAX_SPLIT_ATTEMPTS = 8;

void ShowLineTooLong()
{
    MessageDialogPrintf("編集", MD_OK | MD_ESCAPE | MD_ICON, 403, "%s", LINE_TOO_LONG_TEXT);
}

static void InvalidateNoErase(HWND window)
{
    if (window && window != BUFFER_WINDOW_HIDDEN) InvalidateRect(window, nullptr, FALSE);
}

static int BlockIndex(Document* doc, BlockEntry* e) { return int(e - doc->BlockTable); }

// In double-byte mode a 0xFF byte and the byte after it count as one, while a lead byte and its
// trail byte count as two. The bytes 41 FF 42 give 2. A 0xFF at the very end has no partner and
// counts as itself.
int StoredByteCount(const char* text, int length)
{
    if (!DoubleByteMode()) return length;
    int n = length;
    for (int i = 0; i < length; i++) {
        if (uint8_t(text[i]) == 0xFF && i + 1 < length) {
            n--;
            i++;
        } else if (IsLeadByte(uint8_t(text[i]))) {
            i++;
        }
    }
    return n;
}

static int LineEndBytes(int flags)
{
    // Negative flags stand for "no line", which lets LineEndDelta serve removal (new flags -1) and
    // insertion (old flags -1) as well as a change of line end.
    if (flags < 0) return 0;
    switch (flags & LINE_END_MASK) {
    case LINE_END_CRLF: return 2;
    case LINE_END_LF:
    case LINE_END_CR: return 1;
    default: return 0;
    }
}

int LineEndDelta(int oldFlags, int newFlags) { return LineEndBytes(newFlags) - LineEndBytes(oldFlags); }

void MarkCommentDirty(Document* doc, int32_t row)
{
    // The comparisons are unsigned, so a first row of -1 counts as the largest value and gives way
    // to any real row, while a last row of -1 already covers them all.
    if (uint32_t(row) < uint32_t(doc->CommentDirtyFirst)) doc->CommentDirtyFirst = row;
    if (uint32_t(row) > uint32_t(doc->CommentDirtyLast)) doc->CommentDirtyLast = row;
}

void ShiftSecondViewRows(Document* doc, int32_t delta)
{
    Document* other = doc->SecondView;
    if (!doc->SecondWindow || !other || delta == 0) return;
    if (doc->CursorRow <= other->TopRow) return;
    other->TopRow += delta;
    other->CursorRow += delta;
    ClampCursorToDocument(other);
    InvalidateNoErase(doc->SecondWindow);
}

// The largest RowLimit before the first zero step, plus ten rows, bounds the area to re-wrap. With
// limits 20, 50, 0 an edit in row 59 re-wraps from the top, and one in row 60 does nothing.
void RewrapDangakeRows(Document* doc, int32_t row)
{
    if (!doc->Dangake) return;
    int32_t m = 0;
    for (const DangakeStep& s : doc->DangakeSteps) {
        if (!s.RowLimit) break;
        if (s.RowLimit > m) m = s.RowLimit;
    }
    if (row < m + 10) {
        RewrapRows(doc, m + 10);
        InvalidateDocument(doc);
    }
}

// Keeps the leading lines of the block and moves the rest to a new block right after it. The line
// that crosses n bytes stays: with n = 4096 and records of 100 bytes, 41 lines (4100 bytes) are
// kept. After a successful split callers must look up their row again, because its record may now
// be in the other block.
int SplitBlock(Document* doc, BlockEntry* entry, int n)
{
    TextBlock* block = TouchBlock(doc, entry);
    if (!block) return 0;
    int lines = EntryLines(*entry);
    int keepLines = 0, keepBytes = 0, keepRows = 0;
    int lastStart = 0, lastRows = 0;
    for (LineRecord* r = FirstLineRecord(block); keepLines < lines; r = NextLineRecord(r)) {
        lastStart = keepBytes;
        lastRows = LineRows(r);
        keepBytes += int(LINE_HEADER_SIZE) + LineLength(r);
        keepRows += LineRows(r);
        keepLines++;
        if (keepBytes > n) break;
    }
    // A split that would move nothing moves the last line instead.
    if (keepLines >= lines) {
        // A block with a single line cannot be divided without leaving one side empty.
        if (lines < 2) {
            LOG_ERROR("%d %d", lines, int(block->Used));
            return 0;
        }
        // Everything fitted within n, so the last line is taken back out: the cut goes to where
        // that line starts, and its rows leave the kept total.
        keepLines--;
        keepBytes = lastStart;
        keepRows -= lastRows;
    }
    // The position is kept as an index because the insertion changes the table; both entries are
    // fetched from it again afterwards.
    int index = BlockIndex(doc, entry);
    if (!InsertBlockEntry(doc, index + 1)) return 0;
    BlockEntry* oldEntry = &doc->BlockTable[index];
    BlockEntry* newEntry = &doc->BlockTable[index + 1];
    block = TouchBlock(doc, oldEntry);
    TextBlock* fresh = block ? TouchBlock(doc, newEntry) : nullptr;
    if (!block || !fresh) return 0;
    int moved = block->Used - keepBytes;
    std::memcpy(fresh->Records, block->Records + keepBytes, size_t(moved));
    DebugPrintf(" (SP size %d %d %lx %lx)\n", keepBytes, moved, long(index), long(index + 1));
    fresh->Used = uint16_t(moved);
    block->Used = uint16_t(keepBytes);
    // The new entry gets its rows from the old entry's total, so this must come before the old
    // entry is overwritten below.
    SetEntryRows(*newEntry, EntryRows(*oldEntry) - unsigned(keepRows));
    SetEntryLines(*newEntry, unsigned(lines - keepLines));
    SetEntryRows(*oldEntry, unsigned(keepRows));
    SetEntryLines(*oldEntry, unsigned(keepLines));
    if (SetDebugLevel(-1)) CheckDocument(doc, __LINE__);
    return 1;
}

static void PutU16(uint8_t* p, unsigned v)
{
    // Copied bytewise because p may be at an odd address inside an undo record.
    uint16_t w = uint16_t(v);
    std::memcpy(p, &w, 2);
}

// Replaces d bytes at offset with i new ones, where offset counts from the start of the whole line
// and not of the wrapped row. With flags -1 the line keeps its flags and only gains LINE_CHANGED;
// any other value replaces them all. Returns 1 on success, also when there was nothing to change,
// and 0 when the edit is refused.
int ReplaceInLine(Document* doc, int32_t row, int offset, int d, const char* bytes, int i, int flags)
{
    if (i > MAX_LINE_LENGTH) {
        ShowLineTooLong();
        return 0;
    }
    if (d < 0 || i < 0 || (i > 0 && !bytes)) {
        LOG_ERROR("%d %d", d, i);
        return 0;
    }
    // The new bytes may come from the block being changed: keep a copy.
    char copy[MAX_LINE_LENGTH];
    if (i > 0) {
        std::memcpy(copy, bytes, size_t(i));
        bytes = copy;
    }
    MarkCommentDirty(doc, row);
    // Each pass looks the row up from scratch, since a split moves records and table entries. At
    // most eight splits are made before the edit fails.
    for (int attempt = 0;; attempt++) {
        RowInfo ri;
        BlockEntry* e;
        if (!GetRowInfo(doc, row, 1, &ri, &e) || !ri.Text || !e) {
            LOG_ERROR("%ld", long(row));
            return 0;
        }
        doc->LastChangedLine = ri.LineNumber;
        TextBlock* block = TouchBlock(doc, e);
        if (!block) return 0;
        LineRecord* r = ri.Line;
        int length = LineLength(r);
        if (length + i - d > MAX_LINE_LENGTH) {
            ShowLineTooLong();
            return 0;
        }
        if (offset < 0 || offset + d > length) {
            LOG_ERROR("[%d %d %d]", offset, d, length);
            return 0;
        }
        char* at = LineText(r) + offset;
        // Replacing bytes with the same bytes and unchanged flags succeeds without an undo record
        // and without marking the document modified.
        if (d == i && std::memcmp(at, bytes, size_t(d)) == 0 && (flags == -1 || flags == r->Flags))
            return 1;
        // The slack is part of the test: with 8100 bytes used, a net gain of 20 gives 8170 and
        // fits, while a gain of 30 gives 8180 and splits the block first.
        if (block->Used + i - d + EDIT_BLOCK_SLACK > EDIT_BLOCK_LIMIT) {
            if (attempt >= MAX_SPLIT_ATTEMPTS || !SplitBlock(doc, e, REPLACE_SPLIT_POINT)) {
                LOG_ERROR("%d %d", int(block->Used), i - d);
                return 0;
            }
            continue;
        }

        // Each undo record starts with the offset. An insertion adds only its length, a deletion
        // its length and the old bytes, a replacement both lengths and the old bytes, so replacing
        // 3 bytes takes 6 + 3 = 9. The old bytes must be copied before the move below overwrites
        // them. A change of flags alone writes no record here, and a null result does not stop the
        // edit.
        if (doc->BufferKind == BUFFER_KIND_DOCUMENT && (d || i)) {
            int type = d == 0 ? UNDO_INSERTED_TEXT : i == 0 ? UNDO_DELETED_TEXT : UNDO_REPLACE;
            uint16_t size = uint16_t(type == UNDO_INSERTED_TEXT ? 4 : type == UNDO_DELETED_TEXT ? 4 + d : 6 + d);
            uint8_t* p = AddUndoRecord(doc, ri.LineNumber, r->Flags, type, size);
            if (p) {
                PutU16(p, unsigned(offset));
                if (type == UNDO_INSERTED_TEXT) {
                    PutU16(p + 2, unsigned(i));
                } else if (type == UNDO_DELETED_TEXT) {
                    PutU16(p + 2, unsigned(d));
                    std::memcpy(p + 4, at, size_t(d));
                } else {
                    PutU16(p + 2, unsigned(d));
                    PutU16(p + 4, unsigned(i));
                    std::memcpy(p + 6, at, size_t(d));
                }
            }
        }
        // Counted now, while the old bytes are still at their place.
        doc->LoadedBytes += StoredByteCount(bytes, i) - StoredByteCount(at, d);
        if (d != i) {
            // from is where the text after the deleted part begins within the block. The rest of
            // this line and all later records slide together: with from = 500 and 3000 bytes used,
            // 2500 bytes move.
            int from = int(at - reinterpret_cast<char*>(block->Records)) + d;
            int move = block->Used - from;
            if (move < 0 || move > EDIT_BLOCK_LIMIT) {
                LOG_ERROR("oversize=%d %lx, %d %d  ", move, long(row), d, i);
                return 0;
            }
            // The ranges can overlap, hence memmove. It has to run before the new bytes are
            // written, or a longer insertion would overwrite the text that follows.
            std::memmove(at + i, at + d, size_t(move));
            block->Used = uint16_t(block->Used + i - d);
            SetLineLength(r, unsigned(length + i - d));
        }
        if (i) std::memcpy(at, bytes, size_t(i));
        if (flags == -1) {
            r->Flags |= LINE_CHANGED;
        } else {
            // Needs the old flags, so it comes before they are replaced.
            doc->LoadedBytes += LineEndDelta(r->Flags, flags);
            r->Flags = uint16_t(flags | LINE_CHANGED);
        }
        // Counting takes the line's first row, not the edited one: row 12 with RowInLine 2 is
        // counted from row 10.
        int rows = CountLineRows(doc, LineText(r), LineLength(r), row - ri.RowInLine);
        int diff = rows - LineRows(r);
        if (diff) {
            SetEntryRows(*e, unsigned(int(EntryRows(*e)) + diff));
            doc->RowCount += diff;
            SetLineRows(r, unsigned(rows));
            ShiftSecondViewRows(doc, diff);
            if (doc->Dangake) RewrapDangakeRows(doc, row);
        }
        doc->Modified = 1;
        doc->ChangeCount++;
        doc->EditStamp++;
        // The records after the line moved within the block.
        if (d != i) BlockLayoutStamp++;
        return 1;
    }
}

// Takes out the whole line that contains row, however many rows it wraps to. The undo record holds
// its length, flags and full text.
int RemoveLine(Document* doc, int32_t row)
{
    MarkCommentDirty(doc, row);
    RowInfo ri;
    BlockEntry* e;
    if (!GetRowInfo(doc, row, 1, &ri, &e) || !ri.Text || !e) {
        LOG_ERROR("%ld", long(row));
        return 0;
    }
    doc->LastChangedLine = ri.LineNumber;
    TextBlock* block = TouchBlock(doc, e);
    if (!block) return 0;
    LineRecord* r = ri.Line;
    int length = LineLength(r);
    int rows = LineRows(r);
    uint16_t flags = r->Flags;
    uint8_t* p = AddUndoRecord(doc, ri.LineNumber, flags, UNDO_DELETED_LINE, uint16_t(4 + length));
    if (p) {
        PutU16(p, unsigned(length));
        PutU16(p + 2, flags);
        std::memcpy(p + 4, LineText(r), size_t(length));
    }
    // Must precede the memmove, which overwrites the text being counted. Removing "abc" with a
    // CRLF end lowers LoadedBytes by 3 + 2 = 5.
    doc->LoadedBytes += LineEndDelta(flags, -1) - StoredByteCount(LineText(r), length);
    char* start = reinterpret_cast<char*>(r);
    int size = int(LINE_HEADER_SIZE) + length;
    int tail = block->Used - int(start - reinterpret_cast<char*>(block->Records)) - size;
    std::memmove(start, start + size, size_t(tail));
    block->Used = uint16_t(block->Used - size);
    SetEntryRows(*e, EntryRows(*e) - unsigned(rows));
    SetEntryLines(*e, EntryLines(*e) - 1u);
    doc->RowCount -= rows;
    ShiftSecondViewRows(doc, -rows);
    // An emptied block leaves the table unless it is the document's only one. The entry pointer is
    // not to be used after this.
    if (EntryLines(*e) == 0 && doc->BlockCount > 1) RemoveBlockEntry(doc, e);
    doc->Modified = 1;
    doc->ChangeCount++;
    doc->EditStamp++;
    if (doc->Dangake) RewrapDangakeRows(doc, row);
    return 1;
}

// Puts a new line before the line at row, or after the last line when row is one past the end. The
// row should be the first row of its line, because the wrap count starts from it unchanged. The
// limit here is 100 bytes above MAX_LINE_LENGTH, and the copy buffer has the same size. The text
// is copied first because it may lie in a block that is about to shift.
int InsertLine(Document* doc, int32_t row, const char* text, int length, uint16_t flags)
{
    if (length < 0 || length > MAX_LINE_LENGTH + 100 || (length > 0 && !text)) {
        LOG_ERROR("%d", length);
        return 0;
    }
    char copy[MAX_LINE_LENGTH + 100];
    if (length > 0) {
        std::memcpy(copy, text, size_t(length));
        text = copy;
    }
    for (int attempt = 0;; attempt++) {
        doc->LastInsertedRows = 0;
        MarkCommentDirty(doc, row);
        RowInfo ri;
        BlockEntry* e = nullptr;
        int32_t lineNumber;
        uint16_t pushedFlags = 0;
        int at;  // insertion point in the block's records
        TextBlock* block;
        if (GetRowInfo(doc, row, 1, &ri, &e) && ri.Text && e) {
            lineNumber = ri.LineNumber;
            pushedFlags = ri.Line->Flags;
            block = TouchBlock(doc, e);
            if (!block) return 0;
            at = int(reinterpret_cast<uint8_t*>(ri.Line) - block->Records);
        } else if (row > 0 && GetRowInfo(doc, row - 1, 1, &ri, &e) && ri.Text && e) {
            // No line exists at row but one ends just before it, so the new record goes directly
            // behind that one.
            lineNumber = ri.LineNumber + 1;
            block = TouchBlock(doc, e);
            if (!block) return 0;
            at = int(reinterpret_cast<uint8_t*>(ri.Line) - block->Records) + int(LINE_HEADER_SIZE)
                 + LineLength(ri.Line);
        } else if (row == 0 && doc->RowCount == 0) {
            // An empty document: the line goes into its first block.
            if (doc->BlockCount == 0 && !InsertBlockEntry(doc, 0)) return 0;
            e = &doc->BlockTable[0];
            block = TouchBlock(doc, e);
            if (!block) return 0;
            lineNumber = 0;
            at = 0;
        } else {
            LOG_ERROR("%ld %ld", long(row), long(doc->RowCount));
            return 0;
        }
        doc->LastChangedLine = lineNumber + 1;
        // The record header is not in this sum and has to fit in the slack, so EDIT_BLOCK_SLACK
        // must not fall below LINE_HEADER_SIZE.
        if (block->Used + length + EDIT_BLOCK_SLACK > EDIT_BLOCK_LIMIT) {
            if (attempt >= MAX_SPLIT_ATTEMPTS || !SplitBlock(doc, e, INSERT_SPLIT_POINT)) return 0;
            continue;
        }
        // Written only once room is certain, so retries after a split do not leave extra undo
        // records.
        AddUndoRecord(doc, lineNumber, pushedFlags, UNDO_INSERTED_LINE, 0);
        int size = int(LINE_HEADER_SIZE) + length;
        std::memmove(block->Records + at + size, block->Records + at, size_t(block->Used - at));
        doc->LoadedBytes += StoredByteCount(text, length) + LineEndDelta(-1, flags);
        LineRecord* r = BlockRecordAt(block, unsigned(at));
        // Lines put into a cut buffer or replayed by undo and redo keep exactly the flags they
        // were given; other insertions count as changed.
        bool markChanged = doc->BufferKind != BUFFER_KIND_CUT && EditMode != EDIT_UNDOING
                           && EditMode != EDIT_REDOING && EditMode != EDIT_BIG_PASTE_IN_UNDO;
        r->Flags = uint16_t(flags | (markChanged ? LINE_CHANGED : 0));
        // This space still holds bytes of earlier records, so both fields are cleared before the
        // setters fill them.
        r->Length = 0;
        r->Rows = 0;
        SetLineLength(r, unsigned(length));
        if (length) std::memcpy(LineText(r), text, size_t(length));
        block->Used = uint16_t(block->Used + size);
        int rows = CountLineRows(doc, LineText(r), length, row);
        SetLineRows(r, unsigned(rows));
        // Only the low byte is kept: 300 rows would be stored as 44.
        doc->LastInsertedRows = rows & 0xFF;
        SetEntryRows(*e, EntryRows(*e) + unsigned(rows));
        SetEntryLines(*e, EntryLines(*e) + 1u);
        doc->RowCount += rows;
        ShiftSecondViewRows(doc, rows);
        doc->Modified = 1;
        doc->ChangeCount++;
        doc->EditStamp++;
        if (doc->Dangake) RewrapDangakeRows(doc, row);
        return 1;
    }
}

// Tests a replacement in advance without changing anything or showing a box. Returns 1 if the row
// is not found, the range or resulting length is not allowed, or either end of the deleted part
// falls inside a double-byte character. The new bytes themselves are not examined.
int ReplaceWouldBreakLine(Document* doc, int32_t row, int offset, int d, const char*, int i)
{
    if (d < 0 || i < 0 || d > MAX_LINE_LENGTH || i > MAX_LINE_LENGTH) return 1;
    RowInfo ri;
    if (!GetRowInfo(doc, row, 1, &ri, nullptr) || !ri.Text) return 1;
    int length = LineLength(ri.Line);
    if (length + i - d > MAX_LINE_LENGTH || offset < 0 || offset + d > length) return 1;
    const char* text = LineText(ri.Line);
    if (EndsInLeadByte(text, int16_t(offset)) == 2) return 1;
    // At the end of the line there is no following byte to separate, so the second end is tested
    // only inside the text.
    if (offset + d < length && EndsInLeadByte(text, int16_t(offset + d)) == 2) return 1;
    return 0;
}

// Cuts the line at the cursor: the tail becomes a new line with the old flags, so it keeps the
// original line end, and the front part gets the flags passed in. One UNDO_SPLIT record is written
// before the mode changes to EDIT_SPLITTING.
int SplitLineAtCursor(Document* doc, const RowInfo* cursor, uint16_t flags)
{
    char* tail = TakeScratchBuffer();
    if (!tail) return 0;
    int16_t changes = doc->ChangeCount;
    int16_t savedMode = EditMode;
    LineRecord* line = cursor->Line;
    int32_t lineNumber = cursor->LineNumber;
    // Saved now because the insertion may move the record that line points to.
    uint16_t oldFlags = line->Flags;
    AddUndoRecord(doc, lineNumber, oldFlags, UNDO_SPLIT, 0);
    EditMode = EDIT_SPLITTING;
    int ok = 0;
    int c = RowColumnToLineOffset(doc, doc->CursorByte, doc->CursorRow);
    int length = LineLength(line);
    int tailLength = length - c;
    if (c < 0 || tailLength < 0 || tailLength > MAX_LINE_LENGTH) {
        LOG_ERROR("%d %d %d", c, length, tailLength);
    } else {
        std::memcpy(tail, LineText(line) + c, size_t(tailLength));
        int32_t nextRow = LineToRow(doc, lineNumber + 1);
        // The tail is inserted before it is cut off, so a failed insertion leaves the original
        // line whole.
        if (nextRow >= 0 && InsertLine(doc, nextRow, tail, tailLength, oldFlags)
            && ReplaceInLine(doc, doc->CursorRow, c, tailLength, "", 0, flags))
            ok = 1;
    }
    EditMode = savedMode;
    ReleaseScratchBuffer(tail);
    if (!ok) return 0;
    // Both primitives raised ChangeCount, but the split is to count once: from 7 it went to 9 and
    // is set to 8.
    doc->ChangeCount = int16_t(changes + 1);
    return 1;
}

// Appends the second line's text to the first and then removes the second. The joined line takes
// the second line's flags and with them its line end. The undo record keeps the first line's
// length and flags, which tell where to cut again. The cursor must be on the first line, because
// the replacement goes by CursorRow.
int JoinWithNextLine(Document* doc, const RowInfo rows[2])
{
    int first = LineLength(rows[0].Line);
    int second = LineLength(rows[1].Line);
    if (first + second > MAX_LINE_LENGTH) {
        ShowLineTooLong();
        return 0;
    }
    char* copy = TakeScratchBuffer();
    if (!copy) return 0;
    int16_t changes = doc->ChangeCount;
    int16_t savedMode = EditMode;
    int32_t lineNumber = rows[0].LineNumber;
    uint16_t firstFlags = rows[0].Line->Flags;
    uint16_t secondFlags = rows[1].Line->Flags;
    // Copied before any edit, since lengthening the first line shifts the second or may split the
    // block between them.
    std::memcpy(copy, LineText(rows[1].Line), size_t(second));
    uint8_t* p = AddUndoRecord(doc, lineNumber, secondFlags, UNDO_JOIN, 4);
    if (p) {
        PutU16(p, unsigned(first));
        PutU16(p + 2, firstFlags);
    }
    EditMode = EDIT_JOINING;
    int ok = 0;
    if (ReplaceInLine(doc, doc->CursorRow, first, 0, copy, second, secondFlags)) {
        // The longer first line may wrap to more rows, so the row of the second line is worked out
        // afresh.
        int32_t nextRow = LineToRow(doc, lineNumber + 1);
        ok = nextRow >= 0 && RemoveLine(doc, nextRow);
    }
    EditMode = savedMode;
    ReleaseScratchBuffer(copy);
    if (!ok) return 0;
    doc->ChangeCount = int16_t(changes + 1);
    return 1;
}

static Document* LineDeleteBuffer() { return &DocumentTable[LINE_DELETE_BUFFER_SLOT]; }

// Inserting at row 0 makes the buffer a stack with the newest line on top. Only the line-end bits
// of the flags are kept, and a LINE_END_PIECE end is stored as CRLF.
int LineDeleteBufferPush(const char* text, int length, uint16_t flags)
{
    Document* buffer = LineDeleteBuffer();
    uint16_t kind = flags & LINE_END_MASK;
    if (kind == LINE_END_PIECE) kind = LINE_END_CRLF;
    if (!InsertLine(buffer, 0, text, length, kind)) return 0;
    InvalidateNoErase(buffer->Window);
    return 1;
}

int LineDeleteBufferTop(RowInfo* info)
{
    Document* buffer = LineDeleteBuffer();
    // A buffer with fewer than two rows counts as empty, here and in LineDeleteBufferDrop. The
    // record returned in info is valid only until the buffer is edited.
    if (buffer->RowCount < 2) return 0;
    return GetRowInfo(buffer, 0, 1, info, nullptr);
}

int LineDeleteBufferDrop()
{
    Document* buffer = LineDeleteBuffer();
    if (buffer->RowCount < 2) return 0;
    if (!RemoveLine(buffer, 0)) return 0;
    InvalidateNoErase(buffer->Window);
    return 1;
}

void SetLineFlags(Document* doc, LineRecord* line, uint16_t bits)
{
    bits &= uint16_t(~LINE_END_MASK);
    // MarkChangeCount goes up only if the mark really changes, so the old flags must be tested
    // before they are updated.
    if ((bits & LINE_MARKED) && !(line->Flags & LINE_MARKED)) doc->MarkChangeCount++;
    line->Flags |= bits;
}

void ClearLineFlags(Document* doc, LineRecord* line, uint16_t bits)
{
    bits &= uint16_t(~LINE_END_MASK);
    if ((bits & LINE_MARKED) && (line->Flags & LINE_MARKED)) doc->MarkChangeCount++;
    line->Flags &= uint16_t(~bits);
}

void ToggleLineFlags(Document* doc, LineRecord* line, uint16_t bits)
{
    bits &= uint16_t(~LINE_END_MASK);
    // A toggle always changes the mark, so the current state needs no test.
    if (bits & LINE_MARKED) doc->MarkChangeCount++;
    line->Flags ^= bits;
}

// Recounts the rows of each line from the top and corrects the entry and document totals by the
// difference. A limit of -1 covers the whole document, shows the wait cursor and drops the
// selection in both views; any other limit stops early and leaves the selection alone.
void RewrapRows(Document* doc, int32_t limit)
{
    if (limit == -1) {
        ShowMousePointer(1);
        SetCursor(LoadCursor(0, IDC_WAIT));
    }
    int32_t row = 0;
    for (int i = 0; i < doc->BlockCount; i++) {
        BlockEntry* e = &doc->BlockTable[i];
        TextBlock* block = TouchBlock(doc, e);
        if (!block) {
            // A block that cannot be had keeps its old row count, which still has to be added so
            // that later lines get the right starting row.
            row += EntryRows(*e);
            continue;
        }
        LineRecord* r = FirstLineRecord(block);
        for (int n = 0; n < EntryLines(*e); n++, r = NextLineRecord(r)) {
            int rows = CountLineRows(doc, LineText(r), LineLength(r), row);
            int diff = rows - LineRows(r);
            if (diff) {
                SetEntryRows(*e, unsigned(int(EntryRows(*e)) + diff));
                doc->RowCount += diff;
                SetLineRows(r, unsigned(rows));
            }
            row += rows;
        }
        // Tested only between blocks: with limit 60 and 200 rows in the first block, all 200 are
        // recounted before the loop ends.
        if (limit != -1 && row > limit) break;
    }
    if (limit == -1) {
        SetDocumentMouseCursor(doc);
        doc->SelectState = 0;
        if (doc->SecondView) doc->SecondView->SelectState = 0;
    }
}

void RewrapDocument(Document* doc) { RewrapRows(doc, -1); }

// The four remembered lines of RememberViewLines; the pair cannot nest.
static int32_t ViewLines[4] = {-1, -1, -1, -1};

// Stores line numbers instead of rows, because re-wrapping changes which row a line starts at.
// Call it before the re-wrap and RestoreViewLines after it. Without a second view its two places
// hold -1.
void RememberViewLines(Document* doc)
{
    ViewLines[0] = RowToLine(doc, doc->CursorRow);
    ViewLines[1] = RowToLine(doc, doc->TopRow);
    Document* other = doc->SecondWindow ? doc->SecondView : nullptr;
    ViewLines[2] = other ? RowToLine(doc, other->CursorRow) : -1;
    ViewLines[3] = other ? RowToLine(doc, other->TopRow) : -1;
}

static void RestoreView(Document* doc, int32_t cursorLine, int32_t topLine)
{
    // A missing line or a failed lookup falls back to the start of the document.
    int32_t top = LineToRow(doc, topLine < 0 ? 0 : topLine);
    doc->TopRow = top < 0 ? 0 : top;
    GotoLineColumn(doc, cursorLine < 0 ? 0 : cursorLine, 0, 0x8002);
}

void RestoreViewLines(Document* doc)
{
    InvalidateDocument(doc);
    RestoreView(doc, ViewLines[0], ViewLines[1]);
    Document* other = doc->SecondWindow ? doc->SecondView : nullptr;
    // The second view is skipped if none was open when the lines were remembered.
    if (other && ViewLines[2] >= 0) {
        // The second view's fields are brought into the record for the move.
        int32_t top = doc->TopRow, cursor = doc->CursorRow;
        int16_t cursorByte = doc->CursorByte;
        RestoreView(doc, ViewLines[2], ViewLines[3]);
        other->TopRow = doc->TopRow;
        other->CursorRow = doc->CursorRow;
        other->CursorByte = doc->CursorByte;
        // Without putting these back the first view would end up at the second view's position.
        doc->TopRow = top;
        doc->CursorRow = cursor;
        doc->CursorByte = cursorByte;
    }
}

// Moves lines from the front of each block to the end of the one before it. Nothing happens if
// ChangeCount is the same as at the last run. Lines only change blocks, so the document's RowCount
// stays as it is.
void CompactBlocks(Document* doc)
{
    if (doc->LastCompactCount == uint16_t(doc->ChangeCount)) return;
    DebugPrintf("clean ");
    doc->LastCompactCount = uint16_t(doc->ChangeCount);
    if (SetDebugLevel(-1)) CheckDocument(doc, __LINE__);
    if (doc->BlockCount < 2) return;
    for (int i = 0; i < doc->BlockCount - 1; i++) {
        BlockEntry* a = &doc->BlockTable[i];
        BlockEntry* b = &doc->BlockTable[i + 1];
        if (EntrySwapped(*a) || EntrySwapped(*b)) continue;
        TextBlock* first = TouchBlock(doc, a);
        if (!first || first->Used > COMPACT_TAKE_BELOW) continue;
        TextBlock* second = TouchBlock(doc, b);
        if (!second) continue;
        // Blocks are filled to 8176 - 64 = 8112 bytes: one with 3000 used can take 5112 more. Only
        // whole lines move, so a first line larger than the room ends the attempt for this pair.
        int room = COMPACT_FILL - first->Used;
        int bytes = 0, lines = 0, rows = 0;
        LineRecord* r = FirstLineRecord(second);
        while (lines < EntryLines(*b)) {
            int size = int(LINE_HEADER_SIZE) + LineLength(r);
            if (bytes + size > room) break;
            bytes += size;
            rows += LineRows(r);
            lines++;
            r = NextLineRecord(r);
        }
        if (lines == 0) continue;
        if (first->Used + bytes > EDIT_BLOCK_LIMIT) {
            LOG_ERROR("%d", first->Used + bytes);
            continue;
        }
        std::memcpy(first->Records + first->Used, second->Records, size_t(bytes));
        // Records must begin at the start of the block, so the remaining ones slide down over
        // those taken.
        std::memmove(second->Records, second->Records + bytes, size_t(second->Used - bytes));
        first->Used = uint16_t(first->Used + bytes);
        second->Used = uint16_t(second->Used - bytes);
        SetEntryRows(*a, EntryRows(*a) + unsigned(rows));
        SetEntryLines(*a, EntryLines(*a) + unsigned(lines));
        SetEntryRows(*b, EntryRows(*b) - unsigned(rows));
        SetEntryLines(*b, EntryLines(*b) - unsigned(lines));
        // After a removal the loop still advances: if B is emptied into A, the next pair is C and
        // D, and A takes no more in this run.
        if (EntryLines(*b) == 0) RemoveBlockEntry(doc, b);
    }
    if (SetDebugLevel(-1)) CheckDocument(doc, __LINE__);
}
