// Copy, cut and delete of selections.  Character and line selections go to
// the cut buffer (slot 20), box selections to the box cut buffer (slot 21).
// A piece copied from inside a line is stored with line-end kind 3 (no line
// end).  A multi-line cut whose copy left more than 2,048 bytes in the cut
// buffer is recorded for undo as one record (type 7) while the line edits
// record nothing; undoing it pastes the cut buffer back.
#include "editing/cutcopy.h"

#include <cstring>

#include "common/wstr.h"
#include "editing/blockconv.h"
#include "editing/caret.h"
#include "editing/clipboard.h"
#include "editing/commands.h"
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

// Every operation works on one line at a time, held in LineCopy, so the block it came from may
// leave memory. CopySelection appends the selected lines to the cut buffer, takes the buffer's
// digest and saves the range; CutSelection runs it first and then deletes the saved range, so a
// refused copy leaves the document untouched. Box selections go to BoxOperation instead, which
// uses BoxBytes to turn the box's columns into byte offsets on each line. Undo steps are chained
// through UndoContinue, which must be 0 again when an operation ends.
[[maybe_unused]] static const char Version[] = "@(#)cutcopy.cpp version=1";

namespace {

constexpr int BIG_CUT_BYTES = 2048;
constexpr int PROGRESS_EVERY = 500;
constexpr uint16_t CURSOR_FLAGS = 0x800D;

// The line being copied or cut, out of the block (appending to a buffer may
// evict the block the line came from).
char LineCopy[MAX_LINE_LENGTH + 8];

// Counts cuts for the periodic work at the end of CutSelection; 4 and 2 both divide 256, so the
// wrap to 0 does not disturb the rhythm.
uint8_t CutCounter;

// The digest of the cut buffer after the last copy into it.
uint32_t CopiedDigest;
// Kept apart from LineCopy, so taking a digest leaves a line held there intact.
char DigestLine[MAX_LINE_LENGTH + 8];

// FNV-1a over the cut buffer's lines, their text and line-end kinds: the
// same digest means the same text to paste.
uint32_t CutBufferDigest()
{
    uint32_t h = 2166136261u;
    // Exclusive-or first, then the multiplication; the unsigned product wraps at 32 bits, which
    // the hash relies on.
    auto mix = [&h](uint8_t b) { h = (h ^ b) * 16777619u; };
    Document* buffer = BufferDocument(CUT_BUFFER_SLOT);
    int32_t lines = BufferLineCount(CUT_BUFFER_SLOT);
    for (int32_t n = 0; n < lines; n++) {
        uint16_t flags = 0;
        int length = ReadLineCopy(buffer, n, DigestLine, &flags);
        // An unreadable line ends the walk, so the digest then covers only the lines before it
        // plus this marker byte.
        if (length < 0) {
            mix(0xFF);
            break;
        }
        // The length follows the text so that line boundaries count: "ab", "c" and "a", "bc" have
        // the same characters but feed different bytes. Of the flags only the line-end bits go in,
        // so the others cannot make equal text look different.
        for (int i = 0; i < length; i++) mix(uint8_t(DigestLine[i]));
        mix(uint8_t(length));
        mix(uint8_t(length >> 8));
        mix(uint8_t(flags & LINE_END_MASK));
    }
    return h;
}

// Progress display for long loops. Since counts the steps since the last display and is also read
// from outside: BoxOperation starts it at 450, and CopySelection takes 0 after a step as its cue
// to compact the buffer.
struct Progress {
    int Since = 0;
    bool WaitShown = false;
    void Step(Document* doc, int32_t first, int32_t current, int32_t last, const char* text)
    {
        // Counting from 0, the first 500 steps return here and step 501 shows progress and starts
        // again; counting from 450, step 51 is the first one shown.
        if (++Since <= PROGRESS_EVERY) return;
        Since = 0;
        if (!WaitShown) {
            ShowMousePointer(1);
            SetCursor(LoadCursor(0, IDC_WAIT));
            WaitShown = true;
        }
        ShowBlockProgress(first, current, last, text);
        (void)doc;
    }
    void End(Document* doc)
    {
        // The display is cleared even if nothing was shown; the pointer is put back only if the
        // wait pointer was set.
        ShowBlockProgress(0, 0, 0, nullptr);
        if (WaitShown) SetDocumentMouseCursor(doc);
    }
};

// Removes [offset, offset + count) of the line at row; ruled-line protection
// may take the removal (keeping the table's borders in place) or refuse it.
bool RemoveProtected(Document* doc, int32_t row, int offset, int count)
{
    // ProtectedDelete takes no row, so the cursor row is pointed at the wanted row for the call
    // and put back afterwards.
    if (CommonSettings.RuleProtect && doc->FixedPitch) {
        int32_t savedRow = doc->CursorRow;
        doc->CursorRow = row;
        int done = ProtectedDelete(doc, offset, count);
        doc->CursorRow = savedRow;
        // A negative result means protection did not handle the removal, which then goes on as a
        // plain edit; 0 is a refusal and must not fall through to that edit.
        if (done >= 0) return done > 0;
    }
    return ReplaceInLine(doc, row, offset, count, "", 0, -1) != 0;
}

// BoxMode alone is enough, even with SelectState 0; BoxOperation then returns false by its own
// test.
bool IsBox(const Document* doc) { return doc->SelectState == 3 || doc->SelectState == 4 || doc->BoxMode; }

// A null result means "not quoted" to the callers, so with an empty first mark no scratch buffer
// is taken.
const char* QuoteMark(int quoted) { return quoted && QuoteMarks[0][0] ? QuoteMarks[0] : nullptr; }

// Appends a piece to the cut buffer, quoted when a mark is given.
bool AppendPiece(const char* text, int length, uint16_t flags, const char* quote, char* quoteBuffer)
{
    if (quote && quoteBuffer) {
        length = QuoteLine(text, length, quoteBuffer);
        text = quoteBuffer;
    }
    return AppendLineToBuffer(CUT_BUFFER_SLOT, text, length, flags) != 0;
}

// The display columns of a row's characters: start byte for column left
// and end byte for column right, so that exactly the characters lying
// wholly inside [left, right) are taken.
void BoxBytes(const Document* doc, const char* text, int length, int left, int right, int* start, int* end,
              int* startColumn, int* endColumn)
{
    // A tab stop of 0 counts as 8, which keeps the division below from dividing by zero.
    int tab = doc->TabStop ? doc->TabStop : 8;
    int column = 0;
    *start = -1;
    *end = length;
    *startColumn = column;
    *endColumn = column;
    for (int i = 0; i < length;) {
        uint8_t c = uint8_t(text[i]);
        // A two-byte character is two columns wide. A lead byte at the very end of the text has no
        // partner and counts as one byte.
        int bytes = i + 1 < length && (IsLeadByte(c) || (c == 0xFF && DoubleByteMode())) ? 2 : 1;
        // A tab runs to the next multiple of the stop: with a stop of 8, column 3 leads to 8 and
        // column 8 to 16.
        int next = c == '\t' ? (column / tab + 1) * tab : column + bytes;
        if (*start < 0 && next > left) {
            // A character that begins left of the box and reaches into it is left out. With left
            // 3, a two-byte character at column 2 ends at 4, so start is the byte after it and the
            // start column is 4.
            if (column < left) {
                *start = i + bytes;
                *startColumn = next;
            } else {
                *start = i;
                *startColumn = column;
            }
        }
        // A character reaching past the right edge is left out too, so the piece ends before it.
        // If the same character also crosses the left edge, end comes out below start; the caller
        // evens that out.
        if (next > right) {
            *end = i;
            *endColumn = column;
            if (*start < 0) {
                *start = i;
                *startColumn = column;
            }
            return;
        }
        column = next;
        i += bytes;
    }
    // The text ends at or before the left edge, so the piece is empty and lies at the end of the
    // line.
    if (*start < 0) {
        *start = length;
        *startColumn = column;
    }
    *endColumn = column;
}

}  // namespace

