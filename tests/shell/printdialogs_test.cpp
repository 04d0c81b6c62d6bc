// The print dialog's sub-dialogs and the stored formats, headless: each is
// opened, changed through its controls, closed with OK or Cancel, and the
// working format (or the stored slots) read back; the font buttons reach
// the font dialog in its print mode.
#include "shellfixture.h"

#include <cstdio>
#include <cstring>
#include <deque>

#include "display/colors.h"
#include "display/services.h"
#include "shell/messages.h"
#include "shell/print/formats.h"
#include "shell/print/headers.h"
#include "shell/print/pagelayout.h"
#include "shell/print/print.rh"
#include "shell/print/printdlg.h"
#include "shell/print/printer.h"
#include "shell/print/printjob.h"
#include "shell/print/printpreview.h"
#include "shell/print/printsub.h"
#include "shell/print/render.h"
#include "shell/print/storedfmt.h"
#include "shell/services.h"
#include "textstore/dialogrun.h"
#include "textstore/msgbox.h"

namespace {

constexpr int IDC_FONT_FACES = 21300;
constexpr int IDC_FONT_VERTICAL = 21305;

std::string Text(HWND dialog, int id)
{
    char text[300] = "";
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != 0; }

void Click(HWND dialog, int id) { SendMessage(dialog, WM_COMMAND, WPARAM(id), MAKELONG(GetDlgItem(dialog, id), BN_CLICKED)); }

// A button whose command opens another modal window: from the dialog's own loop.
void Press(HWND dialog, int id) { PostMessage(dialog, WM_COMMAND, WPARAM(id), MAKELONG(GetDlgItem(dialog, id), BN_CLICKED)); }

void Choose(HWND dialog, int list, int index, int code)
{
    SendDlgItemMessage(dialog, list, list == 27301 || list == IDC_FONT_FACES ? LB_SETCURSEL : CB_SETCURSEL,
                       WPARAM(index), 0);
    SendMessage(dialog, WM_COMMAND, WPARAM(list), MAKELONG(GetDlgItem(dialog, list), code));
}

}  // namespace

class PrintDialogsTest : public ShellTest {
protected:
    // One step per turn of a modal loop, each given the active window and
    // the nesting depth of the loops; none left: Esc.
    struct Step {
        std::string caption;  // part of the caption the step expects
        std::function<void(HWND)> act;
    };
    std::deque<Step> steps;
    std::vector<std::string> unexpected;
    PrintFormat& w = PrintFormatStore.Working;

    void SetUp() override
    {
        ShellTest::SetUp();
        plat::SetWinIniPath(Path("win.ini").c_str());
        shelltest::WriteFile(Path("win.ini"), "[windows]\r\ndevice=PDF,vjpdf," + Path("out.pdf") + "\r\n");
        answer = [this](const std::string& caption) {
            HWND active = GetActiveWindow();
            if (steps.empty() || caption.find(steps.front().caption) == std::string::npos) {
                unexpected.push_back(caption);
                plat::HeadlessKey(VK_ESCAPE);
                return;
            }
            Step s = steps.front();
            steps.pop_front();
            s.act(active);
        };
    }
    void TearDown() override
    {
        ShellTest::TearDown();
        plat::SetWinIniPath(nullptr);
    }

    Document* StartWith(const std::string& text)
    {
        shelltest::WriteFile(Path("doc.txt"), text);
        DefaultFiles();
        EXPECT_EQ(Start({Path("doc.txt")}), INIT_RUN);
        return ActiveDocument();
    }

    void Then(const char* caption, std::function<void(HWND)> act) { steps.push_back({caption, std::move(act)}); }
    // Stored slot index := the working format under the name.
    PrintFormat& Store(int index, const char* name)
    {
        PrintFormat& slot = PrintFormatStore.Slots[index];
        slot = w;
        std::snprintf(slot.FormatName, sizeof slot.FormatName, "%s", name);
        return slot;
    }
    static void Ok(HWND d) { PostMessage(d, WM_COMMAND, IDOK, 0); }
    static void Cancel(HWND d) { PostMessage(d, WM_COMMAND, IDCANCEL, 0); }

    void ExpectAllStepsTaken()
    {
        EXPECT_TRUE(steps.empty()) << "waiting for " << steps.front().caption;
        EXPECT_TRUE(unexpected.empty()) << unexpected.front();
    }
};

// ---- Headers and footers (269) --------------------------------------------------------

