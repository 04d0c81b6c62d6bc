// Coordinate wrappers of vertical writing.  E is the window's client
// width (VerticalExtent): layout (x, y) lands on the window at (E - y, x).
#include "display/vertical.h"

#include "textstore/settings.h"

// With TateYoko set, the wrappers turn layout coordinates by a quarter, swapping widths with
// heights and measuring rows from the right edge; otherwise they hand their arguments to GDI as
// they are. A block also needs its row height taken off, because its layout top becomes its right
// edge. The swap forms leave out the extent, and MapRectForVertical goes the other way, from
// window to layout.
[[maybe_unused]] static const char Version[] = "@(#)vertical.cpp version=1";

static int Extent(const Document* doc) { return doc->VerticalExtent; }

void VMoveTo(Document* doc, HDC dc, int x, int y)
{
    if (doc->TateYoko)
        MoveToEx(dc, Extent(doc) - y, x, nullptr);
    else
        MoveToEx(dc, x, y, nullptr);
}

void VLineTo(Document* doc, HDC dc, int x, int y)
{
    if (doc->TateYoko)
        LineTo(dc, Extent(doc) - y, x);
    else
        LineTo(dc, x, y);
}

void VTextOut(Document* doc, HDC dc, int x, int y, const char* text, int n)
{
    if (doc->TateYoko)
        TextOut(dc, Extent(doc) - y, x, text, n);
    else
        TextOut(dc, x, y, text, n);
}

void VBitBlt(Document* doc, HDC dc, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop)
{
    // With an extent of 800, CharHeight 20 and y = 40, the left edge is 740, and the right edge
    // 760 when h is 20. Source coordinates are swapped but not mirrored, which suits a source
    // drawn with the swap forms.
    if (doc->TateYoko)
        BitBlt(dc, Extent(doc) - doc->CharHeight - y, x, h, w, src, sy, sx, rop);
    else
        BitBlt(dc, x, y, w, h, src, sx, sy, rop);
}

void VPatBlt(Document* doc, HDC dc, int x, int y, int w, int h, DWORD rop)
{
    if (doc->TateYoko)
        PatBlt(dc, Extent(doc) - y - doc->CharHeight, x, h, w, rop);
    else
        PatBlt(dc, x, y, w, h, rop);
}

void VPatBltRow(Document* doc, HDC dc, int x, int y, int w, DWORD rop)
{
    // RowPitch is both offset and thickness, so the strip ends exactly at E - y.
    if (doc->TateYoko)
        PatBlt(dc, Extent(doc) - y - doc->RowPitch, x, doc->RowPitch, w, rop);
    else
        PatBlt(dc, x, y, w, doc->RowPitch, rop);
}

void VExtTextOut(Document* doc, HDC dc, int x, int y, const char* text, int n, const int* advances)
{
    if (CommonSettings.TextOutNoR) {
        ExtTextOut(dc, x, y, 0, nullptr, text, UINT(n), advances);
        return;
    }
    // The box length comes from the cell width, not from advances: 5 bytes at CharWidth 8 and
    // xDotSpace 1 make 45 pixels.
    int length = n * (doc->CharWidth + doc->xDotSpace);
    RECT box;
    if (doc->TateYoko)
        box = {Extent(doc) - y - doc->CharHeight, x, Extent(doc) - y, x + length};
    else
        box = {x, y, x + length, y + doc->CharHeight};
    ExtTextOut(dc, x, y, ETO_OPAQUE, &box, text, UINT(n), advances);
}

void VMoveToSwap(Document* doc, HDC dc, int x, int y)
{
    if (doc->TateYoko)
        MoveToEx(dc, y, x, nullptr);
    else
        MoveToEx(dc, x, y, nullptr);
}

void VLineToSwap(Document* doc, HDC dc, int x, int y)
{
    if (doc->TateYoko)
        LineTo(dc, y, x);
    else
        LineTo(dc, x, y);
}

void VPatBltSwap(Document* doc, HDC dc, int x, int y, int w, int h, DWORD rop)
{
    if (doc->TateYoko)
        PatBlt(dc, y, x, h, w, rop);
    else
        PatBlt(dc, x, y, w, h, rop);
}

void VBitBltSwap(Document* doc, HDC dc, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop)
{
    if (doc->TateYoko)
        BitBlt(dc, y, x, h, w, src, sy, sx, rop);
    else
        BitBlt(dc, x, y, w, h, src, sx, sy, rop);
}

HBITMAP VCreateCompatibleBitmap(Document* doc, HDC dc, int w, int h)
{
    // A 100 by 20 layout cell becomes 20 by 100, the shape the swap forms draw into.
    return doc->TateYoko ? CreateCompatibleBitmap(dc, h, w) : CreateCompatibleBitmap(dc, w, h);
}

HBITMAP VCreateBitmap(Document* doc, int w, int h)
{
    return doc->TateYoko ? CreateBitmap(h, w, 1, 1, nullptr) : CreateBitmap(w, h, 1, 1, nullptr);
}

void MapRectForVertical(Document* doc, RECT* rect)
{
    if (!doc->TateYoko) return;
    int e = Extent(doc);
    // With an extent of 800, window {700, 10, 720, 50} gives {10, 80, 50, 100}; the old right edge
    // becomes the top, so top stays the smaller value.
    RECT r = *rect;
    *rect = {r.top, e - r.right, r.bottom, e - r.left};
}
