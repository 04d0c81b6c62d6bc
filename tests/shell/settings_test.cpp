// The settings hosts and their pages driven in the whole editor on the
// headless backend: opening, switching pages, OK and Cancel, the filter's
// keys, pages opened by name, and the apply rules of pages.
#include <cstdlib>
#include <cstring>

#include "shellfixture.h"
#include "plat/beep.h"
#include "textstore/msgbox.h"
#include "textstore/dialogrun.h"

#include "editing/cmdids.h"
#include "shell/settings/pageengine.h"
#include "shell/settings/hosts.h"
#include "shell/settings/layout.h"
#include "shell/settings/pages.h"

namespace {

// Starts the whole editor on one small file for each test. Run opens a settings host and returns
// while it is still up, so a test goes on to work its controls and must close it itself. Host()
// and Page() ask for the current windows on each call and Host() gives 0 once the host is closed,
// so take the page again after a switch instead of keeping its handle.
class SettingsTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // The F1 binding is needed by FilterKeysReachTheListAndThePage, and the file has to be
        // there before Start.
        shelltest::WriteFile(Path("VJWKEY.INI"), "[Key]\r\nF1 = Help\r\n");
        DefaultFiles();
        shelltest::WriteFile(Path("a.txt"), "one\r\ntwo\r\n");
        // A failed ASSERT in SetUp keeps the test body from running, so the tests may rely on a
        // running editor with an active document.
        ASSERT_EQ(Start({Path("a.txt")}), INIT_RUN);
        ASSERT_NE(ActiveDocumentWindow, 0);
        // The hosts open at the page last shown in this process.
        SelectCommonPage(230);
        // The two hosts remember their pages separately, so both are set back; otherwise a test
        // would open on the page an earlier one left.
        SelectFormatPage(240);
    }
    void Run(unsigned command)
    {
        // With no document open the command goes to the MDI client window instead.
        ExecuteInput(ActiveDocumentWindow ? ActiveDocumentWindow : MdiClientWindow, command, INPUT_COMMAND);
        Pump();
    }
    HWND Host() { return SettingsHostWindow(); }
    HWND Page() { return SettingsPageWindow(); }
    std::string ShownPageText()
    {
        HWND list = GetDlgItem(Host(), IDC_PAGE_LIST);
        char text[64] = "";
        // LB_GETTEXT takes no buffer size, so a row name has to stay below 64 bytes. The text is
        // that of the selected row in the list, not something read from the page window.
        SendMessage(list, LB_GETTEXT, WPARAM(SendMessage(list, LB_GETCURSEL, 0, 0)), LPARAM(text));
        return text;
    }
    void Key(unsigned vk, unsigned mods = plat::ModNone)
    {
        plat::HeadlessKey(vk, mods);
        Pump();
    }
    // Takes the row counted from 0, not a page number as SelectCommonPage does. LB_SETCURSEL sends
    // no notification of its own, so LBN_SELCHANGE is sent by hand to make the host switch. The
    // host may refuse and keep the old page.
    void SelectPage(int index)
    {
        HWND list = GetDlgItem(Host(), IDC_PAGE_LIST);
        SetFocus(list);
        SendMessage(list, LB_SETCURSEL, WPARAM(index), 0);
        SendMessage(Host(), WM_COMMAND, IDC_PAGE_LIST, MAKELPARAM(list, LBN_SELCHANGE));
        Pump();
    }
};

