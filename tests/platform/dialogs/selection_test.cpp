// Multiple and extended selection in list boxes, combo boxes with a field,
// and a child dialog inside another dialog, as the settings pages are.
#include "platform/dialogs/dlgtest.h"

#include <cstdio>

#include "platform/user/dialogtemplate.h"

using namespace dlgtest;

namespace {

// Drives list boxes, combo boxes and a nested dialog with injected clicks and keys, then reads
// their state back through messages. The tests build their controls inside the modeless dialog
// IDD_ALL, and call Pump after injecting input so that it is delivered before anything is checked.
// Notifications reach the dialog's RecordingProc, and Received searches everything recorded since
// the test began, not just the latest step. The controls are children, so they go when TearDown
// destroys the dialog.
std::vector<int> Selected(HWND list)
{
    int items[16];
    int n = (int)SendMessage(list, LB_GETSELITEMS, 16, (LPARAM)items);
    // LB_GETSELITEMS returns a negative error on a single-selection list; that and an empty
    // selection both give an empty vector.
    return std::vector<int>(items, items + (n > 0 ? n : 0));
}

// The caller's style picks the selection mode. LBS_NOTIFY is needed for the LBN_ codes that
// Received looks for, and the menu argument of a child window is its control id, here 60. Without
// LBS_SORT the items keep the order added, so "a" is 0 and "e" is 4.
HWND MakeList(HWND parent, DWORD style)
{
    HWND list = CreateWindow("LISTBOX", "", WS_CHILD | WS_VISIBLE | WS_BORDER | LBS_NOTIFY | style, 0, 0, 120, 120, parent,
                             (HMENU)60, 0, nullptr);
    for (const char* s : {"a", "b", "c", "d", "e"}) SendMessage(list, LB_ADDSTRING, 0, (LPARAM)s);
    return list;
}

TEST_F(DialogTest, MultipleSelectionTogglesEachClickedItem)
{
    HWND d = Modeless(MAKEINTRESOURCE(IDD_ALL));
    HWND list = MakeList(d, LBS_MULTIPLESEL);
    // Item 1 is clicked twice and ends up off again, which leaves 3 and 4.
    for (int i : {1, 3, 1, 4}) {
        POINT p = ItemPoint(list, i);
        plat::HeadlessClick(list, p.x, p.y);
    }
    Pump(d);
    EXPECT_EQ(Selected(list), (std::vector<int>{3, 4}));
    EXPECT_EQ(SendMessage(list, LB_GETSELCOUNT, 0, 0), 2);
    // Space toggles the caret item.
    SetFocus(list);
    // Home moves the caret to item 0 without touching the selection, so Space adds 0 to 3 and 4.
    plat::HeadlessKey(VK_HOME);
    plat::HeadlessKey(VK_SPACE);
    Pump(d);
    EXPECT_EQ(Selected(list), (std::vector<int>{0, 3, 4}));
    EXPECT_EQ(SendMessage(list, LB_SETCURSEL, 1, 0), LB_ERR);   // only for single selection
}

TEST_F(DialogTest, ExtendedSelectionTakesRangesWithShiftAndItemsWithCtrl)
{
    HWND d = Modeless(MAKEINTRESOURCE(IDD_ALL));
    HWND list = MakeList(d, LBS_EXTENDEDSEL);
    POINT p1 = ItemPoint(list, 1), p3 = ItemPoint(list, 3), p0 = ItemPoint(list, 0);
    // The plain click sets the anchor at 1, and the Shift click then selects from there to 3.
    plat::HeadlessClick(list, p1.x, p1.y);
    plat::HeadlessClick(list, p3.x, p3.y, 1, plat::ModShift);
    Pump(d);
    EXPECT_EQ(Selected(list), (std::vector<int>{1, 2, 3}));
    plat::HeadlessClick(list, p0.x, p0.y, 1, plat::ModCtrl);
    Pump(d);
    EXPECT_EQ(Selected(list), (std::vector<int>{0, 1, 2, 3}));
    // A plain arrow key starts a new selection; Shift+arrow extends it.
    SetFocus(list);
    // The Ctrl click left the caret on item 0, so Down selects 1 alone and Shift+Down extends the
    // range to 2.
    plat::HeadlessKey(VK_DOWN);
    plat::HeadlessKey(VK_DOWN, plat::ModShift);
    Pump(d);
    EXPECT_EQ(Selected(list), (std::vector<int>{1, 2}));
    EXPECT_TRUE(Received(60, LBN_SELCHANGE));
}

TEST_F(DialogTest, DropDownComboEditsItsFieldAndSimpleComboShowsItsList)
{
    HWND d = Modeless(MAKEINTRESOURCE(IDD_ALL));
    HWND combo = CreateWindow("COMBOBOX", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWN | CBS_SORT | WS_VSCROLL, 10, 10,
                              120, 100, d, (HMENU)61, 0, nullptr);
    ASSERT_NE(combo, 0);
    for (const char* s : {"東京", "大阪", "名古屋"}) SendMessage(combo, CB_ADDSTRING, 0, (LPARAM)s);
    SetFocus(combo);
    plat::HeadlessType("京都");
    Pump(d);
    char text[32];
    GetWindowText(combo, text, sizeof text);
    EXPECT_STREQ(text, "京都");
    EXPECT_TRUE(Received(61, CBN_EDITCHANGE));
    // The typed text matches none of the three items, so nothing is selected and the next Down
    // starts at index 0.
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), CB_ERR);
    // Down in the field selects the next item and shows it there.
    plat::HeadlessKey(VK_DOWN);
    Pump(d);
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 0);
    EXPECT_TRUE(Received(61, CBN_SELCHANGE));
    // With the extended interface Down drops the list instead.
    SendMessage(combo, CB_SETEXTENDEDUI, TRUE, 0);
    plat::HeadlessKey(VK_DOWN);
    Pump(d);
    EXPECT_TRUE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
    plat::HeadlessKey(VK_RETURN);
    Pump(d);
    EXPECT_FALSE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_TRUE(Received(61, CBN_SELENDOK));
    EXPECT_TRUE(IsWindow(d));   // Enter ended the choice, not the dialog

    HWND simple = CreateWindow("COMBOBOX", "", WS_CHILD | WS_VISIBLE | CBS_SIMPLE, 10, 40, 120, 80, d, (HMENU)62, 0, nullptr);
    SendMessage(simple, CB_ADDSTRING, 0, (LPARAM) "一");
    SendMessage(simple, CB_ADDSTRING, 0, (LPARAM) "二");
    // A simple combo holds its list as a child beside the edit field. The walk goes by class name,
    // so it does not depend on which child comes first, and it ends with 0 if there is no list.
    HWND list = GetWindow(simple, GW_CHILD);
    while (list) {
        char cls[32];
        GetClassName(list, cls, sizeof cls);
        if (std::string(cls) == "ComboLBox") break;
        list = GetWindow(list, GW_HWNDNEXT);
    }
    ASSERT_NE(list, 0);
    EXPECT_TRUE(IsWindowVisible(list));
    POINT p = ItemPoint(list, 1);
    plat::HeadlessDoubleClick(list, p.x, p.y);
    Pump(d);
    EXPECT_EQ(SendMessage(simple, CB_GETCURSEL, 0, 0), 1);
    EXPECT_TRUE(Received(62, CBN_DBLCLK));
    SendMessage(simple, CB_LIMITTEXT, 2, 0);
    // The item is one character yet its length is 2, so lengths are not counted in characters.
    EXPECT_EQ(SendMessage(simple, CB_GETLBTEXTLEN, 0, 0), 2);
}

