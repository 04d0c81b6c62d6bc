// Word search, bracket search, text compare and the search services, on
// headless documents as a person would see them.
#include <gtest/gtest.h>

#include "searchfixture.h"
#include "editing/cmdids.h"
#include "search/replace.h"
#include "search/searchsvc.h"
#include "search/wordsearch.h"
#include "shell/docwin.h"
#include "shell/wincmds.h"

namespace {

// These tests send search and compare commands to small headless documents and check where the
// cursor lands, what the status line says and what the search state remembers. A typical case
// opens a few lines, puts the cursor at a line and byte, runs one command and reads At() and
// Status() back. Positions count bytes, so a double-byte character takes two. The compare tests
// add a second document whose activation stamp makes it the reference. SearchState and
// CommonSettings outlive a single test, so the tests that switch CompareSp2 put it back.
class WordSearchTest : public SearchTest {};

TEST_F(WordSearchTest, WordUnderTheCursorDownAndUp)
{
    // The search matches inside longer words: from the foo at byte 8 the next hit is byte 1 of
    // xfoo, not the separate word at byte 5.
    Open({"foo bar foo", "xfoo foo"});
    PutAt(0, 9);
    Command(IDM_SearchWordDown);
    EXPECT_EQ(At(), (std::pair<int32_t, int>{1, 1}));
    EXPECT_STREQ(SearchState.FindHistory[0], "foo");
    PutAt(0, 10);  // in the middle of the last foo: never the word itself
    Command(IDM_SearchWordUp);
    EXPECT_EQ(At(), (std::pair<int32_t, int>{0, 0}));
    // Byte 3 is the blank between foo and bar, so there is no word to take and the command
    // refuses.
    PutAt(0, 3);
    Command(IDM_SearchWordDown);
    EXPECT_EQ(Status(), "カーソルが単語上にありません");
    EXPECT_EQ(SearchState.SearchFound, 0);
}

TEST_F(WordSearchTest, WordReaderKindsAndLimits)
{
    // 表 fills bytes 0 and 1, abc bytes 2 to 4, the opening bracket byte 5. The 70 w's start at
    // byte 9 and are more than the 64-byte buffer can hold.
    Open({"表abc(x) " + std::string(70, 'w')});
    char word[64];
    int16_t count = 0;
    PutAt(0, 3);
    ASSERT_EQ(GetWordAtCursor(doc, &count, word, 64, 0), 1);
    EXPECT_STREQ(word, "abc");  // starts after the double-byte character
    EXPECT_EQ(count, 2);
    PutAt(0, 5);  // on the (: kind 1 takes the word before it
    EXPECT_EQ(GetWordAtCursor(doc, &count, word, 64, 0), 0);
    ASSERT_EQ(GetWordAtCursor(doc, &count, word, 64, 1), 1);
    EXPECT_STREQ(word, "abc");
    PutAt(0, 12);
    EXPECT_EQ(GetWordAtCursor(doc, &count, word, 64, 0), 0);
    EXPECT_EQ(Status(), "単語が長すぎます");
}

TEST_F(WordSearchTest, PairSkipsQuotesAndDoubleByteBrackets)
{
    // The bracket at byte 1 pairs with byte 11, because the one at byte 6 stands inside quotes.
    // The way back from 11 has to skip the same quoted bracket.
    Open({"f(a, \")\", b) x", "（ ）", "[", "'", "]"});
    PutAt(0, 1);
    Command(IDM_SearchPair);
    EXPECT_EQ(At(), (std::pair<int32_t, int>{0, 11}));
    Command(IDM_SearchPair);
    EXPECT_EQ(At(), (std::pair<int32_t, int>{0, 1}));
    // A quote left open on one line does not hide the next line's bracket.
    PutAt(2, 0);
    Command(IDM_SearchPair);
    EXPECT_EQ(At(), (std::pair<int32_t, int>{4, 0}));
    PutAt(0, 13);
    Command(IDM_SearchPair);
    EXPECT_EQ(Status(), "カーソル上に括弧がありません");
    PutAt(1, 0);
    Command(IDM_SearchPair);
    EXPECT_EQ(Status(), "カーソル上に括弧がありません");
}

TEST_F(WordSearchTest, PairInCHonoursEscapedQuotes)
{
    // The bytes are ( 0, quote 1, backslash 2, quote 3, ) 4, quote 5, blank 6, ) 7. In C the quote
    // at 3 is escaped, so the string runs to 5 and the partner is 7. Otherwise the string closes
    // at 3 and the partner is 4.
    Open({"(\"\\\")\" )"});
    doc->Language = 1;
    PutAt(0, 0);
    Command(IDM_SearchPair);
    EXPECT_EQ(At(), (std::pair<int32_t, int>{0, 7}));
    doc->Language = 0;  // without C the backslash escapes nothing
    PutAt(0, 0);
    Command(IDM_SearchPair);
    EXPECT_EQ(At(), (std::pair<int32_t, int>{0, 4}));
    Fresh({"(("});
    Active = window;
    PutAt(0, 1);
    Command(IDM_SearchPair);
    EXPECT_EQ(Status(), "対応する括弧が見つかりません");
    EXPECT_EQ(SearchState.SearchFound, 0);
}

TEST_F(WordSearchTest, MemosAreFoundOneByOneAndDeleted)
{
    // Each memo brace takes two bytes: the first memo covers bytes 0 to 4, the word text 5 to 8,
    // and the second memo starts at 9. A longest match would swallow the line from 0 to its end.
    Open({"", "｛a｝text｛b｝"});
    SetFindString(SearchState.LastFind, "previous");
    Command(IDM_SearchMemoDown);
    EXPECT_EQ(At(), (std::pair<int32_t, int>{1, 0}));
    EXPECT_EQ(doc->SelectAnchor.Byte, 5);  // the memo ends at its first brace
    Command(IDM_SearchMemoDown);
    EXPECT_EQ(At(), (std::pair<int32_t, int>{1, 9}));
    EXPECT_STREQ(SearchState.LastFind, "previous");
    SetLongestMatch(0);  // a macro's choice survives the command
    Command(IDM_SearchMemoUp);
    EXPECT_EQ(GetLongestMatch(), 0);
    SetLongestMatch(1);
    EXPECT_EQ(At(), (std::pair<int32_t, int>{1, 0}));
    PutAt(0, 0);
    ReplaceAllAtOnce = 1;  // the confirmation presses "全置換" itself
    Command(IDM_ReplaceMemo);
    EXPECT_EQ(Text(1), "text");
    EXPECT_EQ(Status(), "2 個置換しました ");
}

TEST_F(WordSearchTest, MacroAndToolBarSearches)
{
    Open({"x", "abc"});
    EXPECT_EQ(SearchStringForMacro(std::string(65, 'a').c_str(), 1), 0);
    EXPECT_EQ(SearchState.SearchFound, 0);
    SearchStringForMacro("b", 1);
    EXPECT_EQ(At(), (std::pair<int32_t, int>{1, 1}));
    EXPECT_STREQ(SearchState.FindHistory[0], "");  // a macro's search keeps the history
    EXPECT_EQ(SearchToolBarText("zz", 1), 0);
    EXPECT_STREQ(SearchState.FindHistory[0], "zz");  // kept even when not found
    AddFindHistory("a*c");
    EXPECT_STREQ(SearchState.LastFind, "a\\*c");
    // Each star gains a backslash, so 40 stars need 80 characters.
    AddFindHistory(std::string(40, '*').c_str());  // too long once escaped: refused
    EXPECT_STREQ(SearchState.LastFind, "a\\*c");
    EXPECT_EQ(FindOptionWord(1, 1), 1);
    EXPECT_EQ(FindOptionWord(0, 0), 1);
}

class CompareTest : public SearchTest {
protected:
    Document* other = nullptr;
    // The current document in slot 0 and the previously active one in 1.
    void Two(const std::vector<std::string>& a, const std::vector<std::string>& b)
    {
        // The reference is opened first and gets the lower stamp, 1 against 2, which makes it the
        // previously active document.
        other = OpenEmpty(1, "/TMP/OTHER.TXT");
        other->Width = 80;
        other->TabStop = 8;
        other->CharWidth = 8;
        other->CharHeight = 16;
        other->FixedPitch = 1;
        other->FullyLoaded = 1;
        for (const std::string& s : b) InsertLine(other, other->RowCount, s.data(), int(s.size()), LINE_END_CRLF);
        other->ScreenHeight = 20;
        other->ActivationCount = 1;
        Open(a);
        doc->ActivationCount = 2;
    }
    void TearDown() override
    {
        // Frees the slot, so that a later test does not meet a leftover window there.
        if (other) other->Window = 0;
        SearchTest::TearDown();
    }
    std::pair<int32_t, int> OtherAt()
    {
        // CursorByte counts from the start of the screen row. Adding the row's offset in its line
        // gives the byte in the line: on a second row starting at byte 80, cursor byte 3 is byte
        // 83.
        RowInfo ri = Row(other, other->CursorRow);
        return {ri.LineNumber, int(ri.Text - LineText(ri.Line)) + other->CursorByte};
    }
};

TEST_F(CompareTest, EqualDocumentsEndOnTheLastLine)
{
    Two({"a", "b", "c"}, {"a", "b", "c"});
    Command(IDM_TextCompare);
    EXPECT_EQ(Status(), "違いは見つかりません");
    EXPECT_EQ(At(), (std::pair<int32_t, int>{2, 0}));
    EXPECT_EQ(OtherAt(), (std::pair<int32_t, int>{2, 0}));
}

TEST_F(CompareTest, FirstDifferenceAndOneMoreLine)
{
    Two({"a", "same", "abcd"}, {"a", "same", "abxd", "more"});
    Command(IDM_TextCompare);
    EXPECT_EQ(Status(), "違いがありました");
    EXPECT_EQ(At(), (std::pair<int32_t, int>{2, 2}));
    EXPECT_EQ(OtherAt(), (std::pair<int32_t, int>{2, 2}));
    Fresh({"a", "b"});
    Active = window;
    doc->ActivationCount = 2;
    Command(IDM_TextCompare);
    EXPECT_EQ(Status(), "違いがありました");  // a document with a line more
}

TEST_F(CompareTest, BlankRunsFoldedWithCompareSp2)
{
    CommonSettings.CompareSp2 = 1;
    // The first lines differ only in the length of a blank run and count as equal. In the third
    // line a blank stands against no blank, which folding does not hide, so the difference is at
    // byte 1.
    Two({"a b", "x", "ab"}, {"a   b", "x", "a b"});
    Command(IDM_TextCompare);
    EXPECT_EQ(Status(), "違いがありました");
    EXPECT_EQ(At(), (std::pair<int32_t, int>{2, 1}));
    EXPECT_EQ(OtherAt(), (std::pair<int32_t, int>{2, 1}));
    CommonSettings.CompareSp2 = 0;
}

TEST_F(CompareTest, TabsCountAsBlanks)
{
    CommonSettings.CompareSp2 = 1;
    Two({"a\tb"}, {"a   b"});
    Command(IDM_TextCompare);
    EXPECT_EQ(Status(), "違いは見つかりません");
    CommonSettings.CompareSp2 = 0;
}

// Behind a maximised current window the reference document is placed with
// the current window's height, and keeps its own afterwards.
TEST_F(CompareTest, ReferenceTakesTheMaximisedWindowsHeight)
{
    std::vector<std::string> a, b;
    for (int i = 0; i < 60; i++) a.push_back("line " + std::to_string(i));
    b = a;
    a[45] = "changed";
    Two(a, b);
    // Unequal heights tell the two placements apart: the TopRow values agree only if the reference
    // is placed as if it had 20 rows.
    other->ScreenHeight = other->ScreenRowsPartial = 4;
    doc->ScreenHeight = doc->ScreenRowsPartial = 20;
    ShowWindow(window, SW_MAXIMIZE);
    ASSERT_TRUE(IsZoomed(window));
    Command(IDM_TextCompare);
    EXPECT_EQ(OtherAt(), (std::pair<int32_t, int>{45, 0}));
    EXPECT_EQ(other->TopRow, doc->TopRow);
    EXPECT_EQ(other->ScreenHeight, 4);
    EXPECT_EQ(other->ScreenRowsPartial, 4);
}

TEST(RecentDocumentSlots, PreviousAndOldestByStamp)
{
    for (auto& d : DocumentTable) d.Window = 0;
    ActivationCounter = 9;  // the stamps are ages behind the latest activation
    DocumentTable[3].Window = HWND(3);
    DocumentTable[3].ActivationCount = 7;
    DocumentTable[5].Window = HWND(5);
    DocumentTable[5].ActivationCount = 9;
    // The hidden buffer's stamp 8 lies between 9 and 7. If it counted, slot 8 would be the
    // previous document instead of slot 3.
    DocumentTable[8].Window = BUFFER_WINDOW_HIDDEN;
    DocumentTable[8].ActivationCount = 8;
    DocumentTable[9].Window = HWND(9);
    DocumentTable[9].ActivationCount = 2;
    // -2 is neither a slot nor the -1 for none, so a result left unwritten would show.
    int16_t previous = -2, oldest = -2;
    FindRecentDocumentSlots(&previous, &oldest);
    EXPECT_EQ(previous, 3);
    EXPECT_EQ(oldest, 9);
    for (int slot : {3, 5, 8, 9}) DocumentTable[slot].Window = 0;
    FindRecentDocumentSlots(&previous, nullptr);
    EXPECT_EQ(previous, -1);
}

}  // namespace
