// Deletion and the deleted-text stack.  Characters and strings deleted at
// the cursor go onto one editor-wide stack of at most 980 entries (the
// oldest 20 are dropped when it is full), from which DeleteCharPop puts the
// most recent back; an entry leaves the stack only once it was put back.
// Deleted screen rows and lines go to the line-delete buffer (slot 22).
#include "editing/delete.h"

#include <cstring>

#include "common/wstr.h"
#include "display/services.h"
#include "editing/caret.h"
#include "editing/commands.h"
#include "editing/cursor.h"
#include "editing/cutcopy.h"
#include "editing/insert.h"
#include "editing/jump.h"
#include "editing/linebreak.h"
#include "editing/mouse.h"
#include "editing/rules.h"
#include "editing/select.h"
#include "editing/words.h"
#include "search/services.h"
#include "textstore/edit.h"
#include "textstore/errorlog.h"
#include "textstore/opendoc.h"
#include "textstore/rows.h"
#include "textstore/scratch.h"
#include "textstore/settings.h"
#include "textstore/swapfile.h"

// Deletes text around the cursor and keeps it so that it can be put back. The character commands
// go through DeleteCharCore and the word and part-of-line commands through DeleteRun; both remove
// text with RemoveInLine and push only what really went. DeleteLine and DeleteLineCr fill the
// line-delete buffer, from which PopLine inserts. Text is copied out before the edit, since the
// line it points into changes.
[[maybe_unused]] static const char Version[] = "@(#)delete.cpp version=1";

namespace {

constexpr int STACK_ENTRIES = 1000;
constexpr int STACK_HELD = 980;
// At 980 entries the oldest 20 go and 960 stay, so the next push makes 961 and the 1000 allocated
// places are never filled.
constexpr int STACK_DROP = 20;
constexpr uint16_t STACK_OFF = 0x10;  // bit of VJMODE2
constexpr uint16_t CURSOR_FLAGS = 0x800D;

// One entry: a string (kind 1) in a block of its own, or one character or
// line end (kinds 2 and 3, 0x0A for a line end) in the entry itself.
struct DeletedTextEntry {
    // 2 comes from deleting at the cursor and 3 from deleting to its left; DeleteCharPop uses the
    // difference to place the cursor after a line end.
    uint8_t Kind;
    uint16_t Length;
    char* Text;
    uint8_t Bytes[4];
};

// Null until the first push allocates it and again after FreeDeletedTextStack; the entries own
// their Text blocks.
DeletedTextEntry* Stack;
uint16_t StackCount;

uint8_t DeleteCounter, LineCounter, LineCrCounter, PopCounter, PopPushCounter;

char LineCopy[MAX_LINE_LENGTH + 8];

void FreeEntry(DeletedTextEntry& e)
{
    if (e.Kind == 1 && e.Text) FreeZeroed(e.Text);
    // Clearing the entry also clears its kind, so freeing it a second time does nothing.
    e = DeletedTextEntry{};
}

int CharBytesAt(const char* text, int i, int length)
{
    uint8_t c = uint8_t(text[i]);
    // The second byte is counted only if it lies within the length, so a lone lead byte at the end
    // is one character.
    return i + 1 < length && (IsLeadByte(c) || (c == 0xFF && DoubleByteMode())) ? 2 : 1;
}

// The offset of the cursor in its logical line.
int CursorLineOffset(Document* doc, const RowInfo& ri)
{
    // A cursor beyond the end of its row counts as standing at the end. The row's text points into
    // the line's text, so their distance is where the row begins: a row starting at 80 with the
    // cursor at byte 5 gives 85.
    int byte = doc->CursorByte < ri.Length ? doc->CursorByte : ri.Length;
    return int(ri.Text - LineText(ri.Line)) + byte;
}

void RedrawBelow(Document* doc)
{
    RedrawCursorLine(doc);
    RedrawFromCursorLine(doc);
}

// Removes [offset, offset + count) of the cursor row's line; ruled-line
// protection may take the removal.  The bytes removed, 0 when refused.
int RemoveInLine(Document* doc, int32_t row, int offset, int count)
{
    if (count <= 0) return 0;
    if (CommonSettings.RuleProtect && doc->FixedPitch) {
        // Works at the cursor row, which is the row the callers here pass. A negative result means
        // protection left the removal to the plain edit below; 0 means it was refused.
        int done = ProtectedDelete(doc, offset, count);
        if (done >= 0) return done;
    }
    RowInfo ri;
    if (!GetRowInfo(doc, row, 1, &ri, nullptr) || !ri.Text) return 0;
    // The row count and flags are taken before the edit, because the redraw needs the old values
    // to see what changed.
    int32_t oldRows = doc->RowCount;
    uint16_t oldFlags = ri.Line->Flags;
    if (!ReplaceInLine(doc, row, offset, count, "", 0, -1)) return 0;
    RedrawAfterEdit(doc, oldRows, oldFlags);
    return count;
}

// Deletes a run of a line (from, from + count) and pushes it as a string;
// the cursor ends at its start.
void DeleteRun(Document* doc, const RowInfo& ri, int from, int count)
{
    const char* line = LineText(ri.Line);
    // The text must be saved before the removal, as the pointer leads into the line being edited.
    std::memcpy(LineCopy, line + from, size_t(count));
    int32_t lineNumber = ri.LineNumber;
    int removed = RemoveInLine(doc, doc->CursorRow, from, count);
    // The number of bytes really removed is pushed, not the number asked for, and a refused
    // removal leaves no entry.
    if (removed > 0) PushDeletedText(1, LineCopy, removed);
    GotoLineColumn(doc, lineNumber, from, CURSOR_FLAGS);
}

bool HasSelection(const Document* doc) { return doc->SelectState >= 1 && doc->SelectState <= 6; }

}  // namespace

