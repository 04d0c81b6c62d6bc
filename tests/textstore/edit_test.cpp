// Line edit primitives at block boundaries, with the block invariants
// checked after each edit.
#include "editfixture.h"

#include "textstore/wrap.h"

using EditPrimitives = EditTest;

// Edits small documents through the line primitives and compares the text, the counters and the
// block structure afterwards. The fixture's Build inserts the lines, then clears undo, the
// modified flag and the changed marks, so what a test sees comes from its own edits. Primitives
// take display rows, not line numbers; where lines wrap, the tests convert with LineToRow.
// CheckDocument verifies the blocks, which works because the fixture turns debug mode on.
TEST_F(EditPrimitives, ReplaceKeepsCountsAndRewraps)
{
    Document* d = Build({"hello", "world"}, 20);
    ASSERT_EQ(ReplaceInLine(d, 0, 5, 0, ", there", 7, -1), 1);
    ASSERT_EQ(ReplaceInLine(d, 1, 0, 5, std::string(30, 'w').c_str(), 30, -1), 1);
    EXPECT_EQ(Lines(d), (std::vector<std::string>{"hello, there", std::string(30, 'w')}));
    EXPECT_EQ(d->RowCount, 3);
    // 12 and 30 bytes of text plus a two-byte CR LF for each line; the 30 bytes wrap at width 20
    // into two rows, hence three rows in all.
    EXPECT_EQ(d->LoadedBytes, 12 + 30 + 4);
    EXPECT_TRUE(FlagsOf(d, 0) & LINE_CHANGED);
    EXPECT_EQ(d->Modified, 1);
    EXPECT_EQ(CheckDocument(d, 1), 1);

    // The same bytes over themselves change nothing at all.
    int16_t changes = d->ChangeCount;
    int16_t groups = d->UndoCount;
    // Cleared by hand, so that a flag set by the next call would show.
    d->Modified = 0;
    ASSERT_EQ(ReplaceInLine(d, 0, 0, 2, "he", 2, -1), 1);
    EXPECT_EQ(d->ChangeCount, changes);
    EXPECT_EQ(d->UndoCount, groups);
    EXPECT_EQ(d->Modified, 0);
    // A range past the line end is refused.
    EXPECT_EQ(ReplaceInLine(d, 0, 10, 5, "", 0, -1), 0);
}

TEST_F(EditPrimitives, LineLengthLimit)
{
    Document* d = Build({std::string(2046, 'a')});
    // The limit is 2048 bytes: 2046 and 3 more is refused with a message, 2046 and 2 more just
    // fits.
    EXPECT_EQ(ReplaceInLine(d, 0, 0, 0, "xyz", 3, -1), 0);
    ASSERT_EQ(answers.shown.size(), 1u);
    EXPECT_EQ(answers.shown[0].text, LINE_TOO_LONG_TEXT);
    EXPECT_NE(answers.shown[0].caption.find("編集"), std::string::npos);
    EXPECT_EQ(ReplaceInLine(d, 0, 0, 0, "xy", 2, -1), 1);
    EXPECT_EQ(LineLength(Row(d, 0).Line), 2048);
}

TEST_F(EditPrimitives, EditInAFullBlockSplitsItFirst)
{
    // 49 records of 163 bytes and one of 139 fill a block to 8,126 bytes.
    std::vector<std::string> lines;
    for (int i = 0; i < 49; i++) lines.push_back(std::string(157, char('A' + i % 26)));
    lines.push_back(std::string(133, 'z'));
    Document* d = Build(lines, 200);
    ASSERT_EQ(d->BlockCount, 1);
    // Guards the setup: the edit has to meet a block this full, or no split would be tested.
    ASSERT_EQ(TouchBlock(d, &d->BlockTable[0])->Used, 8126);
    ASSERT_EQ(ReplaceInLine(d, 49, 0, 0, std::string(30, 'z').c_str(), 30, -1), 1);
    EXPECT_EQ(d->BlockCount, 2);
    EXPECT_EQ(CheckDocument(d, 1), 1);
    lines[49] = std::string(30, 'z') + lines[49];
    EXPECT_TRUE(Lines(d) == lines);
}

