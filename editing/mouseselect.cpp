// Mouse selection and drag-and-drop of text.  Button messages of a document
// window become cursor positions and selections: a press places the cursor
// and starts a selection that the drag extends, a press in the margin
// selects whole lines, a drag past the edge scrolls faster the longer it
// lasts, and a press inside the selection drags its text, which the release
// moves or copies through the cut buffer as one change and one undo step.
// While a text drag runs the selection keeps its drag-start end for the
// painter (GetTextDragSelectionEnd) and the caret follows the pointer.
#include "editing/mouseselect.h"

#include <cstring>
#include <utility>

#include "display/services.h"
#include "editing/caret.h"
#include "editing/commands.h"
#include "editing/cursor.h"
#include "editing/keymacro.h"
#include "editing/mouse.h"
#include "editing/rules.h"
#include "editing/scroll.h"
#include "editing/select.h"
#include "editing/view.h"
#include "macrohost/services.h"
#include "textstore/errorlog.h"
#include "textstore/rows.h"
#include "textstore/settings.h"
#include "textstore/winutil.h"

[[maybe_unused]] static const char Version[] = "@(#)mouseselect.cpp version=1";

int TextDragState;

namespace {

// The view a text drag started from, put back when it is cancelled.
struct DragView {
    Document* Doc;
    int32_t TopRow, CursorRow;
    int16_t CursorByte, CursorColumn, CaretColumn;
    uint8_t FreeCursor;
    int32_t AnchorRow;
    int16_t AnchorByte, AnchorColumn;
};
DragView DragStart;

DragView TakeView(Document* doc)
{
    return DragView{doc,
                    doc->TopRow,
                    doc->CursorRow,
                    doc->CursorByte,
                    doc->CursorColumn,
                    doc->CaretColumn,
                    doc->FreeCursor,
                    doc->SelectAnchor.Row,
                    doc->SelectAnchor.Byte,
                    doc->SelectAnchor.Column};
}

void PutView(Document* doc, const DragView& v, bool anchor)
{
    doc->TopRow = v.TopRow;
    doc->CursorRow = v.CursorRow;
    doc->CursorByte = v.CursorByte;
    doc->CursorColumn = v.CursorColumn;
    doc->CaretColumn = v.CaretColumn;
    if (anchor) {
        doc->FreeCursor = v.FreeCursor;
        doc->SelectAnchor.Row = v.AnchorRow;
        doc->SelectAnchor.Byte = v.AnchorByte;
        doc->SelectAnchor.Column = v.AnchorColumn;
    }
}

// Auto-scroll clock: when the pointer left the text and the last step.
uint32_t LeaveTime;
uint32_t LastStepTime;
constexpr uint32_t STEP_INTERVAL = 50;

int CellWidth(const Document* doc)
{
    int cell = doc->CharWidth + (doc->FixedPitch ? doc->xDotSpace : 0);
    return cell > 0 ? cell : 1;
}

int RowHeight(const Document* doc) { return doc->RowPitch > 0 ? doc->RowPitch : 1; }

// The point in text coordinates: turned in vertical writing, less the
// text top offset and the margin.
void TextPoint(Document* doc, HWND window, int* x, int* y)
{
    if (doc->TateYoko) {
        RECT client;
        GetClientRect(window, &client);
        int turnedX = *y;
        *y = client.right - *x;
        *x = turnedX;
    }
    *y -= TextTopOffset(doc);
    *x -= LeftGutterWidth(doc) + LineNumberWidth(doc);
}

bool Held(int key) { return GetKeyState(key) < 0; }

bool FixedSelection(int state) { return state == 2 || state == 4 || state == 6; }
bool StreamOrLine(int state) { return state == 1 || state == 2 || state == 5 || state == 6; }

// The hanging indent of an itemised line's continuation rows.
int HangingIndent(Document* doc, int32_t row)
{
    if (!doc->FixedPitch || !doc->ArticleFormat) return 0;
    RowInfo ri;
    if (!GetRowInfo(doc, row, 1, &ri, nullptr) || !ri.Text || ri.RowInLine == 0) return 0;
    return GetLineHangingIndent(doc, LineText(ri.Line), LineLength(ri.Line));
}

// The display column under pixel x of a window row (fixed pitch: the cell;
// proportional: by the row's character widths).
int ColumnUnderPoint(Document* doc, int32_t row, int column, int x, int exact)
{
    if (doc->FixedPitch) return doc->XLeft + column;
    return PixelToColumn(doc, row, doc->XLeft * CellWidth(doc) + x, exact);
}

}  // namespace

