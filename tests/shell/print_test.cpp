// Printing as a user meets it, headless: a Japanese document printed to
// the PDF printer with the print dialog answered by keys and the file read
// back with pdfinfo and pdftotext; the page count, a cancelled job, the
// printer DC of a format whose printer is missing; and the markup passes.
#include "shellfixture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "plat/unicode.h"
#include "shell/print/formats.h"
#include "shell/print/markup.h"
#include "shell/print/pagelayout.h"
#include "shell/print/printdlg.h"
#include "shell/print/printer.h"
#include "shell/print/printjob.h"
#include "shell/print/printsub.h"
#include "printpdf.h"

// Prints a generated document through the real dialogs and reads the resulting PDF back as text or
// as pixels. StartWithLines writes the document and the print format and starts the editor; each
// test then sets answer, which picks the keys by the caption of the waiting dialog, and calls
// FilePrint. The answer has to be set first, because the dialogs open inside that call. The markup
// tests need no editor and call the expansion directly, resetting the numbering, which is shared
// between calls. The last part compares the preview's pixels with the printed page.
class PrintTest : public PdfPrinterTest {
protected:
    void PreviewAgainstPrint(const char* face);

    // A document of n lines "第N行　日本語の本文" in Shift-JIS.
    Document* StartWithLines(int n, const std::string& keys = "")
    {
        std::string text;
        for (int i = 1; i <= n; ++i) {
            char line[64];
            std::snprintf(line, sizeof line, "第%d行　日本語の本文\r\n", i);
            text += line;
        }
        shelltest::WriteFile(Path("doc.txt"), text);
        // Height=50 puts 50 lines on a page, so 120 lines take three pages of 50, 50 and 20.
        // Further keys are added at the end and therefore belong to the [Print1] section.
        std::string ini = "[Print1]\r\nFormatName=test\r\nHeight=50\r\nNumber=TRUE\r\n"
                          "Header1=%f\r\nHeaderPos1=1\r\nPagePos=2\r\n" + keys;
        shelltest::WriteFile(Path("VJW.INI"), ini);
        DefaultFiles();
        EXPECT_EQ(Start({Path("doc.txt")}), INIT_RUN);
        return ActiveDocument();
    }
};

TEST_F(PrintTest, APrintedDocumentHoldsItsTextHeadersFootersAndLineNumbers)
{
    Document* doc = StartWithLines(120);
    ASSERT_NE(doc, nullptr);
    answer = [](const std::string& caption) {
        if (caption.find("印刷") != std::string::npos) plat::HeadlessKey(VK_RETURN);
        else plat::HeadlessKey(VK_ESCAPE);
    };
    FilePrint(doc);
    Pump();
    ASSERT_TRUE(shelltest::Exists(pdf));
    // The page count comes as text from the PDF tools, hence the comparison with a string.
    EXPECT_EQ(PdfPages(pdf), "3");
    std::string one = PdfText(pdf, 1), three = PdfText(pdf, 3);
    // The header names the file, the footer numbers the page.
    EXPECT_NE(one.find("doc.txt"), std::string::npos) << one;
    EXPECT_NE(three.find("3"), std::string::npos);
    // Line numbers and the body in order: lines 1..50 on page 1.
    size_t first = one.find("1第1行"), last = one.find("50第50行");
    EXPECT_NE(first, std::string::npos) << one;
    EXPECT_NE(last, std::string::npos);
    EXPECT_LT(first, last);
    EXPECT_EQ(one.find("第51行"), std::string::npos);
    EXPECT_NE(three.find("120第120行"), std::string::npos) << three;
    EXPECT_NE(three.find("日本語の本文"), std::string::npos);
}

