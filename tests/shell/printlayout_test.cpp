// Page layout on fake printer metrics: borders, margins, pages per sheet,
// columns, headers and the field checks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "shell/print/formats.h"
#include "shell/print/pagelayout.h"
#include "plat/headless.h"
#include "win.h"

namespace {

// A4 at 300 dpi with 5 mm unprintable on each side.
constexpr PrinterMetrics A4 = {200, 287, 2362, 3390, 2100, 2970};
constexpr PrintFontCells Cells = {20, 40, 20, 40};

// LayoutPrintPage takes the printer's metrics and font cells as arguments but reads the format
// from PrintFormatStore.Working. It leaves its measurements in CurrentPrintLayout and its texts
// and switches in labels, so a test edits F() first, calls it, then reads both.
class PrintLayoutTest : public ::testing::Test {
protected:
    PrintLayoutLabels labels = {};
    void SetUp() override
    {
        // The store is global and outlives a test, so it is cleared first; fields not set below
        // stay zero, which here means portrait and no header.
        PrintFormatStore.Working = {};
        PrintFormat& f = PrintFormatStore.Working;
        f.Width = 80;
        f.Height = 50;
        // Spaces are in millimetres from the paper's edge: 10 less the 5 mm border leaves 5 mm, or
        // 2362 * 5 / 200 = 59 units.
        f.SpaceTop = f.SpaceLeft = f.SpaceRight = f.SpaceBottom = 10;
        f.SpaceHeader = f.SpaceFooter = 5;
        f.SpaceTozi = f.SpaceDan = 10;
        f.Dankkumi = f.Dankkumi2 = 1;
        std::strcpy(f.Font, "明朝");
    }
    static PrintFormat& F() { return PrintFormatStore.Working; }
};

TEST_F(PrintLayoutTest, MarginsCountFromTheUnprintableBorder)
{
    F().SpaceTop = 2;  // inside the 5 mm border: no offset at all
    EXPECT_EQ(LayoutPrintPage(A4, Cells, &labels), 0);
    const PrintLayout& L = CurrentPrintLayout;
    EXPECT_STREQ(labels.TopBorder, "(5～  )");
    EXPECT_STREQ(labels.RightBorder, "(5～  )");
    EXPECT_EQ(L.TopOffset, 0);
    EXPECT_EQ(L.LeftOffset, 2362 * 5 / 200);
    EXPECT_EQ(L.BottomOffset, 3390 * 5 / 287);
    EXPECT_EQ(L.TopBorder, 3390 * 5 / 287);
    EXPECT_EQ(L.HorzRes, 2362);
    EXPECT_TRUE(labels.Printable);
    EXPECT_TRUE(labels.WidthEditable);
    // 2362 - 2 * 59 = 2244 units hold 112 characters of 20; 28 units a character.
    EXPECT_STREQ(labels.Width, "(10～112) 文字間 2.3mm");
    // Only the lower limit is checked here; the upper one is pinned by the 82-line case further
    // down.
    EXPECT_EQ(std::string(labels.Height).substr(0, std::strlen("(10～ ")), "(10～ ");
}

TEST_F(PrintLayoutTest, UnknownMetricsAndOddBorders)
{
    struct Case {
        PrinterMetrics metrics;
        int16_t orientation;
        // Orientation 1 puts the longer side across and 0 the shorter, whichever way round the
        // metrics came.
        int16_t horzRes, vertRes;
        const char* topBorder;
    } cases[] = {
        {{0, 0, 0, 0, 0, 0}, 0, 2360, 3388, "(0～  )"},
        {{200, 287, 2362, 3390, 2100, 2871}, 0, 2362, 3390, "(0～  )"},  // 1 tenth: made 2, then 0 mm
        {{200, 287, 2362, 3390, 2100, 2970}, 1, 3390, 2362, "(5～  )"},
        // A driver that already reports landscape is still turned so.
        {{287, 200, 3390, 2362, 2970, 2100}, 1, 3390, 2362, "(5～  )"},
        {{287, 200, 3390, 2362, 2970, 2100}, 0, 2362, 3390, "(5～  )"},
    };
    for (const Case& c : cases) {
        F().PaperOrientation = c.orientation;
        F().Width = 40;
        F().Height = 30;
        EXPECT_EQ(LayoutPrintPage(c.metrics, Cells, &labels), 0) << c.metrics.HorzSize;
        EXPECT_EQ(CurrentPrintLayout.HorzRes, c.horzRes);
        EXPECT_EQ(CurrentPrintLayout.VertRes, c.vertRes);
        EXPECT_STREQ(labels.TopBorder, c.topBorder);
    }
}

TEST_F(PrintLayoutTest, FieldsThatDoNotFit)
{
    // Widths: the block is 2244 units, so 112 characters of 20 fit and 113 do not. Two pages lose
    // a 10 mm gap of 118 units, leaving 1063 each, or 53 characters. Three pages with 99 mm gaps
    // need 198 mm for the gaps alone, more than the block has.
    struct Case {
        const char* what;
        // Heights: 3390 less two margins of 59 leaves 3272, or 81 lines of 40. A header takes its
        // 59-unit gap and a line of its own, leaving 3173, or 79 lines. Two columns lose a gap of
        // 118 and get 1577 each, or 39 lines.
        int16_t width, height, pages, columns, tozi, headerPos;
        const char* font;
        // Zero when everything fits, otherwise the dialog control ID of the field that does not.
        int16_t expected;
    } cases[] = {
        {"fits", 80, 50, 1, 1, 10, 0, "明朝", 0},
        {"one character too many", 113, 50, 1, 1, 10, 0, "明朝", IDC_PRINT_WIDTH},
        {"width below 10", 9, 50, 1, 1, 10, 0, "明朝", IDC_PRINT_WIDTH},
        {"lines too many", 80, 82, 1, 1, 10, 0, "明朝", IDC_PRINT_HEIGHT},
        {"header takes a line", 80, 80, 1, 1, 10, 1, "明朝", IDC_PRINT_HEIGHT},
        {"two pages share the width", 53, 50, 2, 1, 10, 0, "明朝", 0},
        {"two pages too wide", 54, 50, 2, 1, 10, 0, "明朝", IDC_PRINT_WIDTH},
        {"page gap wider than the block", 10, 10, 3, 1, 99, 0, "明朝", IDC_PRINT_WIDTH},
        {"vertical: pages share the height", 80, 10, 5, 1, 99, 0, "@明朝", IDC_PRINT_HEIGHT},
        {"two columns share the height", 80, 39, 1, 2, 10, 0, "明朝", 0},
        {"two columns too tall", 80, 40, 1, 2, 10, 0, "明朝", IDC_PRINT_HEIGHT},
    };
    for (const Case& c : cases) {
        F().Width = c.width;
        F().Height = c.height;
        F().Dankkumi = c.pages;
        F().Dankkumi2 = c.columns;
        F().SpaceTozi = c.tozi;
        F().HeaderPos1 = c.headerPos;
        // A leading @ selects vertical printing, where the pages on a sheet divide the height
        // instead of the width.
        std::strcpy(F().Font, c.font);
        EXPECT_EQ(LayoutPrintPage(A4, Cells, &labels), c.expected) << c.what;
    }
}

TEST_F(PrintLayoutTest, ProportionalFaceAndNoPrinter)
{
    // A zero cell width stands for a proportional face: no character count can be given, so the
    // width field is locked and its label left empty, yet the layout succeeds.
    EXPECT_EQ(LayoutPrintPage(A4, {0, 40, 0, 40}, &labels), 0);
    EXPECT_FALSE(labels.WidthEditable);
    EXPECT_STREQ(labels.Width, "");
    EXPECT_EQ(CurrentPrintLayout.CharWidth, 0);

    // Nothing measured the fonts: nothing is divided by their cells.
    EXPECT_NE(LayoutPrintPage(A4, {0, 0, 0, 0}, &labels), 0);
    EXPECT_STREQ(labels.Width, "??");
    EXPECT_STREQ(labels.Height, "??");
    EXPECT_FALSE(labels.Printable);
}

TEST_F(PrintLayoutTest, GapsAndHeadingsInDeviceUnits)
{
    F().HeaderPos1 = 2;
    F().PagePos = 0;
    F().Dankkumi2 = 2;
    F().Cap1Point = 12;
    F().Cap2Point = 10012;  // a printer size counts by its points
    F().Height = 20;
    EXPECT_EQ(LayoutPrintPage(A4, Cells, &labels), 0);
    const PrintLayout& L = CurrentPrintLayout;
    EXPECT_TRUE(L.HeaderPresent);
    EXPECT_FALSE(L.FooterPresent);
    EXPECT_EQ(L.HeaderGap, 3390 * 5 / 287);
    // SpaceFooter is still 5 mm from SetUp, but a footer that is not printed takes no gap.
    EXPECT_EQ(L.FooterGap, 0);
    EXPECT_EQ(L.ColumnGap, 2362 * 10 / 200);
    EXPECT_EQ(L.ColumnsPerPage, 2);
    // Worked through in whole numbers: 2362 * 421 / 200 = 4972, and / 100 gives 49 units.
    EXPECT_EQ(L.CapHeights[0], 2362 * 421 / 200 / 100);  // 12 pt = 4.21 mm
    EXPECT_EQ(L.CapHeights[1], L.CapHeights[0]);
}

}  // namespace

namespace {

TEST(PrintFont, FixedFaceGivesItsCellAndNoDcGivesNone)
{
    // The headless platform has to be in place before the first device context is created.
    plat::HeadlessUse();
    HDC dc = CreateCompatibleDC(0);
    ASSERT_NE(dc, 0);
    // Height goes in as the wanted size and comes back as the font's real one, which may be
    // larger; width and fixed are results.
    int16_t width = 0, height = 40, fixed = 0;
    HFONT font = CreatePrintFont(dc, "明朝", &width, &height, &fixed, 0, 0, 400, 0);
    ASSERT_NE(font, 0);
    EXPECT_GE(height, 40);
    EXPECT_EQ(fixed, 1);
    EXPECT_GT(width, 0);
    EXPECT_LE(width, height);
    // The caller owns the font and frees it, as it does the device context.
    DeleteObject(font);
    DeleteDC(dc);
    // The first call may have changed height, so it is set again before the call without a device
    // context.
    height = 40;
    EXPECT_EQ(CreatePrintFont(0, "明朝", &width, &height, &fixed, 0, 0, 400, 0), 0);
}

}  // namespace
