// Row breaks: widths, line-breaking rules at row starts and ends, word wrap,
// mail headers and quotes, stepped widths.
#include "textstore/wrap.h"
#include "textstore/settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// n counts copies, not bytes: ten of "あ" are 20 bytes, exactly one row at width 20.
std::string Repeat(const std::string& s, int n)
{
    std::string r;
    for (int i = 0; i < n; i++) r += s;
    return r;
}

// A fixed-pitch document of the given width with every rule off.
Document MakeDoc(int width)
{
    Document d{};
    d.Width = int16_t(width);
    d.TabStop = 8;
    d.CharWidth = 8;
    d.CharHeight = 16;
    d.FixedPitch = 1;
    d.FormatWidth = 70;
    return d;
}

class WrapTest : public ::testing::Test {
protected:
    // Null for both arguments brings in the default sets, which LineBreakingSets relies on at its
    // start. That test also replaces and frees them, so they have to be set again before the next
    // test.
    void SetUp() override { SetKinsokuChars(nullptr, nullptr); }
    void TearDown() override { ResetCommonSettings(); }
    // first is the row at which the line starts; SteppedWidths uses it to place a line on either
    // side of a change of width.
    static int Rows(Document& d, const std::string& s, uint32_t first = 0)
    {
        return CountLineRows(&d, s.data(), int(s.size()), first);
    }
    static int First(Document& d, const std::string& s, uint32_t row = 0)
    {
        return NextRowLength(&d, s.data(), int(s.size()), WRAP_WHOLE_LINE, row);
    }
};

// The four flags go into TopKinsoku, BottomKinsoku, ReturnKinsoku and Wordwrap. Width is in
// single-byte cells, so a full-width character uses two.
struct WrapCase {
    const char* what;
    std::string text;
    int width;
    int top, bottom, hangReturn, wordwrap;
    int rows;      // CountLineRows
    int firstRow;  // bytes of the first row
};

TEST_F(WrapTest, FixedPitchTable)
{
    const std::string a = "あ", maru = "。", kagi = "「";
    // The line end needs a cell of its own: ten full-width characters fill 20 cells and push it to
    // a second row, unless hangReturn lets it stay past the edge. Twenty characters therefore give
    // three rows, or two when it hangs. At width 1 a two-byte character still gets a row to
    // itself, so a row is not empty while text remains.
    const WrapCase cases[] = {
        {"fifteen full-width", Repeat(a, 15), 20, 0, 0, 0, 0, 2, 20},
        {"ten full-width, end takes a row", Repeat(a, 10), 20, 0, 0, 0, 0, 2, 20},
        {"ten full-width, end hangs", Repeat(a, 10), 20, 0, 0, 1, 0, 1, 20},
        {"twenty full-width", Repeat(a, 20), 20, 0, 0, 0, 0, 3, 20},
        {"twenty full-width, end hangs", Repeat(a, 20), 20, 0, 0, 1, 0, 2, 20},
        {"empty line", "", 20, 0, 0, 0, 0, 1, 0},
        {"maru hangs", Repeat(a, 10) + maru + a, 20, 1, 0, 0, 0, 2, 22},
        {"second maru starts the row", Repeat(a, 10) + maru + maru + a, 20, 1, 0, 0, 0, 2, 22},
        {"maru without the rule", Repeat(a, 10) + maru + a, 20, 0, 0, 0, 0, 2, 20},
        {"ascii letters never hang", Repeat(a, 10) + "x", 20, 1, 0, 0, 0, 2, 20},
        {"kagi moves down", Repeat(a, 9) + kagi + Repeat(a, 3), 20, 0, 1, 0, 0, 2, 18},
        {"kagi without the rule", Repeat(a, 9) + kagi + Repeat(a, 3), 20, 0, 0, 0, 0, 2, 20},
        {"word moves down", "abcdefghijkl mnopqrstuvwxyz", 20, 0, 0, 0, 1, 2, 13},
        {"space in first half: cut", "abc defghijklmnopqrstuvwxyz", 20, 0, 0, 0, 1, 2, 20},
        {"no word wrap", "abcdefghijkl mnopqrstuvwxyz", 20, 0, 0, 0, 0, 2, 20},
        {"tab at the limit", Repeat("a", 19) + "\tb", 20, 0, 0, 0, 0, 2, 19},
        {"escape pair whole", Repeat("a", 19) + "\xFF\x41" "b", 20, 0, 0, 0, 0, 2, 19},
        {"double-byte whole", Repeat("a", 19) + a + "b", 20, 0, 0, 0, 0, 2, 19},
        {"wider than the row", Repeat(a, 3), 1, 0, 0, 0, 0, 4, 2},
    };
    for (const WrapCase& c : cases) {
        Document d = MakeDoc(c.width);
        d.TopKinsoku = uint8_t(c.top);
        // One character may hang past the edge. "。" after 20 bytes makes the first row 22 bytes
        // long, and a second "。" has to start the next row.
        d.cntTopKinsoku = 1;
        // An opening bracket that would end the row moves down: nine characters take 18 bytes, and
        // "「" in cells 18 and 19 goes to the next row.
        d.BottomKinsoku = uint8_t(c.bottom);
        d.cntBottomKinsoku = 1;
        d.ReturnKinsoku = uint8_t(c.hangReturn);
        // The cut comes after the last space if that lies far enough along: "abcdefghijkl " gives
        // 13 bytes. A space at byte 3 is in the first half of the row, so that line is cut at 20.
        d.Wordwrap = uint8_t(c.wordwrap);
        EXPECT_EQ(Rows(d, c.text), c.rows) << c.what;
        EXPECT_EQ(First(d, c.text), c.firstRow) << c.what;
    }
}

