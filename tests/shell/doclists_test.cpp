// The file history kept in [LastEdit] across a restart (names with blanks,
// entries that cannot be kept), the order of the recent list, the two list
// dialogs, and the files named on the command line with their lines.
#include "shellfixture.h"

#include "shell/cmdfiles.h"
#include "shell/doclists.h"
#include "textstore/history.h"
#include "textstore/profile.h"
#include "textstore/rows.h"
#include "textstore/winutil.h"

using shelltest::ReadFile;
using shelltest::WriteFile;

namespace {

// Each test writes its own files, runs the editor through Start and Shutdown from the fixture, and
// then looks at the history in memory, at VJW.INI or at the active document. The list dialogs are
// driven by an answer callback set before the dialog is opened, which records the items and then
// presses Enter. Line numbers on the command line and in the mark entries count from 1, while the
// values checked in memory count from 0, so most expected numbers are one lower than those
// written.
class DocListsTest : public ShellTest {
protected:
    // Opens and closes the profile on each call. A missing file or key gives an empty string, and
    // the buffer holds at most 599 characters of a value.
    std::string Ini(const std::string& key)
    {
        Profile* p = ProfileOpen(Path("VJW.INI").c_str());
        char value[600] = "";
        if (p) {
            if (!ProfileGetString(p, "LastEdit", key.c_str(), value, sizeof value)) value[0] = 0;
            ProfileClose(p);
        }
        return value;
    }
    // The cursor is kept as a row, so it is converted to a line counted from 0; -1 means that no
    // document is active.
    int32_t CursorLine()
    {
        Document* doc = ActiveDocument();
        return doc ? RowToLine(doc, doc->CursorRow) : -1;
    }
};

TEST_F(DocListsTest, HistoryWithBlanksSurvivesARestart)
{
    const std::string spaced = Path("my notes.txt");
    WriteFile(spaced, "one\r\ntwo\r\nthree\r\n");
    WriteFile(Path("b.txt"), "b\r\n");
    DefaultFiles();
    ASSERT_EQ(Start({spaced + ",3", Path("b.txt")}), INIT_RUN);
    // The history must be on disk before the next check. b.txt was opened last and takes the first
    // entry, which leaves the spaced name as LastFile2.
    Shutdown();
    // Written in quotes, read back whole.
    EXPECT_EQ(Ini("LastFile2").rfind("\"" + spaced + "\" ", 0), 0u) << Ini("LastFile2");
    ASSERT_EQ(Start({}), INIT_RUN);
    ASSERT_NE(FileHistoryAt(1), nullptr);
    EXPECT_EQ(std::string(FileHistoryAt(1)->Path), spaced);
    EXPECT_EQ(FileHistoryAt(1)->CursorLine, 2);
    // With no file named, the most recent one opens (LoadLastFile 0).
    ASSERT_NE(ActiveDocument(), nullptr);
    EXPECT_EQ(std::string(ActiveDocument()->Pathname), Path("b.txt"));
}

TEST_F(DocListsTest, EntriesThatCannotBeKeptAreDropped)
{
    const std::string longPath = "/tmp/" + std::string(300, 'x') + ".txt";
    // Only the third entry can be kept. Its numbers all differ, so a field read from the wrong
    // position shows up, and the closing 1f shows that the file time is hexadecimal.
    WriteFile(Path("VJW.INI"), "[Mode]\r\nExcHist=LOG\r\n[LastEdit]\r\nLastFile1=" + longPath +
                                   " 0 0 0 0 0 0 0 0\r\nLastFile2=/tmp/run.log 0 0 0 0 0 1 2 3\r\nLastFile3=\"" +
                                   Path("a b.txt") + "\" 1 2 3 4 5 6 7 8 9 10 11 12 13 1f\r\nLastMark3=0 5 \r\n");
    WriteFile(Path("VJWKEY.INI"), "");
    ASSERT_EQ(Start({Path("VJWKEY.INI")}), INIT_RUN);
    ASSERT_NE(FileHistoryAt(1), nullptr);
    // The key file opened first; the long path and the excluded one are gone.
    const FileHistoryEntry* e = FileHistoryAt(1);
    EXPECT_EQ(std::string(e->Path), Path("a b.txt"));
    EXPECT_EQ(e->WindowRect[3], 4);
    EXPECT_EQ(e->LastChangedLine, 8);
    EXPECT_EQ(e->FileTime, 0x1fu);
    // Marks are stored from 1 with 0 for unset: "0 5" is read as -1 and 4.
    EXPECT_EQ(e->Marks[0], -1);
    EXPECT_EQ(e->Marks[1], 4);
    // An unused entry still has a record, with an empty path.
    EXPECT_FALSE(FileHistoryAt(2)->Path[0]);
}

TEST_F(DocListsTest, HistoryNamesAreATotalOrder)
{
    // "plain" and "/q/plain" share a file name but differ in directory, so they must not compare
    // as equal.
    const char* names[] = {"", "/a/x.txt", "/b/x.txt", "/z/a.txt", "plain", "/q/plain"};
    for (const char* a : names) {
        EXPECT_EQ(CompareHistoryNames(a, a), 0) << a;
        for (const char* b : names) {
            const int ab = CompareHistoryNames(a, b), ba = CompareHistoryNames(b, a);
            if (std::string(a) != b) EXPECT_TRUE((ab < 0 && ba > 0) || (ab > 0 && ba < 0)) << a << " " << b;
        }
    }
    EXPECT_LT(CompareHistoryNames("/z/a.txt", "/a/x.txt"), 0) << "by the name first";
    EXPECT_GT(CompareHistoryNames("", "/a/x.txt"), 0) << "empty last";
}

TEST_F(DocListsTest, RecentListOpensTheCurrentLineAndOpenListSwitches)
{
    WriteFile(Path("a.txt"), "a\r\n");
    WriteFile(Path("b.txt"), "b\r\n");
    DefaultFiles();
    ASSERT_EQ(Start({Path("a.txt"), Path("b.txt")}), INIT_RUN);
    // Close a.txt; the recent list shows it as the first file not open.
    HWND aWindow = DocumentTable[FindDocumentByName(Path("a.txt").c_str())].Window;
    SendMessage(aWindow, WM_CLOSE, 0, 0);
    Pump();
    std::vector<std::string> lines;
    // Enter is pressed without moving the selection, so a.txt reopens only if the dialog already
    // starts on it, past the line of the open b.txt.
    answer = [&](const std::string&) {
        HWND list = GetDlgItem(GetActiveWindow(), IDC_RECENT_LIST);
        ListBoxState s{};
        GetListBoxState(list, &s);
        for (int i = 0; i < s.Count; i++) lines.push_back(s.Items[i]);
        plat::HeadlessKey(VK_RETURN);
    };
    FileLastList(nullptr);
    Pump();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_NE(lines[0].find("編集中"), std::string::npos) << lines[0];
    EXPECT_GE(FindDocumentByName(Path("a.txt").c_str()), 0);

    // The list of open documents: the active one marked, Enter switches.
    lines.clear();
    answer = [&](const std::string&) {
        HWND list = GetDlgItem(GetActiveWindow(), IDC_FILELIST_LIST);
        ListBoxState s{};
        GetListBoxState(list, &s);
        for (int i = 0; i < s.Count; i++) lines.push_back(s.Items[i]);
        // The state is a local copy, so the changed selection takes effect only once it is set
        // back. With two documents this always picks the other one.
        s.Current = int16_t(s.Current == 0 ? 1 : 0);
        SetListBoxState(list, &s);
        plat::HeadlessKey(VK_RETURN);
    };
    HWND before = ActiveDocumentWindow;
    FileList(nullptr);
    Pump();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(ActiveDocumentWindow, before);
}

TEST_F(DocListsTest, LinesOfFileArgumentsFollowOneRule)
{
    std::string text;
    for (int i = 1; i <= 50; i++) text += "line " + std::to_string(i) + "\r\n";
    WriteFile(Path("a.txt"), text);
    DefaultFiles();
    // The first number given for a file wins over a later one, and a number attached to the file
    // wins over -J. Zero goes to the first line. 999 stops at 50, the empty line after the last of
    // the 50 line breaks.
    struct {
        std::vector<std::string> args;
        int32_t line;
    } const cases[] = {
        {{Path("a.txt") + ",10,5"}, 9},
        {{Path("a.txt"), ",10", ",5"}, 9},
        {{"-J30", Path("a.txt")}, 29},
        {{"-J30", Path("a.txt") + ",5"}, 4},
        {{Path("a.txt") + ",0"}, 0},
        {{Path("a.txt"), ",0"}, 0},
        {{"-J0", Path("a.txt")}, 0},
        {{Path("a.txt") + ",999"}, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        ASSERT_EQ(Start(c.args), INIT_RUN);
        EXPECT_EQ(CursorLine(), c.line);
        Shutdown();
    }
    char spec[] = "a.txt,-3,x";
    int32_t column = 0;
    EXPECT_EQ(ParseLineColumnSuffix(spec, &column), 2);
    EXPECT_EQ(column, -1);
}

}  // namespace
