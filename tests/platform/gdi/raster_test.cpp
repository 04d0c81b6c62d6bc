// The rasteriser on small memory surfaces: rectangles, lines and raster
// operations, PatBlt, blits with clipping, regions and mapping modes.
#include <gtest/gtest.h>
#include <string>
#include "win.h"
#include "platform/gdi/surface.h"

namespace {

// A memory DC on a w x h colour bitmap, white to begin with.
struct Canvas {
    HDC dc = 0;
    HBITMAP bitmap = 0;
    // The bitmap the new memory DC came with; it has to go back in before ours can be deleted.
    HGDIOBJ old = 0;
    int width, height;
    // The bitmap is made to match the screen, not the memory DC: a new memory DC holds a
    // monochrome bitmap, and one made to match it would be monochrome too. The screen DC is needed
    // just for these two calls. Whitening comes last, once the bitmap is selected, and the
    // expected pictures count on it.
    Canvas(int w, int h) : width(w), height(h) {
        HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
        dc = CreateCompatibleDC(screen);
        bitmap = CreateCompatibleBitmap(screen, w, h);
        DeleteDC(screen);
        old = SelectObject(dc, bitmap);
        PatBlt(dc, 0, 0, w, h, WHITENESS);
    }
    // The order matters: the bitmap is deselected first, because GDI does not delete an object
    // that is still selected into a DC.
    ~Canvas() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    // One character a pixel: '#' black, '.' white, '?' anything else.
    std::string Picture() const {
        // A row takes width + 1 characters with its newline, so pixel (x, y) is at y * (width + 1)
        // + x. Tests that index or cut the picture depend on this.
        std::string s;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                COLORREF c = GetPixel(dc, x, y);
                s += c == 0 ? '#' : c == RGB(255, 255, 255) ? '.' : '?';
            }
            s += '\n';
        }
        return s;
    }
};

// Builds the expected text in the form Picture gives, with a newline after the last row as well.
std::string Rows(std::initializer_list<const char*> rows) {
    std::string s;
    for (const char* r : rows) s += std::string(r) + "\n";
    return s;
}

// Left and top are painted, right and bottom are not: {1, 1, 4, 3} covers x 1 to 3 and y 1 to 2.
TEST(Raster, FillRectIsInclusiveExclusive) {
    Canvas c(6, 4);
    RECT r{1, 1, 4, 3};
    FillRect(c.dc, &r, (HBRUSH)GetStockObject(BLACK_BRUSH));
    EXPECT_EQ(c.Picture(), Rows({"......", ".###..", ".###..", "......"}));
    // Left equals right, so the rectangle has no width and must paint nothing, although it is one
    // row high.
    RECT empty{3, 3, 3, 4};
    FillRect(c.dc, &empty, (HBRUSH)GetStockObject(BLACK_BRUSH));
    EXPECT_EQ(GetPixel(c.dc, 3, 3), RGB(255, 255, 255));
}

TEST(Raster, RectangleWithPenAndWithNullPen) {
    Canvas c(6, 5);
    SelectObject(c.dc, GetStockObject(BLACK_PEN));
    SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
    // The bounds leave out right and bottom, so the outline runs along columns 0 and 4 and rows 0
    // and 3, with the white brush inside.
    Rectangle(c.dc, 0, 0, 5, 4);
    EXPECT_EQ(c.Picture(), Rows({"#####.", "#...#.", "#...#.", "#####.", "......"}));

    Canvas n(6, 5);
    SelectObject(n.dc, GetStockObject(NULL_PEN));
    SelectObject(n.dc, GetStockObject(BLACK_BRUSH));
    Rectangle(n.dc, 0, 0, 5, 4);   // one pixel smaller without a pen
    EXPECT_EQ(n.Picture(), Rows({"####..", "####..", "####..", "......", "......"}));
}

