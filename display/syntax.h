// Syntax colouring of display rows by the document's text kind.
#pragma once

#include <cstdint>

#include "display/keywords.h"
#include "textstore/document.h"

// Colours count cells of a row beginning in startState (0, 0x10, 0x40).
void ColorLineSyntax(Document* doc, const char* text, uint8_t* attributes, int count, int language, int startState);
// Macro source; without a document every switch counts as on.
void ColorMacroSource(Document* doc, const char* text, uint8_t* attributes, int count);

// The print path: one whole line at a time, a block comment carried from
// one line to the next.  A null text or attribute buffer only resets the
// carried state.  text and copy/attributes: PRINT_LINE_BUFFER_SIZE bytes
// each; a longer length is cut to fit.
inline constexpr int PRINT_LINE_BUFFER_SIZE = MAX_LINE_LENGTH + 1;
void ColorLineForPrint(Document* doc, const char* text, uint8_t* attributes, int length, char* copy);
void ColorLineSyntaxFar(Document* doc, const char* text, uint8_t* attributes, int length, int language);
