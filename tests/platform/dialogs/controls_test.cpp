// The standard controls as a person uses them: a list box by keys and clicks,
// a combo box dropped and chosen, an edit field with double-byte text and the
// clipboard, an owner-drawn list, buttons and statics.
#include "platform/dialogs/dlgtest.h"

#include <cstring>

#include "plat/drawlog.h"

using namespace dlgtest;

namespace {

// The buffer starts empty, so a failed LB_GETTEXT comes back as an empty string. The message
// carries no buffer size, so items read through here must stay under 256 bytes.
std::string ItemText(HWND list, int index)
{
    char buf[256] = "";
    SendMessage(list, LB_GETTEXT, (WPARAM)index, (LPARAM)buf);
    return buf;
}

TEST_F(DialogTest, SortedListSelectsByKeysAndClicksAndNotifies)
{
    HWND d = Modeless(MAKEINTRESOURCE(IDD_ALL));
    ASSERT_NE(d, 0);
    HWND list = GetDlgItem(d, IDC_LIST);
    // The items go in out of order, so the index checks below hold only if the list sorts them
    // itself.
    for (const char* s : {"みかん", "apple", "Banana", "cherry", "あんず"}) SendMessage(list, LB_ADDSTRING, 0, (LPARAM)s);
    ASSERT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 5);
    // Sorted without regard to ASCII case; double-byte text after the letters.
    EXPECT_EQ(ItemText(list, 0), "apple");
    EXPECT_EQ(ItemText(list, 1), "Banana");
    EXPECT_EQ(ItemText(list, 2), "cherry");

    SetFocus(list);
    // Home puts the selection on item 0 and Down moves it to 1. The result is read after Pump,
    // once the keys have been handled.
    plat::HeadlessKey(VK_HOME);
    plat::HeadlessKey(VK_DOWN);
    Pump(d);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 1);
    EXPECT_TRUE(Received(IDC_LIST, LBN_SELCHANGE));
    // A typed letter goes to the next item that begins with it.
    plat::HeadlessType("c");
    Pump(d);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 2);

    // Forget the LBN_SELCHANGE the keys caused, or it would satisfy the check after the click even
    // if the click sent nothing.
    Commands().clear();
    POINT p = ItemPoint(list, 0);
    plat::HeadlessClick(list, p.x, p.y);
    Pump(d);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 0);
    EXPECT_TRUE(Received(IDC_LIST, LBN_SELCHANGE));
    plat::HeadlessDoubleClick(list, p.x, p.y);
    Pump(d);
    EXPECT_TRUE(Received(IDC_LIST, LBN_DBLCLK));
}

TEST_F(DialogTest, ListFindsPrefixesWithoutSplittingDoubleByteCharacters)
{
    HWND d = Modeless(MAKEINTRESOURCE(IDD_ALL));
    HWND list = GetDlgItem(d, IDC_LIST);
    // Sorted, these stand as ABC, abd, 表, 表示. The shorter 表 comes before 表示, which is why a prefix
    // search for 表 finds 表 first.
    for (const char* s : {"表示", "表", "ABC", "abd"}) SendMessage(list, LB_ADDSTRING, 0, (LPARAM)s);
    // A start of -1 searches from the first item; another start begins at the item after it. So
    // "AB" from 0 passes over ABC at index 0 and finds abd at 1. Case is ignored by both the
    // prefix and the exact search.
    struct { const char* find; bool exact; int start; const char* expect; } rows[] = {
        {"ab", false, -1, "ABC"},
        {"AB", false, 0, "abd"},
        {"表", false, -1, "表"},
        {"表", true, -1, "表"},
        {"表示", false, -1, "表示"},
        {"abc", true, -1, "ABC"},
    };
    for (auto& r : rows) {
        LRESULT i = SendMessage(list, r.exact ? LB_FINDSTRINGEXACT : LB_FINDSTRING, (WPARAM)r.start, (LPARAM)r.find);
        // Stop here on LB_ERR, so that a negative index is not handed to ItemText.
        ASSERT_GE(i, 0) << r.find;
        EXPECT_EQ(ItemText(list, (int)i), r.expect) << r.find;
    }
    // The first byte of "表" is not a prefix of it.
    char lead[2] = {"表"[0], 0};
    // A match by bytes alone would accept this, since both 表 and 表示 begin with that byte. The
    // search has to compare whole characters.
    EXPECT_EQ(SendMessage(list, LB_FINDSTRING, (WPARAM)-1, (LPARAM)lead), LB_ERR);
    // Index 99 is past the four items, so the call has to fail before it copies anything: lead has
    // room for two bytes only.
    EXPECT_EQ(SendMessage(list, LB_GETTEXT, 99, (LPARAM)lead), LB_ERR);
    EXPECT_EQ(SendMessage(list, LB_DELETESTRING, 99, 0), LB_ERR);
    // The value needs more than 16 bits, so reading it back shows that the item data keeps its
    // upper half.
    EXPECT_EQ(SendMessage(list, LB_SETITEMDATA, 1, 0x12345678), 0);
    EXPECT_EQ(SendMessage(list, LB_GETITEMDATA, 1, 0), 0x12345678);
}