// The pixel left out is the last in drawing direction, not the rightmost or lowest: going from (4,
// 3) to (0, 3) it is x = 0 that stays white. Joined lines thus do not draw their shared point
// twice, which matters for pens that invert.
TEST(Raster, LinesLeaveOutTheirLastPixel) {
    struct Case {
        POINT from, to;
        std::string picture;
    } cases[] = {
        {{0, 1}, {4, 1}, Rows({".....", "####.", ".....", "....."})},
        {{1, 0}, {1, 3}, Rows({".#...", ".#...", ".#...", "....."})},
        {{0, 0}, {3, 3}, Rows({"#....", ".#...", "..#..", "....."})},
        {{4, 3}, {0, 3}, Rows({".....", ".....", ".....", ".####"})},
    };
    for (const Case& k : cases) {
        Canvas c(5, 4);
        MoveTo(c.dc, k.from.x, k.from.y);
        LineTo(c.dc, k.to.x, k.to.y);
        EXPECT_EQ(c.Picture(), k.picture) << k.from.x << "," << k.from.y << " -> " << k.to.x << "," << k.to.y;
        // The current position still moves to the stated end point, undrawn as it is, so that the
        // next LineTo starts there.
        POINT p{};
        GetCurrentPositionEx(c.dc, &p);
        EXPECT_EQ(p.x, k.to.x);
        EXPECT_EQ(p.y, k.to.y);
    }
}

TEST(Raster, NotAndXorPensUndoThemselves) {
    Canvas c(4, 2);
    RECT left{0, 0, 2, 2};
    FillRect(c.dc, &left, (HBRUSH)GetStockObject(BLACK_BRUSH));
    SetROP2(c.dc, R2_NOT);
    MoveTo(c.dc, 0, 0);
    // The end point x = 4 is off the canvas and would be left out anyway, so the line covers all
    // four pixels of the row.
    LineTo(c.dc, 4, 0);
    EXPECT_EQ(c.Picture(), Rows({"..##", "##.."}));
    MoveTo(c.dc, 0, 0);
    LineTo(c.dc, 4, 0);
    EXPECT_EQ(c.Picture(), Rows({"##..", "##.."}));
    // Row 1 has not been touched by the inverting lines and still reads black, black, white,
    // white.
    SetROP2(c.dc, R2_XORPEN);
    HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HGDIOBJ oldPen = SelectObject(c.dc, red);
    MoveTo(c.dc, 0, 1);
    LineTo(c.dc, 4, 1);
    EXPECT_EQ(GetPixel(c.dc, 0, 1), RGB(255, 0, 0));          // black ^ red
    EXPECT_EQ(GetPixel(c.dc, 3, 1), RGB(0, 255, 255));        // white ^ red
    MoveTo(c.dc, 0, 1);
    LineTo(c.dc, 4, 1);
    // Rows are 5 characters long with their newline, so this cuts out the second row, which the
    // second XOR line has put back.
    EXPECT_EQ(c.Picture().substr(5), "##..\n");
    SelectObject(c.dc, oldPen);
    DeleteObject(red);
}

TEST(Raster, PatBltOperations) {
    Canvas c(4, 1);
    RECT first{0, 0, 1, 1};
    FillRect(c.dc, &first, (HBRUSH)GetStockObject(BLACK_BRUSH));
    // The first two pixels go in as black and white and come out swapped; the other two lie
    // outside the width of 2.
    PatBlt(c.dc, 0, 0, 2, 1, DSTINVERT);
    EXPECT_EQ(c.Picture(), ".#..\n");   // black became white, white black
    SelectObject(c.dc, GetStockObject(BLACK_BRUSH));
    PatBlt(c.dc, 2, 0, 2, 1, PATCOPY);
    EXPECT_EQ(c.Picture(), ".###\n");
    SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
    // PATINVERT combines brush and destination by XOR, so a white brush flips all bits: .###
    // becomes #...
    PatBlt(c.dc, 0, 0, 4, 1, PATINVERT);   // white brush inverts
    EXPECT_EQ(c.Picture(), "#...\n");
    EXPECT_FALSE(PatBlt(c.dc, 0, 0, 1, 1, SRCCOPY));   // PatBlt has no source
}

// Follows one blit through two clip changes. The clip is x 1 to 2, y 1 to 4, less the pixel (2,
// 2); the blit covers x and y 0 to 2. What is left is (1, 1), (2, 1) and (1, 2).
TEST(Raster, BlitsRespectTheClip) {
    Canvas src(3, 3), dst(5, 5);
    SelectObject(src.dc, GetStockObject(BLACK_BRUSH));
    PatBlt(src.dc, 0, 0, 3, 3, PATCOPY);
    IntersectClipRect(dst.dc, 1, 1, 3, 5);
    ExcludeClipRect(dst.dc, 2, 2, 3, 3);
    BitBlt(dst.dc, 0, 0, 3, 3, src.dc, 0, 0, SRCCOPY);
    RECT box{};
    // With a pixel cut out the clip is no longer one rectangle, yet its bounding box keeps the old
    // left and right.
    EXPECT_EQ(GetClipBox(dst.dc, &box), COMPLEXREGION);
    EXPECT_EQ(box.left, 1);
    EXPECT_EQ(box.right, 3);
    // The clip is lifted before the picture is read, because in GDI GetPixel gives CLR_INVALID for
    // pixels outside it.
    SelectClipRgn(dst.dc, 0);
    EXPECT_EQ(dst.Picture(), Rows({".....", ".##..", ".#...", ".....", "....."}));
}

