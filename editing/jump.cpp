// Jumps, jump history and go to line.  GotoRow and GotoLineColumn are the
// one way to put the cursor on a row that may be far away: they read the
// file on as needed, record the jump in the five-entry history (most recent
// first, no line twice) and decide how the view follows.
#include "editing/jump.h"

#include <charconv>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "common/wstr.h"
#include "display/services.h"
#include "editing/caret.h"
#include "editing/gotoline.rh"
#include "editing/jumplist.rh"
#include "editing/keymacro.h"
#include "editing/marks.h"
#include "editing/commands.h"
#include "editing/cursor.h"
#include "editing/insert.h"
#include "editing/mouse.h"
#include "editing/scroll.h"
#include "shell/services.h"
#include "textstore/dialogrun.h"
#include "textstore/edit.h"
#include "textstore/errorlog.h"
#include "textstore/loader.h"
#include "textstore/rows.h"
#include "textstore/scratch.h"
#include "textstore/settings.h"

// Moves the cursor to rows, lines and earlier places and chooses how the view follows. The
// commands and both dialogs pass their target to GotoRow, directly or through GotoLineColumn,
// which adds the position within the line. GotoRow loads rows as needed, records the line being
// left, then scrolls, moves only the cursor or places the view anew. The history holds logical
// lines, which are converted back to rows on return. The dialogs take their input from JumpList
// and GotoLine, which must be set before they run.
[[maybe_unused]] static const char Version[] = "@(#)jump.cpp version=1";

namespace {

// Callers pass sums of these bits: 0x800D is JUMP_NO_RECORD, both smooth bits and one bit of
// JUMP_VISIBLE, either of which is enough for the test in GotoRow.
constexpr uint16_t JUMP_NO_RECORD = 0x8000;
constexpr uint16_t JUMP_DISPLAY_ROW = 0x4000;
constexpr uint16_t JUMP_KEEP_LINE = 0x0010;
constexpr uint16_t JUMP_SMOOTH_WIDE = 0x0008;
constexpr uint16_t JUMP_VISIBLE = 0x0006;
constexpr uint16_t JUMP_SMOOTH = 0x0001;

int32_t Saturate(int64_t v)
{
    if (v > INT32_MAX) return INT32_MAX;
    if (v < 0) return 0;
    return int32_t(v);
}

bool HasDocumentWindow(const Document* doc) { return HasWindow(doc); }

// The smooth way: two rows a step, each painted.
int32_t SmoothScroll(Document* doc, int32_t row)
{
    // Five rows go as 2, 2 and 1. SkipHeaderPaint covers the whole run and is cleared before
    // either return.
    doc->SkipHeaderPaint = 1;
    HWND window = HasDocumentWindow(doc) ? doc->Window : 0;
    int32_t distance = row - doc->CursorRow;
    bool down = distance > 0;
    int32_t steps = std::abs(distance);
    while (steps > 0) {
        int n = steps >= 2 ? 2 : 1;
        if (window) ExecuteInput(window, 0, INPUT_SELECT_AND_CLAMP);
        if (down) ScrollDownBy(doc, n, 0);
        else ScrollUpBy(doc, n, 0);
        if (window) ExecuteInput(window, 0, INPUT_AFTER_CHANGE);
        steps -= n;
    }
    doc->SkipHeaderPaint = 0;
    if (doc->CursorRow != row) {
        LOG_ERROR("%ld %ld ", long(doc->CursorRow), long(row));
        return 0;
    }
    if (doc->SelectState) InvalidateDocument(doc);
    return 1;
}

}  // namespace

// The line put first in the history, taken out of its older place.
static void PushJumpLine(Document* doc, int32_t line)
{
    if (line < 0) return;
    // An unknown line starts from the last slot, so the oldest entry falls out; a known one only
    // closes its own gap. Pushing 9 on 7, 3, 9, -1, -1 gives 9, 7, 3, -1, -1, while pushing 4
    // gives 4, 7, 3, 9, -1.
    int found = JUMP_HISTORY_SIZE - 1;
    for (int i = 0; i < JUMP_HISTORY_SIZE; i++) {
        if (doc->JumpHistory[i] == line) {
            found = i;
            break;
        }
    }
    for (int i = found; i > 0; i--) doc->JumpHistory[i] = doc->JumpHistory[i - 1];
    doc->JumpHistory[0] = line;
}

