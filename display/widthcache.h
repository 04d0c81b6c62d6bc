// Fonts and the character-width cache of proportional documents.
#pragma once

#include "textstore/document.h"

void SelectMeasureFont(Document* doc);
int GetTextPixelWidth(Document* doc, const char* text, int count);