// Source and destination are the same row, one pixel apart. A plain copy from left to right would
// read pixels it had just written and smear the black from x = 0 along the row.
TEST(Raster, BlitOntoItselfWithOverlap) {
    Canvas c(5, 1);
    SetPixel(c.dc, 0, 0, 0);
    SetPixel(c.dc, 1, 0, RGB(255, 0, 0));
    BitBlt(c.dc, 1, 0, 4, 1, c.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(c.dc, 1, 0), 0u);
    EXPECT_EQ(GetPixel(c.dc, 2, 0), RGB(255, 0, 0));
}

TEST(Raster, MonochromeBitmapsUseTextAndBackColours) {
    Canvas c(4, 1);
    HDC mem = CreateCompatibleDC(c.dc);
    HBITMAP mono = CreateBitmap(4, 1, 1, 1, nullptr);
    HGDIOBJ old = SelectObject(mem, mono);
    // The bitmap was created without bits, so both halves are set explicitly before they are used.
    PatBlt(mem, 0, 0, 2, 1, WHITENESS);
    PatBlt(mem, 2, 0, 2, 1, BLACKNESS);
    // When one-bit pixels are copied to a colour surface, the two colours come from the
    // destination DC, so they are set on the canvas and not on the monochrome DC.
    SetTextColor(c.dc, RGB(0, 0, 255));
    SetBkColor(c.dc, RGB(0, 255, 0));
    BitBlt(c.dc, 0, 0, 4, 1, mem, 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(c.dc, 0, 0), RGB(0, 255, 0));   // white bits: background colour
    EXPECT_EQ(GetPixel(c.dc, 3, 0), RGB(0, 0, 255));   // black bits: text colour
    // A colour source turns into white where it has the source's
    // background colour, black elsewhere; a clipped copy keeps the rest.
    SetPixel(c.dc, 0, 0, RGB(10, 20, 30));
    SetPixel(c.dc, 2, 0, RGB(10, 20, 30));
    SetBkColor(c.dc, RGB(10, 20, 30));
    // All bits start black, so a pixel that the clipped copy leaves alone can be told from one
    // that it turns white.
    PatBlt(mem, 0, 0, 4, 1, BLACKNESS);
    HRGN clip = CreateRectRgn(1, 0, 4, 1);
    SelectClipRgn(mem, clip);
    // Pixels 0 and 2 of the source have the background colour. Pixel 0 is outside the clip and
    // stays black, 2 turns white, 1 and 3 turn black, which gives ##.# below.
    BitBlt(mem, 0, 0, 4, 1, c.dc, 0, 0, SRCCOPY);
    SelectClipRgn(mem, 0);
    DeleteObject(clip);
    SetTextColor(c.dc, 0);
    SetBkColor(c.dc, RGB(255, 255, 255));
    // The new canvas has the default black text and white background, so the bits come out as
    // black and white.
    Canvas back(4, 1);
    BitBlt(back.dc, 0, 0, 4, 1, mem, 0, 0, SRCCOPY);
    EXPECT_EQ(back.Picture(), "##.#\n");
    // A compatible bitmap of a mono memory DC is mono too.
    HBITMAP again = CreateCompatibleBitmap(mem, 2, 2);
    BITMAP bm{};
    GetObject(again, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    DeleteObject(again);
    SelectObject(mem, old);
    DeleteObject(mono);
    DeleteDC(mem);
}

TEST(Raster, StretchDoublesPixels) {
    Canvas src(2, 1), dst(4, 2);
    SetPixel(src.dc, 0, 0, 0);
    // Both directions are doubled: the one black source pixel becomes a block of 2 by 2.
    StretchBlt(dst.dc, 0, 0, 4, 2, src.dc, 0, 0, 2, 1, SRCCOPY);
    EXPECT_EQ(dst.Picture(), Rows({"##..", "##.."}));
}

// The source row is .#.. and two source pixels fall on one destination pixel. The default mode
// combines them by AND, so black beside white stays black and the line survives; COLORONCOLOR just
// drops pixels, and the black one is among them.
TEST(Raster, ShrinkingKeepsBlackOnWhiteByDefault) {
    Canvas src(4, 1), dst(2, 1);
    SetPixel(src.dc, 1, 0, 0);   // a thin black line in every other column
    StretchBlt(dst.dc, 0, 0, 2, 1, src.dc, 0, 0, 4, 1, SRCCOPY);
    EXPECT_EQ(dst.Picture(), "#.\n");
    SetStretchBltMode(dst.dc, COLORONCOLOR);   // dropped pixels do not count
    PatBlt(dst.dc, 0, 0, 2, 1, WHITENESS);
    StretchBlt(dst.dc, 0, 0, 2, 1, src.dc, 0, 0, 4, 1, SRCCOPY);
    EXPECT_EQ(dst.Picture(), "..\n");
}

TEST(Raster, HatchAndPatternBrushes) {
    Canvas c(8, 8);
    // One WORD holds one row, since CreateBitmap takes rows padded to 16 bits. The highest bit of
    // the low byte is the leftmost pixel: 0x55 is 01010101, so the row begins with a 0 bit.
    WORD bits[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
    HBITMAP pattern = CreateBitmap(8, 8, 1, 1, bits);
    HBRUSH brush = CreatePatternBrush(pattern);
    RECT all{0, 0, 8, 8};
    FillRect(c.dc, &all, brush);
    // 0 bits take the text colour (black), 1 bits the background (white).
    EXPECT_EQ(c.Picture().substr(0, 9), "#.#.#.#.\n");
    EXPECT_EQ(c.Picture().substr(9, 9), ".#.#.#.#\n");
    DeleteObject(brush);
    DeleteObject(pattern);

    HBRUSH hatch = CreateHatchBrush(HS_HORIZONTAL, 0);
    SetBkMode(c.dc, TRANSPARENT);
    PatBlt(c.dc, 0, 0, 8, 8, WHITENESS);
    FillRect(c.dc, &all, hatch);
    std::string p = c.Picture();
    // The hatch repeats every 8 pixels and has one horizontal line in a period, so an 8 by 8 area
    // holds 8 black pixels, whichever row the line falls on.
    EXPECT_EQ(std::count(p.begin(), p.end(), '#'), 8);
    DeleteObject(hatch);
}

// SaveDC stacks states. RestoreDC takes either a negative number, counted back from the newest
// state, or the level that SaveDC returned, and drops the states above it.
TEST(Raster, SaveAndRestoreDC) {
    Canvas c(2, 2);
    int saved = SaveDC(c.dc);
    SetTextColor(c.dc, RGB(1, 2, 3));
    IntersectClipRect(c.dc, 0, 0, 1, 1);
    SaveDC(c.dc);
    SetTextColor(c.dc, RGB(4, 5, 6));
    // Undoes the second colour; the 1 by 1 clip belongs to the state saved here and stays in
    // force.
    EXPECT_TRUE(RestoreDC(c.dc, -1));
    EXPECT_EQ(GetTextColor(c.dc), RGB(1, 2, 3));
    EXPECT_TRUE(RestoreDC(c.dc, saved));
    EXPECT_EQ(GetTextColor(c.dc), 0u);
    // The clip went back along with the colour, so the box is the whole 2-pixel width again.
    RECT box{};
    EXPECT_EQ(GetClipBox(c.dc, &box), SIMPLEREGION);
    EXPECT_EQ(box.right, 2);
    // The saved states are used up, so there is no level 5 to go back to.
    EXPECT_FALSE(RestoreDC(c.dc, 5));
}

TEST(Raster, MetricMappingModeFlipsY) {
    Canvas c(100, 100);
    SetMapMode(c.dc, MM_LOENGLISH);   // 0.01 inch, y up
    POINT p{100, -50};
    LPtoDP(c.dc, &p, 1);
    // 100 units are one inch, which is 96 pixels on this 96-dpi screen; -50 units are half an inch
    // downwards, so 48.
    EXPECT_EQ(p.x, 96);
    EXPECT_EQ(p.y, 48);
    SetMapMode(c.dc, MM_ANISOTROPIC);
    SetWindowExtEx(c.dc, 10, 10, nullptr);
    SetViewportExtEx(c.dc, 20, 40, nullptr);
    SetViewportOrgEx(c.dc, 5, 0, nullptr);
    POINT q{3, 1};
    LPtoDP(c.dc, &q, 1);
    // The extents give the scale and the origin is added after it: x = 3 * 20 / 10 + 5 = 11, y = 1
    // * 40 / 10 = 4. DPtoLP below goes back the same way.
    EXPECT_EQ(q.x, 11);
    EXPECT_EQ(q.y, 4);
    DPtoLP(c.dc, &q, 1);
    EXPECT_EQ(q.x, 3);
    EXPECT_EQ(q.y, 1);
}

TEST(Raster, RegionsCombine) {
    // CombineRgn writes into a region that exists already, so r is created empty as the place for
    // the results.
    HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(5, 5, 15, 15), r = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(CombineRgn(r, a, b, RGN_AND), SIMPLEREGION);
    RECT box{};
    GetRgnBox(r, &box);
    EXPECT_EQ(box.left, 5);
    EXPECT_EQ(box.right, 10);
    // The first square without its overlap is an L. (2, 9) is in it, since x is left of 5; (7, 7)
    // is in both squares and so taken away.
    EXPECT_EQ(CombineRgn(r, a, b, RGN_DIFF), COMPLEXREGION);
    EXPECT_TRUE(PtInRegion(r, 2, 9));
    EXPECT_FALSE(PtInRegion(r, 7, 7));
    EXPECT_EQ(CombineRgn(r, a, a, RGN_DIFF), NULLREGION);
    EXPECT_EQ(CombineRgn(r, a, b, RGN_OR), COMPLEXREGION);
    GetRgnBox(r, &box);
    EXPECT_EQ(box.right, 15);
    for (HRGN h : {a, b, r}) DeleteObject(h);
}

TEST(Raster, ObjectsAndDeviceCaps) {
    HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 96);
    EXPECT_EQ(GetDeviceCaps(screen, TECHNOLOGY), DT_RASDISPLAY);
    EXPECT_TRUE(GetDeviceCaps(screen, RASTERCAPS) & RC_BITBLT);
    EXPECT_EQ(GetStockObject(WHITE_BRUSH), GetStockObject(WHITE_BRUSH));
    // Deleting a stock object reports success but has no effect, so the next line must still find
    // a pen.
    EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN)));   // stock: kept
    EXPECT_EQ(GetObjectType(GetStockObject(BLACK_PEN)), OBJ_PEN);
    HPEN pen = CreatePen(PS_DASH, 3, RGB(1, 2, 3));
    LOGPEN lp{};
    EXPECT_EQ(GetObject(pen, sizeof lp, &lp), (int)sizeof lp);
    // LOGPEN keeps the width in a POINT, of which x is the part that counts.
    EXPECT_EQ(lp.lopnWidth.x, 3);
    EXPECT_EQ(lp.lopnColor, RGB(1, 2, 3));
    HGDIOBJ old = SelectObject(screen, pen);
    EXPECT_FALSE(DeleteObject(pen));   // selected: refused
    SelectObject(screen, old);
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_EQ(GetObjectType(pen), 0);
    DeleteDC(screen);
}

