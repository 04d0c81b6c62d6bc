// Caret, scroll bars and redraw requests on a document window of the
// headless backend.
#include <gtest/gtest.h>

#include "editingfixture.h"
#include "editing/insert.h"
#include "editing/view.h"
#include "textstore/winutil.h"

namespace {

using CaretTest = EditingTest;

// The pixel band [top, bottom) waiting to be painted; empty when none.
std::pair<int, int> Invalid(HWND w)
{
    RECT rc{};
    if (!GetUpdateRect(w, &rc, FALSE)) return {0, 0};
    return {int(rc.top), int(rc.bottom)};
}

std::vector<std::string> Numbered(int n)
{
    std::vector<std::string> lines;
    for (int i = 0; i < n; i++) lines.push_back("line " + std::to_string(i));
    return lines;
}

TEST_F(CaretTest, WindowLayoutAndColumnArithmetic)
{
    Show({"ab\tc"});
    RECT rc;
    GetClientRect(window, &rc);
    int h = int(rc.bottom) - TextTopOffset(doc);
    EXPECT_EQ(doc->ScreenHeight, h / 16);
    EXPECT_EQ(doc->ScreenRowsPartial, (h + 15) / 16);
    EXPECT_EQ(doc->ScreenWidth, (int(rc.right) - LeftGutterWidth(doc)) / 8);

    Document* d = Build({"abcdef\tx"});
    RowInfo ri = Row(d, 0);
    d->CursorColumn = 7;  // inside the tab at column 6
    EXPECT_EQ(ByteIndexForColumn(d, &ri), 6);
    d->CursorByte = 7;
    EXPECT_EQ(CursorByteToColumn(d, &ri), 8);

    EXPECT_EQ(LineSpacingPixels(9, 16), 8);
    EXPECT_EQ(LineSpacingPixels(3, 16), 3);
    EXPECT_EQ(LineSpacingPixels(10, 16), 0);
}

TEST_F(CaretTest, OnAWrappedRowEndingInADoubleByteCharacterTheCursorStaysOnIt)
{
    Document* d = Build({"abcdefghあxyz"}, 10);
    RowInfo ri = Row(d, 0);
    ASSERT_EQ(ri.EndType, LINE_END_WRAPPED);
    ASSERT_EQ(ri.Length, 10);
    for (int column : {8, 9, 12}) {
        d->CursorColumn = int16_t(column);
        EXPECT_EQ(ByteIndexForColumn(d, &ri), 8) << column;
    }
}

TEST_F(CaretTest, TheCaretFollowsInsertion)
{
    Show({"abc", "def"});
    doc->CursorRow = 1;
    doc->CursorByte = 1;
    Type("xy");
    int left = LeftGutterWidth(doc) + LineNumberWidth(doc);
    EXPECT_EQ(doc->CursorColumn, 3);
    EXPECT_EQ(doc->CaretX, left + 3 * 8);
    EXPECT_EQ(doc->CaretY, TextTopOffset(doc) + 16 + 8);  // insert mode: the lower half
    HWND owner = 0;
    RECT caret{};
    int hide = 0;
    bool drawn = false;
    ASSERT_TRUE(plat::HeadlessCaret(&owner, &caret, &hide, &drawn));
    EXPECT_EQ(owner, window);
    EXPECT_EQ(caret.left, left + 3 * 8);
    EXPECT_EQ(caret.top, TextTopOffset(doc) + 16 + 8);
}

TEST_F(CaretTest, TypedTextInvalidatesTheCursorLineAndARowChangeEverythingBelow)
{
    Show({"abc", "def", "ghi"}, 10);
    UpdateWindow(window);
    ValidateRect(window, nullptr);
    doc->CursorRow = 1;
    doc->CursorByte = 3;
    doc->DeferPaint = 1;  // keep the band for the test to read
    ASSERT_EQ(InsertChar(doc, 'x'), 1);
    int top = TextTopOffset(doc);
    EXPECT_EQ(Invalid(window), std::make_pair(top, top + 2 * 16));  // the line and the row above it
    ValidateRect(window, nullptr);

    doc->CursorByte = 4;
    InsertTextAtCursor(doc, "123456789", 9, true);  // the line now wraps to two rows
    EXPECT_EQ(doc->RowCount, 4);
    RECT rc;
    GetClientRect(window, &rc);
    EXPECT_EQ(Invalid(window), std::make_pair(top, int(rc.bottom)));
}

TEST_F(CaretTest, KeepingTheCursorInViewAndTheRowThumb)
{
    Show(Numbered(200));
    doc->PrintVScroll = 1;
    ResetScrollRanges(doc);
    doc->CursorRow = 100;
    ExecuteInput(window, 0, INPUT_SELECT_AND_CLAMP);
    int rows = doc->ScreenHeight;
    EXPECT_EQ(doc->TopRow, 100 - (rows - 1));  // the cursor is the last whole row
    UpdateCaret(doc, nullptr);
    EXPECT_EQ(GetScrollPos(window, SB_VERT), (100 - (rows - 1)) * 1000 / (200 - rows));
    doc->CursorRow = 10;
    KeepCursorInView(doc);
    EXPECT_EQ(doc->TopRow, 10);

    // Scroll-follow off: the view stays.
    doc->CursorRow = 150;
    ClampViewPositions(doc);
    EXPECT_EQ(doc->TopRow, 10);
}

TEST_F(CaretTest, AShortDocumentKeepsTheThumbAtZero)
{
    Show(Numbered(10));
    doc->PrintVScroll = 1;
    ResetScrollRanges(doc);
    UpdateScrollPositions(doc);
    EXPECT_EQ(GetScrollPos(window, SB_VERT), 0);
    DocumentVScroll(doc, SB_THUMBTRACK, 500);
    EXPECT_EQ(doc->TopRow, 0);
}

TEST_F(CaretTest, RowsRemovedBelowTheCursorClampIt)
{
    Show(Numbered(5));
    doc->CursorRow = 4;
    doc->TopRow = 4;
    RemoveLine(doc, 4);
    RemoveLine(doc, 3);
    ClampCursorToDocument(doc);
    EXPECT_EQ(doc->CursorRow, 2);
    EXPECT_EQ(doc->TopRow, 2);
}

// A partly loaded document with nothing counted as loaded is estimated by
// its rows instead of dividing by zero.
TEST_F(CaretTest, APartlyLoadedDocumentWithoutLoadedBytesGivesItsRows)
{
    Show(Numbered(30));
    doc->FullyLoaded = 0;
    doc->LoadedBytes = 0;
    doc->FileSize = 100000;
    doc->PrintVScroll = 1;
    EXPECT_EQ(EstimateRowCount(doc), 30);
    UpdateScrollPositions(doc);  // must not divide by zero
    doc->LoadedBytes = 1000;
    doc->ReadPosition = 1000;
    doc->FileSize = 4000;
    EXPECT_EQ(EstimateRowCount(doc), 120);
}

// A window shorter than a row has no whole row: commands do not run in it,
// but it still counts one partly visible row.
TEST_F(CaretTest, AWindowShorterThanARowHasNoWholeRow)
{
    Show({"ab"});
    RECT rc;
    GetClientRect(window, &rc);
    RECT wr;
    GetWindowRect(window, &wr);
    MoveWindow(window, 0, 0, int(wr.right - wr.left), int(wr.bottom - wr.top - rc.bottom + 10), TRUE);
    LayoutDocumentWindow(doc);
    EXPECT_EQ(doc->ScreenHeight, 0);
    EXPECT_EQ(doc->ScreenRowsPartial, 1);
    EXPECT_EQ(Command(IDM_ModeInsert), 0);
    EXPECT_EQ(doc->OverWriteMode, 0);
}

}  // namespace

namespace {

TEST_F(CaretTest, ABoxSelectionWhoseWidthChangedRepaintsItsBand)
{
    Show(Numbered(40));
    Document before = *doc;
    doc->SelectState = 3;
    doc->SelectAnchor.Row = 5;
    doc->CursorRow = 8;
    doc->CursorColumn = 4;
    before.CursorColumn = 2;
    UpdateWindow(window);
    ValidateRect(window, nullptr);
    doc->DeferPaint = 0;
    RepaintSelectionChange(&before, doc);
    EXPECT_EQ(doc->DeferPaint, 1);
    int top = TextTopOffset(doc);
    EXPECT_EQ(Invalid(window), std::make_pair(top + 3 * 16, top + 11 * 16));

    // A stream selection extended by one row: the rows around the cursor.
    ValidateRect(window, nullptr);
    doc->SelectState = 1;
    doc->DeferPaint = 1;
    before.CursorRow = 7;
    RepaintSelectionChange(&before, doc);
    EXPECT_EQ(Invalid(window), std::make_pair(top + 7 * 16, top + 11 * 16));  // rows 7 to 10
    doc->SelectState = 0;
}

}  // namespace
