// The painter through the draw log of a window-like surface: text runs,
// colours and marks of the visible rows, bands that repaint only their
// rows, and a PNG of a painted window for people.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../textstore/editfixture.h"
#include "display/cellruns.h"
#include "display/cells.h"
#include "display/colors.h"
#include "display/font.h"
#include "display/glyphs.h"
#include "display/paint.h"
#include "display/statusline.h"
#include "editing/services.h"
#include "textstore/edit.h"
#include "display/widthcache.h"
#include "shell/services.h"
#include "plat/drawlog.h"
#include "plat/headless.h"
#include "platform/gdi/surface.h"

namespace {

// Paints small documents into a headless window and checks them in two ways: through the draw log,
// which records texts, blits, lines and fills, and through the pixels of the window's surface.
// Open builds a document with the optional decorations off, a test sets the switches it needs, and
// PaintRect or PaintAll then sends the window through WM_PAINT to PaintEditWindow. Colours, bold
// flags, common settings and paint objects are global, so SetUp gives them known values. With the
// usual font a cell is 8 pixels wide and a row 16 high, from which the expected positions are
// worked out.
constexpr int W = 480, H = 200;

// BeginPaint validates the window and delivers the invalid band in rcPaint, which limits what the
// painter draws. Without that call the window would stay invalid and be asked to paint again.
LRESULT CALLBACK PaintTestProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_PAINT) return DefWindowProc(hwnd, message, wParam, lParam);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    PaintEditWindow(hwnd, dc, &ps.rcPaint);
    EndPaint(hwnd, &ps);
    return 0;
}

class PaintTest : public EditTest {
protected:
    HWND window = 0;
    plat::Surface* surface = nullptr;
    plat::DrawLog* log = nullptr;
    HDC dc = 0;
    Document* d = nullptr;

    void SetUp() override
    {
        EditTest::SetUp();
        plat::HeadlessUse();
        WNDCLASS wc{};
        wc.lpfnWndProc = PaintTestProc;
        // The two extra bytes hold the window word that SetUp stores at offset 0.
        wc.cbWndExtra = 2;
        wc.lpszClassName = "PaintTestDocument";
        RegisterClass(&wc);
        // A popup without border or caption has a client area of the full W by H, so client and
        // surface positions agree.
        window = CreateWindow("PaintTestDocument", "", WS_POPUP | WS_VISIBLE, 0, 0, W, H, 0, 0, 0, nullptr);
        ASSERT_NE(window, 0);
        SetWindowWord(window, 0, 0);
        POINT origin{};
        RECT visible{};
        ASSERT_TRUE(plat::UserWindowDrawArea(window, true, &surface, &origin, &visible));
        dc = GetDC(window);
        // Drawing straight to the window puts the text runs into its log. With FlashLess on, rows
        // are composed in a buffer and the window's log shows their blits instead.
        CommonSettings.FlashLess = 0;
        UseColorBitmap = 0;
        for (int i = 0; i < COLOR_ITEM_COUNT; ++i) CurrentColors[i] = DefaultColor(i);
        BoldFlags.fill(0);
        CreatePaintObjects(dc);
    }
    void TearDown() override
    {
        // A test that stops before Open has no document to release.
        if (d) {
            FreeMarkGlyphs(d);
            ResetDocumentFont(d);
        }
        DeletePaintObjects();
        ReleaseDC(window, dc);
        if (window) DestroyWindow(window);
        CommonSettings.FlashLess = 1;
        DeleteMeasureDC();
        // The base fixture built the document, so its glyphs and fonts are released before the
        // base cleans up.
        EditTest::TearDown();
    }

    Document* Open(const std::vector<std::string>& lines)
    {
        d = Build(lines);
        // With these off, the log holds little besides the rows, the line-end marks and the
        // end-of-file text, and tests can count records exactly.
        d->PrintNumber = d->PrintUnderEOF = d->PrintWidthRule = d->LineRule = d->PrintModify = 0;
        d->HeaderHeight = d->InterLine = d->ColorKeyword = d->Language = d->PrVertRule = 0;
        d->PrintPage = d->LineScr = d->ArticleFormat = d->PrQuote = d->PrintCaption = 0;
        d->PrintStatusLine = d->PrintRuler = 0;
        d->XLeft = 0;
        d->xDotSpace = 0;
        d->Window = window;
        d->VerticalExtent = W;
        // The fonts come first, because building the glyphs needs the cell size they set.
        CreateDocumentFonts(d, dc, "ＭＳ ゴシック", 16);
        d->PrintReturn = d->PrintEOF = 1;
        BuildMarkGlyphs(d, dc);
        return d;
    }