TEST_F(DialogTest, ComboDropsAndAChosenItemEndsTheChoice)
{
    HWND d = Modeless(MAKEINTRESOURCE(IDD_ALL));
    ASSERT_NE(d, 0);
    HWND combo = GetDlgItem(d, IDC_COMBO);
    // This combo keeps the order in which items are added, so index 2 below is 三.
    for (const char* s : {"一", "二", "三"}) SendMessage(combo, CB_ADDSTRING, 0, (LPARAM)s);
    SendMessage(combo, CB_SETCURSEL, 0, 0);
    RECT r;
    GetClientRect(combo, &r);
    // Four pixels in from the right edge and half way down is on the drop-down arrow of the closed
    // box.
    plat::HeadlessClick(combo, r.right - 4, r.bottom / 2);
    Pump(d);
    EXPECT_TRUE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_TRUE(Received(IDC_COMBO, CBN_DROPDOWN));
    // The dropped list is a window of its own and not a dialog item, so it is looked up by class
    // name among the shown windows instead of by id.
    HWND list = FindShown("ComboLBox");
    ASSERT_NE(list, 0);
    // A single click on item 2 has to do three things: select it, close the list and put its text
    // in the box.
    POINT p = ItemPoint(list, 2);
    plat::HeadlessClick(list, p.x, p.y);
    Pump(d);
    EXPECT_FALSE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 2);
    char text[16];
    GetWindowText(combo, text, sizeof text);
    EXPECT_STREQ(text, "三");
    // The notifications come in the original's order.
    std::vector<int> codes;
    // Commands still holds what arrived since the dialog was made. Keep the combo's codes in order
    // of arrival, whatever other controls sent in between.
    for (auto& c : Commands())
        if (c.id == IDC_COMBO) codes.push_back(c.code);
    // CBN_SELCHANGE stands here once, for the click. The CB_SETCURSEL calls made by the test must
    // not add another, because a selection set by message sends no notification.
    std::vector<int> wanted = {CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP};
    std::vector<int> seen;
    // Other codes, such as those for focus, are left out because their place is not under test. A
    // repeat of one of these four is kept and would make the comparison fail.
    for (int c : codes)
        if (c == CBN_DROPDOWN || c == CBN_SELCHANGE || c == CBN_SELENDOK || c == CBN_CLOSEUP) seen.push_back(c);
    EXPECT_EQ(seen, wanted);

    // F4 drops it, Esc closes it and brings back the selection from before.
    SetFocus(combo);
    plat::HeadlessKey(VK_F4);
    // Up moves the choice away from 2 while the list is open. Without it the check after Esc would
    // pass even if nothing were restored.
    plat::HeadlessKey(VK_UP);
    Pump(d);
    EXPECT_TRUE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
    plat::HeadlessKey(VK_ESCAPE);
    Pump(d);
    EXPECT_FALSE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 2);
    EXPECT_TRUE(Received(IDC_COMBO, CBN_SELENDCANCEL));
    EXPECT_TRUE(IsWindow(d));   // Esc went to the combo, not to the dialog
}

// A dialog reads its combos' choices as it is destroyed: the drop-down list
// of a combo (a window the dialog owns) lasts until its combo goes.
int ChoiceAtDestroy = -2;
// WM_DESTROY reaches the dialog before its children are destroyed, so the combo can still answer.
// ChoiceAtDestroy starts at -2, which is neither an index nor CB_ERR (-1), so a message that did
// not come can be told from a combo with no selection. The message then goes on to RecordingProc
// as in the other tests.
BOOL ReadsComboAtDestroy(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_DESTROY) ChoiceAtDestroy = (int)SendDlgItemMessage(dialog, IDC_COMBO, CB_GETCURSEL, 0, 0);
    return RecordingProc(dialog, msg, wParam, lParam);
}

// Counts the drop-down lists among the windows the platform reports, open or not as far as that
// report includes them. Each comparison adds 0 or 1.
size_t ComboLists()
{
    size_t n = 0;
    for (const auto& w : plat::HeadlessListWindows()) n += w.className == "ComboLBox";
    return n;
}

TEST_F(DialogTest, ComboChoiceCanBeReadWhenTheDialogIsDestroyed)
{
    // Count first and compare with this number at the end, so that lists belonging to other
    // dialogs do not matter.
    const size_t before = ComboLists();
    HWND d = Modeless(MAKEINTRESOURCE(IDD_ALL), ReadsComboAtDestroy);
    ASSERT_NE(d, 0);
    HWND combo = GetDlgItem(d, IDC_COMBO);
    for (const char* s : {"一", "二", "三"}) SendMessage(combo, CB_ADDSTRING, 0, (LPARAM)s);
    SendMessage(combo, CB_SETCURSEL, 2, 0);
    // DestroyWindow sends WM_DESTROY before it returns, so the choice can be checked at once
    // without pumping messages.
    DestroyWindow(d);
    EXPECT_EQ(ChoiceAtDestroy, 2);
    EXPECT_EQ(ComboLists(), before) << "a combo's list outlived its dialog";
}