TEST(Raster, ScrollDCMovesPixelsAndReportsWhatIsUncovered) {
    Canvas c(4, 4);
    SetPixel(c.dc, 1, 1, 0);
    RECT update{};
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    // Null rectangles scroll the whole surface. Moving down by 2 takes the pixel from (1, 1) to
    // (1, 3) and uncovers rows 0 and 1, which both the region and the rectangle report.
    ASSERT_TRUE(ScrollDC(c.dc, 0, 2, nullptr, nullptr, region, &update));
    EXPECT_EQ(GetPixel(c.dc, 1, 3), 0u);
    EXPECT_EQ(update.top, 0);
    EXPECT_EQ(update.bottom, 2);
    EXPECT_EQ(update.right, 4);
    EXPECT_TRUE(PtInRegion(region, 0, 1));
    EXPECT_FALSE(PtInRegion(region, 0, 2));
    // Within a scroll rectangle only its pixels move.
    RECT part{2, 0, 4, 4};
    SetPixel(c.dc, 3, 3, 0);
    // The right half moves up by 3, so (3, 3) goes to (3, 0) and rows 1 to 3 of that half are
    // uncovered. No region is passed this time, just the rectangle.
    ScrollDC(c.dc, 0, -3, &part, &part, 0, &update);
    EXPECT_EQ(GetPixel(c.dc, 3, 0), 0u);
    EXPECT_EQ(GetPixel(c.dc, 1, 3), 0u);   // outside: untouched
    EXPECT_EQ(update.left, 2);
    EXPECT_EQ(update.top, 1);
    DeleteObject(region);
}

