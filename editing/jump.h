// Jumps, jump history and go to line.
#pragma once

#include <cstdint>

#include "textstore/document.h"
#include "editing/services.h"

// Flags of GotoRow and GotoLineColumn (editing/services.h): 0x8000 no
// history entry or status message; 0x4000 (GotoLineColumn only) the line is
// a display row; 0x0010 keep the cursor's screen line; 0x0008 with 0x0001
// smooth for up to 10 rows; 0x0004 / 0x0002 only move the cursor when the
// row is in the window; 0x0001 smooth scrolling.  GotoLineColumn's column:
// 0 line start, 0x7FFF line end, negative keeps the column, else a byte
// offset in the logical line.
void PushJumpHistory(Document* doc, int32_t row);
void ShowJumpDistance(Document* doc, int32_t targetRow);
// "[+|-]digits" as pages, logical lines or display rows: the target row,
// -1 for text that is no number.  Huge numbers saturate.
int32_t ParseLineTarget(Document* doc, const char* text, int crLines, int pages);
// Replays a recorded "MoveLine C,120" line.
void MoveLineArgument(Document* doc, const char* line);

// Command handlers.
void MoveFileBottom(Document* doc);
void MoveFileTop(Document* doc);
void MoveLastJump(Document* doc);
void MoveLastJumpList(Document* doc);
void MoveLastModify(Document* doc);
void MoveLine(Document* doc);
void MoveLineX(Document* doc);
