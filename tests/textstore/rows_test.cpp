// Row descriptors, conversions between rows and lines, and line iterators
// across block boundaries.
#include "editfixture.h"

#include <cstdio>

#include "textstore/errorlog.h"

using RowsTest = EditTest;

TEST_F(RowsTest, DescriptorsOfWrappedLines)
{
    // Width 20: the second line wraps into three rows.
    Document* d = Build({"short", std::string(50, 'x'), "end"}, 20);
    EXPECT_EQ(d->RowCount, 5);
    RowInfo ri[6];
    ASSERT_EQ(GetRowInfo(d, 1, 6, ri, nullptr), 1);
    struct Expect {
        int line, length, rowInLine, endType;
    } expect[] = {{1, 20, 0, LINE_END_WRAPPED}, {1, 20, 1, LINE_END_WRAPPED}, {1, 10, 2, LINE_END_CRLF},
                  {2, 3, 0, LINE_END_CRLF}};
    for (int i = 0; i < 4; i++) {
        ASSERT_NE(ri[i].Text, nullptr) << i;
        EXPECT_EQ(ri[i].LineNumber, expect[i].line) << i;
        EXPECT_EQ(ri[i].Length, expect[i].length) << i;
        EXPECT_EQ(ri[i].RowInLine, expect[i].rowInLine) << i;
        EXPECT_EQ(ri[i].EndType, expect[i].endType) << i;
        EXPECT_EQ(ri[i].Row, 1 + i) << i;
    }
    EXPECT_EQ(ri[4].Text, nullptr);  // asked for 6, 4 exist
    EXPECT_EQ(ri[5].Text, nullptr);
    EXPECT_EQ(RowToLine(d, 3), 1);
    EXPECT_EQ(LineStartRow(d, 3), 1);
    EXPECT_EQ(LineToRow(d, 2), 4);
}

TEST_F(RowsTest, MissingRowsAndTheLineAfterTheEnd)
{
    Document* d = Build({"a", "b", "c"});
    RowInfo ri;
    EXPECT_EQ(GetRowInfo(d, 3, 1, &ri, nullptr), 0);   // just after the end: quiet
    EXPECT_EQ(GetRowInfo(d, 5, 1, &ri, nullptr), 0);   // further: logged
    EXPECT_EQ(GetRowInfo(d, -1, 1, &ri, nullptr), 0);
    EXPECT_EQ(EnsureRowLoaded(d, int32_t(MAX_ROW_NUMBER) + 1), 0);
    EXPECT_EQ(LineToRow(d, 3), 3);  // the position after the last line
    EXPECT_EQ(LineToRow(d, 4), -1);
    EXPECT_EQ(RowToLine(d, 3), -1);
}

TEST_F(RowsTest, LineToRowEndsWhenReadingOnMakesNoProgress)
{
    // A partly loaded document whose loader cannot go on (a swap problem is
    // pending): the answer is "no such line", not an endless loop.
    Document* d = Build({"a", "b"});
    d->FullyLoaded = 0;
    SwapErrorPending = 1;
    EXPECT_EQ(LineToRow(d, 10), -1);
    EXPECT_EQ(RowToLine(d, 10), -1);
    SwapErrorPending = 0;
    EXPECT_EQ(LineToRow(d, 10), -1);  // no loader that adds rows either
    EXPECT_EQ(LineToRow(d, 1), 1);
}

TEST_F(RowsTest, IteratorsCrossBlocks)
{
    std::vector<std::string> lines;
    for (int i = 0; i < 30; i++) lines.push_back(std::to_string(i) + std::string(1000, 'a' + i % 26));
    Document* d = Build(lines);
    ASSERT_GT(d->BlockCount, 3);
    EXPECT_EQ(CheckDocument(d, 1), 1);
    LineIter it;
    int n = 0;
    for (LineRecord* r = LineIterBegin(d, 0, &it); r; r = LineIterNext(&it), n++)
        EXPECT_EQ(std::string(LineText(r), LineLength(r)), lines[size_t(n)]);
    EXPECT_EQ(n, 30);
    n = 29;
    for (LineRecord* r = LineIterBeginBack(d, 29, &it); r; r = LineIterPrev(&it), n--)
        EXPECT_EQ(std::string(LineText(r), LineLength(r)), lines[size_t(n)]);
    EXPECT_EQ(n, -1);
    EXPECT_EQ(LineIterBegin(d, 30, &it), nullptr);
}