TEST(Raster, PrinterDCsDrawIntoTheirPage) {
    plat::Surface* page = plat::SurfaceCreate(850, 1100);   // letter at 100 dpi
    // Its value does not matter: the address is handed to the DC and must come back from
    // GdiPrinterOfDC unchanged.
    int record = 0;
    HDC dc = plat::GdiCreatePrinterDC(page, 100, &record);
    ASSERT_NE(dc, 0);
    EXPECT_EQ(plat::GdiPrinterOfDC(dc), &record);
    EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 850);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 100);
    SetMapMode(dc, MM_LOMETRIC);   // 0.1 mm: 254 units an inch
    // 254 units are 100 pixels on this page and y counts upwards, so the rectangle covers pixels
    // 100 to 199 in both directions.
    RECT r{254, -254, 508, -508};
    FillRect(dc, &r, (HBRUSH)GetStockObject(BLACK_BRUSH));
    // Pixels are stored row by row, 850 to a row. The three checks take a point inside, one in the
    // row just above, and one in the row just below the excluded bottom edge.
    EXPECT_EQ(page->pixels[150 * 850 + 150], 0u);
    EXPECT_EQ(page->pixels[99 * 850 + 150], 0xFFFFFFu);
    EXPECT_EQ(page->pixels[200 * 850 + 199], 0xFFFFFFu);
    // The page belongs to the test, so the DC that draws on it goes first and the surface after
    // it.
    DeleteDC(dc);
    plat::SurfaceDestroy(page);
}