TEST_F(PrintDialogsTest, HeaderDialogEnablesByPositionInsertsEscapesAndStoresOnOkOnly)
{
    ASSERT_NE(StartWith("本文\r\n"), nullptr);
    EscapeDocument = ActiveDocument();
    std::snprintf(w.Header1, sizeof w.Header1, "%%f");
    w.HeaderPos1 = 0;  // "なし": the text stays
    std::snprintf(w.Header3, sizeof w.Header3, "- ");
    w.HeaderPos3 = 2;
    w.PagePos = 0;
    w.StartPage = 1;
    w.HeaderRule = 0;
    PrintFormat before = w;

    bool disabledAtStart = false, enabledByLeft = false, startPageShown = false;
    std::string status;
    const char* caption = "ヘッダ・フッタ設定";
    Then(caption, [&](HWND d) {
        disabledAtStart = !Enabled(d, 26900) && !Enabled(d, 26961) && !Enabled(d, 26950) && Enabled(d, 26920);
        CheckRadioButton(d, 26901, 26904, 26902);
        Click(d, 26902);
        enabledByLeft = Enabled(d, 26900) && Enabled(d, 26961);
        CheckRadioButton(d, 26941, 26944, 26944);
        Click(d, 26944);
        startPageShown = Enabled(d, 26950);
        SetDlgItemText(d, 26950, "7");
        CheckDlgButton(d, 26946, 1);
        // The escape menu of footer 1, while the focus is in header 1.
        SetFocus(GetDlgItem(d, 26900));
        PostMessage(d, WM_COMMAND, 26963, MAKELONG(GetDlgItem(d, 26963), BN_CLICKED));
    });
    Then(caption, [](HWND) { plat::HeadlessKey(VK_ESCAPE); });  // the menu
    Then(caption, [&](HWND d) {
        SendDlgItemMessage(d, 26920, EM_SETSEL, 0, MAKELONG(2, 2));
        SendMessage(d, WM_COMMAND, 1500 + 23, 0);  // "ページ番号"
        // A change in the footer shows it expanded, with page 1.
        SetFocus(GetDlgItem(d, 26920));
        SendMessage(d, WM_COMMAND, 26920, MAKELONG(GetDlgItem(d, 26920), EN_CHANGE));
    });
    Then(caption, [&](HWND d) {
        status = Text(d, 500);
        Ok(d);
    });
    EXPECT_EQ(RunDialog(HeaderFooterDlgProc, IDD_PRINT_HEADERS, FrameWindow), -1);
    ExpectAllStepsTaken();
    EXPECT_TRUE(disabledAtStart);
    EXPECT_TRUE(enabledByLeft);
    EXPECT_TRUE(startPageShown);
    EXPECT_EQ(status, "- 1");
    EXPECT_STREQ(w.Header1, "%f");
    EXPECT_EQ(w.HeaderPos1, 1);
    EXPECT_STREQ(w.Header3, "- %P");
    EXPECT_EQ(w.PagePos, 3);
    EXPECT_EQ(w.StartPage, 7);
    EXPECT_EQ(w.HeaderRule, 1);

    // Cancel keeps everything as it was.
    w = before;
    Then(caption, [](HWND d) {
        SetDlgItemText(d, 26920, "changed");
        CheckDlgButton(d, 26947, 1);
        SetDlgItemText(d, 26936, "ＭＳ ゴシック");
        Cancel(d);
    });
    EXPECT_EQ(RunDialog(HeaderFooterDlgProc, IDD_PRINT_HEADERS, FrameWindow), -1);
    ExpectAllStepsTaken();
    EXPECT_EQ(std::memcmp(&w, &before, sizeof w), 0);
}

TEST_F(PrintDialogsTest, HeaderFontFromItsLabelsIsCutToItsFieldOnACharacterBoundary)
{
    ASSERT_NE(StartWith("本文\r\n"), nullptr);
    EscapeDocument = ActiveDocument();
    // 41 double-byte characters after one byte: 83 bytes for a field of 80.
    std::string face = "x";
    for (int i = 0; i < 41; ++i) face += "明";
    const char* caption = "ヘッダ・フッタ設定";
    Then(caption, [&](HWND d) {
        SetDlgItemText(d, 26936, face.c_str());
        SetDlgItemText(d, 26937, "14.5 ﾎﾟｲﾝﾄ");
        Ok(d);
    });
    RunDialog(HeaderFooterDlgProc, IDD_PRINT_HEADERS, FrameWindow);
    ExpectAllStepsTaken();
    EXPECT_EQ(std::string(w.FontH), face.substr(0, 79));
    EXPECT_EQ(std::strlen(w.FontH), 79u);
    EXPECT_EQ(w.PointH, 14);
    EXPECT_EQ(w.PointH2, 5);

    // One byte less and the last character would be split: it goes whole.
    face = "xy";
    for (int i = 0; i < 41; ++i) face += "明";
    Then(caption, [&](HWND d) {
        SetDlgItemText(d, 26936, face.c_str());
        SetDlgItemText(d, 26937, "120.0 ﾎﾟｲﾝﾄ");
        Ok(d);
    });
    RunDialog(HeaderFooterDlgProc, IDD_PRINT_HEADERS, FrameWindow);
    ExpectAllStepsTaken();
    EXPECT_EQ(std::string(w.FontH), face.substr(0, 78));
    EXPECT_EQ(w.PointH, 99);
}

