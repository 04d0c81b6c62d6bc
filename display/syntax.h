// Syntax colouring of display rows by the document's text kind.
#pragma once

#include <cstdint>

#include "textstore/document.h"

void ColorLineSyntax(Document* doc, const char* text, uint8_t* attributes, int count, int language, int startState);
void ColorMacroSource(Document* doc, const char* text, uint8_t* attributes, int count);

// The keyword files of the three keyword settings (start-up) and the
// keyword table of macro source; freed at exit.
void LoadKeywordFiles();
void FreeKeywordFiles();
void FreeMacroKeywords();