TEST_F(SettingsTest, CommonHostShowsItsPagesAndOkAppliesTheShownPage)
{
    Run(IDM_ModeSetAllWindow);
    ASSERT_NE(Host(), 0);
    ASSERT_NE(Page(), 0);
    // The host returns control to the test but still locks the frame window, which has to be
    // enabled again after closing.
    EXPECT_FALSE(IsWindowEnabled(FrameWindow));
    EXPECT_EQ(SendDlgItemMessage(Host(), IDC_PAGE_LIST, LB_GETCOUNT, 0, 0), 18);
    EXPECT_EQ(ShownPageText(), "P|表示");
    EXPECT_NE(GetDlgItem(Page(), 23002), 0);

    // Page V: HighScroll 9 is stored as 4 when the page is left.
    SelectPage(4);
    ASSERT_NE(GetDlgItem(Page(), 25452), 0);
    SetDlgItemText(Page(), 25452, "9");
    // Row 0 is page P again, which holds the check box 23002 used next.
    SelectPage(0);
    EXPECT_EQ(CommonSettings.HighScroll, 4);

    // OK on the page applies it and closes the host as accepted.
    CheckDlgButton(Page(), 23002, 0);
    SendMessage(Page(), WM_COMMAND, IDOK, 0);
    Pump();
    EXPECT_EQ(Host(), 0);
    EXPECT_EQ(CommonSettings.TitlePath, 0);
    EXPECT_EQ(LastDialogCloseId, IDOK);
    EXPECT_TRUE(IsWindowEnabled(FrameWindow));

    // The host opens again on the page last chosen; Esc closes it unapplied.
    SelectCommonPage(254);
    Run(IDM_ModeSetAllWindow);
    ASSERT_NE(Host(), 0);
    EXPECT_EQ(ShownPageText(), "V|ｽｸﾛｰﾙ/移動");
    SetDlgItemText(Page(), 25452, "0");
    Key(VK_ESCAPE);
    EXPECT_EQ(Host(), 0);
    // This is still the 4 stored by the page switch in the first opening; the 0 typed just now is
    // dropped by Esc.
    EXPECT_EQ(CommonSettings.HighScroll, 4);
    EXPECT_EQ(LastDialogCloseId, IDCANCEL);
}

