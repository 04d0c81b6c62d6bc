// Row descriptors, conversions between rows and lines, and line iterators
// across block boundaries.
#include "editfixture.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <ostream>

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

// Each line as a walk over the block table and the records finds it: its
// text, first row, rows and block.
struct WalkedLine {
    std::string Text;
    int32_t Row;
    int Rows;
    int Block;
    int InBlock;
};
static std::vector<WalkedLine> WalkLines(Document* d)
{
    std::vector<WalkedLine> out;
    int32_t row = 0;
    for (int i = 0; i < d->BlockCount; i++) {
        TextBlock* b = TouchBlock(d, &d->BlockTable[i]);
        if (!b) return out;
        unsigned off = 0;
        for (int n = 0; n < EntryLines(d->BlockTable[i]); n++) {
            LineRecord* r = BlockRecordAt(b, off);
            out.push_back({std::string(LineText(r), LineLength(r)), row, LineRows(r), i, n});
            row += LineRows(r);
            off += LINE_HEADER_SIZE + LineLength(r);
        }
    }
    return out;
}

// One look-up of a line (the kinds by line) or of a row (the others), and
// what it answers.
enum LookupKind { BY_LINE, TO_LINE, ROW_INFO, START_ROW, ITERATOR, LOOKUP_KINDS };
static const char* const LOOKUP_NAMES[] = {"LineToRow", "RowToLine", "GetRowInfo", "LineStartRow", "LineIterBegin"};
struct LookupAnswer {
    int32_t Number = -2;
    std::string Text;
    int RowInLine = -1;
    bool operator==(const LookupAnswer&) const = default;
};
static std::ostream& operator<<(std::ostream& o, const LookupAnswer& a)
{
    return o << a.Number << " \"" << a.Text.substr(0, 12) << "\" " << a.RowInLine;
}
static LookupAnswer Lookup(Document* d, LookupKind kind, int32_t line, int32_t row)
{
    LookupAnswer a;
    RowInfo ri{};
    LineIter it;
    switch (kind) {
    case BY_LINE: a.Number = LineToRow(d, line); break;
    case TO_LINE: a.Number = RowToLine(d, row); break;
    case ROW_INFO:
        if (GetRowInfo(d, row, 1, &ri, nullptr) && ri.Text) {
            a = {ri.LineNumber, std::string(LineText(ri.Line), LineLength(ri.Line)), ri.RowInLine};
        }
        break;
    case START_ROW: a.Number = LineStartRow(d, row); break;
    case ITERATOR:
        if (LineRecord* r = LineIterBegin(d, line, &it)) a.Text.assign(LineText(r), LineLength(r));
        break;
    default: break;
    }
    return a;
}
// The answer the walk gives.
static LookupAnswer Walked(const std::vector<WalkedLine>& walked, LookupKind kind, int32_t line, int32_t row)
{
    auto after = std::upper_bound(walked.begin(), walked.end(), row,
                                  [](int32_t r, const WalkedLine& w) { return r < w.Row; });
    const int32_t holding = int32_t(after - walked.begin()) - 1;
    const WalkedLine& w = walked[size_t(holding)];
    switch (kind) {
    case BY_LINE: return {walked[size_t(line)].Row, "", -1};
    case TO_LINE: return {holding, "", -1};
    case ROW_INFO: return {holding, w.Text, int(row - w.Row)};
    case START_ROW: return {w.Row, "", -1};
    case ITERATOR: return {-2, walked[size_t(line)].Text, -1};
    default: return {};
    }
}

