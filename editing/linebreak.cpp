// Line breaks and special characters: Return with and without auto-indent,
// the pseudo line break, tab, form feed, date and time, control codes,
// duplicating a line, splitting and merging double-byte characters, case
// swapping and JIS codes typed as two ASCII characters.
#include "editing/linebreak.h"

#include <cstdio>
#include <cstring>

#include "common/wjis.h"
#include "common/wstr.h"
#include "editing/caret.h"
#include "editing/controlcode.rh"
#include "editing/commands.h"
#include "editing/cursor.h"
#include "editing/insert.h"
#include "editing/rules.h"
#include "shell/services.h"
#include "textstore/dialogrun.h"
#include "textstore/edit.h"
#include "textstore/rows.h"
#include "textstore/scratch.h"
#include "textstore/settings.h"
#include "textstore/winutil.h"

// Runs the editing commands that break lines or change single characters at the cursor. A handler
// typically fetches the cursor's row with CursorRow, turns the row-relative cursor into an offset
// in the logical line, edits through the line store, then repaints and places the cursor. The
// Return commands and control codes 10 and 13 meet in InsertLineBreak, while the character
// conversions share ReplaceAtCursorLine. A RowInfo describes the text as it was when fetched, so
// it is fetched again after a deletion, and values needed after an edit are saved first.
[[maybe_unused]] static const char Version[] = "@(#)linebreak.cpp version=2";

// Kept between calls and shared by all documents. Only the path of InsertLineBreak that really
// splits a line passes it to CountBurst.
static uint8_t ReturnBurst;

// The line-end kind the Return commands write for the document.
static uint16_t ReturnLineEnd(const Document* doc)
{
    switch (doc->ReturnCode) {
    case 1: return LINE_END_LF;
    case 2: return LINE_END_CR;
    // Every value but 1 and 2, 0 included, gives CR LF, so there is no document setting without a
    // line end.
    default: return LINE_END_CRLF;
    }
}

// On false the contents of ri must not be used: either the row could not be fetched or it has no
// text.
static bool CursorRow(Document* doc, RowInfo* ri)
{
    return GetRowInfo(doc, doc->CursorRow, 1, ri, nullptr) && ri->Text;
}

// A wrapped line covers several rows and ri.Text points into its text. For a row that starts 80
// bytes into the line, CursorByte 5 gives offset 85.
static int CursorLineOffset(const Document* doc, const RowInfo& ri)
{
    return int(ri.Text - LineText(ri.Line)) + doc->CursorByte;
}

// The cursor at a byte offset of logical line `line`, its column unknown.
static void PutCursorInLine(Document* doc, int32_t line, int offset)
{
    GotoLineColumn(doc, line, offset, 0x800D);
    // A negative column means that only the byte position is valid; CharTab, for one, works the
    // column out again when it finds this.
    doc->CursorColumn = -1;
}

// True when the byte before end is the second byte of a double-byte character.
static bool EndsInSecondByte(const char* text, int end)
{
    // The walk has to start at the beginning of the text, because a second byte can have the value
    // of an ASCII character. For 0x81 0x7B and end 2, last stays 0 and 2 - 0 is 2, so the "{"
    // value belongs to a pair; for "a{" last is 1 and the answer is false.
    int i = 0;
    int last = 0;
    while (i < end) {
        last = i;
        i += (IsLeadByte(uint8_t(text[i])) && i + 1 < end) ? 2 : 1;
    }
    return end - last == 2;
}

