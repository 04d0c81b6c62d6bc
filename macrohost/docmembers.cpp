// Document members of macros: where the cursor and the view are, the text
// line by line, moving cursor and view; then editing, searching and
// replacing, the word at the cursor, undo blocks, indentation steps and
// the search options.
#include <cstdio>
#include <cstring>

#include "common/wstr.h"
#include "display/services.h"
#include "editing/caret.h"
#include "editing/cmdids.h"
#include "editing/cursor.h"
#include "editing/insert.h"
#include "editing/select.h"
#include "editing/services.h"
#include "editing/words.h"
#include "editing/commands.h"
#include "macrohost/host.h"
#include "macrohost/members.h"
#include "search/completion.h"
#include "search/dictionary.h"
#include "search/matcher.h"
#include "search/replace.h"
#include "search/searchset.h"
#include "search/searchsvc.h"
#include "search/services.h"
#include "search/wordsearch.h"
#include "shell/services.h"
#include "textstore/edit.h"
#include "textstore/loader.h"
#include "textstore/rows.h"
#include "textstore/scratch.h"
#include "textstore/undo.h"

// Answers macro reads, writes and method calls on the document in MacroDocument. Two tables near
// the end pair member names with a handler and a data pointer, and BindDocumentMembers hands both
// tables to the binder. A property handler returns its value when the set flag is 0 and otherwise
// takes the new one from MacroWriteValue; methods take arguments through MethodArguments or
// MacroArgument. Handlers that serve several names tell them apart by MacroMemberData. Where a
// handler opens an update with MacroBeginUpdate, it must reach MacroEndUpdate before it returns.
[[maybe_unused]] static const char Version[] = "@(#)docmembers.cpp version=1";

// Numbers a macro sees count from 1: a positive value is lowered by one.
static int32_t LowerIndex(int32_t n) { return n > 0 ? n - 1 : n; }

static int32_t Value() { return int32_t(MacroWriteValue); }

// ---------------------------------------------------------------------------
// Position and view

static intptr_t MemberLine(int16_t set)
{
    Document* doc = MacroDocument;
    if (!set) return doc->CursorRow + 1;
    // LowerIndex leaves 0 and negatives as they are, so writing 0 or 1 both goes to row 0, and a
    // negative value is raised to row 0 on the way into GotoRow.
    const int32_t row = LowerIndex(Value());
    MacroBeginUpdate();
    GotoRow(doc, row < 0 ? 0 : row, 0x8006);
    MacroEndUpdate();
    return 0;
}

// Moves the view without moving the cursor. Unlike Line, a write outside the document is ignored
// rather than brought into range.
static intptr_t MemberTopLine(int16_t set)
{
    Document* doc = MacroDocument;
    if (!set) return doc->TopRow + 1;
    const int32_t row = LowerIndex(Value());
    if (row == doc->TopRow || row < 0) return 0;
    // The row count can still grow while the file is being read, so the wanted row is loaded
    // before it is compared with RowCount. The other order would refuse rows that exist but are
    // not read yet.
    EnsureRowLoaded(doc, row);
    if (row >= doc->RowCount) return 0;
    MacroBeginUpdate();
    doc->TopRow = row;
    InvalidateDocument(doc);
    doc->DeferPaint = 1;
    MacroEndUpdate();
    return 0;
}

// The number of the document's last screen line: a file still being read
// is read to its end first, or a macro walking to it would stop short.
static intptr_t MemberLastLine(int16_t)
{
    LoadUpToRow(MacroDocument, -1);
    return MacroDocument->RowCount;
}

// Reaches the wanted left edge by sending scroll commands until XLeft arrives there, instead of
// writing the field, so the scrolling code does its own work at each step.
static intptr_t MemberXLeft(int16_t set)
{
    Document* doc = MacroDocument;
    if (!set) return doc->XLeft + 1;
    int32_t v = Value();
    v = v < 0 ? 0 : LowerIndex(v);
    // The target is rounded down to a multiple of 8. Writing 20 gives 19 after lowering and 16
    // here, so a later read answers 17.
    const int32_t target = v & ~7;
    // The count bounds the loop in case the scroll steps pass over the target and keep going back
    // and forth around it.
    for (int guard = 0; guard < 1000 && doc->XLeft != target; guard++) {
        const int16_t before = doc->XLeft;
        MacroExecuteInput(doc->XLeft < target ? IDM_ScrollRight : IDM_ScrollLeft, INPUT_COMMAND);
        // A command that did not move the view means that scrolling has reached its limit, and
        // further ones would change nothing.
        if (doc->XLeft == before) break;
    }
    return 0;
}

