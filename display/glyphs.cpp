// Builds the two glyph bitmaps of a document window in the current colours
// and cell size.  In vertical writing both bitmaps are built turned (width
// and height exchanged) so that the painter copies them without rotating.
#include "display/glyphs.h"

#include "display/colors.h"
#include "display/vertical.h"
#include "textstore/settings.h"

// Draws the line marks and tab arrows once, into two bitmaps that the document holds.
// BuildMarkGlyphs creates both, selects them in turn into one memory DC and has BuildMarkBitmap
// and BuildTabStrip fill each cell before drawing on it. Shapes are given in the coordinates of
// horizontal writing; the swapping helpers and the TateYoko branches exchange the axes. Building
// overwrites the two handles without deleting them, so bitmaps from an earlier build must first go
// through FreeMarkGlyphs.
[[maybe_unused]] static const char Version[] = "@(#)glyphs.cpp version=1";

int CellWidth(const Document* doc) { return doc->CharWidth + (doc->FixedPitch ? doc->xDotSpace : 0); }

namespace {

// Indexed by MarkGlyph, so the order must follow that enum: entry 4, the separator, takes
// CI_NUM_LINE.
constexpr int GlyphColor[MARK_GLYPH_COUNT] = {CI_RETURN,    CI_FOLD,       CI_PRETURN,    CI_RETURN_LF,
                                              CI_NUM_LINE,  CI_VERT_RULE,  CI_FRM_RETURN, CI_RETURN_CR};

// Selects a new pen for the length of a scope. The destructor puts the old pen back first;
// SelectObject then returns ours, no longer in use, to be deleted. The DC must outlive the object.
struct Pen {
    HDC Dc;
    HGDIOBJ Old;
    Pen(HDC dc, COLORREF c) : Dc(dc), Old(SelectObject(dc, CreatePen(PS_SOLID, 1, c))) {}
    ~Pen() { DeleteObject(SelectObject(Dc, Old)); }
};

void FillCell(HDC dc, int x, int y, int w, int h, COLORREF c)
{
    HBRUSH brush = CreateSolidBrush(c);
    HGDIOBJ old = SelectObject(dc, brush);
    PatBlt(dc, x, y, w, h, PATCOPY);
    SelectObject(dc, old);
    DeleteObject(brush);
}

// A line in layout coordinates of the glyph cell, turned in vertical writing.
void Line(Document* doc, HDC dc, int x0, int y0, int x1, int y1)
{
    VMoveToSwap(doc, dc, x0, y0);
    VLineToSwap(doc, dc, x1, y1);
}

void DrawReturnArrow(Document* doc, HDC dc, int x0, int y0, int form)
{
    int r = doc->CharWidth, p = r / 2, s = doc->CharHeight;
    // Rounded down to even. With a width of 14, p is 7 and d is 6: the shaft stands at 6 and the
    // full-size barbs start at 1 and 11, equally far from it.
    int d = p & ~1;
    if (doc->TateYoko) {
        // Points left, towards the next column; (x, y) of the turned bitmap.
        int t = s / 5 < 1 ? 1 : s / 5;
        int fy = x0;  // the glyph's offset along the bitmap's height
        int fx = form;
        // With a height of 20, t is 4: the shaft runs from column 3 to 15, as LineTo leaves out
        // its end point. The minimum of 1 for t keeps the tip inside the cell when the height is
        // below 5.
        MoveToEx(dc, fx + t - 1, fy + d, nullptr);
        LineTo(dc, fx + s - t, fy + d);
        MoveToEx(dc, fx + s / 2, fy + 1, nullptr);
        LineTo(dc, fx + t - 1, fy + d);
        MoveToEx(dc, fx + s / 2, fy + 2 * d - 1, nullptr);
        LineTo(dc, fx + t - 1, fy + d);
        return;
    }
    if (CommonSettings.SmallReturn) {
        int bottom = y0 + s - s / 5;
        Line(doc, dc, x0 + d, y0 + s / 3, x0 + d, bottom);
        Line(doc, dc, x0 + d, bottom, x0 + r / 5, y0 + 2 * s / 3);
        Line(doc, dc, x0 + d, bottom, x0 + 2 * d - r / 5, y0 + 2 * s / 3);
        return;
    }
    int bottom = y0 + s - s / 5;
    Line(doc, dc, x0 + d, y0 + s / 5, x0 + d, bottom);
    Line(doc, dc, x0 + d, bottom, x0 + 1, y0 + s / 2);
    Line(doc, dc, x0 + d, bottom, x0 + 2 * d - 1, y0 + s / 2);
}

void DrawGlyph(Document* doc, HDC dc, int glyph, int x0, int y0, int form, COLORREF fore)
{
    int r = doc->CharWidth, p = r / 2, s = doc->CharHeight, mid = s / 2;
    if (glyph == GLYPH_VERT_RULE) {
        if (doc->TateYoko) {
            int first = form + 2;
            for (int off = 2; off < s - 1; off += 2) SetPixel(dc, form + off, x0, fore);
            SetPixel(dc, first, x0 + 2, fore);
        } else {
            int lowest = y0 + s - 2;
            // A dotted line from the bottom up: a height of 16 gives dots at 14, 12 and so on to
            // 2, with a foot beside the lowest. In the turned bitmap the foot sits at the smallest
            // offset instead, as the return arrow's tip does.
            for (int y = lowest; y > y0; y -= 2) SetPixel(dc, x0, y, fore);
            SetPixel(dc, x0 + 2, lowest, fore);
        }
        return;
    }
    Pen pen(dc, fore);
    switch (glyph) {
    case GLYPH_FOLD:
        VMoveToSwap(doc, dc, x0 + p + 1, y0 + mid - p);
        VLineToSwap(doc, dc, x0 + 1, y0 + mid);
        VLineToSwap(doc, dc, x0 + p + 2, y0 + mid + p + 1);
        break;
    case GLYPH_PRETURN:
        Line(doc, dc, x0 + r - 1, y0 + mid, x0 + 1, y0 + mid);
        Line(doc, dc, x0 + 1, y0 + mid, x0 + p + 1, y0 + mid + p);
        Line(doc, dc, x0 + 1, y0 + mid, x0 + p + 1, y0 + mid - p);
        break;
    case GLYPH_SEPARATOR:
        Line(doc, dc, x0 + p, y0, x0 + p, y0 + s);
        break;
    default:
        // The four return marks share this arrow and differ in colour only.
        DrawReturnArrow(doc, dc, x0, y0, form);
        break;
    }
}

void BuildMarkBitmap(Document* doc, HDC dc)
{
    int cw = CellWidth(doc), s = doc->CharHeight;
    COLORREF back = CurrentColors[CI_TEXT_BACK];
    for (int form = 0; form < 2; ++form) {
        for (int g = 0; g < MARK_GLYPH_COUNT; ++g) {
            COLORREF color = CurrentColors[GlyphColor[g]];
            // The second half holds the selected form, with mark and ground colours exchanged. The
            // vertical rule looks the same in both halves.
            bool selected = form == 1 && g != GLYPH_VERT_RULE;
            int x0 = g * cw, y0 = form * s;
            if (doc->TateYoko)
                FillCell(dc, y0, x0, s, cw, selected ? color : back);
            else
                FillCell(dc, x0, y0, cw, s, selected ? color : back);
            DrawGlyph(doc, dc, g, x0, y0, y0, selected ? back : color);
        }
    }
}

void BuildTabStrip(Document* doc, HDC dc, bool colour)
{
    int cw = CellWidth(doc), s = doc->CharHeight, r = doc->CharWidth, p = r / 2, mid = s / 2;
    // Without colour the strip is black on white, which GDI turns into the text and background
    // colours when it copies a monochrome bitmap to a colour device.
    COLORREF tab = colour ? CurrentColors[CI_TAB] : RGB(0, 0, 0);
    COLORREF back = colour ? CurrentColors[CI_TEXT_BACK] : RGB(255, 255, 255);
    // Rows 0 and 1 are the normal and selected forms for tabs of eight, rows 2 and 3 the same for
    // tabs of four. Each is first drawn as an arrow cell and seven cells with a short dash.
    for (int row = 0; row < 4; ++row) {
        bool selected = row & 1;
        COLORREF fore = selected ? back : tab, ground = selected ? tab : back;
        int y0 = row * s;
        if (doc->TateYoko)
            FillCell(dc, y0, 0, s, 8 * cw, ground);
        else
            FillCell(dc, 0, y0, 8 * cw, s, ground);
        Pen pen(dc, fore);
        Line(doc, dc, 1, y0 + mid, r - 1, y0 + mid);
        Line(doc, dc, r - 1, y0 + mid, r - p - 1, y0 + mid + p);
        Line(doc, dc, r - 1, y0 + mid, r - p - 1, y0 + mid - p);
        for (int k = 1; k < 8; ++k) Line(doc, dc, k * cw + p, y0 + mid, k * cw + p + 2, y0 + mid);
    }
    // Tab-4 rows carry an arrow every four cells.
    VBitBltSwap(doc, dc, 4 * cw, 2 * s, 4 * cw, 2 * s, dc, 0, 2 * s, SRCCOPY);
    // Repeats the finished first eight cells over the rest of the strip, so it must follow the
    // copy that completes the tab-4 rows.
    for (int k = 1; k < TAB_STRIP_CELLS / 8; ++k) VBitBltSwap(doc, dc, k * 8 * cw, 0, 8 * cw, 4 * s, dc, 0, 0, SRCCOPY);
}

}  // namespace

