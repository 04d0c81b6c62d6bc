// What the renderer puts on paper, read back from the PDF printer's file:
// vertical printing, ruby and emphasis dots, upright pairs, box-drawing
// characters, heading fonts and justified proportional rows.
#include "shellfixture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "shell/print/formats.h"
#include "shell/print/printdlg.h"
#include "printpdf.h"

namespace {

constexpr int DPI = 300;
int Px(double points) { return int(points * DPI / 72 + 0.5); }

// The box of the ink inside a box of points, in pixels; empty when none.
struct InkBox {
    int Left = 0, Top = 0, Right = -1, Bottom = -1;
    int Width() const { return Right - Left + 1; }
    int Height() const { return Bottom - Top + 1; }
};

InkBox InkIn(const Picture& p, double x0, double y0, double x1, double y1)
{
    InkBox b{1 << 30, 1 << 30, -1, -1};
    for (int y = Px(y0); y < Px(y1); ++y)
        for (int x = Px(x0); x < Px(x1); ++x)
            if (p.At(x, y)) {
                b.Left = std::min(b.Left, x);
                b.Top = std::min(b.Top, y);
                b.Right = std::max(b.Right, x);
                b.Bottom = std::max(b.Bottom, y);
            }
    return b.Right < 0 ? InkBox{} : b;
}

// The longest run of ink along a row or a column of pixels.
int LongestRun(const Picture& p, int at, bool across, int from, int to)
{
    int best = 0, run = 0;
    for (int i = from; i < to; ++i) {
        bool ink = across ? p.At(i, at) : p.At(at, i);
        run = ink ? run + 1 : 0;
        best = std::max(best, run);
    }
    return best;
}

// The longest stroke of ink inside a word's box, across or down.
int LongestStroke(const Picture& p, const PdfWord& w, bool across)
{
    int best = 0;
    int x0 = Px(w.XMin), x1 = Px(w.XMax), y0 = Px(w.YMin), y1 = Px(w.YMax);
    if (across)
        for (int y = y0; y < y1; ++y) best = std::max(best, LongestRun(p, y, true, x0, x1));
    else
        for (int x = x0; x < x1; ++x) best = std::max(best, LongestRun(p, x, false, y0, y1));
    return best;
}

const PdfWord* FindWord(const std::vector<PdfWord>& words, const std::string& text, int nth = 0)
{
    for (const PdfWord& w : words)
        if (w.Text == text && nth-- == 0) return &w;
    return nullptr;
}

}  // namespace

class PrintRenderTest : public PdfPrinterTest {
protected:
    // Prints the text (Shift-JIS lines) with the format keys given.
    bool Print(const std::string& text, const std::string& keys)
    {
        shelltest::WriteFile(Path("doc.txt"), text);
        shelltest::WriteFile(Path("VJW.INI"), "[Print1]\r\nFormatName=test\r\n" + keys);
        DefaultFiles();
        if (Start({Path("doc.txt")}) != INIT_RUN) return false;
        Document* doc = ActiveDocument();
        if (!doc) return false;
        answer = [](const std::string& caption) {
            if (caption.find("印刷") != std::string::npos) plat::HeadlessKey(VK_RETURN);
            else plat::HeadlessKey(VK_ESCAPE);
        };
        FilePrint(doc);
        Pump();
        if (const char* keep = std::getenv("VJ_KEEP_PDF")) Shell("cp '" + pdf + "' '" + keep + "'");
        return shelltest::Exists(pdf);
    }
};

