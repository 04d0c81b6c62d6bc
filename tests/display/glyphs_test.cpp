// The mark glyphs and the tab strip as drawn into their bitmaps.
#include <gtest/gtest.h>

#include "display/colors.h"
#include "display/glyphs.h"
#include "textstore/document.h"

namespace {

class GlyphsTest : public ::testing::Test {
protected:
    Document doc{};
    HDC screen = 0, view = 0;
    void SetUp() override
    {
        for (int i = 0; i < COLOR_ITEM_COUNT; ++i) CurrentColors[i] = DefaultColor(i);
        UseColorBitmap = 0;
        doc.CharWidth = 8;
        doc.CharHeight = 16;
        doc.FixedPitch = 1;
        doc.TabStop = 8;
        screen = GetDC(0);
        view = CreateCompatibleDC(screen);
        BuildMarkGlyphs(&doc, screen);
    }
    void TearDown() override
    {
        FreeMarkGlyphs(&doc);
        DeleteDC(view);
        ReleaseDC(0, screen);
    }
    COLORREF At(HBITMAP bitmap, int x, int y)
    {
        HGDIOBJ old = SelectObject(view, bitmap);
        COLORREF c = GetPixel(view, x, y);
        SelectObject(view, old);
        return c;
    }
};

TEST_F(GlyphsTest, ReturnArrowStemRunsDownTheMiddleOfTheCell)
{
    ASSERT_NE(doc.MarkGlyphs, 0);
    for (int y = 3; y < 13; ++y) EXPECT_EQ(At(doc.MarkGlyphs, 4, y), CurrentColors[CI_RETURN]) << y;
    EXPECT_EQ(At(doc.MarkGlyphs, 4, 2), CurrentColors[CI_TEXT_BACK]);
    // The selected form: the cell in the glyph colour, the arrow in TextBack.
    EXPECT_EQ(At(doc.MarkGlyphs, 0, 16), CurrentColors[CI_RETURN]);
    EXPECT_EQ(At(doc.MarkGlyphs, 4, 16 + 5), CurrentColors[CI_TEXT_BACK]);
}

TEST_F(GlyphsTest, ColumnRuleLooksTheSameSelectedOrNot)
{
    int x0 = GLYPH_VERT_RULE * 8;
    for (int y = 0; y < 16; ++y) EXPECT_EQ(At(doc.MarkGlyphs, x0, y), At(doc.MarkGlyphs, x0, 16 + y)) << y;
    EXPECT_EQ(At(doc.MarkGlyphs, x0, 14), CurrentColors[CI_VERT_RULE]);
    EXPECT_EQ(At(doc.MarkGlyphs, x0 + 2, 14), CurrentColors[CI_VERT_RULE]);
    EXPECT_EQ(At(doc.MarkGlyphs, x0, 13), CurrentColors[CI_TEXT_BACK]);
}

TEST_F(GlyphsTest, TabStripCarriesArrowsEveryEightOrFourCells)
{
    ASSERT_NE(doc.TabGlyphs, 0);
    const COLORREF ink = RGB(0, 0, 0), paper = RGB(255, 255, 255);  // monochrome strip
    EXPECT_EQ(At(doc.TabGlyphs, 2, 8), ink);            // tab-8 row: arrow in cell 0
    EXPECT_EQ(At(doc.TabGlyphs, 4 * 8 + 2, 8), paper);  // a dash cell is blank there
    EXPECT_EQ(At(doc.TabGlyphs, 4 * 8 + 2, 32 + 8), ink);   // tab-4 row: arrow in cell 4
    EXPECT_EQ(At(doc.TabGlyphs, 60 * 8 + 2, 32 + 8), ink);  // repeated along the strip
    EXPECT_EQ(At(doc.TabGlyphs, 2, 16 + 8), paper);     // selected row: white on black
}

}  // namespace
