// Marks and changed-line marks: setting, clearing and searching them.
#include <gtest/gtest.h>

#include "editingfixture.h"
#include "display/services.h"
#include "editing/jump.h"
#include "editing/marks.h"
#include "search/searchset.h"
#include "textstore/edit.h"

namespace {

// A window procedure gets no test object, so the handle it should answer with is handed over here.
// It is 0 except while the Esc test runs.
HWND ActiveForClient = 0;

// The MDI client's answer to "which document window is active".
LRESULT ClientProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_MDIGETACTIVE) return LRESULT(ActiveForClient);
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

class MarksTest : public EditingTest {
protected:
    // Returns the record itself and not a copy, so that tests can read and set Flags in place. It
    // is looked up again for each use, since a command in between may have changed the line.
    LineRecord* Line(int32_t line)
    {
        RowInfo ri;
        EXPECT_TRUE(GetRowInfo(doc, LineToRow(doc, line), 1, &ri, nullptr));
        return ri.Line;
    }
    // Adds bits to the word; the kind of line end stored there stays.
    void Flag(int32_t line, uint16_t bits) { Line(line)->Flags |= bits; }
};

TEST_F(MarksTest, SetResetAndToggleTheCursorLine)
{
    Show({"a", "b"});
    PutCursor(1, 0);
    MarkToggle(doc);
    EXPECT_TRUE(Line(1)->Flags & LINE_MARKED);
    MarkToggle(doc);
    EXPECT_FALSE(Line(1)->Flags & LINE_MARKED);
    // Set twice on purpose: unlike MarkToggle, a second MarkSet must leave the mark on.
    MarkSet(doc);
    MarkSet(doc);
    EXPECT_TRUE(Line(1)->Flags & LINE_MARKED);
    EXPECT_FALSE(Line(0)->Flags & LINE_MARKED);
    MarkReset(doc);
    EXPECT_FALSE(Line(1)->Flags & LINE_MARKED);
    // The mark shares its word with the line end, so clearing it must not touch those bits.
    EXPECT_EQ(Line(1)->Flags & LINE_END_MASK, LINE_END_CRLF);

    Flag(0, LINE_MARKED);
    Flag(1, LINE_MARKED);
    MarkResetAll(doc);
    EXPECT_FALSE(Line(0)->Flags & LINE_MARKED);
    EXPECT_FALSE(Line(1)->Flags & LINE_MARKED);
}

TEST_F(MarksTest, SearchesFindTheNearestFlaggedLineOrSayWhy)
{
    struct Case {
        void (*command)(Document*);
        int cursorLine;
        int foundLine;  // -1: not found, the cursor stays
        const char* message;
    } cases[] = {
        {MarkSearchDown, 0, 2, ""},
        {MarkSearchDown, 2, 5, ""},
        {MarkSearchDown, 5, -1, "マークが見つかりません↓"},
        {MarkSearchUp, 6, 5, ""},
        {MarkSearchUp, 2, -1, "マークが見つかりません↑"},
        {MarkSearchUp, 0, -1, "マークが見つかりません↑"},
        {ModifySearchDown, 0, 4, ""},       // the saved change on line 3 does not count
        {Modify2SearchDown, 0, 3, ""},      // it does here
        {ModifySearchUp, 3, -1, "変更行マークが見つかりません↑"},
        {Modify2SearchUp, 6, 4, ""},
    };
    for (const Case& c : cases) {
        Fresh({"0", "1", "2", "3", "4", "5", "6"});
        Flag(2, LINE_MARKED);
        Flag(5, LINE_MARKED);
        Flag(3, LINE_CHANGED_SAVED);
        Flag(4, LINE_CHANGED);
        PutCursor(c.cursorLine, 0);
        // Empties the message first, so that the text of an earlier case cannot pass for this one.
        SetStatusMessageF(nullptr);
        c.command(doc);
        // The lines are too short to wrap, so line numbers can be compared with rows directly.
        int expectRow = c.foundLine < 0 ? c.cursorLine : c.foundLine;
        EXPECT_EQ(doc->CursorRow, expectRow) << c.cursorLine << " -> " << c.foundLine;
        EXPECT_EQ(SearchState.SearchFound, c.foundLine >= 0 ? 1 : 0) << c.cursorLine;
        if (c.foundLine < 0) EXPECT_STREQ(GetStatusMessage(), c.message) << c.cursorLine;
    }
}

