// Word completion: candidates from a completion file and the macro
// vocabulary in a popup at the caret, chosen with the popup's keys; the
// submenu beyond ten, the cap of fifty; a choice recorded for a macro.
#include "editorfixture.h"

#include <cstdio>

#include "search/completion.h"
#include "textstore/winutil.h"

namespace {

class CompletionTest : public EditorTest {
protected:
    void TearDown() override
    {
        CompletionChoiceForMacro = 0;
        FreePopupItems();
        EditorTest::TearDown();
    }
    // Types the keys into the popup when it opens.
    void Choose(std::vector<unsigned> keys)
    {
        answer = [keys](const std::string&) {
            for (unsigned k : keys) plat::HeadlessKey(k);
        };
    }
};

TEST_F(CompletionTest, FileWordsCompleteTheFragmentInItsOwnCase)
{
    shelltest::WriteFile(Path("words.txt"), "Print\tstatement\r\npri\r\n\tcomment\r\nprivate\r\nPRIMARY\r\n");
    Document* d = OpenFile("a.txt", "x pri\r\n表");
    StrCopyN(CommonSettings.CompletionFile1, Path("words.txt").c_str(), 80);
    Put(0, 5);
    Choose({'3'});
    Command(IDM_CharCompletion1);
    EXPECT_EQ(Lines(d), (std::vector<std::string>{"x priMARY", "表"}));
    Command(IDM_Undo);
    Put(0, 5);
    Choose({'1'});
    Command(IDM_CharCompletion1);
    EXPECT_EQ(Lines(d), (std::vector<std::string>{"x print", "表"}));

    // Nothing to complete: after a blank, after a double-byte character,
    // or with no candidate (a message).
    captions.clear();
    for (std::pair<int32_t, int> at : {std::pair<int32_t, int>{0, 2}, {1, 2}}) {
        Put(at.first, at.second);
        Command(IDM_CharCompletion1);
    }
    EXPECT_TRUE(captions.empty());
    Put(0, 7);
    ExecuteInput(ActiveDocumentWindow, IDM_CharCompletion1, INPUT_COMMAND);
    EXPECT_EQ(std::string(GetStatusMessage()), "候補がありません");
    EXPECT_TRUE(captions.empty());
}

TEST_F(CompletionTest, TenthByLetterRestInASubmenuAtMostFifty)
{
    std::string words;
    char word[8];
    for (int i = 0; i < 60; i++) {
        std::snprintf(word, sizeof word, "w%02d\r\n", i);
        words += word;
    }
    shelltest::WriteFile(Path("words.txt"), words);
    Document* d = OpenFile("a.txt", "w");
    StrCopyN(CommonSettings.CompletionFile2, Path("words.txt").c_str(), 80);
    Put(0, 1);
    Choose({'A'});
    Command(IDM_CharCompletion2);
    EXPECT_EQ(Lines(d), (std::vector<std::string>{"w09"}));
    // The last item opens the submenu, whose last entry is the fiftieth.
    Put(0, 1);
    Choose({VK_UP, VK_RIGHT, VK_UP, VK_RETURN});
    Command(IDM_CharCompletion2);
    EXPECT_EQ(Lines(d), (std::vector<std::string>{"w4909"}));
}

TEST_F(CompletionTest, MacroVocabularyAndAChoiceKeptForAMacro)
{
    Document* d = OpenFile("a.txt", "@FindSt");
    Put(0, 7);
    Choose({'1'});
    Command(IDM_CharCompletionMacro);
    ASSERT_EQ(captions.size(), 1u);
    EXPECT_EQ(Lines(d), (std::vector<std::string>{"@FindStopMark"}));

    Put(0, 7);
    CompletionChoiceForMacro = 1;
    Command(IDM_CharCompletionMacro);
    EXPECT_EQ(Lines(d), (std::vector<std::string>{"@FindStopMark"}));
    EXPECT_EQ(CompletionChoiceForMacro, 0);
    EXPECT_STREQ(GetLastCompletionFullWord(), "@FindStopMark");
    EXPECT_STREQ(GetLastCompletionWord(), "opMark");
}

TEST_F(CompletionTest, PopupItemsOutsideTheStoreAreRefused)
{
    OpenFile("a.txt", "x");
    EXPECT_EQ(InsertPopupItem(-1), 0);
    EXPECT_EQ(InsertPopupItem(0), 0);  // empty
    EXPECT_EQ(InsertPopupItem(50), 0);
    EXPECT_EQ(InsertPopupItem(7050), 0);
    ASSERT_TRUE(StorePopupItem(49, "yz", nullptr));
    EXPECT_EQ(InsertPopupItem(49), 1);
    EXPECT_EQ(Lines(ActiveDocument()), (std::vector<std::string>{"yzx"}));
}

}  // namespace