TEST(Raster, HugeShapesDrawOnlyWhatIsVisible) {
    Canvas c(4, 4);
    SelectObject(c.dc, GetStockObject(BLACK_BRUSH));
    // The width is 4000000000, more than a 32-bit int can hold, so sizes cannot be worked out in
    // int before clipping.
    Rectangle(c.dc, -2000000000, -2000000000, 2000000000, 2000000000);   // the frame is far outside
    EXPECT_EQ(c.Picture(), Rows({"####", "####", "####", "####"}));
    PatBlt(c.dc, 0, 0, 4, 4, WHITENESS);
    MoveTo(c.dc, -2000000000, 1);
    LineTo(c.dc, 2000000000, 1);
    EXPECT_EQ(c.Picture(), Rows({"....", "####", "....", "...."}));
    // The slanted edge lies far outside the canvas, so the visible corner is filled. Products of
    // such coordinates reach 10^18 and need 64 bits.
    POINT triangle[3] = {{0, 0}, {0, 1000000000}, {1000000000, 0}};
    PatBlt(c.dc, 0, 0, 4, 4, WHITENESS);
    Polygon(c.dc, triangle, 3);
    EXPECT_EQ(GetPixel(c.dc, 3, 3), 0u);
    // An ellipse this large is refused with FALSE, unlike the rectangle, line and polygon above.
    EXPECT_FALSE(Ellipse(c.dc, -1000000000, 0, 1000000000, 4));
}

TEST(Raster, LineDDAVisitsEachPixelButTheLast) {
    std::vector<POINT> seen;
    // The callback is a plain function pointer, so the lambda captures nothing and reaches the
    // vector through the data argument.
    LineDDA(0, 0, 3, 1, [](int x, int y, LPARAM data) { ((std::vector<POINT>*)data)->push_back(POINT{x, y}); },
            (LPARAM)&seen);
    // Stops the test here if the count is wrong, since the elements are indexed next.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].x, 0);
    EXPECT_EQ(seen[2].x, 2);
}

TEST(Raster, EllipseStaysInItsBox) {
    Canvas c(9, 7);
    SelectObject(c.dc, GetStockObject(BLACK_BRUSH));
    Ellipse(c.dc, 1, 1, 8, 6);
    std::string p = c.Picture();
    for (int x = 0; x < 9; ++x) {
        // Rows are 10 characters with the newline, so p[x] is the row above the box and p[6 * 10 +
        // x] the one below.
        EXPECT_EQ(p[x], '.');
        EXPECT_EQ(p[6 * 10 + x], '.');
    }
    EXPECT_EQ(p[3 * 10 + 4], '#');   // the centre is filled
    EXPECT_EQ(p[1 * 10 + 1], '.');   // corners are not
}

}  // namespace

