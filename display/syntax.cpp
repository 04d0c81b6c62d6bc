// Syntax colouring of display rows.
#include "display/syntax.h"

[[maybe_unused]] static const char Version[] = "@(#)syntax.cpp version=1";

// Stand-in: colours no strings, comments, keywords or URLs yet.
void ColorLineSyntax(Document*, const char*, uint8_t*, int, int, int) {}

// Stand-in: colours no macro source yet.
void ColorMacroSource(Document*, const char*, uint8_t*, int) {}

// Stand-in: reads no keyword files and builds no macro keyword table yet.
void LoadKeywordFiles() {}
void FreeKeywordFiles() {}
void FreeMacroKeywords() {}