TEST_F(PrintTest, CountingGivesThePagesAndDropsTheKeysTypedMeanwhile)
{
    Document* doc = StartWithLines(120);
    ASSERT_NE(doc, nullptr);
    // Values that no check accepts, in case the print dialog never appears.
    int pages = -2, leftKeys = -1;
    answer = [&](const std::string& caption) {
        if (caption.find("印刷") == std::string::npos) {
            plat::HeadlessKey(VK_ESCAPE);
            return;
        }
        HWND dialog = GetActiveWindow();
        // A key pressed before the count begins; it must be gone once the count is over.
        PostMessage(dialog, WM_KEYDOWN, 'A', 0);
        // Counted while the print dialog is open, with the printer DC that the dialog works with.
        pages = CountPrintPages(doc, GetPrinterDC());
        MSG msg;
        // Only looks for a key press and leaves the queue as it is, so the Esc below is the next
        // key the dialog gets.
        leftKeys = PeekMessage(&msg, 0, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE) ? 1 : 0;
        plat::HeadlessKey(VK_ESCAPE);
    };
    FilePrint(doc);
    Pump();
    EXPECT_EQ(pages, 3);
    EXPECT_EQ(leftKeys, 0);
    // The dialog was left with Esc, so counting alone must not have written a file.
    EXPECT_FALSE(shelltest::Exists(pdf));
}

TEST_F(PrintTest, CancelDuringTheFirstPageLeavesNoFile)
{
    // The port FILE: makes the print job ask for a file name, and that prompt is what this test
    // answers.
    shelltest::WriteFile(Path("win.ini"), "[windows]\r\ndevice=PDF,vjpdf,FILE:\r\n");
    Document* doc = StartWithLines(120);
    ASSERT_NE(doc, nullptr);
    // The answer function holds this by reference, so the second run can be sent to another file
    // without a new function.
    std::string chosen = pdf;
    bool cancel = true;
    answer = [&](const std::string& caption) {
        // Asked before the test for the general print caption, so a caption that holds both words
        // is treated as the file prompt.
        if (caption.find("ファイルへ出力") != std::string::npos) {
            // The file name, then (when cancelling) Esc for the progress
            // box that comes next.
            SetDlgItemText(GetActiveWindow(), 0x0480, chosen.c_str());
            plat::HeadlessKey(VK_RETURN);
            if (cancel) plat::HeadlessKey(VK_ESCAPE);
        } else if (caption.find("印刷") != std::string::npos) {
            plat::HeadlessKey(VK_RETURN);
        } else {
            plat::HeadlessKey(VK_ESCAPE);
        }
    };
    FilePrint(doc);
    Pump();
    // Makes sure that the prompt for the file really came up. Without this, the missing file could
    // also mean that the job never got that far.
    bool asked = false;
    for (const std::string& c : captions) asked = asked || c.find("ファイルへ出力") != std::string::npos;
    EXPECT_TRUE(asked);
    EXPECT_FALSE(shelltest::Exists(pdf));
    // Without the Esc the same answers print the file.
    chosen = Path("second.pdf");
    cancel = false;
    FilePrint(doc);
    Pump();
    EXPECT_EQ(PdfPages(chosen), "3");
}

TEST_F(PrintTest, APrinterThatCannotBeMadeKeepsThePreviousDC)
{
    Document* doc = StartWithLines(3);
    ASSERT_NE(doc, nullptr);
    // The format in use is changed directly, without the dialog, and CreatePrinterDC reads the
    // printer from it.
    PrintFormat& w = PrintFormatStore.Working;
    std::snprintf(w.Driver, sizeof w.Driver, "vjpdf");
    std::snprintf(w.Device, sizeof w.Device, "PDF");
    std::snprintf(w.Output, sizeof w.Output, "%s", pdf.c_str());
    ASSERT_EQ(CreatePrinterDC(0), 1);
    HDC before = GetPrinterDC();
    ASSERT_NE(before, 0);
    std::snprintf(w.Driver, sizeof w.Driver, "vjcups");
    std::snprintf(w.Device, sizeof w.Device, "no-such-queue");
    // The new printer has to be tried before the old DC is given up: on failure the handle and the
    // device name stay those of the PDF printer, although the format now names another one.
    EXPECT_EQ(CreatePrinterDC(0), 0);
    EXPECT_EQ(GetPrinterDC(), before);
    EXPECT_STREQ(PrinterState.DeviceName, "PDF");
    // The test made the DC itself, without a print job that would end it, so it also deletes it.
    DeletePrinterDC();
}

// ---- Markup --------------------------------------------------------------------

class MarkupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetMarkupNumbering();
        // Turns the markup on. With 0 the tags are printed as ordinary text, which the decoration
        // test checks at its end.
        CurrentPrintLayout.Memo = 1;
    }
    void TearDown() override { ResetMarkupNumbering(); }

    // Each line in turn through the markup, as printed.
    static std::vector<std::string> Print(const std::vector<std::string>& lines, int capacity = 4096)
    {
        std::vector<std::string> out;
        // The buffers are reused for all lines, so what a longer line left behind may still be
        // there; only the returned length says what is valid.
        std::vector<char> text(static_cast<size_t>(capacity)), attrs(static_cast<size_t>(capacity));
        for (const std::string& line : lines) {
            uint16_t len = uint16_t(line.size());
            int heading = 0;
            // The length goes in as that of the source line and comes back as that of the printed
            // text.
            ApplyPrintMarkup(line.c_str(), &len, text.data(), attrs.data(), capacity, &heading);
            out.emplace_back(text.data(), len);
        }
        return out;
    }
};

TEST_F(MarkupTest, NumbersAndReferencesFollowTheirTags)
{
    // A tag with %1 counts up with each line. "%1.%2" keeps the first number and starts the
    // second, so 3 is followed by 3.1, and the next "%1." gives 4. A start value is taken over
    // with its form: Ａ goes on with Ｂ, and 05 gives wide digits up to ９ and then 10. A reference
    // is empty until the tag with its name has been met. "%%" becomes one percent sign inside a
    // tag only.
    struct Case {
        std::vector<std::string> in, out;
    } cases[] = {
        {{"｛連番 %1.｝a", "｛連番 %1.｝b", "｛連番 %1.｝c", "｛連番 %1.%2｝d", "｛連番 %1.｝e"},
         {"1.a", "2.b", "3.c", "3.1d", "4.e"}},
        {{"｛連番 %1=Ａ｝", "｛連番 %1｝"}, {"Ａ", "Ｂ"}},
        {{"｛連番 %1=05｝", "｛連番 %1｝", "｛連番 %1｝", "｛連番 %1｝", "｛連番 %1｝", "｛連番 %1｝"},
         {"５", "６", "７", "８", "９", "10"}},
        {{"｛参照 fig｝前", "図｛連番 fig,%1｝", "｛参照 fig｝を見よ"}, {"前", "図1", "1を見よ"}},
        {{"100%%｛連番 %1%%｝"}, {"100%%1%"}},
    };
    for (const Case& c : cases) {
        // The numbers live on from line to line, so each case has to start from zero or it would
        // go on counting from the one before.
        ResetMarkupNumbering();
        EXPECT_EQ(Print(c.in), c.out) << c.in[0];
    }
}

TEST_F(MarkupTest, DecorationsHeadingsAndTagsAreTakenOut)
{
    char text[256], attrs[256];
    int heading = 0;
    std::string line = "x｛下線｝abc｛/｝y";
    uint16_t len = uint16_t(line.size());
    ApplyPrintMarkup(line.c_str(), &len, text, attrs, sizeof text, &heading);
    ASSERT_EQ(std::string(text, len), "xabcy");
    // The attributes belong to the text without tags: x is at 0, abc at 1 to 3 and y at 4. 255
    // marks a plain character and 17 an underlined one. The cast is needed because a signed char
    // would give -1 instead of 255.
    EXPECT_EQ((unsigned char)attrs[0], 255);
    EXPECT_EQ((unsigned char)attrs[1], 17);
    EXPECT_EQ((unsigned char)attrs[3], 17);
    EXPECT_EQ((unsigned char)attrs[4], 255);
    // No heading tag in the line gives -1; a level counts from 0, so the third level further down
    // gives 2.
    EXPECT_EQ(heading, -1);

    line = "｛下線｝abc";   // never closed: no decoration
    len = uint16_t(line.size());
    ApplyPrintMarkup(line.c_str(), &len, text, attrs, sizeof text, &heading);
    EXPECT_EQ(std::string(text, len), "abc");
    EXPECT_EQ((unsigned char)attrs[0], 255);

    line = "章｛見出し３｝の題";
    len = uint16_t(line.size());
    ApplyPrintMarkup(line.c_str(), &len, text, attrs, sizeof text, &heading);
    EXPECT_EQ(std::string(text, len), "章の題");
    EXPECT_EQ(heading, 2);

    // With the markup off, the line must come back byte for byte with its tags.
    CurrentPrintLayout.Memo = 0;
    line = "｛下線｝abc｛/｝";
    len = uint16_t(line.size());
    ApplyPrintMarkup(line.c_str(), &len, text, attrs, sizeof text, &heading);
    EXPECT_EQ(std::string(text, len), line);
}