TEST_F(DialogTest, EditSelectsWholeDoubleByteCharactersAndUsesTheClipboard)
{
    HWND d = Modeless(MAKEINTRESOURCE(IDD_ALL));
    ASSERT_NE(d, 0);
    HWND edit = GetDlgItem(d, IDC_NAME);
    SetFocus(edit);
    // The text is 5 bytes long: a at 0, あ at 1 and 2, い at 3 and 4. The edit messages below count
    // in bytes, so a position of 2 or 4 would fall inside a character.
    plat::HeadlessType("aあい");
    Pump(d);
    char text[64];
    GetWindowText(edit, text, sizeof text);
    EXPECT_STREQ(text, "aあい");
    EXPECT_TRUE(Received(IDC_NAME, EN_CHANGE));
    EXPECT_TRUE(SendMessage(edit, EM_GETMODIFY, 0, 0));

    // Shift+Left takes the whole last character.
    plat::HeadlessKey(VK_LEFT, plat::ModShift);
    Pump(d);
    // EM_GETSEL packs the start in the low word and the end in the high word. The caret stood at
    // 5, and one step left over い brings the start to 3.
    LRESULT sel = SendMessage(edit, EM_GETSEL, 0, 0);
    EXPECT_EQ(LOWORD(sel), 3);
    EXPECT_EQ(HIWORD(sel), 5);
    plat::HeadlessKey('C', plat::ModCtrl);
    Pump(d);
    EXPECT_EQ(plat::HeadlessClipboardText(), "い");

    // A selection ending inside a character is moved to its start.
    SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(0, 2));
    // The end asked for was 2, between the two bytes of あ, so it goes back to 1 and the selection
    // holds just the a.
    sel = SendMessage(edit, EM_GETSEL, 0, 0);
    EXPECT_EQ(HIWORD(sel), 1);
    // Bytes 1 to 3 are exactly あ. Cutting it leaves a and い, 3 bytes in all, and puts あ on the
    // clipboard in place of い.
    SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(1, 3));
    plat::HeadlessKey('X', plat::ModCtrl);
    Pump(d);
    GetWindowText(edit, text, sizeof text);
    EXPECT_STREQ(text, "aい");
    EXPECT_EQ(plat::HeadlessClipboardText(), "あ");
    // Equal start and end make a caret without a selection. 3 is the end of the text now, so the
    // paste appends.
    SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(3, 3));
    plat::HeadlessKey('V', plat::ModCtrl);
    Pump(d);
    GetWindowText(edit, text, sizeof text);
    EXPECT_STREQ(text, "aいあ");
    EXPECT_TRUE(SendMessage(edit, EM_CANUNDO, 0, 0));
    // One undo takes back the whole paste and returns to the text left by the cut.
    SendMessage(edit, EM_UNDO, 0, 0);
    GetWindowText(edit, text, sizeof text);
    EXPECT_STREQ(text, "aい");

    // The limit never keeps half of a character; EN_MAXTEXT reports it.
    SendMessage(edit, EM_LIMITTEXT, 4, 0);
    // The limit is 4 bytes and the text holds 3, which leaves room for one. う needs two, so
    // nothing of the replacement goes in and the text stays as it was.
    SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(3, 3));
    SendMessage(edit, EM_REPLACESEL, 0, (LPARAM) "うえ");
    GetWindowText(edit, text, sizeof text);
    EXPECT_STREQ(text, "aい");
    EXPECT_TRUE(Received(IDC_NAME, EN_MAXTEXT));
}

