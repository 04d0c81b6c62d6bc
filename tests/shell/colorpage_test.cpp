// The colour page as the settings host shows it: rows without a
// background, schemes kept apart until OK, Cancel changing nothing, reset
// to the colours of the start, and colour files.
#include "shellfixture.h"

#include <cstring>

#include "display/colorpage.h"
#include "display/colors.h"
#include "textstore/msgbox.h"
#include "textstore/settings.h"

using shelltest::WriteFile;

namespace {

BOOL PageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    return ColorPageDlgProc(page, message, wParam, lParam);
}

// Shows the page as a modeless dialog on the frame window, so the test can send it commands and
// look at its controls in between. What the page stores is read from SchemeColorTable and
// CurrentColors after Close.
class ColorPageTest : public ShellTest {
protected:
    HWND page = 0;
    void SetUp() override
    {
        ShellTest::SetUp();
        WriteFile(Path("VJW.INI"), "");
        WriteFile(Path("VJWKEY.INI"), "");
        ASSERT_EQ(Start({}), INIT_RUN);
    }
    void Open()
    {
        page = CreateDialogParam(hInstance, MAKEINTRESOURCE(237), FrameWindow, PageProc, 0);
        ASSERT_NE(page, 0);
        ShowWindow(page, SW_SHOW);
        Pump();
    }
    // OK has to be sent while the page still exists. Without it the page is just destroyed, which
    // stands for Cancel.
    void Close(bool ok)
    {
        if (ok) SendMessage(page, WM_COMMAND, IDOK, 0);
        DestroyWindow(page);
        page = 0;
    }
    // Setting a selection by message does not tell the parent, so the notification follows by
    // hand, with the id in wParam and the control and code packed in lParam.
    void Select(int id, int index, UINT message, int code)
    {
        HWND w = GetDlgItem(page, id);
        SendMessage(w, message, WPARAM(index), 0);
        SendMessage(page, WM_COMMAND, WPARAM(id), MAKELPARAM(w, code));
    }
    // 23700 is the list of rows, 23710 the scheme combo box and 23701 the list of text colours;
    // the picks apply to the row and scheme chosen before.
    void Row(int row) { Select(23700, row, LB_SETCURSEL, LBN_SELCHANGE); }
    void Scheme(int s) { Select(23710, s, CB_SETCURSEL, CBN_SELCHANGE); }
    void PickText(int k) { Select(23701, k, LB_SETCURSEL, LBN_SELCHANGE); }
    bool Visible(int id) { return IsWindowVisible(GetDlgItem(page, id)) != 0; }
};

TEST_F(ColorPageTest, ARowWithoutBackgroundHidesTheBackgroundList)
{
    Open();
    Row(13);  // 変更行ﾏｰｸ
    EXPECT_FALSE(Visible(23702));
    // The button for choosing another background colour goes together with the list.
    EXPECT_FALSE(Visible(23707));
    Row(0);
    EXPECT_TRUE(Visible(23702));
    Close(false);
}

TEST_F(ColorPageTest, SchemesAreKeptApartAndOnlyOkStoresThem)
{
    int shown = CommonSettings.ColorNum;
    // The steps below use schemes 1 and 2 as the ones not shown, which holds while the shown one
    // is 0.
    ASSERT_EQ(shown, 0);
    COLORREF before[COLOR_SCHEMES];
    for (int s = 0; s < COLOR_SCHEMES; s++) before[s] = SchemeColorTable(s)[CI_TEXT];
    COLORREF current = CurrentColors[CI_TEXT];
    // Picks basic colour 3, or 4 if 3 is already the current text colour, so that a pick stored by
    // mistake would show.
    int pick = BasicColors[3] == current ? 4 : 3;

    Open();
    Row(0);
    Scheme(1);
    PickText(pick);
    // Going to another scheme and back shows whether the page kept the pick, although nothing is
    // stored yet.
    Scheme(2);
    Scheme(1);
    EXPECT_EQ(int(SendDlgItemMessage(page, 23701, LB_GETCURSEL, 0, 0)), pick);  // the pick is still there
    Close(false);  // cancelled: nothing stored
    for (int s = 0; s < COLOR_SCHEMES; s++) EXPECT_EQ(SchemeColorTable(s)[CI_TEXT], before[s]) << s;
    EXPECT_EQ(CurrentColors[CI_TEXT], current);

    Open();
    Row(0);
    Scheme(1);
    PickText(pick);
    // Back to the scheme in use before OK: scheme 1 then receives its new colour while the colours
    // on screen stay as they were.
    Scheme(shown);
    Close(true);
    EXPECT_EQ(SchemeColorTable(1)[CI_TEXT], shown == 1 ? before[1] : BasicColors[size_t(pick)]);
    EXPECT_EQ(CurrentColors[CI_TEXT], current);
}

