// The editor's own Open dialog in the running editor, answered by keys: the
// listing of a fixture tree by patterns, several files opened at once, a
// typed pattern and a typed directory, names that cannot be opened
// together, and the preview of a file.
#include "shellfixture.h"

#include <sys/stat.h>

#include "display/services.h"
#include "textstore/filepreview.h"
#include "textstore/opencmds.h"
#include "textstore/opendlg.h"

using shelltest::WriteFile;

namespace {

class OpenDialogTest : public ShellTest {
protected:
    // The lines of the list each time the dialog waited, and what to do at
    // each wait (the dialog, its list).
    std::vector<std::vector<std::string>> seen;
    std::vector<std::function<void(HWND, HWND)>> steps;
    size_t step = 0;
    std::string refused;

    void SetUp() override
    {
        ShellTest::SetUp();
        answer = [this](const std::string& caption) {
            HWND dialog = GetActiveWindow();
            HWND list = GetDlgItem(dialog, IDC_OPEN_LIST);
            if (caption.find("開く") == std::string::npos || !list) {
                plat::HeadlessKey(VK_RETURN);
                return;
            }
            ListBoxState s{};
            GetListBoxState(list, &s);
            std::vector<std::string> lines;
            for (int i = 0; i < s.Count; i++) lines.push_back(s.Items[i]);
            seen.push_back(lines);
            if (step < steps.size()) steps[step++](dialog, list);
            else plat::HeadlessKey(VK_ESCAPE);
        };
        WriteFile(Path("a.txt"), "alpha\r\n");
        WriteFile(Path("b.txt"), "beta\r\n");
        WriteFile(Path("c.c"), "int c;\r\n");
        WriteFile(Path("x.exe"), "MZ");
        WriteFile(Path("old.bak"), "old\r\n");
        mkdir(Path("sub").c_str(), 0755);
        WriteFile(Path("sub/d.txt"), "delta\r\n");
        DefaultFiles();
        EXPECT_EQ(Start({}), INIT_RUN);
    }

    // The names shown in a listing (the text before the first blank).
    static std::vector<std::string> Names(const std::vector<std::string>& lines)
    {
        std::vector<std::string> names;
        for (const auto& l : lines) names.push_back(l.substr(0, l.find(' ')));
        return names;
    }

    std::vector<std::string> OpenNames()
    {
        std::vector<std::string> names;
        for (int i = 0; i < MAX_DOCUMENTS; i++)
            if (DocumentTable[i].Window) names.push_back(DocumentTable[i].Filename);
        std::sort(names.begin(), names.end());
        return names;
    }