// ---------------------------------------------------------------------------
// The stack

void PushDeletedText(int kind, const char* text, int length)
{
    // Kind 0 marks a deletion that is not to be remembered; DeleteLine uses it.
    if ((CommonSettings.VJMODE2 & STACK_OFF) || kind == 0) return;
    if (length < 0) {
        LOG_ERROR("%d", length);
        return;
    }
    if (!Stack) {
        // The allocation size is a 16-bit number, so a larger entry or more entries must fail to
        // compile rather than wrap. With 8-byte pointers an entry takes 24 bytes, 24,000 in all.
        static_assert(STACK_ENTRIES * sizeof(DeletedTextEntry) <= 0xFFFF);
        Stack = static_cast<DeletedTextEntry*>(AllocZeroed(uint16_t(STACK_ENTRIES * sizeof(DeletedTextEntry))));
        if (!Stack) return;
        StackCount = 0;
    }
    DeletedTextEntry e{};
    e.Kind = uint8_t(kind);
    e.Length = uint16_t(length);
    if (kind == 1) {
        e.Text = static_cast<char*>(AllocZeroed(uint16_t(length + 1)));
        // Without memory the deletion is simply not remembered; the entry is built completely
        // before the stack is touched, so nothing is half pushed.
        if (!e.Text) return;
        std::memcpy(e.Text, text, size_t(length));
    } else {
        std::memcpy(e.Bytes, text, size_t(length < 4 ? length : 4));
    }
    if (StackCount >= STACK_HELD) {
        // The oldest entries lie at the bottom, so they are freed from there and the rest moves
        // down.
        for (int i = 0; i < STACK_DROP; i++) FreeEntry(Stack[i]);
        std::memmove(static_cast<void*>(Stack), Stack + STACK_DROP, (StackCount - STACK_DROP) * sizeof(DeletedTextEntry));
        StackCount = uint16_t(StackCount - STACK_DROP);
        // The places left at the top still hold copies of entries that moved down. They are
        // overwritten and not freed, since their Text blocks now belong to the moved entries.
        for (int i = StackCount; i < StackCount + STACK_DROP; i++) Stack[i] = DeletedTextEntry{};
    }
    Stack[StackCount++] = e;
}

int DeletedTextCount() { return Stack ? StackCount : 0; }

void FreeDeletedTextStack()
{
    if (!Stack) return;
    for (int i = 0; i < StackCount; i++) FreeEntry(Stack[i]);
    FreeZeroed(Stack);
    Stack = nullptr;
    StackCount = 0;
}