void PushJumpHistory(Document* doc, int32_t row) { PushJumpLine(doc, RowToLine(doc, row)); }

// "%ld 行移動", written without the formatter: every find of a loop
// that moves to another line says it.
static void ShowLineDistance(int32_t from, int32_t to)
{
    if (to < 0 || from < 0) return;
    long d = long(to) - long(from);
    if (d == 0) return;
    static constexpr char MOVED[] = " 行移動";
    char text[32];
    char* end = std::to_chars(text, text + sizeof text - sizeof MOVED, d).ptr;
    std::memcpy(end, MOVED, sizeof MOVED);
    SetStatusMessage(text);
}

// Must run before the cursor moves, since the distance is taken from CursorRow.
void ShowJumpDistance(Document* doc, int32_t targetRow)
{
    int32_t to = RowToLine(doc, targetRow);
    ShowLineDistance(RowToLine(doc, doc->CursorRow), to);
}

// The ways to move are tried in order: keeping the cursor's height in the view, moving only the
// cursor, scrolling smoothly, placing the view anew. The result is 0 without a document or rows,
// or when a smooth scroll misses its row.
int32_t GotoRow(Document* doc, int32_t row, uint16_t flags)
{
    if (!doc) {
        LOG_ERROR0();
        return 0;
    }
    if (row < 0) row = 0;
    // Reads up to 100 rows beyond the target. The sum is made in 64 bits, and a row too near
    // INT32_MAX asks for -1, the whole file, as MoveFileBottom does. A row still past the end then
    // becomes the last one, so callers may pass INT32_MAX.
    if (!doc->FullyLoaded && doc->RowCount <= int64_t(row) + 100)
        LoadUpToRow(doc, row > INT32_MAX - 100 ? -1 : row + 100);
    if (doc->RowCount <= 0) return 0;
    if (uint32_t(row) >= uint32_t(doc->RowCount)) row = doc->RowCount - 1;

    if (row != doc->CursorRow && !(flags & JUMP_NO_RECORD)) {
        // The cursor's line once for the history and the distance.
        int32_t from = RowToLine(doc, doc->CursorRow);
        PushJumpLine(doc, from);
        ShowLineDistance(from, RowToLine(doc, row));
    }
    flags &= uint16_t(~JUMP_NO_RECORD);
    int height = doc->ScreenHeight;

    if (CommonSettings.JumpLineNotMove && (flags & 9) != 9 && (flags & JUMP_KEEP_LINE)) {
        // The cursor keeps its distance from the top: at row 110 with top 100, a jump to row 500
        // gives top 490.
        int32_t off = doc->CursorRow - doc->TopRow;
        if (off < 0) off = 0;
        if (off > height) off = height;
        int32_t distance = row - doc->CursorRow;
        if (std::abs(distance) < height / 2 && !doc->SelectState) {
            int left = distance > 0 ? ScrollDownRows(doc, int(distance), 0)
                                    : distance < 0 ? ScrollUpRows(doc, int(-distance), 0) : 0;
            if (left == 0) return 1;
        }
        doc->CursorRow = row;
        doc->TopRow = off > row ? 0 : row - off;
        InvalidateDocument(doc);
        return 1;
    }

    if ((flags & JUMP_VISIBLE) && doc->TopRow <= row && row < doc->TopRow + height) {
        if (EnsureRowLoaded(doc, row)) doc->CursorRow = row;
        if (doc->SelectState) InvalidateDocument(doc);
        return 1;
    }

    int limit = CommonSettings.JumpScroll;
    if ((flags & 9) == 9 && limit < 10) limit = 10;
    // Nobody sees a scroll while the view's upkeep waits: the view jumps.
    if ((flags & JUMP_SMOOTH) && !ViewUpkeepDeferred && std::abs(row - doc->CursorRow) <= limit)
        return SmoothScroll(doc, row);

    // The target goes a quarter of the way down: with a height of 40, row 200 gives top 190.
    int32_t top = row - height / 4;
    doc->TopRow = top > 0 ? top : 0;
    doc->CursorRow = row;
    int margin = CommonSettings.ScrollMargin2;
    if (margin > height - 1) margin = height - 1;
    if (margin < 0) margin = 0;
    // Near the end the view is pulled back to leave only the margin blank: with 205 rows and a
    // margin of 4, top 190 becomes 205 - 36 = 169, and row 200 stays in view. Capping the margin
    // at height - 1 keeps at least one row of text.
    if (doc->TopRow + height - margin > doc->RowCount && height - margin <= doc->RowCount)
        doc->TopRow = doc->RowCount - (height - margin);
    InvalidateDocument(doc);
    return 1;
}