TEST_F(MarkupTest, AnExpansionBeyondTheRoomIsRefusedAndItsTagRemoved)
{
    // Nine numbers of four digits from a tag of 32 bytes, in room for the
    // line and two bytes more.
    std::string line = std::string(40, 'a') + "｛連番 %1=9999%1%1%1%1%1%1%1%1｝";
    // Checks the count the test relies on: 40 letters and a tag of 32 bytes. Nine times "9999"
    // takes 36 bytes, so the expanded line needs 76, two more than the 74 offered.
    ASSERT_EQ(line.size(), 72u);
    // Filled with a marker byte, so that a write behind the 74 bytes can be seen in the last six.
    std::vector<char> text(80, '\x7F');
    uint16_t len = uint16_t(line.size());
    // The line is expanded in place, so it is copied in first, together with its ending zero.
    std::memcpy(text.data(), line.c_str(), line.size() + 1);
    ExpandNumberingTags(&len, text.data(), nullptr, 74);
    EXPECT_EQ(std::string(text.data(), len), std::string(40, 'a'));
    for (int i = 74; i < 80; ++i) EXPECT_EQ(text[size_t(i)], '\x7F');
    // With room the same tag expands.
    ResetMarkupNumbering();
    std::vector<char> room(128);
    len = uint16_t(line.size());
    std::memcpy(room.data(), line.c_str(), line.size() + 1);
    ExpandNumberingTags(&len, room.data(), nullptr, 128);
    // Within one tag the number counts up just once, so all nine places show 9999.
    EXPECT_EQ(std::string(room.data(), len), std::string(40, 'a') + std::string(36, '9'));
}

// ---- The preview against the printed page ------------------------------------------

namespace {

// Where the shown ink of one picture is matched by ink of the other within
// two pixels: every 24-pixel tile with ink has at least half of it matched.
bool Matches(const Picture& a, const Picture& b, int dy, std::string* where)
{
    // Checked tile by tile and not as a total for the page, so that one missing word isn't hidden
    // by all the ink that does match.
    for (int ty = 0; ty < a.height; ty += 24)
        for (int tx = 0; tx < a.width; tx += 24) {
            int inked = 0, matched = 0;
            for (int y = ty; y < ty + 24 && y < a.height; ++y)
                for (int x = tx; x < tx + 24 && x < a.width; ++x) {
                    // Only ink of the first picture is looked up in the second. Extra ink in the
                    // second goes unnoticed, which is why the caller compares both ways.
                    if (!a.At(x, y)) continue;
                    ++inked;
                    bool near = false;
                    for (int j = -2; j <= 2 && !near; ++j)
                        for (int i = -2; i <= 2 && !near; ++i) near = b.At(x + i, y + j + dy);
                    matched += near;
                }
            // Tiles with fewer than 8 inked pixels are skipped, since a few stray dots would
            // decide them. With 10 inked pixels, 4 matches fail (8 < 10) and 5 pass.
            if (inked >= 8 && matched * 2 < inked) {
                *where = std::to_string(tx) + "," + std::to_string(ty);
                return false;
            }
        }
    return true;
}

}  // namespace