// Puts the top entry back by ordinary insertion. Whether the document took it is seen from the
// change count, and only then is the entry freed.
void DeleteCharPop(Document* doc)
{
    if (!doc || !Stack || StackCount == 0) return;
    DeletedTextEntry& e = Stack[StackCount - 1];
    int16_t before = doc->ChangeCount;
    bool done;
    if (e.Kind == 1) {
        InsertTextAtCursor(doc, e.Text, int16_t(e.Length), false);
        done = doc->ChangeCount != before;
    } else if (e.Length > 2) {
        done = true;  // not a character: discarded
    } else if (e.Length == 1 && e.Bytes[0] == 0x0A) {
        // A line end goes back as a line break, which leaves the cursor behind it. For kind 2 the
        // cursor steps back in front, where it stood when the line end was deleted.
        CharReturn2(doc);
        done = doc->ChangeCount != before;
        if (done && e.Kind == 2) MoveLeftOne(doc);
    } else {
        InsertTextAtCursor(doc, reinterpret_cast<const char*>(e.Bytes), int16_t(e.Length), e.Kind == 3);
        done = doc->ChangeCount != before;
    }
    // An entry whose reinsertion was refused stays for another try.
    if (!done) return;
    FreeEntry(e);
    StackCount--;
}

// ---------------------------------------------------------------------------
// Word characters

bool IsWordChar(const Document* doc, uint8_t c)
{
    bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (alnum) return true;
    if (!doc) return false;
    switch (doc->Language) {
    case 2: return c == '_' || c == '@' || c == '?' || c == '$';
    case 4: return c == '_' || c == '@' || c == '$' || (c >= 0xA1 && c <= 0xDF);
    case 0:
        if (!DoubleByteMode()) return c == '_' || (c >= 0xC0 && c != 0xD7 && c != 0xF7);
        return c == '_';
    default: return c == '_';
    }
}

// Classes the character at text and gives its length in bytes; neighbours of the same class form a
// word. It reads the first byte without a test, so left must be at least 1.
int CharKind(const Document* doc, const char* text, int left, int* length)
{
    uint8_t c = uint8_t(text[0]);
    *length = 1;
    if (c == ' ' || c == '\t') return 0;
    // Pairs are tested first, because a lead byte taken alone could pass for a single-byte
    // character. With one byte left it does fall through to the single-byte tests.
    if (left >= 2 && IsLeadByte(c)) {
        *length = 2;
        unsigned code = unsigned(c) << 8 | uint8_t(text[1]);
        // These codes share a class with the plain + | and - below, so a run that mixes them is
        // taken as one.
        if (code >= 0x849F && code <= 0x84BE) return 6;
        for (uint16_t p : WordBreakChars)
            if (code == p) return 3;
        return 2;
    }
    if (left >= 2 && c == 0xFF && DoubleByteMode()) {
        *length = 2;
        return 5;
    }
    // Must come before the range test below: language 4 counts 0xA1 to 0xDF as word characters, so
    // there they join letters and digits instead of forming class 4.
    if (IsWordChar(doc, c)) return 1;
    if (c >= 0xA1 && c <= 0xDF) return 4;
    if (c == '+' || c == '|' || c == '-') return 6;
    return 5;
}

// ---------------------------------------------------------------------------
// Characters

void DeleteCharCore(Document* doc, int kind)
{
    if (!doc) return;
    CountBurst(doc, &DeleteCounter);
    // The next row is fetched too, since deleting a line end needs it.
    RowInfo ri[2];
    if (!GetRowInfo(doc, doc->CursorRow, 2, ri, nullptr) || !ri[0].Text) return;
    RowInfo& row = ri[0];
    if (doc->CursorByte > row.Length) return;
    doc->CursorColumn = -1;
    if (row.Length > 254 && doc->FixedPitch) {
        LOG_ERROR("%d", int(row.Length));
        return;
    }
    char bytes[2];
    // The second half of the test takes in an empty row of a wrapped line, which is not an empty
    // line and must not be removed as one.
    if (row.Length > 0 || LineRows(row.Line) > 1) {
        if (doc->CursorByte < row.Length) {
            int n = CharBytesAt(row.Text, doc->CursorByte, row.Length);
            std::memcpy(bytes, row.Text + doc->CursorByte, size_t(n));
            int offset = CursorLineOffset(doc, row);
            int removed = RemoveInLine(doc, doc->CursorRow, offset, n);
            // Nothing removed under protection counts as a refusal and is reported.
            if (removed == 0 && CommonSettings.RuleProtect && doc->FixedPitch)
                SetStatusMessageF("%s", "罫線保護のため削除できません");
            if (removed > 0) PushDeletedText(kind, bytes, n);
            return;
        }
        // A wrapped row ends without a line end, so there is nothing to delete behind it; after
        // the last row there is nothing to join.
        if (row.EndType == LINE_END_WRAPPED || !ri[1].Text) return;
        if (!JoinWithNextLine(doc, ri)) return;
        RedrawBelow(doc);
        PushDeletedText(kind, "\n", 1);
        return;
    }
    if (!ri[1].Text) return;
    // For an empty line, removing it has the same result as joining the next line to it, so a line
    // end is pushed here as well.
    if (!RemoveLine(doc, doc->CursorRow)) return;
    RedrawBelow(doc);
    PushDeletedText(kind, "\n", 1);
}