    // Paints the band through the window's own update cycle.
    void PaintRect(RECT r)
    {
        // Painting still pending is flushed before the log starts, so it cannot mix with the band
        // under test. The second UpdateWindow paints at once, and the log is complete when the
        // method returns.
        UpdateWindow(window);
        log = plat::DrawLogStart(surface);
        InvalidateRect(window, &r, FALSE);
        UpdateWindow(window);
    }
    void PaintAll() { PaintRect(RECT{0, 0, W, H}); }

    std::vector<plat::DrawRecord> Texts() const
    {
        std::vector<plat::DrawRecord> out;
        for (const auto& r : log->records)
            if (r.kind == plat::DrawRecord::Text) out.push_back(r);
        return out;
    }
    // Finds the first run whose whole text matches; part of a run is not enough. The pointer leads
    // into the log's records, so use it before anything more is drawn.
    const plat::DrawRecord* TextAt(const std::string& text) const
    {
        for (const auto& r : log->records)
            if (r.kind == plat::DrawRecord::Text && r.text == text) return &r;
        return nullptr;
    }
    // Blits whose target's top-left corner is (x, y).
    int BlitsAt(int x, int y) const
    {
        int n = 0;
        for (const auto& r : log->records)
            if (r.kind == plat::DrawRecord::Blit && r.rect.left == x && r.rect.top == y) ++n;
        return n;
    }
    // Pixels are stored row by row with red in the high byte, the reverse of a COLORREF: RGB(255,
    // 0, 0) reads back as 0xFF0000. Comparing a pixel with a colour table entry therefore works
    // just for colours whose red and blue are equal, such as white.
    COLORREF Pixel(int x, int y) const { return surface->pixels[y * surface->width + x]; }
};

// The text area starts after the mark strip (8 * 4 / 5 = 6) and the gap (4).
constexpr int TEXT_X = 10;

TEST_F(PaintTest, RowsGiveTheirTextRunsInTextColours)
{
    Open({"abc", "\x93\xfa\x96\x7b\x8c\xea"});  // 日本語
    PaintAll();
    const plat::DrawRecord* a = TextAt("abc");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->rect.left, TEXT_X);
    EXPECT_EQ(a->rect.top, 0);
    EXPECT_EQ(a->color, CurrentColors[CI_TEXT]);
    const plat::DrawRecord* j = TextAt("\x93\xfa\x96\x7b\x8c\xea");
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(j->rect.top, 16);
    EXPECT_EQ(Texts().size(), 3u);  // two rows and the end-of-file text
}