// Writes of BytePos (byte mode) and XDisplay (column mode).
static void MacroSetCursorColumn(Document* doc, bool byteMode)
{
    MacroBeginUpdate();
    RowInfo info{};
    // Without the text of the cursor's row there is nothing to measure against, so the cursor is
    // left as it is and just the update is closed.
    if (GetRowInfo(doc, doc->CursorRow, 1, &info, nullptr) && info.Text) {
        const int32_t v = LowerIndex(Value());
        if (!byteMode) {
            // Column mode stores the column unchecked against the row's length and leaves
            // CursorByte alone. RememberedColumn takes the same value, so that it does not keep
            // the column from before the write.
            doc->CursorColumn = int16_t(v);
            doc->RememberedColumn = int16_t(v);
        } else {
            int32_t byte;
            if (v < info.Length) {
                byte = v;
                // A position between the two bytes of a double-byte character moves back to its
                // first byte, since the cursor must not split a character.
                if (byte > 0 && EndsInLeadByte(info.Text, int16_t(byte)) == 2) byte--;
            } else if (info.EndType == LINE_END_WRAPPED) {
                // The end of a wrapped row is the same place as the start of the next one, so the
                // cursor stops on the row's last character instead. With Length 80, a write of 200
                // gives byte 79, or 78 if that byte is the second half of a pair.
                byte = info.Length - 1;
                if (byte > 0 && EndsInLeadByte(info.Text, int16_t(byte)) == 2) byte--;
            } else {
                // A row that ends its line lets the cursor stand after the last byte. With Length
                // 10, writing 50 gives byte 10, which reads back as 11.
                byte = info.Length;
            }
            // Catches a negative write, which passed the length test above unchanged, and an empty
            // wrapped row, where Length - 1 is -1.
            doc->CursorByte = int16_t(byte < 0 ? 0 : byte);
            // The old column does not belong to the new byte, so -1 drops it. The row moves
            // further down do the same when they set CursorByte.
            doc->CursorColumn = -1;
        }
    }
    MacroEndUpdate();
}

// Counts bytes within the screen row; BytePosCr counts within the whole line.
static intptr_t MemberBytePos(int16_t set)
{
    if (!set) return MacroDocument->CursorByte + 1;
    MacroSetCursorColumn(MacroDocument, true);
    return 0;
}

// A read answers CaretColumn, while a write goes to CursorColumn and RememberedColumn.
static intptr_t MemberXDisplay(int16_t set)
{
    if (!set) return MacroDocument->CaretColumn + 1;
    MacroSetCursorColumn(MacroDocument, false);
    return 0;
}

// Gives the cursor's byte position counted from the start of the line, across its wrapped rows. If
// the first row of a line holds 80 bytes, byte 5 of the second row is offset 85 and reads as 86. A
// read answers 0 when the row has no text.
static intptr_t MemberBytePosCr(int16_t set)
{
    Document* doc = MacroDocument;
    if (!set) {
        RowInfo info{};
        if (!GetRowInfo(doc, doc->CursorRow, 1, &info, nullptr) || !info.Text) return 0;
        return RowColumnToLineOffset(doc, doc->CursorByte, doc->CursorRow) + 1;
    }
    const int32_t offset = LowerIndex(Value());
    MacroBeginUpdate();
    GotoLineColumn(doc, doc->CursorRow, offset < 0 ? 0 : offset, 0xC002);
    MacroEndUpdate();
    return 0;
}

// The row of an index argument, lowered and loaded; -1 when it does not exist.
static int32_t IndexRow(bool testCount)
{
    Document* doc = MacroDocument;
    // An argument of 0 stays 0 and so means the first row, just as 1 does; negative arguments are
    // refused on the next line.
    const int32_t row = LowerIndex(int32_t(MacroArgument));
    if (row < 0) return -1;
    EnsureRowLoaded(doc, row);
    // Callers that read the row's text need it to exist. MemberScrLineToCrLine skips this test and
    // relies on RowToLine answering a negative number.
    if (testCount && row >= doc->RowCount) return -1;
    return row;
}

// Answers one screen row, while TextCr$ takes the same row number and answers the whole line that
// the row is part of. A row that does not exist gives an empty text in both.
static intptr_t MemberText(int16_t)
{
    const int32_t row = IndexRow(true);
    RowInfo info{};
    if (row < 0 || !GetRowInfo(MacroDocument, row, 1, &info, nullptr) || !info.Text) return AnswerText("", 0);
    return AnswerText(info.Text, info.Length);
}

static intptr_t MemberTextCr(int16_t)
{
    const int32_t row = IndexRow(true);
    RowInfo info{};
    if (row < 0 || !GetRowInfo(MacroDocument, row, 1, &info, nullptr) || !info.Line) return AnswerText("", 0);
    return AnswerText(LineText(info.Line), LineLength(info.Line));
}