int QuoteLine(const char* text, int length, char* buffer)
{
    int q = int(std::strlen(QuoteMarks[0]));
    // Text that does not fit behind the mark is cut off at the buffer's size.
    if (q + length > SCRATCH_BUFFER_SIZE) length = SCRATCH_BUFFER_SIZE - q;
    // The text moves before the mark is written, so it may already lie in the same buffer; the
    // other order would overwrite its first bytes. No zero byte is added, the returned length is
    // the only end.
    std::memmove(buffer + q, text, size_t(length));
    std::memcpy(buffer, QuoteMarks[0], size_t(q));
    return q + length;
}

// Applies one operation to the part of each line inside the box spanned by the selection anchor
// and the cursor. The operation number is split into copies, removes, blanks and converts, and the
// loop carries out those that are set. False comes back only before the walk starts, for a missing
// document, selection or scratch buffer; a walk that stops early still cleans up and returns true.
bool BoxOperation(Document* doc, int operation, int append)
{
    if (!doc || !doc->SelectState) return false;
    bool converts = operation >= 2 && operation <= 7;
    // Operation 8 copies the box before blanking it, operation 1 copies before removing, and 9
    // removes without a copy.
    bool copies = operation == 0 || operation == 1 || operation == 8;
    bool removes = operation == 1 || operation == 9;
    bool blanks = operation == 8;
    char* blankBuffer = nullptr;
    if (blanks || converts) {
        blankBuffer = TakeScratchBuffer();
        if (!blankBuffer) return false;
        if (blanks) std::memset(blankBuffer, ' ', 254);
        // Blanking never appends, so its copy replaces what the box buffer held.
        append = 0;
    }
    if (copies && !append) {
        EmptyBuffer(BOX_CUT_BUFFER_SLOT);
        DropCutBufferUndo();
    }
    int16_t changes = doc->ChangeCount;
    // The anchor may lie above or below the cursor and left or right of it, so rows and columns
    // are sorted separately.
    int32_t top = doc->SelectAnchor.Row < doc->CursorRow ? doc->SelectAnchor.Row : doc->CursorRow;
    int32_t bottom = doc->SelectAnchor.Row > doc->CursorRow ? doc->SelectAnchor.Row : doc->CursorRow;
    bool cursorBelow = doc->CursorRow > doc->SelectAnchor.Row;
    int left = doc->SelectAnchor.Column < doc->CaretColumn ? doc->SelectAnchor.Column : doc->CaretColumn;
    int right = doc->SelectAnchor.Column > doc->CaretColumn ? doc->SelectAnchor.Column : doc->CaretColumn;
    // A box without width has no characters to work on; that counts as done, and the scratch
    // buffer must be given back on this path as well.
    if (left == right) {
        CancelSelection(doc);
        if (blankBuffer) ReleaseScratchBuffer(blankBuffer);
        return true;
    }
    int16_t savedByte = doc->CursorByte, savedColumn = doc->CursorColumn;
    // The walk goes by line numbers: removing text can change how lines wrap and so shift the
    // rows, while no line is added or taken away here.
    int32_t lastLine = RowToLine(doc, bottom);
    int32_t firstLine = RowToLine(doc, top);
    int firstStart = 0, lastStart = 0;
    int32_t lastRowDone = -1;
    Progress progress;
    progress.Since = removes || blanks ? 450 : 0;
    bool first = true;
    if (converts) doc->UndoContinue = 0;  // the first change starts a step of its own
    for (int32_t line = firstLine; line >= 0 && line <= lastLine; line++) {
        if (SwapErrorPending) break;
        int32_t row = LineToRow(doc, line);
        RowInfo ri;
        if (row < 0 || !GetRowInfo(doc, row, 1, &ri, nullptr) || !ri.Text) break;
        if (line == firstLine && row < top) continue;  // the box starts inside a wrapped line
        int start, end, startColumn, endColumn;
        std::memcpy(LineCopy, ri.Text, ri.Length);
        int length = ri.Length;
        BoxBytes(doc, LineCopy, length, left, right, &start, &end, &startColumn, &endColumn);
        // Evens out a character wider than the box: a tab from column 0 to 8 with a box from 1 to
        // 2 gives start 1 and end 0, which becomes an empty piece at 1.
        if (end < start) end = start;
        // Empty pieces are appended as well, so the buffer keeps one line for each line walked and
        // the rows of the box stay in step.
        if (copies && !AppendLineToBuffer(BOX_CUT_BUFFER_SLOT, LineCopy + start, end - start, LINE_END_CRLF)) break;
        if (removes && end > start) {
            // Only the second and later changes continue the undo step, so the whole box is undone
            // at once without joining the edit before it.
            if (!first) doc->UndoContinue = 1;
            if (!RemoveProtected(doc, row, start, end - start)) break;
            first = false;
        }
        if (converts && end > start) {
            // The piece of a row that begins its line: offsets in the row are offsets in the line.
            if (!ConvertLinePiece(doc, row, start, end, LineCopy, length, blankBuffer, operation)) break;
        }
        if (blanks && end > start) {
            // The blanks replace columns, not bytes, so the text to the right keeps its place: one
            // tab covering columns 0 to 8 becomes 8 spaces. The cap is the number of spaces
            // prepared in the buffer.
            int count = endColumn - startColumn;
            if (count > 254) count = 254;
            if (!first) doc->UndoContinue = 1;
            if (!ReplaceInLine(doc, row, start, end - start, blankBuffer, count, -1)) break;
            first = false;
        }
        if (line == firstLine) firstStart = start;
        lastStart = start;
        lastRowDone = row;
        progress.Step(doc, firstLine, line, lastLine, operation == 0 ? "コピー中" : removes ? "削除中" : "処理中");
    }
    // A plain copy in state 3 keeps its selection unless BlockCopyReset is set; operations that
    // remove or blank text always end it.
    bool ends = CommonSettings.BlockCopyReset || doc->SelectState == 4 || blanks || removes || operation == 4 ||
                operation == 5;
    if (ends) CancelSelection(doc);
    else InvalidateDocument(doc);
    if (blankBuffer) ReleaseScratchBuffer(blankBuffer);
    if (copies && !blanks) CompactBlocks(BufferDocument(BOX_CUT_BUFFER_SLOT));
    InvalidateBufferWindow(BOX_CUT_BUFFER_SLOT);
    if (removes) CompactBlocks(doc);
    // If the cursor was on the bottom row, its row is looked up again from the line number,
    // because the edits above may have moved it.
    if (cursorBelow) {
        int32_t row = LineToRow(doc, lastLine);
        if (row >= 0) doc->CursorRow = row;
    }
    if (removes) {
        // The cursor goes to where the removed piece began on the row it stands on, the bottom or
        // the top one.
        doc->CursorByte = int16_t(cursorBelow ? lastStart : firstStart);
        doc->CursorColumn = -1;
        (void)lastRowDone;
    } else if (operation == 4 || operation == 5) {
        doc->CursorByte = 0;
        doc->CursorColumn = -1;
    } else {
        doc->CursorByte = savedByte;
        doc->CursorColumn = savedColumn;
    }
    if (removes || blanks) InvalidateDocument(doc);
    doc->UndoContinue = 0;
    // The whole operation counts as one change: if its edits took the count from 10 to 15, it is
    // set to 11.
    if (doc->ChangeCount != changes) doc->ChangeCount = int16_t(changes + 1);
    progress.End(doc);
    return true;
}