TEST_F(MarksTest, EscStopsALongSearchWhereItIs)
{
    // Enough lines between the cursor and the mark at 900 for the search to notice the key before
    // it arrives.
    std::vector<std::string> lines(1000, "x");
    Show(lines);
    Flag(900, LINE_MARKED);
    PutCursor(0, 0);
    WNDCLASS wc{};
    wc.lpfnWndProc = ClientProc;
    wc.lpszClassName = "MarksTestClient";
    RegisterClass(&wc);
    HWND client = CreateWindow("MarksTestClient", "", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, 0, 0, 0, nullptr);
    // From here on the stub window is the MDI client and names the test's document window as the
    // active one.
    MdiClientWindow = client;
    ActiveForClient = window;
    SetFocus(window);
    // Queued before the search starts. The first search uses it up, which is why the second one
    // runs through.
    plat::HeadlessKey(VK_ESCAPE);
    SetStatusMessageF(nullptr);
    MarkSearchDown(doc);
    EXPECT_EQ(doc->CursorRow, 0);
    // rfind with position 0 tests the beginning only; what follows the bracket is left open.
    EXPECT_EQ(std::string(GetStatusMessage()).rfind("検索中止(", 0), 0u) << GetStatusMessage();
    MarkSearchDown(doc);  // nothing queued: the search runs to the mark
    EXPECT_EQ(doc->CursorRow, 900);
    // The globals are cleared before the window goes, so neither refers to a destroyed one.
    MdiClientWindow = 0;
    ActiveForClient = 0;
    DestroyWindow(client);
}

TEST_F(MarksTest, ModifyResetAllMakesChangesSaved)
{
    Show({"a", "b"});
    Flag(1, LINE_CHANGED);
    ModifyResetAll(doc);
    // The line keeps a trace of its change: the bit moves from changed to saved instead of
    // vanishing.
    EXPECT_FALSE(Line(1)->Flags & LINE_CHANGED);
    EXPECT_TRUE(Line(1)->Flags & LINE_CHANGED_SAVED);
}

TEST_F(MarksTest, RowNumbersAndVisibleControlCharacters)
{
    Show({"0123456789abcdefghijklmnopqrstu", "x", "y"}, 10);
    int32_t row = LineToRow(doc, 2);
    ASSERT_GT(row, 2);  // the first line wraps
    EXPECT_STREQ(FormatRowNumber(doc, row, nullptr), "    3");
    EXPECT_STREQ(FormatRowNumber(doc, -1, nullptr), "     ");
    doc->LineScr = 1;
    char buffer[16];
    FormatRowNumber(doc, row, buffer);
    EXPECT_EQ(atoi(buffer), row + 1);

    // A control code is shown as the character 0x40 above it: 0x01 as "A", 0x1F as "_". The tab
    // and both bytes of the escape pair become blanks, and the length stays the same.
    char text[] = "a\tb\x01\x1F" "あ\xFF\x81";
    MakeControlCharsVisible(text, int(sizeof text - 1));
    EXPECT_STREQ(text, "a bA_あ  ");
}

}  // namespace

namespace {

using JumpListTest = MarksTest;

TEST_F(JumpListTest, TheListGoesToTheChosenOrigin)
{
    Show({"0", "1", "2", "3", "4"});
    // Counts how often a list waited for input, which shows that an empty history opens none.
    int shown = 0;
    plat::HeadlessSetModalCallback([&] {
        shown++;
        plat::HeadlessKey(VK_DOWN);
        plat::HeadlessKey(VK_RETURN);
    });
    MoveLastJumpList(doc);  // no jump yet: no list
    EXPECT_EQ(shown, 0);

    // The newest origin comes first, so one step down picks the second entry, row 1.
    doc->JumpHistory[0] = 3;
    doc->JumpHistory[1] = 1;
    PutCursor(4, 0);
    MoveLastJumpList(doc);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(doc->CursorRow, 1);
    plat::HeadlessSetModalCallback(nullptr);
}

// A double click on an origin chooses it.
TEST_F(JumpListTest, ADoubleClickChoosesTheOrigin)
{
    Show({"0", "1", "2", "3", "4"});
    plat::HeadlessSetModalCallback([&] {
        // While the list waits it holds the focus, which is how the callback gets at its handle.
        // Item 1 is the second origin, and the click goes to the middle of its height.
        HWND list = GetFocus();
        RECT item{};
        SendMessage(list, LB_GETITEMRECT, 1, LPARAM(&item));
        plat::HeadlessDoubleClick(list, item.left + 4, (item.top + item.bottom) / 2);
        plat::HeadlessKey(VK_ESCAPE);  // left over when the double click did nothing
    });
    doc->JumpHistory[0] = 3;
    doc->JumpHistory[1] = 1;
    PutCursor(4, 0);
    MoveLastJumpList(doc);
    EXPECT_EQ(doc->CursorRow, 1);
    plat::HeadlessSetModalCallback(nullptr);
}

}  // namespace
