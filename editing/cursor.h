// Cursor movement: the command handlers, the row steps and character steps
// other editing commands use, the selection hooks every movement runs
// first, the arrow keys' hold state and the pixel/column conversions.
#pragma once

#include <cstdint>

#include "textstore/document.h"

// Tick count (ms) of the input being handled; the hold of an arrow key is
// timed by it.
extern int32_t InputTime;

void MoveBeginningLine(Document* doc);
void MoveDownChar(Document* doc);
void MoveEndLine(Document* doc);
void MoveLeftChar(Document* doc);
void MoveLeftLine(Document* doc);
void MoveRightChar(Document* doc);
void MoveRightLine(Document* doc);
void MoveUpChar(Document* doc);
void BlockSelectStart(Document* doc);
void BlockSelectEnd(Document* doc);

// One display row down (up) with the margin scroll; 0 when the cursor did
// not move (up: 0 only on row 0).
int MoveCursorDownRow(Document* doc);
int MoveCursorUpRow(Document* doc);
// One character right or left without acceleration; 1 when the cursor moved.
int MoveRightOne(Document* doc);
int MoveLeftOne(Document* doc);

// The selection hooks.
void ApplyShiftSelection(Document* doc);
void StartShiftSelection(Document* doc);
void EndShiftSelection(Document* doc);
void EnterLineSelection(Document* doc);
// Before a vertical move or a scroll: the cursor aims at the remembered
// column again, not at where a shorter row left it.
void TakeWantedColumn(Document* doc);
void LeaveLineSelection(Document* doc);

// The hold state of the arrow keys (what the key pre-filter and the message
// loop call).
int KeyRepeatVerticalActive();
int KeyRepeatHorizontalActive();
void ClearKeyRepeatMode();
void StopKeyRepeat();
void SetKeyRepeatStartTime();
// Forgets any hold (a fresh start).
void ResetKeyHold();

// Pixel width of the first n bytes of a display row; the display column at
// pixel x (exact: the column before the character hit); the columns of a
// whole row.
int RowPrefixPixels(Document* doc, int32_t row, int n);
int PixelToColumn(Document* doc, int32_t row, int x, int exact);
int RowColumnCount(Document* doc, int32_t row);