// ---------------------------------------------------------------------------
// Hit test and auto-scroll

int HitTestSelection(Document* doc, int column, int windowRow, int test, int32_t cursorRow, int caretColumn)
{
    int32_t row = doc->TopRow + windowRow;
    if (doc->FixedPitch && doc->ArticleFormat) {
        caretColumn -= HangingIndent(doc, cursorRow);
        if (caretColumn < 0) caretColumn = 0;
    }
    int32_t sr = doc->SelectAnchor.Row, er = cursorRow;
    int sc = doc->SelectAnchor.Column, ec = caretColumn;
    if (er < sr || (er == sr && ec < sc)) {
        std::swap(sr, er);
        std::swap(sc, ec);
    }
    if (test == 1)
        return row >= sr && row <= er && (row != sr || column >= sc) && (row != er || column < ec) ? 1 : 0;
    if (row < sr || (row == sr && column < sc)) return 1;
    bool copy = TextDragState == 2;
    if (row > er || (row == er && (copy ? column >= ec : column > ec))) return 2;
    return 0;
}

void ResetDragAutoScroll() { LeaveTime = GetTickCount(); }

uint32_t DragAutoScrollWait()
{
    uint32_t since = GetTickCount() - LastStepTime;
    return since >= STEP_INTERVAL ? 0 : STEP_INTERVAL - since;
}

int DragAutoScroll(Document* doc, UINT message, int direction)
{
    uint32_t now = GetTickCount();
    if (!doc) {
        LeaveTime = now;
        return 0;
    }
    if (message == WM_LBUTTONDOWN) LeaveTime = now;
    if (direction == 0) {
        LeaveTime = now;
        doc->CursorColumn = -1;
        return 0;
    }
    if (now - LastStepTime < STEP_INTERVAL) return AUTO_SCROLL_PENDING;
    LastStepTime = now;
    uint32_t elapsed = now - LeaveTime;
    int speed = elapsed < CommonSettings.AutoScrollTime1 ? 1 : elapsed < CommonSettings.AutoScrollTime2 ? 2 : 3;
    if (direction == 100) {
        LeaveTime = now;
        doc->CursorColumn = -1;
        return 0;
    }
    bool half = speed == 3 && doc->ScreenHeight > 5;
    int rows = half ? doc->ScreenHeight / 2 : speed == 3 ? 2 : speed;
    if (direction > 0) ScrollDownRows(doc, rows, half ? 1 : 0);
    else ScrollUpRows(doc, rows, half ? 1 : 0);
    return AUTO_SCROLL_STEPPED;
}

// ---------------------------------------------------------------------------
// Text drag

void BeginTextDrag(HWND window, Document* doc)
{
    DragStart = TakeView(doc);
    bool ctrlOrAlt = Held(VK_CONTROL) || Held(VK_MENU);
    // DragMove 1: a plain drag moves and Ctrl/Alt copies; 0: the reverse.
    TextDragState = ctrlOrAlt == (CommonSettings.DragMove == 0) ? 1 : 2;
    ExecuteInput(window, 0, INPUT_SELECT_AND_CLAMP);
    ExecuteInput(window, 0, INPUT_AFTER_CHANGE);
}

void SwapToDragStartView(Document* doc)
{
    if (!doc || DragStart.Doc != doc) return;
    int32_t top = doc->TopRow;
    PutView(doc, DragStart, true);
    doc->TopRow = top;
}

void RestoreDragTopRow(Document* doc)
{
    if (!doc || DragStart.Doc != doc) return;
    doc->TopRow = DragStart.TopRow < doc->RowCount ? DragStart.TopRow : (doc->RowCount > 0 ? doc->RowCount - 1 : 0);
    if (doc->TopRow > doc->CursorRow) doc->TopRow = doc->CursorRow;
}

