// Block conversions and indentation: the command handlers and the
// conversion of one piece of a line that the box walk also uses.
#pragma once

#include <cstdint>

#include "textstore/document.h"

void BlockIndent(Document* doc);
void BlockToCapital(Document* doc);
void BlockToHankaku(Document* doc);
void BlockToHiragana(Document* doc);
void BlockToKatakana(Document* doc);
void BlockToSmall(Document* doc);
void BlockToSpace(Document* doc);
void BlockToTab(Document* doc);
void BlockToZenHan(Document* doc);
void BlockToZenkaku(Document* doc);
void BlockUnindent(Document* doc);

// Converts the bytes [start, end) of a line (a copy of lineLength bytes;
// kind 10 only when start is 0) into buffer (room for 61,440 bytes) and
// replaces the differing middle in the document's line at row.  Kinds: 2
// small letters, 3 capitals, 4 full width, 5 half width, 6 hiragana, 7
// katakana, 10 blanks to tabs, 11 tabs to blanks.  False on a range error
// or a refused change.
bool ConvertLinePiece(Document* doc, int32_t row, int start, int end, const char* line, int lineLength, char* buffer,
                      int kind);