TEST_F(EditPrimitives, SplitThatWouldMoveNothingMovesALine)
{
    // The line crossing the split point is the block's last: a split there
    // would move nothing and leave an empty block behind.
    Document* d = Build({std::string(2035, 'a'), std::string(2035, 'b'), std::string(2000, 'c')});
    ASSERT_EQ(d->BlockCount, 1);
    std::string big(2048, 'n');
    ASSERT_EQ(InsertLine(d, LineToRow(d, 1), big.data(), int(big.size()), LINE_END_CRLF), 1);
    EXPECT_EQ(CheckDocument(d, 1), 1);
    for (int i = 0; i < d->BlockCount; i++) EXPECT_GT(EntryLines(d->BlockTable[i]), 0) << i;
    EXPECT_LE(d->BlockCount, 3);
    std::vector<std::string> expect{std::string(2035, 'a'), big, std::string(2035, 'b'), std::string(2000, 'c')};
    EXPECT_TRUE(Lines(d) == expect);
}

TEST_F(EditPrimitives, RemovingTheOnlyLineOfABlockRemovesItsEntry)
{
    std::vector<std::string> lines(6, std::string(2000, 'q'));
    Document* d = Build(lines);
    ASSERT_GE(d->BlockCount, 2);
    int blocks = d->BlockCount;
    // Empty the last block line by line.
    int last = EntryLines(d->BlockTable[blocks - 1]);
    // The last row belongs to the last line, and any row of a line will do to remove it. RowCount
    // is read anew each time, since every removal takes away all the rows of a wrapped line.
    for (int i = 0; i < last; i++) ASSERT_EQ(RemoveLine(d, d->RowCount - 1), 1);
    EXPECT_EQ(d->BlockCount, blocks - 1);
    EXPECT_EQ(CheckDocument(d, 1), 1);
    EXPECT_EQ(int(Lines(d).size()), 6 - last);
}

TEST_F(EditPrimitives, SplitAndJoinLines)
{
    Document* d = Build({"abcdef", "tail"});
    d->CursorRow = 0;
    // Byte 6 is the end of abcdef, so the new second line is empty.
    d->CursorByte = 6;
    RowInfo ri = Row(d, 0);
    ASSERT_EQ(SplitLineAtCursor(d, &ri, LINE_END_LF), 1);
    EXPECT_EQ(Lines(d), (std::vector<std::string>{"abcdef", "", "tail"}));
    EXPECT_EQ(FlagsOf(d, 0) & LINE_END_MASK, LINE_END_LF);
    EXPECT_EQ(FlagsOf(d, 1) & LINE_END_MASK, LINE_END_CRLF);  // keeps the old line end

    d->CursorByte = 3;
    // The row information must be fetched again, as the first split changed the line it described.
    ri = Row(d, 0);
    int16_t changes = d->ChangeCount;
    ASSERT_EQ(SplitLineAtCursor(d, &ri, LINE_END_CRLF), 1);
    EXPECT_EQ(d->ChangeCount, changes + 1);  // one change for the whole split
    EXPECT_EQ(Lines(d), (std::vector<std::string>{"abc", "def", "", "tail"}));

    // At this point abc ends in CR LF and def in LF, so the joined line shows which end survives.
    RowInfo pair[2] = {Row(d, 0), Row(d, 1)};
    ASSERT_EQ(JoinWithNextLine(d, pair), 1);
    EXPECT_EQ(Lines(d), (std::vector<std::string>{"abcdef", "", "tail"}));
    EXPECT_EQ(FlagsOf(d, 0) & LINE_END_MASK, LINE_END_LF);  // the second line's end
    EXPECT_EQ(CheckDocument(d, 1), 1);
}

TEST_F(EditPrimitives, JoinPastTheLimitIsRefused)
{
    // Joined they would be 2100 bytes, over the limit of 2048; the refusal must leave both lines
    // as they were.
    Document* d = Build({std::string(1500, 'a'), std::string(600, 'b')});
    RowInfo pair[2] = {Row(d, 0), Row(d, 1)};
    EXPECT_EQ(JoinWithNextLine(d, pair), 0);
    ASSERT_EQ(answers.shown.size(), 1u);
    EXPECT_EQ(answers.shown[0].text, LINE_TOO_LONG_TEXT);
    EXPECT_EQ(Lines(d).size(), 2u);
}

