// Mouse editing in the running editor on the headless backend: clicks,
// drags and double clicks at their thresholds, margin and Shift clicks,
// auto-scroll by elapsed time, and text drags that move or copy the
// selection as one change and one undo step.
#include "shellfixture.h"

#include <string>

#include "display/services.h"
#include "editing/cmdids.h"
#include "editing/mouse.h"
#include "editing/mouseselect.h"
#include "editing/select.h"
#include "editing/services.h"
#include "textstore/rows.h"
#include "textstore/winutil.h"

using shelltest::WriteFile;

namespace {

// Runs the editor on one small text and checks the document's cursor, selection and change count
// after simulated mouse events. StartWith has to come first in a test, since the window and
// document that the other helpers use are unset until then. The helpers turn text cells into
// client pixels, send an event and pump the queue, so a test can look at the result straight away.
// Text() reads the document back for comparison with the text expected after a drop or an undo.
// The drop cases reuse all of this with a table of parameters.
class MouseTest : public ShellTest {
protected:
    HWND window = 0;
    Document* doc = nullptr;
    // The settings have to be on disk before Start reads them. The mode argument is appended right
    // behind the [Mode] section, so it must hold whole lines of that section, each with its own
    // line end.
    void StartWith(const std::string& text, const std::string& mode = "")
    {
        WriteFile(Path("VJW.INI"), "[Mode]\r\nChildMax=TRUE\r\n" + mode);
        WriteFile(Path("VJWKEY.INI"), "");
        WriteFile(Path("a.txt"), text);
        ASSERT_EQ(Start({Path("a.txt")}), INIT_RUN);
        window = ActiveDocumentWindow;
        doc = ActiveDocument();
        ASSERT_TRUE(doc);
        // X() multiplies a column by one cell width, which lands on the right character only when
        // all characters are equally wide.
        ASSERT_TRUE(doc->FixedPitch);
    }
    // Client pixels of the middle of a cell (text column, window row).
    int X(int column) const { return LeftGutterWidth(doc) + LineNumberWidth(doc) + column * Cell() + Cell() / 2; }
    // Half a row is added so that the point lies well inside the row. With an offset of 0 and a
    // pitch of 20, row 2 gives 2 * 20 + 10 = 50, ten pixels from either neighbour.
    int Y(int row) const { return TextTopOffset(doc) + row * doc->RowPitch + doc->RowPitch / 2; }
    // The extra dot space belongs to each column, so leaving it out would shift X() further off
    // with every column.
    int Cell() const { return doc->CharWidth + doc->xDotSpace; }
    void Down(int column, int row, unsigned mods = plat::ModNone)
    {
        // The argument after the coordinates is the button: 1 here, 2 where the right button is
        // tested.
        plat::HeadlessButtonDown(window, X(column), Y(row), 1, mods);
        Pump();
    }
    void MoveTo(int column, int row, unsigned mods = plat::ModNone)
    {
        plat::HeadlessMouseMove(window, X(column), Y(row), mods);
        Pump();
    }
    void Up(int column, int row, unsigned mods = plat::ModNone)
    {
        plat::HeadlessButtonUp(window, X(column), Y(row), 1, mods);
        Pump();
    }
    // Press, a single move and release, with the same modifiers held throughout. The release comes
    // at the cell the move already reached, so the end of the drag is (c1, r1) in both events.
    void Drag(int c0, int r0, int c1, int r1, unsigned mods = plat::ModNone)
    {
        Down(c0, r0, mods);
        MoveTo(c1, r1, mods);
        Up(c1, r1, mods);
    }
    // Rebuilds the text from screen rows. Rows that end in a wrap are joined directly, other rows
    // get a line feed, so the result doesn't depend on where the window wraps. A file "ab\r\n" has
    // the rows "ab" and an empty one: "ab\n" is built and the last line feed is then dropped,
    // giving "ab".
    std::string Text()
    {
        std::string out;
        for (int32_t row = 0; row < doc->RowCount; row++) {
            RowInfo info;
            if (!GetRowInfo(doc, row, 1, &info, nullptr)) break;
            out.append(info.Text, size_t(info.Length));
            if (info.EndType != LINE_END_WRAPPED && row + 1 < doc->RowCount) out += "\n";
        }
        if (!out.empty() && out.back() == '\n') out.pop_back();  // the empty last line
        return out;
    }
    void Run(unsigned command)
    {
        ExecuteInput(window, command, INPUT_COMMAND);
        Pump();
    }
};

TEST_F(MouseTest, ClickPlacesTheCursorAndLeavesNoSelection)
{
    StartWith("abcdef\r\nghijkl\r\n");
    plat::HeadlessClick(window, X(3), Y(1));
    Pump();
    // Row 1, column 3 is the "j" of the second line; in this plain text a column and a byte offset
    // are the same number.
    EXPECT_EQ(doc->CursorRow, 1);
    EXPECT_EQ(doc->CursorByte, 3);
    EXPECT_EQ(doc->SelectState, 0);
    EXPECT_FALSE(IsMouseDragging());
    // Below the text: the click cancels nothing and moves nowhere.
    plat::HeadlessClick(window, X(1), Y(10));
    Pump();
    EXPECT_EQ(doc->CursorRow, 1);
}

TEST_F(MouseTest, DragSelectsCharactersAndAnArrowKeyEndsIt)
{
    StartWith("abcdef\r\nghijkl\r\n");
    Drag(1, 0, 4, 1);
    // In these tests SelectState is 0 without a selection, 1 for characters, 3 for a box and 5 for
    // whole lines.
    EXPECT_EQ(doc->SelectState, 1);
    // The anchor stays at the cell of the press while the cursor goes with the pointer.
    EXPECT_EQ(doc->SelectAnchor.Row, 0);
    EXPECT_EQ(doc->SelectAnchor.Byte, 1);
    EXPECT_EQ(doc->CursorRow, 1);
    EXPECT_EQ(doc->CursorByte, 4);
    plat::HeadlessKey(VK_RIGHT);
    Pump();
    EXPECT_EQ(doc->SelectState, 0);
}

TEST_F(MouseTest, ClickToLeftAndRightHalves)
{
    const struct {
        const char* mode;
        int offset;  // pixels into the cell
        int byte;
    } cases[] = {
        {"", 1, 2}, {"", -1, 2},  // ClickXToLeft on: the character's start
        {"ClickXToLeft=FALSE\r\n", -1, 3},  // the right half: after it
        {"ClickXToLeft=FALSE\r\n", 1, 2},
    };
    for (const auto& c : cases) {
        StartWith("abcdef\r\n", c.mode);
        // A positive offset counts from the left edge of column 2, a negative one from its right
        // edge. With a cell of 8 pixels, 1 gives 16 + 1 and -1 gives 16 + 7, the last pixel of the
        // cell.
        int x = LeftGutterWidth(doc) + LineNumberWidth(doc) + 2 * Cell() + (c.offset > 0 ? c.offset : Cell() + c.offset);
        plat::HeadlessClick(window, x, Y(0));
        Pump();
        EXPECT_EQ(doc->CursorByte, c.byte) << c.mode << c.offset;
        // The editor must end here, because the next case starts it again with other settings.
        Shutdown();
    }
}

TEST_F(MouseTest, ShiftClickExtendsFromTheCursorAndCtrlMakesABox)
{
    StartWith("abcdef\r\nghijkl\r\nmnopqr\r\n");
    plat::HeadlessClick(window, X(2), Y(0));
    Pump();
    plat::HeadlessClick(window, X(4), Y(2), 1, plat::ModShift);
    Pump();
    EXPECT_EQ(doc->SelectState, 1);
    EXPECT_EQ(doc->SelectAnchor.Row, 0);
    EXPECT_EQ(doc->SelectAnchor.Byte, 2);
    EXPECT_EQ(doc->CursorRow, 2);
    EXPECT_EQ(doc->CursorByte, 4);
    // Drops the first selection, so that the box below is measured from the new click alone.
    CancelSelection(doc);
    plat::HeadlessClick(window, X(1), Y(0));
    Pump();
    plat::HeadlessClick(window, X(3), Y(1), 1, plat::ModShift | plat::ModCtrl);
    Pump();
    EXPECT_EQ(doc->SelectState, 3);
    EXPECT_EQ(doc->BoxMode, 1);
}

TEST_F(MouseTest, MarginClicksAndDragsSelectWholeLines)
{
    StartWith("one\r\ntwo\r\nthree\r\nfour\r\n", "PrintNumber=4\r\n");
    ASSERT_GT(LineNumberWidth(doc), 0);
    // A point in the middle of the line number column. The column exists only because PrintNumber
    // is set, which the assertion above makes sure of.
    int margin = LeftGutterWidth(doc) + LineNumberWidth(doc) / 2;
    // A click: the line under it.
    plat::HeadlessClick(window, margin, Y(1));
    Pump();
    ASSERT_EQ(doc->SelectState, 5);
    // Dragging down takes the line under the pointer; the start stays in.
    plat::HeadlessAdvance(1000);  // no double click
    // Raw events instead of Drag(), since the x is a pixel of the margin and not the middle of a
    // text cell.
    plat::HeadlessButtonDown(window, margin, Y(1));
    plat::HeadlessMouseMove(window, margin, Y(2));
    plat::HeadlessButtonUp(window, margin, Y(2));
    Pump();
    EXPECT_EQ(doc->SelectState, 5);
    // The anchor may lie before or after the cursor, depending on the direction of the drag, so
    // the rows are put in order before they are compared.
    int32_t lo = doc->SelectAnchor.Row < doc->CursorRow ? doc->SelectAnchor.Row : doc->CursorRow;
    int32_t hi = doc->SelectAnchor.Row < doc->CursorRow ? doc->CursorRow : doc->SelectAnchor.Row;
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, 3) << "rows 1 and 2, up to the start of row 3";
    CancelSelection(doc);
    // Dragging up from row 2 to row 0 keeps row 2.
    plat::HeadlessAdvance(1000);
    plat::HeadlessButtonDown(window, margin, Y(2));
    plat::HeadlessMouseMove(window, margin, Y(0));
    plat::HeadlessButtonUp(window, margin, Y(0));
    Pump();
    lo = doc->SelectAnchor.Row < doc->CursorRow ? doc->SelectAnchor.Row : doc->CursorRow;
    hi = doc->SelectAnchor.Row < doc->CursorRow ? doc->CursorRow : doc->SelectAnchor.Row;
    EXPECT_EQ(lo, 0);
    // Upwards from row 2 to row 0 the selection covers rows 0, 1 and 2. Its far end is the start
    // of row 3, so the row of the press is still included.
    EXPECT_EQ(hi, 3);
    // A double click on the margin selects the whole logical line.
    CancelSelection(doc);
    plat::HeadlessAdvance(1000);
    plat::HeadlessDoubleClick(window, margin, Y(3));
    Pump();
    EXPECT_EQ(doc->SelectState, 5);
    EXPECT_EQ(doc->SelectAnchor.Row, 3);
    // The end of the last text line is the start of the empty row 4 behind it.
    EXPECT_EQ(doc->CursorRow, 4);
}

