// The editor's own Open dialog in the running editor, answered by keys: the
// listing of a fixture tree by patterns, several files opened at once, a
// typed pattern and a typed directory, names that cannot be opened
// together, and the preview of a file.
#include "shellfixture.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <regex>
#include <set>

#include "display/services.h"
#include "textstore/filepreview.h"
#include "textstore/opencmds.h"
#include "textstore/opendlg.h"

using shelltest::WriteFile;

namespace {

// Drives the Open dialog from a script while it runs its own message loop. SetUp builds a small
// tree, starts the editor without documents and installs an answer function, which is called
// whenever a dialog waits for input. For the Open dialog it saves the list in seen and then runs
// the next entry of steps, so seen[i] is the listing that steps[i] acted on. Tests therefore fill
// steps before they open the dialog and compare seen and the open documents afterwards. The
// preview tests at the end set their own answers instead.
class OpenDialogTest : public ShellTest {
protected:
    // The lines of the list each time the dialog waited, and what to do at
    // each wait (the dialog, its list).
    std::vector<std::vector<std::string>> seen;
    std::vector<std::function<void(HWND, HWND)>> steps;
    // Index of the next entry of steps. A test that opens the dialog more than once has to set it
    // back together with steps and seen.
    size_t step = 0;
    // What the name field held after the dialog turned the typed names down.
    std::string refused;

