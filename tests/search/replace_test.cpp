// Replacing through the replace dialog, the confirmation and replace-all,
// and the runs that macros, key macros and multi-pair sets start.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "searchfixture.h"
#include "editing/cmdids.h"
#include "search/finddlg.h"
#include "search/replace.h"
#include "search/searchsvc.h"
#include "shell/settings/hosts.h"
#include "textstore/edit.h"

namespace {

class ReplaceTest : public SearchTest {
protected:
    ModalScript script;
    void Script(std::vector<std::function<void(HWND)>> steps)
    {
        script.steps = std::move(steps);
        script.next = 0;
        script.Arm();
    }
    // The replace dialog filled with a find and a replacement text.
    std::vector<std::function<void(HWND)>> Dialog(const char* find, const char* replacement)
    {
        return {[find](HWND) { plat::HeadlessType(find); },
                [](HWND) { plat::HeadlessKey(VK_TAB); },
                [replacement](HWND) {
                    if (*replacement) plat::HeadlessType(replacement);
                    else plat::HeadlessKey(VK_END);
                },
                [](HWND) { plat::HeadlessKey(VK_RETURN); }};
    }
    void ReplaceWith(const char* find, const char* replacement, std::vector<std::function<void(HWND)>> confirm)
    {
        auto steps = Dialog(find, replacement);
        for (auto& s : confirm) steps.push_back(s);
        Script(steps);
        Command(IDM_ReplaceString);
        plat::HeadlessSetModalCallback(nullptr);
    }
    static std::function<void(HWND)> Press(int id)
    {
        return [id](HWND d) { Click(d, id); };
    }
};

TEST_F(ReplaceTest, ReplaceAllStartsEachSearchAfterTheInsertedText)
{
    Open({"aaaa", "xaax"});
    ReplaceWith("aa", "a", {Press(IDC_CONFIRM_ALL)});
    EXPECT_EQ(Lines(doc), (std::vector<std::string>{"aa", "xax"}));
    EXPECT_EQ(ReplaceCount, 3);
    EXPECT_EQ(Status(), "3 個置換しました ");
    EXPECT_STREQ(SearchState.FindHistory[0], "aa");
    EXPECT_STREQ(SearchState.ReplaceHistory[0], "a");
    EXPECT_EQ(SearchState.LastSearchKind, 2);
    EXPECT_EQ(LastDialogCloseId, IDOK);  // the progress box ended by itself
}

TEST_F(ReplaceTest, ReplaceAllIsOneUndoStep)
{
    std::vector<std::string> lines(700, "one two one");
    Open(lines);
    int16_t changes = doc->ChangeCount;
    ReplaceWith("one", "1", {Press(IDC_CONFIRM_ALL)});
    EXPECT_EQ(ReplaceCount, 1400);
    EXPECT_EQ(Text(0), "1 two 1");
    EXPECT_EQ(Text(699), "1 two 1");
    EXPECT_LE(doc->ChangeCount, changes + 1);  // the run does not raise the change count
    Command(IDM_Undo);
    EXPECT_EQ(Lines(doc), lines);
}

TEST_F(ReplaceTest, ConfirmReplacesSkipsAndStops)
{
    Open({"a a a a"});
    ReplaceWith("a", "b", {[this](HWND d) {
                               EXPECT_EQ(doc->SearchHighlight, 1);  // the match is shown while asking
                               char what[80];
                               GetDlgItemText(d, IDC_CONFIRM_WHAT, what, sizeof what);
                               EXPECT_STREQ(what, "[a]→[b]");
                               plat::HeadlessKey(VK_RETURN);  // replace and go on
                           },
                           Press(IDC_CONFIRM_NEXT), Press(IDC_CONFIRM_REPLACE)});
    EXPECT_EQ(Text(0), "b a b a");
    EXPECT_EQ(Status(), "2 個置換しました ");
    ReplaceWith("a", "c", {Press(IDC_CONFIRM_REPLACE)});
    EXPECT_EQ(Text(0), "b a b c");  // the run went on from the cursor
}

TEST_F(ReplaceTest, AnchorsAndEscapesOfTheReplacement)
{
    Open({"xax", "ax"});
    ReplaceWith("x$", "y", {Press(IDC_CONFIRM_ALL)});
    EXPECT_EQ(Lines(doc), (std::vector<std::string>{"xay", "ay"}));
    PutAt(0, 0);
    ReplaceWith("a", "\\t\\\\", {Press(IDC_CONFIRM_ALL)});
    EXPECT_EQ(Lines(doc), (std::vector<std::string>{"x\t\\y", "\t\\y"}));
}

TEST_F(ReplaceTest, EmptyMatchWithEmptyReplacementEndsAtOnce)
{
    Open({"ab"});
    ReplaceWith("^", "", {Press(IDOK)});
    EXPECT_EQ(Text(0), "ab");
    EXPECT_EQ(ReplaceCount, 0);
    EXPECT_EQ(LastDialogCloseId, IDCANCEL);
}

TEST_F(ReplaceTest, GoBackAndFromTop)
{
    Open({"a", "b", "a", "c"});
    SearchState.GoBack = 1;
    SearchState.FromTop = 1;
    PutAt(3, 0);
    ReplaceWith("a", "z", {Press(IDC_CONFIRM_ALL)});
    EXPECT_EQ(Lines(doc), (std::vector<std::string>{"z", "b", "z", "c"}));
    EXPECT_EQ(At(), (std::pair<int32_t, int>{3, 0}));
}

TEST_F(ReplaceTest, KeyMacroReplayKeepsBlanksAndTheWholeReplacement)
{
    Open({"a b x", "a b"});
    SearchState.Case = 1;
    char line[KEY_MACRO_LINE_SIZE];
    FormatReplaceKeyMacroLine(line, sizeof line, "a b", "p, q");
    EXPECT_STREQ(line, "ReplaceString C,-,a\\x20b\x01p\\x2C\\x20q");
    Script({Press(IDC_CONFIRM_ALL)});
    ReplaceStringFromKeyMacro(doc, line);
    EXPECT_EQ(Lines(doc), (std::vector<std::string>{"p, q x", "p, q"}));
    // A line written before blanks were escaped still replays to its end.
    Script({Press(IDC_CONFIRM_ALL)});
    PutAt(0, 0);
    ReplaceStringFromKeyMacro(doc, "ReplaceString C,-,x\x01y z");
    EXPECT_EQ(Text(0), "p, q y z");
}

TEST_F(ReplaceTest, MultiPairSetSwapsInOnePassAndIsClearedOnEveryExit)
{
    Open({"abba"});
    EXPECT_EQ(AddMultiReplacePair("a", "b"), 0);
    EXPECT_EQ(AddMultiReplacePair("b", "a"), 0);
    EXPECT_EQ(AddMultiReplacePair("\\q", "x"), 1);
    EXPECT_EQ(RunMultiReplace(1), 0);
    EXPECT_EQ(Text(0), "baab");
    EXPECT_EQ(Status(), "4 個置換しました ");
    // A document that cannot be edited refuses, and the set is gone.
    AddMultiReplacePair("a", "z");
    doc->ReadOnly = 1;
    EXPECT_EQ(RunMultiReplace(1), 1);
    doc->ReadOnly = 0;
    PutAt(0, 0);
    EXPECT_EQ(RunMultiReplace(1), 0);
    EXPECT_EQ(Text(0), "baab");
    for (int k = 0; k < 10; k++) AddMultiReplacePair("a", "b");
    EXPECT_EQ(AddMultiReplacePair("c", "d"), 1);  // ten pairs at most
    EXPECT_EQ(AddMultiReplacePair(nullptr, nullptr), 1);
    EXPECT_EQ(AddMultiReplacePair("c", "d"), 0);
    AddMultiReplacePair(nullptr, nullptr);
}

TEST_F(ReplaceTest, MacroReplacementRefusesWhatCannotBeEdited)
{
    Open({"aXa"});
    doc->SelectState = 1;
    EXPECT_EQ(ReplaceStringForMacro("a", "b", 1), 1);
    doc->SelectState = 0;
    EXPECT_EQ(Text(0), "aXa");
    EXPECT_EQ(ReplaceStringForMacro("a", "b", 1), 0);
    EXPECT_EQ(Text(0), "bXb");
    EXPECT_EQ(ReplaceStringForMacro(std::string(65, 'a').c_str(), "b", 1), 0);
}

// A replacement that cannot be made ends the run there: what was replaced
// stays, the message says that the run stopped and after how many, and a
// macro is told that it failed.
TEST_F(ReplaceTest, ReplaceAllThatCannotGoOnStopsAndSaysAfterHowMany)
{
    // The ninth replacement would take the line past 2,048 bytes.
    Open({std::string(2040, 'a'), "a"});
    EXPECT_EQ(ReplaceStringForMacro("a", "aa", 1), 1);
    EXPECT_EQ(Text(0), std::string(2048, 'a'));
    EXPECT_EQ(Text(1), "a");
    EXPECT_EQ(ReplaceCount, 8);
    EXPECT_EQ(Status(), "8 個置換したところで中止しました");
    ASSERT_FALSE(answers.shown.empty());
    EXPECT_EQ(answers.shown.back().text, LINE_TOO_LONG_TEXT);
    SetDebugLevel(1);
    EXPECT_EQ(CheckDocument(doc, 1), 1);
    // The very first replacement (the one the confirmation makes) fails:
    // replace-all does not start.
    Fresh({std::string(2048, 'a'), "a"});
    Active = window;
    EXPECT_EQ(ReplaceStringForMacro("a", "aa", 1), 1);
    EXPECT_EQ(Lines(doc), (std::vector<std::string>{std::string(2048, 'a'), "a"}));
    EXPECT_EQ(Status(), "0 個置換したところで中止しました");
    // The same through a multi-pair set.
    answers.shown.clear();
    Fresh({std::string(2047, 'b'), "b"});
    Active = window;
    ASSERT_EQ(AddMultiReplacePair("b", "bb"), 0);
    EXPECT_EQ(RunMultiReplace(1), 1);
    EXPECT_EQ(Text(0), std::string(2048, 'b'));
    EXPECT_EQ(Status(), "1 個置換したところで中止しました");
    // A run that reaches its end is a success again.
    PutAt(0, 0);
    EXPECT_EQ(ReplaceStringForMacro("bb", "c", 1), 0);
    EXPECT_EQ(Status(), "1024 個置換しました ");
}

// The swap file cannot take a block (its disk is full, or runs low): the
// run stops at the first box with the same report, no question is asked,
// and every line is still there, the blocks that could not go out kept in
// memory.
TEST_F(ReplaceTest, ReplaceAllStopsAtTheFirstSwapFailureAndKeepsTheText)
{
    static const struct {
        const char* name;
        bool writeFails;
        uint64_t freeBytes;
    } Cases[] = {{"write refused", true, uint64_t(1) << 30},
                 {"disk low", false, 900 * 1024},
                 {"disk almost full", false, 400 * 1024}};
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.name);
        // Four blocks, which the replacements make eighteen: more than the
        // ten slots hold, so that blocks go to a swap file that grows
        // under the free-space watch (a new one each time).
        std::vector<std::string> lines(1500, "a" + std::string(10, '-'));
        if (doc) FreeDocumentBlocks(doc);
        CloseSwapFile();
        plat::ClearFileFaults();
        ASSERT_EQ(CreateSwapFile(), 1);
        Fresh(lines);
        Active = window;
        PutAt(0, 0);
        answers.shown.clear();
        plat::SetDiskFreeOverride(c.freeBytes);
        ResetSwapSpaceCheck();
        if (c.writeFails) plat::InjectFileFault({plat::FaultOp::Write, "", 1, 112, 1000});
        const std::string longer(64, 'b');
        EXPECT_EQ(ReplaceStringForMacro("a", longer.c_str(), 1), 1);
        EXPECT_LT(ReplaceCount, 1500);
        EXPECT_EQ(Status(), std::to_string(ReplaceCount) + " 個置換したところで中止しました");
        ASSERT_EQ(answers.shown.size(), 1u);
        EXPECT_EQ(answers.shown[0].text.find("リトライ"), std::string::npos) << answers.shown[0].text;
        plat::ClearFileFaults();
        EXPECT_EQ(doc->TextLost, 0);
        std::vector<std::string> now = Lines(doc);
        ASSERT_EQ(now.size(), lines.size());
        for (int i = 0; i < 1500; i++)
            ASSERT_EQ(now[size_t(i)], (i < ReplaceCount ? longer : "a") + std::string(10, '-')) << "line " << i;
        SetDebugLevel(1);
        EXPECT_EQ(CheckDocument(doc, 2), 1);
        SetDebugLevel(0);
    }
}

}  // namespace
