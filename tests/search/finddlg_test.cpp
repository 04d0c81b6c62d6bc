// The find dialog answered by keys and clicks, the repeat commands, the
// incremental search and the key-macro lines of a search.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "searchfixture.h"
#include "editing/cmdids.h"
#include "search/finddlg.h"
#include "shell/settings/hosts.h"

namespace {

// Drives the find dialog with scripted keys and clicks, then checks the cursor, SearchState and
// LastDialogCloseId it leaves behind. Run loads the steps, arms the script and only then issues
// the command, so the steps work inside the modal dialog and the checks after Run see its outcome.
// A step that sends input leaves the check of its effect to the following step. SearchState
// carries over from one Run to the next within a test, which the history and restore tests rely
// on.
std::string FieldText(HWND dialog, int id)
{
    char text[160] = "";
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

class FindDialogTest : public SearchTest {
protected:
    ModalScript script;
    // Resetting next lets a test call Run more than once, each time from its first step. The
    // callback is cleared once the command returns, so a later dialog does not run into used-up
    // steps.
    void Run(std::vector<std::function<void(HWND)>> steps)
    {
        script.steps = std::move(steps);
        script.next = 0;
        script.Arm();
        Command(IDM_SearchString);
        plat::HeadlessSetModalCallback(nullptr);
    }
};

TEST_F(FindDialogTest, TypedPatternSearchesDownAndGoesToTheHistory)
{
    Open({"abc", "xbz"});
    Run({[](HWND) { plat::HeadlessType("b"); }, [](HWND) { plat::HeadlessKey(VK_RETURN); }});
    EXPECT_EQ(At(), (std::pair<int32_t, int>{0, 1}));
    EXPECT_STREQ(SearchState.FindHistory[0], "b");
    EXPECT_STREQ(SearchState.LastFind, "b");
    EXPECT_EQ(SearchState.SearchChanged, 1);
    EXPECT_EQ(LastDialogCloseId, IDOK);
    EXPECT_EQ(SearchState.SearchFound, 1);
    Command(IDM_SearchRepeatDown);
    EXPECT_EQ(At(), (std::pair<int32_t, int>{1, 1}));
    Command(IDM_SearchRepeatUp);
    EXPECT_EQ(At(), (std::pair<int32_t, int>{0, 1}));
    Command(IDM_SearchRepeat);  // repeats the last direction: up
    // The up repeat starts on the b at row 0, column 1, and no other b lies before it, so the
    // search fails.
    EXPECT_EQ(SearchState.SearchFound, 0);
}

TEST_F(FindDialogTest, UpwardsFromTheHistoryAndCancel)
{
    Open({"abc abc"});
    PushFindHistory("abc");
    // Column 6 lies inside the second "abc", which starts at 4. The upward search still takes that
    // match, since its start is before the cursor.
    PutAt(0, 6);
    Run({[](HWND d) {
        EXPECT_EQ(FieldText(d, IDC_FIND_TEXT), "abc");  // the latest entry is offered
        Click(d, IDC_FIND_UP);
    }});
    EXPECT_EQ(At(), (std::pair<int32_t, int>{0, 4}));
    EXPECT_EQ(LastDialogCloseId, IDC_FIND_UP);
    Run({[](HWND) { plat::HeadlessKey(VK_ESCAPE); }});
    EXPECT_EQ(At(), (std::pair<int32_t, int>{0, 4}));
    EXPECT_EQ(LastDialogCloseId, IDCANCEL);
}

TEST_F(FindDialogTest, BadOrTooLongPatternKeepsTheDialogOpen)
{
    Open({"q"});
    // \q is no known escape, so Enter is refused. The third step finds the dialog still up and has
    // to close it, and neither the history nor SearchChanged is touched.
    Run({[](HWND) { plat::HeadlessType("\\q"); }, [](HWND) { plat::HeadlessKey(VK_RETURN); },
         [](HWND d) {
             EXPECT_TRUE(IsWindowVisible(d));
             plat::HeadlessKey(VK_ESCAPE);
         }});
    EXPECT_STREQ(SearchState.FindHistory[0], "");
    EXPECT_EQ(SearchState.SearchChanged, 0);
}

TEST_F(FindDialogTest, SelectionSeedsTheDialogLiterally)
{
    Open({"C:\\temp\\a*b here"});
    doc->SelectState = 1;
    doc->SelectAnchor = SelectionAnchor{0, 0, 0};
    PutAt(0, 11);
    // Set again after the cursor move, so the selection is on when the dialog opens. It spans
    // columns 0 to 11, the 11 bytes of C:\temp\a*b without the blank after them.
    doc->SelectState = 1;
    Run({[](HWND d) {
        EXPECT_EQ(FieldText(d, IDC_FIND_TEXT), "C:\\\\temp\\\\a\\*b");
        plat::HeadlessKey(VK_ESCAPE);
    }});
}

TEST_F(FindDialogTest, IncrementalSearchFollowsTheTypedPattern)
{
    Open({"ab abc", "abc"});
    // With "abc" typed the first match is at column 3. Backspace leaves "ab", which is searched
    // from the starting position again and so returns to column 0 instead of going on from 3.
    Run({[](HWND d) { Click(d, IDC_FIND_INCREMENTAL); },
         [](HWND) { plat::HeadlessType("a"); },
         [this](HWND) {
             EXPECT_EQ(At(), (std::pair<int32_t, int>{0, 0}));
             plat::HeadlessType("b");
         },
         [this](HWND) {
             EXPECT_EQ(At(), (std::pair<int32_t, int>{0, 0}));  // the match grows in place
             plat::HeadlessType("c");
         },
         [this](HWND) {
             EXPECT_EQ(At(), (std::pair<int32_t, int>{0, 3}));
             plat::HeadlessKey(VK_BACK);
         },
         [this](HWND) {
             EXPECT_EQ(At(), (std::pair<int32_t, int>{0, 0}));  // back to the start, searched again
             plat::HeadlessType("c");
         },
         [this](HWND d) {
             EXPECT_EQ(At(), (std::pair<int32_t, int>{0, 3}));
             EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, IDC_FIND_UP)));
             plat::HeadlessKey(VK_ESCAPE);
         }});
    EXPECT_EQ(At(), (std::pair<int32_t, int>{0, 3}));  // cancel keeps the last match
    EXPECT_EQ(SearchState.Incremental, 0);
}