void DeleteChar(Document* doc)
{
    if (!doc) return;
    // A selection goes to BlockDelete, which puts nothing on the deleted-text stack.
    if (HasSelection(doc)) {
        BlockDelete(doc);
        return;
    }
    if (CanEditDocument(doc)) DeleteCharCore(doc, 2);
}

void DeleteChar2(Document* doc)
{
    uint8_t saved = CommonSettings.RuleProtect;
    // Ruled-line protection is off for this one call. It is an editor-wide setting, so it must be
    // put back before returning.
    CommonSettings.RuleProtect = 0;
    DeleteChar(doc);
    CommonSettings.RuleProtect = saved;
}

void DeleteBack(Document* doc)
{
    if (!doc) return;
    if (HasSelection(doc)) {
        BlockDelete(doc);
        return;
    }
    if (!CanEditDocument(doc)) return;
    // From the start of a row near the top, the step left may scroll and the join then redraws.
    // Painting is held back for both and the window redrawn once; the two WM_SETREDRAW messages
    // must stay paired.
    bool quiet = doc->CursorByte == 0 && doc->CursorRow - doc->TopRow <= int32_t(CommonSettings.ScrollMargin) &&
                 HasWindow(doc);
    if (quiet) SendMessage(doc->Window, WM_SETREDRAW, FALSE, 0);
    // If the cursor cannot move left nothing is deleted; otherwise the character to its right
    // would go.
    if (MoveLeftOne(doc)) DeleteCharCore(doc, 3);
    if (quiet) {
        SendMessage(doc->Window, WM_SETREDRAW, TRUE, 0);
        InvalidateDocument(doc);
    }
}

// ---------------------------------------------------------------------------
// Parts of lines and words

namespace {

enum class LinePart { RowEnd, LineEnd, RowStart };

// Works out the run in offsets of the logical line. For a row covering bytes 80 to 160 of a
// 200-byte line with the cursor at byte 10, RowEnd deletes 70 bytes from 90, LineEnd 110 bytes
// from 90, and RowStart 10 bytes from 80.
void DeleteLinePart(Document* doc, LinePart part)
{
    if (!doc || !CanEditDocument(doc)) return;
    RowInfo ri;
    if (!GetRowInfo(doc, doc->CursorRow, 1, &ri, nullptr) || !ri.Text) return;
    int rowStart = int(ri.Text - LineText(ri.Line));
    int byte = doc->CursorByte;
    if (part == LinePart::RowStart) {
        // Unlike the other two parts, deleting backwards is still possible with the cursor beyond
        // the end, so it is drawn back.
        if (byte > ri.Length) byte = ri.Length;
        if (byte <= 0) return;
        DeleteRun(doc, ri, rowStart, byte);
        return;
    }
    if (byte >= ri.Length) return;
    int end = part == LinePart::RowEnd ? rowStart + ri.Length : LineLength(ri.Line);
    DeleteRun(doc, ri, rowStart + byte, end - rowStart - byte);
}

}  // namespace

void DeleteEndLine(Document* doc) { DeleteLinePart(doc, LinePart::RowEnd); }
// Deletes across the wrapped rows up to the end of the line; the line end itself stays.
void DeleteEndLineCr(Document* doc) { DeleteLinePart(doc, LinePart::LineEnd); }
void DeleteStartLine(Document* doc) { DeleteLinePart(doc, LinePart::RowStart); }