TEST_F(DialogTest, MultiLineEditCountsAndCopiesLines)
{
    // The first line is 6 bytes plus CR LF, so "second" starts at 8 and ends at 14, and the
    // closing CR LF brings the total to 16. For a child window the menu argument is the control
    // id, here 77.
    HWND e = CreateWindow("EDIT", "一行目\r\nsecond\r\n", WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL, 0, 0, 200, 80,
                          Modeless(MAKEINTRESOURCE(IDD_ALL)), (HMENU)77, 0, nullptr);
    ASSERT_NE(e, 0);
    // The CR LF at the end opens a third line, which is empty.
    EXPECT_EQ(SendMessage(e, EM_GETLINECOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessage(e, EM_LINEINDEX, 1, 0), 8);
    EXPECT_EQ(SendMessage(e, EM_LINELENGTH, 8, 0), 6);
    EXPECT_EQ(SendMessage(e, EM_LINEINDEX, 5, 0), -1);
    char buf[16] = {};
    // EM_GETLINE reads the size of the buffer from its first WORD, so that must be written before
    // the call. memcpy stores it without treating the char array as a WORD.
    WORD size = sizeof buf;
    std::memcpy(buf, &size, sizeof size);
    EXPECT_EQ(SendMessage(e, EM_GETLINE, 0, (LPARAM)buf), 6);
    // The copied line gets no terminating null from EM_GETLINE, so the string is built from the
    // returned length of 6.
    EXPECT_EQ(std::string(buf, 6), "一行目");
    SendMessage(e, EM_SETREADONLY, TRUE, 0);
    // An end of 0xFFFF lies beyond the text and so selects up to its end. WM_CLEAR on the
    // read-only field must then leave the 16 bytes in place.
    SendMessage(e, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
    SendMessage(e, WM_CLEAR, 0, 0);
    EXPECT_EQ(SendMessage(e, WM_GETTEXTLENGTH, 0, 0), 16);
}

// An owner-drawn list: the parent measures and draws its items.
std::vector<UINT> drawn;
// Stands in for a parent of owner-drawn lists: it gives a height of 20 and notes each list item it
// is asked to draw in the shared vector drawn. Nothing here empties that vector, so a test clears
// it just before the painting it wants to examine.
BOOL OwnerProc(HWND, UINT msg, WPARAM, LPARAM lParam)
{
    if (msg == WM_MEASUREITEM) {
        ((MEASUREITEMSTRUCT*)lParam)->itemHeight = 20;
        return TRUE;
    }
    if (msg == WM_DRAWITEM) {
        const DRAWITEMSTRUCT* d = (const DRAWITEMSTRUCT*)lParam;
        // One number holds the item and its state: item 0 unselected is 0, item 1 selected is 101.
        // Owner-drawn controls of other kinds are not recorded.
        if (d->CtlType == ODT_LISTBOX) drawn.push_back(d->itemID * 100 + (d->itemState & ODS_SELECTED ? 1 : 0));
        return TRUE;
    }
    return msg == WM_INITDIALOG;
}

TEST_F(DialogTest, OwnerDrawnListAsksItsParentToDrawEachItem)
{
    HWND d = Modeless(MAKEINTRESOURCE(IDD_ALL), OwnerProc);
    ASSERT_NE(d, 0);
    // Without LBS_HASSTRINGS the list keeps the lParam of LB_ADDSTRING as item data, so the 11 and
    // 22 below are plain values and not pointers to text.
    HWND list = CreateWindow("LISTBOX", "", WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_NOTIFY, 0, 0, 100, 100, d,
                             (HMENU)50, 0, nullptr);
    ASSERT_NE(list, 0);
    // The list was told its item height by OwnerProc, which it must have asked with WM_MEASUREITEM
    // while it was being created.
    EXPECT_EQ(SendMessage(list, LB_GETITEMHEIGHT, 0, 0), 20);
    SendMessage(list, LB_ADDSTRING, 0, 11);
    SendMessage(list, LB_ADDSTRING, 0, 22);
    EXPECT_EQ(SendMessage(list, LB_GETITEMDATA, 1, 0), 22);
    SendMessage(list, LB_SETCURSEL, 1, 0);
    // Drop anything drawn so far, so that the comparison sees just the painting UpdateWindow
    // causes: item 0 plain, then item 1 selected.
    drawn.clear();
    UpdateWindow(list);
    EXPECT_EQ(drawn, (std::vector<UINT>{0, 101}));
}

TEST_F(DialogTest, ButtonsAndStaticsAnswerTheirMessages)
{
    HWND d = Modeless(MAKEINTRESOURCE(IDD_ALL));
    ASSERT_NE(d, 0);
    HWND state3 = GetDlgItem(d, IDC_STATE3);
    SendMessage(state3, BM_SETCHECK, BST_INDETERMINATE, 0);
    EXPECT_EQ(SendMessage(state3, BM_GETCHECK, 0, 0), BST_INDETERMINATE);
    // BM_SETSTATE changes only the pressed look and leaves the check as it is. It is switched off
    // again so that the click below starts from a released button.
    SendMessage(state3, BM_SETSTATE, TRUE, 0);
    EXPECT_TRUE(SendMessage(state3, BM_GETSTATE, 0, 0) & BST_PUSHED);
    SendMessage(state3, BM_SETSTATE, FALSE, 0);
    // A plain three-state box does not check itself on a click.
    RECT r;
    GetClientRect(state3, &r);
    plat::HeadlessClick(state3, 2, r.bottom / 2);
    Pump(d);
    EXPECT_EQ(SendMessage(state3, BM_GETCHECK, 0, 0), BST_INDETERMINATE);
    EXPECT_TRUE(Received(IDC_STATE3, BN_CLICKED));
    // Radio buttons report double clicks.
    plat::HeadlessDoubleClick(GetDlgItem(d, IDC_RADIO2), 2, 2);
    Pump(d);
    EXPECT_TRUE(Received(IDC_RADIO2, BN_DOUBLECLICKED));
    // The icon static shows the template's icon; STM_SETICON replaces it.
    HWND icon = GetDlgItem(d, IDC_PICTURE);
    HICON square = LoadIcon(0, MAKEINTRESOURCE(IDI_SQUARE));
    EXPECT_NE(square, 0);
    // Loading the same icon resource again gives the same shared handle, so comparing handles is
    // enough to know which icon is shown.
    EXPECT_EQ((HICON)SendMessage(icon, STM_GETICON, 0, 0), square);
    HICON hand = LoadIcon(0, IDI_HAND);
    SendMessage(icon, STM_SETICON, (WPARAM)hand, 0);
    EXPECT_EQ((HICON)SendMessage(icon, STM_GETICON, 0, 0), hand);
    // A label is transparent to the mouse unless it notifies.
    EXPECT_EQ(SendDlgItemMessage(d, IDC_LABEL, WM_NCHITTEST, 0, 0), HTTRANSPARENT);
}

// A push button clicked with the mouse tells its dialog once, on the
// release; pressing it, and the focus leaving it while pressed, say nothing
// (a dialog that opens a window on any notification of the id opens one).
TEST_F(DialogTest, APushButtonClickedWithTheMouseNotifiesOnceOnTheRelease)
{
    HWND d = Modeless(MAKEINTRESOURCE(IDD_ALL));
    ASSERT_NE(d, 0);
    HWND cancel = GetDlgItem(d, IDCANCEL);
    // Gathers every code from one control in order. Received can only tell that a code came, while
    // this also reveals a second click or a notification that should not be there.
    auto codesOf = [](int id) {
        std::vector<int> codes;
        for (const Command& c : Commands())
            if (c.id == id) codes.push_back(c.code);
        return codes;
    };
    // Press and release are sent apart, with a Pump between them, so that whatever the press alone
    // causes can be seen.
    plat::HeadlessButtonDown(cancel, 4, 4);
    Pump(d);
    EXPECT_TRUE(codesOf(IDCANCEL).empty()) << "notified on the press";
    plat::HeadlessButtonUp(cancel, 4, 4);
    Pump(d);
    EXPECT_EQ(codesOf(IDCANCEL), (std::vector<int>{BN_CLICKED}));

    // Pressed, then the focus goes elsewhere before the release: no click.
    Commands().clear();
    HWND ok = GetDlgItem(d, IDOK);
    plat::HeadlessButtonDown(ok, 4, 4);
    Pump(d);
    // Losing the focus ends the pressed state, so the release that follows finds no press to
    // complete even though it is over the same button.
    SetFocus(GetDlgItem(d, IDC_NAME));
    plat::HeadlessButtonUp(ok, 4, 4);
    Pump(d);
    EXPECT_TRUE(codesOf(IDOK).empty());
}

// A list made with a scroll bar shows it whenever it holds more lines than
// it shows, however empty it was before; a multi-line field likewise.
TEST_F(DialogTest, AListOrAFieldMadeEmptyShowsItsScrollBarOnceItHoldsMore)
{
    HWND d = Modeless(MAKEINTRESOURCE(IDD_ALL));
    ASSERT_NE(d, 0);
    HWND list = CreateWindow("LISTBOX", "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 0, 0, 200,
                             100, d, (HMENU)900, 0, nullptr);
    HWND field = CreateWindow("EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | ES_MULTILINE, 0, 110, 200,
                              60, d, (HMENU)901, 0, nullptr);
    ASSERT_NE(list, 0);
    ASSERT_NE(field, 0);
    // A bar counts as shown when the style bit is set, the range is not empty and the client area
    // is clearly narrower than the window. With a window 200 wide and a border of 1, the client's
    // right edge must be below 200 - 2 - 8 = 190; without a bar it would be 198.
    auto barShown = [](HWND w) {
        int low = 0, high = 0;
        GetScrollRange(w, SB_VERT, &low, &high);
        RECT client{}, window{};
        GetClientRect(w, &client);
        GetWindowRect(w, &window);
        // The bar takes its width from the client area.
        return (GetWindowLong(w, GWL_STYLE) & WS_VSCROLL) && high > low &&
               client.right < (window.right - window.left) - 2 * GetSystemMetrics(SM_CXBORDER) - 8;
    };
    // The second round starts from a list that has already shown its bar. It checks that the bar
    // goes when the list is emptied and comes back when it fills again.
    for (int round = 0; round < 2; ++round) {
        SendMessage(list, LB_RESETCONTENT, 0, 0);
        SendMessage(list, LB_ADDSTRING, 0, (LPARAM) "one");
        Pump(d);
        EXPECT_FALSE(barShown(list)) << "round " << round;
        for (int i = 0; i < 40; ++i) SendMessage(list, LB_ADDSTRING, 0, (LPARAM) "line");
        Pump(d);
        EXPECT_TRUE(barShown(list)) << "round " << round;
    }
    // Begin with a single line, so that the bar has to appear when the text is replaced and not
    // when the field is created.
    SetWindowText(field, "one");
    Pump(d);
    std::string lines;
    for (int i = 0; i < 30; ++i) lines += "line\r\n";
    SetWindowText(field, lines.c_str());
    Pump(d);
    EXPECT_TRUE(barShown(field));
}

TEST_F(DialogTest, ListDirFiltersByAttributes)
{
    HWND d = Modeless(MAKEINTRESOURCE(IDD_ALL));
    HWND list = GetDlgItem(d, IDC_LIST);
    std::string spec = std::string(VJ_TEST_DATA) + "/commdlg/*.txt";
    // DDL_READWRITE alone asks for ordinary files, so the two text files are the whole result,
    // with no folder or drive among them.
    SendMessage(list, LB_DIR, DDL_READWRITE, (LPARAM)spec.c_str());
    ASSERT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(ItemText(list, 0), "memo.txt");
    EXPECT_EQ(ItemText(list, 1), "note.txt");
    // LB_DIR adds to what the list already holds. Without the reset, memo.txt from the first call
    // would still be there and fail the last check.
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    // DDL_EXCLUSIVE leaves out the ordinary files. Folders come in brackets and drives as [-c-],
    // and neither has to match the *.txt pattern: [sub] is expected although it does not.
    SendMessage(list, LB_DIR, DDL_DIRECTORY | DDL_EXCLUSIVE | DDL_DRIVES, (LPARAM)spec.c_str());
    EXPECT_NE(SendMessage(list, LB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM) "[sub]"), LB_ERR);
    EXPECT_NE(SendMessage(list, LB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM) "[-c-]"), LB_ERR);
    EXPECT_EQ(SendMessage(list, LB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM) "memo.txt"), LB_ERR);
}