// A '@' face lays the page out for the sheet turned a quarter clockwise:
// rows across the paper with their Japanese characters lying on their
// side, two half-width digits between them stood upright, the header up
// the left edge and the page number up the right.
TEST_F(PrintRenderTest, VerticalPrintingTurnsTheText)
{
    std::string text = "第12章　一の段\r\n第123章　二の段\r\n";
    ASSERT_TRUE(Print(text, "Font=@ＭＳ 明朝\r\nHeader1=%f\r\nHeaderPos1=3\r\nPagePos=2\r\n"));
    std::vector<PdfWord> words = PdfWords(pdf);
    const PdfWord *header = FindWord(words, "doc.txt"), *page = FindWord(words, "1");
    const PdfWord *first = FindWord(words, "第"), *second = FindWord(words, "第", 1);
    const PdfWord *pair = FindWord(words, "12"), *three = FindWord(words, "123"), *one = FindWord(words, "一");
    ASSERT_TRUE(header && page && first && second && pair && three && one) << PdfText(pdf);
    if (second->YMin < first->YMin) std::swap(first, second);
    // Rows run across, one below the other.
    EXPECT_NEAR(first->XMin, second->XMin, 0.5);
    EXPECT_GT(second->YMin, first->YMax - 0.5);
    // The header runs up the left edge, at its top (the right end of the
    // turned line); the page number up the right edge, in the middle.
    EXPECT_GT(header->YMax - header->YMin, 3 * (header->XMax - header->XMin));
    EXPECT_LT(header->XMax, first->XMin);
    EXPECT_LT(header->YMin, first->YMax + 20);
    EXPECT_GT(page->XMin, pair->XMax + 200);
    EXPECT_NEAR((page->YMin + page->YMax) / 2, 421, 30);

    Picture sheet = RenderPdfPage(pdf, Path("page"), DPI);
    ASSERT_GT(sheet.width, 0);
    // "一" lies on its side: a stroke down the paper.
    InkBox stroke = InkIn(sheet, one->XMin, one->YMin, one->XMax, one->YMax);
    EXPECT_GT(stroke.Height(), 3 * stroke.Width());
    // "12" stands upright as one cell: its digits are turned, so the stem of
    // the "1" runs across the paper; "123" is left on its side, its stems
    // running down.
    EXPECT_GT(LongestStroke(sheet, *pair, true), LongestStroke(sheet, *pair, false) * 3 / 2);
    EXPECT_GT(LongestStroke(sheet, *three, false), LongestStroke(sheet, *three, true) * 3 / 2);
}

// With the markup on, a '@' face prints ruby over its base and a dot
// beside each emphasised character, both on the side of the row's top
// (the right of the turned column).
TEST_F(PrintRenderTest, RubyAndEmphasisDotsStandBesideTheirBase)
{
    ASSERT_TRUE(Print("｛ルビ かんじ｝漢字｛/ルビ｝を｛傍点｝強調｛/｝する\r\n", "Font=@ＭＳ 明朝\r\nMemo=TRUE\r\n"));
    std::string all = PdfText(pdf);
    EXPECT_EQ(all.find("ルビ"), std::string::npos) << all;
    EXPECT_EQ(all.find("｛"), std::string::npos) << all;
    std::vector<PdfWord> words = PdfWords(pdf);
    const PdfWord *kan = FindWord(words, "漢"), *ji = FindWord(words, "字"), *emphasised = FindWord(words, "強"),
                  *next = FindWord(words, "調");
    const PdfWord *ka = FindWord(words, "か"), *n = FindWord(words, "ん"), *zi = FindWord(words, "じ");
    ASSERT_TRUE(kan && ji && emphasised && next && ka && n && zi) << all;
    const double height = kan->YMax - kan->YMin;
    for (const PdfWord* r : {ka, n, zi}) {
        EXPECT_LE(r->YMax, kan->YMin + 0.5);
        EXPECT_GT(r->YMin, kan->YMin - height);
        EXPECT_LT(r->YMax - r->YMin, height / 2);
    }
    // Spread over the two characters of its base.
    EXPECT_GE(ka->XMin, kan->XMin - 1);
    EXPECT_LE(zi->XMax, ji->XMax + 1);
    EXPECT_LT(ka->XMax, n->XMin);
    EXPECT_LT(n->XMax, zi->XMin);
    EXPECT_GT(zi->XMin, ji->XMin);
    std::vector<const PdfWord*> dots;
    for (const PdfWord& w : words)
        if (w.Text == "、") dots.push_back(&w);
    ASSERT_EQ(dots.size(), 2u) << all;
    for (const PdfWord* d : dots) {
        EXPECT_GE(d->XMin, emphasised->XMin);
        EXPECT_LE(d->XMin, next->XMax);
        EXPECT_LT(d->YMin, emphasised->YMin);
    }
    EXPECT_GT(std::max(dots[0]->XMin, dots[1]->XMin), next->XMin);
}