// The lookups start from the block found last: after edits, rewraps and
// lines added or removed before it, every answer is the one a walk from
// the table's start gives.
TEST_F(RowsTest, LookupsFarDownStayRightAfterEditsNearTheTop)
{
    std::vector<std::string> lines;
    for (int i = 0; i < 400; i++) lines.push_back(std::to_string(i) + std::string(size_t(100 + i % 90), 'a' + i % 26));
    Document* d = Build(lines, 40);
    ASSERT_GT(d->BlockCount, 5);
    auto check = [&](const char* step) {
        for (int32_t line = 399; line >= 0; line -= 7) {
            int32_t cached = LineToRow(d, line);
            int32_t rowCached = cached, firstLine = 0, firstRow = 0;
            BlockEntry* e = FindBlockByRow(d, &rowCached, &firstLine, &firstRow);
            ForgetBlockLookups();
            int32_t fresh = LineToRow(d, line);
            EXPECT_EQ(cached, fresh) << step << " line " << line;
            int32_t rowFresh = fresh, freshLine = 0, freshRow = 0;
            ForgetBlockLookups();
            EXPECT_EQ(FindBlockByRow(d, &rowFresh, &freshLine, &freshRow), e) << step;
            EXPECT_EQ(rowCached, rowFresh) << step;
            EXPECT_EQ(firstLine, freshLine) << step;
            EXPECT_EQ(RowToLine(d, cached), line) << step;
        }
    };
    check("built");
    LineToRow(d, 399);
    std::string wide(120, 'w');
    ASSERT_EQ(ReplaceInLine(d, 0, 0, 0, wide.data(), int(wide.size()), 0), 1);  // row 0 wraps into more rows
    check("wider first line");
    LineToRow(d, 399);
    ASSERT_EQ(InsertLine(d, 1, "new", 3, LINE_END_CRLF), 1);
    check("line added");
    LineToRow(d, 399);
    ASSERT_EQ(RemoveLine(d, 2), 1);
    check("line removed");
    LineToRow(d, 399);
    d->Width = 20;
    RewrapDocument(d);
    check("rewrapped");
    EXPECT_EQ(CheckDocument(d, 1), 1);
}

// A walk whose block is pushed out of the pool between two steps, its slot
// then taken by another block, still reads its own lines.
TEST_F(RowsTest, IteratorFollowsItsBlockWhenItIsPushedOut)
{
    std::vector<std::string> lines;
    for (int i = 0; i < 60; i++) lines.push_back(std::to_string(i) + std::string(1500, 'a' + i % 26));
    Document* d = Build(lines);
    ASSERT_GT(d->BlockCount, GetTextPool().SlotCount);
    LineIter it;
    int n = 0;
    for (LineRecord* r = LineIterBegin(d, 0, &it); r; r = LineIterNext(&it), n++) {
        ASSERT_EQ(std::string(LineText(r), LineLength(r)), lines[size_t(n)]) << n;
        // Every other block touched in turn pushes the walk's block out; the
        // one now in its slot is touched last, so it comes back elsewhere.
        ASSERT_FALSE(EntrySwapped(*it.Entry));
        int slot = EntryNumber(*it.Entry);
        for (int k = 0; k < d->BlockCount; k++)
            if (&d->BlockTable[k] != it.Entry) ASSERT_NE(TouchBlock(d, &d->BlockTable[k]), nullptr);
        ASSERT_TRUE(EntrySwapped(*it.Entry));
        for (int k = 0; k < d->BlockCount; k++)
            if (!EntrySwapped(d->BlockTable[k]) && EntryNumber(d->BlockTable[k]) == slot)
                TouchBlock(d, &d->BlockTable[k]);
    }
    EXPECT_EQ(n, 60);
}