// The column is a byte offset in the logical line: 0 is its start, 0x7FFF its end, and a negative
// one leaves CursorByte as it is.
int32_t GotoLineColumn(Document* doc, int32_t line, int column, uint16_t flags)
{
    if (!doc) {
        LOG_ERROR0();
        return 0;
    }
    bool wait = line > doc->RowCount + 100;
    if (wait) {
        ShowMousePointer(1);
        SetCursor(LoadCursor(0, IDC_WAIT));
    }
    // The unsigned comparison sends negative lines to -1 as well; below they become row 0, and
    // lines past the end INT32_MAX. With JUMP_DISPLAY_ROW the number is a display row, taken back
    // to the first row of its line.
    int32_t row = uint32_t(line) > MAX_ROW_NUMBER        ? -1
                  : (flags & JUMP_DISPLAY_ROW) ? LineStartRow(doc, line)
                                               : LineToRow(doc, line);
    if (row < 0) row = line < 0 ? 0 : INT32_MAX;  // a line past the end: the last row
    flags &= uint16_t(~JUMP_DISPLAY_ROW);
    int32_t result;
    RowInfo ri;
    if (column == 0) {
        result = GotoRow(doc, row, flags);
        doc->CursorByte = 0;
        doc->CursorColumn = -1;
    } else if (!GetRowInfo(doc, row, 1, &ri, nullptr) || !ri.Text) {
        result = GotoRow(doc, row, flags);
    } else if (column < 0) {
        result = GotoRow(doc, row, flags);
    } else {
        int rowIndex = 0;
        int byte = LineOffsetToRowColumn(doc, column == 0x7FFF ? MAX_LINE_LENGTH + 1 : column, row, &rowIndex);
        result = GotoRow(doc, row + rowIndex, flags);
        if (GetRowInfo(doc, doc->CursorRow, 1, &ri, nullptr) && ri.Text) {
            // The byte is fitted to the row actually reached. The end of a wrapped row already
            // belongs to the next one, so its last byte is the limit; on a line's last row the
            // cursor may stand behind the text.
            if (byte >= ri.Length) byte = ri.EndType == LINE_END_WRAPPED ? ri.Length - 1 : ri.Length;
            if (byte > 0 && EndsInLeadByte(ri.Text, int16_t(byte)) == 2) byte--;
            if (byte < 0) byte = 0;
        }
        doc->CursorByte = int16_t(byte);
        doc->CursorColumn = -1;
    }
    if (wait) SetDocumentMouseCursor(doc);
    return result;
}

// Takes an optional sign and decimal digits; anything else gives -1, so callers can test for a
// negative result. Unsigned numbers count from 1, with 0 meaning the same as 1, and signed ones
// are relative to the cursor.
int32_t ParseLineTarget(Document* doc, const char* text, int crLines, int pages)
{
    if (!doc || !text) return -1;
    char sign = 0;
    if (*text == '+' || *text == '-') sign = *text++;
    if (!*text) return -1;
    int64_t n = 0;
    for (; *text; text++) {
        if (*text < '0' || *text > '9') return -1;
        if (n < INT64_MAX / 100) n = n * 10 + (*text - '0');
    }
    if (pages) {
        // With PageLine 60, page 3 starts at row 2 * 60 = 120, and +2 adds 120 to the cursor's
        // row. A PageLine of 0 or less counts as 60.
        int64_t page = doc->PageLine > 0 ? doc->PageLine : 60;
        if (sign == '+') return Saturate(int64_t(doc->CursorRow) + n * page);
        if (sign == '-') return Saturate(int64_t(doc->CursorRow) - n * page);
        return Saturate((n > 0 ? n - 1 : 0) * page);
    }
    if (crLines) {
        int64_t current = RowToLine(doc, doc->CursorRow);
        if (current < 0) current = 0;
        // The sum is made in logical lines and the row looked up last, because a wrapped line
        // takes several rows. A line without a row gives INT32_MAX, which GotoRow turns into the
        // last row.
        int64_t line = sign == '+' ? current + n : sign == '-' ? current - n : (n > 0 ? n - 1 : 0);
        if (line < 0) line = 0;
        if (line > int64_t(MAX_ROW_NUMBER)) return INT32_MAX;  // past any document
        int32_t target = LineToRow(doc, int32_t(line));
        return target >= 0 ? target : INT32_MAX;
    }
    if (sign == '+') return Saturate(int64_t(doc->CursorRow) + n);
    if (sign == '-') return Saturate(int64_t(doc->CursorRow) - n);
    return Saturate(n > 0 ? n - 1 : 0);
}

