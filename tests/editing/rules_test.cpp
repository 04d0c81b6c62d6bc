// Ruled lines: the junction characters of the three rule sets and the
// protection of a table while typing, deleting, tabbing and breaking lines.
#include <gtest/gtest.h>

#include "editingfixture.h"
#include "editing/cutcopy.h"
#include "editing/delete.h"
#include "editing/linebreak.h"
#include "editing/rules.h"
#include "textstore/undo.h"

namespace {

class RulesTest : public EditingTest {
protected:
    void Protect()
    {
        CommonSettings.RuleProtect = 1;
        doc->FixedPitch = 1;
    }
};

TEST_F(RulesTest, JunctionsFollowTheNeighbours)
{
    struct Case {
        int rule;
        std::vector<std::string> lines;
        int row, byte;
        void (*command)(Document*);
        const char* written;
    } cases[] = {
        {0, {"", ""}, 0, 0, CharRuleRight, "━"},
        {0, {"", ""}, 0, 0, CharRuleDown, "┃"},
        {0, {"┃", ""}, 1, 0, CharRuleRight, "┗"},
        {0, {"│", ""}, 1, 0, CharRuleRight, "┗"},  // the light line made heavy
        {0, {"━", "  ┃"}, 0, 2, CharRuleRight, "┳"},
        {0, {"━━", ""}, 0, 0, CharRuleRight, "━"},  // what lies ahead is not looked at
        {0, {"", "━"}, 0, 0, CharRuleDown, "┃"},
        {1, {"", "┃"}, 0, 0, CharRuleRight, "┌"},
        {1, {"", ""}, 0, 0, CharRuleUp, "│"},
        {2, {"", ""}, 0, 0, CharRuleRight, "-"},
        {2, {"|", ""}, 1, 0, CharRuleRight, "+"},
        {2, {"", ""}, 0, 0, CharRuleDown, "|"},
        {2, {"ポ", ""}, 1, 0, CharRuleRight, "-"},  // its second byte is a "|": no line above
    };
    for (const Case& c : cases) {
        Fresh(c.lines);
        CommonSettings.Rule = uint8_t(c.rule);
        PutCursor(c.row, c.byte);
        c.command(doc);
        std::string line = Text(c.row);
        EXPECT_EQ(line.substr(size_t(c.byte), strlen(c.written)), c.written)
            << c.rule << " " << c.lines[0] << " row " << c.row;
    }
}

TEST_F(RulesTest, DrawingDownKeepsTheColumnAndStopsOnTheLastRow)
{
    Show({"ab", "", "x"});
    CommonSettings.Rule = 0;
    PutCursor(0, 2);
    CharRuleDown(doc);
    EXPECT_EQ(doc->CursorRow, 1);
    CharRuleDown(doc);
    EXPECT_EQ(doc->CursorRow, 2);
    CharRuleDown(doc);  // the last row: draws, does not move
    EXPECT_EQ(Lines(doc), (std::vector<std::string>{"ab┃", "  ┃", "x ┃"}));
    EXPECT_EQ(doc->CursorRow, 2);
    EXPECT_EQ(doc->CursorByte, 2);
}

TEST_F(RulesTest, DrawingLeftMovesOneCellAndSplitsAWideCharacter)
{
    Show({"あいう"});
    CommonSettings.Rule = 2;
    PutCursor(0, 4);
    CharRuleLeft(doc);
    EXPECT_EQ(Text(0), "あ  - ");  // い and う become blanks: one column per step
    EXPECT_EQ(doc->CursorByte, 3);
    Fresh({"ab  "});
    CommonSettings.Rule = 0;
    PutCursor(0, 2);
    CharRuleLeft(doc);
    EXPECT_EQ(Text(0), "ab━");
    EXPECT_EQ(doc->CursorByte, 0);  // two columns to the left
}

TEST_F(RulesTest, ElementsOfATable)
{
    CommonSettings.RuleProtect = 1;
    struct Case {
        const char* line;
        int start;
        int distance, length;
    } cases[] = {
        {"ab│cd", 0, 2, 2},
        {"ab|cd", 1, 1, 1},
        {"a+--+b", 0, 1, 4},
        {"a---b", 0, 1, 3},
        {"a--b", 0, -1, 0},      // two dashes are text
        {"+--+", 2, 0, 2},       // inside a run, where the search starts
        {"x-y", 1, -1, 0},
        {"漢字|", 0, 4, 1},      // other double-byte characters are stepped over
        {"a|\tb", 0, -1, 0},    // a tab anywhere: no table
        {"", 0, -1, 0},
    };
    for (const Case& c : cases) {
        std::string line = c.line;
        int length = -1;
        int d = FindRuledLineElement(line.c_str(), int(line.size()), c.start, &length);
        EXPECT_EQ(d, c.distance) << c.line;
        if (d >= 0) EXPECT_EQ(length, c.length) << c.line;
    }
    CommonSettings.RuleProtect = 0;
    int length = 0;
    EXPECT_EQ(FindRuledLineElement("│", 2, 0, &length), -1);
}

TEST_F(RulesTest, TypingAndDeletingKeepTheBordersInPlace)
{
    Show({"│abc  │"});
    Protect();
    PutCursor(0, 2);
    Type("x");
    EXPECT_EQ(Text(0), "│xabc │");
    Type("y");
    EXPECT_EQ(Text(0), "│xyabc│");
    Type("z");  // no blanks left before the border
    EXPECT_EQ(Text(0), "│xyabc│");
    PutCursor(0, 6);
    Type("q");  // on the border itself
    EXPECT_EQ(Text(0), "│xyabc│");

    Fresh({"│abc│"});
    Protect();
    PutCursor(0, 2);
    DeleteChar(doc);
    EXPECT_EQ(Text(0), "│bc │");
    PutCursor(0, 5);
    DeleteChar(doc);
    EXPECT_EQ(Text(0), "│bc │");
    Undo(doc);
    EXPECT_EQ(Text(0), "│abc│");

    Fresh({"│a\tb  │"});  // a line holding a tab is never protected
    Protect();
    PutCursor(0, 2);
    Type("x");
    EXPECT_EQ(Text(0), "│xa\tb  │");
}

TEST_F(RulesTest, TabMovesToTheNextCell)
{
    Show({"│ab│cd│", "next"});
    Protect();
    PutCursor(0, 2);
    CharTab(doc);
    EXPECT_EQ(doc->CursorByte, 6);
    CharTab(doc);
    EXPECT_EQ(doc->CursorByte, 10);
    CharTab(doc);  // at the line end: the next row
    EXPECT_EQ(doc->CursorRow, 1);
    EXPECT_EQ(doc->CursorByte, 0);
    EXPECT_EQ(Text(0), "│ab│cd│");
}

TEST_F(RulesTest, ReturnMovesIntoTheCellBelowOrContinuesTheRow)
{
    Show({"│ab  │cd  │", "│    │    │", "├──┼──┤"});
    Protect();
    PutCursor(0, 8);
    CharReturn(doc);
    EXPECT_EQ(doc->CursorRow, 1);
    EXPECT_EQ(doc->CursorByte, 8);
    EXPECT_EQ(Lines(doc).size(), 3u);
    CharReturn(doc);  // a ruling line below: a continuation line goes in
    EXPECT_EQ(Lines(doc), (std::vector<std::string>{"│ab  │cd  │", "│    │    │", "│    │    │", "├──┼──┤"}));
    EXPECT_EQ(doc->CursorRow, 2);
    EXPECT_EQ(doc->CursorByte, 8);

    Fresh({"+----+----+", "| ab | cd |", "+----+----+"});
    Protect();
    PutCursor(1, 7);
    CharReturn(doc);
    EXPECT_EQ(Lines(doc), (std::vector<std::string>{"+----+----+", "| ab | cd |", "|    |    |", "+----+----+"}));
    EXPECT_EQ(doc->CursorRow, 2);
    EXPECT_EQ(doc->CursorByte, 6);
}

}  // namespace

namespace {

TEST_F(RulesTest, CutsInsideACellKeepTheBorders)
{
    Show({"│abc│", "x"});
    Protect();
    PutCursor(0, 2);
    doc->SelectState = 1;
    doc->SelectAnchor = SelectionAnchor{0, 2, 2};
    PutCursor(0, 4);
    BlockCut(doc);
    EXPECT_EQ(Text(0), "│c  │");
    PutCursor(0, 0);
    doc->SelectState = 1;
    doc->SelectAnchor = SelectionAnchor{0, 0, 0};
    PutCursor(0, 2);
    BlockCut(doc);  // the border itself stays
    EXPECT_EQ(Text(0), "│c  │");
}

}  // namespace
