// The marks of a document window as the editor paints them: line ends of
// each kind, the wrap chevron and the separator beside the line numbers,
// read back from the window's pixels.
#include "shellfixture.h"

#include "display/colors.h"
#include "display/paint.h"
#include "textstore/rows.h"

using shelltest::WriteFile;

namespace {

class MarksTest : public ShellTest {
protected:
    Document* doc = nullptr;
    HDC dc = 0;
    int cw = 0, s = 0;

    void Open(const std::string& text)
    {
        DefaultFiles();
        WriteFile(Path("memo.txt"), text);
        ASSERT_EQ(Start({Path("memo.txt")}), INIT_RUN);
        doc = ActiveDocument();
        ASSERT_NE(doc, nullptr);
        cw = doc->CharWidth + (doc->FixedPitch ? doc->xDotSpace : 0);
        s = doc->CharHeight;
        ASSERT_EQ(cw, 8);
        ASSERT_EQ(s, 16);
        // The caret blinks over the text: keep it off the marks.
        HideCaret(ActiveDocumentWindow);
    }
    void TearDown() override
    {
        if (dc) ReleaseDC(ActiveDocumentWindow, dc);
        ShellTest::TearDown();
    }
    COLORREF At(int x, int y)
    {
        if (!dc) dc = GetDC(ActiveDocumentWindow);
        return GetPixel(dc, x, y);
    }
    int RowTop(int row) const { return doc->HeaderHeight + doc->InterLinePixels + row * doc->RowPitch; }
    int TextX(int cells) const { return Paint.TextOrigin + cells * cw; }

    // The downward return arrow of a cell at (x0, y0): its stem and the ends
    // of its head in the ink, the cell's corners in the background.
    void ExpectReturnArrow(int x0, int y0, COLORREF ink, const char* what)
    {
        COLORREF back = CurrentColors[CI_TEXT_BACK];
        int d = (doc->CharWidth / 2) & ~1;
        for (int y = y0 + s / 5; y <= y0 + s - s / 5; ++y) EXPECT_EQ(At(x0 + d, y), ink) << what << " stem y " << y - y0;
        EXPECT_EQ(At(x0 + 2, y0 + s / 2 + 1), ink) << what << " head";
        EXPECT_EQ(At(x0 + 2 * d - 2, y0 + s / 2 + 1), ink) << what << " head";
        for (POINT p : {POINT{0, 0}, POINT{cw - 1, 0}, POINT{0, s - 1}, POINT{cw - 1, s - 1}, POINT{d, 1}})
            EXPECT_EQ(At(x0 + p.x, y0 + p.y), back) << what << " background at " << p.x << "," << p.y;
    }
};

TEST_F(MarksTest, EachLineEndShowsItsMarkAndTheSeparatorRunsBesideTheNumbers)
{
    ASSERT_NO_FATAL_FAILURE(Open("abc\r\nde\nf\r" + std::string(200, 'w') + "\r\nlast"));
    ASSERT_GT(doc->PrintNumber, 0);
    struct Row {
        int row, cells, item;
        const char* what;
    } rows[] = {{0, 3, CI_RETURN, "CR LF"}, {1, 2, CI_RETURN_LF, "LF"}, {2, 1, CI_RETURN_CR, "CR"}};
    for (const Row& r : rows) ExpectReturnArrow(TextX(r.cells), RowTop(r.row), CurrentColors[r.item], r.what);

    // A wrapped row ends in the chevron pointing back to the row start.
    RowInfo wrapped{};
    ASSERT_EQ(GetRowInfo(doc, 3, 1, &wrapped, nullptr), 1);
    ASSERT_EQ(wrapped.EndType, LINE_END_WRAPPED);
    int x0 = TextX(wrapped.Length), y0 = RowTop(3), p = doc->CharWidth / 2, mid = s / 2;
    COLORREF fold = CurrentColors[CI_FOLD];
    EXPECT_EQ(At(x0 + 1, y0 + mid), fold);
    EXPECT_EQ(At(x0 + p + 1, y0 + mid - p), fold);
    EXPECT_EQ(At(x0 + p + 1, y0 + mid + p), fold);
    EXPECT_EQ(At(x0 + cw - 1, y0 + mid), CurrentColors[CI_TEXT_BACK]);

    // The separator: one line in the middle of the cell before the text,
    // on every row, numbered or not.
    int sx = Paint.TextOrigin - cw + p;
    for (int row = 0; row < 5; ++row)
        for (int y = RowTop(row); y < RowTop(row) + s; ++y) {
            EXPECT_EQ(At(sx, y), CurrentColors[CI_NUM_LINE]) << "row " << row;
            EXPECT_EQ(At(sx + 1, y), CurrentColors[CI_NUM_BACK]) << "row " << row;
        }
}

TEST_F(MarksTest, ALineTypedIntoKeepsItsMarkAfterItsNewEnd)
{
    ASSERT_NO_FATAL_FAILURE(Open("abc\r\ndef\r\n"));
    ExpectReturnArrow(TextX(3), RowTop(0), CurrentColors[CI_RETURN], "before");
    Type("xy");
    ExpectReturnArrow(TextX(5), RowTop(0), CurrentColors[CI_RETURN], "typed");
    plat::HeadlessAdvance(1000);
    Pump();
    ExpectReturnArrow(TextX(5), RowTop(0), CurrentColors[CI_RETURN], "after typing");
    ExpectReturnArrow(TextX(3), RowTop(1), CurrentColors[CI_RETURN], "next line");
    // Painted again, the marks stay as they are.
    InvalidateRect(ActiveDocumentWindow, nullptr, FALSE);
    UpdateWindow(ActiveDocumentWindow);
    ExpectReturnArrow(TextX(5), RowTop(0), CurrentColors[CI_RETURN], "repainted");
}

}  // namespace
