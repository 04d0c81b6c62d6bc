// The dialog manager driven as a person would: focus by Tab and mnemonics,
// Enter and Esc, a nested modal dialog, and dialogs from templates built in
// memory at run time.
#include "platform/dialogs/dlgtest.h"

#include <cstring>

#include "platform/user/dialogtemplate.h"

using namespace dlgtest;

namespace {

// Turns the focus into a control id for comparing. It suits a single dialog; with a child dialog
// the tests compare window handles instead.
int FocusId() { return GetDlgCtrlID(GetFocus()); }

TEST_F(DialogTest, TabShiftTabAndMnemonicsMoveTheFocus)
{
    HWND d = Modeless(MAKEINTRESOURCE(IDD_ALL));
    ASSERT_NE(d, 0);
    // WM_INITDIALOG returned TRUE: the first tab stop has the focus.
    EXPECT_EQ(FocusId(), IDC_NAME);
    // The walk starts at the name field and returns to it at the end. IDC_RADIO2 is missing from
    // the list because Tab stops once in the radio group; the arrow keys move inside it.
    const int order[] = {IDC_RADIO1, IDC_CHECK, IDC_STATE3, IDC_LIST, IDC_COMBO, IDOK, IDCANCEL, IDC_NAME};
    for (int id : order) {
        plat::HeadlessKey(VK_TAB);
        Pump(d);
        EXPECT_EQ(FocusId(), id);
    }
    plat::HeadlessKey(VK_TAB, plat::ModShift);
    Pump(d);
    EXPECT_EQ(FocusId(), IDCANCEL);

    // Alt+C clicks the check box of "確認(&C)"; "名前(&N):" hands the focus to the field after it.
    plat::HeadlessKey('C', plat::ModAlt);
    Pump(d);
    EXPECT_EQ(FocusId(), IDC_CHECK);
    EXPECT_EQ(IsDlgButtonChecked(d, IDC_CHECK), 1u);
    EXPECT_TRUE(Received(IDC_CHECK, BN_CLICKED));
    // A label cannot take the focus, so its mnemonic passes on to the next control that can.
    plat::HeadlessKey('N', plat::ModAlt);
    Pump(d);
    EXPECT_EQ(FocusId(), IDC_NAME);
}

TEST_F(DialogTest, ArrowsMoveWithinARadioGroupAndCheckAutomaticButtons)
{
    HWND d = Modeless(MAKEINTRESOURCE(IDD_ALL));
    ASSERT_NE(d, 0);
    SetFocus(GetDlgItem(d, IDC_RADIO1));
    // Check the first radio button before moving, so that the change of both marks is the work of
    // the arrow key.
    CheckRadioButton(d, IDC_RADIO1, IDC_RADIO2, IDC_RADIO1);
    plat::HeadlessKey(VK_DOWN);
    Pump(d);
    EXPECT_EQ(FocusId(), IDC_RADIO2);
    EXPECT_EQ(IsDlgButtonChecked(d, IDC_RADIO2), 1u);
    EXPECT_EQ(IsDlgButtonChecked(d, IDC_RADIO1), 0u);
    // The group ends at the next WS_GROUP control: Down wraps to its start.
    plat::HeadlessKey(VK_DOWN);
    Pump(d);
    EXPECT_EQ(FocusId(), IDC_RADIO1);
    // TRUE asks for the previous item. From the first button of the group that wraps round to the
    // last.
    EXPECT_EQ(GetNextDlgGroupItem(d, GetDlgItem(d, IDC_RADIO1), TRUE), GetDlgItem(d, IDC_RADIO2));
}

TEST_F(DialogTest, EnterPressesTheDefaultButtonAndEscCancels)
{
    int answers = 0;
    // DialogBox does not return until the dialog ends, so the answering key has to come from this
    // callback, which runs while the dialog is waiting. The first dialog gets Enter and the second
    // Esc; a count of 2 shows that one key was enough for each.
    plat::HeadlessSetModalCallback([&] {
        ++answers;
        plat::HeadlessKey(answers == 1 ? VK_RETURN : VK_ESCAPE);
    });
    EXPECT_EQ(DialogBox(0, MAKEINTRESOURCE(IDD_ALL), 0, RecordingProc), IDOK);
    EXPECT_EQ(DialogBox(0, MAKEINTRESOURCE(IDD_ALL), 0, RecordingProc), IDCANCEL);
    EXPECT_EQ(answers, 2);
    // A template that does not exist fails as the original does.
    EXPECT_EQ(DialogBox(0, "NOSUCH", 0, RecordingProc), -1);
}

TEST_F(DialogTest, DefaultIdMovesWithTheFocusedPushButton)
{
    HWND d = Modeless(MAKEINTRESOURCE(IDD_ALL));
    ASSERT_NE(d, 0);
    EXPECT_EQ(SendMessage(d, DM_GETDEFID, 0, 0), MAKELRESULT(IDOK, DC_HASDEFID));
    // With TRUE as the last argument, the first one is the handle of the control to focus and not
    // a direction.
    SendMessage(d, WM_NEXTDLGCTL, (WPARAM)GetDlgItem(d, IDCANCEL), TRUE);
    EXPECT_EQ(FocusId(), IDCANCEL);
    // Cancel has taken over the default look and OK has given it up, so the Enter below must press
    // Cancel.
    EXPECT_TRUE(SendDlgItemMessage(d, IDCANCEL, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON);
    EXPECT_TRUE(SendDlgItemMessage(d, IDOK, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON);
    plat::HeadlessKey(VK_RETURN);
    Pump(d);
    EXPECT_TRUE(Received(IDCANCEL, BN_CLICKED));
    SendMessage(d, DM_SETDEFID, IDCANCEL, 0);
    EXPECT_EQ(LOWORD(SendMessage(d, DM_GETDEFID, 0, 0)), IDCANCEL);
}

// A dialog whose OK button opens a second modal dialog.
HWND outerDialog = 0;
// Written by the modal callback while the inner dialog is up, because the owner is enabled again
// by the time DialogBox returns to the test.
bool outerDisabledDuringInner = false;

BOOL InnerProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM)
{
    if (msg == WM_INITDIALOG) return TRUE;
    if (msg == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(dialog, 77);
        return TRUE;
    }
    return FALSE;
}

// OK opens the inner dialog, and DialogBox holds this procedure until that one ends. The outer
// result is the inner one plus 1, so 77 from InnerProc becomes 78, which shows that the value was
// handed through both.
BOOL OuterProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM)
{
    if (msg == WM_INITDIALOG) {
        outerDialog = dialog;
        return TRUE;
    }
    if (msg == WM_COMMAND && LOWORD(wParam) == IDOK) {
        int inner = DialogBox(0, "NESTED", dialog, InnerProc);
        EndDialog(dialog, inner + 1);
        return TRUE;
    }
    return FALSE;
}

TEST_F(DialogTest, NestedModalDialogDisablesItsOwnerUntilItEnds)
{
    HWND frame = CreateWindow("STATIC", "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, 0, 0, 0, nullptr);
    ASSERT_NE(frame, 0);
    created.push_back(frame);
    std::vector<int> depths;
    outerDisabledDuringInner = false;
    // At depth 1 Enter presses the outer OK, which opens the inner dialog. At depth 2 the owner's
    // state is noted first, and then Enter ends the inner dialog.
    plat::HeadlessSetModalCallback([&] {
        depths.push_back(plat::HeadlessModalDepth());
        if (plat::HeadlessModalDepth() == 2) outerDisabledDuringInner = !IsWindowEnabled(outerDialog);
        plat::HeadlessKey(VK_RETURN);
    });
    EXPECT_EQ(DialogBox(0, MAKEINTRESOURCE(IDD_ALL), frame, OuterProc), 78);
    EXPECT_TRUE(outerDisabledDuringInner);
    // At least two entries are needed before depths[0] and depths[1] may be read.
    ASSERT_GE(depths.size(), 2u);
    EXPECT_EQ(depths[0], 1);
    EXPECT_EQ(depths[1], 2);
    EXPECT_TRUE(IsWindowEnabled(frame));
    EXPECT_FALSE(IsWindow(outerDialog));
}

TEST_F(DialogTest, TemplateBuiltInMemoryMakesItsControls)
{
    plat::TemplateWriter t;
    t.Begin(WS_POPUP | WS_CAPTION | WS_VISIBLE, 10, 10, 120, 60, "実行時", 9, "ＭＳ ゴシック");
    t.Item(0x82, nullptr, "値(&V):", 10, WS_CHILD | WS_VISIBLE | SS_LEFT, 4, 4, 30, 9);
    t.Item(0x81, nullptr, "12", 11, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, 40, 4, 40, 12);
    t.Item(0x80, nullptr, "OK", IDOK, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 40, 40, 40, 14);
    // These are static because the lambda must convert to a plain DLGPROC, which rules out
    // captures.
    static HWND initFocus;
    static LPARAM initParam;
    DLGPROC proc = [](HWND, UINT msg, WPARAM wParam, LPARAM lParam) -> BOOL {
        if (msg == WM_INITDIALOG) {
            initFocus = (HWND)wParam;
            initParam = lParam;
            return FALSE;   // the procedure keeps the focus where it is
        }
        return FALSE;
    };
    HWND d = CreateDialogIndirectParam(0, t.bytes.data(), 0, proc, 1234);
    ASSERT_NE(d, 0);
    created.push_back(d);
    EXPECT_EQ(initParam, 1234);
    // The handle passed with WM_INITDIALOG is the first tab stop. The label comes earlier in the
    // template but has no WS_TABSTOP.
    EXPECT_EQ(initFocus, GetDlgItem(d, 11));
    EXPECT_TRUE(IsWindowVisible(d));
    char caption[32];
    GetWindowText(d, caption, sizeof caption);
    EXPECT_STREQ(caption, "実行時");

    BOOL ok = FALSE;
    EXPECT_EQ(GetDlgItemInt(d, 11, &ok, TRUE), 12u);
    EXPECT_TRUE(ok);
    SetDlgItemInt(d, 11, (UINT)-5, TRUE);
    char text[16];
    GetDlgItemText(d, 11, text, sizeof text);
    EXPECT_STREQ(text, "-5");
    SetDlgItemText(d, 11, "12x");
    // ok is still TRUE from the first read, so the call has to clear it for a text that is not
    // wholly a number.
    GetDlgItemInt(d, 11, &ok, FALSE);
    EXPECT_FALSE(ok);

    // Controls sit at their dialog units mapped through the dialog font.
    RECT units{40, 4, 80, 16};
    // The rectangle holds the field's edges in dialog units: from 40, 4 with a size of 40 by 12 to
    // 80, 16. Mapped to pixels, it must agree with where the control really sits.
    ASSERT_TRUE(MapDialogRect(d, &units));
    RECT r;
    GetWindowRect(GetDlgItem(d, 11), &r);
    POINT p{r.left, r.top};
    ScreenToClient(d, &p);
    EXPECT_EQ(p.x, units.left);
    EXPECT_EQ(p.y, units.top);
    EXPECT_EQ(r.right - r.left, units.right - units.left);
    EXPECT_NE(SendMessage(d, WM_GETFONT, 0, 0), 0);
    EXPECT_EQ(SendDlgItemMessage(d, 11, WM_GETFONT, 0, 0), SendMessage(d, WM_GETFONT, 0, 0));

    // A template with a class byte that names no class is refused.
    HWND second = CreateDialogIndirect(0, t.bytes.data(), 0, proc);
    // The same bytes make a second dialog, so creating the first one must leave the template
    // unchanged.
    EXPECT_NE(second, 0);
    created.push_back(second);
    plat::TemplateWriter bad;
    bad.Begin(WS_POPUP, 0, 0, 10, 10, "");
    bad.Item(0x8F, nullptr, "x", 1, WS_CHILD, 0, 0, 5, 5);
    EXPECT_EQ(DialogBoxIndirectParam(0, bad.bytes.data(), 0, proc, 0), -1);
}

// For statics it sets red text and returns a black brush. Other kinds get 0, which leaves their
// colours to the default handling.
BOOL ColorProc(HWND, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_CTLCOLOR && HIWORD(lParam) == CTLCOLOR_STATIC) {
        SetTextColor((HDC)wParam, RGB(255, 0, 0));
        return (BOOL)GetStockObject(BLACK_BRUSH);
    }
    return msg == WM_INITDIALOG;
}

TEST_F(DialogTest, CtlColorOfTheDialogReachesItsControls)
{
    HWND d = Modeless(MAKEINTRESOURCE(IDD_ALL), ColorProc);
    ASSERT_NE(d, 0);
    // The test passes its own device context, so the text colour set by the procedure can be read
    // back from it afterwards.
    HDC dc = GetDC(d);
    HWND label = GetDlgItem(d, IDC_LABEL);
    EXPECT_EQ((HBRUSH)SendMessage(d, WM_CTLCOLOR, (WPARAM)dc, MAKELPARAM(label, CTLCOLOR_STATIC)), GetStockObject(BLACK_BRUSH));
    EXPECT_EQ(GetTextColor(dc), RGB(255, 0, 0));
    // Kinds the procedure leaves get the default colours and a brush.
    EXPECT_NE(SendMessage(d, WM_CTLCOLOR, (WPARAM)dc, MAKELPARAM(GetDlgItem(d, IDC_NAME), CTLCOLOR_EDIT)), 0);
    ReleaseDC(d, dc);
}

TEST_F(DialogTest, DialogWordsKeepUserValueAndProcedure)
{
    HWND d = Modeless(MAKEINTRESOURCE(IDD_ALL));
    ASSERT_NE(d, 0);
    SetWindowLong(d, DWL_USER, 1);
    EXPECT_EQ(GetWindowLong(d, DWL_USER), 1);
    EXPECT_EQ((DLGPROC)GetWindowLongPtr(d, DWL_DLGPROC), (DLGPROC)RecordingProc);
    // Read the user value again: the procedure has a slot of its own and must not share this one.
    EXPECT_EQ(GetWindowLong(d, DWL_USER), 1);
}

}  // namespace