void BuildMarkGlyphs(Document* doc, HDC dc)
{
    int cw = CellWidth(doc), s = doc->CharHeight;
    if (cw <= 0 || s <= 0) return;
    HDC mem = CreateCompatibleDC(dc);
    // Made compatible with the window's DC, not with mem: a new memory DC holds a monochrome
    // bitmap, and the marks would lose their colours.
    doc->MarkGlyphs = VCreateCompatibleBitmap(doc, dc, MARK_GLYPH_COUNT * cw, 2 * s);
    HGDIOBJ old = SelectObject(mem, doc->MarkGlyphs);
    BuildMarkBitmap(doc, mem);
    bool colour = UseColorBitmap == 1;
    doc->TabGlyphs = colour ? VCreateCompatibleBitmap(doc, dc, TAB_STRIP_CELLS * cw, 4 * s)
                            : VCreateBitmap(doc, TAB_STRIP_CELLS * cw, 4 * s);
    SelectObject(mem, doc->TabGlyphs);
    BuildTabStrip(doc, mem, colour);
    // Takes TabGlyphs out of mem, since a bitmap can be selected into only one DC at a time.
    // MarkGlyphs was released when TabGlyphs replaced it.
    SelectObject(mem, old);
    DeleteDC(mem);
}

void FreeMarkGlyphs(Document* doc)
{
    if (doc->MarkGlyphs) DeleteObject(doc->MarkGlyphs);
    if (doc->TabGlyphs) DeleteObject(doc->TabGlyphs);
    // Cleared so that a second call deletes nothing.
    doc->MarkGlyphs = doc->TabGlyphs = 0;
}