void DeleteWord(Document* doc)
{
    if (!doc || !CanEditDocument(doc)) return;
    RowInfo ri;
    if (!GetRowInfo(doc, doc->CursorRow, 1, &ri, nullptr) || !ri.Text || doc->CursorByte >= ri.Length) return;
    // The word is followed in the logical line and not in the row, so one that wraps is deleted
    // whole.
    const char* line = LineText(ri.Line);
    int length = LineLength(ri.Line);
    int from = CursorLineOffset(doc, ri);
    int n;
    int kind = CharKind(doc, line + from, length - from, &n);
    int end = from + n;
    while (end < length) {
        int m;
        if (CharKind(doc, line + end, length - end, &m) != kind) break;
        end += m;
    }
    // A run of two-byte characters takes one break character with it: three characters and two
    // breaks behind them delete 6 + 2 bytes and leave the second break.
    if (kind == 2 && end < length) {
        int m;
        if (CharKind(doc, line + end, length - end, &m) == 3) end += m;
    }
    DeleteRun(doc, ri, from, end - from);
}

void DeleteWordLeft(Document* doc)
{
    if (!doc || !CanEditDocument(doc)) return;
    RowInfo ri;
    if (!GetRowInfo(doc, doc->CursorRow, 1, &ri, nullptr) || !ri.Text || doc->CursorByte > ri.Length) return;
    const char* line = LineText(ri.Line);
    int to = CursorLineOffset(doc, ri);
    if (to == 0) return;
    int changed = 0, previous = -1;
    // Scans from the start of the line, because the byte before the cursor may be the second half
    // of a pair and cannot be classed alone. Each change of class is noted: "ab  cd" with the
    // cursor at 6 notes 0, 2 and 4, so bytes 4 to 6 go.
    for (int i = 0; i < to;) {
        int n;
        int kind = CharKind(doc, line + i, to - i, &n);
        if (kind != previous) changed = i;
        previous = kind;
        i += n;
    }
    DeleteRun(doc, ri, changed, to - changed);
}

// ---------------------------------------------------------------------------
// Screen rows and lines

void DeleteLine(Document* doc)
{
    if (!doc || !CanEditDocument(doc)) return;
    RowInfo ri[2];
    if (!GetRowInfo(doc, doc->CursorRow, 2, ri, nullptr) || !ri[0].Text) return;
    RowInfo& row = ri[0];
    int start = int(row.Text - LineText(row.Line));
    int32_t line = row.LineNumber;
    std::memcpy(LineCopy, row.Text, row.Length);
    int length = row.Length;
    uint16_t end = row.EndType;
    // With no row below, the text is taken out but the line stays, so the document keeps its last
    // line.
    if (!ri[1].Text) {
        if (length == 0) return;
        LineDeleteBufferPush(LineCopy, length, end);
        ReplaceInLine(doc, doc->CursorRow, start, length, "", 0, -1);
    } else if (LineRows(row.Line) == 1) {
        LineDeleteBufferPush(LineCopy, length, end);
        RemoveLine(doc, doc->CursorRow);
    } else if (length > 0) {
        // Only this row's bytes leave the wrapped line; the rest of the line stays and closes up.
        LineDeleteBufferPush(LineCopy, length, end);
        ReplaceInLine(doc, doc->CursorRow, start, length, "", 0, -1);
    } else {
        // An empty row of a wrapped line has no text to store. Deleting at byte 0 joins the next
        // line instead, with kind 0 so that the stack stays as it is.
        doc->CursorByte = 0;
        DeleteCharCore(doc, 0);
    }
    CountBurst(doc, &LineCounter);
    GotoLineColumn(doc, line, start, CURSOR_FLAGS);
    RedrawBelow(doc);
}

// Deletes the whole logical line, whichever of its rows the cursor is on, and so moves to its
// first row first.
void DeleteLineCr(Document* doc)
{
    if (!doc || !CanEditDocument(doc)) return;
    int32_t first = LineStartRow(doc, doc->CursorRow);
    if (first < 0) return;
    GotoRow(doc, first, CURSOR_FLAGS);
    doc->CursorByte = 0;
    doc->CursorColumn = -1;
    RowInfo ri;
    if (!GetRowInfo(doc, first, 1, &ri, nullptr) || !ri.Text) return;
    int32_t line = ri.LineNumber;
    // The line's own end: the flags of its last row, never a wrapped row's.
    uint16_t flags = ri.Line->Flags;
    int length = LineLength(ri.Line);
    std::memcpy(LineCopy, LineText(ri.Line), size_t(length));
    int32_t nextRow = LineToRow(doc, line + 1);
    // A next row that cannot be loaded counts as none; the line is then emptied and not removed.
    bool last = nextRow < 0 || !EnsureRowLoaded(doc, nextRow);
    if (!last) {
        LineDeleteBufferPush(LineCopy, length, flags);
        RemoveLine(doc, first);
    } else {
        if (length == 0) return;
        LineDeleteBufferPush(LineCopy, length, flags);
        ReplaceInLine(doc, first, 0, length, "", 0, -1);
    }
    CountBurst(doc, &LineCrCounter);
    RedrawBelow(doc);
}

