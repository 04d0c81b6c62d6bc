// Heading and itemised-line recognition.
#pragma once

#include "textstore/document.h"
#include "textstore/rows.h"
#include "display/services.h"

int GetRowHangingIndent(Document* doc, const RowInfo* row);
int GetHeadingKind(Document* doc, const char* text, int length);