TEST_F(MouseTest, DoubleClickSelectsTheWord)
{
    StartWith("hello world\r\n");
    // Column 7 is the "o" of "world", so the word has to be extended to the left as well as to the
    // right.
    plat::HeadlessDoubleClick(window, X(7), Y(0));
    Pump();
    ASSERT_EQ(doc->SelectState, 1);
    char text[64];
    ASSERT_GT(GetSelectedLineText(doc, text, sizeof text, 0), 0);
    EXPECT_STREQ(text, "world");
}

TEST_F(MouseTest, AutoScrollSpeedsGrowWithTime)
{
    std::string text;
    for (int i = 0; i < 400; i++) text += "line " + std::to_string(i) + "\r\n";
    StartWith(text, "ASMode=1\r\n");
    // The button stays down until the end of the test; scrolling by time goes on only as part of
    // this drag.
    Down(0, 0);
    // Two rows below the last one in the window, so the pointer is past the bottom edge and stays
    // there while only the clock moves.
    int below = doc->ScreenHeight + 2;
    plat::HeadlessMouseMove(window, X(0), Y(below));
    Pump();
    // Speed 1 for 4 s: at most one row per 50 ms step.
    int32_t top = doc->TopRow;
    // Ten steps of 50 ms with at most one row each make 10 rows; the upper limit of 11 leaves room
    // for one more.
    for (int i = 0; i < 10; i++) {
        plat::HeadlessAdvance(50);
        Pump();
    }
    int32_t slow = doc->TopRow - top;
    EXPECT_GE(slow, 5);
    EXPECT_LE(slow, 11);
    // The drag has lasted 0.5 s by now, so this jump takes it to 4.5 s, past the 4 s limit of the
    // first speed.
    plat::HeadlessAdvance(4000);
    Pump();
    // Read again after the jump, so that rows scrolled during the 4 s don't count towards the ten
    // steps measured next.
    top = doc->TopRow;
    for (int i = 0; i < 10; i++) {
        plat::HeadlessAdvance(50);
        Pump();
    }
    int32_t medium = doc->TopRow - top;
    EXPECT_GT(medium, slow);
    // Two rows for each of the ten steps are 20, with two more as tolerance.
    EXPECT_LE(medium, 22);
    // From 5 s to 9 s, past the last limit; a single 50 ms step must now move half a window.
    plat::HeadlessAdvance(4000);
    Pump();
    top = doc->TopRow;
    plat::HeadlessAdvance(50);
    Pump();
    EXPECT_GE(doc->TopRow - top, doc->ScreenHeight / 2) << "half a window after 8 s";
    Up(0, below);
    EXPECT_FALSE(IsMouseDragging());
}

