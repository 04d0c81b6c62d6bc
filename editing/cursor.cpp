// Cursor movement by characters, display rows and line ends, the selection
// hooks every movement runs first, the arrow keys' acceleration and the
// conversions between pixels and display columns.
//
// Positions the cursor may take in a row of Length bytes: 0..Length in the
// last row of a line, 0..Length-1 in a wrapped row (byte Length of a wrapped
// row is byte 0 of the next one), past Length only with the free cursor or a
// box selection.  A position never splits a double-byte character or an
// 0xFF escape pair.
#include "editing/cursor.h"

#include "common/wstr.h"
#include "display/services.h"
#include "editing/caret.h"
#include "editing/commands.h"
#include "editing/insert.h"
#include "editing/jump.h"
#include "editing/keymacro.h"
#include "editing/scroll.h"
#include "editing/select.h"
#include "editing/view.h"
#include "macrohost/services.h"
#include "textstore/errorlog.h"
#include "textstore/rows.h"
#include "textstore/scratch.h"
#include "textstore/settings.h"

[[maybe_unused]] static const char Version[] = "@(#)cursor.cpp version=1";

int32_t InputTime;

namespace {

// The hold of an arrow key, one for all documents.
struct KeyHold {
    int32_t HoldStart;     // 0: none
    int32_t LastMoveTime;
    int16_t RepeatKind;    // 0 none, 1 down, 2 up, 3 right, 4 left
    int16_t RepeatAccelerated;
};
KeyHold Hold;

enum : int16_t { REPEAT_NONE = 0, REPEAT_DOWN = 1, REPEAT_UP = 2, REPEAT_RIGHT = 3, REPEAT_LEFT = 4 };

// The time of the input being handled: the tick count of the call.
void TakeInputTime() { InputTime = int32_t(GetTickCount()); }

bool Accelerating() { return !MacroRunning; }

// 1 when the character at offset i of the row is a lead byte with its trail
// or an escape pair: it is passed in one step.
bool IsPairAt(const RowInfo& ri, int i)
{
    if (i + 1 >= ri.Length) return false;
    uint8_t c = uint8_t(ri.Text[i]);
    return IsLeadByte(c) || (c == 0xFF && DoubleByteMode());
}

bool Cuts(const RowInfo& ri, int offset) { return offset > 0 && EndsInLeadByte(ri.Text, int16_t(offset)) == 2; }

bool FreeToRoam(const Document* doc) { return doc->FreeCursor || doc->BoxMode; }

int BlockSelectRow(uint16_t id) { return CommandRowFromId(id); }

// The shared time rules of a hold: a pause longer than timeUp, or a hold
// older than time + timeUp, begins a new hold.
void RenewHold(uint16_t time, uint16_t timeUp)
{
    if (Hold.LastMoveTime + int32_t(timeUp) < InputTime) Hold.HoldStart = InputTime;
    if (Hold.HoldStart + int32_t(time) + int32_t(timeUp) < InputTime) Hold.HoldStart = InputTime;
}

// Horizontal acceleration after a character step: 1 when the extra step is
// to be taken.
bool HorizontalAccelerated(int16_t kind)
{
    if (!Accelerating()) return false;
    TakeInputTime();
    if (Hold.HoldStart == 0) Hold.HoldStart = InputTime;
    Hold.RepeatKind = kind;
    RenewHold(CommonSettings.HighMoveTime, CommonSettings.HighMoveTimeUp);
    bool fast = false;
    if (Hold.HoldStart + int32_t(CommonSettings.HighMoveTime) + 1 <= InputTime) {
        Hold.HoldStart = InputTime - int32_t(CommonSettings.HighMoveTime) - 1;
        Hold.RepeatAccelerated = 1;
        fast = true;
    }
    Hold.LastMoveTime = InputTime;
    return fast;
}

int MoveRightCore(Document* doc, bool acceleration)
{
    RowInfo ri[2];
    if (!GetRowInfo(doc, doc->CursorRow, 2, ri, nullptr) || !ri[0].Text) return 0;
    const RowInfo& row = ri[0];
    bool wrapped = row.EndType == LINE_END_WRAPPED;
    bool singleStep = false;
    if (doc->CursorByte < row.Length) {
        if (IsPairAt(row, doc->CursorByte)) doc->CursorByte++;
        else singleStep = row.Text[doc->CursorByte] != '\t';
    }
    doc->CursorByte++;
    int limit = wrapped ? row.Length : row.Length + 1;
    if (doc->CursorByte >= limit) {
        singleStep = false;
        if (!ri[1].Text) {
            doc->CursorByte--;
        } else if (!FreeToRoam(doc) || doc->CaretColumn + 1 >= doc->Width || wrapped) {
            doc->CursorByte = 0;
            MoveCursorDownRow(doc);
        }
        // Otherwise the free cursor stays past the line end.
    }
    if (acceleration && HorizontalAccelerated(REPEAT_RIGHT) && singleStep) {
        // The row may have changed above only when singleStep was cleared.
        int b = doc->CursorByte;
        if (b + 1 < row.Length) {
            uint8_t c = uint8_t(row.Text[b]);
            if (!IsPairAt(row, b) && c != '\t' && !(IsLeadByte(c) || (c == 0xFF && DoubleByteMode())))
                doc->CursorByte++;
        }
    }
    doc->CursorColumn = -1;
    return 1;
}

int MoveLeftCore(Document* doc, bool acceleration)
{
    RowInfo ri[2];
    RowInfo& previous = ri[0];
    RowInfo& row = ri[1];
    if (doc->CursorRow > 0) {
        if (!GetRowInfo(doc, doc->CursorRow - 1, 2, ri, nullptr) || !ri[1].Text) return 0;
    } else {
        previous.Text = nullptr;
        if (!GetRowInfo(doc, doc->CursorRow, 1, &row, nullptr) || !row.Text) return 0;
    }
    bool singleStep = false;
    doc->CursorByte--;
    if (doc->CursorByte < 0) {
        if (doc->CursorRow == 0 || !previous.Text) {
            doc->CursorByte = 0;
        } else {
            int b = previous.EndType == LINE_END_WRAPPED ? previous.Length - 1 : previous.Length;
            if (b < 0) b = 0;
            if (b > 0 && Cuts(previous, b)) b--;
            doc->CursorByte = int16_t(b);
            MoveCursorUpRow(doc);
        }
    } else if (!FreeToRoam(doc) && doc->CursorByte > row.Length) {
        doc->CursorByte = int16_t(row.Length);
    } else if (doc->CursorByte < row.Length) {
        if (doc->CursorByte > 0 && Cuts(row, doc->CursorByte)) doc->CursorByte--;
        else if (row.Text[doc->CursorByte] != '\t') singleStep = true;
    }
    if (acceleration && HorizontalAccelerated(REPEAT_LEFT) && singleStep && doc->CursorByte > 0) {
        doc->CursorByte--;
        if (Cuts(row, doc->CursorByte)) doc->CursorByte++;
    }
    doc->CursorColumn = -1;
    return 1;
}

// MoveRightChar / MoveLeftChar on a Shift selection: the cursor goes to the
// selection's later (right) or earlier (left) end.  1 when this applied.
bool CollapseShiftSelection(Document* doc, bool right)
{
    if (doc->SelectState != 1 || InputShift || KeyMacroPlaying) return false;
    SelectionAnchor anchor = doc->SelectAnchor;
    EndShiftSelection(doc);
    bool beyond = right ? anchor.Row > doc->CursorRow : anchor.Row < doc->CursorRow;
    if (beyond) {
        GotoRow(doc, anchor.Row, 0x8004);
        doc->CursorByte = anchor.Byte;
    } else if (anchor.Row == doc->CursorRow &&
               (right ? anchor.Byte > doc->CursorByte : anchor.Byte < doc->CursorByte)) {
        doc->CursorByte = anchor.Byte;
    }
    doc->CursorColumn = -1;
    return true;
}

int VerticalMargin(const Document* doc, bool down)
{
    if (!down) return CommonSettings.ScrollMargin;
    int margin = CommonSettings.ScrollMargin2;
    return margin < doc->ScreenHeight / 2 ? margin : doc->ScreenHeight / 2;
}

bool AtMargin(const Document* doc, bool down, int margin)
{
    if (down)
        return doc->CursorRow + margin + 1 >= doc->TopRow + doc->ScreenHeight ||
               doc->CursorRow + margin + 1 >= doc->RowCount;
    return doc->TopRow + margin >= doc->CursorRow;
}

// MoveDownChar and MoveUpChar.
void VerticalMove(Document* doc, bool down)
{
    if (!doc) {
        LOG_ERROR0();
        return;
    }
    int margin = VerticalMargin(doc, down);
    ApplyShiftSelection(doc);
    EnterLineSelection(doc);
    TakeWantedColumn(doc);
    TakeInputTime();
    if (Hold.HoldStart == 0) Hold.HoldStart = InputTime;
    Hold.RepeatKind = down ? REPEAT_DOWN : REPEAT_UP;
    RenewHold(CommonSettings.HighScrollTime, CommonSettings.HighScrollTimeUp);
    if (CommonSettings.HighScroll < 2) {
        Hold.HoldStart = InputTime;
        Hold.RepeatKind = REPEAT_NONE;
    }
    if (InputTime < Hold.HoldStart + int32_t(CommonSettings.HighScrollTime) + 1 || MacroRunning) {
        int32_t top = doc->TopRow;
        if (down) MoveCursorDownRow(doc);
        else MoveCursorUpRow(doc);
        if (doc->TopRow == top) Hold.HoldStart = InputTime;
        Hold.LastMoveTime = InputTime;
        return;
    }
    if (!down && doc->CursorRow == 0) return;
    Hold.HoldStart = InputTime - int32_t(CommonSettings.HighScrollTime) - 1;
    if (AtMargin(doc, down, margin)) {
        Hold.RepeatAccelerated = 1;
        int n = CommonSettings.HighScroll;
        int left = down ? ScrollDownRows(doc, n, 0) : ScrollUpRows(doc, n, 0);
        for (; left > 0; left--) {
            if (down && doc->CursorRow < doc->RowCount - 1) doc->CursorRow++;
            else if (!down && doc->CursorRow > 0) doc->CursorRow--;
        }
    } else {
        if (down) {
            if (doc->CursorRow + 1 >= doc->RowCount) return;
            doc->CursorRow++;
        } else {
            doc->CursorRow--;
        }
        Hold.HoldStart = InputTime;
    }
    Hold.LastMoveTime = InputTime;
}

}  // namespace