namespace {

// Draws with a black pen of the given width and a black or null brush.
std::string Shape(int w, int h, int penWidth, bool filled, void (*draw)(HDC)) {
    Canvas c(w, h);
    // Width 0 stands for no pen at all. It needs PS_NULL, because a solid pen of width 0 still
    // draws a one-pixel line in GDI.
    HPEN pen = CreatePen(penWidth ? PS_SOLID : PS_NULL, penWidth, 0);
    HGDIOBJ oldPen = SelectObject(c.dc, pen);
    HGDIOBJ oldBrush = SelectObject(c.dc, GetStockObject(filled ? BLACK_BRUSH : NULL_BRUSH));
    draw(c.dc);
    SelectObject(c.dc, oldBrush);
    // The pen has to be out of the DC before it is deleted; the brush is a stock object and needs
    // no deleting.
    SelectObject(c.dc, oldPen);
    DeleteObject(pen);
    return c.Picture();
}

}  // namespace

TEST(Raster, RoundRectDrawsRoundedCornersInsideItsBounds) {
    struct Case {
        int penWidth;
        bool filled;
        // A plain function pointer, so the drawing lambdas cannot capture anything and must carry
        // their own coordinates.
        void (*draw)(HDC);
        const char* picture;
    };
    const Case cases[] = {
        {1, false, [](HDC dc) { RoundRect(dc, 0, 0, 8, 6, 4, 4); },
         ".######.\n"
         "#......#\n"
         "#......#\n"
         "#......#\n"
         "#......#\n"
         ".######.\n"},
        {1, false, [](HDC dc) { RoundRect(dc, 0, 0, 8, 6, 8, 6); },
         "..####..\n"
         ".#....#.\n"
         "#......#\n"
         "#......#\n"
         ".#....#.\n"
         "..####..\n"},
        // Without a pen the brush fills one pixel less to the right and below.
        {0, true, [](HDC dc) { RoundRect(dc, 0, 0, 8, 6, 4, 4); },
         ".#####..\n"
         "#######.\n"
         "#######.\n"
         "#######.\n"
         ".#####..\n"
         "........\n"},
        // Corners of zero size are square.
        {1, false, [](HDC dc) { RoundRect(dc, 1, 1, 5, 4, 0, 0); },
         "........\n"
         ".####...\n"
         ".#..#...\n"
         ".####...\n"
         "........\n"
         "........\n"},
    };
    // All the expected pictures are 8 by 6 to match the canvas, even where the shape is smaller.
    for (const Case& k : cases) EXPECT_EQ(Shape(8, 6, k.penWidth, k.filled, k.draw), k.picture);
    // Corners as large as the box make the ellipse, pen and brush alike.
    for (int pen : {0, 1, 2})
        EXPECT_EQ(Shape(12, 9, pen, true, [](HDC dc) { RoundRect(dc, 1, 1, 11, 8, 10, 7); }),
                  Shape(12, 9, pen, true, [](HDC dc) { Ellipse(dc, 1, 1, 11, 8); }));
}

TEST(Raster, WidePensHaveRoundEnds) {
    // A 5-pixel pen: a point is a disc, a line a capsule, both ends round.
    EXPECT_EQ(Shape(7, 7, 5, false, [](HDC dc) { MoveToEx(dc, 3, 3, nullptr); LineTo(dc, 3, 3); }),
              ".......\n"
              "..###..\n"
              ".#####.\n"
              ".#####.\n"
              ".#####.\n"
              "..###..\n"
              ".......\n");
    // The pen reaches 2 pixels beyond the centre line, so the run from x = 3 to 6 covers 1 to 8.
    // Unlike a one-pixel line, it includes its end point.
    EXPECT_EQ(Shape(10, 7, 5, false, [](HDC dc) { MoveToEx(dc, 3, 3, nullptr); LineTo(dc, 6, 3); }),
              "..........\n"
              "..######..\n"
              ".########.\n"
              ".########.\n"
              ".########.\n"
              "..######..\n"
              "..........\n");
}
