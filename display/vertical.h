// Drawing calls of the painter that follow the writing direction: plain
// GDI calls in horizontal writing, mapped onto the window in vertical
// writing (rows become columns placed from the right edge).  The swap forms
// exchange x and y for drawing inside the turned glyph bitmaps.
#pragma once

#include "textstore/document.h"
#include "win.h"

void VMoveTo(Document* doc, HDC dc, int x, int y);
void VLineTo(Document* doc, HDC dc, int x, int y);
void VTextOut(Document* doc, HDC dc, int x, int y, const char* text, int n);
void VBitBlt(Document* doc, HDC dc, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop);
void VPatBlt(Document* doc, HDC dc, int x, int y, int w, int h, DWORD rop);
void VPatBltRow(Document* doc, HDC dc, int x, int y, int w, DWORD rop);
void VExtTextOut(Document* doc, HDC dc, int x, int y, const char* text, int n, const int* advances);
void VMoveToSwap(Document* doc, HDC dc, int x, int y);
void VLineToSwap(Document* doc, HDC dc, int x, int y);
void VPatBltSwap(Document* doc, HDC dc, int x, int y, int w, int h, DWORD rop);
void VBitBltSwap(Document* doc, HDC dc, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop);
HBITMAP VCreateCompatibleBitmap(Document* doc, HDC dc, int w, int h);
HBITMAP VCreateBitmap(Document* doc, int w, int h);
void MapRectForVertical(Document* doc, RECT* rect);