// The preview of the first sheet against its page printed, in a face
// ('@' for vertical writing) or the format's own.
void PrintTest::PreviewAgainstPrint(const char* face)
{
    Document* doc = StartWithLines(120, "Frame=TRUE\r\n" + (face ? "Font=" + std::string(face) + "\r\n" : ""));
    ASSERT_NE(doc, nullptr);
    // A preview window that shows the whole page.
    PrintFormatStore.LayoutMax = 0;
    PrintFormatStore.LayoutX = PrintFormatStore.LayoutY = 0;
    PrintFormatStore.LayoutWidth = 640;
    PrintFormatStore.LayoutHeight = 900;
    Picture shown;
    // The full size is that of the whole page window, even where its container shows less. The
    // dialogs counter tells the first wait of the print dialog from the later ones.
    int fullWidth = 0, fullHeight = 0, dialogs = 0;
    answer = [&](const std::string& caption) {
        HWND active = GetActiveWindow();
        if (caption.find("プレビュー") != std::string::npos) {
            for (const plat::HeadlessWindow& w : plat::HeadlessListWindows()) {
                // Among all windows only the page itself is read, recognised by its class and
                // control number together.
                if (w.className != "VJPreViewClass" || GetDlgCtrlID(w.hwnd) != 27020) continue;
                // The part of the page the container shows.
                RECT r{}, visible{};
                GetClientRect(w.hwnd, &r);
                GetClientRect(GetParent(w.hwnd), &visible);
                // Kept before the rectangle is cut down, because the printed page is later scaled
                // to the size of the whole page.
                fullWidth = r.right;
                fullHeight = r.bottom;
                r.right = std::min(r.right, visible.right);
                r.bottom = std::min(r.bottom, visible.bottom);
                shown.width = r.right;
                shown.height = r.bottom;
                shown.ink.assign(size_t(r.right) * r.bottom, 0);
                HDC dc = GetDC(w.hwnd);
                for (int y = 0; y < r.bottom; ++y)
                    for (int x = 0; x < r.right; ++x) {
                        COLORREF c = GetPixel(dc, x, y);
                        int red = GetRValue(c), green = GetGValue(c), blue = GetBValue(c);
                        // Ink is a pixel of equal red, green and blue darker than 200. A grey of
                        // 120 counts; white and coloured pixels don't, and neither does a point
                        // that can't be read.
                        shown.ink[size_t(y) * r.right + x] = c != CLR_INVALID && red == green && green == blue && red < 200;
                    }
                ReleaseDC(w.hwnd, dc);
            }
            plat::HeadlessKey(VK_ESCAPE);
        } else if (caption.find("印刷") != std::string::npos) {
            // First the preview, then the print.
            if (dialogs++ == 0) PostMessage(active, WM_COMMAND, 26821, 0);
            else plat::HeadlessKey(VK_RETURN);
        } else {
            plat::HeadlessKey(VK_ESCAPE);
        }
    };
    FilePrint(doc);
    Pump();
    // The picture stays empty if no page window was found, and an empty picture would match
    // anything.
    ASSERT_GT(shown.width, 100);
    ASSERT_TRUE(shelltest::Exists(pdf));
    std::string base = Path("page");
    // The first page is drawn at exactly the preview's full size, so that a pixel of one picture
    // has the same place in the other.
    Shell("pdftoppm -f 1 -l 1 -gray -scale-to-x " + std::to_string(fullWidth) + " -scale-to-y " +
          std::to_string(fullHeight) + " '" + pdf + "' '" + base + "'");
    Picture printed = ReadPgm(base + "-1.pgm");
    ASSERT_EQ(printed.width, fullWidth);
    // Only what the preview shows is compared.
    printed.height = std::min(printed.height, shown.height);
    std::vector<uint8_t> rows;
    for (int y = 0; y < printed.height; ++y)
        for (int x = 0; x < shown.width; ++x) rows.push_back(printed.At(x, y));
    printed.width = shown.width;
    printed.ink = rows;
    ASSERT_GT(shown.height, 200);
    std::string where;
    EXPECT_TRUE(Matches(shown, printed, 0, &where)) << "shown ink not printed at " << where;
    EXPECT_TRUE(Matches(printed, shown, 0, &where)) << "printed ink not shown at " << where;
    // The comparison notices a page moved by a line.
    EXPECT_FALSE(Matches(shown, printed, shown.height / 60, &where));
    // A vertical face turns the header up the page's edge.
    int headers = 0;
    for (const PdfWord& w : PdfWords(pdf))
        if (w.Text == "doc.txt") {
            ++headers;
            // A word that is taller than wide runs down the page. This must be so exactly when a
            // face was given, which in these tests is the vertical one.
            EXPECT_EQ(w.YMax - w.YMin > w.XMax - w.XMin, face != nullptr) << w.XMin << " " << w.YMin << " " << w.XMax << " " << w.YMax;
        }
    // Without this the loop could pass without having found a single header.
    EXPECT_GT(headers, 0);
}