    void SetUp() override
    {
        ShellTest::SetUp();
        answer = [this](const std::string& caption) {
            HWND dialog = GetActiveWindow();
            HWND list = GetDlgItem(dialog, IDC_OPEN_LIST);
            // Other boxes, and windows without the file list, are simply confirmed, so they
            // neither use up a step nor add a listing.
            if (caption.find("開く") == std::string::npos || !list) {
                plat::HeadlessKey(VK_RETURN);
                return;
            }
            ListBoxState s{};
            GetListBoxState(list, &s);
            std::vector<std::string> lines;
            for (int i = 0; i < s.Count; i++) lines.push_back(s.Items[i]);
            // Saved before the step runs, so the entry shows the list as it was before the step
            // changed it.
            seen.push_back(lines);
            // The index moves on before the step's body runs, so a wait that arises within the
            // step would already get the next one. When the steps are used up, Esc closes the
            // dialog, so a short script can't leave it waiting.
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
        // Started without a file, so the documents found later come from the dialog.
        EXPECT_EQ(Start({}), INIT_RUN);
    }

    // The names shown in a listing (the text before the first blank).
    static std::vector<std::string> Names(const std::vector<std::string>& lines)
    {
        std::vector<std::string> names;
        // A line without a blank is kept whole, because find then returns npos. A name that itself
        // holds blanks would be cut at the first one.
        for (const auto& l : lines) names.push_back(l.substr(0, l.find(' ')));
        return names;
    }

    // A table entry without a window is a free slot and is left out. The names are sorted so that
    // the checks don't depend on which slot a file got.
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
        // The field gets the focus first, so an Enter that follows is pressed in it and not in the
        // list.
        SetFocus(GetDlgItem(dialog, id));
        SetDlgItemText(dialog, id, text);
    }
};

TEST_F(OpenDialogTest, ListsByPatternAndOpensSeveralMarkedFiles)
{
    steps.push_back([](HWND, HWND list) {
        SetFocus(list);
        // The first Space marks a.txt and goes to b.txt, the second marks b.txt, and Enter opens
        // the marked files together.
        Keys({VK_SPACE, VK_SPACE, VK_RETURN});  // Space marks and moves on
    });
    OpenFilesWithDialog(dir.c_str(), (dir + "/*.txt").c_str(), 1);
    Pump();
    // Stops the test if the dialog never waited, since seen[0] wouldn't exist.
    ASSERT_FALSE(seen.empty());
    // Files first by name, then the directories, ".." and the root, then
    // the drive; other patterns, backups and binaries are not listed.
    EXPECT_EQ(Names(seen[0]), (std::vector<std::string>{"a.txt", "b.txt", "/sub/", "/..", "/", "C:"}));
    EXPECT_EQ(OpenNames(), (std::vector<std::string>{"a.txt", "b.txt"}));
}

// Names longer than 8.3 widen the name column of the whole listing: the
// sizes, dates and attributes of every row stay in line, and are shown.
TEST_F(OpenDialogTest, LongNamesKeepTheColumnsInLine)
{
    WriteFile(Path("a-rather-long-file-name.txt"), "long\r\n");
    mkdir(Path("a-long-directory-name").c_str(), 0755);
    size_t shown = 0;
    steps.push_back([&shown](HWND, HWND list) {
        ListBoxState st{};
        GetListBoxState(list, &st);
        // The width is only known while the dialog is open, so it is copied here for the check
        // after it has closed.
        shown = size_t(st.ColumnWidth);
        Keys({VK_ESCAPE});
    });
    OpenFilesWithDialog(dir.c_str(), (dir + "/*.*").c_str(), 1);
    Pump();
    ASSERT_FALSE(seen.empty());
    // Matches the tail of a row: date, two blanks, a time whose hour may start with a blank, and
    // four attribute places that hold a letter or a dash. The $ makes a row fail whose attributes
    // are cut off.
    const std::regex date(R"(\d\d-\d\d-\d\d  [ \d]\d:\d\d:\d\d [-R][-H][-S][-A]$)");
    std::set<long> dates;
    int rows = 0;
    for (const std::string& line : seen[0]) {
        std::smatch m;
        if (!std::regex_search(line, m, date)) continue;
        rows++;
        // The position where the date begins. The set keeps different positions only, so one
        // element at the end means that all dated rows are in line.
        dates.insert(long(m.position(0)));
        // A row longer than the list's column would lose its end on the screen, even if the dates
        // are in line.
        EXPECT_LE(line.size(), shown) << "cut: " << line;
    }
    // Three short text names, the long one and the two directories make six, even if the backup
    // and the program aren't listed.
    EXPECT_GE(rows, 6) << "the files and the directories with their dates";
    EXPECT_EQ(dates.size(), 1u) << "the dates in one column";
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
    // Needed for old.bak to appear for the typed pattern *.bak. The setting is global, which is
    // why it is put back at the end of the test.
    OpenSettings.ShowBackup = 1;
    OpenFilesWithDialog(dir.c_str(), (dir + "/*.txt").c_str(), 1);
    Pump();
    ASSERT_GE(seen.size(), 3u);
    // The two patterns give one common list, sorted by name: c.c before old.bak.
    EXPECT_EQ(Names(seen[1])[0], "c.c");
    EXPECT_EQ(Names(seen[1])[1], "old.bak");
    EXPECT_EQ(Names(seen[2])[0], "d.txt");
    // Only d.txt, opened by Enter on the first row of the list of "sub/" without a mark.
    EXPECT_EQ(OpenNames(), (std::vector<std::string>{"d.txt"}));
    ASSERT_NE(NameHistory[0], nullptr);
    // The newest entry comes first, so the directory typed last is at 0 and the patterns typed
    // before it are at 1. The file taken from the list was never typed and isn't among them.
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
        // This step runs only if the dialog waits a second time, which already shows that the two
        // names didn't close it.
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
    // Neither start value passes the checks at the end, so a step that never ran makes the test
    // fail.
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
        // Read at the next wait, after the keys of the first step have been handled.
        for (int i = 0; i < s.Count; i++) marked += s.Marks[i] ? 1 : 0;
        Keys({VK_ESCAPE});
    });
    OpenFilesWithDialog(dir.c_str(), (dir + "/*.txt").c_str(), 1);
    Pump();
    int lowest = 0;
    // The limit is the smaller of the free slots and 23. Counting the slots after the dialog gives
    // the same number as before, because nothing was opened.
    EXPECT_EQ(maxMarked, std::min(CountFreeDocumentSlots(&lowest), 23));
    EXPECT_EQ(marked, 0);
    EXPECT_TRUE(OpenNames().empty());
}