static intptr_t MemberTextSelect(int16_t)
{
    // At most 260 bytes: the shared answer buffer holds 261 with the NUL.
    const int n = GetSelectedLineText(MacroDocument, PropertyText, PROPERTY_TEXT_SIZE, 0);
    // A count of 0, a negative one or one that does not fit sets the first byte to NUL, so the
    // answer is empty instead of what an earlier member left in the shared buffer.
    PropertyText[n > 0 && n < PROPERTY_TEXT_SIZE ? n : 0] = 0;
    return AnswerText(PropertyText, int(strlen(PropertyText)));
}

// Answers the character at the cursor as a number. The end of a row gives -224, and the end of the
// last row, or a row without text, gives -223, so a macro can tell a row end from the document's
// end.
static intptr_t MemberCode(int16_t)
{
    Document* doc = MacroDocument;
    RowInfo info{};
    const bool last = doc->CursorRow >= doc->RowCount - 1;
    if (!GetRowInfo(doc, doc->CursorRow, 1, &info, nullptr) || !info.Text) return -223;
    if (doc->CursorByte >= info.Length) return last ? -223 : -224;
    const uint8_t c = uint8_t(info.Text[doc->CursorByte]);
    // In double-byte mode 0xFF is also taken as the first byte of a pair, although IsLeadByte may
    // not count it as one.
    const bool pair = IsLeadByte(c) || (DoubleByteMode() && c == 0xFF);
    // The first byte goes into the high half: 0x82 followed by 0xA0 gives 130 * 256 + 160 = 33440.
    // A first byte with nothing after it in the row is answered alone.
    if (pair && doc->CursorByte + 1 < info.Length) return c * 256 + uint8_t(info.Text[doc->CursorByte + 1]);
    return c;
}

// The state is read as a signed byte, so a stored 0xFF reaches the macro as -1.
static intptr_t MemberSelect(int16_t) { return int8_t(MacroDocument->SelectState); }

// The cursor can be above or below the anchor, so start and end come from comparing the two rows.
// With the anchor on row 9 and the cursor on row 4, the start reads 5 and the end 10. Without a
// selection both are 0.
static intptr_t MemberSelectLine(int16_t)
{
    Document* doc = MacroDocument;
    if (!doc->SelectState) return 0;
    const int32_t a = doc->SelectAnchor.Row, c = doc->CursorRow;
    const bool start = MacroMemberData != nullptr;
    return (start ? (a < c ? a : c) : (a > c ? a : c)) + 1;
}

static intptr_t MemberSelectBytePosCr(int16_t)
{
    Document* doc = MacroDocument;
    if (!doc->SelectState) return 0;
    RowInfo anchorRow{}, cursorRow{};
    if (!GetRowInfo(doc, doc->SelectAnchor.Row, 1, &anchorRow, nullptr) || !anchorRow.Text) return 0;
    if (!GetRowInfo(doc, doc->CursorRow, 1, &cursorRow, nullptr) || !cursorRow.Text) return 0;
    // Even this read can change the document: a cursor beyond the row's text is pulled back to its
    // end, so that the offset computed below lies within the line.
    if (doc->CursorByte > cursorRow.Length) doc->CursorByte = int16_t(cursorRow.Length);
    const int anchor = RowColumnToLineOffset(doc, doc->SelectAnchor.Byte, doc->SelectAnchor.Row);
    const int cursor = RowColumnToLineOffset(doc, doc->CursorByte, doc->CursorRow);
    int first, second;
    // Rows decide the order first, because offsets in different lines cannot be compared. With the
    // anchor on row 3 at offset 40 and the cursor on row 5 at offset 2, the start reads 41 and the
    // end 3. On one row the smaller offset is the start.
    if (doc->CursorRow > doc->SelectAnchor.Row) first = anchor, second = cursor;
    else if (doc->CursorRow < doc->SelectAnchor.Row) first = cursor, second = anchor;
    else first = anchor < cursor ? anchor : cursor, second = anchor < cursor ? cursor : anchor;
    return (MacroMemberData ? first : second) + 1;
}

// Tells over how many screen rows a line is wrapped, for a row number anywhere in that line. A row
// that does not exist counts as 1.
static intptr_t MemberLineCount(int16_t)
{
    const int32_t row = IndexRow(true);
    RowInfo info{};
    if (row < 0 || !GetRowInfo(MacroDocument, row, 1, &info, nullptr) || !info.Line) return 1;
    // Steps back to the line's first row, then asks in which row the line's end lies. For row 12
    // with RowInLine 2 the line starts at row 10; if its end is in row index 2, the answer is 3.
    const int32_t first = row - info.RowInLine;
    int rowIndex = 0;
    LineOffsetToRowColumn(MacroDocument, LineLength(info.Line), first, &rowIndex);
    return rowIndex + 1;
}

// Turns a line number into the number of its first screen line. 0 means that there is no such
// line, which cannot be mistaken for an answer because valid ones start at 1.
static intptr_t MemberCrLineToScrLine(int16_t)
{
    const int32_t line = LowerIndex(int32_t(MacroArgument));
    if (line < 0) return 0;
    const int32_t row = LineToRow(MacroDocument, line);
    return row < 0 ? 0 : row + 1;
}

