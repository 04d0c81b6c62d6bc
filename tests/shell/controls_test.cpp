// The dialog controls driven as a person would on the headless backend: the
// status line of a dialog, the kinds of extended edit fields, and the
// extended list box as a state machine of keys, clicks and its state.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "plat/headless.h"
#include "plat/kernel.h"
#include "platform/user/dialogtemplate.h"
#include "shell/controls/exedit.h"
#include "shell/controls/exlistbox.h"
#include "shell/controls/statusbar.h"
#include "textstore/trace.h"
#include "textstore/winutil.h"
#include "win.h"

namespace {

// One WM_COMMAND as the dialog received it: the control's id, and the high and low words of
// lParam. With code 3 the low word is the key, or the number of a mouse button.
struct Notice {
    int id, code, low;
};
// Kept outside the fixture because the dialog procedure is a plain function without access to it;
// SetUp clears it for each test.
std::vector<Notice> notices;
// Dialog results the test dialog gives: for key notifications of this key,
// and for the notification before a mark.
int consumeKey = -1;
bool forbidMarks = false;
int okCount = 0;

// Plays the parent of the controls: it counts OK, records other commands in the order they come
// and, if a test asks for it, refuses a key or a mark.
BOOL TestDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    // FALSE leaves the focus where it is instead of having the dialog manager set it.
    if (message == WM_INITDIALOG) return FALSE;
    if (message != WM_COMMAND) return FALSE;
    if (wParam == IDOK) {
        okCount++;
        return TRUE;
    }
    Notice n{int(wParam), HIWORD(lParam), LOWORD(lParam)};
    notices.push_back(n);
    // The answer goes through DWL_MSGRESULT because the return value just says that the message
    // was handled. A low word is never negative, so consumeKey at -1 matches no key.
    if (n.code == 3 && n.low == consumeKey) SetWindowLong(dialog, DWL_MSGRESULT, 1);
    if (n.code == 4 && forbidMarks) SetWindowLong(dialog, DWL_MSGRESULT, 1);
    return TRUE;
}

// The list box's codes as the tests see them: 1 after a mark was switched, 2 after the current
// entry moved, 3 for a key or mouse button, 4 before a mark is switched.
int Count(int code)
{
    int n = 0;
    for (auto& x : notices) n += x.code == code ? 1 : 0;
    return n;
}

// Tests the controls without the shell: it registers their window classes on the headless backend
// and puts them in a dialog built in memory. Test input is queued, so Pump has to run before a
// result is checked.
class ControlsTest : public ::testing::Test {
protected:
    HWND dialog = 0;

    void SetUp() override
    {
        plat::HeadlessUse();
        HINSTANCE instance = plat::ProgramInstance();
        // The classes have to exist before Open, whose dialog template refers to them by name.
        ASSERT_TRUE(RegisterDlgStatusBar(instance, CS_GLOBALCLASS) && RegisterExEdit(instance, 0) &&
                    RegisterExListBox(instance, 0));
        notices.clear();
        consumeKey = -1;
        forbidMarks = false;
        okCount = 0;
    }
    void TearDown() override
    {
        if (dialog) DestroyWindow(dialog);
        // Closes the input method, so that its state does not carry over into the next test.
        ImeSetOpen(0, 0);
    }

    // A dialog with the given controls of our classes.
    struct Item {
        // Position and size are in dialog units, as in a dialog template, not in pixels.
        const char* cls;
        int id;
        DWORD style;
        int x, y, cx, cy;
    };
    // Builds the template in memory and creates the dialog from it. The handle is stored before
    // Pump runs, because Pump offers the messages to that dialog first.
    HWND Open(std::vector<Item> items)
    {
        plat::TemplateWriter t;
        t.Begin(WS_POPUP | WS_CAPTION | WS_VISIBLE, 10, 10, 240, 140, "試験");
        for (auto& i : items) t.Item(0, i.cls, "", WORD(i.id), WS_CHILD | WS_VISIBLE | WS_TABSTOP | i.style, i.x, i.y, i.cx, i.cy);
        dialog = CreateDialogIndirectParam(0, t.bytes.data(), 0, TestDialogProc, 0);
        Pump();
        return dialog;
    }
    void Pump()
    {
        MSG msg;
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
            // IsDialogMessage handles the dialog's keys, such as Tab and Enter, and dispatches
            // what it takes; a message it took must not be dispatched again.
            if (!dialog || !IsDialogMessage(dialog, &msg)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
        }
    }
    std::string Text(HWND w)
    {
        char buffer[300] = "";
        GetWindowText(w, buffer, sizeof buffer);
        return buffer;
    }
};