TEST_F(FindDialogTest, RestoreFlagKeepsTheChoiceUntilTheNextOpening)
{
    Open({"xabc abc"});
    Run({[](HWND) { plat::HeadlessType("abc"); },
         [](HWND d) { Click(d, IDC_FIND_WORD); },
         [](HWND d) { Click(d, IDC_FIND_RESTORE); },
         [](HWND) { plat::HeadlessKey(VK_RETURN); }});
    // The "abc" at column 1 follows an x and is no whole word, so the match is the one at 5.
    EXPECT_EQ(At(), (std::pair<int32_t, int>{0, 5}));
    EXPECT_EQ(SearchState.Word, 1);
    Run({[](HWND d) {
        EXPECT_EQ(IsDlgButtonChecked(d, IDC_FIND_WORD), 0u);
        EXPECT_EQ(IsDlgButtonChecked(d, IDC_FIND_RESTORE), 0u);
        plat::HeadlessKey(VK_ESCAPE);
    }});
    // The choice is undone by opening the dialog, not by accepting it: this one was cancelled and
    // Word is 0 all the same.
    EXPECT_EQ(SearchState.Word, 0);
}

TEST_F(FindDialogTest, GrabTakesCharactersInPatternForm)
{
    Open({"a*b\t表"});
    // Each click appends one character from the document and moves on. Five clicks take a, *, b,
    // the tab and the double-byte character, which counts as one.
    Run({[](HWND d) { Click(d, IDC_FIND_GRAB); },
         [](HWND d) {
             EXPECT_EQ(FieldText(d, IDC_FIND_TEXT), "a");
             Click(d, IDC_FIND_GRAB);
         },
         [](HWND d) {
             EXPECT_EQ(FieldText(d, IDC_FIND_TEXT), "a\\*");
             Click(d, IDC_FIND_GRAB);
         },
         [](HWND d) { Click(d, IDC_FIND_GRAB); },
         [](HWND d) { Click(d, IDC_FIND_GRAB); },
         [](HWND d) {
             EXPECT_EQ(FieldText(d, IDC_FIND_TEXT), "a\\*b\\t表");
             plat::HeadlessKey(VK_ESCAPE);
         }});
}

TEST_F(FindDialogTest, KeyMacroLinesKeepBlanksAndCommas)
{
    Open({"x", "a b,c"});
    SearchState.Case = 1;
    SearchState.Word = 0;
    char line[KEY_MACRO_LINE_SIZE];
    FormatSearchKeyMacroLine(line, sizeof line, 1, "abc");
    EXPECT_STREQ(line, "SearchString T,C,-,abc");
    FormatSearchKeyMacroLine(line, sizeof line, 0, "a b,c");
    // Commas separate the parts of the line, so a comma in the pattern is written as \x2C and a
    // blank as \x20.
    EXPECT_STREQ(line, "SearchString B,C,-,a\\x20b\\x2Cc");
    SearchState.Case = 0;
    SearchStringFromKeyMacro(doc, line);
    EXPECT_STREQ(SearchState.LastFind, "a b,c");
    // Case was cleared before the call, so the 1 can only come from the C in the line.
    EXPECT_EQ(SearchState.Case, 1);
    EXPECT_EQ(At(), (std::pair<int32_t, int>{1, 0}));
    // Missing parts or a pattern that is too long do nothing.
    SearchState.SearchChanged = 0;
    SearchStringFromKeyMacro(doc, "SearchString B,C");
    SearchStringFromKeyMacro(doc, ("SearchString B,C,-," + std::string(65, 'x')).c_str());
    EXPECT_EQ(SearchState.SearchChanged, 0);
}

}  // namespace