TEST_F(PaintTest, LineEndMarksOfEachKindAndTheEndOfFile)
{
    Open({"ab", "cd", "ef", "gh"});
    struct Probe { int line; uint16_t end; int glyph; } probes[] = {
        {0, LINE_END_CRLF, GLYPH_RETURN}, {1, LINE_END_LF, GLYPH_RETURN_LF}, {2, LINE_END_CR, GLYPH_RETURN_CR}};
    LineIter it;
    int i = 0;
    // Gives the first three lines different line ends; the last one carries the end-of-file text
    // instead.
    for (LineRecord* r = LineIterBegin(d, 0, &it); r && i < 3; r = LineIterNext(&it), ++i)
        SetLineEndKind(r, probes[i].end);
    PaintAll();
    for (const Probe& p : probes) {
        bool found = false;
        // Each of these lines has two characters, so its mark stands two cells, 16 pixels, into
        // the text area and is one cell wide.
        for (const auto& r : log->records)
            if (r.kind == plat::DrawRecord::Blit && r.rect.left == TEXT_X + 16 && r.rect.top == p.line * 16) {
                EXPECT_EQ(r.rect.right - r.rect.left, 8);
                found = true;
            }
        EXPECT_TRUE(found) << p.line;
    }
    // The glyph cell shows its colour on the window.
    bool sawReturnColour = false, sawCrColour = false;
    // A single pixel in the mark's colour is enough, which leaves the shape of the arrow free to
    // change.
    for (int y = 0; y < 16; ++y)
        for (int x = TEXT_X + 16; x < TEXT_X + 24; ++x) sawReturnColour |= Pixel(x, y) == 0x00FF00;
    for (int y = 32; y < 48; ++y)
        for (int x = TEXT_X + 16; x < TEXT_X + 24; ++x) sawCrColour |= Pixel(x, y) == 0xFF0000;
    EXPECT_TRUE(sawReturnColour);
    EXPECT_TRUE(sawCrColour);
    const plat::DrawRecord* eof = TextAt("[EOF]");
    ASSERT_NE(eof, nullptr);
    // The text follows "gh" on row 3, hence 3 * 16 = 48 down and two cells in.
    EXPECT_EQ(eof->rect.top, 48);
    EXPECT_EQ(eof->rect.left, TEXT_X + 16);
    EXPECT_EQ(eof->color, CurrentColors[CI_EOF]);

    d->PrintEOF = 0;
    d->PrintReturn = 0;
    PaintAll();
    EXPECT_EQ(TextAt("[EOF]"), nullptr);
    EXPECT_EQ(BlitsAt(TEXT_X + 16, 0), 0);
}

TEST_F(PaintTest, LineNumbersAndPageNumbers)
{
    Open({"one", "two"});
    // The gutter is six cells wide, so the text begins at 6 + 6 * 8 = 54.
    d->PrintNumber = 6;
    PaintAll();
    const plat::DrawRecord* n1 = TextAt("    1");
    ASSERT_NE(n1, nullptr);
    EXPECT_EQ(n1->color, CurrentColors[CI_NUM]);
    EXPECT_EQ(n1->rect.left, 6);  // after the mark strip; no gap with numbers
    const plat::DrawRecord* one = TextAt("one");
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->rect.left, 6 + 6 * 8);

    char out[6] = {};
    d->PrintPage = 1;
    d->PageLine = 60;
    // With 60 lines to a page, rows 0 and 60 open pages 1 and 2 and show the page number. The rows
    // between show their line within the page, so row 1 gives 2.
    struct { int row; const char* want; } pages[] = {{0, "1===="}, {1, "    2"}, {60, "2===="}};
    for (auto& p : pages) {
        FormatGutterNumber(d, p.row, 0, nullptr, out);
        EXPECT_STREQ(out, p.want);
    }
    // Five digits fit, and the buffer's sixth byte is the terminator. A longer number loses its
    // leading digits.
    FormatLineNumber5(123456, out);
    EXPECT_STREQ(out, "23456");
}

TEST_F(PaintTest, InvalidatedBandRepaintsOnlyItsRows)
{
    std::vector<std::string> lines;
    for (int i = 0; i < 8; ++i) lines.push_back("line" + std::to_string(i));
    Open(lines);
    // 40 lies in row 2, which covers 32 to 47, and the last pixel line, 59, lies in row 3. Rows
    // that the band touches in part are drawn in full.
    PaintRect(RECT{0, 40, W, 60});  // rows 2 and 3
    std::vector<std::string> drawn;
    for (const auto& r : Texts()) drawn.push_back(r.text);
    EXPECT_EQ(drawn, (std::vector<std::string>{"line2", "line3"}));
}

TEST_F(PaintTest, RowsPastTheEndShowTildesOnlyWhenAsked)
{
    Open({"x"});
    PaintAll();
    EXPECT_EQ(TextAt("~"), nullptr);
    d->PrintUnderEOF = 1;
    PaintAll();
    int tildes = 0;
    for (const auto& r : Texts()) tildes += r.text == "~";
    // The window's height of 200 gives (200 + 15) / 16 = 13 rows, counting the one cut off at the
    // bottom. The first holds the text, which leaves 12 tildes.
    EXPECT_EQ(tildes, (H + 15) / 16 - 1);
}

