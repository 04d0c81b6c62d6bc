// Cursor movement, scrolling, jumps and go to line, through ExecuteInput on
// a document window of the headless backend.
#include <gtest/gtest.h>

#include <functional>

#include "editingfixture.h"
#include "display/services.h"
#include "editing/cursor.h"
#include "editing/jump.h"
#include "editing/gotoline.rh"
#include "editing/scroll.h"
#include "shell/controls/exedit.h"
#include "textstore/winutil.h"

namespace {

// Runs the movement commands with fixed values for the shared scroll settings, so that the row
// numbers in the tests can be worked out by hand. Where() gives the cursor as row and byte, the
// form in which most positions are compared.
class MovementTest : public EditingTest {
protected:
    void SetUp() override
    {
        EditingTest::SetUp();
        // How long a key has been held is kept outside the document, so it is cleared before and
        // after each test. Otherwise the first keys of a test could already move at the faster
        // rate.
        ResetKeyHold();
        CommonSettings.ScrollMargin = 0;
        // The number of rows kept free below the cursor. In a window of 10 rows the cursor thus
        // gets no lower than window row 6.
        CommonSettings.ScrollMargin2 = 3;
        CommonSettings.HighScroll = 2;
        CommonSettings.ShiftSelect = 0;
        CommonSettings.UpDownLine = 1;
        CommonSettings.JumpScroll = 0;
        CommonSettings.JumpLineNotMove = 0;
    }
    void TearDown() override
    {
        // CommonSettings is global; a default record keeps the values of one test out of the next.
        CommonSettings = CommonSettingsRecord{};
        ResetKeyHold();
        EditingTest::TearDown();
    }

    // n numbered lines in a window of `rows` text rows.
    Document* ShowNumbered(int n, int rows)
    {
        std::vector<std::string> lines;
        for (int i = 0; i < n; i++) lines.push_back("line " + std::to_string(i));
        Show(lines);
        // Set by hand after Show, so that the row count follows from the test and not from the
        // size of the window.
        doc->ScreenHeight = uint16_t(rows);
        return doc;
    }

    std::pair<int32_t, int> Where() const { return {doc->CursorRow, doc->CursorByte}; }
};

// The bands the window painted, top and bottom, in order.
std::vector<std::pair<int, int>> Painted;
// The window's own procedure, kept so that RecordingProc can pass messages on and the test can put
// it back.
WNDPROC PlainProc;
// Notes the area of each paint and draws nothing. BeginPaint and EndPaint are still needed: they
// mark the area as painted, without which WM_PAINT would keep coming. Other messages go to the
// plain procedure.
LRESULT CALLBACK RecordingProc(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == WM_PAINT) {
        PAINTSTRUCT ps;
        BeginPaint(w, &ps);
        Painted.push_back({int(ps.rcPaint.top), int(ps.rcPaint.bottom)});
        EndPaint(w, &ps);
        return 0;
    }
    return CallWindowProc(PlainProc, w, m, wp, lp);
}