TEST_F(MouseTest, TickModeWaitsOutTheGapWithoutSpinning)
{
    std::string text;
    for (int i = 0; i < 400; i++) text += "line " + std::to_string(i) + "\r\n";
    StartWith(text, "ASMode=0\r\n");
    Down(0, 0);
    plat::HeadlessMouseMove(window, X(0), Y(doc->ScreenHeight + 2));
    // Without the clock moving, the queue drains: no tick chases itself.
    MSG msg;
    int handled = 0;
    // The messages are taken by hand instead of with Pump() so that they can be counted. The cap
    // of 1000 turns a message that keeps posting itself into a failed check instead of an endless
    // loop.
    while (handled < 1000 && PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
        HandleLoopMessage(&msg);
        handled++;
    }
    EXPECT_LT(handled, 50);
    int32_t top = doc->TopRow;
    // Now the clock does move: 500 ms in ten steps must scroll about one row for each step, at
    // least 5 and at most 11.
    for (int i = 0; i < 10; i++) {
        plat::HeadlessAdvance(50);
        Pump();
    }
    EXPECT_GE(doc->TopRow - top, 5);
    EXPECT_LE(doc->TopRow - top, 11) << "never two steps for one tick";
    Up(0, doc->ScreenHeight + 2);
}

// One drop: the cells of the first drag that selects, the cell where the text is let go, and the
// text afterwards. Positions are column first, then row. The result is written as Text() returns
// it, with line feeds between lines and none at the end.
struct DropCase {
    const char* name;
    const char* text;
    int selectFrom[2], selectTo[2];  // column, row
    int dropAt[2];
    unsigned mods;
    const char* result;
};

