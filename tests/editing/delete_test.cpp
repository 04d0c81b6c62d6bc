// Deletion, the deleted-text stack and the line-delete buffer, through
// ExecuteInput on a document window of the headless backend.
#include <gtest/gtest.h>

#include "editingfixture.h"
#include "editing/delete.h"
#include "editing/select.h"
#include "textstore/undo.h"

namespace {

class DeleteTest : public EditingTest {
protected:
    void SetUp() override
    {
        EditingTest::SetUp();
        ASSERT_EQ(CreateCutBuffers(), 1);
        FreeDeletedTextStack();
    }
    void TearDown() override
    {
        FreeDeletedTextStack();
        CommonSettings = CommonSettingsRecord{};
        EditingTest::TearDown();
    }
    std::pair<int32_t, int> Where() const { return {doc->CursorRow, doc->CursorByte}; }
};

TEST_F(DeleteTest, CharactersAndLineEndsComeBackFromTheStack)
{
    struct Case {
        std::vector<std::string> text;
        int32_t row;
        int byte;
        uint16_t command;
        std::vector<std::string> after;
        std::pair<int32_t, int> popped;  // the cursor after DeleteCharPop
    } cases[] = {
        {{"ab", "cd"}, 0, 2, IDM_DeleteChar, {"abcd"}, {0, 2}},     // joins; the pop leaves the cursor before the break
        {{"ab", "cd"}, 1, 0, IDM_DeleteBack, {"abcd"}, {1, 0}},     // joins; the cursor after the break
        {{"aあb"}, 0, 1, IDM_DeleteChar, {"ab"}, {0, 1}},           // both bytes
        {{"aあb"}, 0, 3, IDM_DeleteBack, {"ab"}, {0, 3}},
        {{"a\xFF\x80" "b"}, 0, 1, IDM_DeleteChar, {"ab"}, {0, 1}},  // an escape pair is one character
        {{"", "x"}, 0, 0, IDM_DeleteChar, {"x"}, {0, 0}},           // an empty line goes
    };
    for (const Case& c : cases) {
        Fresh(c.text);
        PutCursor(c.row, c.byte);
        Command(c.command);
        EXPECT_EQ(Lines(doc), c.after) << c.command << " " << c.text[0];
        Command(IDM_DeleteCharPop);
        EXPECT_EQ(Lines(doc), c.text) << c.command << " " << c.text[0];
        EXPECT_EQ(Where(), c.popped) << c.command << " " << c.text[0];
    }
    // At the start of the document DeleteBack does nothing.
    Fresh({"ab"});
    Command(IDM_DeleteBack);
    EXPECT_EQ(Text(0), "ab");
    EXPECT_EQ(DeletedTextCount(), 0);
}

TEST_F(DeleteTest, TheStackKeepsTheNewest980)
{
    Fresh({std::string(1000, 'x') + "end"});
    for (int i = 0; i < 1000; i++) Command(IDM_DeleteChar);
    EXPECT_EQ(Text(0), "end");
    EXPECT_EQ(DeletedTextCount(), 980);
    for (int i = 0; i < 1000; i++) Command(IDM_DeleteCharPop);
    EXPECT_EQ(Text(0), std::string(980, 'x') + "end");
    EXPECT_EQ(DeletedTextCount(), 0);
}

TEST_F(DeleteTest, APopRefusedByTheLineLimitKeepsItsText)
{
    Fresh({"keep this", std::string(2040, 'a')});
    PutCursor(0, 0);
    Command(IDM_DeleteEndLineCr);
    EXPECT_EQ(Text(0), "");
    ASSERT_EQ(DeletedTextCount(), 1);
    PutCursor(1, 0);
    Command(IDM_DeleteCharPop);
    EXPECT_EQ(Lines(doc)[1].size(), 2040u) << "the long line refuses the text";
    EXPECT_EQ(DeletedTextCount(), 1) << "and the text stays on the stack";
    PutCursor(0, 0);
    Command(IDM_DeleteCharPop);
    EXPECT_EQ(Text(0), "keep this");
    EXPECT_EQ(DeletedTextCount(), 0);
}

TEST_F(DeleteTest, WordsAndLineParts)
{
    struct Case {
        const char* text;
        int byte;
        uint16_t command;
        const char* after;
        int cursor;
    } cases[] = {
        {"漢字をかく", 0, IDM_DeleteWord, "かく", 0},    // kanji and the particle after them
        {"abc def", 0, IDM_DeleteWord, " def", 0},
        {"   x", 0, IDM_DeleteWord, "x", 0},
        {"abc def", 7, IDM_DeleteWordLeft, "abc ", 4},
        {"abc def", 0, IDM_DeleteWordLeft, "abc def", 0},  // the line start: nothing
        {"ｶﾀｶﾅabc", 4, IDM_DeleteWordLeft, "abc", 0},
        {"abcdef", 2, IDM_DeleteEndLine, "ab", 2},
        {"abcdef", 2, IDM_DeleteStartLine, "cdef", 0},
        {"abcdef", 9, IDM_DeleteStartLine, "", 0},         // beyond the end counts as at the end
    };
    for (const Case& c : cases) {
        Fresh({c.text, "next"});
        doc->FreeCursor = c.byte > 6;
        PutCursor(0, c.byte);
        Command(c.command);
        EXPECT_EQ(Text(0), c.after) << c.text << " " << c.command;
        EXPECT_EQ(doc->CursorByte, c.cursor) << c.text << " " << c.command;
    }
    Fresh({"0123456789abcdef", "x"}, 10);
    PutCursor(0, 4);
    Command(IDM_DeleteEndLine);
    EXPECT_EQ(Text(0), "0123abcdef") << "the screen row only";
    PutCursor(0, 2);
    Command(IDM_DeleteEndLineCr);
    EXPECT_EQ(Text(0), "01");
    Command(IDM_DeleteCharPop);
    EXPECT_EQ(Text(0), "0123abcdef");
}

TEST_F(DeleteTest, ScreenRowsAndLinesGoToTheLineDeleteBuffer)
{
    Fresh({"one", "two", "last"});
    PutCursor(2, 1);
    Command(IDM_DeleteLine);
    EXPECT_EQ(Lines(doc), (std::vector<std::string>{"one", "two", ""})) << "the last row stays, empty";
    PutCursor(0, 1);
    Command(IDM_DeleteLine);
    EXPECT_EQ(Lines(doc), (std::vector<std::string>{"two", ""}));
    Command(IDM_DeleteLinePopPush);
    Command(IDM_DeleteLinePop);
    EXPECT_EQ(Lines(doc), (std::vector<std::string>{"one", "one", "two", ""}));

    // A wrapped line keeps its own line end through DeleteLineCr and the pop.
    Fresh({"0123456789abcdef", "x", "y"}, 10);
    ReplaceInLine(doc, 0, 0, 0, "", 0, LINE_END_LF);
    PutCursor(0, 3);  // on the wrapped row, which has no line end of its own
    Command(IDM_DeleteLineCr);
    EXPECT_EQ(Lines(doc), (std::vector<std::string>{"x", "y"}));
    PutCursor(1, 0);
    Command(IDM_DeleteLinePop);
    EXPECT_EQ(Lines(doc), (std::vector<std::string>{"x", "0123456789abcdef", "y"}));
    EXPECT_EQ(FlagsOf(doc, 1) & LINE_END_MASK, LINE_END_LF);

    // The pop wants the first row of a line.
    PutCursor(2, 2);
    Command(IDM_DeleteLineCr);
    PutCursor(2, 0);  // the second row of the wrapped line
    Command(IDM_DeleteLinePop);
    EXPECT_EQ(Lines(doc).size(), 2u);
}

TEST_F(DeleteTest, EmptyLinesOfASelection)
{
    struct Case {
        uint16_t command;
        std::vector<std::string> after;
        const char* message;
    } cases[] = {
        {IDM_DeleteCrLine2, {"a", "", "b", "c"}, "2 個の改行を削除しました"},
        {IDM_DeleteCrLine, {"a", "b", "c"}, "3 個の改行を削除しました"},
    };
    for (const Case& c : cases) {
        Fresh({"a", "", "", "", "b", "c"});
        PutCursor(0, 0);
        Command(IDM_BlockSelect);
        PutCursor(5, 0);  // a selection ending at byte 0 leaves that line out
        Command(c.command);
        EXPECT_EQ(Lines(doc), c.after);
        EXPECT_EQ(doc->SelectState, 0);
        Command(IDM_Undo);
        EXPECT_EQ(Lines(doc), (std::vector<std::string>{"a", "", "", "", "b", "c"})) << "one undo step";
    }
}

TEST_F(DeleteTest, IsWordCharFollowsTheTextKind)
{
    Fresh({"x"});
    struct Case {
        uint8_t language;
        uint8_t c;
        bool word;
    } cases[] = {
        {0, 'a', true}, {0, '_', true}, {0, '@', false}, {1, '_', true},  {2, '@', true},
        {2, '?', true}, {4, '$', true}, {4, 0xB1, true}, {0, 0xB1, false}, {9, '$', false},
    };
    for (const Case& c : cases) {
        doc->Language = c.language;
        EXPECT_EQ(IsWordChar(doc, c.c), c.word) << int(c.language) << " " << int(c.c);
    }
    EXPECT_FALSE(IsWordChar(nullptr, '_'));
    EXPECT_TRUE(IsWordChar(nullptr, '7'));
}

}  // namespace