TEST_F(MovementTest, RightAndLeftStepOverWholeCharactersAndRowEnds)
{
    // Width 10: row 0 is "0123456789" (wrapped), row 1 "abcdef", then the
    // double-byte line, the escape pair and the tab.
    Show({"0123456789abcdef", "あい", "a\xFF\x80z", "\tx"}, 10);
    // 26 presses lead from the start to the last position of the document, and the one after that
    // must not move.
    std::vector<std::pair<int32_t, int>> right;
    for (int i = 0; i < 26; i++) {
        Key(VK_RIGHT);
        right.push_back(Where());
    }
    std::vector<std::pair<int32_t, int>> expect = {
        {0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {0, 6}, {0, 7}, {0, 8}, {0, 9},
        {1, 0},  // never byte 10 of the wrapped row
        {1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6},
        {2, 0}, {2, 2}, {2, 4},  // あ and い in one step each
        {3, 0}, {3, 1}, {3, 3}, {3, 4},  // the escape pair in one step
        {4, 0}, {4, 1}, {4, 2}};
    EXPECT_EQ(right, expect);
    Key(VK_RIGHT);
    EXPECT_EQ(Where(), std::make_pair(int32_t(4), 2)) << "the end of the document keeps the cursor";

    std::vector<std::pair<int32_t, int>> left;
    for (size_t i = expect.size() - 1; i > 0; i--) {
        Key(VK_LEFT);
        left.push_back(Where());
    }
    // The way back is the same list reversed. After 26 positions the first Left must give entry
    // 24, and the 25th Left entry 0, which is byte 1 of row 0. Two more presses then reach byte 0
    // and stay there.
    for (size_t i = 0; i < left.size(); i++) EXPECT_EQ(left[i], expect[expect.size() - 2 - i]) << i;
    Key(VK_LEFT);
    Key(VK_LEFT);
    EXPECT_EQ(Where(), std::make_pair(int32_t(0), 0));
}

TEST_F(MovementTest, LineEndsOfWrappedRowsAndLogicalLines)
{
    Show({"0123456789abcdef", "あいう"}, 10);
    // The cursor starts inside a wrapped row. The row's end is byte 9, its last character, because
    // byte 10 belongs to the next row. The end of the logical line is byte 6 of row 1.
    doc->CursorByte = 4;
    Key(VK_RIGHT, true);  // MoveRightLine
    EXPECT_EQ(Where(), std::make_pair(int32_t(0), 9));
    Command(IDM_MoveEndLine);
    EXPECT_EQ(Where(), std::make_pair(int32_t(1), 6));
    Key(VK_LEFT, true);  // MoveLeftLine
    EXPECT_EQ(Where(), std::make_pair(int32_t(1), 0));
    // Unlike MoveLeftLine, this command leaves the wrapped row and goes to the first row of the
    // logical line.
    doc->CursorByte = 3;
    Command(IDM_MoveBeginningLine);
    EXPECT_EQ(Where(), std::make_pair(int32_t(0), 0));
    doc->CursorRow = 2;
    doc->CursorByte = 6;
    Key(VK_RIGHT, true);
    EXPECT_EQ(Where(), std::make_pair(int32_t(2), 6));
}

TEST_F(MovementTest, FreeCursorWalksPastTheLineEndUpToTheWidth)
{
    Show({"ab", "cd"}, 6);
    doc->FreeCursor = 1;
    doc->CursorByte = 2;
    // CursorByte is written directly here, so CursorColumn is set to -1 along with it instead of
    // keeping a column from before.
    doc->CursorColumn = -1;
    std::vector<int> bytes;
    // From the end of "ab" at byte 2 the cursor walks to 3, 4 and 5, the last column of a window 6
    // wide. The next Right goes to the following row.
    for (int i = 0; i < 3; i++) {
        Key(VK_RIGHT);
        bytes.push_back(doc->CursorByte);
    }
    EXPECT_EQ(bytes, (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(doc->CaretColumn, 5);
    Key(VK_RIGHT);
    EXPECT_EQ(Where(), std::make_pair(int32_t(1), 0));
    Key(VK_LEFT);
    EXPECT_EQ(Where(), std::make_pair(int32_t(0), 2)) << "left onto the line end";

    // Switched off, a cursor left past the end comes back to the end.
    doc->CursorByte = 5;
    doc->FreeCursor = 0;
    Key(VK_LEFT);
    EXPECT_EQ(Where(), std::make_pair(int32_t(0), 2));
}

TEST_F(MovementTest, VerticalMovesKeepTheDisplayColumn)
{
    // In the third line each character is two columns wide, so "う" covers columns 4 and 5. The
    // wanted column 5 falls on its second half, and the cursor goes to byte 4 in front of it.
    Show({"abcdefgh", "abcdefgh", "あいうえ", "ab"});
    doc->CursorByte = 5;
    doc->CursorColumn = -1;
    UpdateCaret(doc, nullptr);
    Key(VK_DOWN);
    EXPECT_EQ(Where(), std::make_pair(int32_t(1), 5));
    Key(VK_DOWN);
    EXPECT_EQ(Where(), std::make_pair(int32_t(2), 4)) << "column 5 lies in う: the cursor stands before it";
    Key(VK_DOWN);
    EXPECT_EQ(Where(), std::make_pair(int32_t(3), 2)) << "a shorter row: its end";
    Key(VK_DOWN);
    EXPECT_EQ(doc->CursorRow, 3) << "the last row stays";
    // Three presses would reach the first row; the other two show that the cursor stays there.
    for (int i = 0; i < 5; i++) Key(VK_UP);
    EXPECT_EQ(doc->CursorRow, 0);
}

TEST_F(MovementTest, TheWantedColumnOutlivesShorterRows)
{
    Show({"abcdefgh", "ab", "abcdefgh", "", "abcdefgh"});
    // Column 6 is wanted from here on. Row 1 has two characters and shows the cursor at its end,
    // but the wanted column stays 6 and takes effect again on row 2.
    PutCursor(0, 6);
    Key(VK_DOWN);
    EXPECT_EQ(Where(), std::make_pair(int32_t(1), 2));
    Key(VK_DOWN);
    EXPECT_EQ(Where(), std::make_pair(int32_t(2), 6)) << "back on a long row, the column of the start";
    Key(VK_DOWN);
    Key(VK_DOWN);
    EXPECT_EQ(Where(), std::make_pair(int32_t(4), 6)) << "an empty row in between";
    Key(VK_UP);
    Key(VK_UP);
    Key(VK_UP);
    Key(VK_UP);
    EXPECT_EQ(Where(), std::make_pair(int32_t(0), 6)) << "and the same going up";
    Key(VK_DOWN);
    Key(VK_DOWN);
    // Typing shows that the kept column is also the place where text goes in, and not just where
    // the caret is drawn.
    Type("X");
    EXPECT_EQ(Text(2), "abcdefXgh");

    // A horizontal move on the short row sets a new wanted column.
    PutCursor(0, 6);
    Key(VK_DOWN);
    // Moves from byte 2 to byte 1 of "ab", and 1 becomes the wanted column. Without that, the next
    // Down would land on column 6 again.
    Key(VK_LEFT);
    Key(VK_DOWN);
    EXPECT_EQ(Where(), std::make_pair(int32_t(2), 1));
    // A scroll key keeps it as well.
    PutCursor(0, 7);
    Key(VK_DOWN);
    Command(IDM_ScrollDownLine);
    EXPECT_EQ(Where(), std::make_pair(int32_t(2), 7));

    // With a proportional font the pixel x is kept the same way.
    doc->FixedPitch = 0;
    PutCursor(0, 6);
    Key(VK_DOWN);
    EXPECT_EQ(Where(), std::make_pair(int32_t(1), 2));
    Key(VK_DOWN);
    EXPECT_EQ(Where(), std::make_pair(int32_t(2), 6));
    Key(VK_UP);
    Key(VK_UP);
    EXPECT_EQ(Where(), std::make_pair(int32_t(0), 6));
}

TEST_F(MovementTest, ScrollMarginsKeepTheCursorOffTheWindowEdges)
{
    // Ten rows with three kept free below leave window row 6 as the lowest place for the cursor.
    // After 50 presses the cursor is on row 50 and the top row is 50 - 6 = 44; at the end it is 99
    // - 6 = 93.
    ShowNumbered(100, 10);
    int highest = 0;
    for (int i = 0; i < 120; i++) {
        Key(VK_DOWN);
        int onWindow = int(doc->CursorRow - doc->TopRow);
        if (onWindow > highest) highest = onWindow;
        if (i == 49) EXPECT_EQ(doc->TopRow, 44);
    }
    EXPECT_EQ(highest, 6);
    EXPECT_EQ(doc->CursorRow, 99);
    EXPECT_EQ(doc->TopRow, 93) << "the last row stands on window row 6, three blank rows below";

    // Now the upper margin counts. Going up from row 99, the window stands still until the cursor
    // is two rows below its top, then scrolls along: 89 - 2 = 87.
    CommonSettings.ScrollMargin = 2;
    for (int i = 0; i < 10; i++) Key(VK_UP);
    EXPECT_EQ(doc->CursorRow, 89);
    EXPECT_EQ(doc->TopRow, 87);

    // Five lines fit in the window, so there is nothing to scroll and the top row stays 0.
    ShowNumbered(5, 10);
    for (int i = 0; i < 10; i++) Key(VK_DOWN);
    EXPECT_EQ(doc->CursorRow, 4);
    EXPECT_EQ(doc->TopRow, 0);
}

TEST_F(MovementTest, HoldingDownScrollsFasterAfterTheHoldTimeAndAPauseStartsOver)
{
    ShowNumbered(2000, 10);
    for (int i = 0; i < 6; i++) Key(VK_DOWN);  // to the margin, no time passing
    ASSERT_EQ(doc->CursorRow - doc->TopRow, 6);
    // Lets the clock run first, then presses Down and returns how many rows the window scrolled.
    // The cursor already stands at the margin, so cursor steps and scrolled rows agree.
    auto step = [&](uint32_t ms) {
        plat::HeadlessAdvance(ms);
        int32_t top = doc->TopRow;
        Key(VK_DOWN);
        return int(doc->TopRow - top);
    };
    std::vector<int> steps;
    for (int i = 0; i < 50; i++) steps.push_back(step(50));
    // 2,000 ms of scrolling at one row, then two rows a key.
    EXPECT_EQ(steps[0], 1);
    // Press 38 comes after 39 * 50 = 1,950 ms, still within the hold time; press 45 comes after
    // 2,300 ms. The presses between them are left unchecked, so the exact moment of the change is
    // not fixed here.
    EXPECT_EQ(steps[38], 1);
    EXPECT_EQ(steps[45], 2);
    EXPECT_EQ(steps[49], 2);
    EXPECT_EQ(KeyRepeatVerticalActive(), 1);
    EXPECT_EQ(KeyRepeatHorizontalActive(), 0);
    EXPECT_EQ(step(400), 1) << "a pause longer than HighScrollTimeUp starts a new hold";

    // The setting is the largest number of rows for one key, so with 1 even 3,000 ms of holding
    // brings no speed-up.
    CommonSettings.HighScroll = 1;
    int most = 0;
    for (int i = 0; i < 60; i++) most = std::max(most, step(50));
    EXPECT_EQ(most, 1);
}

TEST_F(MovementTest, HoldingRightStepsTwoSingleBytesAfterTheHoldTime)
{
    Show({std::string(200, 'a')});
    int previous = 0;
    std::vector<int> steps;
    // Thirty presses cover 1,500 ms. Press 15 comes at 800 ms and still moves one byte; press 25
    // comes at 1,300 ms and moves two.
    for (int i = 0; i < 30; i++) {
        plat::HeadlessAdvance(50);
        Key(VK_RIGHT);
        steps.push_back(doc->CursorByte - previous);
        previous = doc->CursorByte;
    }
    EXPECT_EQ(steps[0], 1);
    EXPECT_EQ(steps[15], 1);
    EXPECT_EQ(steps[25], 2);
    EXPECT_EQ(KeyRepeatHorizontalActive(), 1);
    ClearKeyRepeatMode();
    StopKeyRepeat();
    EXPECT_EQ(KeyRepeatHorizontalActive(), 0);
}

TEST_F(MovementTest, ShiftSelectionEndsOnTheSideOfThePlainArrow)
{
    CommonSettings.ShiftSelect = 1;
    Show({"abcdef", "ghijkl"});
    doc->CursorByte = 1;
    // Shift with Right twice and Down once leads from byte 1 of row 0 to byte 3 of row 1. A plain
    // Left then ends the selection and goes to where it began, not one character left of the
    // cursor.
    Key(VK_RIGHT, true);
    Key(VK_RIGHT, true);
    Key(VK_DOWN, true);
    EXPECT_EQ(doc->SelectState, 1);
    EXPECT_EQ(doc->SelectAnchor.Byte, 1);
    Key(VK_LEFT);
    EXPECT_EQ(doc->SelectState, 0);
    EXPECT_EQ(Where(), std::make_pair(int32_t(0), 1)) << "the earlier end";

    // The second selection runs from byte 1 of row 0 to byte 2 of row 1. Right ends it and stays
    // at its later end.
    Key(VK_RIGHT, true);
    Key(VK_DOWN, true);
    Key(VK_RIGHT);
    EXPECT_EQ(doc->SelectState, 0);
    EXPECT_EQ(Where(), std::make_pair(int32_t(1), 2)) << "the later end, not one more";
}

TEST_F(MovementTest, UpAndDownTurnACharacterSelectionIntoLinesAndBack)
{
    Show({"abcdef", "ghijkl", "mnopqr"});
    doc->CursorByte = 2;
    Command(IDM_BlockSelect);
    ASSERT_EQ(doc->SelectState, 2);
    // SelectState goes from 2 (characters) to 6 (lines), and both ends move to byte 0 so that
    // whole lines are covered.
    Key(VK_DOWN);
    EXPECT_EQ(doc->SelectState, 6);
    EXPECT_EQ(doc->CursorByte, 0);
    EXPECT_EQ(doc->SelectAnchor.Byte, 0);
    Key(VK_RIGHT);
    EXPECT_EQ(doc->SelectState, 2);
    // The anchor gets its old byte and column back, so the original position has to be remembered
    // while lines are selected.
    EXPECT_EQ(doc->SelectAnchor.Byte, 2);
    EXPECT_EQ(doc->SelectAnchor.Column, 2);
}

TEST_F(MovementTest, ScrollingOneRowMovesTheContentsAndPaintsOnlyTheNewRow)
{
    // The row count 0 is a placeholder: LayoutDocumentWindow below sets ScreenHeight from the real
    // window, and the test reads it only after that.
    ShowNumbered(100, 0);
    doc->PrintStatusLine = doc->PrintRuler = 0;  // no header band: only text rows are painted
    UpdateTextTopOffset(doc);
    LayoutDocumentWindow(doc);
    int rows = doc->ScreenHeight;
    ASSERT_GT(rows, 4);
    PlainProc = WNDPROC(GetWindowLongPtr(window, GWL_WNDPROC));
    SetWindowLongPtr(window, GWL_WNDPROC, LONG_PTR(RecordingProc));
    int top = TextTopOffset(doc);
    RECT rc;
    GetClientRect(window, &rc);
    // Carries out paints still pending, so that they do not mix with those caused by the first
    // key.
    UpdateWindow(window);
    doc->CursorRow = 5;
    // UpdateWindow makes the window paint at once. The bands returned therefore belong to this one
    // key.
    auto run = [&](unsigned key, bool shift, bool ctrl) {
        Painted.clear();
        Key(key, shift, ctrl);
        UpdateWindow(window);
        return Painted;
    };
    using Bands = std::vector<std::pair<int, int>>;
    // A text row is 16 pixels high. Scrolling down one row uncovers the last row, and its band
    // runs to the bottom edge of the window, including a remainder less than a row high. Scrolling
    // up uncovers exactly the 16 pixels of the first row.
    EXPECT_EQ(run(VK_DOWN, false, true), (Bands{{top + (rows - 1) * 16, int(rc.bottom)}}));  // ScrollDownLine
    EXPECT_EQ(doc->TopRow, 1);
    EXPECT_EQ(doc->CursorRow, 6) << "the cursor keeps its window row";
    EXPECT_EQ(run(VK_UP, false, true), (Bands{{top, top + 16}}));  // ScrollUpLine
    EXPECT_EQ(doc->TopRow, 0);
    EXPECT_EQ(run(VK_NEXT, true, false), (Bands{{0, int(rc.bottom)}}));  // ScrollDownPage: all of it
    EXPECT_EQ(doc->TopRow, rows);
    // Gives the window its own procedure back before the fixture takes it down.
    SetWindowLongPtr(window, GWL_WNDPROC, LONG_PTR(PlainProc));
}

TEST_F(MovementTest, PageAndLineScrollsAtTheDocumentEdges)
{
    // In the third case a full page would put the top at 90, but it stops at 100 - 20 + 3 = 83.
    // The window moves 13 rows and the cursor makes up the other 7 of its page, held at the last
    // row, 99. Half a page of 10 rows moves both by 5.
    struct Case {
        int lines, rows, top, cursor;
        uint16_t command;
        int32_t expectTop, expectCursor;
    } cases[] = {
        {100, 20, 3, 10, IDM_ScrollUpPage, 0, 0},        // 3 rows scrolled, the cursor up 17 more
        {100, 20, 3, 20, IDM_ScrollUpPage, 0, 0},
        {100, 20, 70, 80, IDM_ScrollDownPage, 83, 99},   // stops 3 rows above the bottom
        {5, 10, 0, 1, IDM_ScrollDownLine, 0, 2},         // too short to scroll: the cursor moves
        {100, 10, 0, 4, IDM_ScrollDownLineS, 1, 4},      // the cursor keeps its text row
        {100, 10, 0, 0, IDM_ScrollDownLineS, 1, 1},      // until it reaches the top row
        {100, 10, 0, 4, IDM_ScrollDownHalfPage, 5, 9},
        {100, 10, 20, 25, IDM_MoveScreenTop, 25, 25},
    };
    for (const Case& c : cases) {
        ShowNumbered(c.lines, c.rows);
        doc->TopRow = c.top;
        doc->CursorRow = c.cursor;
        Command(c.command);
        EXPECT_EQ(doc->TopRow, c.expectTop) << c.command << " " << c.top;
        EXPECT_EQ(doc->CursorRow, c.expectCursor) << c.command << " " << c.top;
        // Each case opens a new window, so the old one is destroyed here and its handle cleared.
        DestroyWindow(window);
        window = 0;
    }
}

TEST_F(MovementTest, JumpsPlaceTheTargetAQuarterDownAndNeverTooFarBelowTheEnd)
{
    // A quarter of 20 rows is 5, so row 100 puts the top at 95 and row 75 puts it at 70. Near the
    // end the top stops at 200 - 20 + 3 = 183. Flag 0x0002 leaves the window alone when the target
    // is in view, as row 60 is with the top at 50.
    struct Case {
        int lines;
        int32_t top, row;
        uint16_t flags;
        int32_t expectTop;
    } cases[] = {
        {200, 0, 2, 0, 0},
        {200, 0, 100, 0, 95},
        {200, 0, 199, 0, 183},
        {200, 0, 5000, 0, 183},      // past the end: the last row
        {200, 50, 60, 0x0002, 50},   // already in the window: only the cursor moves
        {200, 50, 75, 0x0002, 70},
    };
    for (const Case& c : cases) {
        ShowNumbered(c.lines, 20);
        doc->TopRow = c.top;
        doc->CursorRow = c.top;
        GotoRow(doc, c.row, c.flags);
        EXPECT_EQ(doc->TopRow, c.expectTop) << c.row;
        EXPECT_EQ(doc->CursorRow, std::min<int32_t>(c.row, c.lines - 1)) << c.row;
        DestroyWindow(window);
        window = 0;
    }
}

// A jump says how many lines it went, up or down, and nothing when it
// stays on the line (from one of its rows to another).
TEST_F(MovementTest, AJumpSaysTheLinesItWent)
{
    std::vector<std::string> lines(1500, "line");
    lines[1] = std::string(200, 'x');  // rows 1 to 3
    const struct {
        int32_t from, to;
        const char* said;
    } cases[] = {
        {0, 5, "3 行移動"}, {5, 0, "-3 行移動"}, {1, 3, ""}, {3, 1, ""}, {0, 1236, "1234 行移動"}, {1236, 2, "-1233 行移動"},
    };
    Show(lines, 80);
    ASSERT_EQ(doc->RowCount, 1502);
    for (const auto& c : cases) {
        ClearStatusMessage();
        doc->CursorRow = c.from;
        GotoRow(doc, c.to, 0);
        EXPECT_STREQ(GetPendingStatusBuffer(), c.said) << c.from << " to " << c.to;
        EXPECT_STREQ(GetStatusEchoBuffer(), c.said[0] ? c.said : GetStatusEchoBuffer());
    }
}

TEST_F(MovementTest, JumpHistoryKeepsFiveLinesMostRecentFirst)
{
    ShowNumbered(100, 20);
    // Each jump records the row it starts from. The repeated 10 moves to the front instead of
    // being stored twice: 10, then 20 10, then 10 20, then 30 10 20. Free places hold -1.
    for (int32_t row : {10, 20, 10, 30}) {
        doc->CursorRow = row;
        GotoRow(doc, 50, 0);
    }
    EXPECT_EQ(std::vector<int32_t>(doc->JumpHistory, doc->JumpHistory + 5),
              (std::vector<int32_t>{30, 10, 20, -1, -1}));
    // Three more origins make six, one more than fit, so the oldest, 20, drops out.
    for (int32_t row : {40, 60, 70}) {
        doc->CursorRow = row;
        GotoRow(doc, 90, 0);
    }
    EXPECT_EQ(std::vector<int32_t>(doc->JumpHistory, doc->JumpHistory + 5),
              (std::vector<int32_t>{70, 60, 40, 30, 10}));

    doc->CursorRow = 55;
    GotoRow(doc, 55, 0);
    EXPECT_EQ(doc->JumpHistory[0], 70) << "a jump to the cursor row records nothing";
    GotoRow(doc, 80, 0x8002);
    EXPECT_EQ(doc->JumpHistory[0], 70) << "0x8000 records nothing";

    // MoveLastJump alternates between two places.
    doc->CursorRow = 5;
    // Records row 5. MoveLastJump goes there and in turn records row 80, which is why calling it
    // again leads back.
    GotoRow(doc, 80, 0);
    Command(IDM_MoveLastJump);
    EXPECT_EQ(doc->CursorRow, 5);
    Command(IDM_MoveLastJump);
    EXPECT_EQ(doc->CursorRow, 80);
}

TEST_F(MovementTest, LineTargetsInEachForm)
{
    std::vector<std::string> lines;
    for (int i = 0; i < 300; i++) lines.push_back(i == 10 ? std::string(30, 'w') : "x");  // line 10 wraps into 3 rows
    Show(lines, 10);
    doc->ScreenHeight = 20;
    doc->PageLine = 60;
    doc->CursorRow = 20;  // line 18
    struct Case {
        const char* text;
        // With cr the number counts logical lines, without it display rows; with pages it counts
        // pages of PageLine rows. Plain numbers start at 1 and signed ones are relative: page 3
        // begins at row (3 - 1) * 60 = 120, and "+1" page from row 20 gives 80. Text that is no
        // number gives -1.
        int cr, pages;
        int32_t expect;
    } cases[] = {
        {"+5", 1, 0, 25},    // line 23
        {"-5", 1, 0, 15},    // line 13
        {"-999", 1, 0, 0},
        {"12", 1, 0, 13},    // line 11, below the wrapped line
        {"12", 0, 0, 11},    // display row 11
        {"0", 0, 0, 0},
        {"+3", 0, 0, 23},
        {"3", 0, 1, 120},
        {"1", 0, 1, 0},
        {"0", 0, 1, 0},
        {"+1", 0, 1, 80},
        {"99999999999999999999", 0, 0, INT32_MAX},  // saturates
        {"99999999999999999999", 0, 1, INT32_MAX},
        {"", 0, 0, -1},
        {"+", 1, 0, -1},
        {"12a", 0, 0, -1},
        {"abc", 1, 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseLineTarget(doc, c.text, c.cr, c.pages), c.expect) << c.text << " " << c.cr << c.pages;
    EXPECT_GE(ParseLineTarget(doc, "5000", 1, 0), doc->RowCount) << "a line past the end";
    // The oversized target is passed on as it is, and GotoRow brings it back to the last row.
    GotoRow(doc, ParseLineTarget(doc, "99999999999999999999", 1, 0), 0x0001);
    EXPECT_EQ(doc->CursorRow, doc->RowCount - 1);
}

TEST_F(MovementTest, TopBottomLastChangeAndLineColumns)
{
    Show({"abc", "0123456789abcdef", "xyz", "last line"}, 10);
    doc->ScreenHeight = 20;
    Command(IDM_MoveFileBottom);
    EXPECT_EQ(Where(), std::make_pair(int32_t(4), 9));
    Command(IDM_MoveFileTop);
    EXPECT_EQ(Where(), std::make_pair(int32_t(0), 0));
    doc->LastChangedLine = 2;
    Command(IDM_MoveLastModify);
    EXPECT_EQ(doc->CursorRow, 3);

    struct Case {
        int32_t line;
        int column;
        int32_t row;
        int byte;
    } cases[] = {
        {1, 0, 1, 0}, {1, 4, 1, 4}, {1, 12, 2, 2}, {1, 0x7FFF, 2, 6}, {1, 300, 2, 6}, {0, 99, 0, 3},
        {1, 10, 2, 0},
    };
    for (const Case& c : cases) {
        GotoLineColumn(doc, c.line, c.column, 0x8002);
        EXPECT_EQ(Where(), std::make_pair(c.row, c.byte)) << c.line << " " << c.column;
    }
    Show({"aあb"});
    // "あ" covers columns 1 and 2, so column 2 is its second half and the cursor goes back to byte
    // 1.
    GotoLineColumn(doc, 0, 2, 0x8002);
    EXPECT_EQ(doc->CursorByte, 1) << "never inside a double-byte character";
}

}  // namespace

namespace {

// The go-to-line dialog as a person fills it: each wait of its modal loop
// runs the next step on the dialog.
class GotoLineDialogTest : public MovementTest {
protected:
    void SetUp() override
    {
        MovementTest::SetUp();
        // The dialog's field uses this window class, so it has to exist before the dialog opens.
        // TearDown removes it again, and the next test can register it anew.
        ASSERT_EQ(RegisterExEdit(plat::ProgramInstance(), 0), 1);
    }
    void TearDown() override
    {
        // The callback refers to this test object and is therefore dropped before the object goes
        // away.
        plat::HeadlessSetModalCallback(nullptr);
        UnregisterClass("VJExEdit", plat::ProgramInstance());
        MovementTest::TearDown();
    }
    // Replaces the list and starts from its first step, so a test can call it once for each dialog
    // it opens.
    void Steps(std::vector<std::function<void(HWND)>> list)
    {
        steps = std::move(list);
        next = 0;
        plat::HeadlessSetModalCallback([this] {
            // The index moves on before the step runs, so a wait that occurs inside a step goes to
            // the next step and does not repeat the same one. Once the list is used up, further
            // waits do nothing.
            if (next < steps.size()) steps[next++](GetActiveWindow());
        });
    }
    std::vector<std::function<void(HWND)>> steps;
    size_t next = 0;
};

TEST_F(GotoLineDialogTest, TheFieldTakesRelativeLinesAndBeepsAtLetters)
{
    std::vector<std::string> lines;
    for (int i = 0; i < 300; i++) lines.push_back(i == 2 ? std::string(200, 'w') : "x");  // line 2 wraps
    Show(lines, 80);
    doc->ScreenHeight = 20;
    doc->CursorRow = 0;
    std::string caption;
    bool crTicked = false;
    Steps({
        [&](HWND d) {
            char text[80];
            GetWindowText(d, text, sizeof text);
            caption = text;
            crTicked = IsDlgButtonChecked(d, IDC_GOTO_LINE_CR) == BST_CHECKED;
            SetDlgItemText(d, IDC_GOTO_LINE_FIELD, "+5");
            // Posted and not sent, so that the dialog handles it in its own loop after this step
            // has returned.
            PostMessage(d, WM_COMMAND, IDOK, 0);
        },
    });
    // Returns only when the dialog is closed, so the values captured by the step can be checked
    // right after it.
    Command(IDM_MoveLine);
    EXPECT_NE(caption.find("指定する行へ移動"), std::string::npos) << caption;
    EXPECT_TRUE(crTicked) << "logical lines unless line numbers count display rows";
    EXPECT_EQ(RowToLine(doc, doc->CursorRow), 5);

    int32_t before = doc->CursorRow;
    bool stayed = false;
    Steps({
        [&](HWND d) {
            SetDlgItemText(d, IDC_GOTO_LINE_FIELD, "abc");
            PostMessage(d, WM_COMMAND, IDOK, 0);
        },
        [&](HWND d) {
            // This step runs only if the dialog is still waiting after the refused text. Had OK
            // closed it, stayed would keep its false and the test would fail.
            stayed = GetDlgItem(d, IDC_GOTO_LINE_FIELD) != 0;  // the dialog is still up
            PostMessage(d, WM_COMMAND, IDCANCEL, 0);
        },
    });
    Command(IDM_MoveLine);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(doc->CursorRow, before);
}

}  // namespace