class MouseDropTest : public MouseTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(MouseDropTest, DropsAreOneChangeAndOneUndoStep)
{
    const DropCase& c = GetParam();
    StartWith(c.text);
    std::string before = Text();
    Drag(c.selectFrom[0], c.selectFrom[1], c.selectTo[0], c.selectTo[1]);
    ASSERT_EQ(doc->SelectState, 1);
    // Taken after the selecting drag, so only the drop itself is counted.
    int16_t changes = doc->ChangeCount;
    // Starts one column to the right of the selection's start, which is inside the selected text
    // in all the cases, so the press picks up the text instead of starting a new selection.
    Drag(c.selectFrom[0] + 1, c.selectFrom[1], c.dropAt[0], c.dropAt[1], c.mods);
    EXPECT_EQ(Text(), c.result) << c.name;
    EXPECT_EQ(TextDragState, 0);
    // The difference is cut back to 16 bits so that a counter that wraps still compares: from
    // 32767 to -32768 is -65535, which becomes 1.
    EXPECT_LE(int16_t(doc->ChangeCount - changes), 1) << c.name;
    // A drop inside the selection leaves the text as it was. There is no change to take back then,
    // and an undo would have nothing of this drop to act on.
    if (before != c.result) {
        EXPECT_EQ(doc->SelectState, 1) << "the dropped text is selected";
        Run(IDM_Undo);
        EXPECT_EQ(Text(), before) << c.name << ": one undo takes the whole drop back";
    }
}