int GetTextDragSelectionEnd(const Document* doc, int32_t* row, int16_t* column, int16_t* caretColumn)
{
    if (!TextDragState || !doc || DragStart.Doc != doc) return 0;
    *row = DragStart.CursorRow;
    *column = DragStart.CursorColumn;
    *caretColumn = DragStart.CaretColumn;
    return TextDragState;
}

void EndTextDrag(HWND window, Document* doc)
{
    TextDragState = 0;
    ExecuteInput(window, 0, INPUT_SELECT_AND_CLAMP);
    if (doc) doc->CursorColumn = -1;
    ExecuteInput(window, 0, INPUT_AFTER_CHANGE);
}

namespace {

// The logical line and byte offset of the cursor.
void CursorLineOffset(Document* doc, int32_t* line, int* offset)
{
    RowInfo ri;
    if (!GetRowInfo(doc, doc->CursorRow, 1, &ri, nullptr) || !ri.Text) {
        *line = 0;
        *offset = 0;
        return;
    }
    *line = ri.LineNumber;
    int byte = doc->CursorByte < ri.Length ? doc->CursorByte : ri.Length;
    *offset = int(ri.Text - LineText(ri.Line)) + byte;
}

void RunBlockCommand(HWND window, unsigned id) { ExecuteInput(window, id, INPUT_COMMAND); }

// Pastes the cut buffer at the cursor and selects what was pasted.
void PasteDroppedText(HWND window, Document* doc, int kind, bool joinUndo)
{
    int32_t startLine, endLine;
    int startOffset, endOffset;
    CursorLineOffset(doc, &startLine, &startOffset);
    if (joinUndo) doc->UndoContinue = 1;
    RunBlockCommand(window, IDM_BlockPaste);
    doc->UndoContinue = 0;
    CursorLineOffset(doc, &endLine, &endOffset);
    GotoLineColumn(doc, startLine, startOffset, 0x800D);
    CancelSelection(doc);
    StartSelection(doc);
    GotoLineColumn(doc, endLine, endOffset, 0x800D);
    doc->SelectState = uint8_t(startOffset == 0 && endOffset == 0 ? kind : 1);
}

}  // namespace

int DropText(HWND window, Document* doc)
{
    int windowRow = int(doc->CursorRow - doc->TopRow);
    int hit = HitTestSelection(doc, doc->CaretColumn, windowRow, 2, DragStart.CursorRow, DragStart.CaretColumn);
    if (hit == 0) {
        if (CommonSettings.SelectCancelClick) {
            doc->FreeCursor = DragStart.FreeCursor;
            CancelSelection(doc);
        } else {
            PutView(doc, DragStart, true);
            InvalidateDocument(doc);
        }
        return 0;
    }
    int kind = doc->SelectState >= 5 ? 5 : 1;
    bool copy = TextDragState == 2;
    InvalidateDocument(doc);
    SendMessage(window, WM_SETREDRAW, FALSE, 0);
    DragView drop = TakeView(doc);
    int16_t changesBefore = doc->ChangeCount;
    bool cut = false;
    if (copy || hit == 1) {
        PutView(doc, DragStart, true);
        RunBlockCommand(window, copy ? IDM_BlockCopy : IDM_BlockCut);
        cut = !copy && doc->ChangeCount != changesBefore;
        if (!copy && !cut) {
            // The cut was refused (line limit, ruled-line protection): a
            // paste would only duplicate the text.
            PutView(doc, DragStart, true);
            TextDragState = 0;
            SendMessage(window, WM_SETREDRAW, TRUE, 0);
            InvalidateDocument(doc);
            return 0;
        }
        CancelSelection(doc);
        PutView(doc, drop, false);
        if (!copy) doc->CursorColumn = -1;
    } else {
        // A move after the selection: the drop point moves with the text
        // the cut takes out before it.
        int32_t dropLine;
        int dropOffset;
        CursorLineOffset(doc, &dropLine, &dropOffset);
        PutView(doc, DragStart, true);
        RunBlockCommand(window, IDM_BlockCut);
        cut = doc->ChangeCount != changesBefore;
        if (!cut) {
            PutView(doc, DragStart, true);
            TextDragState = 0;
            SendMessage(window, WM_SETREDRAW, TRUE, 0);
            InvalidateDocument(doc);
            return 0;
        }
        SelectionRange range;
        GetSavedSelectionRange(&range);
        if (dropLine == range.EndLine) {
            bool ruled = false;
            if (doc->FixedPitch && range.StartLine == range.EndLine) {
                RowInfo ri;
                if (GetRowInfo(doc, doc->CursorRow, 1, &ri, nullptr) && ri.Text) {
                    int n = 0;
                    ruled = FindRuledLineElement(LineText(ri.Line), LineLength(ri.Line), range.StartByte, &n) == 0;
                }
            }
            if (!ruled) dropOffset -= range.EndByte - range.StartByte;
            if (dropOffset < 0) dropOffset = 0;
        }
        dropLine -= range.EndLine - range.StartLine;
        CancelSelection(doc);
        GotoLineColumn(doc, dropLine, dropOffset, 0x800D);
        if (drop.TopRow < doc->RowCount && drop.TopRow <= doc->CursorRow) doc->TopRow = drop.TopRow;
    }
    PasteDroppedText(window, doc, kind, cut);
    TextDragState = 0;
    SendMessage(window, WM_SETREDRAW, TRUE, 0);
    InvalidateDocument(doc);
    return 1;
}