TEST_F(DialogTest, ChildDialogLivesInsideItsHost)
{
    HWND host = Modeless(MAKEINTRESOURCE(IDD_ALL));
    plat::TemplateWriter t;
    t.Begin(WS_CHILD | WS_VISIBLE, 70, 0, 100, 60, "");
    // In a dialog template 0x81 stands for the edit class and 0x80 for the button class. Positions
    // and sizes are in dialog units, which is why the 70 is mapped to pixels before it is compared
    // below.
    t.Item(0x81, nullptr, "page", 20, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, 4, 4, 60, 12);
    t.Item(0x80, nullptr, "OK", IDOK, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 4, 30, 40, 14);
    HWND page = CreateDialogIndirect(0, t.bytes.data(), host, RecordingProc);
    ASSERT_NE(page, 0);
    EXPECT_EQ(GetParent(page), host);
    EXPECT_TRUE(IsChild(host, GetDlgItem(page, 20)));
    RECT r;
    GetWindowRect(page, &r);
    POINT p{r.left, r.top};
    ScreenToClient(host, &p);
    RECT units{70, 0, 0, 0};
    MapDialogRect(page, &units);   // the page's own units: its template names no font
    EXPECT_EQ(p.x, units.left);
    // The page's own keyboard: Tab moves between its controls.
    SetFocus(GetDlgItem(page, 20));
    // Pump is given the page, not the host, so IsDialogMessage moves the focus among the page's
    // own tab stops, from 20 to IDOK.
    plat::HeadlessKey(VK_TAB);
    Pump(page);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDOK);
}

}  // namespace

