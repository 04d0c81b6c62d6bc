// Line breaks and special characters: the command handlers.
#pragma once

#include <cstdint>

#include "textstore/document.h"

// A line break of line-end kind `kind` at the cursor, with the mode's
// auto-indent when autoIndent is set; 1 when the key was handled.
int InsertLineBreak(Document* doc, uint16_t kind, bool autoIndent);
// Types control code 0..31: 10 and 13 break the line, the rest go in as one byte.
void InsertControlCode(Document* doc, int code);

void CharChangeAlpha(Document* doc);
void CharChangeJisToSjis(Document* doc);
void CharControl(Document* doc);
void CharDate(Document* doc);
void CharFormFeed(Document* doc);
void CharLine(Document* doc);
void CharMerge(Document* doc);
void CharPReturn(Document* doc);
void CharReturn(Document* doc);
void CharReturn2(Document* doc);
void CharSplit(Document* doc);
void CharTab(Document* doc);
void CharTime(Document* doc);