TEST_F(OpenDialogTest, TheRootListsTheRootAndTheDriveItsCurrentDirectory)
{
    // The listing ends with the root entry and the drive: the root lists
    // the root, the drive its current directory (the one listed).
    for (int fromEnd : {0, 1}) {
        // All three are cleared together, otherwise the second round would go on behind the steps
        // of the first.
        seen.clear();
        step = 0;
        steps.clear();
        steps.push_back([fromEnd](HWND, HWND list) {
            ListBoxState s{};
            GetListBoxState(list, &s);
            // Counted from the end, so that the number of files doesn't matter: with six rows, 0
            // gives row 5, the drive, and 1 gives row 4, the root.
            s.Current = int16_t(s.Count - 1 - fromEnd);
            // The whole state is read, changed in one field and written back, which keeps the rest
            // of the list as it was.
            SetListBoxState(list, &s);
            SetFocus(list);
            Keys({VK_RETURN});
        });
        steps.push_back([](HWND, HWND) { Keys({VK_ESCAPE}); });
        OpenFilesWithDialog(dir.c_str(), (dir + "/*.txt").c_str(), 1);
        Pump();
        ASSERT_GE(seen.size(), 2u) << fromEnd;
        std::vector<std::string> names = Names(seen[1]);
        if (fromEnd == 1) {
            EXPECT_NE(std::find(names.begin(), names.end(), "/tmp/"), names.end());
            EXPECT_EQ(std::find(names.begin(), names.end(), "/.."), names.end()) << "no parent at the root";
        } else {
            // The drive leads back to its current directory, the one listed already, so both
            // listings must be equal.
            EXPECT_EQ(names, Names(seen[0]));
        }
    }
}

TEST_F(OpenDialogTest, AnUntouchedUntitledDocumentGivesWayAndTheSystemDialogOpensReadOnly)
{
    // The own dialog: the only window shows an untitled document, left
    // untouched; the file opened takes its place.
    FileNew(nullptr);
    Pump();
    // The one entry is the untitled document, which has a window like any other.
    ASSERT_EQ(OpenNames().size(), 1u);
    steps.push_back([this](HWND dialog, HWND) {
        // A full path, so the name doesn't depend on the directory the dialog starts in.
        TypeInto(dialog, IDC_OPEN_NAME, Path("b.txt").c_str());
        Keys({VK_RETURN});
    });
    FileOpenVJ(nullptr);
    Pump();
    // One name only: had b.txt been given a further slot, the untitled document would still be in
    // the list.
    EXPECT_EQ(OpenNames(), (std::vector<std::string>{"b.txt"}));
    // The system's dialog: a.txt with the read-only box checked.
    answer = [this](const std::string&) {
        HWND dialog = GetActiveWindow();
        SetDlgItemText(dialog, edt1, Path("a.txt").c_str());
        CheckDlgButton(dialog, chx1, 1);
        // Posted and not sent, so the dialog closes after this function has returned and not while
        // it is still using the window.
        PostMessage(dialog, WM_COMMAND, IDOK, 0);
    };
    FileOpenCommon(nullptr);
    Pump();
    const int slot = FindDocumentByName(Path("a.txt").c_str());
    ASSERT_GE(slot, 0);
    EXPECT_EQ(DocumentTable[slot].ReadOnly, 1);
    // The read-only choice applies to the file opened with it; the document already open stays
    // writable.
    EXPECT_EQ(DocumentTable[FindDocumentByName(Path("b.txt").c_str())].ReadOnly, 0);
    EXPECT_EQ(OpenModeChoice, 0);
}