TEST_F(EditPrimitives, MarkCountsAndLineEndBytes)
{
    Document* d = Build({"x"});
    LineRecord* r = Row(d, 0).Line;
    // Only a real change of the mark counts: setting it twice adds 1, two toggles add 2, and
    // clearing it adds 1, making 4.
    SetLineFlags(d, r, LINE_MARKED);
    SetLineFlags(d, r, LINE_MARKED);
    EXPECT_EQ(d->MarkChangeCount, 1);
    ToggleLineFlags(d, r, LINE_MARKED);
    ToggleLineFlags(d, r, LINE_MARKED);
    EXPECT_EQ(d->MarkChangeCount, 3);
    // The line end bits are passed along on purpose; clearing flags must not touch them.
    ClearLineFlags(d, r, LINE_MARKED | LINE_END_MASK);
    EXPECT_EQ(d->MarkChangeCount, 4);
    EXPECT_EQ(r->Flags & LINE_END_MASK, LINE_END_CRLF);

    // Here -1 stands for no line, so the first case is an added line and the third a removed one.
    // A missing end and a piece end both take no bytes.
    struct { int from, to, delta; } ends[] = {{-1, LINE_END_CRLF, 2}, {LINE_END_CRLF, LINE_END_LF, -1},
                                              {LINE_END_CR, -1, -1}, {LINE_END_NONE, LINE_END_PIECE, 0}};
    for (auto& e : ends) EXPECT_EQ(LineEndDelta(e.from, e.to), e.delta);
    // The literal is broken before b because \x41b would be read as one hex escape.
    EXPECT_EQ(StoredByteCount("a\xFF\x41" "b", 4), 3);
}

TEST_F(EditPrimitives, CompactionMergesHalfEmptyBlocks)
{
    std::vector<std::string> lines(12, std::string(1500, 'k'));
    Document* d = Build(lines);
    int blocks = d->BlockCount;
    ASSERT_GE(blocks, 3);
    // Shrink every line so that the blocks are mostly empty.
    for (int32_t line = 0; line < 12; line++) ASSERT_EQ(ReplaceInLine(d, LineToRow(d, line), 0, 1400, "", 0, -1), 1);
    CompactBlocks(d);
    EXPECT_LT(d->BlockCount, blocks);
    EXPECT_EQ(CheckDocument(d, 1), 1);
    // Twelve lines of 100 bytes are left; compaction may move records but not alter their text or
    // order.
    EXPECT_TRUE(Lines(d) == std::vector<std::string>(12, std::string(100, 'k')));
    int after = d->BlockCount;
    CompactBlocks(d);  // nothing changed since: nothing to do
    EXPECT_EQ(d->BlockCount, after);
}

TEST_F(EditPrimitives, InsertAboveTheOtherViewMovesIt)
{
    Document* d = Build({"1", "2", "3", "4", "5"});
    Document other{};
    // Both rows of the other view lie below the insertion at row 1, so each must move down by one
    // to stay on its line.
    other.TopRow = 2;
    other.CursorRow = 3;
    d->SecondView = &other;
    d->SecondWindow = HWND(77);
    d->CursorRow = 4;
    other.RowCount = 6;
    ASSERT_EQ(InsertLine(d, 1, "new", 3, LINE_END_CRLF), 1);
    EXPECT_EQ(other.TopRow, 3);
    EXPECT_EQ(other.CursorRow, 4);
    // The other view is a local variable while the document stays in the table, so the pointer
    // must not outlive the test.
    d->SecondView = nullptr;
    d->SecondWindow = 0;
}