static void PopLine(Document* doc, bool drop)
{
    if (!doc || !CanEditDocument(doc)) return;
    RowInfo ri;
    if (!GetRowInfo(doc, doc->CursorRow, 1, &ri, nullptr) || !ri.Text) return;
    // A line can be inserted only in front of another line, not between the rows of a wrapped one.
    if (ri.RowInLine != 0) {
        BeepUnlessMuted();
        return;
    }
    RowInfo top;
    if (LineDeleteBufferTop(&top) && top.Text) {
        int length = LineLength(top.Line);
        uint16_t flags = top.Line->Flags;
        std::memcpy(LineCopy, LineText(top.Line), size_t(length));
        // The buffer's entry is dropped only after the insertion succeeded, so a refused one loses
        // nothing. Without drop the same line can be inserted again and again.
        if (InsertLine(doc, doc->CursorRow, LineCopy, length, flags) && drop) LineDeleteBufferDrop();
    }
    CountBurst(doc, drop ? &PopCounter : &PopPushCounter);
    RedrawBelow(doc);
}

void DeleteLinePop(Document* doc) { PopLine(doc, true); }
void DeleteLinePopPush(Document* doc) { PopLine(doc, false); }

void Delete1LineEdit(Document*) { OpenBufferWindow(LINE_DELETE_BUFFER_SLOT, OPEN_LINE_DELETE_BUFFER); }

// ---------------------------------------------------------------------------
// Empty lines of a selection

static void DeleteEmptyLines(Document* doc, bool all)
{
    if (!doc || !doc->SelectState || doc->ReadOnly || doc->BufferKind != BUFFER_KIND_DOCUMENT) return;
    SelectionRange range;
    if (!GetSelectionRange(doc, &range)) return;
    // A selection that ends at byte 0 of a line does not include that line.
    int32_t last = range.EndByte == 0 && range.EndLine > range.StartLine ? range.EndLine - 1 : range.EndLine;
    CancelSelection(doc);
    ShowMousePointer(1);
    SetCursor(LoadCursor(0, IDC_WAIT));
    int imeWasOpen = SetDocumentImeOpen(doc, 0);
    int16_t changes = doc->ChangeCount;
    int deleted = 0, run = 0, sincePoll = 0;
    for (int32_t line = range.StartLine; line <= last;) {
        if (SwapErrorPending) break;
        if (++sincePoll > 500) {
            sincePoll = 0;
            if (IsEscapePressed()) {
                SetStatusMessageF("%s", "中止しました");
                break;
            }
        }
        LineIter it;
        LineRecord* r = LineIterBegin(doc, line, &it);
        if (!r) break;
        if (LineLength(r) > 0) {
            run = 0;
            line++;
            continue;
        }
        // The first empty line of a run is passed over and counted; run then stays above 0 until a
        // line with text resets it.
        if (!all && run++ == 0) {
            line++;
            continue;
        }
        int rows = LineRows(r);
        int32_t row = LineToRow(doc, line);
        if (row < 0) break;
        // The row numbers at or below the removed line become smaller by its rows, so the view and
        // the cursor are moved up beforehand, but not below 0.
        if (doc->TopRow >= row) doc->TopRow = doc->TopRow - rows > 0 ? doc->TopRow - rows : 0;
        if (doc->CursorRow >= row) doc->CursorRow = doc->CursorRow - rows > 0 ? doc->CursorRow - rows : 0;
        // All removals after the first join its undo step.
        if (deleted) doc->UndoContinue = 1;
        if (!RemoveLine(doc, row)) break;
        deleted++;
        last--;
    }
    doc->UndoContinue = 0;
    // All the removals together count as one change of the document.
    if (doc->ChangeCount != changes) doc->ChangeCount = int16_t(changes + 1);
    SetDocumentMouseCursor(doc);
    if (imeWasOpen) SetDocumentImeOpen(doc, 1);
    InvalidateDocument(doc);
    SetStatusMessageF("%d 個の改行を削除しました", deleted);
}

void DeleteCrLine(Document* doc) { DeleteEmptyLines(doc, true); }
void DeleteCrLine2(Document* doc) { DeleteEmptyLines(doc, false); }