// ---- status bar ----

TEST_F(ControlsTest, StatusBarSitsAtTheBottomAndKeepsItsOwnSize)
{
    // The 10 by 10 given here has no effect: the bar takes the width of the dialog and a height of
    // its own.
    Open({{"VJDlgStatusBar", 500, 0, 0, 0, 10, 10}});
    HWND bar = GetDlgItem(dialog, 500);
    ASSERT_NE(bar, 0);
    RECT client, r;
    GetClientRect(dialog, &client);
    GetWindowRect(bar, &r);
    POINT p{r.left, r.top};
    // GetWindowRect gives screen coordinates, which have to be converted before they can be
    // compared with the client area.
    ScreenToClient(dialog, &p);
    int height = r.bottom - r.top;
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y + height, client.bottom);
    EXPECT_EQ(r.right - r.left, client.right);

    // A bigger font moves this bar up; a bar created afterwards keeps the
    // size of the system fixed font, and so does this one's neighbour.
    HFONT big = CreateFont(40, 0, 0, 0, 400, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, FIXED_PITCH, "ＭＳ ゴシック");
    SendMessage(bar, WM_SETFONT, WPARAM(big), 0);
    GetWindowRect(bar, &r);
    EXPECT_GT(r.bottom - r.top, height);
    HWND second = CreateWindow("VJDlgStatusBar", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, dialog, HMENU(501), 0, nullptr);
    GetWindowRect(second, &r);
    EXPECT_EQ(r.bottom - r.top, height);
    // New text must not put the bar back to its first height.
    SetWindowText(bar, "あいう");
    GetWindowRect(bar, &r);
    EXPECT_GT(r.bottom - r.top, height);
    DestroyWindow(second);
    // Takes the font out of the bar before it is deleted, as the bar would otherwise go on using a
    // deleted font.
    SendMessage(bar, WM_SETFONT, 0, 0);
    DeleteObject(big);
}

TEST_F(ControlsTest, StatusBarTextIsCutToItsBlockAndToTheCallersBuffer)
{
    Open({{"VJDlgStatusBar", 500, 0, 0, 0, 10, 10}});
    HWND bar = GetDlgItem(dialog, 500);
    std::string longText(300, 'x');
    SetDlgItemText(dialog, 500, longText.c_str());
    char buffer[400];
    // Filling the buffer with 'z' shows which bytes a call wrote and that it wrote the closing
    // zero itself.
    std::memset(buffer, 'z', sizeof buffer);
    // Of 300 characters 255 are kept, which with the closing zero makes 256 bytes.
    EXPECT_EQ(GetDlgItemText(dialog, 500, buffer, sizeof buffer), 255u);
    EXPECT_EQ(std::string(buffer), std::string(255, 'x'));

    SetDlgItemText(dialog, 500, "ヘルプ");
    std::memset(buffer, 'z', sizeof buffer);
    // A buffer of 0 bytes is left untouched; one of 5 receives 4 bytes.
    EXPECT_EQ(SendMessage(bar, WM_GETTEXT, 0, LPARAM(buffer)), 0);
    EXPECT_EQ(buffer[0], 'z');
    // The size includes the closing zero, so 5 leaves 4 bytes of text: the first two of three
    // double-byte characters.
    EXPECT_EQ(SendMessage(bar, WM_GETTEXT, 5, LPARAM(buffer)), 4);
    EXPECT_EQ(std::string(buffer), std::string("ヘルプ").substr(0, 4));
}

TEST_F(ControlsTest, StatusTextThatDoesNotFitIsCutOnACharacterBoundary)
{
    const struct {
        const char* text;
        int box, charWidth, expected;
    } cases[] = {
        {"abcdef", 100, 8, 6},     // fits
        {"abcdef", 34, 8, 4},      // (34 - 2) / 8
        {"あいう", 34, 8, 4},      // two whole characters
        {"aあいう", 34, 8, 3},     // 4 would split the second character
        {"あ", 9, 8, 0},           // not even one character
        {"abc", 2, 8, 0},
    };
    // The result is a number of bytes, and a full-width character counts as two. For "aあいう" the
    // box of 34 has room for (34 - 2) / 8 = 4 bytes, which would end inside い, so the result is 3.
    for (auto& c : cases) EXPECT_EQ(FitStatusText(c.text, c.box, c.charWidth), c.expected) << c.text;
}

