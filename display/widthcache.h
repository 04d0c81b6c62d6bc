// The measuring DC and the character-width caches of proportional fonts.
#pragma once

#include <cstdint>

#include "textstore/document.h"
#include "win.h"
#include "display/services.h"

inline constexpr int WIDTH_CACHE_ENTRIES = 16640;

// A document's cache: one byte per entry, the low 8 bits of a width (screen
// fonts stay well below 256 pixels); 0 in a double-byte entry = not measured.
struct WidthCacheTable {
    uint8_t Width[WIDTH_CACHE_ENTRIES];
};
static_assert(sizeof(WidthCacheTable) == 16640);

// The cache entry of a double-byte code, or -1 when it has none.
int WidthCacheIndex(unsigned code);

int CreateMeasureDC();
void DeleteMeasureDC();
HDC MeasureDC();
void RestoreMeasureFont();
void BuildWidthCache(Document* doc);
void FreeWidthCache(Document* doc);

// The print pass's cache, kept for one print DC and font.
void BeginWidthCache(HDC dc, HFONT font);
void EndWidthCache();
// The print pass's own document record, whose MeasureUncached field
// (1 = measure on the print DC directly) this module reads.
void SetPrintMeasureDocument(Document* doc);