// Each host shows every row of its page list whole (no scroll bar takes
// the room of the names), and the format host's mode line lies clear of the
// page, above the status line.
TEST_F(SettingsTest, HostsShowTheirPageNamesAndModeLineWhole)
{
    for (unsigned command : {unsigned(IDM_ModeSetAllWindow), unsigned(IDM_ModeSetFormat)}) {
        // Both hosts run through the same assertions, so the trace tells which command a failure
        // belongs to.
        SCOPED_TRACE(command);
        Run(command);
        ASSERT_NE(Host(), 0);
        ASSERT_NE(Page(), 0);
        HWND list = GetDlgItem(Host(), IDC_PAGE_LIST);
        RECT client;
        GetClientRect(list, &client);
        RECT outer;
        GetWindowRect(list, &outer);
        // The client area leaves out a scroll bar. An outer width of 100 needs a client width of
        // at least 98, and a scroll bar would take far more than those 2 pixels.
        EXPECT_GE(client.right, outer.right - outer.left - 2) << "a scroll bar takes the list's room";
        HDC dc = GetDC(list);
        // A fresh DC has the system font selected, so the list's own font must go in before the
        // names are measured. The old one is put back before the DC is released.
        HGDIOBJ old = SelectObject(dc, HGDIOBJ(SendMessage(list, WM_GETFONT, 0, 0)));
        int count = int(SendMessage(list, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            char text[64] = "";
            SendMessage(list, LB_GETTEXT, WPARAM(i), LPARAM(text));
            RECT item{};
            SendMessage(list, LB_GETITEMRECT, WPARAM(i), LPARAM(&item));
            SIZE extent{};
            GetTextExtentPoint(dc, text, int(std::strlen(text)), &extent);
            // Rows are measured without scrolling, so a bottom edge beyond the client area means a
            // row that is cut off or hidden.
            EXPECT_LE(item.bottom, client.bottom) << text;
            EXPECT_LE(extent.cx + 2, client.right) << text;
        }
        SelectObject(dc, old);
        ReleaseDC(list, dc);
        if (command == IDM_ModeSetFormat) {
            RECT line, page, status, overlap;
            GetWindowRect(GetDlgItem(Host(), IDC_FORMAT_MODE_LINE), &line);
            GetWindowRect(Page(), &page);
            GetWindowRect(GetDlgItem(Host(), IDC_STATUS_LINE), &status);
            // All three rectangles are in screen coordinates and can be compared directly. Edges
            // that only touch do not count as an overlap.
            EXPECT_FALSE(IntersectRect(&overlap, &line, &page)) << "the page covers the mode line";
            EXPECT_LE(line.bottom, status.top);
        }
        PostMessage(Host(), WM_COMMAND, IDCANCEL, 0);
        Pump();
        // The next round needs this host gone before it opens the other one.
        ASSERT_EQ(Host(), 0);
    }
}

TEST_F(SettingsTest, ARefusingPageStaysShownForSwitchAndOk)
{
    SelectFormatPage(197);
    Run(IDM_ModeSetFormat);
    ASSERT_NE(Host(), 0);
    EXPECT_EQ(ShownPageText(), "L|行桁");
    Document* doc = ActiveDocument();
    int16_t lines = doc->PageLine;
    SetDlgItemText(Page(), 19752, "0");
    unsigned beeps = plat::BeepCount();
    SelectPage(0);
    // SelectPage has already moved the selection to row 0, so reading page L here shows that the
    // host put it back after the refusal.
    EXPECT_EQ(ShownPageText(), "L|行桁");
    EXPECT_EQ(GetFocus(), GetDlgItem(Page(), 19752));
    // The beep count is a running total, so it is compared with the value taken before the switch.
    EXPECT_GT(plat::BeepCount(), beeps);
    // Enter in the list: still refused, the host stays.
    SetFocus(GetDlgItem(Host(), IDC_PAGE_LIST));
    Key(VK_RETURN);
    ASSERT_NE(Host(), 0);
    EXPECT_EQ(doc->PageLine, lines);
    SetDlgItemText(Page(), 19752, "66");
    // The line count is now acceptable and the width is not, so the focus must go to the width
    // field this time.
    SetDlgItemText(Page(), 19750, "255");
    SendMessage(Page(), WM_COMMAND, IDOK, 0);
    Pump();
    ASSERT_NE(Host(), 0);
    EXPECT_EQ(GetFocus(), GetDlgItem(Page(), 19750));
    SetDlgItemText(Page(), 19750, "72");
    SendMessage(Page(), WM_COMMAND, IDOK, 0);
    Pump();
    EXPECT_EQ(Host(), 0);
    EXPECT_EQ(doc->PageLine, 66);
    EXPECT_EQ(doc->Width, 72);
}

TEST_F(SettingsTest, FilterKeysReachTheListAndThePage)
{
    SelectCommonPage(230);
    Run(IDM_ModeSetAllWindow);
    ASSERT_NE(Host(), 0);
    HWND list = GetDlgItem(Host(), IDC_PAGE_LIST);
    // The focus starts in the page so that Alt+C has to carry it across to the list.
    SetFocus(GetDlgItem(Page(), 23002));
    Key('C', plat::ModAlt);
    EXPECT_EQ(GetFocus(), list);
    // A page mnemonic works while the list has the focus: "(&D)".
    Key('D', plat::ModAlt);
    EXPECT_EQ(GetFocus(), GetDlgItem(Page(), 23007));
    // The help key asks the shown page for its help, also from the list.
    static int helpRequests;
    static WNDPROC pageProc;
    helpRequests = 0;
    pageProc = WNDPROC(GetWindowLong(Page(), GWL_WNDPROC));
    // Counts the help button's commands and passes every message on, so the page goes on working
    // as before.
    SetWindowLong(Page(), GWL_WNDPROC, LONG_PTR(+[](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == WM_COMMAND && LOWORD(wp) == IDC_HELP_BUTTON) helpRequests++;
        return CallWindowProc(pageProc, w, m, wp, lp);
    }));
    SetFocus(list);
    Key(VK_F1);
    EXPECT_EQ(helpRequests, 1);
    EXPECT_EQ(GetFocus(), list);
    Key(VK_ESCAPE);
}

TEST_F(SettingsTest, PagesOpenByName)
{
    EXPECT_EQ(OpenSettingsPageByName("IDD_NOSUCHPAGE"), 0);
    // Opening by name brings up the host itself; no menu command comes first.
    EXPECT_EQ(OpenSettingsPageByName("IDD_MODEEDIT"), 1);
    Pump();
    ASSERT_NE(Host(), 0);
    EXPECT_EQ(ShownPageText(), "E|編集");
    // Another host's page beeps; the same host's page is selected by letter.
    unsigned beeps = plat::BeepCount();
    EXPECT_EQ(OpenSettingsPageByName("IDD_MODEALLMOUSE"), 0);
    EXPECT_GT(plat::BeepCount(), beeps);
    EXPECT_EQ(OpenSettingsPageByName("IDD_MODEHELP"), 1);
    Pump();
    EXPECT_EQ(ShownPageText(), "H|ヘルプ");
    Key(VK_ESCAPE);
    EXPECT_EQ(Host(), 0);
}

