// Text insertion on the text store directly and through ExecuteInput.
#include <gtest/gtest.h>

#include "editingfixture.h"
#include "editing/insert.h"
#include "textstore/edit.h"

namespace {

using InsertTest = EditingTest;

TEST_F(InsertTest, TypedAsciiAndDoubleByteCharactersInsertAtTheCursor)
{
    Show({"abc", "second"});
    doc->CursorByte = 1;
    Type("x");
    EXPECT_EQ(Text(0), "axbc");
    EXPECT_EQ(doc->CursorByte, 2);
    Type("あい");
    EXPECT_EQ(Text(0), "axあいbc");
    EXPECT_EQ(doc->CursorByte, 6);
    EXPECT_EQ(Text(1), "second");
}

TEST_F(InsertTest, OverwriteReplacesByColumns)
{
    Show({"aあb\tc"});
    struct Case {
        int cursor;
        const char* typed;
        const char* expect;
    } cases[] = {
        {1, "x", "ax b\tc"},     // half over a double-byte character: a blank fills its other half
        {1, "い", "aいb\tc"},    // double-byte over double-byte: exact
        {4, "x", "aあbx\tc"},    // a tab of several columns stays: inserted before it
        {5, "x", "aあb\tx"},     // the last character
    };
    for (const Case& c : cases) {
        Show({"aあb\tc"});
        doc->OverWriteMode = 1;
        doc->CursorByte = int16_t(c.cursor);
        Type(c.typed);
        EXPECT_EQ(Text(0), c.expect) << c.cursor << " " << c.typed;
        DestroyWindow(window);
        window = 0;
        FreeDocumentBlocks(doc);
    }
}

TEST_F(InsertTest, OverwriteAtTheLineEndAppendsAndTheInsertKeySwitches)
{
    Show({"ab"});
    Key(VK_INSERT);
    EXPECT_EQ(doc->OverWriteMode, 1);
    doc->CursorByte = 2;
    Type("cd");
    EXPECT_EQ(Text(0), "abcd");
    doc->CursorByte = 0;
    Type("X");
    EXPECT_EQ(Text(0), "Xbcd");
}

TEST_F(InsertTest, TypingBeyondTheLineEndFillsTheGap)
{
    struct Case {
        int beyond;
        uint8_t zen;
        const char* expect;
    } cases[] = {
        {4, 0, "ab    x"},
        {4, 1, "ab\x81\x40\x81\x40x"},
        {3, 1, "ab\x81\x40 x"},
    };
    for (const Case& c : cases) {
        Document* d = Build({"ab"});
        d->FreeCursorZen = c.zen;
        d->CursorByte = int16_t(2 + c.beyond);
        EXPECT_GT(InsertChar(d, 'x'), 0);
        EXPECT_EQ(Lines(d)[0], c.expect);
        EXPECT_EQ(d->CursorByte, 2 + c.beyond + 1);
        FreeDocumentBlocks(d);
    }
}

TEST_F(InsertTest, TheLineLimitRefusesWithItsMessage)
{
    Show({std::string(2047, 'a')});
    doc->CursorByte = 2047;
    Type("あ");
    EXPECT_EQ(Text(0).size(), 2047u);
    ASSERT_FALSE(answers.shown.empty());
    EXPECT_EQ(answers.shown.back().text, LINE_TOO_LONG_TEXT);
    Type("b");
    EXPECT_EQ(Text(0).size(), 2048u);
}

// A long text behind a free-cursor gap is refused before any copy: the gap
// and the text never run past the work buffer.
TEST_F(InsertTest, AGapWithALongTextIsRefusedBeforeItIsBuilt)
{
    Document* d = Build({"ab"});
    d->CursorByte = 40;
    std::string big(4090, 'z');
    EXPECT_EQ(InsertString(d, big.data(), int16_t(big.size())), 0);
    EXPECT_EQ(Lines(d)[0], "ab");
    EXPECT_EQ(d->CursorByte, 40);
    ASSERT_FALSE(answers.shown.empty());
    EXPECT_EQ(answers.shown.back().text, LINE_TOO_LONG_TEXT);
}

TEST_F(InsertTest, RefusedDocumentsAreLeftAlone)
{
    Show({"ab"});
    doc->ReadOnly = 1;
    Type("x");
    EXPECT_EQ(Text(0), "ab");
    doc->ReadOnly = 0;
    doc->SelectState = 2;  // a selection made by BlockSelect
    Type("x");
    EXPECT_EQ(Text(0), "ab");
    doc->SelectState = 0;
    doc->BufferKind = BUFFER_KIND_CUT;
    EXPECT_FALSE(CanEditDocument(doc));
    EXPECT_FALSE(CanEditDocument(nullptr));
    doc->BufferKind = BUFFER_KIND_DOCUMENT;
    EXPECT_TRUE(CanEditDocument(doc));
}

TEST_F(InsertTest, TypingIsOneUndoStepPerCharacterAndUndoes)
{
    Show({"ab"});
    doc->CursorByte = 2;
    Type("cd");
    EXPECT_EQ(Text(0), "abcd");
    Command(IDM_Undo);
    EXPECT_EQ(Text(0), "abc");
}

TEST_F(InsertTest, OfThreeInsertionsTheSecondIsNotPaintedAtOnce)
{
    Show({"ab"});
    uint8_t seen[3];
    for (int i = 0; i < 3; i++) {
        InsertChar(doc, 'x');
        seen[i] = doc->DeferPaint;
    }
    // Counting continues from earlier tests' typing only within a run of
    // three; one of the three is always the deferred one.
    EXPECT_EQ(seen[0] + seen[1] + seen[2], 1);
}

TEST_F(InsertTest, InsertedTextThatWrapsMovesTheCursorToTheNextRow)
{
    Show({"abcdefghi"}, 10);
    doc->CursorByte = 9;
    Type("jk");
    EXPECT_EQ(Text(0), "abcdefghijk");
    EXPECT_EQ(doc->RowCount, 2);
    EXPECT_EQ(doc->CursorRow, 1);
}

TEST_F(InsertTest, CompactionAfterEveryFiftiethChangeBeyondTheHundredth)
{
    Show({"ab"});
    doc->CursorByte = 2;
    doc->ChangeCount = 99;
    doc->LastCompactCount = 0;
    Type("x");  // 100
    EXPECT_EQ(doc->ChangeCount, 100);
    EXPECT_EQ(doc->LastCompactCount, 0);
    doc->ChangeCount = 149;
    Type("y");  // 150
    EXPECT_EQ(doc->ChangeCount, 150);
    EXPECT_EQ(doc->LastCompactCount, 150);
}

}  // namespace
