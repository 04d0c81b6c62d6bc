// Heading and itemised-line recognition.
#pragma once

#include "textstore/document.h"
#include "textstore/rows.h"

int GetLineHangingIndent(Document* doc, const char* text, int length);
int GetRowHangingIndent(Document* doc, const RowInfo* row);
int GetHeadingKind(Document* doc, const char* text, int length);