// Copies the tail of the first line, the whole lines between and the head of the last. With noCopy
// the same walk only checks the lines and saves the range, leaving the buffer alone; with forCut
// it also refuses a cut whose joined line would be too long. CutSelection depends on both the
// result and the saved range.
bool CopySelection(Document* doc, int append, int forCut, int noCopy, int quoted)
{
    if (!doc || !doc->SelectState) return false;
    if (IsBox(doc)) return BoxOperation(doc, 0, append);
    Document* buffer = BufferDocument(CUT_BUFFER_SLOT);
    if (!noCopy) {
        // When appending behind a piece without a line end, that piece first gets one, so "abc"
        // followed by "def" makes two lines and not "abcdef".
        if (append && buffer->RowCount >= 2) {
            RowInfo last;
            if (GetRowInfo(buffer, buffer->RowCount - 2, 1, &last, nullptr) && last.Text &&
                LineEndKind(last.Line) == LINE_END_PIECE)
                ReplaceInLine(buffer, buffer->RowCount - 2, 0, 0, "", 0, LINE_END_CRLF);
        } else if (!append) {
            EmptyBuffer(CUT_BUFFER_SLOT);
        }
    }
    // Once the buffer holds its new text, the big cuts that depended on the
    // old one go, unless it is their text again (undoing a paste of a big
    // cut cuts the same text).
    auto settle = [&]() {
        // With noCopy the buffer has not changed, so its digest and the big cuts that depend on it
        // stay. Otherwise each way out from here on must call this, since the buffer may already
        // have been emptied.
        if (noCopy) return;
        CopiedDigest = CutBufferDigest();
        DropCutBufferUndoExcept(CopiedDigest);
    };
    SelectionRange range;
    if (!GetSelectionRange(doc, &range)) {
        settle();
        return false;
    }
    // Saved before the selection is cancelled, because CutSelection reads the range back when the
    // selection is gone.
    SetSavedSelectionRange(range);
    if (range.StartLine == range.EndLine && range.StartByte == range.EndByte) {
        CancelSelection(doc);
        settle();
        return true;
    }
    RowInfo cursor;
    // A cursor standing beyond the end of its row is drawn back to the end, from byte 12 to 9 in a
    // row of 9 bytes.
    if (GetRowInfo(doc, doc->CursorRow, 1, &cursor, nullptr) && cursor.Text && doc->CursorByte > cursor.Length)
        doc->CursorByte = int16_t(cursor.Length);
    const char* quote = QuoteMark(quoted);
    char* quoteBuffer = quote ? TakeScratchBuffer() : nullptr;
    if (quote && !quoteBuffer) quote = nullptr;  // no memory: copied unquoted
    bool ok = true;
    Progress progress;
    uint16_t flags = 0;
    if (range.StartLine == range.EndLine) {
        int length = ReadLineCopy(doc, range.StartLine, LineCopy, &flags);
        // A failed read gives a negative length, so this one test catches an unreadable line as
        // well as one that is too short.
        if (length < range.EndByte) {
            LOG_ERROR("%d %d", length, int(range.EndByte));
            ok = false;
        } else if (!noCopy) {
            AppendPiece(LineCopy + range.StartByte, range.EndByte - range.StartByte,
                        uint16_t((flags & ~LINE_END_MASK) | LINE_END_PIECE), quote, quoteBuffer);
        }
    } else {
        int firstLength = ReadLineCopy(doc, range.StartLine, LineCopy, &flags);
        // Kept for the length test further down, by which time LineCopy holds another line.
        int headLength = range.StartByte;
        if (firstLength < range.StartByte) {
            LOG_ERROR("%d %d", firstLength, int(range.StartByte));
            ok = false;
        } else if (!noCopy) {
            ok = AppendPiece(LineCopy + range.StartByte, firstLength - range.StartByte, flags, quote, quoteBuffer);
        }
        for (int32_t line = range.StartLine + 1; ok && line < range.EndLine; line++) {
            if (SwapErrorPending) break;
            int length = ReadLineCopy(doc, line, LineCopy, &flags);
            if (length < 0) {
                LOG_ERROR("%ld", long(line));
                ok = false;
                break;
            }
            if (!noCopy && !AppendPiece(LineCopy, length, flags, quote, quoteBuffer)) {
                ok = false;
                break;
            }
            progress.Step(doc, range.StartLine, line, range.EndLine, "コピー中");
            // Since is 0 only just after a display, so a long copy compacts the buffer once in 501
            // lines and not on each one.
            if (!noCopy && progress.Since == 0) CompactBlocks(buffer);
        }
        if (ok) {
            int lastLength = ReadLineCopy(doc, range.EndLine, LineCopy, &flags);
            if (lastLength < range.EndByte) {
                LOG_ERROR("%d %d", lastLength, int(range.EndByte));
                ok = false;
            } else {
                // A range ending at byte 0 takes nothing from its last line; the line end of the
                // line before closes the text.
                if (range.EndByte != 0 && !noCopy)
                    AppendPiece(LineCopy, range.EndByte, uint16_t((flags & ~LINE_END_MASK) | LINE_END_PIECE), quote,
                                quoteBuffer);
                // The cut will join the head of the first line to the rest of the last: a head of
                // 10 bytes and a last line of 30 cut up to byte 12 make 28. The test comes before
                // any deletion. With StartByte 0 nothing is joined, so no line can grow.
                if (forCut && range.StartByte != 0 && headLength + lastLength - range.EndByte > MAX_LINE_LENGTH) {
                    MessageDialogPrintf("編集", MD_OK | MD_ICON, 0, "%s", LINE_TOO_LONG_TEXT);
                    ok = false;
                }
            }
        }
    }
    settle();
    if (!noCopy) buffer->WholeLines = doc->SelectState == 5 || doc->SelectState == 6 ? 1 : 0;
    if (CommonSettings.BlockCopyReset || doc->SelectState == 2 || doc->SelectState == 6) CancelSelection(doc);
    if (!noCopy) {
        CompactBlocks(buffer);
        InvalidateBufferWindow(CUT_BUFFER_SLOT);
        if (ClipboardMode && !append) ExportCutBufferToClipboard();
    }
    progress.End(doc);
    if (quoteBuffer) ReleaseScratchBuffer(quoteBuffer);
    return ok;
}