// One dialog with a control of each kind, written as PNG for a person to look at.
TEST_F(DialogTest, DialogOfEveryControlIsWrittenAsPng)
{
    HWND d = Modeless(MAKEINTRESOURCE(IDD_ALL));
    ASSERT_NE(d, 0);
    SetDlgItemText(d, IDC_NAME, "日本語の名前");
    for (const char* s : {"りんご", "みかん", "apple"}) SendDlgItemMessage(d, IDC_LIST, LB_ADDSTRING, 0, (LPARAM)s);
    SendDlgItemMessage(d, IDC_LIST, LB_SETCURSEL, 1, 0);
    SendDlgItemMessage(d, IDC_COMBO, CB_ADDSTRING, 0, (LPARAM) "選択肢");
    SendDlgItemMessage(d, IDC_COMBO, CB_SETCURSEL, 0, 0);
    CheckDlgButton(d, IDC_CHECK, 1);
    CheckRadioButton(d, IDC_RADIO1, IDC_RADIO2, IDC_RADIO2);
    SendDlgItemMessage(d, IDC_STATE3, BM_SETCHECK, 2, 0);
    // Paint before writing the picture, so that it shows the texts and checks set above. Only the
    // writing of the file is tested; how it looks is for the reader to judge.
    UpdateWindow(d);
    Pump(d);
    std::string path = std::string(VJ_BIN_DIR) + "/dialog-every-control.png";
    EXPECT_TRUE(plat::HeadlessWritePng(d, path.c_str()));
}

}  // namespace