int InsertLineBreak(Document* doc, uint16_t kind, bool autoIndent)
{
    if (!doc) return 0;
    // Saved so that the whole command counts as one change, however many edits the deletion, the
    // split and the indentation make.
    int16_t oldChanges = doc->ChangeCount;
    if (!CanTypeOverSelection(doc)) return 0;
    RowInfo ri;
    if (!CursorRow(doc, &ri)) return 0;
    // The new line end takes over the comment bit of the line it is made in.
    kind = uint16_t(kind | (ri.Line->Flags & LINE_IN_COMMENT));

    // With the cursor beyond the row's text no line is broken. A selection is deleted if
    // ReplaceSel asks for it, and if that changed nothing the cursor just goes to the start of the
    // row below.
    if (doc->CursorByte > ri.Length) {
        if (CommonSettings.ReplaceSel) {
            DeleteSelectionBeforeTyping(doc);
            if (doc->ChangeCount != oldChanges) return 1;
        }
        doc->CursorByte = 0;
        doc->CursorColumn = -1;
        MoveCursorDownRow(doc);
        doc->CursorByte = 0;
        doc->CursorColumn = -1;
        return 1;
    }

    // Row 0 without a wrapped end means the line fits on one row. RuledReturn gets its turn before
    // the selection is deleted, and when it answers nonzero nothing else happens here.
    if (CommonSettings.RuleProtect && doc->FixedPitch && ri.RowInLine == 0 && ri.EndType != LINE_END_WRAPPED &&
        RuledReturn(doc, doc->CursorRow, kind))
        return 1;

    if (CommonSettings.ReplaceSel) DeleteSelectionBeforeTyping(doc);
    // The deletion may have moved or joined text, which makes the first RowInfo stale; offset and
    // line must come from this second one.
    if (!CursorRow(doc, &ri)) return 0;
    int offset = CursorLineOffset(doc, ri);
    int32_t line = ri.LineNumber;

    // At the start of a line an empty line goes in above it instead of a split, so the text stays
    // in its own line and needs no indentation. The cursor then moves down to follow it.
    if (offset == 0) {
        int32_t first = LineStartRow(doc, doc->CursorRow);
        if (first < 0 || !InsertLine(doc, first, "", 0, kind)) return 0;
        RedrawCursorLine(doc);
        RedrawFromCursorLine(doc);
        doc->ChangeCount = int16_t(oldChanges + 1);
        MoveCursorDownRow(doc);
        doc->CursorByte = 0;
        doc->CursorColumn = -1;
        return 1;
    }

    // The indentation of the new line: a tab after a line ending in "{"
    // (AutoIndent 2), then the blanks and tabs the line starts with, up to
    // the cursor.
    char indent[MAX_LINE_LENGTH + 1];
    int indentLength = 0;
    if (autoIndent && (doc->AutoIndent == 1 || doc->AutoIndent == 2)) {
        const char* text = LineText(ri.Line);
        int n = 0;
        // Stopping at the cursor keeps the indentation from doubling: with four blanks and the
        // cursor after the second, two are copied and the other two move down with the rest, which
        // makes four again.
        while (n < offset) {
            if (text[n] == ' ' || text[n] == '\t') {
                n++;
            } else if (doc->AutoIndentZen && n + 1 < offset && uint8_t(text[n]) == 0x81 && uint8_t(text[n + 1]) == 0x40) {
                // 0x81 0x40 is the full-width blank of Shift JIS, stepped over as a pair so that
                // its first byte is not copied alone.
                n += 2;
            } else {
                break;
            }
        }
        // Offset is at least 1 here because offset 0 has returned above. A line of one tab, some
        // text and "{" gives two tabs, the added one in front.
        if (doc->AutoIndent == 2 && text[offset - 1] == '{' && !EndsInSecondByte(text, offset)) indent[indentLength++] = '\t';
        // The bytes must be copied before the split, since text points into the line about to be
        // changed.
        memcpy(indent + indentLength, text, size_t(n));
        indentLength += n;
    }

    // The old end kind is cleared before the new one goes in, as two kinds combined by OR would
    // give a wrong one. The line's other flags pass through.
    uint16_t flags = uint16_t((ri.Line->Flags & ~(LINE_END_MASK | LINE_IN_COMMENT)) | kind);
    if (!SplitLineAtCursor(doc, &ri, flags)) return 0;

    if (indentLength) {
        // UndoContinue is up only while the indentation goes in and is lowered on failure too, so
        // it cannot reach a later, unrelated edit.
        doc->UndoContinue = 1;
        int32_t next = LineToRow(doc, line + 1);
        int ok = next >= 0 && ReplaceInLine(doc, next, 0, 0, indent, indentLength, -1);
        doc->UndoContinue = 0;
        // The split stands even if the indentation failed; the cursor then goes to byte 0 of the
        // new line.
        if (!ok) indentLength = 0;
    }

    RedrawCursorLine(doc);
    RedrawFromCursorLine(doc);
    PutCursorInLine(doc, line + 1, indentLength);
    CountBurst(doc, &ReturnBurst);
    doc->ChangeCount = int16_t(oldChanges + 1);
    return 1;
}

void CharReturn(Document* doc)
{
    if (doc) InsertLineBreak(doc, ReturnLineEnd(doc), true);
}

void CharReturn2(Document* doc)
{
    if (doc) InsertLineBreak(doc, ReturnLineEnd(doc), false);
}

void CharPReturn(Document* doc)
{
    if (doc) InsertLineBreak(doc, LINE_END_NONE, false);
}

