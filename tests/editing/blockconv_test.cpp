// Block conversions and indentation.
#include <gtest/gtest.h>

#include "editingfixture.h"
#include "editing/blockconv.h"
#include "editing/cutcopy.h"
#include "textstore/settings.h"
#include "textstore/undo.h"

namespace {

// These tests run the block commands on a document whose selection is set up by hand, then compare
// text, selection and undo state. Each puts the cursor at one end, sets SelectState and
// SelectAnchor, and moves the cursor to the other end, so the selected range lies between anchor
// and cursor. State 1 selects characters and state 3 a box of columns. Offsets are bytes, so a
// double-byte character counts as two.
class BlockConvTest : public EditingTest {
protected:
    // A character selection over the whole of line 0.
    void SelectLine0()
    {
        PutCursor(0, 0);
        doc->SelectState = 1;
        doc->SelectAnchor = SelectionAnchor{0, 0, 0};
        PutCursor(0, int(Text(0).size()));
    }
};

TEST_F(BlockConvTest, ConversionsChangeWholeCharactersOnly)
{
    // A conversion may change a line's length: ｶﾞ is two characters and becomes the single ガ,
    // while パ splits into ﾊ and ﾟ. Characters without a counterpart stay as they are, and the case
    // commands keep each letter's width.
    struct Case {
        void (*command)(Document*);
        const char* before;
        const char* after;
    } cases[] = {
        {BlockToZenkaku, "ｶﾞABC 1", "ガＡＢＣ　１"},
        {BlockToZenkaku, "ﾊﾟﾋﾞｳﾞｦ~", "パビヴヲ￣"},
        {BlockToZenkaku, "漢字\\", "漢字￥"},
        {BlockToHankaku, "パソコン", "ﾊﾟｿｺﾝ"},
        {BlockToHankaku, "ぱそこん", "ぱそこん"},
        {BlockToHankaku, "ＡＢ　１”ー", "AB 1\"ｰ"},
        {BlockToHankaku, "ヵヶ漢", "ヵヶ漢"},             // not in the tables
        {BlockToHiragana, "ヴァイオリン", "ヴぁいおりん"},
        {BlockToKatakana, "がっこう。", "ガッコウ。"},
        {BlockToSmall, "ＡＢＣdefGH", "ａｂｃdefgh"},
        {BlockToCapital, "ａｂｃdefGH", "ＡＢＣDEFGH"},
        // A byte pair straddling two characters of a table never matches.
        {BlockToKatakana, "\xF0\x82", "\xF0\x82"},
        {BlockToHiragana, "\x92\x83", "\x92\x83"},
    };
    for (const Case& c : cases) {
        Fresh({c.before, "next"});
        SelectLine0();
        c.command(doc);
        EXPECT_EQ(Text(0), c.after) << c.before;
        // The line after the selection must stay untouched.
        EXPECT_EQ(Text(1), "next");
    }
}

TEST_F(BlockConvTest, WidthSwitchesChooseTheKindsConverted)
{
    Show({"ｶﾞABC 1"});
    // With letters switched off, ABC stays narrow, but the kana, the blank and the digit still
    // widen.
    CommonSettings.ZenHanAlpha = 0;
    SelectLine0();
    BlockToZenkaku(doc);
    EXPECT_EQ(Text(0), "ガABC　１");
    CommonSettings.ZenHanAlpha = 1;
    CommonSettings.ZenHanKana = 0;
    CommonSettings.ZenHanSpace = 0;
    // The first conversion changed the line's byte length, so the selection is made anew. Only the
    // digit narrows now, because letters are already narrow and the other two kinds are off.
    SelectLine0();
    BlockToHankaku(doc);
    EXPECT_EQ(Text(0), "ガABC　1");
}

TEST_F(BlockConvTest, BlanksAndTabs)
{
    Show({"          x", "a\tb", "  \tc\td", "end"});
    doc->TabStop = 4;
    SelectLine0();
    BlockToTab(doc);
    // With stops every 4 columns, ten blanks become two tabs reaching column 8, and the two left
    // over stay blanks.
    EXPECT_EQ(Text(0), "\t\t  x");
    EXPECT_EQ(doc->SelectState, 0);
    EXPECT_EQ(doc->CursorByte, 0);
    doc->TabStop = 8;
    PutCursor(1, 0);
    doc->SelectState = 1;
    doc->SelectAnchor = SelectionAnchor{1, 0, 0};
    // Ending at byte 0 of row 3 selects rows 1 and 2 whole and nothing of "end".
    PutCursor(3, 0);
    BlockToSpace(doc);
    EXPECT_EQ(Text(1), "a       b");
    // The first tab runs from column 2 to 8 and the second from 9 to 16, giving six and seven
    // blanks.
    EXPECT_EQ(Text(2), "        c       d");
}

TEST_F(BlockConvTest, OneUndoStepAndNoChangeWhenNothingChanges)
{
    Show({"abc", "def", "ghi"});
    Type("x");  // an earlier command's undo step
    PutCursor(0, 0);
    doc->SelectState = 1;
    doc->SelectAnchor = SelectionAnchor{0, 0, 0};
    PutCursor(2, 3);
    int16_t changes = doc->ChangeCount;
    BlockToCapital(doc);
    EXPECT_EQ(Lines(doc), (std::vector<std::string>{"XABC", "DEF", "GHI"}));
    // Three changed lines count as one change, and the single Undo below restores them all while
    // keeping the typed x.
    EXPECT_EQ(doc->ChangeCount, changes + 1);
    Undo(doc);
    EXPECT_EQ(Lines(doc), (std::vector<std::string>{"xabc", "def", "ghi"}));
    // Cleared so that the conversion below, which finds only small letters, would show up if it
    // marked the document.
    doc->Modified = 0;
    changes = doc->ChangeCount;
    PutCursor(0, 0);
    doc->SelectState = 1;
    doc->SelectAnchor = SelectionAnchor{0, 0, 0};
    PutCursor(2, 3);
    BlockToSmall(doc);
    EXPECT_EQ(doc->ChangeCount, changes);
    EXPECT_EQ(doc->Modified, 0);
}

TEST_F(BlockConvTest, BoxSelectionsConvertTheirColumns)
{
    Show({"abcdef", "ghijkl", "mn"});
    PutCursor(0, 2);
    doc->SelectState = 3;
    doc->SelectAnchor = SelectionAnchor{0, 2, 2};
    PutCursor(2, 4);
    // Row 2 is only two columns wide, so the box's right edge is set by hand. Columns 2 and 3 are
    // converted, and "mn" has nothing there.
    doc->CaretColumn = 4;
    BlockToCapital(doc);
    EXPECT_EQ(Lines(doc), (std::vector<std::string>{"abCDef", "ghIJkl", "mn"}));
    BlockIndent(doc);  // no indenting in a box
    EXPECT_EQ(Text(0), "abCDef");
}

TEST_F(BlockConvTest, IndentAndUnindentTheSelectedLines)
{
    Show({"l0", "l1", "l2", "\tl3", "l4", "l5", "l6"});
    PutCursor(3, 0);
    doc->SelectState = 1;
    doc->SelectAnchor = SelectionAnchor{3, 0, 0};
    // Row 6 is reached only at its start, so it is not indented.
    PutCursor(6, 0);
    BlockIndent(doc);
    EXPECT_EQ(Lines(doc), (std::vector<std::string>{"l0", "l1", "l2", "\t\tl3", "\tl4", "\tl5", "l6"}));
    EXPECT_EQ(doc->SelectState, 1);
    EXPECT_EQ(doc->SelectAnchor.Row, 3);
    EXPECT_EQ(doc->CursorRow, 6);
    BlockUnindent(doc);
    // The first call removes the added tabs. This one removes the tab l3 began with and leaves l4
    // and l5 alone, so the Undo below brings back only that tab.
    BlockUnindent(doc);
    EXPECT_EQ(Lines(doc), (std::vector<std::string>{"l0", "l1", "l2", "l3", "l4", "l5", "l6"}));
    Undo(doc);
    EXPECT_EQ(Lines(doc), (std::vector<std::string>{"l0", "l1", "l2", "\tl3", "l4", "l5", "l6"}));
}

}  // namespace