// Reads the form that GotoLineDlgProc records: "MoveLine C,+5" splits into name, kind and target.
// Kinds other than c and p mean display rows. A copy is split because strtok writes into its text.
void MoveLineArgument(Document* doc, const char* line)
{
    if (!doc || !line) return;
    char copy[128];
    std::strncpy(copy, line, sizeof copy - 1);
    copy[sizeof copy - 1] = 0;
    const char* tokens[3] = {nullptr, nullptr, nullptr};
    int count = 0;
    for (char* p = std::strtok(copy, ", \t"); p && count < 3; p = std::strtok(nullptr, ", \t")) tokens[count++] = p;
    if (count < 3) return;
    char kind = tokens[1][0];
    int32_t row = ParseLineTarget(doc, tokens[2], kind == 'c' || kind == 'C', kind == 'p' || kind == 'P');
    if (row >= 0) GotoRow(doc, row, 0x8002);
}

// ---------------------------------------------------------------------------
// Commands

void MoveFileTop(Document* doc)
{
    if (!doc) return;
    ApplyShiftSelection(doc);
    GotoRow(doc, 0, 0x0002);
    doc->CursorByte = 0;
    doc->CursorColumn = -1;
    EnterLineSelection(doc);
    CompactBlocks(doc);
}

void MoveFileBottom(Document* doc)
{
    if (!doc) return;
    ApplyShiftSelection(doc);
    EnterLineSelection(doc);
    // RowCount is final only once the whole file is read, so loading must come before the last row
    // is computed.
    LoadUpToRow(doc, -1);
    GotoRow(doc, doc->RowCount - 1, 0x0002);
    doc->CursorByte = 0;
    int32_t first = LineStartRow(doc, doc->CursorRow);
    if (first >= 0) {
        int rowIndex = 0;
        // An offset past any line's length finds the end: a last line in rows of 80, 80 and 30
        // bytes gives rowIndex 2 and column 30. For an empty line the column is 0 and the line
        // selection is kept.
        int column = LineOffsetToRowColumn(doc, MAX_LINE_LENGTH + 1, first, &rowIndex);
        if (column != 0) {
            LeaveLineSelection(doc);
            GotoRow(doc, first + rowIndex, 0x800D);
            doc->CursorByte = int16_t(column);
        }
    }
    doc->CursorColumn = -1;
    CompactBlocks(doc);
}

void MoveLastModify(Document* doc)
{
    if (!doc || doc->LastChangedLine < 0) return;
    int32_t row = LineToRow(doc, doc->LastChangedLine);
    if (row < 0 || !EnsureRowLoaded(doc, row)) return;
    GotoRow(doc, row, 0x0002);
}

void MoveLastJump(Document* doc)
{
    if (!doc || doc->JumpHistory[0] == -1) return;
    GotoLineColumn(doc, doc->JumpHistory[0], -1, 0x0002);
}

// ---------------------------------------------------------------------------
// The list of the last jump origins