// The font buttons: the font dialog in print mode on the printer DC, the
// header and heading fonts from horizontal faces only.
TEST_F(PrintDialogsTest, FontButtonsRunThePrintFontDialogAndShowItsChoice)
{
    ASSERT_NE(StartWith("本文\r\n"), nullptr);
    EscapeDocument = ActiveDocument();
    std::snprintf(w.Driver, sizeof w.Driver, "vjpdf");
    std::snprintf(w.Device, sizeof w.Device, "PDF");
    std::snprintf(w.Output, sizeof w.Output, "%s", Path("out.pdf").c_str());
    ASSERT_EQ(CreatePrinterDC(0), 1);
    CommonSettings.FontListTate = 1;
    int verticalShown = -1;
    std::string chosen, faceLabel, sizeLabel;
    auto pickFace = [&](HWND f) {
        verticalShown = IsDlgButtonChecked(f, IDC_FONT_VERTICAL);
        HWND faces = GetDlgItem(f, IDC_FONT_FACES);
        int n = int(SendMessage(faces, LB_GETCOUNT, 0, 0));
        ASSERT_GT(n, 0);
        for (int i = 0; i < n; ++i) {
            char item[100] = "";
            SendMessage(faces, LB_GETTEXT, WPARAM(i), LPARAM(item));
            // After the two-byte mark of the entry.
            EXPECT_NE(item[2], '@') << item;
        }
        Choose(f, IDC_FONT_FACES, n - 1, LBN_SELCHANGE);
        char item[100] = "";
        SendMessage(faces, LB_GETTEXT, WPARAM(n - 1), LPARAM(item));
        chosen = item;
        Ok(f);
    };
    Then("ヘッダ・フッタ設定", [](HWND d) { Press(d, 26935); });
    Then("印刷　フォント設定", pickFace);
    Then("ヘッダ・フッタ設定", [&](HWND d) {
        faceLabel = Text(d, 26936);
        sizeLabel = Text(d, 26937);
        Ok(d);
    });
    RunDialog(HeaderFooterDlgProc, IDD_PRINT_HEADERS, FrameWindow);
    ExpectAllStepsTaken();
    EXPECT_EQ(verticalShown, 0);
    EXPECT_EQ(CommonSettings.FontListTate, 1);
    ASSERT_FALSE(chosen.empty());
    // The list marks each face with a two-byte mark.
    EXPECT_NE(chosen.find(faceLabel), std::string::npos) << chosen << " / " << faceLabel;
    EXPECT_STREQ(w.FontH, faceLabel.c_str());
    EXPECT_NE(sizeLabel.find("ﾎﾟｲﾝﾄ"), std::string::npos);

    // The heading dialog's second font button changes only its labels until OK.
    std::snprintf(w.FontCap2, sizeof w.FontCap2, "before");
    w.CaptionPrint = 1;
    Then("見出し行設定", [](HWND d) { Press(d, 19531); });
    Then("印刷　フォント設定", pickFace);
    Then("見出し行設定", [&](HWND d) {
        faceLabel = Text(d, 19534);
        EXPECT_STREQ(w.FontCap2, "before");
        Ok(d);
    });
    EXPECT_EQ(RunDialog(PrintHeadingsDlgProc, IDD_PRINT_HEADINGS, FrameWindow), 1);
    ExpectAllStepsTaken();
    EXPECT_EQ(verticalShown, 0);
    EXPECT_STREQ(w.FontCap2, faceLabel.c_str());
    DeletePrinterDC();
}

TEST_F(PrintDialogsTest, PrintDialogFontButtonChangesTheBodyFontAndForgetsThePageCount)
{
    Document* doc = StartWith("本文\r\n");
    ASSERT_NE(doc, nullptr);
    std::string label, chosen;
    int pagesBefore = 0, pagesAfter = 0;
    Then("印刷", [](HWND d) { Press(d, 26827); });  // count first
    Then("印刷", [&](HWND d) {
        pagesBefore = CurrentPrintLayout.PageCount;
        Press(d, 26819);
    });
    Then("印刷　フォント設定", [&](HWND f) {
        HWND faces = GetDlgItem(f, IDC_FONT_FACES);
        int last = int(SendMessage(faces, LB_GETCOUNT, 0, 0)) - 1;
        Choose(f, IDC_FONT_FACES, last, LBN_SELCHANGE);
        char item[100] = "";
        SendMessage(faces, LB_GETTEXT, WPARAM(last), LPARAM(item));
        chosen = item;
        Ok(f);
    });
    Then("印刷", [&](HWND d) {
        label = Text(d, 26825);
        pagesAfter = CurrentPrintLayout.PageCount;
        Cancel(d);
    });
    FilePrint(doc);
    Pump();
    ExpectAllStepsTaken();
    ASSERT_FALSE(label.empty());
    EXPECT_NE(chosen.find(label), std::string::npos) << chosen << " / " << label;
    EXPECT_EQ(pagesBefore, 1);
    EXPECT_EQ(pagesAfter, -1);
}