// ---- extended edit ----

TEST_F(ControlsTest, EditFieldsTakeTheCharactersOfTheirKind)
{
    // The control's id decides what the field accepts. In the cases below 23201 takes all that is
    // typed, 23250 digits, 25499 digits and signs, 23290 letters, and 23670 a path.
    Open({{"VJExEdit", 23201, WS_BORDER, 4, 4, 80, 12},
          {"VJExEdit", 23250, WS_BORDER, 4, 20, 80, 12},
          {"VJExEdit", 25499, WS_BORDER, 4, 36, 80, 12},
          {"VJExEdit", 23290, WS_BORDER, 4, 52, 80, 12},
          {"VJExEdit", 23670, WS_BORDER, 4, 68, 80, 12}});
    const struct {
        int id;
        const char* typed;
        const char* shown;
    } cases[] = {
        {23201, "a1-+:", "a1-+:"},
        {23250, "a1-+:2", "12"},
        {25499, "a1-+:", "1-+"},
        {23290, "a1-+:B", "aB"},
        {23670, "/tmp/x", "/tmp/x"},
        // Half-width katakana and control characters always reach the field.
        {23250, "\xB1" "5\b", "\xB1"},
    };
    for (auto& c : cases) {
        HWND field = GetDlgItem(dialog, c.id);
        // Field 23250 is used twice, so each case starts from an empty field.
        SetWindowText(field, "");
        SetFocus(field);
        Pump();
        // Typed characters go to the window with the focus. In the last case the 5 is typed and
        // the backspace removes it again, which leaves the katakana byte.
        plat::HeadlessType(c.typed);
        Pump();
        EXPECT_EQ(Text(field), c.shown) << c.id << " " << c.typed;
    }
}

TEST_F(ControlsTest, NumberFieldsCloseTheImeAndRefuseItsStrings)
{
    Open({{"VJExEdit", 23201, WS_BORDER, 4, 4, 80, 12}, {"VJExEdit", 23250, WS_BORDER, 4, 20, 80, 12}});
    HWND text = GetDlgItem(dialog, 23201), number = GetDlgItem(dialog, 23250);
    SetFocus(text);
    Pump();
    ImeSetOpen(text, 1);
    plat::HeadlessImeString("漢字");
    Pump();
    EXPECT_EQ(Text(text), "漢字");

    SetFocus(number);
    Pump();
    // ImeSetOpen returns the state before the call, so 0 means that the field had already closed
    // the input method when it got the focus.
    EXPECT_EQ(ImeSetOpen(number, 0), 0) << "the field closed the input method";
    plat::HeadlessImeString("漢字");
    Pump();
    EXPECT_EQ(Text(number), "");
    SetFocus(text);
    Pump();
    // The number field puts back the open state it found, once the focus leaves it.
    EXPECT_EQ(ImeSetOpen(text, 1), 1) << "leaving reopened it";
}

TEST_F(ControlsTest, OnlyFileNameFieldsTakeDroppedFiles)
{
    Open({{"VJExEdit", 23670, WS_BORDER, 4, 4, 120, 12}, {"VJExEdit", 23650, WS_BORDER, 4, 20, 120, 12}});
    HWND file = GetDlgItem(dialog, 23670), number = GetDlgItem(dialog, 23650);
    RECT r;
    GetWindowRect(file, &r);
    // Three files are dropped at once and the field takes the first.
    plat::HeadlessDropFiles(file, {"/tmp/one.txt", "/tmp/two.txt", "/tmp/three.txt"}, 2, 2);
    Pump();
    EXPECT_EQ(Text(file), "/tmp/one.txt");
    plat::HeadlessDropFiles(number, {"/tmp/one.txt"}, 2, 2);
    Pump();
    EXPECT_EQ(Text(number), "");
}

// ---- extended list box ----

class ListBoxTest : public ControlsTest {
protected:
    HWND list = 0;
    std::vector<std::string> texts;
    // These pointers lead into the strings of texts, so texts must not change once they are filled
    // in.
    std::vector<char*> items;
    // One byte for each entry, so a list with marks can have at most 64 entries here.
    uint8_t marks[64] = {};
    int charWidth = 8, charHeight = 16;