TEST_F(PaintTest, StreamSelectionDrawsExchangedColoursAndSelectedLineEnds)
{
    Open({"aaaa", "bbbb", "cccc"});
    d->SelectState = 1;
    // The selection runs from column 2 of row 0 to column 2 of row 2, so row 1 lies wholly inside
    // it.
    d->SelectAnchor = {0, 2, 2};
    d->CursorRow = 2;
    d->CursorColumn = 2;
    PaintAll();
    const plat::DrawRecord* middle = TextAt("bbbb");
    ASSERT_NE(middle, nullptr);
    EXPECT_EQ(middle->color, CurrentColors[CI_TEXT_BACK]);
    EXPECT_EQ(middle->back, CurrentColors[CI_TEXT]);
    // Row 0 splits into two runs that both read "aa". The first match is the unselected head, so
    // it keeps the normal colours.
    const plat::DrawRecord* head = TextAt("aa");
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->color, CurrentColors[CI_TEXT]);
    // Row 1's line-end mark comes from the selected glyph row: green ground.
    EXPECT_EQ(Pixel(TEXT_X + 32, 17), 0x00FF00u);
}

TEST_F(PaintTest, SearchHitsUseTheSearchColours)
{
    Open({"find me"});
    // The hit is held as a stream selection over columns 0 to 3. This flag makes it take the
    // search colours instead of the exchanged text colours.
    d->SearchHighlight = 1;
    d->SelectState = 1;
    d->SelectAnchor = {0, 0, 0};
    d->CursorRow = 0;
    d->CursorColumn = 4;
    PaintAll();
    const plat::DrawRecord* hit = TextAt("find");
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->color, CurrentColors[CI_SEARCH]);
    EXPECT_EQ(hit->back, CurrentColors[CI_SEARCH_BACK]);
}

TEST_F(PaintTest, WrapColumnRuleAndLineSpacingRule)
{
    Open({"ab"});
    d->Width = 20;
    d->PrintWidthRule = 1;
    PaintAll();
    int wrapX = TEXT_X + 20 * 8;
    EXPECT_EQ(BlitsAt(wrapX, 0), 1);
    d->InterLine = 4;
    d->InterLinePixels = 4;
    // The pitch is the 16 pixels of the row plus the 4 of spacing. The three spacing fields are
    // set by hand here and have to agree.
    d->RowPitch = 20;
    d->LineRule = 1;
    PaintAll();
    bool rule = false;
    // The rule lies 20 pixels down, below the 4 of spacing and the 16 of the row, and must reach
    // at least to the wrap column.
    for (const auto& r : log->records)
        if (r.kind == plat::DrawRecord::Line && r.from.y == 4 + 16 && r.to.x >= wrapX) rule = true;
    EXPECT_TRUE(rule);
}

TEST_F(PaintTest, HorizontalScrollPastTheRowShowsNothing)
{
    Open({"abc", "abcdefghij"});
    d->XLeft = 5;
    PaintAll();
    // Scrolling by 5 columns passes the end of the three-character row, while the ten-character
    // row still shows its last five.
    EXPECT_EQ(TextAt("abc"), nullptr);
    EXPECT_NE(TextAt("fghij"), nullptr);
    EXPECT_EQ(BlitsAt(TEXT_X, 0), 0);  // no line-end mark on the empty row
}

TEST_F(PaintTest, VerticalWritingMapsRowsFromTheRightEdge)
{
    Open({"abc", "\x8f\x63\x8f\x91\x82\xab"});  // 縦書き
    // The old font and glyphs are released before the vertical face replaces them, and the glyphs
    // are rebuilt for the new font.
    ResetDocumentFont(d);
    FreeMarkGlyphs(d);
    CreateDocumentFonts(d, dc, "@ＭＳ ゴシック", 16);
    BuildMarkGlyphs(d, dc);
    PaintAll();
    const plat::DrawRecord* t = TextAt("abc");
    ASSERT_NE(t, nullptr);
    // Text starts at the right edge and runs down: the row gives the x position, and the usual
    // left margin of 10 becomes the distance from the top.
    EXPECT_EQ(t->from.x, W);
    EXPECT_EQ(t->from.y, TEXT_X);
    EXPECT_NE(TextAt("[\x8f\x49]"), nullptr);  // [終]
    std::string png = std::string(VJ_BIN_DIR) + "/display_vertical.png";
    EXPECT_TRUE(plat::HeadlessWritePng(window, png.c_str()));
}