namespace {

TEST_F(DialogTest, MultiLineEditWithoutSidewaysScrollWrapsAtBlanks)
{
    HWND d = Modeless(MAKEINTRESOURCE(IDD_ALL));
    // Without ES_AUTOHSCROLL a multi-line field wraps its text at its own width, here 60 pixels.
    HWND e = CreateWindow("EDIT", "", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 0, 60, 200, d, (HMENU)78, 0, nullptr);
    ASSERT_NE(e, 0);
    // As many words fit in a row as the field is wide for, trailing blank not counted.
    HDC dc = GetDC(e);
    // Measure with the field's own font; another font would give a different number of words to a
    // row.
    HGDIOBJ old = SelectObject(dc, (HFONT)SendMessage(e, WM_GETFONT, 0, 0));
    int perRow = 0;
    // Lengthen the row by one word at a time until it is wider than the 56 pixels left for text.
    // perRow is then the number of words that still fitted.
    for (std::string row = "abc";; row += " abc") {
        SIZE size{};
        GetTextExtentPoint(dc, row.c_str(), (int)row.size(), &size);
        if (size.cx > 60 - 4) break;
        ++perRow;
    }
    // The old font goes back before the device context is released.
    SelectObject(dc, old);
    ReleaseDC(e, dc);
    ASSERT_GT(perRow, 0);
    std::string text;
    for (int i = 0; i < 12; ++i) text += "abc ";
    SetWindowText(e, text.c_str());
    LRESULT lines = SendMessage(e, EM_GETLINECOUNT, 0, 0);
    // Division rounded up: with 5 words to a row, 12 words need (12 + 4) / 5 = 3 rows. The blank
    // after the last word must not open another row.
    EXPECT_EQ(lines, (12 + perRow - 1) / perRow);
    // Rows start after a blank, never inside a word.
    for (LRESULT i = 1; i < lines; ++i) {
        // EM_LINEINDEX gives the byte where a row starts. The check that it is above 0 also keeps
        // the index at - 1 below within the text.
        LRESULT at = SendMessage(e, EM_LINEINDEX, (WPARAM)i, 0);
        ASSERT_GT(at, 0);
        EXPECT_EQ(text[(size_t)at - 1], ' ');
    }
    // Double-byte text wraps between characters and keeps every byte.
    std::string kanji;
    for (int i = 0; i < 20; ++i) kanji += "漢";
    SetWindowText(e, kanji.c_str());
    lines = SendMessage(e, EM_GETLINECOUNT, 0, 0);
    EXPECT_GT(lines, 1);
    // With two bytes to a character, an even offset is a character boundary; an odd one would mean
    // a row had split a character.
    for (LRESULT i = 1; i < lines; ++i) EXPECT_EQ(SendMessage(e, EM_LINEINDEX, (WPARAM)i, 0) % 2, 0);
    EXPECT_EQ(SendMessage(e, WM_GETTEXTLENGTH, 0, 0), 40);
    // A path wraps after its separators; a name longer than a row still breaks.
    const std::string path = "/abc/abc\\abc/abc/abc/abc/abc/abc/abc/abc/abcabcabcabcabcabcabcabc";
    SetWindowText(e, path.c_str());
    lines = SendMessage(e, EM_GETLINECOUNT, 0, 0);
    ASSERT_GT(lines, 2);
    // The last name begins just after the last slash. A row starting exactly there follows a
    // separator; one starting later is a break within the name.
    const size_t longName = path.rfind('/') + 1;
    int insideLongName = 0;
    for (LRESULT i = 1; i < lines; ++i) {
        size_t at = (size_t)SendMessage(e, EM_LINEINDEX, (WPARAM)i, 0);
        if (at > longName) ++insideLongName;
        else EXPECT_TRUE(path[at - 1] == '/' || path[at - 1] == '\\') << at;
    }
    // The last name is too long for one row, so at least one row has to begin inside it.
    EXPECT_GT(insideLongName, 0);
}

}  // namespace

#include "platform/gdi/surface.h"