    static void Keys(std::initializer_list<unsigned> keys)
    {
        for (unsigned k : keys) plat::HeadlessKey(k);
    }
    static void TypeInto(HWND dialog, int id, const char* text)
    {
        SetFocus(GetDlgItem(dialog, id));
        SetDlgItemText(dialog, id, text);
    }
};

TEST_F(OpenDialogTest, ListsByPatternAndOpensSeveralMarkedFiles)
{
    steps.push_back([](HWND, HWND list) {
        SetFocus(list);
        Keys({VK_SPACE, VK_SPACE, VK_RETURN});  // Space marks and moves on
    });
    OpenFilesWithDialog(dir.c_str(), (dir + "/*.txt").c_str(), 1);
    Pump();
    ASSERT_FALSE(seen.empty());
    // Files first by name, then the directories, ".." and the root, then
    // the drive; other patterns, backups and binaries are not listed.
    EXPECT_EQ(Names(seen[0]), (std::vector<std::string>{"a.txt", "b.txt", "/sub/", "/..", "/", "C:"}));
    EXPECT_EQ(OpenNames(), (std::vector<std::string>{"a.txt", "b.txt"}));
}

TEST_F(OpenDialogTest, TypedPatternsDirectoriesAndNames)
{
    // Two patterns at once, then a directory, then a file of it by Enter on
    // the list.
    steps.push_back([](HWND dialog, HWND) {
        TypeInto(dialog, IDC_OPEN_NAME, "*.c;*.bak");
        Keys({VK_RETURN});
    });
    steps.push_back([](HWND dialog, HWND) {
        TypeInto(dialog, IDC_OPEN_NAME, "sub/");
        Keys({VK_RETURN});
    });
    steps.push_back([](HWND, HWND list) {
        SetFocus(list);
        Keys({VK_RETURN});
    });
    OpenSettings.ShowBackup = 1;
    OpenFilesWithDialog(dir.c_str(), (dir + "/*.txt").c_str(), 1);
    Pump();
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(Names(seen[1])[0], "c.c");
    EXPECT_EQ(Names(seen[1])[1], "old.bak");
    EXPECT_EQ(Names(seen[2])[0], "d.txt");
    EXPECT_EQ(OpenNames(), (std::vector<std::string>{"d.txt"}));
    ASSERT_NE(NameHistory[0], nullptr);
    EXPECT_STREQ(NameHistory[0], "sub/");
    EXPECT_STREQ(NameHistory[1], "*.c;*.bak");
    OpenSettings.ShowBackup = 0;
}

TEST_F(OpenDialogTest, TwoTypedNamesAreRefusedAndATypedNameOpens)
{
    steps.push_back([](HWND dialog, HWND) {
        TypeInto(dialog, IDC_OPEN_NAME, "a.txt;b.txt");
        Keys({VK_RETURN});
    });
    steps.push_back([this](HWND dialog, HWND) {
        char text[100] = "";
        GetDlgItemText(dialog, IDC_OPEN_NAME, text, sizeof text);
        refused = text;
        TypeInto(dialog, IDC_OPEN_NAME, "b.txt");
        Keys({VK_RETURN});
    });
    OpenFilesWithDialog(dir.c_str(), (dir + "/*.txt").c_str(), 1);
    Pump();
    EXPECT_EQ(refused, "a.txt;b.txt") << "the dialog stayed with the text";
    EXPECT_EQ(OpenNames(), (std::vector<std::string>{"b.txt"}));
}

TEST_F(OpenDialogTest, DirectoryItemsTakeNoMarkAndTheLimitIsTheFreeSlots)
{
    int maxMarked = -2;
    int marked = -1;
    steps.push_back([&](HWND, HWND list) {
        ListBoxState s{};
        GetListBoxState(list, &s);
        maxMarked = s.MaxMarked;
        SetFocus(list);
        // On "/sub/": Space marks nothing.
        Keys({VK_DOWN, VK_DOWN, VK_SPACE});
    });
    steps.push_back([&](HWND, HWND list) {
        ListBoxState s{};
        GetListBoxState(list, &s);
        marked = 0;
        for (int i = 0; i < s.Count; i++) marked += s.Marks[i] ? 1 : 0;
        Keys({VK_ESCAPE});
    });
    OpenFilesWithDialog(dir.c_str(), (dir + "/*.txt").c_str(), 1);
    Pump();
    int lowest = 0;
    EXPECT_EQ(maxMarked, std::min(CountFreeDocumentSlots(&lowest), 23));
    EXPECT_EQ(marked, 0);
    EXPECT_TRUE(OpenNames().empty());
}

}  // namespace

class PreviewTest : public ShellTest {};

TEST_F(PreviewTest, EndMarkOnlyWhenTheWholeFileWasShown)
{
    DefaultFiles();
    ASSERT_EQ(Start({}), INIT_RUN);
    struct {
        size_t size;
        bool eof;
    } const cases[] = {{100, true}, {2048, true}, {2049, false}};
    for (const auto& c : cases) {
        std::string text;
        while (text.size() < c.size) text += "0123456789abcdefghi\n";
        text.resize(c.size);
        WriteFile(Path("p.txt"), text);
        std::string shown;
        answer = [&](const std::string&) {
            HWND dialog = GetActiveWindow();
            static char buffer[8000];
            GetDlgItemText(dialog, IDC_PREVIEW_TEXT, buffer, sizeof buffer);
            shown = buffer;
            plat::HeadlessKey(VK_ESCAPE);
        };
        CommonSettings.PVSize = 2;
        EXPECT_EQ(ShowFilePreview(FrameWindow, Path("p.txt").c_str()), 0);
        const bool eof = shown.size() >= 5 && shown.substr(shown.size() - 5) == "[EOF]";
        EXPECT_EQ(eof, c.eof) << c.size;
    }
    answer = [&](const std::string&) { plat::HeadlessKey(VK_ESCAPE); };
    std::string shown;
    answer = [&](const std::string&) {
        static char buffer[200];
        GetDlgItemText(GetActiveWindow(), IDC_PREVIEW_TEXT, buffer, sizeof buffer);
        shown = buffer;
        plat::HeadlessKey(VK_ESCAPE);
    };
    ShowFilePreview(FrameWindow, Path("missing.txt").c_str());
    EXPECT_EQ(shown, "読み込めませんでした");
}
