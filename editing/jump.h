// Jumps, jump history and go to line.
#pragma once

#include <cstdint>

#include "textstore/document.h"

int32_t GotoRow(Document* doc, int32_t row, uint16_t flags);
int32_t GotoLineColumn(Document* doc, int32_t line, int column, uint16_t flags);

// Command handlers.
void MoveFileBottom(Document* doc);
void MoveFileTop(Document* doc);
void MoveLastJump(Document* doc);
void MoveLastJumpList(Document* doc);
void MoveLastModify(Document* doc);
void MoveLine(Document* doc);
void MoveLineX(Document* doc);