// ---------------------------------------------------------------------------
// Selection hooks

void StartShiftSelection(Document* doc)
{
    if (doc->SelectState != 0) return;
    if (!StartSelection(doc) || doc->SelectState == 0) return;
    doc->SelectState = 1;
    RecordCommandInKeyMacro(BlockSelectRow(IDM_BlockSelectStart));
}

void EndShiftSelection(Document* doc)
{
    CancelSelection(doc);
    RecordCommandInKeyMacro(BlockSelectRow(IDM_BlockSelectEnd));
}

void ApplyShiftSelection(Document* doc)
{
    if (!doc || KeyMacroPlaying) return;
    if (InputShift) {
        if (CommonSettings.ShiftSelect) StartShiftSelection(doc);
    } else if (doc->SelectState == 1 || doc->SelectState == 3 || doc->SelectState == 5) {
        EndShiftSelection(doc);
    }
}

void TakeWantedColumn(Document* doc)
{
    if (doc && doc->CursorColumn >= 0 && doc->RememberedColumn >= 0) doc->CursorColumn = doc->RememberedColumn;
}

void EnterLineSelection(Document* doc)
{
    if (!doc) return;
    if (doc->SelectState == 2 && CommonSettings.UpDownLine) {
        doc->SelectState = 6;
        InvalidateDocument(doc);
        if (doc->SelectAnchor.Byte || doc->SelectAnchor.Column) {
            doc->SavedAnchorColumns[0] = doc->SelectAnchor.Byte;
            doc->SavedAnchorColumns[1] = doc->SelectAnchor.Column;
            doc->SelectAnchor.Byte = 0;
            doc->SelectAnchor.Column = 0;
        }
    }
    if (doc->SelectState == 6) {
        doc->CursorByte = 0;
        doc->CursorColumn = -1;
        doc->CaretColumn = 0;
    }
}