// Box-drawing characters print as lines, joined from row to row; none of
// their glyphs is printed.
TEST_F(PrintRenderTest, BoxDrawingCharactersPrintAsJoinedLines)
{
    ASSERT_TRUE(Print("┌──┬──┐\r\n│あい│うえ│\r\n└──┴──┘\r\n", ""));
    std::string all = PdfText(pdf);
    EXPECT_EQ(all.find("─"), std::string::npos) << all;
    EXPECT_EQ(all.find("│"), std::string::npos) << all;
    std::vector<PdfWord> words = PdfWords(pdf);
    const PdfWord *a = FindWord(words, "あい"), *u = FindWord(words, "うえ");
    ASSERT_TRUE(a && u) << all;
    Picture sheet = RenderPdfPage(pdf, Path("page"), DPI);
    ASSERT_GT(sheet.width, 0);
    // "あい│" is three cells.
    const double cell = (u->XMin - a->XMin) / 3, height = a->YMax - a->YMin;
    // The strokes run through the middles of the outer cells.
    const int left = Px(a->XMin - cell / 2), right = Px(u->XMin + cell * 5 / 2);
    for (double top : {a->YMin - 2 * height, a->YMax}) {
        int across = 0;
        for (int y = Px(top); y < Px(top + 2 * height); ++y)
            across = std::max(across, LongestRun(sheet, y, true, left - Px(cell), right + Px(cell)));
        EXPECT_GE(across, right - left - 2) << top;
    }
    // The uprights reach from the top row's middle to the bottom row's.
    int down = 0;
    for (int x = left - 3; x <= left + 3; ++x)
        down = std::max(down, LongestRun(sheet, x, false, Px(a->YMin - 3 * height), Px(a->YMax + 3 * height)));
    EXPECT_GE(down, Px(2 * height) - 2);
}

// A heading line prints in its heading font and takes the room it needs:
// the rows after it move down and the page holds fewer lines.
TEST_F(PrintRenderTest, AHeadingFontPushesTheColumnDown)
{
    // Sixty lines fill a page of sixty slots exactly; the heading takes more.
    std::string text = "｛見出し１｝見出し\r\n";
    for (int n = 1; n <= 65; ++n) text += "本文" + std::to_string(n) + "\r\n";
    ASSERT_TRUE(Print(text, "Memo=TRUE\r\nCaptionPrint=TRUE\r\nCapIndex1=1\r\nCap1Point=20\r\nHeight=60\r\n"));
    std::string one = PdfText(pdf, 1), two = PdfText(pdf, 2);
    EXPECT_EQ(one.find("見出し\n本文1\n本文2\n"), 0u) << one;
    EXPECT_NE(one.find("本文58"), std::string::npos) << one;
    EXPECT_EQ(one.find("本文59"), std::string::npos) << one;
    EXPECT_EQ(two.find("本文59"), 0u) << two;
    std::vector<PdfWord> words = PdfWords(pdf);
    const PdfWord *heading = FindWord(words, "見出し"), *first = FindWord(words, "本文"), *second = FindWord(words, "本文", 1);
    ASSERT_TRUE(heading && first && second) << one;
    if (second->YMin < first->YMin) std::swap(first, second);
    EXPECT_GT(heading->YMax - heading->YMin, 1.6 * (first->YMax - first->YMin));
    EXPECT_GT(first->YMin - heading->YMin, second->YMin - first->YMin + 2);
}

