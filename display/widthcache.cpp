// Measuring text of proportional documents: a memory DC holding the
// document's font, and per-font caches of character widths so that a run
// is summed from a table instead of measured.  Screen caches keep 8-bit
// entries; the print cache keeps 16-bit ones because printer fonts are
// often wider than 255 device pixels.
#include "display/widthcache.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "common/wstr.h"
#include "textstore/errorlog.h"
#include "textstore/scratch.h"

[[maybe_unused]] static const char Version[] = "@(#)widthcache.cpp version=1";

static HDC MeasureDc;
static HGDIOBJ MeasureDcFont;  // the DC's own font, put back by RestoreMeasureFont
static bool MeasureFontSelected;

static HDC PrintDc;
static HGDIOBJ PrintOldFont;
static uint16_t* PrintCache;  // WIDTH_CACHE_ENTRIES entries
static Document* PrintDocument;

int WidthCacheIndex(unsigned code)
{
    unsigned index = code < 0xE000 ? code - 0x8140 + 256 : code - 0xC140 + 256;
    index &= 0xFFFF;
    return index < unsigned(WIDTH_CACHE_ENTRIES) && index >= 256 ? int(index) : -1;
}

static int MeasureOn(HDC dc, const char* text, int count)
{
    SIZE size{};
    if (!GetTextExtentPoint(dc, text, count, &size)) {
        LOG_ERROR("%x", unsigned(dc));
        return 10;
    }
    return size.cx;
}

// The character a single-byte entry is measured as.
static char SingleByteStandIn(int b)
{
    if (b < 0x20) return char(b + 0x40);
    if (IsLeadByte(uint8_t(b))) return 'x';
    return char(b);
}

template <typename Entry>
static void MeasureSingleBytes(HDC dc, Entry* cache, Entry mask)
{
    for (int b = 0; b < 256; ++b) {
        char c = SingleByteStandIn(b);
        cache[b] = Entry(MeasureOn(dc, &c, 1) & mask);
    }
}

// Sum of a run's widths from a cache, measuring double-byte characters on
// first use.  mask is what an entry can hold.  A lead byte or escape that
// ends the run has no second byte in it and counts as a single byte.
template <typename Entry>
static int CachedTextWidth(Entry* cache, Entry mask, HDC dc, const char* text, int count)
{
    static const char Hex[] = "0123456789ABCDEF";
    int width = 0;
    for (int i = 0; i < count;) {
        uint8_t b = uint8_t(text[i]);
        if (IsLeadByte(b) && i + 1 < count) {
            unsigned code = unsigned(b) << 8 | uint8_t(text[i + 1]);
            int index = WidthCacheIndex(code);
            if (index < 0) {
                width += MeasureOn(dc, text + i, 2);
            } else {
                if (cache[index] == 0) cache[index] = Entry(MeasureOn(dc, text + i, 2) & mask);
                width += cache[index];
            }
            i += 2;
        } else if (b == 0xFF && DoubleByteMode() && i + 1 < count) {
            uint8_t raw = uint8_t(text[i + 1]);
            width += cache[uint8_t(Hex[raw >> 4])] + cache[uint8_t(Hex[raw & 15])];
            i += 2;
        } else {
            width += cache[b];
            ++i;
        }
    }
    return width;
}

int CreateMeasureDC()
{
    if (MeasureDc) return 1;
    MeasureDc = CreateCompatibleDC(0);
    if (!MeasureDc) {
        LOG_ERROR0();
        return 0;
    }
    MeasureDcFont = SelectObject(MeasureDc, GetStockObject(SYSTEM_FIXED_FONT));
    return 1;
}

void DeleteMeasureDC()
{
    if (!MeasureDc) return;
    RestoreMeasureFont();
    DeleteDC(MeasureDc);
    MeasureDc = 0;
}

HDC MeasureDC()
{
    CreateMeasureDC();
    return MeasureDc;
}

void SelectMeasureFont(Document* doc)
{
    if (!doc || doc->FixedPitch || !CreateMeasureDC()) return;
    HGDIOBJ old = SelectObject(MeasureDc, doc->ScreenFont ? doc->ScreenFont : GetStockObject(SYSTEM_FIXED_FONT));
    if (!MeasureFontSelected) MeasureDcFont = old;
    MeasureFontSelected = true;
}

void RestoreMeasureFont()
{
    if (!MeasureFontSelected) return;
    SelectObject(MeasureDc, MeasureDcFont);
    MeasureFontSelected = false;
}

void FreeWidthCache(Document* doc)
{
    if (doc->WidthCache) FreeZeroed(doc->WidthCache);
    doc->WidthCache = nullptr;
}

void BuildWidthCache(Document* doc)
{
    FreeWidthCache(doc);
    if (doc->FixedPitch) return;
    auto* cache = static_cast<WidthCacheTable*>(AllocZeroed(sizeof(WidthCacheTable)));
    if (!cache) return;
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, doc->ScreenFont ? doc->ScreenFont : GetStockObject(SYSTEM_FIXED_FONT));
    MeasureSingleBytes<uint8_t>(dc, cache->Width, 0xFF);
    SelectObject(dc, old);
    DeleteDC(dc);
    uint8_t widest = 0;
    for (int c = '0'; c <= '9'; ++c)
        if (cache->Width[c] > widest) widest = cache->Width[c];
    doc->DigitWidth = widest;
    doc->WidthCache = cache;
}

void BeginWidthCache(HDC dc, HFONT font)
{
    if (PrintDc) {
        LOG_ERROR("%x", unsigned(PrintDc));
        EndWidthCache();
    }
    PrintDc = dc;
    PrintOldFont = SelectObject(dc, font);
    PrintCache = new (std::nothrow) uint16_t[WIDTH_CACHE_ENTRIES]();
    if (PrintCache) MeasureSingleBytes<uint16_t>(dc, PrintCache, 0xFFFF);
}

void EndWidthCache()
{
    if (!PrintDc) return;
    SelectObject(PrintDc, PrintOldFont);
    delete[] PrintCache;
    PrintCache = nullptr;
    PrintDc = 0;
}

void SetPrintMeasureDocument(Document* doc) { PrintDocument = doc; }

int GetTextPixelWidth(Document* doc, const char* text, int count)
{
    if (count <= 0) return 0;
    if (doc && doc->FixedPitch) {
        LOG_ERROR0();
        return 10;
    }
    if (PrintDc) {
        // MeasureUncached shares its slot with LastInsertedRows in the print record.
        bool uncached = doc && doc == PrintDocument && doc->LastInsertedRows == 1;
        if (!PrintCache || uncached) return MeasureOn(PrintDc, text, count);
        return CachedTextWidth<uint16_t>(PrintCache, 0xFFFF, PrintDc, text, count);
    }
    if (!doc) {
        LOG_ERROR0();
        return 10;
    }
    if (!CreateMeasureDC()) return 10;
    if (!doc->WidthCache) return MeasureOn(MeasureDc, text, count);
    return CachedTextWidth<uint8_t>(doc->WidthCache->Width, 0xFF, MeasureDc, text, count);
}
