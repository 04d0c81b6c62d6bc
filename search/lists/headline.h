// Headline tests and the caption and bracket search commands.
#pragma once

#include <cstdint>

#include "textstore/document.h"

// 1 when the line is a headline for the document's Language.
int16_t IsHeadlineLine(Document* doc, const char* text, int16_t length);
// Leaves the "not found" status message of the document's Language.
void ReportHeadlineNotFound(Document* doc, int16_t downward);