TEST_F(SettingsTest, CommonPageRadioGroupsOfThePage)
{
    // Page Y: "しない２" sets FileClose and no sharing; "書き込み禁止" keeps FileClose.
    SelectCommonPage(286);
    Run(IDM_ModeSetAllWindow);
    ASSERT_NE(Page(), 0);
    CheckRadioButton(Page(), 28605, 28607, 28611);
    // CheckDlgButton changes one control and leaves the rest of a group alone, so the others are
    // cleared by hand before 28611 is checked.
    CheckDlgButton(Page(), 28605, 0);
    CheckDlgButton(Page(), 28606, 0);
    CheckDlgButton(Page(), 28607, 0);
    CheckDlgButton(Page(), 28611, 1);
    SendMessage(Page(), WM_COMMAND, IDOK, 0);
    Pump();
    EXPECT_EQ(CommonSettings.FileClose, 1);
    EXPECT_EQ(CommonSettings.ShareMode, 0);
    Run(IDM_ModeSetAllWindow);
    CheckDlgButton(Page(), 28611, 0);
    CheckDlgButton(Page(), 28606, 1);
    SendMessage(Page(), WM_COMMAND, IDOK, 0);
    Pump();
    EXPECT_EQ(CommonSettings.ShareMode, 32);
    EXPECT_EQ(CommonSettings.FileClose, 1);

    // Page S: hidden masks are written back unchanged.
    CommonSettings.VJMODE = 0x1234;
    SelectCommonPage(291);
    Run(IDM_ModeSetAllWindow);
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(Page(), 29120)));
    SendMessage(Page(), WM_COMMAND, IDOK, 0);
    Pump();
    // Both bytes of 0x1234 hold set bits, so a store that kept one byte or rebuilt the value from
    // visible controls alone would show here.
    EXPECT_EQ(CommonSettings.VJMODE, 0x1234);
}

TEST_F(SettingsTest, TextKindWithoutSelectionKeepsItsValue)
{
    Document* doc = ActiveDocument();
    // Neither value is 0 or -1, so a missing selection stored as either would be noticed.
    doc->Language = 1;
    doc->KeywordNum = 2;
    SelectFormatPage(243);
    Run(IDM_ModeSetFormat);
    ASSERT_NE(Page(), 0);
    // An index of -1 clears the selection, after which the combo box reports CB_ERR. That must not
    // reach the document as a value.
    SendDlgItemMessage(Page(), 24320, CB_SETCURSEL, WPARAM(-1), 0);
    SendDlgItemMessage(Page(), 24315, CB_SETCURSEL, WPARAM(-1), 0);
    SendMessage(Page(), WM_COMMAND, IDOK, 0);
    Pump();
    EXPECT_EQ(doc->Language, 1);
    EXPECT_EQ(doc->KeywordNum, 2);
}

// ---- page apply rules ----

TEST_F(SettingsTest, DisplayPageRefreshesShownWindowsOnly)
{
    // A buffer slot without a window holds -3 there: it has no window to refresh.
    DocumentTable[CUT_BUFFER_SLOT].Window = BUFFER_WINDOW_HIDDEN;
    SelectCommonPage(230);
    Run(IDM_ModeSetAllWindow);
    ASSERT_NE(Page(), 0);
    CheckDlgButton(Page(), 23023, 0);
    CheckDlgButton(Page(), 23018, 0);
    CheckDlgButton(Page(), 23019, 1);
    SetDlgItemText(Page(), 23050, "7");
    // Taken before OK, to show that the refresh leaves the document's caption as it was.
    std::string caption = Caption(ActiveDocumentWindow);
    SendMessage(Page(), WM_COMMAND, IDOK, 0);
    Pump();
    EXPECT_EQ(CommonSettings.StatusKanjiCode, 1);
    EXPECT_EQ(CommonSettings.RuleScale, 7);
    EXPECT_EQ(DocumentTable[CUT_BUFFER_SLOT].Window, BUFFER_WINDOW_HIDDEN);
    EXPECT_EQ(Caption(ActiveDocumentWindow), caption);
    // The slot is cleared so that the marker does not outlast this test.
    DocumentTable[CUT_BUFFER_SLOT].Window = 0;
}

