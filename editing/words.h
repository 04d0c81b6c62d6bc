// Word movement and word selection: the command handlers.
#pragma once

#include "textstore/document.h"
#include "win.h"

void MoveLeftWord(Document* doc);
void MoveRightWord(Document* doc);

// The word at a client point of a document's window ((-1, -1): the caret),
// at most 100 bytes, into word; nextWords (when given, 128 bytes) gets up to
// three words that follow it on the line.  extraChars are further word
// characters (null: every byte from '!' on).  1 when there is a word.
int WordAtPoint(HWND window, Document* doc, int x, int y, char* word, char* nextWords, const char* extraChars);
