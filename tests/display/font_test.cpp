// Document fonts and the width caches.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "display/font.h"
#include "display/widthcache.h"
#include "platform/gdi/surface.h"
#include "textstore/document.h"
#include "textstore/scratch.h"

namespace {

// Creates document fonts on a memory device context and checks the pitch, the cell size and the
// text widths derived from them. CreateDocumentFonts fills the document, and for a proportional
// face GetTextPixelWidth then adds up widths kept in its cache. Screen measurements stand between
// SelectMeasureFont and RestoreMeasureFont, while the print test uses BeginWidthCache and
// EndWidthCache with its own context and font. The fixture holds the scratch buffers and the
// context for the length of a test.
class FontTest : public ::testing::Test {
protected:
    HDC dc = 0;
    Document doc{};
    char face[FONT_NAME_SIZE] = {};
    void SetUp() override
    {
        ASSERT_EQ(AllocScratchBuffers(), 1);
        dc = CreateCompatibleDC(0);
        // Fontname is a pointer, so the fixture lends it a buffer that lives as long as the
        // document.
        doc.Fontname = face;
    }
    void TearDown() override
    {
        ResetDocumentFont(&doc);
        DeleteDC(dc);
        DeleteMeasureDC();
        FreeScratchBuffers();
    }
};

TEST_F(FontTest, FixedJapaneseFaceHasHalfWidthCells)
{
    CreateDocumentFonts(&doc, dc, "ＭＳ ゴシック", 16);
    EXPECT_NE(doc.ScreenFont, 0);
    EXPECT_EQ(doc.FixedPitch, 1);
    EXPECT_EQ(doc.CharHeight, 16);
    EXPECT_EQ(doc.CharWidth, 8);
    // With a fixed pitch, widths follow from the cell width of 8, half the height, and no cache is
    // made.
    EXPECT_EQ(doc.WidthCache, nullptr);
    EXPECT_EQ(doc.TateYoko, 0);
}

TEST_F(FontTest, VerticalFaceMakesAnUprightTwin)
{
    CreateDocumentFonts(&doc, dc, "@ＭＳ ゴシック", 16);
    EXPECT_EQ(doc.TateYoko, 1);
    EXPECT_NE(doc.UprightFont, 0);
    LOGFONT lf{};
    GetObject(doc.ScreenFont, sizeof lf, &lf);
    // Escapement counts tenths of a degree: 2700 is 270 degrees, so text runs down the column.
    EXPECT_EQ(lf.lfEscapement, 2700);
}

TEST_F(FontTest, LongFaceNameIsBoundedToTheFontRecord)
{
    std::string longFace(63, 'A');
    int w = 0, h = 0, fixed = 0;
    HFONT f = CreateEditorFont(dc, longFace.c_str(), 12, &w, &h, &fixed, 0);
    ASSERT_NE(f, 0);
    LOGFONT lf{};
    GetObject(f, sizeof lf, &lf);
    // The record's name field includes the terminator, so a 63-character name is cut to
    // LF_FACESIZE - 1 characters.
    EXPECT_EQ(std::strlen(lf.lfFaceName), size_t(LF_FACESIZE - 1));
    DeleteObject(f);
    EXPECT_EQ(CreateEditorFont(dc, "", 12, &w, &h, nullptr, 0), 0);
}

TEST_F(FontTest, ProportionalWidthsComeFromTheCache)
{
    CreateDocumentFonts(&doc, dc, "ＭＳ Ｐゴシック", 16);
    ASSERT_EQ(doc.FixedPitch, 0);
    ASSERT_NE(doc.WidthCache, nullptr);
    SelectMeasureFont(&doc);
    SIZE direct{};
    GetTextExtentPoint(MeasureDC(), "Wil", 3, &direct);
    // The sum of the single cached widths must equal what GDI measures for the run as a whole.
    EXPECT_EQ(GetTextPixelWidth(&doc, "Wil", 3), direct.cx);
    const char kanji[] = "\x88\x9F";
    int w = GetTextPixelWidth(&doc, kanji, 2);
    EXPECT_GT(w, 0);
    // The index takes the code with the lead byte high, and the slot is compared with the low byte
    // of the width.
    EXPECT_EQ(doc.WidthCache->Width[WidthCacheIndex(0x889F)], w & 0xFF);
    EXPECT_EQ(GetTextPixelWidth(&doc, "\x88\x9F\x88\x9F", 4), 2 * w);
    RestoreMeasureFont();
}

TEST_F(FontTest, ARunEndingInALeadByteIsMeasuredWithinItsBytes)
{
    CreateDocumentFonts(&doc, dc, "ＭＳ Ｐゴシック", 16);
    ASSERT_EQ(doc.FixedPitch, 0);
    ASSERT_NE(doc.WidthCache, nullptr);
    SelectMeasureFont(&doc);
    int ab = GetTextPixelWidth(&doc, "ab", 2);
    int lone = doc.WidthCache->Width[0x88];
    // If the lone byte were as wide as the kanji, the checks below could not tell the two readings
    // apart.
    ASSERT_NE(lone, GetTextPixelWidth(&doc, "\x88\x9F", 2));
    // The byte after the run would make a kanji of the lead byte.
    EXPECT_EQ(GetTextPixelWidth(&doc, "ab\x88\x9F", 3), ab + lone);
    // The block is exactly three bytes long, so a memory checker would notice a read of a fourth.
    std::unique_ptr<char[]> exact(new char[3]{'a', 'b', '\x88'});
    EXPECT_EQ(GetTextPixelWidth(&doc, exact.get(), 3), ab + lone);
    RestoreMeasureFont();
}

TEST(WidthCacheIndex, DoubleByteCodesMapAsLaidOut)
{
    // The first 256 slots belong to single bytes. Each lead byte then takes 256 slots, with trail
    // bytes counted from 0x40, so 0x9FFC gives 256 + 30 * 256 + 188 = 8124. Lead byte 0xE0 follows
    // directly after 0x9F, at 8192, and a trail byte of 0 has no slot.
    EXPECT_EQ(WidthCacheIndex(0x8140), 256);
    EXPECT_EQ(WidthCacheIndex(0x9FFC), 8124);
    EXPECT_EQ(WidthCacheIndex(0xE040), 8192);
    EXPECT_EQ(WidthCacheIndex(0xFCFC), 15548);
    EXPECT_EQ(WidthCacheIndex(0x8100), -1);
}

TEST_F(FontTest, PrintCacheKeepsWidthsAbove255Pixels)
{
    CreateDocumentFonts(&doc, dc, "ＭＳ Ｐゴシック", 16);
    LOGFONT lf{};
    lf.lfHeight = 400;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    std::strcpy(lf.lfFaceName, "ＭＳ Ｐゴシック");
    HFONT big = CreateFontIndirect(&lf);
    HDC print = CreateCompatibleDC(0);
    // From here to EndWidthCache, widths come from the print context and the large font, although
    // the document passed in still has its screen font.
    BeginWidthCache(print, big);
    SIZE direct{};
    GetTextExtentPoint(print, "\x88\x9F", 2, &direct);
    // The test needs a width that one byte cannot hold.
    ASSERT_GT(direct.cx, 255);
    EXPECT_EQ(GetTextPixelWidth(&doc, "\x88\x9F", 2), direct.cx);
    EXPECT_EQ(GetTextPixelWidth(&doc, "\x88\x9F", 2), direct.cx);  // from the cache now
    EndWidthCache();
    DeleteDC(print);
    DeleteObject(big);
}

}  // namespace