TEST_F(WrapTest, RowLengthsCoverTheTextExactly)
{
    // Counting and cutting must agree: walking a line row by row gives as
    // many rows as counting says.
    const std::string texts[] = {
        Repeat("あ", 37) + "。。」" + Repeat("word ", 20),
        Repeat("「あ", 30),
        Repeat("it's a test, ", 12),
        Repeat("\ta\xFF\x30", 25),
    };
    for (int top = 0; top < 2; top++) {
        for (int ww = 0; ww < 2; ww++) {
            for (const std::string& s : texts) {
                // An odd width leaves one cell over after ten full-width characters, so
                // double-byte text does not fill its rows evenly.
                Document d = MakeDoc(21);
                d.TopKinsoku = d.BottomKinsoku = uint8_t(top);
                d.cntTopKinsoku = d.cntBottomKinsoku = 1;
                d.Wordwrap = uint8_t(ww);
                // With the line end hanging, it takes no row of its own. The walk below stops when
                // the bytes run out and could not count such a row.
                d.ReturnKinsoku = 1;
                int rows = 0;
                size_t at = 0;
                while (at < s.size()) {
                    // The call sees just the rest of the line, so the cut has to depend on the
                    // text from the row's start onwards.
                    int n = NextRowLength(&d, s.data() + at, int(s.size() - at), nullptr, 0);
                    // A length of zero would leave at where it is and the loop would not end.
                    ASSERT_GT(n, 0);
                    at += size_t(n);
                    rows++;
                }
                EXPECT_EQ(rows, Rows(d, s)) << s;
            }
        }
    }
}

TEST_F(WrapTest, ProportionalRowsBreakByPixels)
{
    Document d = MakeDoc(20);
    d.FixedPitch = 0;  // measured: 8 pixels a byte, 160 pixels a row
    EXPECT_EQ(First(d, std::string(25, 'a')), 20);
    EXPECT_EQ(Rows(d, std::string(25, 'a')), 2);
    EXPECT_EQ(Rows(d, std::string(20, 'a')), 1);  // no row of its own for the line end
    // A row has 160 pixels; after the tab 96 are left, which hold twelve letters, and the tab
    // itself makes 13 bytes.
    EXPECT_EQ(First(d, "\t" + std::string(30, 'b')), 13);  // the tab takes 64 pixels
    d.CharHeight = 0;  // the limit is then Width pixels
    // Two letters take 16 of the 20 pixels and a third would need 24.
    EXPECT_EQ(First(d, std::string(25, 'a')), 2);
}

TEST_F(WrapTest, MailWidthsAndQuotes)
{
    Document d = MakeDoc(40);
    d.FormatWidth = 30;
    d.MailText = 1;
    // Longer than both widths, so the first row's length shows which of the two was used.
    const std::string body(50, 'a');
    EXPECT_EQ(First(d, body), 30);
    EXPECT_EQ(First(d, ">" + body), 40);  // quoted lines keep the full width
    d.BufferKind = BUFFER_KIND_CUT;
    EXPECT_EQ(First(d, body), 40);  // buffers are never narrowed
}