void LeaveLineSelection(Document* doc)
{
    if (!doc || doc->SelectState != 6) return;
    doc->SelectState = 2;
    InvalidateDocument(doc);
    if (doc->SelectAnchor.Byte != doc->SavedAnchorColumns[0] || doc->SelectAnchor.Column != doc->SavedAnchorColumns[1]) {
        doc->SelectAnchor.Byte = doc->SavedAnchorColumns[0];
        doc->SelectAnchor.Column = doc->SavedAnchorColumns[1];
    }
}

void BlockSelectStart(Document* doc)
{
    if (doc) StartShiftSelection(doc);
}

void BlockSelectEnd(Document* doc)
{
    if (doc) EndShiftSelection(doc);
}

// ---------------------------------------------------------------------------
// Row steps

int MoveCursorDownRow(Document* doc)
{
    if (!doc) {
        LOG_ERROR0();
        return 0;
    }
    int margin = VerticalMargin(doc, true);
    if (AtMargin(doc, true, margin)) {
        int32_t before = doc->CursorRow;
        int left = ScrollDownRows(doc, 1, 0);
        for (; left > 0; left--)
            if (doc->CursorRow < doc->RowCount - 1) doc->CursorRow++;
        return doc->CursorRow != before;
    }
    if (doc->CursorRow + 1 >= doc->RowCount) return 0;
    doc->CursorRow++;
    return 1;
}