static intptr_t MemberScrLineToCrLine(int16_t)
{
    const int32_t row = IndexRow(false);
    if (row < 0) return 0;
    const int32_t line = RowToLine(MacroDocument, row);
    return line < 0 ? 0 : line + 1;
}

// A stored -1 reads as 0.
static intptr_t MemberModifyLineCr(int16_t) { return MacroDocument->LastChangedLine + 1; }

// The index is not lowered with LowerIndex, so 0 is out of range here and answers 0, unlike the
// members that take a row.
static intptr_t MemberJumpLineCr(int16_t)
{
    const intptr_t n = MacroArgument;
    if (OutOfRange(n, 1, JUMP_HISTORY_SIZE)) return 0;
    return MacroDocument->JumpHistory[n - 1] + 1;
}

static intptr_t MemberTextByte(int16_t) { return DocumentByteSize(MacroDocument); }
static intptr_t MemberFileByte(int16_t) { return MacroDocument->FileSize; }
static intptr_t MemberScreenHeight(int16_t) { return MacroDocument->ScreenHeight; }
static intptr_t MemberScreenWidth(int16_t) { return MacroDocument->ScreenWidth; }
static intptr_t MemberCanEdit(int16_t) { return AnswerBool(CanEditDocument(MacroDocument)); }

// Looser than CanEdit in that it asks no more than this: a read-only document and the cut and
// line-delete buffers are refused.
static intptr_t MemberCanEditSel(int16_t)
{
    const Document* doc = MacroDocument;
    return AnswerBool(!doc->ReadOnly && doc->BufferKind != BUFFER_KIND_CUT && doc->BufferKind != BUFFER_KIND_LINE_DELETE);
}

// The member is the reverse of the NoRedraw field. A document without a window still has its flags
// changed.
static intptr_t MemberRedraw(int16_t set)
{
    Document* doc = MacroDocument;
    if (!set) return AnswerBool(!doc->NoRedraw);
    if (MacroWriteValue) {
        if (doc->Window) SendMessage(doc->Window, WM_SETREDRAW, 1, 0);
        // WM_SETREDRAW does not itself paint what was missed while drawing was off, so the whole
        // document is invalidated when it comes on again.
        InvalidateDocument(doc);
        doc->NoRedraw = 0;
        doc->DeferPaint = 1;
    } else {
        if (doc->Window) SendMessage(doc->Window, WM_SETREDRAW, 0, 0);
        doc->NoRedraw = 1;
    }
    return 0;
}

// Answers -1 for reads and writes alike and changes nothing.
static intptr_t MemberEditorRedraw(int16_t) { return -1; }

static intptr_t MemberKeyTouch(int16_t set)
{
    // Keeps the low 16 bits, which are then read as signed: writing 40000 gives -25536.
    if (set) MacroDocument->ChangeCount = int16_t(uint16_t(MacroWriteValue));
    return MacroDocument->ChangeCount;
}

// ---------------------------------------------------------------------------
// Editing

static intptr_t MemberChange(int16_t)
{
    Document* doc = MacroDocument;
    // The document is tested before the arguments are taken, so a refused document gives error 36
    // whatever the arguments are.
    if (!CanEditDocument(doc)) return RaiseMacroError(36), 0;
    MethodArguments args;
    int32_t line = 0, offset = 0, count = 0;
    const char* text = nullptr;
    uint16_t length = 0;
    if (!args.Int(&line) || !args.NeedComma() || !args.Int(&offset) || !args.NeedComma() || !args.Int(&count) ||
        !args.NeedComma() || !args.Text(&text, &length))
        return 0;
    args.Finish();
    if (line == 0) return 0;
    MacroBeginUpdate();
    // The line counts from 1, but offset and count are used as given, so offset 0 is the start of
    // the row.
    const int32_t row = line - 1;
    if (!CheckMacroTextCodes(text, length)) {
        // The signs are tested first, so ReplaceWouldBreakLine is not asked about a negative row,
        // offset or count.
        if (row < 0 || offset < 0 || count < 0 || ReplaceWouldBreakLine(doc, row, offset, count, text, length))
            RaiseMacroError(16);
        else {
            ReplaceInLine(doc, row, offset, count, text, length, -1);
            MacroTextChanged = 1;
        }
    }
    // The replacement can leave fewer rows than before, so the cursor is brought back to the last
    // existing one.
    if (doc->CursorRow >= doc->RowCount && doc->RowCount > 0) doc->CursorRow = doc->RowCount - 1;
    MacroEndUpdate();
    return 0;
}