namespace {

// Holds a copy of the history, so that the chosen index still means the line shown even if the
// history changes meanwhile.
struct JumpListState {
    HWND Window;                              // the document window
    int32_t Lines[JUMP_HISTORY_SIZE];         // the origins when the list opened
};
JumpListState JumpList;

// "%5ld行 " and up to 128 bytes of the line's text made visible, the whole
// cut to 128 bytes on a character boundary.
void FormatJumpListItem(Document* doc, int32_t line, char* out, int size)
{
    long number = line + 1L;
    if (doc->LineScr) {
        int32_t row = LineToRow(doc, line);
        if (row >= 0) number = row + 1L;
    }
    char text[256];
    int n = snprintf(text, sizeof text, "%5ld行 ", number);
    LineIter it;
    LineRecord* r = LineIterBegin(doc, line, &it);
    if (!r) {
        n += snprintf(text + n, sizeof text - size_t(n), "?????");
    } else {
        int length = LineLength(r) < 128 ? LineLength(r) : 128;
        std::memcpy(text + n, LineText(r), size_t(length));
        MakeControlCharsVisible(text + n, length);
        n += length;
    }
    int cut = 0;
    // Steps by whole characters, so that a two-byte one straddling byte 128 is left out instead of
    // split.
    for (int i = 0; i < n && i < 128;) {
        int bytes = IsLeadByte(uint8_t(text[i])) ? 2 : 1;
        if (i + bytes > 128 || i + bytes > n) break;
        i += bytes;
        cut = i;
    }
    if (cut > size - 1) cut = size - 1;
    std::memcpy(out, text, size_t(cut));
    out[cut] = 0;
}

BOOL JumpListDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND list = GetDlgItem(dialog, IDC_JUMP_LIST);
    switch (message) {
    case WM_INITDIALOG: {
        SetProductCaption(dialog);
        ExecuteInput(JumpList.Window, 0, INPUT_SELECT);
        SendMessage(list, WM_SETFONT, WPARAM(GetStockObject(SYSTEM_FIXED_FONT)), 0);
        Document* doc = CurrentDocument;
        // The first -1 ends the list, since PushJumpLine fills from the front. Items are added in
        // the order of Lines because MoveLastJumpList uses the selected index on Lines directly.
        for (int i = 0; doc && i < JUMP_HISTORY_SIZE && JumpList.Lines[i] != -1; i++) {
            char item[160];
            FormatJumpListItem(doc, JumpList.Lines[i], item, int(sizeof item));
            SendMessage(list, LB_ADDSTRING, 0, LPARAM(item));
        }
        SendMessage(list, LB_SETCURSEL, 0, 0);
        SetFocus(list);
        return FALSE;
    }
    case WM_COMMAND: {
        int id = LOWORD(wParam);
        if (id == IDOK || (id == IDC_JUMP_LIST && HIWORD(lParam) == LBN_DBLCLK)) {
            EndDialog(dialog, int(SendMessage(list, LB_GETCURSEL, 0, 0)));
            return TRUE;
        }
        if (id == IDCANCEL) {
            EndDialog(dialog, -1);
            return TRUE;
        }
        return FALSE;
    }
    }
    return FALSE;
}

}  // namespace

void MoveLastJumpList(Document* doc)
{
    if (!doc || doc->JumpHistory[0] == -1 || !HasWindow(doc)) return;
    JumpList.Window = doc->Window;
    std::memcpy(JumpList.Lines, doc->JumpHistory, sizeof JumpList.Lines);
    // The input method is closed while the list is up and reopened only if it was open.
    int imeWasOpen = SetDocumentImeOpen(doc, 0);
    int choice = RunDialog(JumpListDlgProc, IDD_JUMP_LIST, FrameWindow);
    if (imeWasOpen) SetDocumentImeOpen(doc, 1);
    if (choice < 0 || choice >= JUMP_HISTORY_SIZE || JumpList.Lines[choice] == -1) return;
    GotoLineColumn(doc, JumpList.Lines[choice], 0, 0x0002);
}

// ---------------------------------------------------------------------------
// The go-to-line dialog