namespace {

TEST_F(DialogTest, ControlsPaintTheirTextsWithoutMnemonicMarks)
{
    HWND d = Modeless(MAKEINTRESOURCE(IDD_ALL));
    ASSERT_NE(d, 0);
    SendDlgItemMessage(d, IDC_LIST, LB_ADDSTRING, 0, (LPARAM) "りんご");
    SetDlgItemText(d, IDC_NAME, "日本語");
    plat::Surface* surface = nullptr;
    POINT origin;
    RECT visible;
    // The controls paint on the surface of their dialog, so one log started on that surface takes
    // in the texts of the controls as well.
    ASSERT_TRUE(plat::UserWindowDrawArea(d, false, &surface, &origin, &visible));
    plat::DrawLog* log = plat::DrawLogStart(surface);
    // RDW_ALLCHILDREN brings in the controls and RDW_UPDATENOW paints before the call returns, so
    // the log is complete on the next line.
    RedrawWindow(d, nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    std::string painted = plat::DrawLogText(log);
    plat::DrawLogStop(surface);
    for (const char* text : {"名前", "確認", "三値", "りんご", "日本語", "ＯＫ", "ｷｬﾝｾﾙ"})
        EXPECT_NE(painted.find(text), std::string::npos) << text;
    EXPECT_EQ(painted.find("(&C)"), std::string::npos);
}

// Disabled lists show it: an owner-drawn list is drawn again, a drop-down
// list greys its text.
TEST_F(DialogTest, DisablingAListOrAComboRedrawsItGreyed)
{
    HWND d = Modeless(MAKEINTRESOURCE(IDD_ALL), OwnerProc);
    ASSERT_NE(d, 0);
    HWND list = CreateWindow("LISTBOX", "", WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED, 0, 0, 100, 100, d, (HMENU)50, 0,
                             nullptr);
    SendMessage(list, LB_ADDSTRING, 0, 11);
    // Let the first painting finish and clear its record. A second drawing can then come only from
    // a region that EnableWindow made invalid.
    UpdateWindow(list);
    drawn.clear();
    EnableWindow(list, FALSE);
    UpdateWindow(list);
    EXPECT_EQ(drawn, (std::vector<UINT>{0}));

    HWND combo = CreateWindow("COMBOBOX", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 0, 120, 100, 80, d, (HMENU)51, 0,
                              nullptr);
    SendMessage(combo, CB_ADDSTRING, 0, (LPARAM) "なし");
    SendMessage(combo, CB_SETCURSEL, 0, 0);
    plat::Surface* surface = nullptr;
    POINT origin;
    RECT visible;
    ASSERT_TRUE(plat::UserWindowDrawArea(d, false, &surface, &origin, &visible));
    // Redraws the combo under a fresh log and returns the colour its text was drawn in. If the
    // text is not drawn the answer is CLR_INVALID, which matches neither expected colour, so a
    // missing text cannot pass. The records are read before the log is stopped.
    auto colourOfText = [&] {
        plat::DrawLog* log = plat::DrawLogStart(surface);
        RedrawWindow(combo, nullptr, 0, RDW_INVALIDATE | RDW_UPDATENOW);
        COLORREF c = CLR_INVALID;
        for (const plat::DrawRecord& r : log->records)
            if (r.kind == plat::DrawRecord::Text && r.text == "なし") c = r.color;
        plat::DrawLogStop(surface);
        return c;
    };
    EXPECT_EQ(colourOfText(), GetSysColor(COLOR_WINDOWTEXT));
    EnableWindow(combo, FALSE);
    EXPECT_EQ(colourOfText(), GetSysColor(COLOR_GRAYTEXT));
}

}  // namespace

namespace {

TEST_F(DialogTest, CtrlEnterAndCtrlTabTypeIntoAMultiLineField)
{
    HWND d = Modeless(MAKEINTRESOURCE(IDD_ALL));
    // The style has no ES_WANTRETURN, so a plain Enter belongs to the dialog's default button and
    // Ctrl+Enter is the way to start a new line.
    HWND e = CreateWindow("EDIT", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_MULTILINE | ES_AUTOHSCROLL, 0, 0, 200, 80, d,
                          (HMENU)79, 0, nullptr);
    SetFocus(e);
    plat::HeadlessType("a");
    plat::HeadlessKey(VK_RETURN, plat::ModCtrl);
    plat::HeadlessKey(VK_TAB, plat::ModCtrl);
    plat::HeadlessType("b");
    Pump(d);
    char text[32];
    GetWindowText(e, text, sizeof text);
    EXPECT_STREQ(text, "a\r\n\tb");
    // Ctrl+Tab must put in a tab without moving the focus, and Ctrl+Enter must not reach the OK
    // button.
    EXPECT_EQ(GetFocus(), e);
    EXPECT_FALSE(Received(IDOK, BN_CLICKED));
    // A plain Enter still presses the default button.
    plat::HeadlessKey(VK_RETURN);
    Pump(d);
    EXPECT_TRUE(Received(IDOK, BN_CLICKED));
}

}  // namespace

namespace {

TEST_F(DialogTest, FieldStylesFilterWhatIsTyped)
{
    HWND d = Modeless(MAKEINTRESOURCE(IDD_ALL));
    struct { DWORD style; const char* typed; const char* expect; } rows[] = {
        {ES_NUMBER, "1a2あ3", "123"},
        {ES_UPPERCASE, "abcあ", "ABCあ"},
        {ES_LOWERCASE, "ABC", "abc"},
    };
    // Typing 1a2あ3 into a number field keeps 123, and upper case changes abc but leaves あ whole.
    // Each field is destroyed at the end of its turn, so id 80 is free for the next one.
    for (auto& r : rows) {
        HWND e = CreateWindow("EDIT", "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL | r.style, 0, 0, 200, 20, d, (HMENU)80, 0, nullptr);
        SetFocus(e);
        plat::HeadlessType(r.typed);
        Pump(d);
        char text[32];
        GetWindowText(e, text, sizeof text);
        EXPECT_STREQ(text, r.expect) << r.typed;
        DestroyWindow(e);
    }
    HWND combo = CreateWindow("COMBOBOX", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWN | CBS_UPPERCASE, 0, 0, 100, 80, d, (HMENU)81, 0,
                              nullptr);
    // The focus given to the combo passes to its edit field, which is where the typed letters go.
    // GetWindowText on the combo then answers with that field's text.
    SetFocus(combo);
    plat::HeadlessType("abc");
    Pump(d);
    char text[32];
    GetWindowText(combo, text, sizeof text);
    EXPECT_STREQ(text, "ABC");
}

}  // namespace

// A drop-down combo box with an item selected: what is typed into its field
// stays as typed ("2" then "4" is "24", not a jump to an item), the
// selection goes, and the combo box's text is the field's.
TEST_F(DialogTest, TextTypedIntoAComboBoxFieldStaysAsTyped)
{
    HWND d = Modeless(MAKEINTRESOURCE(IDD_ALL));
    // Both kinds have a field that can be typed into; they differ in whether the list drops down
    // or stays open.
    for (DWORD kind : {(DWORD)CBS_DROPDOWN, (DWORD)CBS_SIMPLE}) {
        SCOPED_TRACE(kind);
        HWND combo = CreateWindow("COMBOBOX", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | kind, 0, 0, 100, 80, d,
                                  (HMENU)82, 0, nullptr);
        for (const char* item : {"12", "20", "24", "48"}) SendMessage(combo, CB_ADDSTRING, 0, (LPARAM)item);
        // The field shows 20 when the focus arrives. The result has to be 24 and not 2024, so the
        // first typed digit must replace the old text as a whole.
        SendMessage(combo, CB_SETCURSEL, 1, 0);
        SetFocus(combo);
        plat::HeadlessType("24");
        Pump(d);
        char text[32] = "";
        GetWindowText(combo, text, sizeof text);
        EXPECT_STREQ(text, "24");
        // 24 is also the item at index 2, but typing a text that matches an item does not select
        // that item.
        EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), CB_ERR);
        // Choosing an item still shows it.
        SendMessage(combo, CB_SETCURSEL, 3, 0);
        GetWindowText(combo, text, sizeof text);
        EXPECT_STREQ(text, "48");
        EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 3);
        DestroyWindow(combo);
    }
}

