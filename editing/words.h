// Word movement, word selection and the word at a point: the command
// handlers and the word services of the double click, the dictionary
// look-up and word registration.
#pragma once

#include <cstdint>

#include "textstore/document.h"
#include "win.h"

// The double-byte characters that end a word run: the full-width space
// first (word deletion uses all of them, word movement all but it).
inline constexpr int WORD_BREAK_COUNT = 11;
extern const uint16_t WordBreakChars[WORD_BREAK_COUNT];

void MoveLeftWord(Document* doc);
void MoveRightWord(Document* doc);

// Fills map (room for the line's length + 1 bytes) with the word class of
// each byte of the logical line that holds row; with marks the map becomes
// '#' at every word start, at 0 and at the line's end.
void ClassifyWordBytes(Document* doc, uint8_t* map, int32_t row, bool marks);
// Selects the word under the cursor (state 1); 0 when no scratch buffer was free.
int SelectWordAtCursor(Document* doc);
// The word under a window point (-1, -1: the caret) into word (100 bytes
// and the NUL) and up to three following words into nextWords (may be null,
// 130 bytes); extraChars: further word characters, or null.  1 when found.
int WordAtPoint(HWND window, Document* doc, int x, int y, char* word, char* nextWords, const char* extraChars);