TEST_F(PrintTest, ThePreviewShowsThePrintedPage)
{
    PreviewAgainstPrint(nullptr);
}

TEST_F(PrintTest, ThePreviewShowsTheVerticalPageAsPrinted)
{
    PreviewAgainstPrint("@ＭＳ 明朝");
}

TEST_F(PrintTest, AShadingListWithoutASelectionKeepsItsPattern)
{
    Document* doc = StartWithLines(3);
    ASSERT_NE(doc, nullptr);
    PrintFormat& w = PrintFormatStore.Working;
    w.Ami1 = 4;
    w.Ami2 = 2;
    answer = [](const std::string& caption) {
        HWND d = GetActiveWindow();
        if (caption.find("強調印刷設定") != std::string::npos) {
            // An index of -1 takes the selection away, so asking the list for its choice gives an
            // error value. That must not be stored as a pattern.
            SendDlgItemMessage(d, 27800, LB_SETCURSEL, WPARAM(-1), 0);
            SendDlgItemMessage(d, 27801, LB_SETCURSEL, 5, 0);
            CheckDlgButton(d, 27810, 1);
            plat::HeadlessKey(VK_RETURN);
        } else {
            plat::HeadlessKey(VK_ESCAPE);
        }
    };
    EXPECT_EQ(ShadingDialog(FrameWindow), 1);
    // The first list had no choice and keeps its 4, while the second goes from 2 to the chosen 5.
    EXPECT_EQ(w.Ami1, 4);
    EXPECT_EQ(w.Ami2, 5);
    EXPECT_EQ(w.Ami, 1);
}

// A line far longer than a row's buffer, shaded: every character is
// printed, in order, and nothing is written past the buffers.
TEST_F(PrintTest, ALineLongerThanTheRowBufferPrintsWholeWithShading)
{
    std::string line = "始め";
    // The pair is repeated 1500 times, 3000 characters, between a start and an end marker that
    // occur nowhere else, so a lost beginning or end can be told from a gap in the middle.
    for (int i = 0; i < 1500; ++i) line += "あい";
    line += "終わり";
    // The short second line shows that printing goes on properly after the long one.
    shelltest::WriteFile(Path("doc.txt"), line + "\r\n次の行\r\n");
    shelltest::WriteFile(Path("VJW.INI"), "[Print1]\r\nFormatName=test\r\nAmi=TRUE\r\nAmi1=3\r\nAmi7=2\r\n");
    DefaultFiles();
    ASSERT_EQ(Start({Path("doc.txt")}), INIT_RUN);
    Document* doc = ActiveDocument();
    ASSERT_NE(doc, nullptr);
    answer = [](const std::string& caption) {
        if (caption.find("印刷") != std::string::npos) plat::HeadlessKey(VK_RETURN);
        else plat::HeadlessKey(VK_ESCAPE);
    };
    FilePrint(doc);
    Pump();
    ASSERT_TRUE(shelltest::Exists(pdf));
    std::string all;
    for (char c : PdfText(pdf))
        if (c != '\n') all += c;
    size_t start = all.find("始め"), end = all.find("終わり"), next = all.find("次の行");
    ASSERT_NE(start, std::string::npos) << all.substr(0, 200);
    ASSERT_NE(end, std::string::npos);
    EXPECT_LT(start, end);
    EXPECT_LT(end, next);
    size_t pairs = 0;
    // A pair is four bytes long in Shift-JIS, so the search goes on directly behind the one just
    // found, and none is counted twice.
    for (size_t at = all.find("あい"); at != std::string::npos; at = all.find("あい", at + 4)) ++pairs;
    EXPECT_EQ(pairs, 1500u);
}
