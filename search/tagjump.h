// Tag jumps: the command handlers.
#pragma once

#include "textstore/document.h"

void TagJump(Document* doc);
void TagJumpBack(Document* doc);
void TagJumpBack1(Document* doc);
void TagJumpDirect(Document* doc);
void TagJumpMark(Document* doc);

// 1 when the tag-jump back stack has entries.
int CanTagJumpBack();

// Frees the tag-jump back stack at exit.
void FreeTagJumpBackStack();
