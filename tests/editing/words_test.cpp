// Word movement, word selection and the word at a point.
#include <gtest/gtest.h>

#include "editingfixture.h"
#include "editing/select.h"
#include "editing/words.h"
#include "textstore/winutil.h"

namespace {

class WordsTest : public EditingTest {
protected:
    // The byte offsets at which repeated right-word moves stop on line 0.
    std::vector<int> RightStops(const char* line)
    {
        Fresh({line, "next"});
        PutCursor(0, 0);
        std::vector<int> stops;
        while (doc->CursorRow == 0 && stops.size() < 40) {
            MoveRightWord(doc);
            stops.push_back(doc->CursorRow == 0 ? doc->CursorByte : -1);
        }
        return stops;
    }

    std::string Selected()
    {
        SelectionRange r;
        if (!GetSelectionRange(doc, &r) || r.StartLine != r.EndLine) return "?";
        return Text(r.StartLine).substr(size_t(r.StartByte), size_t(r.EndByte - r.StartByte));
    }
};

TEST_F(WordsTest, RightWordStopsAtEveryWordStartAndTheLineEnd)
{
    struct Case {
        const char* line;
        std::vector<int> stops;  // -1: the next line
    } cases[] = {
        {"私は学生です。", {4, 14, -1}},         // after the particle は, then the end
        {"ab cd  ef", {3, 7, 9, -1}},            // blanks are skipped
        {"ab -> cd", {6, 8, -1}},                // a run of symbols is no word start
        {"日本　語です", {12, -1}},              // a full-width space does not end a word
        {"abcｶﾅ日本", {3, 5, 9, -1}},            // letters, half-width kana, kanji
    };
    for (const Case& c : cases) EXPECT_EQ(RightStops(c.line), c.stops) << c.line;
}

TEST_F(WordsTest, LeftWordGoesBackToTheWordStartsAndOverTheLineStart)
{
    Show({"first", "ab cd  ef"});
    PutCursor(1, 9);
    std::vector<int> stops;
    for (int i = 0; i < 4; i++) {
        MoveLeftWord(doc);
        stops.push_back(doc->CursorRow * 100 + doc->CursorByte);
    }
    EXPECT_EQ(stops, (std::vector<int>{107, 103, 100, 5}));  // then the end of the line above
}

TEST_F(WordsTest, WordMovesWalkTheRowsOfAWrappedLine)
{
    Show({std::string(30, 'a') + " " + std::string(30, 'b') + " c"}, 40);
    ASSERT_GE(doc->RowCount, 2);
    PutCursor(0, 0);
    MoveRightWord(doc);
    EXPECT_EQ(doc->CursorRow, 0);
    EXPECT_EQ(doc->CursorByte, 31);
    MoveRightWord(doc);
    EXPECT_EQ(doc->CursorRow, 1);
    EXPECT_EQ(doc->CursorByte, 62 - 40);
    MoveLeftWord(doc);
    EXPECT_EQ(doc->CursorRow, 0);
    EXPECT_EQ(doc->CursorByte, 31);
}

TEST_F(WordsTest, SelectWordTakesTheRunOfOneClass)
{
    struct Case {
        const char* line;
        int cursor;
        const char* word;
    } cases[] = {
        {"ひらがなカタカナ", 4, "がな"},      // from the double-byte character on
        {"say hello there", 6, "hello"},      // the whole ASCII word
        {"a  b", 1, " "},                     // one blank
        {"ラーメンです", 0, "ラーメン"},      // the length mark goes with katakana
        {"かーど", 0, "かーど"},              // and with hiragana
        {"。、漢字", 0, "。、"},              // symbols stop at another class
    };
    for (const Case& c : cases) {
        Fresh({c.line});
        PutCursor(0, c.cursor);
        ASSERT_EQ(SelectWordAtCursor(doc), 1);
        EXPECT_EQ(doc->SelectState, 1) << c.line;
        EXPECT_EQ(Selected(), c.word) << c.line;
    }
}

TEST_F(WordsTest, WordAtPointServesTheDictionary)
{
    struct Case {
        const char* line;
        int column;
        const char* extra;
        int found;
        const char* word;
        const char* next;
    } cases[] = {
        {"Hello. World", 1, nullptr, 1, "Hello", ""},       // a sentence end
        {"the quick brown fox", 5, nullptr, 1, "quick", "brown fox"},
        {"'tis done", 1, nullptr, 1, "tis", "done"},
        {"漢字です、次", 0, nullptr, 1, "漢字です、", ""},
        {"漢字です、次", 0, "", 1, "漢字です", ""},         // the mark is dropped with extra characters
        {"漢字 です", 0, nullptr, 1, "漢字", ""},            // a blank ends it earlier
        {"abc", 10, nullptr, 0, "", ""},                     // past the end of the row
        {"a  b", 1, nullptr, 0, "", ""},                     // on a blank
    };
    for (const Case& c : cases) {
        Fresh({c.line});
        char word[128] = "x", next[160] = "x";
        int x = LeftGutterWidth(doc) + LineNumberWidth(doc) + c.column * 8 + 2;
        int y = TextTopOffset(doc) + 2;
        EXPECT_EQ(WordAtPoint(window, doc, x, y, word, next, c.extra), c.found) << c.line;
        EXPECT_STREQ(word, c.word) << c.line;
        EXPECT_STREQ(next, c.next) << c.line;
    }
}

}  // namespace