// ---------------------------------------------------------------------------
// The button and move messages

namespace {

// Steps 4 and 5 of a placement: the cursor's byte and columns from the
// display column under the point.
void SetCursorFromColumn(UINT message, Document* doc, const RowInfo& ri, int column, int previousState, int indent)
{
    doc->CursorColumn = int16_t(column);
    int byte = ByteIndexForColumnInText(doc, ri.Text, ri.Length);
    doc->CursorByte = int16_t(byte);
    int shown = CursorByteToColumn(doc, &ri);
    doc->CursorColumn = int16_t(shown);
    doc->RememberedColumn = -1;  // the clicked column is the one kept from here
    if (!doc->FreeCursor && !doc->BoxMode) {
        while (doc->CursorColumn + indent < doc->XLeft && doc->XLeft >= 8) {
            doc->XLeft = int16_t(doc->XLeft - 8);
            InvalidateDocument(doc);
        }
        doc->CaretColumn = int16_t(shown);
    } else {
        int wanted = column < doc->Width ? column : doc->Width;
        int past = 0;
        if (doc->CursorByte >= ri.Length && shown < wanted) {
            past = wanted - shown;
            doc->CursorByte = int16_t(doc->CursorByte + past);
        }
        doc->CaretColumn = int16_t(shown + past);
    }
    if (message == WM_LBUTTONDOWN && previousState == 0 && (doc->SelectState == 3 || doc->SelectState == 4))
        doc->SelectAnchor.Column = doc->CaretColumn;
}

// Where the point's column falls, the right half of a character going to
// the boundary after it when ClickXToLeft is off.
int PlacementColumn(Document* doc, const RowInfo& ri, int column, int x)
{
    int cell = CellWidth(doc);
    if (!doc->FixedPitch) return PixelToColumn(doc, ri.Row, doc->XLeft * cell + x, 0);
    int wanted = doc->XLeft + column;
    if (column != 0 && !CommonSettings.ClickXToLeft && x >= 0) {
        bool rightHalf = x % cell >= (cell + 1) / 2;
        int16_t saved = doc->CursorColumn;
        doc->CursorColumn = int16_t(wanted);
        int start = ByteIndexForColumnSingleByte(doc, &ri);
        doc->CursorColumn = saved;
        if (start < ri.Length) {
            int16_t keepByte = doc->CursorByte;
            doc->CursorByte = int16_t(start);
            int startColumn = CursorByteToColumn(doc, &ri);
            doc->CursorByte = keepByte;
            bool secondHalf = startColumn < wanted;
            bool wide = start + 1 < ri.Length && IsDBCSLeadByte(uint8_t(ri.Text[start]));
            if (wide ? secondHalf && rightHalf : rightHalf) wanted = wide ? startColumn + 2 : wanted + 1;
        }
    }
    return wanted;
}

int16_t CommonStep(HWND window, Document* doc, UINT message, int row, int column, int x, int direction, bool margin,
                   int previousState, int16_t changesBefore)
{
    int32_t oldRow = doc->CursorRow;
    int16_t oldByte = doc->CursorByte, oldColumn = doc->CursorColumn;
    int16_t oldXLeft = doc->XLeft;
    HideDocumentCaret(0, doc);
    doc->CursorRow = doc->TopRow + row;
    ExecuteInput(window, 0, INPUT_SELECT_AND_CLAMP);
    if (doc->SelectState == 5 && message != WM_LBUTTONDOWN && !TextDragState && doc->CursorRow > doc->SelectStartRow) {
        if (doc->CursorRow < doc->RowCount - 1) {
            doc->CursorRow++;
        } else {
            column = doc->Width;
            direction = 0;
        }
    }
    ShowDocumentCaret(0, doc);
    RowInfo ri;
    if (!GetRowInfo(doc, doc->CursorRow, 1, &ri, nullptr) || !ri.Text) {
        LOG_ERROR("%ld", long(doc->CursorRow));
        return 0;
    }
    int indent = HangingIndent(doc, doc->CursorRow);
    int placed = column == doc->Width && doc->SelectState == 5 ? column : PlacementColumn(doc, ri, column, x);
    SetCursorFromColumn(message, doc, ri, placed, previousState, indent);

    if (message == WM_MOUSEMOVE && StreamOrLine(previousState) && doc->CursorByte == oldByte &&
        doc->CursorColumn == oldColumn && doc->CursorRow == oldRow &&
        (direction == 0 || (column == 0 && x < 0 && doc->XLeft == 0)))
        return 1;

    if (message == WM_LBUTTONDOWN) {
        if (previousState == 2 || previousState == 6) InvalidateDocument(doc);
        else if (previousState) RepaintSelectionBand(doc);
        if (!FixedSelection(previousState)) {
            CancelSelection(doc);
            doc->BoxMode = 0;
            if (CommonSettings.ClickStartSelect) {
                bool box = doc->FixedPitch && (Held(VK_CONTROL) || Held(VK_MENU));
                if (!previousState && doc->XLeft == oldXLeft) ValidateRect(window, nullptr);
                if (box) {
                    doc->BoxMode = 1;
                    if (StartSelection(doc)) {
                        doc->SelectState = 3;
                        doc->SelectAnchor.Column = doc->CaretColumn;
                    }
                } else if (StartSelection(doc)) {
                    doc->SelectState = uint8_t(margin ? 5 : 1);
                }
            }
        }
    } else if (message == WM_LBUTTONUP) {
        int state = doc->SelectState;
        bool onAnchor = doc->CursorRow == doc->SelectAnchor.Row;
        if (state == 1 || state == 5) {
            direction = 0;
            if (onAnchor && doc->CursorColumn == doc->SelectAnchor.Column) {
                UpdateWindow(window);
                CancelSelection(doc);
                ValidateRect(window, nullptr);
                ViewUpkeepPending = 0;
            }
        } else if (state == 3 && onAnchor && doc->SelectAnchor.Column == doc->CaretColumn) {
            CancelSelection(doc);
            ValidateRect(window, nullptr);
            ViewUpkeepPending = 0;
        }
    } else if (!TextDragState) {
        int a = doc->LastPointerRow, b = row;
        if (a > b) std::swap(a, b);
        HideDocumentCaret(0, doc);
        int top = TextTopOffset(doc) + a * RowHeight(doc);
        int bottom = TextTopOffset(doc) + (b + 1) * RowHeight(doc);
        InvalidateBand(doc, top, bottom);
        ShowDocumentCaret(0, doc);
        doc->LastPointerRow = int16_t(row);
    }

    int scroll = DragAutoScroll(doc, message, direction);
    if (scroll && CommonSettings.ASMode == 0) PostScrollTick(window, scroll);

    ClearStatusMessage();
    bool track = !(message == WM_MOUSEMOVE && direction == 100);
    doc->MouseTracking = track ? 1 : 0;
    SuppressCaretScrollLeft = track ? 1 : 0;
    ExecuteInput(window, 0, INPUT_AFTER_CHANGE);
    SuppressCaretScrollLeft = 0;
    doc->MouseTracking = 0;
    if (int16_t(doc->ChangeCount - changesBefore) > 1) doc->ChangeCount = int16_t(changesBefore + 1);
    UpdateWindow(window);
    return 1;
}

}  // namespace