// Copies first, then deletes the saved range in steps: the tail of the first line, the whole
// lines, the head of the last line, and finally the join of what is left. With noCopy the buffer
// keeps its content. A result of 0 means that nothing was deleted.
int CutSelection(Document* doc, int append, int noCopy, int blank)
{
    if (!doc || doc->ReadOnly || doc->BufferKind != BUFFER_KIND_DOCUMENT || !doc->SelectState) return 0;
    if (IsBox(doc)) return BoxOperation(doc, blank ? 8 : 1, append) ? 1 : 0;
    if (!CopySelection(doc, append, 1, noCopy, 0)) return 0;
    CancelSelection(doc);
    SelectionRange range;
    GetSavedSelectionRange(&range);
    if (range.StartLine == range.EndLine && range.StartByte == range.EndByte) return 1;
    int16_t changes = doc->ChangeCount;
    int16_t savedMode = EditMode;
    Progress progress;
    bool changed = false;
    if (range.StartLine == range.EndLine) {
        int32_t row = LineToRow(doc, range.StartLine);
        // Ruled-line protection is consulted only for a cut within one line; the multi-line path
        // edits the lines directly.
        if (row >= 0 && RemoveProtected(doc, row, range.StartByte, range.EndByte - range.StartByte)) changed = true;
        GotoLineColumn(doc, range.StartLine, range.StartByte, CURSOR_FLAGS);
    } else {
        Document* buffer = BufferDocument(CUT_BUFFER_SLOT);
        // Undoing a big cut pastes the whole buffer, so the buffer must hold exactly this cut: not
        // after an append, which leaves older text in front, nor with noCopy, which never stored
        // the text.
        bool big = !append && !noCopy && buffer->LoadedBytes > BIG_CUT_BYTES && !IsTextDragActive();
        if (big) {
            uint16_t firstFlags = 0, lastFlags = 0;
            // Only the flags are wanted here, and they must be read before the edits below change
            // or remove these lines.
            ReadLineCopy(doc, range.StartLine, LineCopy, &firstFlags);
            ReadLineCopy(doc, range.EndLine, LineCopy, &lastFlags);
            // The record is added before the first deletion, while giving up still costs nothing.
            uint8_t* p = AddUndoRecord(doc, range.StartLine, firstFlags, UNDO_BIG_CUT, UNDO_BIG_CUT_PAYLOAD);
            if (!p) {
                LOG_ERROR("%ld", long(range.StartLine));
                return 0;  // the copy stays, nothing is deleted
            }
            uint16_t start = uint16_t(range.StartByte);
            // Payload: the start byte at 0, the last line's flags at 2, then the digest that tells
            // whether the buffer still holds this text. It is filled by memcpy, so p needs no
            // alignment.
            std::memcpy(p, &start, 2);
            std::memcpy(p + 2, &lastFlags, 2);
            std::memcpy(p + UNDO_BIG_CUT_DIGEST, &CopiedDigest, 4);
            EditMode = EDIT_BIG_CUT;
        }
        int32_t line = range.StartLine;
        bool ok = true;
        // Run before each later edit, so an edit joins the undo step only if an earlier one really
        // changed something.
        auto next = [&]() {
            if (changed) doc->UndoContinue = 1;
        };
        if (range.StartByte != 0) {
            int length = ReadLineCopy(doc, line, LineCopy, nullptr);
            int32_t row = LineToRow(doc, line);
            if (length > range.StartByte) {
                ok = row >= 0 && ReplaceInLine(doc, row, range.StartByte, length - range.StartByte, "", 0, -1);
                changed = changed || ok;
            }
            // Moves on even if the cut began right at the line's end and no tail had to go.
            line++;
        }
        int32_t whole = range.EndLine - line;
        for (int32_t i = 0; ok && i < whole; i++) {
            if (SwapErrorPending) {
                ok = false;
                break;
            }
            // The line number stays the same on each pass, because the next line moves up into the
            // place of the removed one.
            int32_t row = LineToRow(doc, line);
            next();
            if (row < 0 || !RemoveLine(doc, row)) {
                ok = false;
                break;
            }
            changed = true;
            progress.Step(doc, 0, i, whole, "削除中");
        }
        if (ok && range.EndByte > 0) {
            int32_t row = LineToRow(doc, line);
            next();
            ok = row >= 0 && ReplaceInLine(doc, row, 0, range.EndByte, "", 0, -1);
            changed = changed || ok;
        }
        // The removed rows may have left the cursor and the top row beyond the end, so both are
        // drawn back before the jump.
        if (doc->CursorRow >= doc->RowCount) doc->CursorRow = doc->RowCount > 0 ? doc->RowCount - 1 : 0;
        if (doc->TopRow > doc->CursorRow) doc->TopRow = doc->CursorRow;
        GotoLineColumn(doc, range.StartLine, range.StartByte, CURSOR_FLAGS);
        // If the cut began at byte 0, the rest of the last line already stands at the start line
        // and there is nothing to join.
        if (ok && range.StartByte != 0) {
            RowInfo rows[2];
            int32_t nextRow = LineToRow(doc, range.StartLine + 1);
            if (GetRowInfo(doc, doc->CursorRow, 1, &rows[0], nullptr) && rows[0].Text && nextRow >= 0 &&
                GetRowInfo(doc, nextRow, 1, &rows[1], nullptr) && rows[1].Text) {
                next();
                if (!JoinWithNextLine(doc, rows)) LOG_ERROR("%ld", long(range.StartLine));
                else changed = true;
            } else {
                LOG_ERROR("%ld", long(range.StartLine));
            }
            // Joining can wrap the line differently, so the cursor is placed again.
            GotoLineColumn(doc, range.StartLine, range.StartByte, CURSOR_FLAGS);
        }
    }
    InvalidateDocument(doc);
    if (++CutCounter % 4 == 0) CompactBlocks(doc);
    doc->UndoContinue = 0;
    // Inside an undo or redo the step's own mode stays.
    EditMode = savedMode == EDIT_UNDOING || savedMode == EDIT_REDOING ? savedMode : EDIT_NORMAL;
    if (doc->ChangeCount != changes) doc->ChangeCount = int16_t(changes + 1);
    if (CutCounter % 2 == 0) doc->DeferPaint = 1;
    progress.End(doc);
    return 1;
}

