// The key list and the function list in the running editor: the lists
// written to their files, a command typed into the document or run, and a
// preselected command.
#include "shellfixture.h"

#include <algorithm>
#include <string>

#include "editing/commands.h"
#include "editing/keylist.h"
#include "editing/keylist.rh"
#include "textstore/winutil.h"

using shelltest::ReadFile;
using shelltest::WriteFile;

namespace {

// Runs the key list and function list dialogs and presses their buttons from the answer callback,
// while ListKey, ShowFunctionListFor or ListEdit has not yet returned. SetUp starts the editor
// with two key bindings and one document. The tests then check the text files the dialogs write,
// the list box state and the document's change count.
class KeyListTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        WriteFile(Path("VJW.INI"), "");
        WriteFile(Path("VJWKEY.INI"), "[Key]\r\nCTRL\t\tz\t= FileOpen\r\n\t\tF5\t= Font\r\n");
        WriteFile(Path("memo.txt"), "\r\n");
        ASSERT_EQ(Start({Path("memo.txt")}), INIT_RUN);
    }
    // The control is looked up in the active window, so this works while the dialog is up, inside
    // an answer callback.
    static void Click(int id) { plat::HeadlessClick(GetDlgItem(GetActiveWindow(), id), 3, 3); }
    // The line the function list shows as current.
    static std::string CurrentFunction()
    {
        // Without a current line this returns "", so a comparison fails instead of indexing Items
        // with a negative number.
        ListBoxState s{};
        if (!GetListBoxState(GetDlgItem(GetActiveWindow(), IDC_FUNCTION_LIST), &s) || s.Current < 0) return "";
        return s.Items[s.Current];
    }
};

TEST_F(KeyListTest, TheKeyListIsWrittenLineByLine)
{
    answer = [](const std::string&) { Click(IDC_KEY_LIST_WRITE); };
    ListKey(nullptr);
    std::string file = ReadFile(Path("VJWKEY.TXT"));
    ASSERT_FALSE(file.empty());
    // A NUL would show that bytes beyond a line's text had been written.
    EXPECT_EQ(file.find('\0'), std::string::npos);
    EXPECT_EQ(file.substr(file.size() - 2), "\r\n");
    EXPECT_NE(file.find(" C  z             FileOpen"), std::string::npos) << file;
}

// A key list longer than its box shows its scroll bar.
TEST_F(KeyListTest, ALongKeyListShowsItsScrollBar)
{
    // SetUp has already started the editor with its own bindings, so it is restarted on the longer
    // key file.
    Shutdown();
    std::string keys = "[Key]\r\n";
    for (char c = 'a'; c <= 'y'; ++c) keys += std::string("CTRL\t\t") + c + "\t= FileOpen\r\n";
    WriteFile(Path("VJWKEY.INI"), keys);
    ASSERT_EQ(Start({Path("memo.txt")}), INIT_RUN);
    int count = 0, shown = 0, low = 0, high = 0;
    bool bar = false;
    answer = [&](const std::string&) {
        HWND list = GetDlgItem(GetActiveWindow(), IDC_KEY_LIST);
        count = int(SendMessage(list, LB_GETCOUNT, 0, 0));
        RECT r{};
        GetClientRect(list, &r);
        // Division drops a partly visible row, and std::max keeps a zero or LB_ERR height from
        // becoming the divisor.
        shown = r.bottom / std::max(1, int(SendMessage(list, LB_GETITEMHEIGHT, 0, 0)));
        bar = (GetWindowLong(list, GWL_STYLE) & WS_VSCROLL) != 0;
        GetScrollRange(list, SB_VERT, &low, &high);
        Click(IDOK);
    };
    ListKey(nullptr);
    ASSERT_GT(count, shown);
    EXPECT_TRUE(bar);
    // The range is the highest possible top row: 25 entries in a box showing 10 would give 15.
    EXPECT_EQ(high - low, count - shown);
}

TEST_F(KeyListTest, FunctionListTypesTheChosenNameAndWritesItsFile)
{
    std::string current;
    answer = [&](const std::string&) {
        current = CurrentFunction();
        Click(IDC_FUNCTION_LIST_TYPE);
    };
    ShowFunctionListFor("FileOpen");
    // The trailing blank makes the whole name match, not just its beginning.
    EXPECT_EQ(current.substr(0, 9), "FileOpen ");
    Document* doc = ActiveDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_GT(doc->ChangeCount, 0);  // the name went into the document

    answer = [&](const std::string&) { Click(IDC_FUNCTION_LIST_WRITE); };
    ListEdit(nullptr);
    std::string file = ReadFile(Path("VJWFUNC.TXT"));
    size_t at = file.find("FileOpen ");
    ASSERT_NE(at, std::string::npos);
    // Cut at the line end, so that the marks checked below cannot come from another command's row.
    std::string row = file.substr(at, file.find("\r\n", at) - at);
    EXPECT_NE(row.find("Z><MenuBar1>"), std::string::npos) << row;
    EXPECT_NE(row.find("<Tool>"), std::string::npos) << row;
}

}  // namespace
