// Formatting commands: alignment, quoting, breaking and joining lines.
#include <gtest/gtest.h>

#include "editingfixture.h"
#include "editing/format.h"
#include "textstore/settings.h"
#include "textstore/undo.h"

namespace {

// Runs the formatting commands directly on small documents and compares the complete line texts
// afterwards. Each test builds its document with Show or Fresh, places the cursor or a selection,
// calls the command and reads the lines back. Where Undo follows, a single call has to bring back
// every line the command changed.
class FormatTest : public EditingTest {
protected:
    // Takes rows, not lines, and the end is exclusive: the cursor stops at byte 0 of row after.
    // Below a wrapped line the two counts differ, so a caller converts with LineToRow.
    void SelectLines(int32_t first, int32_t after)
    {
        PutCursor(first, 0);
        doc->SelectState = 1;
        doc->SelectAnchor = SelectionAnchor{first, 0, 0};
        PutCursor(after, 0);
    }
};

TEST_F(FormatTest, AlignmentAndQuotesPerLine)
{
    // The numbers follow from width 80: centring gives 38 blanks, 3 letters and 39 free columns;
    // right alignment ends at column 79, so 76 + 3.
    struct Case {
        void (*command)(Document*);
        std::string before;
        std::string after;
    } cases[] = {
        {FormatCenter, "abc", std::string(38, ' ') + "abc"},
        {FormatCenter, "   abc", std::string(38, ' ') + "abc"},  // leading blanks do not count
        {FormatCenter, std::string(100, 'x'), std::string(100, 'x')},  // a wrapping line is left
        {FormatRight, "abc", std::string(76, ' ') + "abc"},
        {FormatRight, std::string(79, 'y'), std::string(79, 'y')},  // reaches column 79 already
        {FormatLeft, "　 abc", "abc"},
        {FormatLeft, "abc", "abc"},
        {FormatLeft, "   ", "   "},  // only blanks: skipped
        {FormatQuotationMarks, "", ">"},
        {FormatQuotationMarks, "text", ">text"},
    };
    for (const Case& c : cases) {
        Fresh({c.before, "next"});
        PutCursor(0, 0);
        c.command(doc);
        EXPECT_EQ(Text(0), c.after) << c.before;
        // A 100-byte line wraps to two rows, so the next line then starts at row 2 and the row
        // cannot be written as a plain 1.
        EXPECT_EQ(doc->CursorRow, LineToRow(doc, 1)) << c.before;  // on to the next line
    }
}

TEST_F(FormatTest, SelectedLinesFormatInOneUndoStep)
{
    Show({"a", "bb", "c", "d"});
    doc->FormatWidth = 20;
    doc->MailText = 1;  // the formatting width is used
    SelectLines(0, 3);  // ends at byte 0 of line 3: lines 0..2
    FormatRight(doc);
    // Right alignment stops one column short of FormatWidth: 18 + 1 and 17 + 2 both make 19.
    EXPECT_EQ(Lines(doc), (std::vector<std::string>{std::string(18, ' ') + "a", std::string(17, ' ') + "bb",
                                                    std::string(18, ' ') + "c", "d"}));
    EXPECT_EQ(doc->SelectState, 0);
    Undo(doc);
    EXPECT_EQ(Lines(doc), (std::vector<std::string>{"a", "bb", "c", "d"}));
}

TEST_F(FormatTest, NothingWithAProportionalFontOrReadOnly)
{
    for (void (*command)(Document*) : {FormatCenter, FormatLeft, FormatRight, FormatQuotationMarks, FormatCr, FormatDelCr}) {
        Fresh({"  abc", std::string(100, 'x')});
        // Without a fixed pitch all six commands have to leave the text as it is, leading blanks
        // and wrapped line included.
        doc->FixedPitch = 0;
        PutCursor(0, 0);
        command(doc);
        EXPECT_EQ(Lines(doc), (std::vector<std::string>{"  abc", std::string(100, 'x')}));
    }
}

TEST_F(FormatTest, BreakingWrappedLinesAtTheirRowEnds)
{
    std::string longLine = std::string(40, 'a') + std::string(40, 'b') + std::string(10, 'c');
    Show({longLine, "end"}, 40);
    // Row 1 still belongs to the first line, whose 90 bytes fill rows 0 to 2, yet the whole line
    // is broken.
    SelectLines(0, 1);
    FormatCr(doc);
    EXPECT_EQ(Lines(doc), (std::vector<std::string>{std::string(40, 'a'), std::string(40, 'b'), std::string(10, 'c'), "end"}));
    EXPECT_EQ(doc->CursorRow, 3);
    Undo(doc);
    EXPECT_EQ(Lines(doc), (std::vector<std::string>{longLine, "end"}));
}

TEST_F(FormatTest, BreakingKeepsTheHangingIndentAndLeavesQuotes)
{
    std::string item = "ab:" + std::string(70, 'w');
    std::string quoted = "> " + std::string(70, 'q');
    Show({item, quoted, "end"}, 40);
    doc->ArticleFormat = 1;
    strcpy(doc->StopIndent, ":");  // "ab:" hangs the rows after the first by three columns
    // Show has already wrapped the rows, so the indent settings take effect only with a rewrap,
    // and the end row is looked up after it.
    RewrapDocument(doc);
    SelectLines(0, LineToRow(doc, 2));
    FormatCr(doc);
    std::vector<std::string> lines = Lines(doc);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0].substr(0, 3), "ab:");
    EXPECT_EQ(lines[1].substr(0, 3), "   ") << lines[1];  // the continuation's hanging indent
    EXPECT_EQ(lines[lines.size() - 2], quoted);
}

TEST_F(FormatTest, JoiningParagraphLines)
{
    std::string jp;
    for (int i = 0; i < 38; i++) jp += "あ";  // 76 bytes: the threshold of width 80
    // 77 bytes, over the threshold, but the break after it stays; spaced has 75 bytes, one too
    // few.
    std::string word = std::string(72, 'z') + " word";
    std::string spaced = std::string(70, 's') + "  two";
    std::vector<std::string> before = {jp, "いう", "えお", word, "next", "This is", "a test", spaced, "tail", "> " + jp, "quoted"};
    Show(before);
    FormatDelCr(doc);
    // Walking back from the end, えお met a short line before it.
    EXPECT_EQ(Lines(doc), (std::vector<std::string>{jp + "いう", "えお", word, "next", "This is", "a test", spaced, "tail",
                                                    "> " + jp, "quoted"}));
    EXPECT_EQ(doc->CursorByte, 0);
    Undo(doc);
    EXPECT_EQ(Lines(doc), before);

    // The second pair has the same shape as the first and stays broken because it lies outside the
    // selection.
    Fresh({jp, "いう", jp, "えお"});
    SelectLines(0, 1);  // the selection's line and the one after it
    FormatDelCr(doc);
    EXPECT_EQ(Lines(doc), (std::vector<std::string>{jp + "いう", jp, "えお"}));
}

}  // namespace
