// Comment states across lines: the end state of a line per language, the
// rescans of the stale range, their limits, and a property test of random
// edits against a full scan from the top.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "../textstore/editfixture.h"
#include "display/comment.h"
#include "textstore/settings.h"
#include "textstore/swapfile.h"

namespace {

class CommentTest : public EditTest {
protected:
    Document* Open(const std::vector<std::string>& lines, int language = 1)
    {
        Document* d = Build(lines);
        d->Language = uint8_t(language);
        d->ColorComment = 1;
        d->ScreenHeight = 20;
        // A first line of 0 with a last line of -1 marks everything from the top to the end of the
        // document as stale.
        d->CommentDirtyFirst = 0;
        d->CommentDirtyLast = -1;
        return d;
    }
    static std::vector<int> States(Document* d)
    {
        std::vector<int> out;
        LineIter it;
        // The mask 0x50 joins the two comment bits 0x10 and 0x40 and drops the record's other
        // flags.
        for (LineRecord* r = LineIterBegin(d, 0, &it); r; r = LineIterNext(&it)) out.push_back(r->Flags & 0x50);
        return out;
    }
    // What every line's state must be, scanning from the top.
    static std::vector<int> Truth(Document* d)
    {
        std::vector<int> out;
        int state = 0;
        LineIter it;
        for (LineRecord* r = LineIterBegin(d, 0, &it); r; r = LineIterNext(&it)) {
            out.push_back(state);
            state = CommentEndState(d, LineText(r), LineLength(r), state);
        }
        return out;
    }
};

TEST_F(CommentTest, EndStatesOfLines)
{
    Document* d = Open({"x"});
    // Language 1 skips strings, character constants and // comments; language 9 keeps its two
    // comment kinds apart; language 0 passes the state through. For example, "y } z (* w" begins
    // in 0x40, the brace closes that, and "(*" leaves 0x10.
    struct { int language; int state; const char* text; int end; } cases[] = {
        {1, 0, "a /* b", 0x10},
        {1, 0x10, "b */ c", 0},
        {1, 0, "// x /* y", 0},
        {1, 0, "s = \"/*\"; c = '\\'' /* z", 0x10},
        {1, 0, "s = \"\\\" /*\";", 0},
        {1, 0, "a */ b", 0},
        {9, 0, "x := '{'; y", 0},
        {9, 0, "x { y", 0x40},
        {9, 0x40, "y *) z", 0x40},
        {9, 0x40, "y } z (* w", 0x10},
        {9, 0x10, "} *) z", 0},
        {9, 0, "// (* no", 0},
        {0, 0x10, "a */ b", 0x10},
    };
    for (auto& c : cases) {
        d->Language = uint8_t(c.language);
        EXPECT_EQ(CommentEndState(d, c.text, int(strlen(c.text)), c.state), c.end) << c.text;
    }
}

TEST_F(CommentTest, OpeningAndClosingAtTheNextPaint)
{
    std::vector<std::string> lines(30, "int x;");
    Document* d = Open(lines);
    // The arguments -1, -1 ask for the whole document. A CommentDirtyFirst of -1 afterwards means
    // that nothing is stale.
    UpdateCommentState(d, -1, -1);
    EXPECT_EQ(d->CommentDirtyFirst, -1);
    ASSERT_EQ(ReplaceInLine(d, 10, 0, 0, "/*", 2, 0), 1);
    UpdateCommentState(d, 0, 21);
    std::vector<int> s = States(d);
    for (int i = 0; i < 22; ++i) EXPECT_EQ(s[i], i > 10 ? 0x10 : 0) << i;
    ASSERT_EQ(ReplaceInLine(d, 20, 0, 0, "*/", 2, 0), 1);
    UpdateCommentState(d, 0, 21);
    UpdateCommentState(d, -1, -1);
    EXPECT_EQ(States(d), Truth(d));
    EXPECT_EQ(States(d)[21], 0);
    EXPECT_EQ(States(d)[20], 0x10);
}

TEST_F(CommentTest, PascalKindsAreComparedExactly)
{
    Document* d = Open({"a (* b", "c", "d *)", "e"}, 9);
    // Line 1 claims a brace comment; it is in a parenthesis comment.
    LineIter it;
    LineRecord* r = LineIterBegin(d, 1, &it);
    // The false flag is of the other kind, so a rescan that merely asked whether the line is in
    // some comment would leave it standing.
    r->Flags |= LINE_IN_BRACE_COMMENT;
    UpdateCommentState(d, -1, -1);
    EXPECT_EQ(States(d), (std::vector<int>{0, 0x10, 0x10, 0}));
}

TEST_F(CommentTest, SwitchedOffOrTooLargeDocumentsKeepNoStates)
{
    Document* d = Open({"/* a", "b", "c */"});
    CommonSettings.VJMODE = 1;
    EXPECT_EQ(UpdateCommentState(d, -1, -1), 0);
    EXPECT_EQ(States(d), (std::vector<int>{0, 0, 0}));
    CommonSettings.VJMODE = 0;
    int32_t loaded = d->LoadedBytes;
    // The limit itself already counts as too large. The real byte count is put back before the
    // document is used further.
    d->LoadedBytes = COMMENT_TRACKING_LIMIT;
    EXPECT_EQ(UpdateCommentState(d, -1, -1), 0);
    EXPECT_EQ(States(d), (std::vector<int>{0, 0, 0}));
    d->LoadedBytes = loaded;
    d->Language = 0;
    EXPECT_EQ(UpdateCommentState(d, -1, -1), 0);
    d->Language = 1;
    // The calls turned away above lose nothing: once tracking is possible again, a full update
    // fills in the states.
    UpdateCommentState(d, -1, -1);
    EXPECT_EQ(States(d), (std::vector<int>{0, 0x10, 0x10}));
}

TEST_F(CommentTest, AFullRescanStoppedEarlyLeavesTheRestStale)
{
    std::vector<std::string> lines(40, "x");
    lines[10] = "/*";
    Document* d = Open(lines);
    d->CommentDirtyFirst = 5;  // lines 0..4 are known right
    SwapErrorPending = 1;  // the text store's abort flag ends the scan at once
    UpdateCommentState(d, -1, -1);
    SwapErrorPending = 0;
    EXPECT_EQ(d->CommentDirtyFirst, 4);
    EXPECT_EQ(d->CommentDirtyLast, -1);
    UpdateCommentState(d, -1, -1);
    EXPECT_EQ(d->CommentDirtyFirst, -1);
    EXPECT_EQ(States(d)[39], 0x10);
}

// After random edits that open and close comments, the rows each paint
// shows carry the states a scan from the top gives.
TEST_F(CommentTest, PaintsShowTheStatesOfAFullScan)
{
    // The fixed seed gives the same edits on each run, so a reported step number can be
    // reproduced.
    std::mt19937 random(21);
    std::vector<std::string> lines(120, "int a;");
    Document* d = Open(lines);
    UpdateCommentState(d, -1, -1);
    const char* pieces[] = {"/*", "*/", "//", "\"", "x", "/* y */", "'*/'"};
    for (int step = 0; step < 400; ++step) {
        int32_t row = int32_t(random() % d->RowCount);
        const char* p = pieces[random() % 7];
        int length = LineLength(Row(d, row).Line);
        if (random() % 4 == 0 && length > 0)
            ASSERT_EQ(ReplaceInLine(d, row, int(random() % length), 1, "", 0, 0), 1);
        else
            ASSERT_EQ(ReplaceInLine(d, row, int(random() % (length + 1)), 0, p, int(strlen(p)), 0), 1);
        d->TopRow = int32_t(random() % (d->RowCount - d->ScreenHeight));
        // A full update on every seventh step mixes whole scans with those limited to the view.
        if (step % 7 == 0) UpdateCommentState(d, -1, -1);
        // A paint: rescan until it stops invalidating, then look at the view.
        while (UpdateCommentState(d, d->TopRow, d->TopRow + d->ScreenHeight + 1)) {}
        // Just the rows in view are compared here, since a paint may leave lines outside it stale.
        // The full update after the loop has to bring the whole document in line.
        std::vector<int> s = States(d), truth = Truth(d);
        for (int32_t i = d->TopRow; i < d->TopRow + d->ScreenHeight; ++i)
            ASSERT_EQ(s[size_t(i)], truth[size_t(i)]) << "step " << step << " row " << i;
    }
    UpdateCommentState(d, -1, -1);
    EXPECT_EQ(States(d), Truth(d));
}

}  // namespace
