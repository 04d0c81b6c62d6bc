// Cursor movement: the command handlers.
#pragma once

#include "textstore/document.h"

void MoveBeginningLine(Document* doc);
void MoveDownChar(Document* doc);
void MoveEndLine(Document* doc);
void MoveLeftChar(Document* doc);
void MoveLeftLine(Document* doc);
void MoveRightChar(Document* doc);
void MoveRightLine(Document* doc);
void MoveUpChar(Document* doc);

// One display row down (up) with the margin scroll; 0 when the cursor did
// not move.
int MoveCursorDownRow(Document* doc);
int MoveCursorUpRow(Document* doc);

// The hold state of the arrow keys (what the key pre-filter and the message
// loop call).
int KeyRepeatVerticalActive();
int KeyRepeatHorizontalActive();
void ClearKeyRepeatMode();
void StopKeyRepeat();
void SetKeyRepeatStartTime();