// The drop position counts in the text before the cut. In the first case "bc" is taken from
// "abcdefgh" and let go before "g", which was column 6, giving "adef" + "bc" + "gh". Across lines,
// cutting "bc", a line end and "de" joins the rest to "af", and the piece goes between "g" and
// "hi".
INSTANTIATE_TEST_SUITE_P(
    Drops, MouseDropTest,
    ::testing::Values(DropCase{"move after, same line", "abcdefgh\r\n", {1, 0}, {3, 0}, {6, 0}, 0, "adefbcgh"},
                      DropCase{"move before, same line", "abcdefgh\r\n", {4, 0}, {6, 0}, {1, 0}, 0, "aefbcdgh"},
                      DropCase{"copy after, same line", "abcdefgh\r\n", {1, 0}, {3, 0}, {6, 0}, plat::ModCtrl,
                               "abcdefbcgh"},
                      DropCase{"inside: nothing", "abcdefgh\r\n", {1, 0}, {5, 0}, {3, 0}, 0, "abcdefgh"},
                      DropCase{"move across lines", "abc\r\ndef\r\nghi\r\n", {1, 0}, {2, 1}, {1, 2}, 0,
                               "af\ngbc\ndehi"},
                      DropCase{"copy before, across lines", "abc\r\ndef\r\nghi\r\n", {1, 1}, {1, 2}, {0, 0},
                               plat::ModCtrl, "ef\ngabc\ndef\nghi"}),
    [](const ::testing::TestParamInfo<DropCase>& info) {
        std::string n;
        // Test names may hold only letters, digits and underscores, so "inside: nothing" becomes
        // "inside__nothing". The cast is needed because isalnum takes no negative values.
        for (const char* p = info.param.name; *p; p++) n += std::isalnum(uint8_t(*p)) ? *p : '_';
        return n;
    });

TEST_F(MouseTest, AMoveWhoseCutIsRefusedPastesNothing)
{
    // Cutting from inside a line into a long next one would join more than
    // a line holds: the cut is refused, so the drop must paste nothing.
    // (Lines are read in pieces of at most 2,000 bytes.)
    StartWith(std::string(100, 'a') + "\r\n" + std::string(2000, 'b') + "\r\n");
    int32_t second = 0;
    for (RowInfo info; GetRowInfo(doc, second, 1, &info, nullptr) && info.LineNumber == 0;) second++;
    ASSERT_GE(second, 2) << "the first line wraps";
    std::string before = Text();
    // From column 2 of the first line's last row into the second line, so that the cut would have
    // to join the two.
    Drag(2, int(second - 1), 5, int(second));
    ASSERT_EQ(doc->SelectState, 1);
    int16_t changes = doc->ChangeCount;
    // Lets the double click time pass, so the next press counts as a single click in the
    // selection.
    plat::HeadlessAdvance(1000);
    // The refusal shows a message box, and the queued events go on only once it is answered.
    answer = [](const std::string&) { plat::HeadlessKey(VK_RETURN); };
    Drag(3, int(second - 1), 5, int(second + 2));
    EXPECT_FALSE(captions.empty()) << "the cut said why it was refused";
    EXPECT_EQ(Text(), before) << "nothing duplicated";
    EXPECT_EQ(doc->ChangeCount, changes);
    EXPECT_EQ(TextDragState, 0);
    EXPECT_FALSE(IsMouseDragging());
}