    // Fills a new dialog's list box and gives it the focus. With maxMarked at -1 the list has no
    // marks and gets a null pointer for them; otherwise maxMarked is the largest number of marked
    // entries.
    void MakeList(std::vector<std::string> entries, int columns = 1, int maxMarked = -1, int height = 60)
    {
        Open({{"VJExListBox", 21400, WS_BORDER | WS_VSCROLL, 4, 4, 200, height}});
        list = GetDlgItem(dialog, 21400);
        texts = std::move(entries);
        items.clear();
        for (auto& t : texts) items.push_back(t.data());
        ListBoxState s{};
        s.MaxMarked = int16_t(maxMarked);
        s.Marks = maxMarked == -1 ? nullptr : marks;
        s.Count = int16_t(items.size());
        s.Items = items.data();
        s.Columns = int16_t(columns);
        // With -1 the list works out the number of rows from its own height; State().Rows then
        // gives the result.
        s.Rows = -1;
        s.Margin = 3;
        s.ColumnWidth = 10;
        ASSERT_TRUE(SetListBoxState(list, &s));
        InvalidateRect(list, nullptr, TRUE);
        UpdateWindow(list);
        HDC dc = GetDC(list);
        // The size of a character in the system fixed font turns rows and columns into points for
        // the mouse.
        SelectObject(dc, GetStockObject(SYSTEM_FIXED_FONT));
        TEXTMETRIC tm;
        GetTextMetrics(dc, &tm);
        ReleaseDC(list, dc);
        charWidth = tm.tmAveCharWidth;
        charHeight = tm.tmHeight;
        SetFocus(list);
        Pump();
        // Drops what setting up and focusing the list may have sent, so a test counts its own
        // notices.
        notices.clear();
    }
    ListBoxState State()
    {
        ListBoxState s{};
        GetListBoxState(list, &s);
        return s;
    }
    void Key(unsigned vk, unsigned mods = plat::ModNone)
    {
        plat::HeadlessKey(vk, mods);
        Pump();
    }
    void Type(const char* text)
    {
        plat::HeadlessType(text);
        Pump();
    }
    // A point inside an entry: past the margin of 3, one character in and half a row down. A
    // column takes 11 characters, the 10 of ColumnWidth and one between columns. With characters
    // of 8 by 16, row 1 of column 0 is at (11, 27).
    POINT EntryPoint(int row, int column = 0)
    {
        return POINT{3 + column * charWidth * 11 + charWidth, 3 + row * charHeight + charHeight / 2};
    }
};

TEST_F(ListBoxTest, ArrowsMoveThroughTheGrid)
{
    // Seven entries in three columns make the rows a b c, d e f and g. Down from 4 would lead to
    // 7, past the end, and stops at 6; Up from 1 stays in the top row; Right from 2 goes on to 3
    // in the next row.
    MakeList({"a", "b", "c", "d", "e", "f", "g"}, 3);
    const struct {
        int from;
        unsigned key;
        int to;
    } cases[] = {
        {4, VK_DOWN, 6}, {6, VK_DOWN, 6}, {3, VK_DOWN, 6}, {2, VK_DOWN, 5}, {5, VK_DOWN, 6},
        {4, VK_UP, 1},   {1, VK_UP, 1},   {0, VK_LEFT, 0}, {6, VK_RIGHT, 6}, {2, VK_RIGHT, 3},
    };
    for (auto& c : cases) {
        // Reads the whole state and changes one field, since SetListBoxState takes the complete
        // structure.
        ListBoxState s = State();
        s.Current = int16_t(c.from);
        SetListBoxState(list, &s);
        Key(c.key);
        EXPECT_EQ(State().Current, c.to) << c.from << " key " << c.key;
    }
    // Ctrl+E, Ctrl+X, Ctrl+S, Ctrl+D move as the arrows do.
    ListBoxState s = State();
    // From 4 the four keys lead up to 1, down to 4, right to 5 and left to 4 again.
    s.Current = 4;
    SetListBoxState(list, &s);
    Key('E', plat::ModCtrl);
    EXPECT_EQ(State().Current, 1);
    Key('X', plat::ModCtrl);
    EXPECT_EQ(State().Current, 4);
    Key('D', plat::ModCtrl);
    EXPECT_EQ(State().Current, 5);
    Key('S', plat::ModCtrl);
    EXPECT_EQ(State().Current, 4);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 4);
}