int MouseSelect(HWND window, Document* doc, UINT message, int x, int y)
{
    if (KeyMacroPlaying) return 0;
    if (!doc) {
        ExecuteInput(window, 0, INPUT_ACTIVATE);
        doc = CurrentDocument;
        if (!doc) return 0;
    }
    if (doc->Window != window) {
        LOG_ERROR0();
        return 0;
    }
    if (message != WM_LBUTTONDOWN && message != WM_MOUSEMOVE && message != WM_LBUTTONUP) {
        LOG_ERROR("%u", unsigned(message));
        return 0;
    }
    int16_t changesBefore = doc->ChangeCount;
    int previousState = doc->SelectState;
    int cell = CellWidth(doc), height = RowHeight(doc);
    TextPoint(doc, window, &x, &y);

    if (message == WM_LBUTTONDOWN) {
        UpdateWindow(window);
        if (y < 0) return 0;
        bool margin = x < 0;
        if (margin) x = 0;
        int row = y / height, column = x / cell;
        if (doc->TopRow + row >= doc->RowCount || row >= doc->ScreenHeight) {
            if (FixedSelection(previousState)) return 0;
            CancelSelection(doc);
            ExecuteInput(window, 0, INPUT_SELECT_AND_CLAMP);
            ExecuteInput(window, 0, INPUT_AFTER_CHANGE);
            return 0;
        }
        if (margin && doc->XLeft != 0) {
            doc->XLeft = 0;
            InvalidateDocument(doc);
        }
        if (previousState == 6) column = 0;
        column -= HangingIndent(doc, doc->TopRow + row);
        if (column < 0) column = 0;
        if (!margin && CommonSettings.StringDragDrop && !doc->ReadOnly && !Held(VK_SHIFT) &&
            StreamOrLine(previousState)) {
            int under = ColumnUnderPoint(doc, doc->TopRow + row, column, x, 1);
            if (HitTestSelection(doc, under, row, 1, doc->CursorRow, doc->CaretColumn)) {
                BeginTextDrag(window, doc);
                return 1;
            }
        }
        TextDragState = 0;
        if (margin && doc->TopRow + row == doc->RowCount - 1) {
            RowInfo ri;
            if (GetRowInfo(doc, doc->TopRow + row, 1, &ri, nullptr) && ri.Text && ri.Length > 0) {
                column = doc->Width;
                margin = false;
            }
        }
        return CommonStep(window, doc, message, row, column, x, 0, margin, previousState, changesBefore);
    }

    int column, row, direction = 0;
    if (x < 0) {
        column = 0;
        direction = 100;
    } else {
        column = x / cell;
        if (column >= doc->ScreenWidth - doc->PrintNumber) direction = 100;
    }
    if (previousState == 5 || previousState == 6) column = 0;
    if (y < 0) {
        row = 0;
        direction = doc->CursorRow == 0 ? 0 : -1;
    } else {
        row = y / height;
        if (doc->TopRow + row >= doc->RowCount) {
            row = int(doc->RowCount - 1 - doc->TopRow);
            if (row < 0) row = 0;
            direction = 0;
        } else if (row >= doc->ScreenHeight) {
            row = doc->ScreenHeight > 0 ? doc->ScreenHeight - 1 : 0;
            direction = 1;
        }
    }
    column -= HangingIndent(doc, doc->TopRow + row);
    if (column < 0) column = 0;
    if (TextDragState && message == WM_LBUTTONUP) {
        // The drop point is where the caret stands at the release.
        HideDocumentCaret(0, doc);
        doc->CursorRow = doc->TopRow + row;
        RowInfo ri;
        if (GetRowInfo(doc, doc->CursorRow, 1, &ri, nullptr) && ri.Text)
            SetCursorFromColumn(message, doc, ri, PlacementColumn(doc, ri, column, x), previousState, 0);
        ShowDocumentCaret(0, doc);
        DropText(window, doc);
        EndTextDrag(window, doc);
        if (int16_t(doc->ChangeCount - changesBefore) > 1) doc->ChangeCount = int16_t(changesBefore + 1);
        UpdateWindow(window);
        return 1;
    }
    return CommonStep(window, doc, message, row, column, x, direction, false, previousState, changesBefore);
}