TEST_F(ColorPageTest, ResetGivesTheColoursOfTheStart)
{
    Open();
    Row(0);
    COLORREF start = CurrentColors[CI_TEXT];
    // A colour other than the start's, so the reset has something to undo.
    PickText(BasicColors[3] == start ? 4 : 3);
    SendMessage(page, WM_COMMAND, 23705, 0);
    // OK stores what the page holds after the reset, which has to be the start colour and not the
    // pick.
    Close(true);
    EXPECT_EQ(CurrentColors[CI_TEXT], start);
}

// The colour chooser names what it chooses: text or background of the row.
TEST_F(ColorPageTest, TheChooserCaptionNamesTheItem)
{
    Open();
    Row(0);
    SendMessage(page, WM_COMMAND, 23706, 0);  // text colour, "その他..."
    SendMessage(page, WM_COMMAND, 23707, 0);  // background
    Close(false);
    char prefix[64];
    // An empty caption yields just the common prefix, so the test need not spell it out.
    FormatBoxCaption("", prefix, sizeof prefix);
    const std::string name = ColorPageRows[0].Name;
    ASSERT_EQ(captions.size(), 2u);
    EXPECT_EQ(captions[0], std::string(prefix) + "文字の色の設定 (" + name + ")");
    EXPECT_EQ(captions[1], std::string(prefix) + "背景色の設定 (" + name + ")");
}

TEST_F(ColorPageTest, AColourFileCarriesAllItemsBetweenSchemes)
{
    std::array<COLORREF, COLOR_ITEM_COUNT> out{}, in{};
    // Red carries the item's number, so items swapped in the file would show; item 10, for
    // example, gets RGB(10, 245, 30).
    for (int i = 0; i < COLOR_ITEM_COUNT; i++) out[size_t(i)] = RGB(i, 255 - i, i * 3 % 256);
    std::string path = Path("VJCOL.INI");
    // The last argument gives the direction: 0 writes the table to the file, 1 reads the file into
    // the table.
    ASSERT_EQ(ExchangeColorTable(path.c_str(), out.data(), 0), 1);
    ASSERT_EQ(ExchangeColorTable(path.c_str(), in.data(), 1), 1);
    EXPECT_EQ(in, out);
    // A value that is not three numbers of 0..255 leaves its item alone.
    WriteFile(path, "[COLORx]\r\nText=1 2\r\nTextBack=300 1 1\r\nStatus=7 8 9\r\n");
    // A known colour in all items shows which ones the file changed. Text has two numbers and
    // TextBack has 300, so both stay at 1, 1, 1; Status is taken. The call still returns 1.
    in.fill(RGB(1, 1, 1));
    ASSERT_EQ(ExchangeColorTable(path.c_str(), in.data(), 1), 1);
    EXPECT_EQ(in[CI_TEXT], RGB(1, 1, 1));
    EXPECT_EQ(in[CI_TEXT_BACK], RGB(1, 1, 1));
    EXPECT_EQ(in[CI_STATUS], RGB(7, 8, 9));
}

}  // namespace