TEST_F(PaintTest, RowBufferPaintsTheSameRowAndAPngShowsIt)
{
    Open({"\x93\xfa\x96\x7b\x8c\xea\x81\x40\x82\xcc\x95\xb6\x8f\xcd\tTab", "selected line", "wrapped"});
    CommonSettings.FlashLess = 1;
    d->PrintNumber = 6;
    d->PrintTab = d->PrintZenSpace = 1;
    FreeMarkGlyphs(d);
    BuildMarkGlyphs(d, dc);
    d->SelectState = 1;
    d->SelectAnchor = {1, 0, 0};
    d->CursorRow = 2;
    d->CursorColumn = 3;
    PaintAll();
    EXPECT_EQ(TextAt("selected line"), nullptr);  // drawn into the buffer
    // The row arrives as a blit at the start of its text, 6 pixels of mark strip plus 48 of line
    // numbers across, on row 1.
    EXPECT_GT(BlitsAt(6 + 48, 16), 0);
    std::string png = std::string(VJ_BIN_DIR) + "/display_paint.png";
    EXPECT_TRUE(plat::HeadlessWritePng(window, png.c_str()));
}

}  // namespace

namespace {

TEST_F(PaintTest, AnotherSchemeRebuildsTheMarksOfOpenWindows)
{
    Open({"ab", "cd"});
    // The window doubles as the frame for the scheme change. The global is cleared again at the
    // end, before TearDown destroys the window.
    FrameWindow = window;
    LoadColorSettings(nullptr);
    // Edits go into the working copy, and SelectColorScheme makes them current.
    WorkColors = CurrentColors;
    WorkColors[CI_RETURN] = RGB(255, 0, 0);
    SelectColorScheme(0, 0);
    EXPECT_EQ(CurrentColors[CI_RETURN], RGB(255, 0, 0));
    PaintAll();
    bool red = false;
    // The test does not rebuild the glyphs itself, so red pixels in the mark's cell show that the
    // scheme change did.
    for (int y = 0; y < 16; ++y)
        for (int x = TEXT_X + 16; x < TEXT_X + 24; ++x) red |= Pixel(x, y) == 0xFF0000;
    EXPECT_TRUE(red);
    FrameWindow = 0;
    FreeColorSettings();
}

TEST_F(PaintTest, KeywordLookBackRowStaysInvisible)
{
    Open({"zero", "one", "two"});
    d->ColorKeyword = 1;
    // With keyword colouring on, the painter may also go through the row above the top one.
    d->TopRow = 1;
    PaintRect(RECT{0, 0, W, 16});
    std::vector<std::string> drawn;
    // A run counts as visible when its clip rectangle overlaps it vertically. Runs that are logged
    // but clipped away are left out, and "one" has to remain alone.
    for (const auto& r : Texts())
        if (r.clip.bottom > r.rect.top && r.clip.top < r.rect.bottom) drawn.push_back(r.text);
    EXPECT_EQ(drawn, (std::vector<std::string>{"one"}));
}

TEST_F(PaintTest, ProportionalRowsScrollByPixels)
{
    Open({"abcdefghij"});
    ResetDocumentFont(d);
    FreeMarkGlyphs(d);
    CreateDocumentFonts(d, dc, "ＭＳ Ｐゴシック", 16);
    ASSERT_EQ(d->FixedPitch, 0);
    BuildMarkGlyphs(d, dc);
    d->XLeft = 3;
    PaintAll();
    bool shifted = false;
    // A run that ends in "j" but no longer begins with "a" shows that the row's start was scrolled
    // off.
    for (const auto& r : Texts())
        if (!r.text.empty() && r.text[0] != 'a' && r.text.back() == 'j') shifted = true;
    EXPECT_TRUE(shifted);
}

}  // namespace

namespace {

TEST_F(PaintTest, EqualTabsAreCopiedFromTheStripAtOnce)
{
    Open({"\t\t\tx", "y"});
    d->PrintTab = 1;
    PaintAll();
    int copies = 0;
    for (const auto& r : log->records)
        if (r.kind == plat::DrawRecord::Blit && r.rect.left == TEXT_X && r.rect.top == 0) {
            // Three tabs of 8 cells make one copy of 24 * 8 = 192 pixels. Copying tab by tab would
            // start with a narrower blit here.
            EXPECT_EQ(r.rect.right - r.rect.left, 24 * 8);
            ++copies;
        }
    EXPECT_EQ(copies, 1);
    const plat::DrawRecord* x = TextAt("x");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->rect.left, TEXT_X + 24 * 8);
}