// ---------------------------------------------------------------------------
// Commands

void BlockCopy(Document* doc) { CopySelection(doc, 0, 0, 0, 0); }
void BlockCopyQ(Document* doc) { CopySelection(doc, 0, 0, 0, 1); }
void BlockCopyAppend(Document* doc) { CopySelection(doc, 1, 0, 0, 0); }
void BlockCut(Document* doc) { CutSelection(doc, 0, 0, 0); }
void BlockCutAppend(Document* doc) { CutSelection(doc, 1, 0, 0); }

void BlockDelete(Document* doc)
{
    // BoxOperation does not test for a read-only document itself, so the test has to be made here.
    if (!doc || doc->ReadOnly || doc->BufferKind != BUFFER_KIND_DOCUMENT) return;
    if (IsBox(doc)) BoxOperation(doc, 9, 0);
    else CutSelection(doc, 0, 1, 0);
}

void BlockBoxSpace(Document* doc)
{
    // Goes through CutSelection for its read-only test, which then picks operation 8.
    if (doc && IsBox(doc)) CutSelection(doc, 0, 0, 1);
}

void BlockClipboardCopy(Document* doc) { RunInClipboardMode(doc, BlockCopy); }
void BlockClipboardCopyQ(Document* doc) { RunInClipboardMode(doc, BlockCopyQ); }
void BlockClipboardCut(Document* doc) { RunInClipboardMode(doc, BlockCut); }