TEST_F(SettingsTest, FormatDisplayPageLimitsItsNumbers)
{
    Document* doc = ActiveDocument();
    doc->PrintNumber = 0;
    // Numbers outside 2 to 80 are pulled to the nearer limit and the page is accepted, unlike the
    // line and column page, which refuses and keeps the host open.
    const struct {
        const char* typed;
        int stored;
    } cases[] = {{"99", 80}, {"1", 2}, {"12", 12}};
    for (auto& c : cases) {
        SelectFormatPage(240);
        Run(IDM_ModeSetFormat);
        ASSERT_NE(Page(), 0);
        CheckDlgButton(Page(), 24003, 1);
        SetDlgItemText(Page(), 24051, c.typed);
        SendMessage(Page(), WM_COMMAND, IDOK, 0);
        Pump();
        EXPECT_EQ(doc->VertKeta, c.stored) << c.typed;
        // The field began at 0, and checking box 24003 stores 6 here, not a plain 1.
        EXPECT_EQ(doc->PrintNumber, 6);
    }
}

TEST_F(SettingsTest, KinsokuPageRefusesCountsOutsideOneToThree)
{
    SelectFormatPage(289);
    Run(IDM_ModeSetFormat);
    ASSERT_NE(Page(), 0);
    SetDlgItemText(Page(), 28950, "0");
    SendMessage(Page(), WM_COMMAND, IDOK, 0);
    Pump();
    ASSERT_NE(Host(), 0);
    EXPECT_EQ(GetFocus(), GetDlgItem(Page(), 28950));
    // Two different counts, so that values stored in each other's field would show.
    SetDlgItemText(Page(), 28950, "2");
    SetDlgItemText(Page(), 28951, "3");
    SendMessage(Page(), WM_COMMAND, IDOK, 0);
    Pump();
    EXPECT_EQ(Host(), 0);
    EXPECT_EQ(ActiveDocument()->cntTopKinsoku, 2);
    EXPECT_EQ(ActiveDocument()->cntBottomKinsoku, 3);
}

TEST_F(SettingsTest, HeadingStringsAreShownEscapedAndStoredOnlyWhenEdited)
{
    Document* doc = ActiveDocument();
    // The strcpy below writes into the document's own buffer, which must already exist.
    ASSERT_NE(doc->Caption[0], nullptr);
    std::strcpy(doc->Caption[0], "x\ty\\");
    SelectFormatPage(249);
    Run(IDM_ModeSetFormat);
    ASSERT_NE(Page(), 0);
    char shown[64] = "";
    GetDlgItemText(Page(), 24900, shown, sizeof shown);
    // Four stored characters, x, tab, y and backslash, are shown as six: the tab as \t and the
    // backslash doubled.
    EXPECT_STREQ(shown, "x\\ty\\\\");
    SendMessage(Page(), WM_COMMAND, IDOK, 0);
    Pump();
    // OK on an untouched field must leave the stored bytes exactly as they were.
    EXPECT_STREQ(doc->Caption[0], "x\ty\\");
    Run(IDM_ModeSetFormat);
    HWND field = GetDlgItem(Page(), 24901);
    SetFocus(field);
    Pump();
    // Four characters are typed, a, backslash, t and b, and three are stored: a, tab and b.
    Type("a\\tb");
    SendMessage(Page(), WM_COMMAND, IDOK, 0);
    Pump();
    EXPECT_STREQ(doc->Caption[1], "a\tb");
}

TEST_F(SettingsTest, SaveConversionPageSetsAndClearsTheDueConversion)
{
    Document* doc = ActiveDocument();
    doc->ConvertOnSave = 0;
    SelectFormatPage(247);
    Run(IDM_ModeSetFormat);
    ASSERT_NE(Page(), 0);
    CheckRadioButton(Page(), 24701, 24703, 24703);
    SendMessage(Page(), WM_COMMAND, IDOK, 0);
    Pump();
    // The third button of the group is stored as 2.
    EXPECT_EQ(doc->TabToSpace, 2);
    EXPECT_EQ(doc->ConvertOnSave, 1);
    Run(IDM_ModeSetFormat);
    CheckRadioButton(Page(), 24701, 24703, 24701);
    // With the first button chosen and these boxes off nothing is left to convert, so the flag set
    // by the first OK must be taken back.
    for (int id : {24704, 24705, 24706}) CheckDlgButton(Page(), id, 0);
    SendMessage(Page(), WM_COMMAND, IDOK, 0);
    Pump();
    EXPECT_EQ(doc->ConvertOnSave, 0);
}