TEST_F(ListBoxTest, ScrollingKeepsTheCurrentEntryInView)
{
    std::vector<std::string> many;
    for (int i = 0; i < 30; i++) many.push_back("entry" + std::to_string(i));
    MakeList(many);
    int rows = State().Rows;
    ASSERT_GT(rows, 0);
    ASSERT_LT(rows, 30);
    Key(VK_NEXT);
    // Page Down moves the view and the current entry by the number of rows in view.
    EXPECT_EQ(State().Top, rows);
    EXPECT_EQ(State().Current, rows);
    // Ctrl+Down moves the view by one row.
    Key(VK_DOWN, plat::ModCtrl);
    EXPECT_EQ(State().Top, rows + 1);
    // More pages than the list has: the current entry stops at 29, and the view stops with the
    // last entry in its bottom row.
    for (int i = 0; i < 10; i++) Key(VK_NEXT);
    ListBoxState s = State();
    EXPECT_EQ(s.Current, 29);
    EXPECT_EQ(s.Top, 30 - rows);
    Key(VK_PRIOR);
    // One page up from 30 - rows, which supposes that at most 15 rows are in view.
    EXPECT_EQ(State().Top, 30 - 2 * rows);
}

TEST_F(ListBoxTest, MarksStopAtTheLimitAndTheParentMayForbidThem)
{
    MakeList({"a", "b", "c", "d"}, 1, 2);
    // Space marks the entry and steps to the next, so two presses mark 0 and 1 and end on 2.
    Key(VK_SPACE);
    Key(VK_SPACE);
    EXPECT_EQ(State().Current, 2);
    EXPECT_EQ(marks[0] + marks[1], 2);
    EXPECT_EQ(Count(1), 2);
    // Each mark sends code 4 before the switch and code 1 after it.
    EXPECT_EQ(Count(4), 2);
    // The limit: nothing changes, nothing is sent, the entry stays.
    notices.clear();
    Key(VK_SPACE);
    EXPECT_EQ(marks[2], 0);
    EXPECT_EQ(State().Current, 2);
    EXPECT_EQ(Count(1) + Count(4), 0);
    // Unmarking works at the limit; the parent's veto stops the switch.
    Key(VK_UP);
    // The parent now answers the question before the switch with 1: code 4 is still sent, but the
    // mark stays and no code 1 follows.
    forbidMarks = true;
    Key(VK_SPACE);
    EXPECT_EQ(marks[1], 1);
    EXPECT_EQ(Count(4), 1);
    EXPECT_EQ(Count(1), 0);
    forbidMarks = false;
    Key(VK_SPACE);
    EXPECT_EQ(marks[1], 0);
    // A click on an entry marks it as Space does.
    POINT p = EntryPoint(3);
    // Entry 1 was unmarked just before, so this mark is within the limit of 2.
    plat::HeadlessClick(list, p.x, p.y);
    Pump();
    EXPECT_EQ(State().Current, 3);
    EXPECT_EQ(marks[3], 1);
}

TEST_F(ListBoxTest, KeyNotificationsComeFirstAndMayConsumeTheKey)
{
    MakeList({"a", "b", "c"});
    consumeKey = VK_DOWN;
    Key(VK_DOWN);
    // The parent consumed the key, so the list did not move.
    EXPECT_EQ(State().Current, 0);
    ASSERT_FALSE(notices.empty());
    // The key is reported before the list acts on it; otherwise the parent could not stop the
    // move.
    EXPECT_EQ(notices[0].code, 3);
    EXPECT_EQ(notices[0].low, VK_DOWN);
    consumeKey = -1;
    notices.clear();
    Key(VK_DOWN);
    EXPECT_EQ(State().Current, 1);
    EXPECT_EQ(Count(2), 1);
    // A right-button click picks the entry and reports code 2.
    notices.clear();
    POINT p = EntryPoint(2);
    // The last argument is the number of the mouse button, and the list reports the same number 2
    // in the low word of a code 3.
    plat::HeadlessClick(list, p.x, p.y, 2);
    Pump();
    EXPECT_EQ(State().Current, 2);
    bool right = false;
    for (auto& n : notices) right |= n.code == 3 && n.low == 2;
    EXPECT_TRUE(right);
}