// A proportional face fills every row of a wrapped line to the text
// block's width, except the line's last row.
TEST_F(PrintRenderTest, ProportionalRowsAreJustified)
{
    std::string line;
    for (int n = 0; n < 60; ++n) line += "word" + std::to_string(n * 7) + " ";
    ASSERT_TRUE(Print(line + "\r\n", "Font=ＭＳ Ｐ明朝\r\nPagePos=0\r\n"));
    std::vector<std::pair<double, double>> rows;   // top, right end
    for (const PdfWord& w : PdfWords(pdf)) {
        auto row = std::find_if(rows.begin(), rows.end(), [&](auto& r) { return std::abs(r.first - w.YMin) < 2; });
        if (row == rows.end()) rows.push_back({w.YMin, w.XMax});
        else row->second = std::max(row->second, w.XMax);
    }
    std::sort(rows.begin(), rows.end());
    ASSERT_GE(rows.size(), 3u) << PdfText(pdf);
    const double edge = 595.3 - 28.35;   // A4 less the right margin of 10 mm
    for (size_t r = 0; r + 1 < rows.size(); ++r) EXPECT_NEAR(rows[r].second, edge, 1.5) << r;
    EXPECT_LT(rows.back().second, edge - 20);
}

// A page printed alone is the same page as in the whole print: the ruby
// carried over the end of the page before it (page 2) and a row ending in
// a half-width character before an upright pair's place (page 3) count
// although the rows before the range are not printed.
TEST_F(PrintRenderTest, APagePrintedAloneMatchesItsPageInTheWholePrint)
{
    std::string text;
    for (int i = 1; i <= 9; ++i) text += "第" + std::to_string(i) + "行\r\n";
    text += "あいうえおかきく｛ルビ ふりがなです｝漢字熟語｛/ルビ｝おわり\r\n";
    for (int i = 11; i <= 18; ++i) text += "第" + std::to_string(i) + "行\r\n";
    text += "あいうえおかきくけｱｲ12あいう\r\n";
    for (int i = 20; i <= 25; ++i) text += "第" + std::to_string(i) + "行\r\n";
    ASSERT_TRUE(Print(text, "Font=@ＭＳ 明朝\r\nMemo=TRUE\r\nHeight=10\r\nWidth=20\r\n"));
    std::string whole = Path("whole.pdf");
    Shell("cp '" + pdf + "' '" + whole + "'");
    ASSERT_EQ(PdfPages(whole), "3");
    Document* doc = ActiveDocument();
    ASSERT_NE(doc, nullptr);
    // A page's words with their places, in one order.
    auto words = [](const std::vector<PdfWord>& list) {
        std::vector<std::string> each;
        for (const PdfWord& w : list) {
            char box[64];
            std::snprintf(box, sizeof box, " %.0f,%.0f ", w.XMin, w.YMin);
            each.push_back(w.Text + box);
        }
        std::sort(each.begin(), each.end());
        std::string s;
        for (const std::string& w : each) s += w;
        return s;
    };
    for (int page : {2, 3}) {
        SCOPED_TRACE(page);
        unlink(pdf.c_str());
        answer = [page](const std::string& caption) {
            HWND dialog = GetActiveWindow();
            if (caption.find("印刷") != std::string::npos) {
                CheckRadioButton(dialog, 26837, 26839, 26839);
                SendMessage(dialog, WM_COMMAND, 26839, MAKELONG(GetDlgItem(dialog, 26839), BN_CLICKED));
                SetDlgItemInt(dialog, 26863, UINT(page), FALSE);
                SetDlgItemInt(dialog, 26864, UINT(page), FALSE);
                plat::HeadlessKey(VK_RETURN);
            } else {
                plat::HeadlessKey(VK_ESCAPE);
            }
        };
        FilePrint(doc);
        Pump();
        ASSERT_EQ(PdfPages(pdf), "1");
        std::string alone = words(PdfWords(pdf)), inWhole = words(PdfWords(whole, page));
        EXPECT_EQ(alone, inWhole);
        // The rest of the base and, lying on their side, the digits after
        // the row that ended in a half-width character.
        if (page == 2) EXPECT_NE(inWhole.find("熟"), std::string::npos) << inWhole;
        else EXPECT_EQ(inWhole.find("12 "), std::string::npos) << inWhole;
    }
}