TEST_F(OpenDialogTest, PathSlotsAreRegisteredAndSwitchedTo)
{
    ASSERT_NE(PathSlots[0], nullptr);
    // Index 0 is the slot that the comments below call slot 1, and index 1, emptied on the next
    // line, is slot 2.
    std::strcpy(PathSlots[0], dir.c_str());
    PathSlots[1][0] = 0;
    std::string cancelLabel;
    int openWaits = 0;
    answer = [&](const std::string&) {
        HWND dialog = GetActiveWindow();
        // The two dialogs are told apart by this control: only the path switch dialog has the list
        // of slots.
        if (HWND slots = GetDlgItem(dialog, IDC_PATHSW_LIST)) {
            // The slot is filled by the first visit, so a further wait of this dialog doesn't
            // register a second time.
            if (PathSlots[1][0] == 0) {
                // Slot 2 takes the directory listed now.
                SendMessage(slots, LB_SETCURSEL, 1, 0);
                SendMessage(dialog, WM_COMMAND, IDC_PATHSW_REGISTER, 0);
                char label[40] = "";
                // Read after the registration, when the button is expected to say that it ends the
                // dialog, since there is nothing left to cancel.
                GetDlgItemText(dialog, IDCANCEL, label, sizeof label);
                cancelLabel = label;
            }
            // Slot 1 is switched to.
            SendMessage(slots, LB_SETCURSEL, 0, 0);
            // Setting the selection with a message doesn't notify the parent in Windows, so the
            // notification that a real click would cause is sent by hand.
            SendMessage(dialog, WM_COMMAND, WPARAM(IDC_PATHSW_LIST), MAKELPARAM(0, LBN_SELCHANGE));
            PostMessage(dialog, WM_COMMAND, IDOK, 0);
            return;
        }
        HWND list = GetDlgItem(dialog, IDC_OPEN_LIST);
        ListBoxState st{};
        GetListBoxState(list, &st);
        std::vector<std::string> lines;
        for (int i = 0; i < st.Count; i++) lines.push_back(st.Items[i]);
        seen.push_back(lines);
        // Counts only the waits of the Open dialog: first go to "sub/", then open the path switch
        // dialog, and on the return close with Esc.
        switch (openWaits++) {
        case 0: TypeInto(dialog, IDC_OPEN_NAME, "sub/"); Keys({VK_RETURN}); break;
        case 1: PostMessage(dialog, WM_COMMAND, IDC_OPEN_PATHSWITCH, 0); break;
        default: Keys({VK_ESCAPE}); break;
        }
    };
    OpenFilesWithDialog(dir.c_str(), (dir + "/*.txt").c_str(), 1);
    Pump();
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(Names(seen[1])[0], "d.txt");
    EXPECT_EQ(Names(seen[2])[0], "a.txt") << "back in the directory of slot 1";
    // Slot 2 holds the directory listed at the time of the registration, not the one the dialog
    // was opened with.
    EXPECT_EQ(std::string(PathSlots[1]), dir + "/sub");
    EXPECT_EQ(cancelLabel, "終了");
}

TEST_F(OpenDialogTest, NamesWithBlanksAndSemicolonsOpenAsTheyAre)
{
    // In the name field a semicolon separates patterns. A name picked from the list must not be
    // split that way.
    WriteFile(Path("my notes;2.txt"), "n\r\n");
    steps.push_back([](HWND, HWND list) {
        SetFocus(list);
        Keys({VK_DOWN, VK_DOWN, VK_RETURN});  // a.txt, b.txt, then the new one
    });
    OpenFilesWithDialog(dir.c_str(), (dir + "/*.txt").c_str(), 1);
    Pump();
    EXPECT_EQ(OpenNames(), (std::vector<std::string>{"my notes;2.txt"}));
}

}  // namespace

class PreviewTest : public ShellTest {};

TEST_F(PreviewTest, EndMarkOnlyWhenTheWholeFileWasShown)
{
    DefaultFiles();
    ASSERT_EQ(Start({}), INIT_RUN);
    // With PVSize at 2 the limit is 2 * 1024 = 2048 bytes. The cases lie well below it, exactly on
    // it and one byte above, where the end mark must be missing.
    struct {
        size_t size;
        bool eof;
    } const cases[] = {{100, true}, {2048, true}, {2049, false}};
    for (const auto& c : cases) {
        std::string text;
        while (text.size() < c.size) text += "0123456789abcdefghi\n";
        // The loop adds blocks of 20 bytes and may go too far: for 2049 it stops at 2060, and the
        // rest is cut off here.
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
        // The length is tested first, because with fewer than five characters the subtraction
        // would wrap round and substr would throw.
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
    // A file that can't be read still opens the preview, with this message in place of the text.
    EXPECT_EQ(shown, "読み込めませんでした");
}
