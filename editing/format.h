// Formatting commands: the command handlers and the rows they work on.
#pragma once

#include <cstdint>

#include "textstore/document.h"

void FormatCenter(Document* doc);
void FormatCr(Document* doc);
void FormatDelCr(Document* doc);
void FormatLeft(Document* doc);
void FormatQuotationMarks(Document* doc);
void FormatRight(Document* doc);

// The first display rows of the selection's first line and of the line
// after its last (a selection ending at byte 0 of a line leaves that line
// out), ending the selection; without one, of the cursor line and the next.
void FormatRowRange(Document* doc, int32_t* startRow, int32_t* endRow);