// The font dialog opened from the print dialog and from the header dialog
// on the default face and size: the face "明朝" is the printer's own and is
// selected, the size box shows "10", and OK without a change keeps both;
// a size typed into the box (10.5) is the one taken.
TEST_F(PrintDialogsTest, PrintFontDialogOpensOnTheCurrentFaceAndSizeAndTakesATypedSize)
{
    Document* doc = StartWith("本文\r\n");
    ASSERT_NE(doc, nullptr);
    EscapeDocument = doc;
    struct Case {
        bool header;        // from the header dialog, else from the print dialog
        const char* typed;  // typed into the size box; null: OK without a change
        const char* size;   // the size label afterwards begins so
    } cases[] = {{false, nullptr, "10.0"}, {false, "10.5", "10.5"}, {true, nullptr, "10.0"}, {true, "12", "12.0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.header ? "header " : "body ") + (c.typed ? c.typed : "unchanged"));
        w.Point = 10;
        w.Point2 = 0;
        w.PointH = 10;
        w.PointH2 = 0;
        std::string selected, sizeBox, face, size;
        auto font = [&](HWND f) {
            HWND faces = GetDlgItem(f, IDC_FONT_FACES);
            int i = int(SendMessage(faces, LB_GETCURSEL, 0, 0));
            char item[100] = "";
            if (i >= 0) SendMessage(faces, LB_GETTEXT, WPARAM(i), LPARAM(item));
            selected = item;
            sizeBox = Text(f, 21301);
            if (c.typed) {
                plat::HeadlessKey('S', plat::ModAlt);
                plat::HeadlessType(c.typed);
            }
            plat::HeadlessKey(VK_RETURN);
        };
        if (c.header) {
            Then("印刷", [](HWND d) { Press(d, 26800); });
            Then("ヘッダ・フッタ設定", [](HWND d) { Press(d, 26935); });
            Then("印刷　フォント設定", font);
            Then("ヘッダ・フッタ設定", [&](HWND d) {
                face = Text(d, 26936);
                size = Text(d, 26937);
                Cancel(d);
            });
            Then("印刷", Cancel);
        } else {
            Then("印刷", [](HWND d) { Press(d, 26819); });
            Then("印刷　フォント設定", font);
            Then("印刷", [&](HWND d) {
                face = Text(d, 26825);
                size = Text(d, 26826);
                Cancel(d);
            });
        }
        FilePrint(doc);
        Pump();
        ExpectAllStepsTaken();
        EXPECT_EQ(selected, "◆明朝");
        EXPECT_EQ(sizeBox, "10");
        EXPECT_EQ(face, "明朝");
        EXPECT_EQ(size.substr(0, 4), c.size) << size;
    }
}

// The same dialog for the document's font: the size box takes typed digits
// as they are (not as jumps to the list's entries: "2" then "4" is 24).
TEST_F(PrintDialogsTest, ScreenFontDialogTakesATypedSize)
{
    Document* doc = StartWith("本文\r\n");
    ASSERT_NE(doc, nullptr);
    Then("フォント設定", [](HWND) {
        plat::HeadlessKey('S', plat::ModAlt);
        plat::HeadlessType("24");
        plat::HeadlessKey(VK_RETURN);
    });
    Font(doc);
    Pump();
    ExpectAllStepsTaken();
    EXPECT_EQ(doc->Fontsize, 24);
}

// ---- Print kinsoku (272) -------------------------------------------------------------

TEST_F(PrintDialogsTest, KinsokuDialogEnablesEachRuleByItsBoxAndStoresOnOk)
{
    ASSERT_NE(StartWith("本文\r\n"), nullptr);
    w.TouKin = 0;
    w.MatuKin = 1;
    w.Wordrap = 0;
    w.TouKinCount = 1;
    std::snprintf(w.MatuKinsoku, sizeof w.MatuKinsoku, "（「");
    PrintFormat before = w;
    bool atStart = false, afterClicks = false;
    const char* caption = "印刷　禁則処理";
    Then(caption, [&](HWND d) {
        atStart = !Enabled(d, 27200) && !Enabled(d, 27250) && Enabled(d, 27201) && Enabled(d, 27251);
        CheckDlgButton(d, 27204, 1);
        Click(d, 27204);
        CheckDlgButton(d, 27205, 0);
        Click(d, 27205);
        afterClicks = Enabled(d, 27200) && Enabled(d, 27250) && !Enabled(d, 27201) && !Enabled(d, 27251);
        SetDlgItemText(d, 27200, "、。");
        SetDlgItemText(d, 27250, "2");
        CheckDlgButton(d, 27206, 1);
        Ok(d);
    });
    EXPECT_EQ(RunDialog(PrintKinsokuDlgProc, IDD_PRINT_KINSOKU, FrameWindow), 1);
    ExpectAllStepsTaken();
    EXPECT_TRUE(atStart);
    EXPECT_TRUE(afterClicks);
    EXPECT_EQ(w.TouKin, 1);
    EXPECT_EQ(w.MatuKin, 0);
    EXPECT_EQ(w.Wordrap, 1);
    EXPECT_STREQ(w.TouKinsoku, "、。");
    EXPECT_EQ(w.TouKinCount, 2);
    EXPECT_STREQ(w.MatuKinsoku, "（「");  // a disabled field is stored as it stands

    w = before;
    Then(caption, [](HWND d) {
        CheckDlgButton(d, 27206, 1);
        SetDlgItemText(d, 27201, "x");
        Cancel(d);
    });
    EXPECT_EQ(RunDialog(PrintKinsokuDlgProc, IDD_PRINT_KINSOKU, FrameWindow), 0);
    ExpectAllStepsTaken();
    EXPECT_EQ(std::memcmp(&w, &before, sizeof w), 0);
}

// ---- Heading lines (195) -------------------------------------------------------------

TEST_F(PrintDialogsTest, HeadingDialogShowsTheDocumentsHeadingsAndStoresListsAndFonts)
{
    Document* doc = StartWith("本文\r\n");
    ASSERT_NE(doc, nullptr);
    w.CaptionPrint = 0;
    w.CapIndex[2] = 0;
    w.CapIndexDai = 3;
    w.Bold3 = 0;
    PrintFormat before = w;
    std::string heading1;
    bool offAtStart = false, onAfterClick = false;
    int daiShown = -1;
    const char* caption = "見出し行設定";
    Then(caption, [&](HWND d) {
        heading1 = Text(d, 19561);
        offAtStart = !Enabled(d, 19501) && !Enabled(d, 19513) && !Enabled(d, 19530) && !Enabled(d, 19544);
        daiShown = int(SendDlgItemMessage(d, 19513, CB_GETCURSEL, 0, 0));
        CheckDlgButton(d, 19500, 1);
        Click(d, 19500);
        onAfterClick = Enabled(d, 19501) && Enabled(d, 19513) && Enabled(d, 19532) && Enabled(d, 19544);
        Choose(d, 19503, 2, CBN_SELCHANGE);
        CheckDlgButton(d, 19544, 1);
        SetDlgItemText(d, 19535, "ＭＳ ゴシック");
        SetDlgItemText(d, 19538, "16.5 ﾎﾟｲﾝﾄ");
        Ok(d);
    });
    EXPECT_EQ(RunDialog(PrintHeadingsDlgProc, IDD_PRINT_HEADINGS, FrameWindow), 1);
    ExpectAllStepsTaken();
    EXPECT_EQ(heading1, doc->Caption[0] ? doc->Caption[0] : "");
    EXPECT_TRUE(offAtStart);
    EXPECT_TRUE(onAfterClick);
    EXPECT_EQ(daiShown, 3);
    EXPECT_EQ(w.CaptionPrint, 1);
    EXPECT_EQ(w.CapIndex[2], 2);
    EXPECT_EQ(w.CapIndexDai, 3);
    EXPECT_EQ(w.Bold3, 1);
    EXPECT_STREQ(w.FontCap3, "ＭＳ ゴシック");
    EXPECT_EQ(w.Cap3Point, 16);
    EXPECT_EQ(w.Cap3Point2, 5);

    w = before;
    Then(caption, [](HWND d) {
        CheckDlgButton(d, 19500, 1);
        SetDlgItemText(d, 19533, "changed");
        Cancel(d);
    });
    EXPECT_EQ(RunDialog(PrintHeadingsDlgProc, IDD_PRINT_HEADINGS, FrameWindow), 0);
    ExpectAllStepsTaken();
    EXPECT_EQ(std::memcmp(&w, &before, sizeof w), 0);
}

// ---- Stored formats (273, 274, 275) --------------------------------------------------

TEST_F(PrintDialogsTest, SavingAFormatAsksForItsCommentAndStoresThePrinterAndPaper)
{
    ASSERT_NE(StartWith("本文\r\n"), nullptr);
    ASSERT_NE(PrintFormatStore.Slots, nullptr);
    InitDefaultPrinter();
    ASSERT_NE(PrinterState.SavedDevMode, nullptr);
    PrinterState.SavedDevMode->dmPaperSize = DMPAPER_A5;
    // The current names are those of the working copy itself, as after a
    // format that names its printer was loaded.
    std::snprintf(w.Device, sizeof w.Device, "PDF");
    std::snprintf(w.Driver, sizeof w.Driver, "vjpdf");
    std::snprintf(w.Output, sizeof w.Output, "FILE:");
    PrinterState.DeviceName = w.Device;
    PrinterState.DriverName = w.Driver;
    PrinterState.PortName = w.Output;
    w.Height = 33;
    PrintFormatStore.CurrentSlot = 0;

    std::string slot4Line, commentShown, commentLine;
    int beepedStays = 0;
    Then("印刷書式保存", [&](HWND d) {
        char line[64] = "";
        SendDlgItemMessage(d, 27301, LB_GETTEXT, 3, LPARAM(line));
        slot4Line = line;
        Choose(d, 27301, 3, LBN_SELCHANGE);
        Ok(d);
    });
    Then("印刷書式のコメント", [&](HWND c) {
        commentLine = Text(c, 27501);
        commentShown = Text(c, 27500);
        Ok(c);  // empty: beeps and stays
    });
    Then("印刷書式のコメント", [&](HWND c) {
        beepedStays = 1;
        SetDlgItemText(c, 27500, "縦書き用");
        Ok(c);
    });
    PrintFormatListMode = 1;
    EXPECT_EQ(RunDialog(PrintFormatListDlgProc, IDD_PRINT_FORMAT_SAVE, FrameWindow), 1);
    ExpectAllStepsTaken();
    EXPECT_EQ(slot4Line, "4:");
    EXPECT_EQ(commentLine, "保存する印刷書式番号 4");
    EXPECT_EQ(commentShown, "");
    EXPECT_EQ(beepedStays, 1);
    const PrintFormat& s = PrintFormatStore.Slots[3];
    EXPECT_STREQ(s.FormatName, "縦書き用");
    EXPECT_STREQ(s.Device, "PDF");
    EXPECT_STREQ(s.Driver, "vjpdf");
    EXPECT_STREQ(s.Output, "FILE:");
    EXPECT_EQ(s.PaperSize, DMPAPER_A5);
    EXPECT_EQ(s.Height, 33);
    EXPECT_EQ(PrintFormatStore.CurrentSlot, 3);
}

TEST_F(PrintDialogsTest, LoadingTakesAUsedSlotOnlyAndDeletingTheCurrentMakesTheFirstCurrent)
{
    ASSERT_NE(StartWith("本文\r\n"), nullptr);
    ASSERT_NE(PrintFormatStore.Slots, nullptr);
    PrintFormat& five = Store(4, "five");
    five.Height = 44;
    std::snprintf(five.Device, sizeof five.Device, "no-such-queue");
    std::snprintf(five.Driver, sizeof five.Driver, "vjcups");
    PrintFormatStore.Slots[5].FormatName[0] = '\0';
    PrintFormatStore.CurrentSlot = 0;
    w.Height = 20;

    bool emptyRefused = false, usedAccepted = false;
    Then("印刷書式読込", [&](HWND d) {
        Choose(d, 27301, 5, LBN_SELCHANGE);
        emptyRefused = !Enabled(d, IDOK) && !Enabled(d, 27302);
        SendMessage(d, WM_COMMAND, 27301, MAKELONG(GetDlgItem(d, 27301), LBN_DBLCLK));  // does nothing
        Choose(d, 27301, 4, LBN_SELCHANGE);
        usedAccepted = Enabled(d, IDOK) && Enabled(d, 27302);
        Ok(d);
    });
    PrintFormatListMode = 0;
    // Its printer cannot be made: the format is loaded all the same.
    EXPECT_EQ(RunDialog(PrintFormatListDlgProc, IDD_PRINT_FORMAT_LOAD, FrameWindow), 1);
    ExpectAllStepsTaken();
    EXPECT_TRUE(emptyRefused);
    EXPECT_TRUE(usedAccepted);
    EXPECT_EQ(w.Height, 44);
    EXPECT_STREQ(w.FormatName, "five");
    EXPECT_EQ(PrintFormatStore.CurrentSlot, 4);

    // Deleting the current format empties its name only and makes the first current.
    std::string current, line;
    Then("印刷書式読込", [](HWND d) { Press(d, 27302); });
    Then("印刷書式の削除", [](HWND q) { PostMessage(q, WM_COMMAND, IDYES, 0); });
    Then("印刷書式読込", [&](HWND d) {
        char text[64] = "";
        SendDlgItemMessage(d, 27301, LB_GETTEXT, 4, LPARAM(text));
        line = text;
        Cancel(d);
    });
    EXPECT_EQ(RunDialog(PrintFormatListDlgProc, IDD_PRINT_FORMAT_LOAD, FrameWindow), 0);
    ExpectAllStepsTaken();
    EXPECT_EQ(line, "5:");
    EXPECT_EQ(five.FormatName[0], '\0');
    EXPECT_EQ(five.Height, 44);
    EXPECT_EQ(PrintFormatStore.CurrentSlot, 0);
}

// A comment of the full 39 bytes shows whole in the load and the save list.
TEST_F(PrintDialogsTest, StoredFormatListsShowACommentOfTheFullLengthWhole)
{
    ASSERT_NE(StartWith("本文\r\n"), nullptr);
    ASSERT_NE(PrintFormatStore.Slots, nullptr);
    PrintFormat& nine = Store(8, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789MWX");
    ASSERT_EQ(std::strlen(nine.FormatName), 39u);
    for (int mode : {0, 1}) {
        int room = 0, needed = 0;
        std::string line;
        Then(mode ? "印刷書式保存" : "印刷書式読込", [&](HWND d) {
            HWND list = GetDlgItem(d, 27301);
            char text[64] = "";
            SendMessage(list, LB_GETTEXT, 8, LPARAM(text));
            line = text;
            RECT r{};
            GetClientRect(list, &r);
            room = r.right;
            needed = shelltest::TextWidthIn(list, text) + 2;  // the item's text starts 2 pixels in
            Cancel(d);
        });
        PrintFormatListMode = mode;
        RunDialog(PrintFormatListDlgProc, mode ? IDD_PRINT_FORMAT_SAVE : IDD_PRINT_FORMAT_LOAD, FrameWindow);
        ExpectAllStepsTaken();
        EXPECT_EQ(line, std::string("9:") + nine.FormatName);
        EXPECT_LE(needed, room) << "mode " << mode;
    }
}

// The question before deleting a stored format, asked after a click on
// "削除(&D)": Yes and No with the icon, and once only.
TEST_F(PrintDialogsTest, DeletingAFormatByAClickAsksOnceWithYesNoAndTheIcon)
{
    ASSERT_NE(StartWith("本文\r\n"), nullptr);
    ASSERT_NE(PrintFormatStore.Slots, nullptr);
    PrintFormat& three = Store(2, "three");
    PrintFormatStore.CurrentSlot = 2;
    std::vector<std::string> buttons;
    bool icon = false;
    int questions = 0;
    Then("印刷書式読込", [](HWND d) { plat::HeadlessClick(GetDlgItem(d, 27302), 3, 3); });
    Then("印刷書式の削除", [&](HWND q) {
        ++questions;
        for (int id : {IDYES, IDNO, IDOK, IDCANCEL, IDC_HELP_BUTTON})
            if (IsWindowVisible(GetDlgItem(q, id))) buttons.push_back(Text(q, id));
        icon = SendDlgItemMessage(q, IDC_MESSAGE_ICON, STM_GETICON, 0, 0) != 0;
        plat::HeadlessClick(GetDlgItem(q, IDYES), 3, 3);
    });
    Then("印刷書式読込", Cancel);
    PrintFormatListMode = 0;
    EXPECT_EQ(RunDialog(PrintFormatListDlgProc, IDD_PRINT_FORMAT_LOAD, FrameWindow), 0);
    ExpectAllStepsTaken();
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(buttons, (std::vector<std::string>{"はい(&Y)", "いいえ(&N)", "ヘルプ(&H)"}));
    EXPECT_TRUE(icon);
    EXPECT_EQ(three.FormatName[0], '\0');
}

// ---- The preview's sheet table --------------------------------------------------------

// Pages 3 to 4 chosen in the print dialog: the preview opens on the third
// sheet, passing over the two before the range.
TEST_F(PrintDialogsTest, PreviewOfAPageRangeOpensOnItsFirstPage)
{
    std::string text;
    for (int i = 1; i <= 60; ++i) text += "line " + std::to_string(i) + "\r\n";
    shelltest::WriteFile(Path("VJW.INI"), "[Print1]\r\nFormatName=short\r\nHeight=10\r\n");
    Document* doc = StartWith(text);
    ASSERT_NE(doc, nullptr);
    std::string label;
    bool back = false;
    Then("印刷", [](HWND d) {
        plat::HeadlessClick(GetDlgItem(d, 26839), 3, 3);
        plat::HeadlessClick(GetDlgItem(d, 26863), 3, 3);
        plat::HeadlessKey(VK_END);
        plat::HeadlessKey(VK_BACK);
        plat::HeadlessType("3");
        plat::HeadlessClick(GetDlgItem(d, 26864), 3, 3);
        plat::HeadlessType("4");
        plat::HeadlessClick(GetDlgItem(d, 26821), 3, 3);
    });
    Then("プレビュー", [&](HWND p) {
        label = Text(p, 27005);
        back = Enabled(p, 27004);
        Cancel(p);
    });
    Then("印刷", Cancel);
    FilePrint(doc);
    Pump();
    ExpectAllStepsTaken();
    EXPECT_EQ(label, "P3");
    EXPECT_TRUE(back);
}


// The first preview (no placement stored) shows every control of its rows,
// and the outlines of the header band and of the text block run clear of
// their text: their left column and their top rows stay the outline's colour.
TEST_F(PrintDialogsTest, PreviewShowsItsControlsAndOutlinesTheTextBlockClearOfTheText)
{
    std::string text;
    for (int i = 0; i < 8; ++i) text += "H|[EOF]|H\r\n";
    shelltest::WriteFile(Path("VJW.INI"), "[Print1]\r\nFormatName=t\r\nHeader1=HIH\r\nHeaderPos1=1\r\n");
    Document* doc = StartWith(text);
    ASSERT_NE(doc, nullptr);
    std::vector<int> cut;
    int column = -1, edges = 0, touched = 0, inked = 0;
    Then("印刷", [](HWND d) { plat::HeadlessClick(GetDlgItem(d, 26821), 3, 3); });
    Then("プレビュー", [&](HWND p) {
        RECT client{};
        GetClientRect(p, &client);
        for (int id : {27006, 27005, 27008, 27004, 27003, 27007, 27000, 27001, IDCANCEL, 7501, 27002}) {
            RECT r{};
            GetWindowRect(GetDlgItem(p, id), &r);
            POINT corner{r.right, r.bottom};
            ScreenToClient(p, &corner);
            if (corner.x > client.right || corner.y > client.bottom) cut.push_back(id);
        }
        // Larger, so that a stroke is more than a pixel wide.
        for (int i = 0; i < 3; ++i) plat::HeadlessClick(GetDlgItem(p, 27000), 3, 3);
    });
    Then("プレビュー", [&](HWND p) {
        HWND page = GetDlgItem(GetDlgItem(p, 27021), 27020);
        RECT r{}, shown{};
        GetClientRect(page, &r);
        GetClientRect(GetParent(page), &shown);
        const int width = std::min(r.right, shown.right), height = std::min(r.bottom, shown.bottom);
        HDC dc = GetDC(page);
        auto blue = [&](int x, int y) { return GetPixel(dc, x, y) == RGB(0, 0, 255); };
        auto ink = [&](int x, int y) {
            COLORREF c = GetPixel(dc, x, y);
            return GetRValue(c) < 160 && GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c);
        };
        // The block's left edge: the first column inside the paper's own
        // outline that is mostly blue.
        for (int x = 3; x < width && column < 0; ++x) {
            int n = 0;
            for (int y = 3; y < height; ++y) n += blue(x, y);
            if (n > height / 2) column = x;
        }
        if (column >= 0) {
            // Down the column: a row where the edge turns to run across the
            // page starts or ends an outline; inside one the column is blue.
            bool inside = false;
            for (int y = 3; y < height; ++y) {
                if (blue(column, y) && blue(column + 8, y)) {
                    inside = !inside;
                    ++edges;
                    // An outline's top row runs clear of the text too.
                    if (inside)
                        for (int x = column; x < column + 120 && x < width; ++x) touched += !blue(x, y);
                    continue;
                }
                if (inside) touched += !blue(column, y);
            }
            for (int y = 3; y < height; ++y)
                for (int x = column + 1; x < column + 40 && x < width; ++x) inked += ink(x, y);
        }
        ReleaseDC(page, dc);
        Cancel(p);
    });
    Then("印刷", Cancel);
    FilePrint(doc);
    Pump();
    ExpectAllStepsTaken();
    EXPECT_TRUE(cut.empty()) << "control " << cut.front() << " cut off";
    ASSERT_GE(column, 0) << "no outline";
    EXPECT_GT(inked, 20) << "no text beside the outline";
    EXPECT_GE(edges, 3) << "the header band and the block's top";
    EXPECT_EQ(touched, 0) << "the text runs over an outline at x " << column;
}

// The table holds 897 sheets: the last one is shown and nothing beyond it,
// however long the document.
TEST_F(PrintDialogsTest, PreviewStopsAtTheLastSheetItsTableHolds)
{
    std::string text;
    for (int i = 1; i <= 9100; ++i) text += std::to_string(i) + "\r\n";
    shelltest::WriteFile(Path("VJW.INI"), "[Print1]\r\nFormatName=short\r\nHeight=10\r\n");
    Document* doc = StartWith(text);
    ASSERT_NE(doc, nullptr);
    int current = -1, steps = 0;
    bool forward = true, back = false;
    std::string label;
    Then("印刷", [](HWND d) { Press(d, 26821); });
    Then("プレビュー", [&](HWND p) {
        // ">>" moves ten sheets at a time.
        while (IsWindowEnabled(GetDlgItem(p, 27007)) && steps < 200) {
            SendMessage(p, WM_COMMAND, 27007, MAKELONG(GetDlgItem(p, 27007), BN_CLICKED));
            ++steps;
        }
        SendMessage(p, WM_COMMAND, 27003, MAKELONG(GetDlgItem(p, 27003), BN_CLICKED));
        current = PreviewState.Current;
        forward = Enabled(p, 27003) || Enabled(p, 27007);
        back = Enabled(p, 27004);
    });
    Then("プレビュー", [&](HWND p) {  // once the sheet is painted
        label = Text(p, 27005);
        Cancel(p);
    });
    Then("印刷", Cancel);
    FilePrint(doc);
    Pump();
    ExpectAllStepsTaken();
    EXPECT_EQ(current, PREVIEW_SHEETS - 1);
    EXPECT_FALSE(forward);
    EXPECT_TRUE(back);
    EXPECT_EQ(label, "P897");
}

// ---- The job ---------------------------------------------------------------------------

namespace {

int TimerTicks = 0, OtherMessages = 0;

LRESULT CALLBACK CountingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_TIMER) ++TimerTicks;
    if (msg == WM_USER + 7) ++OtherMessages;
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

// While a page is drawn the abort procedure answers the progress box and
// other windows, but no timer runs (the frame's would read ahead into the
// document being printed).
TEST_F(PrintDialogsTest, AbortProcedureDispatchesMessagesButNoTimerTicks)
{
    ASSERT_NE(StartWith("本文\r\n"), nullptr);
    WNDCLASS wc{};
    wc.lpfnWndProc = CountingProc;
    wc.hInstance = hInstance;
    wc.lpszClassName = "VJCountingWindow";
    RegisterClass(&wc);
    HWND counting = CreateWindow("VJCountingWindow", "", WS_OVERLAPPED, 0, 0, 10, 10, 0, 0, hInstance, nullptr);
    ASSERT_NE(counting, 0);
    HWND progress = CreateWindow("VJCountingWindow", "", WS_OVERLAPPED, 0, 0, 10, 10, 0, 0, hInstance, nullptr);
    Pump();
    TimerTicks = OtherMessages = 0;
    PrintRender.Progress = progress;
    PrintRender.Cancel = 0;
    PostMessage(counting, WM_TIMER, 1, 0);
    PostMessage(FrameWindow, WM_TIMER, 1, 0);
    PostMessage(counting, WM_USER + 7, 0, 0);
    PostMessage(progress, WM_TIMER, 1, 0);
    EXPECT_TRUE(PrintAbortProc(0, 0));
    EXPECT_EQ(OtherMessages, 1);
    EXPECT_EQ(TimerTicks, 1);  // the progress box's own
    PrintRender.Cancel = 1;
    EXPECT_FALSE(PrintAbortProc(0, 0));
    PrintRender.Progress = 0;
    PrintRender.Cancel = 0;
    DestroyWindow(counting);
    DestroyWindow(progress);
}