namespace {

// Commands sent to the child dialog are kept apart from those of the host, so a test can tell
// which of the two was notified.
std::vector<Command>& PageCommands()
{
    static std::vector<Command> commands;
    return commands;
}

// The id is in the low word of wParam and the notification code in the high word of lParam. The
// cast to int16_t keeps the sign of a negative code.
BOOL PageProc(HWND, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_COMMAND) PageCommands().push_back(Command{(int)LOWORD(wParam), (int)(int16_t)HIWORD(lParam)});
    return msg == WM_INITDIALOG ? FALSE : FALSE;
}

}  // namespace

TEST_F(DialogTest, TabAndMnemonicsWalkIntoAChildDialog)
{
    plat::TemplateWriter host;
    host.Begin(WS_POPUP | WS_CAPTION | WS_VISIBLE, 10, 10, 200, 120, "設定", 9, "ＭＳ ゴシック");
    host.Item(0x81, nullptr, "", 11, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, 4, 4, 60, 12);
    host.Item(0x80, nullptr, "OK", IDOK, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 100, 100, 40, 14);
    host.Item(0x80, nullptr, "キャンセル", IDCANCEL, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 150, 100, 40, 14);
    HWND d = CreateDialogIndirectParam(0, host.bytes.data(), 0, RecordingProc, 0);
    ASSERT_NE(d, 0);
    created.push_back(d);

    plat::TemplateWriter page;
    page.Begin(WS_CHILD | WS_VISIBLE, 0, 20, 200, 70, "");
    page.Item(0x82, nullptr, "色(&C):", 20, WS_CHILD | WS_VISIBLE | SS_LEFT, 4, 4, 30, 9);
    page.Item(0x81, nullptr, "", 21, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, 40, 4, 60, 12);
    page.Item(0x80, nullptr, "太字(&B)", 22, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 4, 20, 60, 12);
    // This one lacks WS_VISIBLE, so the Tab walk has to pass over it although it is a tab stop.
    page.Item(0x80, nullptr, "隠れた", 23, WS_CHILD | WS_TABSTOP | BS_AUTOCHECKBOX, 4, 36, 60, 12);
    PageCommands().clear();
    HWND p = CreateDialogIndirectParam(0, page.bytes.data(), d, PageProc, 0);
    ASSERT_NE(p, 0);
    SetFocus(GetDlgItem(d, 11));
    Pump(d);

    // Tab runs from the host's buttons through the page's items and back; a hidden one is skipped.
    const HWND order[] = {GetDlgItem(d, IDOK), GetDlgItem(d, IDCANCEL), GetDlgItem(p, 21), GetDlgItem(p, 22),
                          GetDlgItem(d, 11)};
    // Starting from the host's field, Tab reaches the page after the host's buttons because the
    // page was created after them.
    for (HWND w : order) {
        plat::HeadlessKey(VK_TAB);
        Pump(d);
        EXPECT_EQ(GetFocus(), w);
    }
    plat::HeadlessKey(VK_TAB, plat::ModShift);
    Pump(d);
    EXPECT_EQ(GetFocus(), GetDlgItem(p, 22));
    EXPECT_EQ(GetNextDlgTabItem(d, GetDlgItem(p, 22), FALSE), GetDlgItem(d, 11));

    // The page's mnemonics work from the host; its button commands the page.
    plat::HeadlessKey('B', plat::ModAlt);
    Pump(d);
    EXPECT_EQ(GetFocus(), GetDlgItem(p, 22));
    EXPECT_EQ(IsDlgButtonChecked(p, 22), 1u);
    ASSERT_FALSE(PageCommands().empty());
    EXPECT_EQ(PageCommands().back().id, 22);
    // The host's procedure must not hear of the page's check box; its command goes to the page,
    // which is its parent.
    EXPECT_FALSE(Received(22, BN_CLICKED));
    plat::HeadlessKey('C', plat::ModAlt);
    Pump(d);
    EXPECT_EQ(GetFocus(), GetDlgItem(p, 21));

    // A hidden page takes no part.
    ShowWindow(p, SW_HIDE);
    // Cancel is the last host control before the page. With the page hidden, the next Tab must go
    // straight back to field 11.
    SetFocus(GetDlgItem(d, IDCANCEL));
    plat::HeadlessKey(VK_TAB);
    Pump(d);
    EXPECT_EQ(GetFocus(), GetDlgItem(d, 11));
}
