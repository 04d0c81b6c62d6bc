// Word movement and word selection: the command handlers.
#pragma once

#include "textstore/document.h"

void MoveLeftWord(Document* doc);
void MoveRightWord(Document* doc);