TEST_F(SettingsTest, PresetsAreRegisteredOnlyWithinTheirRanges)
{
    SelectFormatPage(197);
    Run(IDM_ModeSetFormat);
    ASSERT_NE(Page(), 0);
    CommonSettings.DIWidth3 = 80;
    CommonSettings.DIPage3 = 60;
    SetDlgItemText(Page(), 19750, "300");
    SetDlgItemText(Page(), 19752, "40");
    unsigned beeps = plat::BeepCount();
    // Ids from 200 register the fields as a preset counted from 0, so 202 writes DIWidth3 and
    // DIPage3. The width 300 is refused and the old 80 stays.
    SendMessage(Page(), WM_COMMAND, 202, 0);
    EXPECT_GT(plat::BeepCount(), beeps);
    EXPECT_EQ(GetFocus(), GetDlgItem(Page(), 19750));
    EXPECT_EQ(CommonSettings.DIWidth3, 80);
    SetDlgItemText(Page(), 19750, "120");
    SendMessage(Page(), WM_COMMAND, 202, 0);
    EXPECT_EQ(CommonSettings.DIWidth3, 120);
    EXPECT_EQ(CommonSettings.DIPage3, 40);
    // Menu id 100 + n shows the preset in the fields.
    SendMessage(Page(), WM_COMMAND, 101, 0);
    char text[8];
    GetDlgItemText(Page(), 19752, text, sizeof text);
    // Preset 1 is the pair DIWidth2 and DIPage2. It is read through GetLayoutPreset because a pair
    // out of range is replaced by a default.
    EXPECT_EQ(std::atoi(text), GetLayoutPreset(1).Lines);
    Key(VK_ESCAPE);
}

TEST_F(SettingsTest, QuoteDialogStoresTwoBytesAndRecordsTheButton)
{
    // RunDialog returns only when the dialog has closed, so the answer has to be in place before
    // the call. A dialog with another caption gets Esc, so the test does not hang on it.
    answer = [](const std::string& caption) {
        if (caption.find("引用符の設定") == std::string::npos) {
            plat::HeadlessKey(VK_ESCAPE);
            return;
        }
        plat::HeadlessType("#x");
        plat::HeadlessKey(VK_RETURN);
    };
    CommonSettings.Quote1[0] = 0;
    HWND owner = FrameWindow;
    EXPECT_EQ(RunDialog(QuoteStringsDlgProc, 193, owner), 1);
    EXPECT_STREQ(CommonSettings.Quote1, "#x");
    EXPECT_EQ(LastDialogCloseId, IDOK);
}

// ---- the engine ----

struct EngineVariables {
    uint8_t check8 = 0;
    uint16_t check16 = 0;
    uint16_t radio = 7;
    uint8_t dropdown = 3;
    uint8_t number8 = 0;
    uint16_t number16 = 0;
    char text[6] = "";
};