// The kind travels in the table's data pointer: KIND stores the number there and
// MemberInsertFamily casts it back. No object stands behind that pointer, so it must not be
// dereferenced.
enum InsertKind { INSERT_TYPED, INSERT_FORCED, INSERT_OVERWRITE, INSERT_EXPANDED };

// Serves Input, Insert, OverWrite and InsertF, which differ just in the insert call at the end.
// The optional second argument is parsed for all four but reaches the forced and overwriting
// inserts alone; left out, it counts as 1.
static intptr_t MemberInsertFamily(int16_t)
{
    Document* doc = MacroDocument;
    const InsertKind kind = InsertKind(reinterpret_cast<intptr_t>(MacroMemberData));
    if (!CanEditDocument(doc)) return RaiseMacroError(36), 0;
    MethodArguments args;
    const char* text = nullptr;
    uint16_t length = 0;
    int32_t flag = 1;
    if (!args.Text(&text, &length)) return 0;
    if (args.Comma() && !args.Int(&flag)) return 0;
    args.Finish();
    if (!length || CheckMacroTextCodes(text, length)) return 0;
    MacroBeginUpdate();
    switch (kind) {
    case INSERT_TYPED: InsertString(doc, text, int16_t(length)); break;
    case INSERT_FORCED: InsertStringForced(doc, text, int16_t(length), flag != 0); break;
    case INSERT_OVERWRITE: OverwriteStringForced(doc, text, int16_t(length), flag != 0); break;
    case INSERT_EXPANDED: {
        // InsertExpansionText is given no length, so the text is copied to get a NUL at its end.
        // Text beyond MAX_LINE_LENGTH is cut.
        char copy[MAX_LINE_LENGTH + 1];
        const int n = length < MAX_LINE_LENGTH ? length : MAX_LINE_LENGTH;
        memcpy(copy, text, size_t(n));
        copy[n] = 0;
        InsertExpansionText(doc, copy, 1);
        break;
    }
    }
    MacroEndUpdate();
    // After an expansion the waiting messages are handled before the macro goes on. This comes
    // after MacroEndUpdate, so windows are not called back while the update is open.
    if (kind == INSERT_EXPANDED) {
        MSG msg;
        // The limit keeps a steady flow of messages from holding the macro here.
        for (int i = 0; i < 10000 && PeekMessage(&msg, 0, 0, 0, PM_REMOVE | PM_NOYIELD); i++) {
            if (msg.message == WM_QUIT) {
                // PeekMessage has taken WM_QUIT off the queue, so it is posted again; otherwise
                // the program's main loop would not learn that it has to end.
                PostQuitMessage(int(msg.wParam));
                break;
            }
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    return 0;
}

// Walks down row by row until a row belongs to a later line, and so stops at the start of that
// line however many rows the current one is wrapped over. On the last line it stops at the start
// of the last row.
static intptr_t MemberMoveNextLineCr(int16_t)
{
    Document* doc = MacroDocument;
    const int32_t line = RowToLine(doc, doc->CursorRow);
    if (line < 0) return 0;
    MacroBeginUpdate();
    doc->CursorByte = 0;
    doc->CursorColumn = -1;
    while (doc->CursorRow < doc->RowCount - 1 && RowToLine(doc, doc->CursorRow) <= line)
        if (!MoveCursorDownRow(doc)) break;
    MacroEndUpdate();
    return 0;
}

// Walks up in two stages: first out of the current line, which arrives at the last row of the line
// before, then up to that line's first row. On the first line the walk ends at row 0.
static intptr_t MemberMovePrevLineCr(int16_t)
{
    Document* doc = MacroDocument;
    const int32_t line = RowToLine(doc, doc->CursorRow);
    if (line < 0) return 0;
    MacroBeginUpdate();
    doc->CursorByte = 0;
    doc->CursorColumn = -1;
    while (doc->CursorRow > 0) {
        if (RowToLine(doc, doc->CursorRow) >= line) {
            if (!MoveCursorUpRow(doc)) break;
            continue;
        }
        // RowInLine tells how many rows of the same line lie above. After arriving on the third
        // row of a line it is 2, and two more steps reach the line's start.
        RowInfo info{};
        if (GetRowInfo(doc, doc->CursorRow, 1, &info, nullptr))
            for (int i = 0; i < info.RowInLine; i++)
                if (!MoveCursorUpRow(doc)) break;
        break;
    }
    MacroEndUpdate();
    return 0;
}

// A text argument copied with its NUL (at most 2,048 bytes).
static bool TakeText(MethodArguments& args, char* out, int size)
{
    const char* text = nullptr;
    uint16_t length = 0;
    if (!args.Text(&text, &length)) return false;
    // A longer text is cut without an error to leave room for the NUL: a buffer of 10 keeps 9
    // bytes.
    const int n = length < size - 1 ? length : size - 1;
    memcpy(out, text, size_t(n));
    out[n] = 0;
    return true;
}

static intptr_t MemberFindString(int16_t)
{
    MethodArguments args;
    char text[MAX_LINE_LENGTH + 1];
    if (!TakeText(args, text, sizeof text)) return 0;
    args.Finish();
    // The match is shown (caret, status line, ruler, repaint) when the run
    // ends or the document is next shown, as after the other members: a
    // loop of finds shows only the last.
    ViewUpkeepDeferred++;
    if (text[0]) SearchStringForMacro(text, MacroMemberData ? 1 : 0);
    // The counter must come down by as much as it went up, so no return may be placed between the
    // two lines.
    ViewUpkeepDeferred--;
    return 0;
}

// The third argument is optional and counts as 0 when left out. An empty search text does nothing
// and raises no error.
static intptr_t MemberReplaceString2(int16_t)
{
    MethodArguments args;
    char find[MAX_LINE_LENGTH + 1], replacement[MAX_LINE_LENGTH + 1];
    int32_t mode = 0;
    if (!TakeText(args, find, sizeof find) || !args.NeedComma() || !TakeText(args, replacement, sizeof replacement))
        return 0;
    if (args.Comma() && !args.Int(&mode)) return 0;
    args.Finish();
    // The replace answers 1 when it refused the document or stopped before
    // its end.
    if (find[0] && ReplaceStringForMacro(find, replacement, int16_t(mode))) RaiseMacroError(36);
    return 0;
}

// Adds one pair to the set that ReplaceStringMultiExec runs. Called without arguments it passes
// two nulls instead of a pair. An empty search text is an error here, unlike in ReplaceString2.
static intptr_t MemberReplaceStringMulti(int16_t)
{
    MethodArguments args;
    if (!args.More()) {
        args.Finish();
        AddMultiReplacePair(nullptr, nullptr);
        return 0;
    }
    char find[MAX_LINE_LENGTH + 1], replacement[MAX_LINE_LENGTH + 1];
    if (!TakeText(args, find, sizeof find) || !args.NeedComma() || !TakeText(args, replacement, sizeof replacement))
        return 0;
    args.Finish();
    // The set answers 1 when it refused the pair.
    if (!find[0] || AddMultiReplacePair(find, replacement)) RaiseMacroError(16);
    return 0;
}

// A nonzero answer from the run is not an error by itself; ReplaceRunStopped, asked after the run,
// must confirm that it stopped early.
static intptr_t MemberReplaceStringMultiExec(int16_t)
{
    MethodArguments args;
    int32_t mode = 0;
    if (!args.Int(&mode)) return 0;
    args.Finish();
    // A run that stopped before its end is a failure.
    if (RunMultiReplace(int16_t(mode)) && ReplaceRunStopped()) RaiseMacroError(36);
    return 0;
}

static intptr_t MemberFindAddString(int16_t)
{
    MethodArguments args;
    char text[MAX_LINE_LENGTH + 1];
    if (!TakeText(args, text, sizeof text)) return 0;
    args.Finish();
    if (text[0]) AddFindHistory(text);
    return 0;
}

// Takes up to five pairs of row offset and width. The pairs are collected in a local array first,
// so a bad argument leaves the document as it was.
static intptr_t MemberDangakeSet(int16_t)
{
    Document* doc = MacroDocument;
    MethodArguments args;
    DangakeStep steps[5]{};
    int32_t start = 0;
    for (int i = 0; i < 5 && args.More(); i++) {
        if (i > 0 && !args.NeedComma()) return 0;
        int32_t offset = 0, width = 0;
        if (!args.Int(&offset) || !args.NeedComma() || !args.Int(&width)) return 0;
        if (width < 20 || width > 254 || width > doc->Width) return RaiseMacroError(16), 0;
        // Offsets are relative to the step before, while the stored limits add up. The arguments
        // 10, 40, 5, 60 give a limit of 10 with width 40 and a limit of 15 with width 60.
        start += offset;
        steps[i].RowLimit = uint16_t(int16_t(start));
        steps[i].Width = uint8_t(width);
        if (!args.Comma()) break;
        // A comma with nothing after it ends the list.
        if (!args.More()) break;
        // The comma between pairs was taken; the next pair follows at once.
        args.Cursor--;
    }
    args.Finish();
    // Re-wrapping gives rows new numbers, so the view is remembered before the steps change and
    // restored after RewrapDocument.
    RememberViewLines(doc);
    memcpy(doc->DangakeSteps, steps, sizeof steps);
    // The first limit decides: a call without arguments, or with a first offset of 0, turns the
    // layout off.
    doc->Dangake = steps[0].RowLimit != 0;
    if (doc->Dangake) {
        // The stepped layout replaces the article and mail layouts, so turning it on turns both
        // off.
        doc->ArticleFormat = 0;
        doc->MailText = 0;
    }
    doc->DeferPaint = 1;
    MacroBeginUpdate();
    RewrapDocument(doc);
    RestoreViewLines(doc);
    InvalidateDocument(doc);
    MacroEndUpdate();
    return 0;
}

// The word is built in the shared PropertyText buffer, which the other members that use it
// overwrite.
static intptr_t MemberGetCursorWord(int16_t)
{
    int16_t count = 0;
    PropertyText[0] = 0;
    if (!GetWordAtCursor(MacroDocument, &count, PropertyText, PROPERTY_TEXT_SIZE, 0)) return AnswerText("", 0);
    return AnswerText(PropertyText, int(strlen(PropertyText)));
}

static intptr_t MemberGetCursorWord2(int16_t)
{
    char extra[PROPERTY_TEXT_SIZE];
    TakeStringIndex(extra, sizeof extra);
    // Works on the active document window, which need not show MacroDocument. With no such window
    // the answer is an empty text.
    HWND window = ActiveDocumentWindow;
    Document* doc = window ? DocumentFromWindow(window) : nullptr;
    char word[PROPERTY_TEXT_SIZE] = "";
    if (!doc || !WordAtPoint(window, doc, -1, -1, word, nullptr, extra)) return AnswerText("", 0);
    // The word lies in a local array that ends with this call, so it is answered through
    // AnswerCopy.
    return AnswerCopy(word);
}

static intptr_t MemberDictionaryPopup(int16_t)
{
    MethodArguments args;
    char word[PROPERTY_TEXT_SIZE];
    if (!TakeText(args, word, sizeof word)) return 0;
    POINT at{};
    GetCursorPos(&at);
    int32_t x = at.x, y = at.y;
    bool hasX = false, hasY = false;
    if (args.Comma()) {
        if (!args.Int(&x)) return 0;
        hasX = true;
        if (args.Comma()) {
            if (!args.Int(&y)) return 0;
            hasY = true;
        }
    }
    args.Finish();
    // A position counts when both coordinates are given. With x alone, the popup goes to the mouse
    // position for both.
    if (!hasX || !hasY) x = at.x, y = at.y;
    DictionaryLookupPopup(MacroDocument, word, nullptr, x, y, 0);
    return 0;
}

// Just sets a flag for the completion code; the chosen word is read afterwards through
// @GetCompletionWord$ or @GetCompletionWord2$.
static intptr_t MemberGetCompletion(int16_t)
{
    MethodArguments args;
    args.Finish();
    CompletionChoiceForMacro = 1;
    return 0;
}

static intptr_t MemberCompletionWord(int16_t)
{
    return AnswerCopy(MacroMemberData ? GetLastCompletionFullWord() : GetLastCompletionWord());
}

// A write also answers the state that the document has afterwards, read back from the field.
static intptr_t MemberUndoBlock(int16_t set)
{
    if (set) SetUndoBlock(MacroDocument, MacroWriteValue != 0);
    return AnswerBool(MacroDocument->UndoBlock);
}

static intptr_t MemberDangake(int16_t) { return AnswerBool(MacroDocument->Dangake); }

static intptr_t MemberSearchFound(int16_t) { return AnswerBool(SearchState.SearchFound); }

static intptr_t MemberStopSearchBad(int16_t set)
{
    if (set) {
        StopOnSearchFailure = MacroWriteValue != 0;
        // A write also resets the found flag, so a search that failed earlier does not count under
        // the new setting.
        SearchState.SearchFound = 1;
    }
    return AnswerBool(StopOnSearchFailure);
}

static intptr_t MemberReplaceCount(int16_t) { return ReplaceCount; }

// The common form of the option functions: the first argument tells whether to set, and the result
// is the option's state. OPTION must be given functions of exactly this form, because the cast
// through the table hides a mismatch from the compiler.
typedef int16_t (*FindOption)(int16_t set, int16_t value);

static intptr_t MemberFindOption(int16_t set)
{
    const FindOption option = reinterpret_cast<FindOption>(const_cast<void*>(MacroMemberData));
    // For a read the value passed is 0, so a leftover MacroWriteValue does not reach the option
    // function.
    return AnswerBool(option(set, set ? MacroWriteValue != 0 : 0));
}

static intptr_t MemberFindLongestMatch(int16_t set)
{
    if (set) SetLongestMatch(MacroWriteValue != 0);
    return AnswerBool(GetLongestMatch());
}

#define OPTION(f) reinterpret_cast<const void*>(&f)
#define KIND(k) reinterpret_cast<const void*>(intptr_t(k))
// Its address marks the first of two paired members, such as the start of a selection; the
// handlers test the pointer against null and do not read the value.
static const int StartMark = 1;

// Names ending in $ answer texts, the others numbers. The row of nulls marks the end of the list
// and must stay last.
static const MemberBinding PositionMembers[] = {
    {"Line", MemberLine, nullptr},
    {"TopLine", MemberTopLine, nullptr},
    {"LastLine", MemberLastLine, nullptr},
    {"XLeft", MemberXLeft, nullptr},
    {"BytePos", MemberBytePos, nullptr},
    {"XDisplay", MemberXDisplay, nullptr},
    {"BytePosCr", MemberBytePosCr, nullptr},
    {"Text$", MemberText, nullptr},
    {"TextCr$", MemberTextCr, nullptr},
    {"TextSelect$", MemberTextSelect, nullptr},
    {"Code", MemberCode, nullptr},
    {"Select", MemberSelect, nullptr},
    {"SelectStartLine", MemberSelectLine, &StartMark},
    {"SelectEndLine", MemberSelectLine, nullptr},
    {"SelectStartBytePosCr", MemberSelectBytePosCr, &StartMark},
    {"SelectEndBytePosCr", MemberSelectBytePosCr, nullptr},
    {"LineCount", MemberLineCount, nullptr},
    {"CrLineToScrLine", MemberCrLineToScrLine, nullptr},
    {"ScrLineToCrLine", MemberScrLineToCrLine, nullptr},
    {"ModifyLineCr", MemberModifyLineCr, nullptr},
    {"JumpLineCr", MemberJumpLineCr, nullptr},
    {"TextByte", MemberTextByte, nullptr},
    {"FileByte", MemberFileByte, nullptr},
    {"ScreenHeight", MemberScreenHeight, nullptr},
    {"ScreenWidth", MemberScreenWidth, nullptr},
    {"CanEdit", MemberCanEdit, nullptr},
    {"CanEditSel", MemberCanEditSel, nullptr},
    {"Redraw", MemberRedraw, nullptr},
    {"@Redraw", MemberEditorRedraw, nullptr},
    {"KeyTouch", MemberKeyTouch, nullptr},
    {nullptr, nullptr, nullptr},
};

// The third column has to suit the handler: MemberFindOption calls it as a function, and
// MemberInsertFamily reads a number from it. With nullptr the first would call a null pointer and
// the second would act as Input.
static const MemberBinding EditMembers[] = {
    {"Change", MemberChange, nullptr},
    {"Input", MemberInsertFamily, KIND(INSERT_TYPED)},
    {"Insert", MemberInsertFamily, KIND(INSERT_FORCED)},
    {"OverWrite", MemberInsertFamily, KIND(INSERT_OVERWRITE)},
    {"InsertF", MemberInsertFamily, KIND(INSERT_EXPANDED)},
    {"MoveNextLineCr", MemberMoveNextLineCr, nullptr},
    {"MovePrevLineCr", MemberMovePrevLineCr, nullptr},
    {"FindStringBottom", MemberFindString, &StartMark},
    {"FindStringTop", MemberFindString, nullptr},
    {"ReplaceString2", MemberReplaceString2, nullptr},
    {"@ReplaceStringMulti", MemberReplaceStringMulti, nullptr},
    {"ReplaceStringMultiExec", MemberReplaceStringMultiExec, nullptr},
    {"@FindAddString", MemberFindAddString, nullptr},
    {"DangakeSet", MemberDangakeSet, nullptr},
    {"GetCursorWord$", MemberGetCursorWord, nullptr},
    {"GetCursorWord2$", MemberGetCursorWord2, nullptr},
    {"DictionaryPopup", MemberDictionaryPopup, nullptr},
    {"@GetCompletion", MemberGetCompletion, nullptr},
    {"@GetCompletionWord$", MemberCompletionWord, nullptr},
    {"@GetCompletionWord2$", MemberCompletionWord, &StartMark},
    {"UndoBlock", MemberUndoBlock, nullptr},
    {"Dangake", MemberDangake, nullptr},
    {"@SearchFound", MemberSearchFound, nullptr},
    {"@StopSearchBad", MemberStopSearchBad, nullptr},
    {"@ReplaceCount", MemberReplaceCount, nullptr},
    {"@FindAimai", MemberFindOption, OPTION(FindOptionAimai)},
    {"@FindSame1", MemberFindOption, OPTION(FindOptionSame1)},
    {"@FindWord", MemberFindOption, OPTION(FindOptionWord)},
    {"@FindCaseSensitive", MemberFindOption, OPTION(FindOptionCase)},
    {"@FindFromTop", MemberFindOption, OPTION(FindOptionFromTop)},
    {"@FindGoBack", MemberFindOption, OPTION(FindOptionGoBack)},
    {"@FindStopMark", MemberFindOption, OPTION(FindOptionStopMark)},
    {"@FindIncremental", MemberFindOption, OPTION(FindOptionIncremental)},
    {"@FindLongestMatch", MemberFindLongestMatch, nullptr},
    {nullptr, nullptr, nullptr},
};

void BindDocumentMembers(MemberBinder bind)
{
    BindMemberList(bind, PositionMembers);
    BindMemberList(bind, EditMembers);
}