// Under ruled-line protection, Tab in a table line moves to the next cell.
static bool TabToNextCell(Document* doc)
{
    RowInfo ri;
    if (!CursorRow(doc, &ri)) return false;
    const char* text = LineText(ri.Line);
    int length = LineLength(ri.Line);
    int elementLength = 0;
    // A line without a ruled-line element answers false, and CharTab types a normal tab. From here
    // on the key counts as handled, even when the cursor cannot move.
    if (FindRuledLineElement(text, length, 0, &elementLength) < 0) return false;
    int offset = CursorLineOffset(doc, ri);
    if (offset >= length) {
        if (MoveCursorDownRow(doc)) {
            doc->CursorByte = 0;
            doc->CursorColumn = -1;
        }
        return true;
    }
    // Without another element behind the cursor the target stays at the line end, and the next Tab
    // goes on to the row below.
    int target = length;
    int d = FindRuledLineElement(text, length, offset, &elementLength);
    if (d >= 0) {
        // The search answers a distance from offset, not a position: offset 4, distance 3 and an
        // element of 2 bytes give 9. Elements that follow directly are passed as well, and the
        // test for a length above 0 keeps that loop from standing still.
        target = offset + d + elementLength;
        while (target < length && FindRuledLineElement(text, length, target, &elementLength) == 0 && elementLength > 0)
            target += elementLength;
    }
    PutCursorInLine(doc, ri.LineNumber, target);
    return true;
}

void CharTab(Document* doc)
{
    if (!doc) return;
    if (CommonSettings.RuleProtect && doc->FixedPitch && TabToNextCell(doc)) return;
    if (CommonSettings.ReplaceSel) DeleteSelectionBeforeTyping(doc);
    char blanks[256];
    int n = 1;
    blanks[0] = '\t';
    if (doc->TabToSpace == 2 && doc->FixedPitch) {
        // A TabStop of 0 counts as 8, which also keeps the remainder below from dividing by zero.
        int stop = doc->TabStop ? doc->TabStop : 8;
        int column = doc->CursorColumn;
        RowInfo ri;
        if (column < 0 && CursorRow(doc, &ri)) column = CursorByteToColumn(doc, &ri);
        if (column < 0) column = 0;
        // Fills up to the next stop: with stop 8, column 10 gives 8 - 2 = 6 blanks and ends at
        // column 16. A cursor already on a stop gets a full 8 blanks, not none.
        n = stop - column % stop;
        if (n < 0 || n > stop) n = stop;
        memset(blanks, ' ', size_t(n));
    }
    InsertStringForced(doc, blanks, int16_t(n), true);
    doc->UndoContinue = 0;
}

void CharFormFeed(Document* doc)
{
    if (doc) InsertStringForced(doc, "\f", 1, true);
}

// The date or the clock time at the cursor, in the document's insert or
// overwrite mode.
static void InsertClock(Document* doc, bool time)
{
    if (!doc) return;
    DosDate d{};
    DosTime t{};
    GetDateTime(&d, &t);
    char text[32];
    // Only the first field is padded with a blank, the others with zeros, so 9 h 5 min 3 s becomes
    // " 9:05:03" and the text keeps its width.
    int n = time ? snprintf(text, sizeof text, "%2d:%02d:%02d", t.hour, t.minute, t.second)
                 : snprintf(text, sizeof text, "%2d/%02d/%02d", d.year, d.month, d.day);
    InsertTextAtCursor(doc, text, int16_t(n), true);
}

void CharDate(Document* doc) { InsertClock(doc, false); }

void CharTime(Document* doc) { InsertClock(doc, true); }

void InsertControlCode(Document* doc, int code)
{
    // Codes outside 0..31 are ignored. LF and CR become line ends of exactly that kind, whatever
    // ReturnCode says, and bring no indentation.
    if (!doc || code < 0 || code > 31) return;
    if (code == 10) InsertLineBreak(doc, LINE_END_LF, false);
    else if (code == 13) InsertLineBreak(doc, LINE_END_CR, false);
    else InsertChar(doc, uint8_t(code));
}