namespace {

// Filled by RunGotoLine before the dialog starts. Name is not copied, so it must stay valid until
// the dialog ends, as string literals do.
struct GotoLineState {
    HWND Window;       // the document window the dialog moves in
    char FirstChar;    // MoveLineX: the pending second key, 0 none
    const char* Name;  // the command, as a key macro records it
};
GotoLineState GotoLine;

bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

BOOL GotoLineDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG: {
        SetProductCaption(dialog);
        ExecuteInput(GotoLine.Window, 0, INPUT_SELECT);
        Document* doc = CurrentDocument;
        // Pages are offered only when PrintPage is set, and a checked page box then disables the
        // line box. Otherwise the page box is hidden, and the line box starts unchecked if LineScr
        // is set.
        if (doc && doc->PrintPage) {
            CheckDlgButton(dialog, IDC_GOTO_LINE_PAGE, BST_CHECKED);
            CheckDlgButton(dialog, IDC_GOTO_LINE_CR, BST_UNCHECKED);
            EnableWindow(GetDlgItem(dialog, IDC_GOTO_LINE_CR), FALSE);
        } else {
            ShowWindow(GetDlgItem(dialog, IDC_GOTO_LINE_PAGE), SW_HIDE);
            CheckDlgButton(dialog, IDC_GOTO_LINE_CR, doc && doc->LineScr ? BST_UNCHECKED : BST_CHECKED);
        }
        HWND field = GetDlgItem(dialog, IDC_GOTO_LINE_FIELD);
        SendMessage(field, EM_LIMITTEXT, 80, 0);
        // The key already typed becomes the first character of the field, so the number can be
        // continued from it.
        if (GotoLine.FirstChar) {
            char text[2] = {GotoLine.FirstChar, 0};
            SetWindowText(field, text);
            SendMessage(field, EM_SETSEL, 0, MAKELPARAM(1, 1));
        }
        SetFocus(field);
        return FALSE;
    }
    case WM_COMMAND: {
        int id = LOWORD(wParam);
        if (id == IDC_GOTO_LINE_PAGE) {
            EnableWindow(GetDlgItem(dialog, IDC_GOTO_LINE_CR), !Checked(dialog, IDC_GOTO_LINE_PAGE));
            return TRUE;
        }
        if (id == IDOK) {
            ExecuteInput(GotoLine.Window, 0, INPUT_SELECT_AND_CLAMP);
            Document* doc = CurrentDocument;
            if (!doc) return TRUE;
            char text[96];
            GetDlgItemText(dialog, IDC_GOTO_LINE_FIELD, text, 81);
            bool pages = IsWindowVisible(GetDlgItem(dialog, IDC_GOTO_LINE_PAGE)) && Checked(dialog, IDC_GOTO_LINE_PAGE);
            bool crLines = !pages && Checked(dialog, IDC_GOTO_LINE_CR);
            int32_t row = ParseLineTarget(doc, text, crLines, pages);
            // A refused target leaves the dialog open, with nothing recorded and the cursor not
            // moved.
            if (row < 0) {
                BeepUnlessMuted();
                return TRUE;
            }
            // A key macro replays the jump as typed: relative targets stay relative.
            RecordKeyMacroLine(0, "%s %c,%s", GotoLine.Name, pages ? 'P' : crLines ? 'C' : 'S', text);
            EndDialog(dialog, 1);
            // The area the dialog covered is painted before GotoRow may scroll the window.
            UpdateWindow(GotoLine.Window);
            GotoRow(doc, row, 0x0001);
            ExecuteInput(GotoLine.Window, 0, INPUT_AFTER_CHANGE);
            return TRUE;
        }
        if (id == IDCANCEL) {
            EndDialog(dialog, -1);
            return TRUE;
        }
        return FALSE;
    }
    }
    return FALSE;
}

void RunGotoLine(Document* doc, const char* name, char firstChar)
{
    if (!doc || !HasWindow(doc)) return;
    GotoLine = GotoLineState{doc->Window, firstChar, name};
    RunDialogParam(GotoLineDlgProc, IDD_GOTO_LINE, FrameWindow, 0);
}

}  // namespace

void MoveLine(Document* doc) { RunGotoLine(doc, "MoveLine", 0); }

void MoveLineX(Document* doc)
{
    uint8_t first = 0, second = 0;
    GetPendingPrefix(&first, &second);
    char c = char(second);
    // Only a key that can begin a target for ParseLineTarget is passed on; with any other the
    // field starts empty.
    bool starts = (c >= '0' && c <= '9') || c == '+' || c == '-';
    RunGotoLine(doc, "MoveLineX", starts ? c : 0);
}