TEST_F(PaintTest, SelectedRunColoursFollowBlockColorAndBoldFlags)
{
    Open({"kw"});
    const char cells[] = "kw";
    // CELL_KEYWORD takes the Word1 colours here, and CELL_END closes the list after two cells.
    const uint8_t attributes[] = {CELL_KEYWORD, CELL_KEYWORD, CELL_END};
    BoldFlags[CI_WORD1] = 1;
    // A selected run either exchanges its own two colours and stays bold, or, with BlockColor on,
    // takes the Select pair and is drawn once. Bold text is drawn twice, hence two runs.
    struct Case {
        uint8_t blockColor;
        int normal;
        COLORREF text, back;
        size_t runs;  // two runs when drawn bold
    } cases[] = {
        {0, 1, CurrentColors[CI_WORD1], CurrentColors[CI_WORD1_BACK], 2},
        {0, 0, CurrentColors[CI_WORD1_BACK], CurrentColors[CI_WORD1], 2},
        {1, 0, CurrentColors[CI_SELECT], CurrentColors[CI_SELECT_BACK], 1},
    };
    for (const Case& c : cases) {
        CommonSettings.BlockColor = c.blockColor;
        log = plat::DrawLogStart(surface);
        // Each case starts from the same state and colours, so the one before cannot influence
        // which colours get set.
        Paint.NormalColors = 1;
        SetItemColors(dc, CI_TEXT, CI_TEXT_BACK);
        DrawCellRuns(d, dc, cells, attributes, TEXT_X, 0, 2, c.normal);
        std::vector<plat::DrawRecord> texts = Texts();
        // Stops the test here if nothing was drawn, before the first run is read.
        ASSERT_EQ(texts.size(), c.runs);
        EXPECT_EQ(texts[0].color, c.text);
        EXPECT_EQ(texts[0].back, c.back);
    }
    CommonSettings.BlockColor = 0;
}

TEST_F(PaintTest, BoxSelectionLeavesContinuationRowsAlone)
{
    Open({"abcdef", "ghijkl"});
    d->SelectState = 3;
    d->SelectAnchor = {0, 1, 1};
    d->CursorRow = 1;
    // The box takes its other edge from CaretColumn, not from CursorColumn as the stream selection
    // does. Columns 1 and 2 are covered, "bc" and "hi".
    d->CaretColumn = 3;
    PaintAll();
    const plat::DrawRecord* a = TextAt("bc");
    const plat::DrawRecord* b = TextAt("hi");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->color, CurrentColors[CI_TEXT_BACK]);
    int selected = 0;
    char cells[] = "wrapped";
    // Seven plain text cells and the end mark, one attribute for each letter of "wrapped".
    uint8_t attributes[8] = {10, 10, 10, 10, 10, 10, 10, CELL_END};
    int glyphRow = 0, rest = 0;
    log = plat::DrawLogStart(surface);
    // Drawn directly as a continuation row while the box is still set; no run may come out in the
    // selected text colour.
    DrawCellRunsWithSelection(d, dc, cells, attributes, TEXT_X, 0, 7, 1, 1, &glyphRow, 0, &rest);
    for (const auto& r : Texts()) selected += r.color == CurrentColors[CI_TEXT_BACK];
    EXPECT_EQ(selected, 0);
}

}  // namespace