TEST_F(ListBoxTest, TypeAheadFindsForwardsThenBackwards)
{
    MakeList({"Abc", "xyz", "/SYSTEM", "abd", "Bcd", "表示", "表計算"});
    ListBoxState s = State();
    s.Current = 4;
    SetListBoxState(list, &s);
    // The search ignores case and starts at the current entry, Bcd. Nothing from there down begins
    // with A, so it goes backwards and meets abd at 3 before Abc at 0.
    Type("ab");
    EXPECT_EQ(State().Current, 3) << "no entry from Bcd down: backwards to abd";
    EXPECT_STREQ(State().Typed, "AB");
    Type("q");
    EXPECT_STREQ(State().Typed, "AB") << "a byte that matches nothing is dropped";
    // Two backspaces empty the typed text; otherwise "sys" would be added to "AB".
    Key(VK_BACK);
    Key(VK_BACK);
    Type("sys");
    EXPECT_EQ(State().Current, 2) << "a leading '/' is skipped";
    Key(VK_HOME);
    Key(VK_UP);
    EXPECT_STREQ(State().Typed, "") << "a move clears the typed text";
    // The first character fits 表示 as well; the second one decides for entry 6.
    Type("表計");
    EXPECT_EQ(State().Current, 6);
}

TEST_F(ListBoxTest, CtrlCCopiesEveryEntryCut)
{
    MakeList({"short", "a much longer entry", "x"}, 1, 3);
    marks[1] = 1;
    Key('C', plat::ModCtrl);
    // Entries are cut to the column width of 10 characters and end in CR LF. The mark on entry 1
    // makes no difference: the other entries are copied too.
    EXPECT_EQ(plat::HeadlessClipboardText(), "short\r\na much lon\r\nx\r\n");
}

TEST_F(ListBoxTest, AnEmptyListStaysAtZero)
{
    MakeList({}, 1, 5);
    // With no entries, moving, paging and marking have nothing to act on and must not take the
    // current entry off 0.
    for (unsigned k : {VK_DOWN, VK_UP, VK_NEXT, VK_SPACE, VK_RIGHT}) Key(k);
    POINT p = EntryPoint(1);
    plat::HeadlessClick(list, p.x, p.y);
    Pump();
    EXPECT_EQ(State().Current, 0);
    EXPECT_EQ(State().Top, 0);
    EXPECT_EQ(Count(1), 0);
    // The old content shows that LB_GETTEXT really writes an empty string instead of leaving the
    // buffer alone.
    char text[20] = "junk";
    SendMessage(list, LB_GETTEXT, 0, LPARAM(text));
    EXPECT_STREQ(text, "");
    // -1 is LB_ERR, the list box's answer for an index that does not exist.
    EXPECT_EQ(SendMessage(list, LB_GETTEXTLEN, 0, 0), -1);
}

TEST_F(ListBoxTest, DoubleClickPostsOkAndDraggingBelowScrolls)
{
    std::vector<std::string> many;
    for (int i = 0; i < 30; i++) many.push_back("e" + std::to_string(i));
    MakeList(many);
    POINT p = EntryPoint(1);
    plat::HeadlessDoubleClick(list, p.x, p.y);
    Pump();
    // The double click reaches the dialog as IDOK, which the dialog procedure counts instead of
    // recording.
    EXPECT_EQ(okCount, 1);
    EXPECT_EQ(State().Current, 1);

    int rows = State().Rows;
    RECT client;
    GetClientRect(list, &client);
    plat::HeadlessButtonDown(list, p.x, p.y);
    Pump();
    // The button is still down and the pointer is 5 pixels below the list, which starts the
    // scrolling.
    plat::HeadlessMouseMove(list, p.x, client.bottom + 5);
    Pump();
    EXPECT_EQ(State().Top, 1) << "the first step comes at once";
    for (int i = 0; i < 3; i++) {
        // Each advance of 60 brings one more step, so three of them take the top from 1 to 4 and
        // the current entry from 2 to 5.
        plat::HeadlessAdvance(60);
        Pump();
    }
    EXPECT_EQ(State().Top, 4);
    EXPECT_EQ(State().Current, 5) << "the current entry moves with the view";
    EXPECT_LT(rows, 30);
    // Back over the grid the scrolling stops.
    plat::HeadlessMouseMove(list, p.x, p.y);
    plat::HeadlessButtonUp(list, p.x, p.y);
    Pump();
    // Long enough for several more steps if the scrolling were still going on.
    plat::HeadlessAdvance(600);
    Pump();
    EXPECT_EQ(State().Top, 4);
}

}  // namespace