TEST_F(MouseTest, RightButtonAndKeysSwitchOrCancelATextDrag)
{
    StartWith("abcdefgh\r\n");
    Drag(1, 0, 3, 0);
    Down(2, 0);
    // The press inside the selection is enough: state 1, a move, is set before the pointer has
    // moved.
    ASSERT_EQ(TextDragState, 1);
    // The window status line names the drag.
    auto statusLine = [&] {
        char line[256] = "";
        BuildStatusLine(doc, line);
        return std::string(line);
    };
    std::string shown = statusLine();
    EXPECT_TRUE(shown.find("移動中") != std::string::npos || shown.find("Move") != std::string::npos) << shown;
    // The selection keeps its end for the painter while the caret follows.
    MoveTo(6, 0);
    // Start values that can't pass the checks below, so a call that fills in nothing is noticed.
    int32_t endRow = -1;
    int16_t endColumn = -1, endCaret = -1;
    EXPECT_EQ(GetTextDragSelectionEnd(doc, &endRow, &endColumn, &endCaret), 1);
    EXPECT_EQ(endRow, 0);
    EXPECT_EQ(endColumn, 3);
    EXPECT_EQ(doc->CursorByte, 6);
    // The left button is still down, so this is a second button pressed in the middle of the drag.
    plat::HeadlessButtonDown(window, X(6), Y(0), 2);
    plat::HeadlessButtonUp(window, X(6), Y(0), 2);
    Pump();
    EXPECT_EQ(TextDragState, 2) << "DragRightButton 2 switches";
    shown = statusLine();
    EXPECT_TRUE(shown.find("ｺﾋﾟｰ中") != std::string::npos || shown.find("Copy") != std::string::npos) << shown;
    // The M key goes back from copying to moving.
    plat::HeadlessKey('M');
    Pump();
    EXPECT_EQ(TextDragState, 1);
    plat::HeadlessKey(VK_ESCAPE);
    Pump();
    EXPECT_EQ(TextDragState, 0);
    EXPECT_FALSE(IsMouseDragging());
    // The button is let go only after Esc has ended the drag; this late release must not drop
    // anything.
    Up(6, 0);
    EXPECT_EQ(Text(), "abcdefgh");
    EXPECT_EQ(doc->SelectState, 1) << "the selection as it was";
    EXPECT_EQ(doc->SelectAnchor.Byte, 1);
}

TEST_F(MouseTest, ReadOnlyDocumentsStartNoTextDrag)
{
    StartWith("abcdefgh\r\n");
    Drag(1, 0, 3, 0);
    // Set after the selection is made, so only the press inside the selection meets a read-only
    // document.
    doc->ReadOnly = 1;
    Down(2, 0);
    EXPECT_EQ(TextDragState, 0);
    Up(2, 0);
    EXPECT_EQ(doc->SelectState, 0) << "a new click, no selection";
}

TEST_F(MouseTest, DragsShowTheProgramsOwnCursors)
{
    StartWith("abcdef\r\nghijkl\r\n", "PrintNumber=4\r\n");
    HCURSOR arrow = LoadCursor(0, IDC_ARROW);
    HCURSOR box = LoadCursor(hInstance, MAKEINTRESOURCE(CURSOR_BOX));
    HCURSOR margin = LoadCursor(hInstance, MAKEINTRESOURCE(CURSOR_MARGIN));
    ASSERT_NE(box, 0);
    // The handles must differ, or the checks of GetCursor() below would pass with the wrong shape.
    EXPECT_NE(box, arrow);
    EXPECT_NE(margin, box);
    // Ctrl with the press alone begins the box, before any movement.
    Down(1, 0, plat::ModCtrl);
    EXPECT_EQ(doc->SelectState, 3);
    EXPECT_EQ(GetCursor(), box);
    Up(3, 1, plat::ModCtrl);
    plat::HeadlessAdvance(1000);
    plat::HeadlessButtonDown(window, LeftGutterWidth(doc) + LineNumberWidth(doc) / 2, Y(0));
    Pump();
    EXPECT_EQ(GetCursor(), margin);
    plat::HeadlessButtonUp(window, LeftGutterWidth(doc) + LineNumberWidth(doc) / 2, Y(0));
    Pump();
}

TEST_F(MouseTest, TypingHidesThePointerUntilTheMouseMovesAway)
{
    StartWith("abc\r\n");
    // Brings the pointer to a known place, from which the later movements of 2 and 10 pixels are
    // measured.
    plat::HeadlessMouseMove(window, X(1), Y(0));
    Pump();
    Type("x");
    EXPECT_EQ(IsMousePointerShown(), 0);
    plat::HeadlessMouseMove(window, X(1) + 2, Y(0));
    Pump();
    EXPECT_EQ(IsMousePointerShown(), 0) << "fewer than 4 pixels";
    plat::HeadlessMouseMove(window, X(1) + 10, Y(0));
    Pump();
    EXPECT_EQ(IsMousePointerShown(), 1);
}

}  // namespace