TEST_F(EditPrimitives, LineDeleteBuffer)
{
    Document* buffer = OpenEmpty(LINE_DELETE_BUFFER_SLOT);
    // Build is not used for this slot, so the layout fields it would set are filled in here. The
    // one empty line without an end is the empty state of the buffer: reading the top then gives
    // 0.
    buffer->Width = 80;
    buffer->FixedPitch = 1;
    buffer->FullyLoaded = 1;
    ASSERT_EQ(InsertLine(buffer, 0, "", 0, LINE_END_NONE), 1);
    RowInfo ri;
    EXPECT_EQ(LineDeleteBufferTop(&ri), 0);
    ASSERT_EQ(LineDeleteBufferPush("gone", 4, LINE_END_PIECE), 1);
    ASSERT_EQ(LineDeleteBufferTop(&ri), 1);
    EXPECT_EQ(std::string(ri.Text, ri.Length), "gone");
    // A line pushed with a piece end comes back as a whole line with CR LF.
    EXPECT_EQ(ri.EndType, LINE_END_CRLF);
    EXPECT_EQ(LineDeleteBufferDrop(), 1);
    EXPECT_EQ(LineDeleteBufferDrop(), 0);
}

TEST_F(EditPrimitives, ReplaceWouldBreakLine)
{
    // The first line is four bytes: a at 0, the double-byte character at 1 and 2, b at 3. The
    // second has room for 8 more bytes, so an insertion of 8 passes and one of 9 breaks the limit.
    Document* d = Build({"a表b", std::string(2040, 'x')});
    struct {
        int32_t row;
        int offset, d, i, broken;
    } cases[] = {
        {0, 0, 1, 1, 0}, {0, 1, 2, 0, 0}, {0, 2, 1, 0, 1},  // offset inside 表
        {0, 1, 1, 0, 1},                                    // end inside 表
        {0, 3, 2, 0, 1},                                    // past the end
        {0, 0, -1, 0, 1}, {0, 0, 0, 2049, 1}, {1, 0, 0, 8, 0}, {1, 0, 0, 9, 1},
        {99, 0, 0, 0, 1},
    };
    // The text is passed empty even where the count is 2049, so the answer has to come from the
    // count alone.
    for (auto& c : cases)
        EXPECT_EQ(ReplaceWouldBreakLine(d, c.row, c.offset, c.d, "", c.i), c.broken)
            << c.row << " " << c.offset << " " << c.d << " " << c.i;
}

TEST_F(EditPrimitives, RewrapKeepsTheViewOnItsLines)
{
    std::vector<std::string> lines;
    for (int i = 0; i < 20; i++) lines.push_back(std::string(size_t(10 + i * 7), char('a' + i)));
    Document* d = Build(lines, 80);
    d->ScreenHeight = 20;  // the cursor line is in the window
    d->TopRow = LineToRow(d, 12);
    d->CursorRow = LineToRow(d, 15);
    // Must run before the width changes: the rows are turned into lines here, and after the
    // re-wrap the same row numbers would mean other lines.
    RememberViewLines(d);
    d->Width = 20;
    RewrapDocument(d);
    RestoreViewLines(d);
    EXPECT_EQ(CheckDocument(d, 1), 1);
    EXPECT_EQ(RowToLine(d, d->TopRow), 12);
    EXPECT_EQ(RowToLine(d, d->CursorRow), 15);
    int32_t rows = 0;
    // The rows so far are passed as the starting row of the next line, and the sum is checked
    // against the count kept by the document.
    for (const std::string& s : lines) rows += CountLineRows(d, s.data(), int(s.size()), rows);
    EXPECT_EQ(d->RowCount, rows);
}

TEST_F(EditPrimitives, SteppedWidthsRewrapTheRowsNearTheSteps)
{
    Document* d = Build(std::vector<std::string>(30, std::string(50, 's')), 60);
    EXPECT_EQ(d->RowCount, 30);
    d->Dangake = 1;
    // Setting the step alone re-wraps nothing. The edit below swaps one byte for a different one,
    // so the line stays 50 bytes long and any added row comes from wrapping it as 40 and 10.
    d->DangakeSteps[0] = {5, 40};
    // An edit near the steps re-wraps the first rows at 40 columns.
    ASSERT_EQ(ReplaceInLine(d, 0, 0, 1, "S", 1, -1), 1);
    EXPECT_EQ(CheckDocument(d, 1), 1);
    RowInfo ri = Row(d, 0);
    EXPECT_EQ(ri.Length, 40);
    EXPECT_GT(d->RowCount, 30);
}
