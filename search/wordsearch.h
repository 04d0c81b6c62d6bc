// Word and bracket search.
#pragma once

#include <cstdint>

#include "textstore/document.h"

// The word at the cursor into buffer (size bytes with the NUL); count gets
// the word's bytes up to and including the cursor's.  Kind 0 needs the
// cursor on the word; kinds 1 and 2 also take the position just after it.
// 0 after a pending status message.
int16_t GetWordAtCursor(Document* doc, int16_t* count, char* buffer, int16_t size, int16_t kind);
// 1 when the partner was found and the cursor moved to it.
int16_t FindClosingBracket(Document* doc, uint8_t closing, uint8_t opening);
int16_t FindOpeningBracket(Document* doc, uint8_t opening, uint8_t closing);