namespace {

TEST_F(PaintTest, HeadingsTakeTheirColourAndItemsHangTheirRows)
{
    char caption0[CAPTION_SIZE] = "\x81\xa1";  // ■
    Open({"\x81\xa1 Heading over the wrap of two rows", "1.  an itemised line that wraps under its text",
          "plain"});
    // The caption pointer is lent a buffer on this function's stack, so the old pointer has to
    // return before the function ends.
    char* savedCaption = d->Caption[0];
    d->Caption[0] = caption0;
    d->PrintCaption = 1;
    d->ArticleFormat = d->ArticleNum = d->ArticleSpace = 1;
    d->Width = 24;
    // The new width takes effect once the rows are rebuilt. At 24 columns the heading needs rows 0
    // and 1, and the itemised line starts on row 2.
    RewrapDocument(d);
    PaintAll();
    // Both rows of the heading line take Caption1.
    int headingRuns = 0;
    for (const auto& r : Texts())
        if (r.rect.top < 32 && r.color == CurrentColors[CI_CAPTION1]) ++headingRuns;
    EXPECT_EQ(headingRuns, 2);
    // The itemised line's second row starts under the text after "1.  ".
    const plat::DrawRecord* second = nullptr;
    // Rows are 16 high, so a top of 48 is row 3, the itemised line's second row.
    for (const auto& r : log->records)
        if (r.kind == plat::DrawRecord::Text && r.rect.top == 48) second = &r;
    ASSERT_NE(second, nullptr);
    // The label "1.  " is four cells wide, so the continuation starts at 10 + 32 = 42.
    EXPECT_EQ(second->rect.left, TEXT_X + 4 * 8);
    // The last indent cell shows the tab arrow from the tab strip.
    EXPECT_EQ(BlitsAt(TEXT_X + 3 * 8, 48), 1);
    std::string png = std::string(VJ_BIN_DIR) + "/display_headings.png";
    EXPECT_TRUE(plat::HeadlessWritePng(window, png.c_str()));
    d->Caption[0] = savedCaption;
}

}  // namespace

namespace {

// DSTINVERT fills at (x, y) of the window.
int InvertsAt(const plat::DrawLog* log, int x, int y)
{
    int n = 0;
    for (const auto& r : log->records)
        if (r.kind == plat::DrawRecord::Fill && r.rop == DSTINVERT && r.rect.left == x && r.rect.top == y) ++n;
    return n;
}

TEST_F(PaintTest, StatusLineAndRulerAboveTheText)
{
    Open({"abc"});
    d->PrintStatusLine = d->PrintRuler = 1;
    // Has to run after the two switches are set, since it works out the header's height from them.
    UpdateTextTopOffset(d);
    ASSERT_EQ(d->HeaderHeight, 33);
    d->CursorCharCode = d->NextCharCode = d->StatusCharCode = -1;
    d->CursorDisplayColumn = 2;
    PaintAll();
    // The status line's text in the Status colours at the top.
    const plat::DrawRecord* status = nullptr;
    for (const auto& r : log->records)
        if (r.kind == plat::DrawRecord::Text && r.rect.top == 0 && r.color == CurrentColors[CI_STATUS]) status = &r;
    ASSERT_NE(status, nullptr);
    EXPECT_NE(status->text.find("KB"), std::string::npos);
    // Digits of the ruler in the cell before every tenth column.
    const plat::DrawRecord* one = TextAt("1");
    ASSERT_NE(one, nullptr);
    // The digit stands in the cell before column 10, which is index 9: 10 + 72 = 82.
    EXPECT_EQ(one->rect.left, TEXT_X + 9 * 8);
    EXPECT_EQ(one->rect.top, 16);
    EXPECT_EQ(one->color, CurrentColors[CI_RULER]);
    // The ruler shows the cursor by inverting the cell of its column, 2, at 10 + 16 = 26.
    EXPECT_EQ(InvertsAt(log, TEXT_X + 2 * 8, 17), 1);
    EXPECT_EQ(d->RulerCursorColumn, 2);
    // The text starts below the header.
    const plat::DrawRecord* abc = TextAt("abc");
    ASSERT_NE(abc, nullptr);
    EXPECT_EQ(abc->rect.top, 33);
    std::string png = std::string(VJ_BIN_DIR) + "/display_status_ruler.png";
    EXPECT_TRUE(plat::HeadlessWritePng(window, png.c_str()));

    // One column right: the old cell inverted back, the new one inverted,
    // and nothing else of the ruler drawn.
    log = plat::DrawLogStart(surface);
    d->CursorDisplayColumn = 3;
    DrawStatusLineAndRuler(dc, d, "", 0);
    // Inverting a cell a second time restores it. RulerCursorColumn remembers which cell that is,
    // so moving the cursor costs two fills and no text.
    EXPECT_EQ(InvertsAt(log, TEXT_X + 2 * 8, 17), 1);
    EXPECT_EQ(InvertsAt(log, TEXT_X + 3 * 8, 17), 1);
    EXPECT_EQ(TextAt("1"), nullptr);
    EXPECT_EQ(d->RulerCursorColumn, 3);
    // Scrolled right by 5 columns the digit moves with the text.
    d->XLeft = 5;
    PaintAll();
    one = TextAt("1");
    ASSERT_NE(one, nullptr);
    // Index 9 less the 5 scrolled columns leaves cell 4.
    EXPECT_EQ(one->rect.left, TEXT_X + 4 * 8);
    d->XLeft = 0;
}

}  // namespace