TEST_F(DialogTest, MultiLineEditLaysTabsOutAtItsStopsAndReportsSidewaysScrolls)
{
    HWND d = Modeless(MAKEINTRESOURCE(IDD_ALL));
    // The text is a tab and an X, so position 1 lies between them and the caret there shows where
    // the tab ends.
    HWND e = CreateWindow("EDIT", "\tX", WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOHSCROLL, 0, 0, 300, 60, d,
                          (HMENU)79, 0, nullptr);
    ASSERT_NE(e, 0);
    HDC dc = GetDC(e);
    HGDIOBJ old = SelectObject(dc, (HFONT)SendMessage(e, WM_GETFONT, 0, 0));
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(e, dc);
    int ave = tm.tmAveCharWidth;
    ASSERT_GT(ave, 0);
    SetFocus(e);
    // The caret after the tab stands at the stop: by default every 8 average characters.
    struct Case {
        std::vector<int> stops;
        int expectX;
    };
    // Stops are given in quarters of the average character width. With an average of 6 the
    // expected places are 48 by default, 24 for a stop at 16, and 18 for the first of 12 and 40.
    const Case cases[] = {{{}, 32 * ave / 4}, {{16}, 16 * ave / 4}, {{12, 40}, 12 * ave / 4}};
    for (const Case& c : cases) {
        // A count of 0 asks for the default stops, so the empty vector's pointer is of no account.
        EXPECT_TRUE(SendMessage(e, EM_SETTABSTOPS, c.stops.size(), (LPARAM)c.stops.data()));
        SendMessage(e, EM_SETSEL, 0, MAKELPARAM(1, 1));
        POINT p{};
        GetCaretPos(&p);
        // The 2 is the margin between the left edge of the client area and the text.
        EXPECT_EQ(p.x, 2 + c.expectX);
        // A click just short of the stop lands after the tab.
        SendMessage(e, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2 + c.expectX - 1, 5));
        // One pixel left of the stop is much nearer to the end of the tab than to its start, so
        // the caret goes to position 1 and not 0.
        SendMessage(e, WM_LBUTTONUP, 0, MAKELPARAM(2 + c.expectX - 1, 5));
        EXPECT_EQ(LOWORD(SendMessage(e, EM_GETSEL, 0, 0)), 1);
    }
    // Single-line fields keep no tab stops.
    EXPECT_FALSE(SendDlgItemMessage(d, IDC_NAME, EM_SETTABSTOPS, 0, 0));

    Commands().clear();
    SendMessage(e, WM_HSCROLL, SB_LINERIGHT, 0);
    EXPECT_TRUE(Received(79, EN_HSCROLL));
    SendMessage(e, WM_HSCROLL, SB_LEFT, 0);
    // Eight lines give the field something to scroll down to before SB_LINEDOWN is sent.
    SetWindowText(e, "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8");
    SendMessage(e, WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_TRUE(Received(79, EN_VSCROLL));
}
