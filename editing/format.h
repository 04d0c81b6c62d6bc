// Formatting commands: the command handlers.
#pragma once

#include "textstore/document.h"

void FormatCenter(Document* doc);
void FormatCr(Document* doc);
void FormatDelCr(Document* doc);
void FormatLeft(Document* doc);
void FormatQuotationMarks(Document* doc);
void FormatRight(Document* doc);