int MoveCursorUpRow(Document* doc)
{
    if (!doc) {
        LOG_ERROR0();
        return 0;
    }
    if (doc->CursorRow <= 0) return 0;
    if (doc->TopRow + int32_t(CommonSettings.ScrollMargin) < doc->CursorRow) {
        doc->CursorRow--;
        return 1;
    }
    int left = ScrollUpRows(doc, 1, 0);
    for (; left > 0; left--)
        if (doc->CursorRow > 0) doc->CursorRow--;
    return 1;
}

int MoveRightOne(Document* doc)
{
    if (!doc) {
        LOG_ERROR0();
        return 0;
    }
    int32_t row = doc->CursorRow;
    int16_t byte = doc->CursorByte;
    MoveRightCore(doc, false);
    return row != doc->CursorRow || byte != doc->CursorByte;
}

int MoveLeftOne(Document* doc)
{
    if (!doc) {
        LOG_ERROR0();
        return 0;
    }
    int32_t row = doc->CursorRow;
    int16_t byte = doc->CursorByte;
    MoveLeftCore(doc, false);
    return row != doc->CursorRow || byte != doc->CursorByte;
}

// ---------------------------------------------------------------------------
// Commands

void MoveRightChar(Document* doc)
{
    if (!doc) return;
    if (CollapseShiftSelection(doc, true)) return;
    ApplyShiftSelection(doc);
    LeaveLineSelection(doc);
    MoveRightCore(doc, CommonSettings.HighMove2H != 0);
}

void MoveLeftChar(Document* doc)
{
    if (!doc) return;
    if (CollapseShiftSelection(doc, false)) return;
    ApplyShiftSelection(doc);
    LeaveLineSelection(doc);
    MoveLeftCore(doc, CommonSettings.HighMove2H != 0);
}

void MoveDownChar(Document* doc) { VerticalMove(doc, true); }

void MoveUpChar(Document* doc) { VerticalMove(doc, false); }

void MoveLeftLine(Document* doc)
{
    if (!doc) return;
    ApplyShiftSelection(doc);
    LeaveLineSelection(doc);
    doc->CursorByte = 0;
    doc->CursorColumn = -1;
}

void MoveRightLine(Document* doc)
{
    if (!doc) return;
    RowInfo ri;
    if (!GetRowInfo(doc, doc->CursorRow, 1, &ri, nullptr) || !ri.Text) return;
    ApplyShiftSelection(doc);
    LeaveLineSelection(doc);
    int b = ri.EndType == LINE_END_WRAPPED ? ri.Length - 1 : ri.Length;
    if (b < 0) b = 0;
    if (Cuts(ri, b)) b--;
    doc->CursorByte = int16_t(b);
    doc->CursorColumn = -1;
}