// A look-up walks on from the place inside a block that the last ones
// found.  After each change below, made while such places are kept just
// before the line looked up, every kind of look-up answers as the walk
// from the table's start does: changes that leave the block's counts as
// they were (a line made longer, one longer and one shorter), changes of
// the blocks' layout alone (a split, a compaction, a re-wrap), the block
// pushed out and read back into another slot, and its text lost in the
// swap file, rebuilt by the very look-up that walks from the place.
TEST_F(RowsTest, KeptPlacesInABlockAnswerAsAWalkFromTheStart)
{
    std::vector<std::string> lines;
    // Lines of 1 to 4 rows at width 80, each 10 bytes past its last wrap.
    for (int i = 0; i < 720; i++) lines.push_back(std::string(size_t(80 * (i % 4) + 10), char('a' + i % 26)));
    using Change = std::function<void(Document*, int32_t& focus)>;
    struct Step {
        const char* Name;
        Change Before;  // before the places are kept
        Change After;
        bool Loses;     // the text is lost: the walk comes after the look-up
    };
    auto rowOf = [](Document* d, int32_t line) { return WalkLines(d)[size_t(line)].Row; };
    auto blockOf = [](Document* d, int32_t line) { return WalkLines(d)[size_t(line)].Block; };
    auto none = [](Document*, int32_t&) {};
    auto pushOut = [](Document* d, BlockEntry* e) {
        for (int k = 0; k < d->BlockCount; k++)
            if (&d->BlockTable[k] != e) ASSERT_NE(TouchBlock(d, &d->BlockTable[k]), nullptr);
        ASSERT_TRUE(EntrySwapped(*e));
    };
    const Step steps[] = {
        {"a line before made longer, no row more", none,
         [&](Document* d, int32_t& focus) {
             int32_t rows = d->RowCount;
             ASSERT_EQ(ReplaceInLine(d, rowOf(d, focus - 2), 0, 0, "zz", 2, -1), 1);
             ASSERT_EQ(d->RowCount, rows);
         },
         false},
        {"one line longer and one shorter before", none,
         [&](Document* d, int32_t& focus) {
             const unsigned used = TouchBlock(d, &d->BlockTable[blockOf(d, focus)])->Used;
             ASSERT_EQ(ReplaceInLine(d, rowOf(d, focus - 3), 0, 0, "zz", 2, -1), 1);
             ASSERT_EQ(ReplaceInLine(d, rowOf(d, focus - 1), 0, 2, nullptr, 0, -1), 1);
             ASSERT_EQ(TouchBlock(d, &d->BlockTable[blockOf(d, focus)])->Used, used);
         },
         false},
        {"a line before removed", none,
         [&](Document* d, int32_t& focus) { ASSERT_EQ(RemoveLine(d, rowOf(d, focus - 2)), 1); }, false},
        {"a line inserted before", none,
         [&](Document* d, int32_t& focus) { ASSERT_EQ(InsertLine(d, rowOf(d, focus - 2), "new", 3, LINE_END_CRLF), 1); },
         false},
        {"the block split before the line", none,
         [&](Document* d, int32_t& focus) {
             const int block = blockOf(d, focus);
             ASSERT_EQ(SplitBlock(d, &d->BlockTable[block], 20), 1);
             ASSERT_NE(blockOf(d, focus), block);
         },
         false},
        {"lines moved in from the next block",
         [&](Document* d, int32_t& focus) {
             // The block before loses lines, so that there is room in it.
             const int32_t first = focus - WalkLines(d)[size_t(focus)].InBlock;
             for (int n = 0; n < 3; n++) ASSERT_EQ(RemoveLine(d, rowOf(d, first - 1 - n)), 1);
             focus -= 3;
         },
         [&](Document* d, int32_t& focus) {
             const WalkedLine w = WalkLines(d)[size_t(focus)];
             CompactBlocks(d);
             const WalkedLine now = WalkLines(d)[size_t(focus)];
             ASSERT_TRUE(now.Block != w.Block || now.InBlock != w.InBlock);
         },
         false},
        {"re-wrapped narrower", none,
         [&](Document* d, int32_t&) {
             d->Width = 30;
             RewrapDocument(d);
         },
         false},
        {"the block pushed out and read back elsewhere", none,
         [&](Document* d, int32_t& focus) {
             BlockEntry* e = &d->BlockTable[blockOf(d, focus)];
             const uint32_t slot = EntryNumber(*e);
             pushOut(d, e);
             ASSERT_NE(TouchBlock(d, e), nullptr);
             ASSERT_NE(EntryNumber(*e), slot);
         },
         false},
        {"the block's text lost in the swap file",
         [&](Document* d, int32_t& focus) {
             // The lines before it emptied, so that the place lies inside
             // the text rebuilt for the rows.
             for (int32_t n = focus - WalkLines(d)[size_t(focus)].InBlock; n < focus; n++)
                 ASSERT_EQ(ReplaceInLine(d, rowOf(d, n), 0, int(WalkLines(d)[size_t(n)].Text.size()), nullptr, 0, -1), 1);
         },
         [&](Document* d, int32_t& focus) {
             pushOut(d, &d->BlockTable[blockOf(d, focus)]);
             plat::InjectFileFault({plat::FaultOp::Read, "", 1, 30});
             answers.Queue(IDNO);
         },
         true},
    };
    for (const Step& step : steps)
        for (int k = 0; k < LOOKUP_KINDS; k++) {
            const LookupKind kind = LookupKind(k);
            SCOPED_TRACE(std::string(step.Name) + ", " + LOOKUP_NAMES[k]);
            Document* d = Build(lines);
            ASSERT_GT(d->BlockCount, GetTextPool().SlotCount);
            // The line: the fifth of its block or later, in one of the last
            // blocks (a walk leaves them in the pool).
            int32_t focus = 0;
            std::vector<WalkedLine> walked = WalkLines(d);
            while (walked[size_t(focus)].Block < d->BlockCount - 4 || walked[size_t(focus)].InBlock < 5) focus++;
            step.Before(d, focus);
            walked = WalkLines(d);
            ASSERT_GE(walked[size_t(focus)].InBlock, 4);
            // Places kept at the line, by line and by row.
            LineToRow(d, focus);
            RowToLine(d, walked[size_t(focus)].Row);
            step.After(d, focus);
            ASSERT_FALSE(HasFailure());
            // The look-up just after the change is the one that would walk
            // on from a place it left wrong: the line after, or its last row.
            const int32_t line = focus + 1;
            if (!step.Loses) walked = WalkLines(d);
            const int32_t row = walked[size_t(line)].Row + walked[size_t(line)].Rows - 1;
            const LookupAnswer answer = Lookup(d, kind, line, row);
            EXPECT_EQ(d->TextLost, step.Loses ? 1 : 0);
            plat::ClearFileFaults();
            SwapErrorPending = 0;
            walked = WalkLines(d);
            EXPECT_EQ(answer, Walked(walked, kind, line, row));
            // And every line afterwards, backwards and forwards.
            for (int32_t n = int32_t(walked.size()) - 1; n >= 0; n -= 3) {
                int32_t last = walked[size_t(n)].Row + walked[size_t(n)].Rows - 1;
                EXPECT_EQ(Lookup(d, kind, n, last), Walked(walked, kind, n, last)) << "line " << n;
            }
            for (int32_t n = 0; n < int32_t(walked.size()); n++)
                EXPECT_EQ(Lookup(d, kind, n, walked[size_t(n)].Row), Walked(walked, kind, n, walked[size_t(n)].Row))
                    << "line " << n;
            EXPECT_EQ(CheckDocument(d, 1), 1);
            FreeDocumentBlocks(d);
            if (HasFailure()) return;
        }
}
