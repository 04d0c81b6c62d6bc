// Jumps, jump history and go to line.
#pragma once

#include <cstdint>

#include "textstore/document.h"
#include "editing/services.h"

// Command handlers.
void MoveFileBottom(Document* doc);
void MoveFileTop(Document* doc);
void MoveLastJump(Document* doc);
void MoveLastJumpList(Document* doc);
void MoveLastModify(Document* doc);
void MoveLine(Document* doc);
void MoveLineX(Document* doc);