void MoveBeginningLine(Document* doc)
{
    if (!doc) return;
    RowInfo ri;
    if (!GetRowInfo(doc, doc->CursorRow, 1, &ri, nullptr) || !ri.Text) return;
    ApplyShiftSelection(doc);
    LeaveLineSelection(doc);
    doc->CursorByte = 0;
    doc->CursorColumn = -1;
    GotoRow(doc, doc->CursorRow - ri.RowInLine, 0x800D);
}

void MoveEndLine(Document* doc)
{
    if (!doc) return;
    RowInfo ri;
    if (!GetRowInfo(doc, doc->CursorRow, 1, &ri, nullptr) || !ri.Text) return;
    ApplyShiftSelection(doc);
    LeaveLineSelection(doc);
    GotoLineColumn(doc, ri.LineNumber, 0x7FFF, 0xC00D);
    doc->CursorColumn = -1;
}

// ---------------------------------------------------------------------------
// The hold state, for the key pre-filter and the message loop

int KeyRepeatVerticalActive()
{
    return Hold.RepeatAccelerated && Hold.RepeatKind != REPEAT_RIGHT && Hold.RepeatKind != REPEAT_LEFT;
}

int KeyRepeatHorizontalActive()
{
    return Hold.RepeatAccelerated && (Hold.RepeatKind == REPEAT_RIGHT || Hold.RepeatKind == REPEAT_LEFT);
}

void ClearKeyRepeatMode() { Hold.RepeatKind = REPEAT_NONE; }

void StopKeyRepeat()
{
    if (Hold.RepeatKind != REPEAT_NONE) return;
    Hold.HoldStart = 0;
    Hold.RepeatAccelerated = 0;
}

void SetKeyRepeatStartTime()
{
    TakeInputTime();
    Hold.HoldStart = InputTime - int32_t(CommonSettings.HighScrollTime) - 1;
}

void ResetKeyHold() { Hold = KeyHold{}; }

// ---------------------------------------------------------------------------
// Pixels and columns

int RowPrefixPixels(Document* doc, int32_t row, int n)
{
    RowInfo ri;
    if (!doc || !GetRowInfo(doc, row, 1, &ri, nullptr) || !ri.Text) return 0;
    if (n > ri.Length) n = ri.Length;
    if (n < 0) n = 0;
    return TextRunPixelWidth(doc, ri.Text, n);
}

int PixelToColumn(Document* doc, int32_t row, int x, int exact)
{
    RowInfo ri;
    if (!doc || !GetRowInfo(doc, row, 1, &ri, nullptr) || !ri.Text) return 0;
    SelectMeasureFont(doc);
    int cell = doc->CharWidth + (doc->FixedPitch ? doc->xDotSpace : 0);
    if (cell <= 0) cell = 1;
    int tab = doc->TabStop ? doc->TabStop : 8;
    bool left = exact || CommonSettings.ClickXToLeft;
    int sum = 0, column = 0;
    for (int i = 0; i < ri.Length;) {
        if (ri.Text[i] == '\t') {
            int w = tab * cell - sum % (tab * cell);
            int next = (column / tab + 1) * tab;
            if (x < sum + w) {
                if (left) return column;
                return x > sum + w - w / tab ? next : column;
            }
            sum += w;
            column = next;
            i++;
            continue;
        }
        int bytes = IsPairAt(ri, i) ? 2 : 1;
        int w = doc->FixedPitch ? cell * bytes : GetTextPixelWidth(doc, ri.Text + i, bytes);
        if (x < sum + w) {
            if (left) return column;
            return x >= sum + w - w / 2 ? column + bytes : column;
        }
        sum += w;
        column += bytes;
        i += bytes;
    }
    return column;
}

int RowColumnCount(Document* doc, int32_t row)
{
    RowInfo ri;
    if (!doc || !GetRowInfo(doc, row, 1, &ri, nullptr) || !ri.Text) return 0;
    int tab = doc->TabStop ? doc->TabStop : 8;
    int column = 0;
    for (int i = 0; i < ri.Length; i++) column = ri.Text[i] == '\t' ? (column / tab + 1) * tab : column + 1;
    return column;
}