TEST_F(WrapTest, QuoteAndHeaderLines)
{
    // A header name counts only with notFmtHdr set, in either case, and must match whole. A name
    // before ">" counts only with quoteName set and fails on a space, single or full width, or on
    // an arrow such as "->" or "=>".
    struct Case {
        const char* line;
        int notFmtHdr, quoteName, expected;
    } cases[] = {
        {"Subject: hello", 1, 0, 1}, {"subject: hello", 1, 0, 1}, {"Subject: hello", 0, 0, 0},
        {"Subjects: x", 1, 0, 0},    {"> quoted", 0, 0, 1},       {"foo> text", 0, 0, 0},
        {"foo> text", 0, 1, 1},      {"a->b> c", 0, 1, 0},        {"a b> c", 0, 1, 0},
        {">", 0, 0, 1},              {"x=> y", 0, 1, 0},          {"名前> 本文", 0, 1, 1},
        {"名　前> 本文", 0, 1, 0},  {"", 0, 1, 0},
    };
    for (const Case& c : cases) {
        Document d = MakeDoc(40);
        d.NotFmtHdr = uint8_t(c.notFmtHdr);
        d.QuoteName = uint8_t(c.quoteName);
        EXPECT_EQ(IsQuoteOrHeaderLine(&d, c.line, int(std::strlen(c.line)), 1), c.expected) << c.line;
    }
    // Further marks add to ">", which still counts. The full-width "＃" must match neither the
    // single-byte "#" nor "｜", so both bytes have to be compared.
    std::strcpy(QuoteMarks[1], "｜");
    std::strcpy(QuoteMarks[2], "#");
    Document d = MakeDoc(40);
    EXPECT_EQ(IsQuoteOrHeaderLine(&d, ">x", 2, 0), 1);
    EXPECT_EQ(IsQuoteOrHeaderLine(&d, "｜x", 3, 0), 1);
    EXPECT_EQ(IsQuoteOrHeaderLine(&d, "＃x", 3, 0), 0);  // same lead byte, other character
}

TEST_F(WrapTest, SteppedWidths)
{
    Document d = MakeDoc(60);
    d.Dangake = 1;
    d.ArticleFormat = 1;
    // Rows 0 to 4 are 40 wide and row 5 is the first with the full 60. A line starting at row 4 so
    // gets one short row before the wide ones.
    d.DangakeSteps[0] = {5, 40};
    const std::string line(100, 'a');
    EXPECT_EQ(Rows(d, line, 0), 3);  // 40 + 40 + 20
    EXPECT_EQ(Rows(d, line, 4), 3);  // 40, 60, and the full row's line end
    EXPECT_EQ(Rows(d, line, 5), 2);  // 60 + 40
    EXPECT_EQ(First(d, line, 4), 40);
    EXPECT_EQ(First(d, line, 5), 60);
    // The flag is cleared in the document passed in, so wrapping changes its caller's data here.
    EXPECT_EQ(d.ArticleFormat, 0);  // stepped widths switch itemised widths off
}

TEST_F(WrapTest, LineBreakingSets)
{
    EXPECT_EQ(IsLineStartForbidden("。"), 1);
    EXPECT_EQ(IsLineStartForbidden(")"), 1);
    EXPECT_EQ(IsLineStartForbidden("あ"), 0);
    EXPECT_EQ(IsLineEndForbidden("「"), 1);
    EXPECT_EQ(IsLineEndForbidden("a"), 0);
    // The trail byte 0x42 is also the letter B, so a search of the set byte by byte would wrongly
    // forbid B.
    SetKinsokuChars("a\x81\x42", "");  // letters are never forbidden
    EXPECT_EQ(IsLineStartForbidden("a"), 0);
    EXPECT_EQ(IsLineStartForbidden("\x81\x42"), 1);
    EXPECT_EQ(IsLineStartForbidden("B"), 0);
    EXPECT_EQ(IsLineStartForbidden("\x42"), 0);  // a trail byte alone is no match
    FreeKinsokuChars();
    EXPECT_EQ(IsLineStartForbidden("。"), 0);
    Document d = MakeDoc(20);
    d.TopKinsoku = d.cntTopKinsoku = 1;
    std::string s = std::string(20, 'x') + "。";
    // The shared sets are empty at this point, so only the set passed in can let "。" hang: 20
    // bytes and 2 more.
    EXPECT_EQ(NextRowLengthKinsoku(&d, s.data(), int(s.size()), "。", "", 0), 22);
    EXPECT_EQ(IsLineStartForbidden("。"), 0);  // the sets are put back
}

}  // namespace