TEST_F(SettingsTest, EngineMovesEveryKindAndKeepsValuesItCannotRead)
{
    // The static table is built once and keeps the addresses of these fields, so they must live as
    // long as it does; a local would leave it pointing at dead storage on a repeated run.
    static EngineVariables v;
    v = EngineVariables{};   // a repeated run starts from the same values
    static const ControlBinding table[] = {
        Check(23002, &v.check8, "eight"),  Check(23007, &v.check16, "sixteen"),
        Radio(23009, &v.radio, 1, "i"),     Radio(23010, &v.radio, 0, "arrow"),
        Number(23050, &v.number8, 2, ""),  Number(23051, &v.number16, 4, ""),
        Text(23070, v.text, 6, "wall"),     HelpOnly(23011, "only help"),
        EndOfTable(),
    };
    SelectCommonPage(230);
    Run(IDM_ModeSetAllWindow);
    HWND page = Page();
    ASSERT_NE(page, 0);
    // The controls of the real page 230 are borrowed and tied to the test's variables.
    LoadCommonPageControls(page, table);
    // Radio group with none checked: the variable stays.
    EXPECT_FALSE(IsDlgButtonChecked(page, 23009) || IsDlgButtonChecked(page, 23010));
    CheckDlgButton(page, 23002, 1);
    CheckDlgButton(page, 23007, 1);
    // Wrapping would turn 999 into 231 in eight bits and 99999 into 34463 in sixteen, so 255 and
    // 65535 prove the saturation. Empty text and letters read as 0.
    const struct {
        const char* typed8;
        const char* typed16;
        unsigned expect8, expect16;
    } numbers[] = {
        {"12", "4095", 12, 4095},
        {"", "abc", 0, 0},
        {"999", "99999", 255, 65535},  // too many digits saturate, never wrap
    };
    for (auto& n : numbers) {
        // A limit of 0 asks for the largest one, so that the overlong numbers reach the store
        // whole.
        SendDlgItemMessage(page, 23050, EM_LIMITTEXT, 0, 0);
        SendDlgItemMessage(page, 23051, EM_LIMITTEXT, 0, 0);
        SetDlgItemText(page, 23050, n.typed8);
        SetDlgItemText(page, 23051, n.typed16);
        StoreCommonPageControls(page, table);
        EXPECT_EQ(v.number8, n.expect8) << n.typed8;
        EXPECT_EQ(v.number16, n.expect16) << n.typed16;
    }
    EXPECT_EQ(v.check8, 1);
    EXPECT_EQ(v.check16, 1);
    // Three stores have run with no button checked, and the 7 is still there.
    EXPECT_EQ(v.radio, 7);
    // A text is cut to its size on a character boundary.
    SendDlgItemMessage(page, 23070, EM_LIMITTEXT, 0, 0);
    SetDlgItemText(page, 23070, "abcdあい");
    StoreCommonPageControls(page, table);
    // The buffer has room for a fifth byte, but that would be only the first part of あ, so the
    // whole character is dropped.
    EXPECT_STREQ(v.text, "abcd");
    CheckDlgButton(page, 23009, 1);
    StoreCommonPageControls(page, table);
    EXPECT_EQ(v.radio, 1);

    char help[PAGE_HELP_SIZE];
    uint16_t id = 23011;
    // The buffer serves both ways: its first two bytes carry the control id in, and the help text
    // then overwrites them.
    std::memcpy(help, &id, 2);
    GetCommonPageHelp(table, help);
    EXPECT_STREQ(help, "only help");
    id = 999;
    std::memcpy(help, &id, 2);
    GetCommonPageHelp(table, help);
    // An unknown id must give an empty string, not what is left of the previous help text.
    EXPECT_STREQ(help, "");
    // Leaves by Esc, since OK would let the real page store what the test typed into its controls.
    Key(VK_ESCAPE);
}

// ---- layout presets ----

TEST_F(SettingsTest, LayoutPresetsKeepTheirRanges)
{
    Document* doc = ActiveDocument();
    CommonSettings.DIWidth1 = 300;  // out of range: not applied
    CommonSettings.DIPage1 = 40;
    CommonSettings.DIWidth2 = 60;
    CommonSettings.DIPage2 = 0;     // the default pair 40 x 20
    // Presets count from 0: number 0 is the pair with width 300 and is refused, while number 1 is
    // the pair 60 x 0.
    EXPECT_EQ(ApplyLayoutPreset(5), 0);
    EXPECT_EQ(ApplyLayoutPreset(0), 0);
    EXPECT_EQ(ApplyLayoutPreset(1), 1);
    // The width 60 would be fine alone, but a line count of 0 replaces the pair as a whole, giving
    // 40 x 20 and not 60 x 20.
    EXPECT_EQ(doc->Width, 40);
    EXPECT_EQ(doc->PageLine, 20);
    // Reading the preset makes the same replacement, so what is shown and what is applied agree.
    LayoutPreset p = GetLayoutPreset(1);
    EXPECT_EQ(p.Width, 40);
    EXPECT_EQ(p.Lines, 20);
}

}  // namespace