namespace {

TEST_F(DialogTest, MultiColumnListFillsColumnsAndMovesSidewaysByRows)
{
    HWND d = Modeless(MAKEINTRESOURCE(IDD_ALL));
    HWND list = CreateWindow("LISTBOX", "", WS_CHILD | WS_VISIBLE | LBS_MULTICOLUMN | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 0, 0,
                             200, 60, d, (HMENU)63, 0, nullptr);
    ASSERT_NE(list, 0);
    SendMessage(list, LB_SETCOLUMNWIDTH, 50, 0);
    for (int i = 0; i < 12; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "f%02d", i);
        SendMessage(list, LB_ADDSTRING, 0, (LPARAM)name);
    }
    // LBS_NOINTEGRALHEIGHT and the lack of a border keep the client height at 60, so this is the
    // number of items in a column. With items 16 high it is 3, and item 3 heads the second column.
    // The click below needs rows + 1 to be at most 11, the last item.
    int rows = 60 / (int)SendMessage(list, LB_GETITEMHEIGHT, 0, 0);
    ASSERT_GT(rows, 0);
    RECT first, next;
    SendMessage(list, LB_GETITEMRECT, 0, (LPARAM)&first);
    SendMessage(list, LB_GETITEMRECT, (WPARAM)rows, (LPARAM)&next);
    EXPECT_EQ(next.left - first.left, 50);
    EXPECT_EQ(next.top, first.top);
    SetFocus(list);
    plat::HeadlessKey(VK_HOME);
    // Right moves one column over, which is rows items on from item 0.
    plat::HeadlessKey(VK_RIGHT);
    Pump(d);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), rows);
    // A click in the second column picks its item.
    POINT p = ItemPoint(list, rows + 1);
    plat::HeadlessClick(list, p.x, p.y);
    Pump(d);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), rows + 1);
}

}  // namespace

namespace {

TEST_F(DialogTest, HorizontalExtentLetsAListScrollSideways)
{
    HWND d = Modeless(MAKEINTRESOURCE(IDD_ALL));
    HWND list = CreateWindow("LISTBOX", "", WS_CHILD | WS_VISIBLE | WS_HSCROLL | LBS_NOTIFY, 0, 0, 100, 60, d, (HMENU)64, 0, nullptr);
    SendMessage(list, LB_ADDSTRING, 0, (LPARAM) "a long line that does not fit");
    EXPECT_EQ(SendMessage(list, LB_GETHORIZONTALEXTENT, 0, 0), 0);
    SendMessage(list, WM_HSCROLL, SB_LINERIGHT, 0);
    EXPECT_EQ(GetScrollPos(list, SB_HORZ), 0);   // nothing to scroll yet
    SendMessage(list, LB_SETHORIZONTALEXTENT, 300, 0);
    EXPECT_EQ(SendMessage(list, LB_GETHORIZONTALEXTENT, 0, 0), 300);
    SendMessage(list, WM_HSCROLL, SB_RIGHT, 0);
    RECT r;
    GetClientRect(list, &r);
    // The last position puts the extent's right end at the client's edge: a client 100 wide stops
    // at 200.
    EXPECT_EQ(GetScrollPos(list, SB_HORZ), 300 - r.right);
    SendMessage(list, WM_HSCROLL, SB_LEFT, 0);
    EXPECT_EQ(GetScrollPos(list, SB_HORZ), 0);
}

}  // namespace