// The list of control codes: one entry per code 0..31, "@ 00  0" to "_ 1F 31".
namespace {

constexpr int CONTROL_CODES = 32;

struct ControlList {
    char Texts[CONTROL_CODES][12];
    char* Items[CONTROL_CODES];
};
// Items[n] points to Texts[n]; static storage keeps both valid after WM_INITDIALOG has returned.
ControlList Controls;

BOOL ControlCodeDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    HWND list = GetDlgItem(dialog, IDC_CONTROL_CODE_LIST);
    switch (message) {
    case WM_INITDIALOG: {
        SetProductCaption(dialog);
        for (int code = 0; code < CONTROL_CODES; code++) {
            // Adding 0x40 gives the letter of the usual caret notation: code 1 shows as "A 01  1"
            // and code 27 as "[ 1B 27".
            snprintf(Controls.Texts[code], sizeof Controls.Texts[code], "%c %02X %2d", code + 0x40, code, code);
            Controls.Items[code] = Controls.Texts[code];
        }
        ListBoxState state{};
        state.MaxMarked = -1;
        state.Count = CONTROL_CODES;
        state.Items = Controls.Items;
        state.Columns = 1;
        state.Rows = -1;
        state.Current = 0;
        state.Margin = 3;
        state.ColumnWidth = 20;
        SetListBoxState(list, &state);
        SetFocus(list);
        // FALSE tells Windows that the focus has been set here; TRUE would move it to the dialog's
        // default control.
        return FALSE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            ListBoxState state{};
            // The items were filled in code order, so the index of the current item is the code
            // itself.
            EndDialog(dialog, GetListBoxState(list, &state) ? state.Current : -1);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, -1);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

}  // namespace

// Dialog 220: the chosen code 0..31, or -1 when cancelled.
static int ChooseControlCode(Document*)
{
    int code = RunDialog(ControlCodeDlgProc, IDD_CONTROL_CODE, FrameWindow);
    return code >= 0 && code < CONTROL_CODES ? code : -1;
}

void CharControl(Document* doc)
{
    if (!doc || !CanEditDocument(doc)) return;
    HWND window = doc->Window;
    int code = ChooseControlCode(doc);
    if (code < 0) return;
    // The dialog may have run other input: the window's document again.
    ExecuteInput(window, 0, INPUT_SELECT_AND_CLAMP);
    // doc is not used after the dialog; the code goes to whatever document is current now, or
    // nowhere if there is none.
    if (CurrentDocument) InsertControlCode(CurrentDocument, code);
    ExecuteInput(window, 0, INPUT_AFTER_CHANGE);
}

void CharLine(Document* doc)
{
    if (!doc || !CanEditDocument(doc)) return;
    RowInfo ri;
    if (!CursorRow(doc, &ri)) return;
    char copy[MAX_LINE_LENGTH];
    int length = LineLength(ri.Line);
    if (length > MAX_LINE_LENGTH) return;
    // The text is copied out first so that InsertLine does not read from the document's own line
    // while it changes the document.
    memcpy(copy, LineText(ri.Line), size_t(length));
    int32_t first = LineStartRow(doc, doc->CursorRow);
    // The copy goes in before the first row of the line, not at the cursor's row, which may lie in
    // the middle of a wrapped line. It gets all flags of the original, its end kind included.
    if (first < 0 || !InsertLine(doc, first, copy, length, ri.Line->Flags)) return;
    doc->CursorColumn = -1;
    RedrawFromCursorLine(doc);
}

// Replaces count bytes at offset of the cursor's line and repaints.
static bool ReplaceAtCursorLine(Document* doc, const RowInfo& ri, int offset, int count, const char* bytes, int n)
{
    // Row count and flags are read before the edit because RedrawAfterEdit needs the old state.
    // The offset counts from the start of the logical line, not of the row.
    int32_t oldRows = doc->RowCount;
    uint16_t oldFlags = ri.Line->Flags;
    if (!ReplaceInLine(doc, doc->CursorRow, offset, count, bytes, n, -1)) return false;
    RedrawAfterEdit(doc, oldRows, oldFlags);
    return true;
}

// A byte that would be read as the start of a character when it stands alone.
static bool StartsCharacter(uint8_t c) { return IsLeadByte(c) || c == 0x80 || c > 0xFC; }

void CharSplit(Document* doc)
{
    if (!doc) return;
    RowInfo ri;
    if (!CursorRow(doc, &ri) || doc->CursorByte >= ri.Length) return;
    const char* text = LineText(ri.Line);
    int length = LineLength(ri.Line);
    int offset = CursorLineOffset(doc, ri);
    if (offset + 2 > length || !IsLeadByte(uint8_t(text[offset]))) return;
    char escaped[4];
    int n = 0;
    // Each half that could be read as the start of a character gets 0xFF in front. 0x82 0xA0
    // becomes FF 82 A0, three bytes, while 0x83 0x83 becomes FF 83 FF 83, four.
    escaped[n++] = char(0xFF);
    escaped[n++] = text[offset];
    if (StartsCharacter(uint8_t(text[offset + 1]))) escaped[n++] = char(0xFF);
    escaped[n++] = text[offset + 1];
    if (!ReplaceAtCursorLine(doc, ri, offset, 2, escaped, n)) return;
    // The split leaves two characters where there was one, so two steps take the cursor behind
    // both.
    MoveRightOne(doc);
    MoveRightOne(doc);
}

void CharMerge(Document* doc)
{
    if (!doc || !DoubleByteMode()) return;
    RowInfo ri;
    if (!CursorRow(doc, &ri) || doc->CursorByte >= ri.Length) return;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(LineText(ri.Line));
    int length = LineLength(ri.Line);
    int offset = CursorLineOffset(doc, ri);
    int left = length - offset;
    p += offset;
    if (left < 3 || p[0] != 0xFF || !IsLeadByte(p[1])) return;
    char pair[2] = {char(p[1]), 0};
    int count;
    // Undoes both forms CharSplit writes: FF 83 FF 83 becomes 83 83 with count 4, FF 82 A0 becomes
    // 82 A0 with count 3. A bare second byte that is also a lead byte is refused, since it starts
    // a character of its own.
    if (left >= 4 && p[2] == 0xFF && IsTrailByte(p[3])) {
        pair[1] = char(p[3]);
        count = 4;
    } else if (IsTrailByte(p[2]) && !IsLeadByte(p[2])) {
        pair[1] = char(p[2]);
        count = 3;
    } else {
        return;
    }
    if (!ReplaceAtCursorLine(doc, ri, offset, count, pair, 2)) return;
    MoveRightOne(doc);
}

void CharChangeAlpha(Document* doc)
{
    if (!doc || !CanEditDocument(doc)) return;
    RowInfo ri;
    if (!CursorRow(doc, &ri)) return;
    // At the row end nothing is changed and the cursor goes to the start of the next row, so
    // repeating the key runs on through the text.
    if (doc->CursorByte >= ri.Length) {
        if (doc->CursorRow + 1 < doc->RowCount && MoveCursorDownRow(doc)) {
            doc->CursorByte = 0;
            doc->CursorColumn = -1;
        }
        return;
    }
    const uint8_t* p = reinterpret_cast<const uint8_t*>(ri.Text + doc->CursorByte);
    int left = ri.Length - doc->CursorByte;
    char changed[2];
    int n = 0;
    if (left >= 2 && IsLeadByte(p[0])) {
        unsigned code = p[0] * 256u + p[1];
        // The full-width capitals and small letters of Shift JIS lie 0x21 apart: 0x8260 + 0x21 is
        // 0x8281, and 0x8279 + 0x21 is 0x829A.
        if (code >= 0x8260 && code <= 0x8279) code += 0x21;
        else if (code >= 0x8281 && code <= 0x829A) code -= 0x21;
        if (code != p[0] * 256u + p[1]) {
            changed[0] = char(code >> 8);
            changed[1] = char(code & 0xFF);
            n = 2;
        }
    } else if ((p[0] >= 'a' && p[0] <= 'z') || (p[0] >= 'A' && p[0] <= 'Z')) {
        changed[0] = char(p[0] ^ 0x20);
        n = 1;
    }
    // For a character without case n is 0, so no edit is made but the cursor still steps on. A
    // failed edit leaves the cursor where it is.
    if (n && !ReplaceAtCursorLine(doc, ri, CursorLineOffset(doc, ri), n, changed, n)) return;
    MoveRightOne(doc);
}

void CharChangeJisToSjis(Document* doc)
{
    if (!doc || !CanEditDocument(doc)) return;
    RowInfo ri;
    if (!CursorRow(doc, &ri)) return;
    const uint8_t* text = reinterpret_cast<const uint8_t*>(LineText(ri.Line));
    int length = LineLength(ri.Line);
    int offset = CursorLineOffset(doc, ri);
    // Measured against the whole line, so two bytes that wrapping has put on different rows are
    // still converted.
    if (offset + 2 > length) return;
    uint8_t high = text[offset], low = text[offset + 1];
    // Both bytes of a JIS code lie in 0x21..0x7E; anything else is no code.
    if (high < 0x21 || high > 0x7E || low < 0x21 || low > 0x7E) return;
    // The JIS bytes 0x24 0x22, typed as $ and ", give the Shift JIS pair 0x82 0xA0. The length
    // stays 2, so the cursor can go to offset + 2.
    uint16_t code = JisToSjis(high, low);
    char pair[2] = {char(code >> 8), char(code & 0xFF)};
    int32_t line = ri.LineNumber;
    if (!ReplaceAtCursorLine(doc, ri, offset, 2, pair, 2)) return;
    PutCursorInLine(doc, line, offset + 2);
}
