// Where the window manager meets GDI: pixel surfaces and DCs of windows.
//
// A top-level window owns one Surface; its child windows draw into the same
// surface at their offset, clipped to what of them is visible.  GDI owns the
// Surface record and the rasteriser; the window manager owns windows, update
// regions and decides what a DC of a window may touch.
#pragma once

#include <cstdint>
#include "win/types.h"

namespace plat {

struct DrawLog;   // what was drawn on a surface while recording (plat/drawlog.h)

struct Surface {
    int width = 0;
    int height = 0;
    uint32_t* pixels = nullptr;   // 0x00RRGGBB, row after row, width pixels a row
    DrawLog* log = nullptr;       // non-null while a test records drawing
    RECT changed = {0, 0, 0, 0};  // pixels written since the screen last took them
};

// Adds pixels [left, right) x [top, bottom) to what changed on a surface.
// Every write into a surface's pixels says so here, so that only changed
// pixels are put on the screen.
inline void SurfaceChanged(Surface* s, int left, int top, int right, int bottom) {
    if (!s || left >= right || top >= bottom) return;
    RECT& c = s->changed;
    if (c.left >= c.right || c.top >= c.bottom) {
        c = RECT{left, top, right, bottom};
        return;
    }
    if (left < c.left) c.left = left;
    if (top < c.top) c.top = top;
    if (right > c.right) c.right = right;
    if (bottom > c.bottom) c.bottom = bottom;
}

// What changed since the last call, emptied.
inline RECT SurfaceTakeChanged(Surface* s) {
    RECT r = s->changed;
    s->changed = RECT{0, 0, 0, 0};
    return r;
}

Surface* SurfaceCreate(int width, int height);
void SurfaceResize(Surface* surface, int width, int height);   // keeps the overlap
void SurfaceDestroy(Surface* surface);

// A DC drawing into a window: coordinates are offset by origin (the window's
// client or window origin within the surface) and clipped to clip (surface
// coordinates; already the visible part of the window and its update area).
HDC GdiCreateWindowDC(HWND hwnd, Surface* surface, POINT origin, RECT clip);
void GdiDestroyWindowDC(HDC dc);
HWND GdiWindowOfDC(HDC dc);   // 0 for a DC that is not a window's

// Printer DCs, made by the printing layer: they draw into a page surface
// at the printer's resolution and answer device queries as that printer.
// record is the printing layer's own, kept for it.  DeleteDC frees only the
// DC; the page and the record stay the printing layer's.
HDC GdiCreatePrinterDC(Surface* page, int dpi, void* record);
void* GdiPrinterOfDC(HDC dc);                    // null for other DCs
void GdiSetPrinterPage(HDC dc, Surface* page);   // the next page to draw into

// Text on a printer DC is not put into the page's pixels: each glyph goes
// to the printing layer, which writes it into the document as text.  The
// glyph's pen origin is in page pixels; (ux, uy) is the direction of the
// glyph's x axis and (vx, vy) of its downward y axis (quarter turns only).
struct PrintedGlyph {
    const char* fontPath;
    int fontIndex;
    double emX, emY;          // the em in pixels along each axis
    bool bold, italic;
    unsigned glyphIndex;      // in the font file
    char32_t codePoint;       // what it stands for
    double x, y;
    int ux, uy, vx, vy;
    uint32_t colour;          // 0x00RRGGBB
};
// Each text call on a printer DC, before its glyphs (the layer runs the
// job's abort procedure there): true when the layer takes the glyphs; and
// each glyph.  Otherwise text is drawn into the page's pixels.
bool PrinterTextRun(void* record) __attribute__((weak));
void PrinterGlyph(void* record, const PrintedGlyph& glyph) __attribute__((weak));

// The size of the screen that device queries report (the backend's screen).
void GdiSetScreenSize(int width, int height);

// Asked of the window manager by GDI (ScrollDC, GetDCOrg and the like).
bool UserWindowDrawArea(HWND hwnd, bool client, Surface** surface, POINT* origin, RECT* visible);

// Asked of the window layer by DrawIcon: an icon's pixels (width x height
// colours 0x00RRGGBB, and an AND mask of one byte a pixel, nonzero where
// the screen shows through).  Until the layer answers, DrawIcon draws
// nothing and fails.
bool UserIconImage(HICON icon, int* width, int* height, const uint32_t** colour, const uint8_t** mask)
    __attribute__((weak));

}  // namespace plat