namespace {

TEST_F(PaintTest, VerticalWritingDrawsUprightPairsAndBoldDownTheColumn)
{
    Open({"\x91\x53\x31\x32\x91\x53", "/* c */"});  // 全12全
    ResetDocumentFont(d);
    FreeMarkGlyphs(d);
    CreateDocumentFonts(d, dc, "@\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e", 16);  // @ＭＳ ゴシック
    BuildMarkGlyphs(d, dc);
    ASSERT_EQ(d->TateYoko, 1);
    ASSERT_NE(d->UprightFont, 0);
    d->Language = 1;
    d->ColorComment = 1;
    BoldFlags[CI_COMMENT] = 1;
    PaintAll();
    // The bold comment is drawn twice, the second one pixel further down
    // the column.
    std::vector<POINT> comment;
    for (const auto& r : Texts())
        if (r.text == "/* c */") comment.push_back(r.from);
    // Bold is made by drawing the run twice. The shift goes along the writing direction, so in a
    // vertical column it changes y and leaves x alone.
    ASSERT_EQ(comment.size(), 2u);
    EXPECT_EQ(comment[1].x, comment[0].x);
    EXPECT_EQ(comment[1].y, comment[0].y + 1);
    EXPECT_NE(TextAt("[\x8f\x49]"), nullptr);  // [終]
    // With Kumimoji the rows go through the row buffer; "12" stands upright
    // in the picture.
    d->Kumimoji = 1;
    PaintAll();
    // The text now goes into the row buffer, so the window's log no longer shows it and the pair
    // is judged by its pixels.
    EXPECT_EQ(TextAt("/* c */"), nullptr);
    // The pair's two cells of the first column show glyphs on the paper,
    // not a filled block.
    int lit = 0;
    // The first column is the rightmost 16 pixels. The kanji takes its first 16 pixels downwards,
    // so the pair fills the next 16 and covers 256 pixels in all.
    for (int y = TEXT_X + 16; y < TEXT_X + 32; ++y)
        for (int x = W - 16; x < W; ++x) lit += Pixel(x, y) == CurrentColors[CI_TEXT];
    // More than 10 lit pixels rules out an empty cell, and fewer than 160 rules out a solid block.
    EXPECT_GT(lit, 10);
    EXPECT_LT(lit, 160);
    std::string png = std::string(VJ_BIN_DIR) + "/display_vertical_upright.png";
    EXPECT_TRUE(plat::HeadlessWritePng(window, png.c_str()));
    BoldFlags[CI_COMMENT] = 0;
}

}  // namespace

namespace {

TEST_F(PaintTest, ACommentOpenedAboveIsPaintedOnTheRowsBelow)
{
    Open({"int a;", "int b;", "int c;"});
    d->Language = 1;
    d->ColorComment = 1;
    d->ScreenHeight = 10;
    // This first paint settles the comment states, so the edit is what makes them stale.
    PaintAll();
    ASSERT_EQ(ReplaceInLine(d, 0, 0, 0, "/*", 2, 0), 1);
    PaintAll();
    // Delivers a repaint that the painter may have asked for while it updated the states; it goes
    // into the same log.
    UpdateWindow(window);
    const plat::DrawRecord* b = TextAt("int b;");
    ASSERT_NE(b, nullptr);
    // TextAt returns the earliest run, so the row must have the comment colour from its first
    // drawing after the edit.
    EXPECT_EQ(b->color, CurrentColors[CI_COMMENT]);
}

}  // namespace
