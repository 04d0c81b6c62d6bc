// Heading and itemised-line recognition.
#pragma once

#include "textstore/document.h"
#include "textstore/rows.h"
#include "display/services.h"

// The kind of heading a whole line is: 0..9 a user heading string, 10 a
// numeric label, 11 a letter label, 12 a "第"/"§" form; -1 none.
int GetHeadingKind(Document* doc, const char* text, int length);
// Bytes of an itemised line's prefix (label, terminator and, with
// ArticleSpace, the blanks after it), at most the indent limit; -1 none.
int GetItemPrefixLength(Document* doc, const char* text, int length);
// The hanging indent of a row: 0 for the first row of a line.
int GetRowHangingIndent(Document* doc, const RowInfo* row);
