// Mark glyphs of a document window: the line-end, wrap, separator and rule
// marks (MarkGlyphs) and the tab strip (TabGlyphs), drawn once per font and
// colour scheme and copied cell by cell while painting.
#pragma once

#include "textstore/document.h"
#include "win.h"

enum MarkGlyph : int {
    GLYPH_RETURN = 0, GLYPH_FOLD = 1, GLYPH_PRETURN = 2, GLYPH_RETURN_LF = 3,
    GLYPH_SEPARATOR = 4, GLYPH_VERT_RULE = 5, GLYPH_FRM_RETURN = 6, GLYPH_RETURN_CR = 7,
    MARK_GLYPH_COUNT = 8
};
inline constexpr int TAB_STRIP_CELLS = 64;

// Cell width of a document: the character width plus the dot spacing of a
// fixed-pitch font.
int CellWidth(const Document* doc);

void BuildMarkGlyphs(Document* doc, HDC dc);
void FreeMarkGlyphs(Document* doc);
