// The resident list headless: docking on the four sides with its splitter
// strip, the refresh reasons, the types' contents, keys and menu commands;
// the binders' profile round trip and their list; the preview's services.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "searchfixture.h"
#include "plat/faults.h"
#include "editing/cmdids.h"
#include "search/lists/binders.h"
#include "search/lists/binders.rh"
#include "search/lists/builder.h"
#include "search/lists/outline.h"
#include "search/lists/preview.h"
#include "search/lists/toolcontents.h"
#include "search/lists/toollist.h"
#include "shell/controls/exedit.h"
#include "shell/messages.h"
#include "textstore/filepreview.h"
#include "textstore/history.h"
#include "textstore/profile.h"
#include "textstore/settings.h"

namespace {

// Exercises the resident tool list, the binders behind one of its types, and the file preview, all
// in a headless frame window. The fixture docks a list beside the MDI client; tests change
// CommonSettings or send commands, let posted messages run, then read window rectangles and list
// box rows. Settings, binders, outline and window handles are global, so TearDown puts them back
// or frees them. A refresh travels as a posted message, which is why nothing can be read from the
// list until the queue has been pumped.
void Pump()
{
    MSG msg;
    // The limit ends the loop even if handling a message keeps posting new ones; a plain drain
    // could then hang the test.
    for (int i = 0; i < 200 && PeekMessage(&msg, 0, 0, 0, PM_REMOVE); i++) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

// Copies the rows as they are now. Call it again after a refresh, since the returned strings do
// not follow the list.
std::vector<std::string> Items(HWND list)
{
    std::vector<std::string> out;
    int n = int(SendMessage(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; i++) {
        char text[600] = "";
        SendMessage(list, LB_GETTEXT, WPARAM(i), LPARAM(text));
        out.push_back(text);
    }
    return out;
}

class ToolListTest : public SearchTest {
protected:
    HWND frame = 0;
    // A copy of all settings, taken before SetUp changes them and written back at the end of
    // TearDown.
    CommonSettingsRecord saved;

    void SetUp() override
    {
        SearchTest::SetUp();
        saved = CommonSettings;
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "ToolListTestFrame";
        RegisterClass(&wc);
        frame = CreateWindow("ToolListTestFrame", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600, 0, 0, 0, nullptr);
        FrameWindow = frame;
        // The base fixture made the client a top-level window. It has to become a visible child of
        // the frame, because the docking tests measure it in frame coordinates and a hidden client
        // blocks most refreshes.
        SetParent(client, frame);
        SetWindowLong(client, GWL_STYLE, WS_CHILD | WS_VISIBLE);
        ShowWindow(client, SW_SHOW);
        // With the other bars off, the list and the client share the whole client area of the
        // frame, so edges can be compared exactly.
        CommonSettings.ToolBar = CommonSettings.StatusBar = CommonSettings.FunctionKey = 0;
        CommonSettings.AlwaysWinPrint = 1;
        // Width for the left and right sides, height for the top and bottom. The two differ so
        // that a mix-up shows.
        CommonSettings.AlwaysWinxDot = 150;
        CommonSettings.AlwaysWinyDot = 90;
        CommonSettings.AlwaysWinPos = 101;
        ASSERT_EQ(CreateToolList(frame), 1);
        Pump();
    }

    void TearDown() override
    {
        UpdatePreviewWindow(nullptr);
        if (FilePreviewWindow()) DestroyWindow(FilePreviewWindow());
        if (ResidentListWindow) DestroyWindow(ResidentListWindow);
        ResidentListWindow = 0;
        // Destroying a window destroys its children too. The client is detached first because the
        // base TearDown destroys it itself.
        SetParent(client, 0);
        DestroyWindow(frame);
        FrameWindow = 0;
        FreeOutline();
        FreeBinders();
        CommonSettings = saved;
        SearchTest::TearDown();
    }

    HWND List() { return ToolListBox(); }
    // Posts the request and runs the queue, so the list is up to date on return. The reason
    // matters: some are ignored in certain states, such as 0 while the client is hidden.
    void Refresh(int reason)
    {
        PostToolListRefresh(reason);
        Pump();
    }
    // Window rectangles are in screen coordinates; both corners are converted so they compare
    // directly with the frame's client area.
    RECT InFrame(HWND w)
    {
        RECT r;
        GetWindowRect(w, &r);
        POINT a{r.left, r.top}, b{r.right, r.bottom};
        ScreenToClient(frame, &a);
        ScreenToClient(frame, &b);
        return RECT{a.x, a.y, b.x, b.y};
    }
};

TEST_F(ToolListTest, DocksOnEachSideWithTheStripFacingTheClient)
{
    RECT fc;
    GetClientRect(frame, &fc);
    struct Case {
        int Side;
        LRESULT StripHit;
    };
    // 101 docks left, 102 top, 103 right and 104 bottom. The strip lies on the inner edge, so a
    // list on the left is dragged by its right border.
    for (Case c : {Case{101, HTRIGHT}, Case{102, HTBOTTOM}, Case{103, HTLEFT}, Case{104, HTTOP}}) {
        SetToolListPosition(c.Side);
        Pump();
        RECT r = InFrame(ResidentListWindow);
        bool vertical = c.Side == 102 || c.Side == 104;
        EXPECT_EQ(vertical ? r.bottom - r.top : r.right - r.left, vertical ? 90 : 150) << c.Side;
        if (c.Side == 101) EXPECT_EQ(r.left, 0);
        if (c.Side == 103) EXPECT_EQ(r.right, fc.right);
        if (c.Side == 102) EXPECT_EQ(r.top, 0);
        if (c.Side == 104) EXPECT_EQ(r.bottom, fc.bottom);
        // The MDI client takes the rest, beside the band.
        RECT m = InFrame(client);
        if (c.Side == 101) EXPECT_EQ(m.left, r.right);
        if (c.Side == 103) EXPECT_EQ(m.right, r.left);
        if (c.Side == 102) EXPECT_EQ(m.top, r.bottom);
        if (c.Side == 104) EXPECT_EQ(m.bottom, r.top);
        // A point in the strip answers as the border to drag.
        RECT wr;
        GetWindowRect(ResidentListWindow, &wr);
        // The right and bottom of a rectangle lie just outside it, so right - 1 is the last column
        // inside. The other coordinate is the middle, away from the corners.
        POINT strip{c.Side == 101 ? wr.right - 1 : c.Side == 103 ? wr.left + 1 : (wr.left + wr.right) / 2,
                    c.Side == 102 ? wr.bottom - 1 : c.Side == 104 ? wr.top + 1 : (wr.top + wr.bottom) / 2};
        EXPECT_EQ(SendMessage(ResidentListWindow, WM_NCHITTEST, 0, MAKELPARAM(strip.x, strip.y)), c.StripHit) << c.Side;
        POINT inside{(wr.left + wr.right) / 2, (wr.top + wr.bottom) / 2};
        // The middle of the list must stay ordinary client area, or clicks on rows would start a
        // resize.
        EXPECT_EQ(SendMessage(ResidentListWindow, WM_NCHITTEST, 0, MAKELPARAM(inside.x, inside.y)), HTCLIENT);
    }
}

TEST_F(ToolListTest, SizesAreKeptPerDirectionAndZeroIsTwoPixels)
{
    SetToolListPosition(104);
    Pump();
    // Resizing while docked at the bottom stores the new height, 120, and must leave the stored
    // width at 150.
    MoveWindow(ResidentListWindow, 0, 300, 800, 120, TRUE);
    Pump();
    EXPECT_EQ(CommonSettings.AlwaysWinyDot, 120);
    EXPECT_EQ(CommonSettings.AlwaysWinxDot, 150);
    ModePrintToolList(nullptr);  // hidden
    EXPECT_FALSE(IsWindowVisible(ResidentListWindow));
    ModePrintToolList(nullptr);
    Pump();
    EXPECT_TRUE(IsWindowVisible(ResidentListWindow));
    // Hiding and showing again keeps the 120 set by the resize and does not go back to the 90 from
    // SetUp.
    EXPECT_EQ(InFrame(ResidentListWindow).bottom - InFrame(ResidentListWindow).top, 120);
    CommonSettings.AlwaysWinxDot = 0;
    SetToolListPosition(101);
    Pump();
    // The list is docked left, so its right edge equals its width. A stored 0 still leaves 2
    // pixels to take hold of.
    EXPECT_EQ(InFrame(ResidentListWindow).right, 2);
}

TEST_F(ToolListTest, TypesCycleAndMenuCommandsAct)
{
    // 5 is the last type, so the next change must wrap round to 1.
    CommonSettings.AlwaysWin = 5;
    ModeToolListChange(nullptr);
    EXPECT_EQ(CommonSettings.AlwaysWin, 1);
    const std::pair<unsigned, int> types[] = {{2803, 1}, {2805, 2}, {2809, 3}, {2807, 4}, {2825, 5}};
    for (auto [id, type] : types) {
        SendMessage(ResidentListWindow, WM_COMMAND, id, 0);
        EXPECT_EQ(CommonSettings.AlwaysWin, type) << id;
    }
    const std::pair<unsigned, int> sides[] = {{2811, 102}, {2813, 104}, {2815, 101}, {2817, 103}};
    for (auto [id, side] : sides) {
        SendMessage(ResidentListWindow, WM_COMMAND, id, 0);
        EXPECT_EQ(CommonSettings.AlwaysWinPos, side) << id;
    }
    CommonSettings.AlwaysWinPos = 101;
    // The move command goes from left to right, then top, bottom and left again. This is not the
    // numeric order of the codes.
    for (int expected : {103, 102, 104, 101}) {
        ModeToolListMove(nullptr);
        EXPECT_EQ(CommonSettings.AlwaysWinPos, expected);
    }
    // The starting value comes from the settings, so the test only asks that the command changes
    // it.
    uint8_t move = CommonSettings.AlwaysWinAutoMove;
    SendMessage(ResidentListWindow, WM_COMMAND, 2819, 0);
    EXPECT_NE(CommonSettings.AlwaysWinAutoMove, move);
    // SetUp switched the list on, so this command switches it off. It comes last because the list
    // is hidden afterwards.
    SendMessage(ResidentListWindow, WM_COMMAND, 2801, 0);
    EXPECT_EQ(CommonSettings.AlwaysWinPrint, 0);
}

TEST_F(ToolListTest, OpenDocumentsFollowTheActiveWindowAndItsChanges)
{
    Open({"text"});
    std::strcpy(doc->Filename, "memo.txt");
    CommonSettings.AlwaysWin = 1;
    Refresh(0);
    EXPECT_EQ(Items(List()), (std::vector<std::string>{"◎－ memo.txt"}));
    // Setting the flag by hand does not update the list; the refresh after it turns the second
    // mark of the row from － to 変.
    doc->Modified = 1;
    Refresh(3);
    EXPECT_EQ(Items(List()), (std::vector<std::string>{"◎変 memo.txt"}));
    // While the MDI client is hidden only start-up's reason is taken.
    doc->Modified = 0;
    ShowWindow(client, SW_HIDE);
    // The row still shows the modified mark although the flag is clear, which proves that reason 0
    // was dropped. Reason 9 then gets through with the client still hidden.
    Refresh(0);
    EXPECT_EQ(Items(List())[0], "◎変 memo.txt");
    Refresh(9);
    EXPECT_EQ(Items(List())[0], "◎－ memo.txt");
}

TEST_F(ToolListTest, OtherListTakesTheOutlineFollowsTheCursorAndJumps)
{
    Open({"int first(int a)", "{", "}", "int second(int b)", "{", "}"});
    std::strcpy(doc->Pathname, "/tmp/two.c");
    doc->Language = 1;
    CommonSettings.AlwaysWin = 4;
    Refresh(0);
    // Set just before the command it applies to; running the list command uses it up, as the check
    // for 0 below shows.
    ListOptionAutoClose(1);
    Command(IDM_ListFunction);
    auto items = Items(List());
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0], "/tmp/two.c");
    EXPECT_EQ(items[2].substr(0, 6), "second");
    EXPECT_EQ(SendMessage(List(), LB_GETTOPINDEX, 0, 0), 0);
    EXPECT_EQ(ListOptionAutoClose(-1000), 0);  // one shot
    // The table runs parallel to the rows. Row 0 is the path and holds 2, matching the two
    // functions; row 2 holds 4, the line of "second" counted from one.
    const int32_t* table = ResidentLineTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table[0], 2);
    EXPECT_EQ(table[2], 4);
    // Index 4 is the brace below "int second", so the list must select the function the cursor is
    // inside, not just one whose first line it is on.
    PutAt(4, 0);
    SetFocus(window);
    Refresh(3);
    EXPECT_EQ(SendMessage(List(), LB_GETCURSEL, 0, 0), 2);
    // Open on the first entry: the document jumps there.
    SendMessage(List(), LB_SETCURSEL, 1, 0);
    // Code 2 in the high word of lParam is LBN_DBLCLK, so this acts as a double click on the
    // selected row.
    SendMessage(ResidentListWindow, WM_COMMAND, 0xFFFF, MAKELPARAM(0, 2));
    EXPECT_EQ(At().first, 0);
    // An edit makes the idle refresh rebuild the list for the document.
    PutAt(3, 4);
    Type("x");
    SetFocus(window);
    Refresh(7);
    EXPECT_EQ(Items(List())[2].substr(0, 7), "xsecond");
}

TEST_F(ToolListTest, RecentDocumentsMarkOpenAndMissingFiles)
{
    FileHistoryEntry* e0 = FileHistoryAt(0);
    FileHistoryEntry* e1 = FileHistoryAt(1);
    ASSERT_NE(e0, nullptr);
    // The history slots are filled directly, so the test does not depend on files opened earlier.
    // Clearing the whole field removes any longer path left there.
    std::memset(e0->Path, 0, sizeof e0->Path);
    std::memset(e1->Path, 0, sizeof e1->Path);
    std::strcpy(e0->Path, "/nonexistent/dir/gone.txt");
    std::string present = std::string(VJ_TEST_DATA) + "/outline/functions.c";
    std::strcpy(e1->Path, present.c_str());
    CommonSettings.AlwaysWin = 2;
    Refresh(0);
    auto items = Items(List());
    // Only the first two slots are set here; others may hold entries, so the count is a lower
    // bound.
    ASSERT_GE(items.size(), 2u);
    EXPECT_EQ(items[0], "*gone.txt･\t/nonexistent/dir/gone.txt");
    EXPECT_EQ(items[1].substr(0, 12), "functions.c･");
    // The history is global. An empty first byte clears both slots again for the tests that
    // follow.
    e0->Path[0] = e1->Path[0] = 0;
}

TEST_F(ToolListTest, FileListShowsADirectoryAndGoesUp)
{
    std::string dir = std::string(VJ_TEST_DATA) + "/outline";
    CommonSettings.AlwaysWin = 3;
    // The argument is a directory with a file pattern at its end, not a bare directory.
    SetToolListFileDir((dir + "/*.*").c_str());
    Pump();
    auto items = Items(List());
    ASSERT_GE(items.size(), 5u);
    EXPECT_NE(items[0].find("outline"), std::string::npos);
    bool found = false;
    // rfind with position 0 tests for a prefix. The tab makes sure that the whole file name
    // matched and not just the start of a longer one.
    for (const std::string& item : items) found = found || item.rfind("functions.c\t", 0) == 0;
    EXPECT_TRUE(found);
    FileListParentDirectory();
    Pump();
    // The first row names the directory shown, so after going up it no longer contains "outline".
    EXPECT_EQ(Items(List())[0].find("outline"), std::string::npos);
}

TEST_F(ToolListTest, KeysOfTheList)
{
    CommonSettings.AlwaysWin = 4;
    // The owner answers -1 to let the list box act on the key itself and -2 when it has dealt with
    // the key. Delete is taken over for type 5, the binders, but not for type 4.
    EXPECT_EQ(SendMessage(ResidentListWindow, WM_VKEYTOITEM, VK_DELETE, 0), -1);
    CommonSettings.AlwaysWin = 5;
    EXPECT_EQ(SendMessage(ResidentListWindow, WM_VKEYTOITEM, VK_DELETE, 0), -2);
    EXPECT_EQ(SendMessage(ResidentListWindow, WM_VKEYTOITEM, VK_HOME, 0), -1);
    SetFocus(List());
    EXPECT_EQ(SendMessage(ResidentListWindow, WM_VKEYTOITEM, VK_TAB, 0), -2);
    // Tab leaves the list. No document is open in this test, and the focus ends on the frame.
    EXPECT_EQ(GetFocus(), frame);
}

// ---------------------------------------------------------------------------
// Binders

TEST_F(ToolListTest, BindersRoundTripThroughTheProfile)
{
    std::string ini = testing::TempDir() + "binders_test.ini";
    std::remove(ini.c_str());
    Profile* p = ProfileOpen(ini.c_str());
    ASSERT_NE(p, nullptr);
    ProfileSetString(p, "Project00", "Name", "work");
    ProfileSetString(p, "Project00", "Dir", "/home/u/src");
    ProfileSetString(p, "Project00", "Display", "FALSE");
    ProfileSetString(p, "Project00", "Count", "100");
    for (int j = 0; j < 100; j++) {
        char key[8], value[32];
        std::snprintf(key, sizeof key, "F%03d", j);
        std::snprintf(value, sizeof value, "*/f%03d.c", j);
        ProfileSetString(p, "Project00", key, value);
    }
    ProfileSetString(p, "Project01", "Name", "other");
    ProfileSetString(p, "Project01", "Count", "250");
    // Only one of the 250 files claimed by Count is there, and entries without a path are not
    // counted, so the binder ends up with 1.
    ProfileSetString(p, "Project01", "F000", "/etc/hosts");
    ASSERT_EQ(LoadBinders(p), 1);
    ASSERT_EQ(BinderCount(), 2);
    EXPECT_EQ(BinderAt(0)->Count, 100);
    EXPECT_EQ(BinderAt(0)->Display, 0);
    EXPECT_STREQ(BinderAt(0)->Files[99], "/home/u/src/f099.c");
    EXPECT_EQ(BinderAt(1)->Count, 1);  // a Count above 100 reads as 100 entries
    EXPECT_EQ(AddFileToBinder(0, "/x/new.c"), 0);  // full
    // A file already in the binder counts as success but is not added twice, so Count stays 1.
    EXPECT_EQ(AddFileToBinder(1, "/etc/hosts"), 1);
    EXPECT_EQ(BinderAt(1)->Count, 1);
    // Saving writes the files inside the base directory relative to it
    // and ends the list after the last binder.
    AddFileToBinder(1, "/tmp/b.txt");
    SaveBinders(p);
    char value[306];
    ProfileGetString(p, "Project00", "F005", value, sizeof value);
    EXPECT_STREQ(value, "*/f005.c");
    ProfileGetString(p, "Project01", "F001", value, sizeof value);
    EXPECT_STREQ(value, "/tmp/b.txt");
    // An empty name after the last binder is what ends the list when it is loaded again.
    ProfileGetString(p, "Project02", "Name", value, sizeof value);
    EXPECT_STREQ(value, "");
    ASSERT_EQ(LoadBinders(p), 1);
    EXPECT_EQ(BinderAt(0)->Count, 100);
    EXPECT_EQ(BinderAt(1)->Count, 2);
    ProfileClose(p);
}

TEST(BinderFiles, SortOrderAndLines)
{
    struct Case {
        const char* A;
        const char* B;
        int ByExtension;
        int Sign;
    };
    const Case cases[] = {
        {"/d/z.c", "/d/a.txt", 1, -1},    // the shorter extension sorts first by bytes
        {"/d/z.c", "/d/a.txt", 0, 1},     // names alone
        {"/d/noext", "/d/a.c", 1, 1},     // no extension after one
        {"/e/a.c", "/d/a.c", 0, 1},       // then the full paths
        {nullptr, "/d/a.c", 0, 1},        // empty slots last
        {"name", "/d/a.c", 0, -1},        // a path without '/' first
    };
    for (const Case& c : cases) {
        int r = CompareBinderFiles(c.A, c.B, c.ByExtension);
        // Only the sign of the result is compared, so the function may return any negative or
        // positive number.
        EXPECT_EQ(r < 0 ? -1 : r > 0 ? 1 : 0, c.Sign) << (c.A ? c.A : "null") << " " << c.B;
    }
    Binder b{};
    char name[] = "abcd";
    b.Name = name;
    b.Count = 3;
    char line[64];
    FormatBinderLine(b, line, sizeof line);
    // The mark takes 2 bytes, the name 4 and the count 3, which makes 9. One blank brings it to
    // 10, and six double-byte dashes then fill the line to 22 bytes.
    EXPECT_STREQ(line, "■abcd(3) ――――――");  // odd: one blank first
    EXPECT_GE(std::strlen(line), 22u);
}

TEST_F(ToolListTest, BinderListShowsExpandedBindersAndToggles)
{
    std::string ini = testing::TempDir() + "binders_test.ini";
    std::remove(ini.c_str());
    Profile* p = ProfileOpen(ini.c_str());
    ASSERT_NE(p, nullptr);
    ProfileSetString(p, "Project00", "Name", "b1");
    ProfileSetString(p, "Project00", "Dir", "/d");
    ProfileSetString(p, "Project00", "Count", "2");
    ProfileSetString(p, "Project00", "F000", "/d/one.c");
    // This file lies outside the binder's Dir "/d". Its row gets a mark after the name that the
    // row of /d/one.c does not have.
    ProfileSetString(p, "Project00", "F001", "/e/two.c");
    ASSERT_EQ(LoadBinders(p), 1);
    ProfileClose(p);
    CommonSettings.AlwaysWin = 5;
    Refresh(0);
    auto items = Items(List());
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[1], " one.c\t/d/one.c");
    EXPECT_EQ(items[2], " two.c･\t/e/two.c");
    SendMessage(List(), LB_SETCURSEL, 0, 0);
    SendMessage(ResidentListWindow, WM_COMMAND, 0xFFFF, MAKELPARAM(0, 2));  // open the binder line
    Pump();
    // Opening the heading row folds the binder, so the two file rows go and the heading stays.
    EXPECT_EQ(Items(List()).size(), 1u);
}

// ---------------------------------------------------------------------------
// Preview services

TEST(PreviewServices, ExcludedExtensionsMatchWholeEntries)
{
    // This is a plain TEST without the fixture, so it has to save and restore the settings itself.
    CommonSettingsRecord saved = CommonSettings;
    std::strcpy(CommonSettings.ExcludeExt, "doc xls");
    const std::pair<const char*, int> cases[] = {
        {"/a/b.DOC", 1}, {"/a/b.xls", 1}, {"/a/b.do", 0}, {"/a/b.docx", 0}, {"/a.doc/b", 0}, {"/a/b", 0},
    };
    for (auto [path, excluded] : cases) EXPECT_EQ(IsExcludedExtension(path), excluded) << path;
    CommonSettings.ExcludeExt[0] = 0;
    EXPECT_EQ(IsExcludedExtension("/a/b.doc"), 0);
    CommonSettings = saved;
}

TEST(PreviewServices, FileInformationLine)
{
    // Starts non-empty so that the check below proves the function cleared the buffer for a
    // missing file.
    char info[64] = "x";
    FormatFileInfo("/nonexistent/file", info);
    EXPECT_STREQ(info, "");
    std::string path = std::string(VJ_TEST_DATA) + "/outline/functions.c";
    FormatFileInfo(path.c_str(), info);
    ASSERT_EQ(std::strlen(info), 31u) << info;
    // The line begins with the file size, and atol stops at the first character after the number.
    // The value is tied to functions.c and changes if that file is edited.
    EXPECT_EQ(std::atol(info), 291);
    for (int i = 27; i < 31; i++) EXPECT_TRUE(info[i] == '-' || std::strchr("RHSA", info[i])) << info;
    EXPECT_EQ(info[11], '/');
    EXPECT_EQ(info[20], ':');
}

// ---------------------------------------------------------------------------
// Dialog 191, the preview and the resident function list on plain text

class BinderDialogTest : public ToolListTest {
protected:
    ModalScript script;
    std::string dir;
    void SetUp() override
    {
        ToolListTest::SetUp();
        WNDCLASS known{};
        // A window class stays registered for the whole process, so only the first test to get
        // here registers it.
        if (!GetClassInfo(plat::ProgramInstance(), "VJExEdit", &known)) RegisterExEdit(plat::ProgramInstance(), 0);
        dir = testing::TempDir() + "binderdlg";
        mkdir(dir.c_str(), 0700);
        for (const char* name : {"a.txt", "b.txt"}) vjtest::WriteFile(dir + "/" + name, "x");
        std::string ini = dir + "/VJW.INI";
        // Removing the file left by an earlier run makes LoadBinders start from none, which the
        // later check for exactly one binder relies on.
        std::remove(ini.c_str());
        Profile* p = ProfileOpen(ini.c_str());
        ASSERT_EQ(LoadBinders(p), 1);
        ProfileClose(p);
    }
};

TEST_F(BinderDialogTest, NewBinderTakesDroppedFilesOnceAndNoDirectories)
{
    std::string a = dir + "/a.txt", b = dir + "/b.txt";
    script.steps = {[&](HWND d) {
        EXPECT_EQ(IsDlgButtonChecked(d, IDC_BINDER_NORMAL), BST_CHECKED);
        // Four paths are dropped: a.txt twice, b.txt and a directory. Two rows remain after the
        // repeat and the directory are left out.
        plat::HeadlessDropFiles(GetDlgItem(d, IDC_BINDER_FILES), {a, b, a, dir}, 10, 10);
    },
                    [](HWND) {},  // the drop is taken in
                    [&](HWND d) {
        EXPECT_EQ(SendDlgItemMessage(d, IDC_BINDER_FILES, LB_GETCOUNT, 0, 0), 2);
        char count[16];
        GetDlgItemText(d, IDC_BINDER_COUNT, count, sizeof count);
        EXPECT_STREQ(count, "2個");
        SetDlgItemText(d, IDC_BINDER_NAME, "new");
        SetDlgItemText(d, IDC_BINDER_DIR, dir.c_str());
        Click(d, IDOK);
    }};
    script.Arm();
    // -1 asks for a new binder instead of editing one that exists.
    EXPECT_EQ(EditBinderDialog(-1), 1);
    plat::HeadlessSetModalCallback(nullptr);
    ASSERT_EQ(BinderCount(), 1);
    EXPECT_STREQ(BinderAt(0)->Name, "new");
    EXPECT_EQ(BinderAt(0)->Count, 2);
    EXPECT_EQ(BinderAt(0)->Display, 1);
    EXPECT_EQ(BinderAt(0)->PCount, 10);
    // The same name again is refused and the dialog stays.
    script.steps = {[](HWND d) {
                        SetDlgItemText(d, IDC_BINDER_NAME, "new");
                        Click(d, IDOK);
                    },
                    [](HWND d) {
                        EXPECT_TRUE(IsWindowVisible(d));
                        Click(d, IDCANCEL);
                    }};
    // The script object is used a second time, so its position must go back to the first step or
    // no step would run.
    script.next = 0;
    script.Arm();
    EditBinderDialog(-1);
    plat::HeadlessSetModalCallback(nullptr);
    EXPECT_EQ(BinderCount(), 1);
}

TEST_F(ToolListTest, PreviewOfTheSameFileTwiceClosesIt)
{
    std::string path = std::string(VJ_TEST_DATA) + "/outline/functions.c";
    CommonSettings.AutoPreView = 1;
    // The first call opens the preview and the second call with the same path closes it. A caller
    // that only wants to refresh the preview must not simply repeat the path.
    UpdatePreviewWindow(path.c_str());
    ASSERT_NE(FilePreviewWindow(), HWND(0));
    EXPECT_TRUE(IsWindowVisible(FilePreviewWindow()));
    char text[64] = "";
    GetDlgItemText(FilePreviewWindow(), IDC_PREVIEW_TEXT, text, sizeof text);
    EXPECT_EQ(std::string(text).substr(0, 8), "#include");
    UpdatePreviewWindow(path.c_str());
    EXPECT_FALSE(IsWindowVisible(FilePreviewWindow()));
    CommonSettings.AutoPreView = 0;
    // With AutoPreView off, the same call leaves the window hidden, although by turns it would
    // have been shown again.
    UpdatePreviewWindow(path.c_str());
    EXPECT_FALSE(IsWindowVisible(FilePreviewWindow()));
}

TEST_F(ToolListTest, PreviewDeletesTheFileAndRefreshesTheLists)
{
    std::string path = testing::TempDir() + "preview_delete.txt";
    vjtest::WriteFile(path, "gone soon");
    CommonSettings.AutoPreView = 1;
    // Turns off the question before deleting; otherwise the command would wait in a dialog that no
    // callback answers.
    CommonSettings.QueryDelPreView = 0;
    UpdatePreviewWindow(path.c_str());
    ASSERT_TRUE(FilePreviewWindow() && IsWindowVisible(FilePreviewWindow()));
    SendMessage(FilePreviewWindow(), WM_COMMAND, IDC_PREVIEW_DELETE, 0);
    // OF_EXIST only tests whether the file can be opened and leaves no handle to close.
    OFSTRUCT of{};
    EXPECT_EQ(OpenFile(path.c_str(), &of, OF_EXIST), HFILE_ERROR);
    EXPECT_FALSE(IsWindowVisible(FilePreviewWindow()));
    MSG msg;
    // The queue has not been pumped, so the refresh posted by the delete is still waiting.
    // PM_NOREMOVE looks at it without taking it, and its reason must be 8.
    EXPECT_TRUE(PeekMessage(&msg, ResidentListWindow, WM_TOOLLIST_REFRESH, WM_TOOLLIST_REFRESH, PM_NOREMOVE));
    EXPECT_EQ(msg.wParam, 8u);
}

// A file that cannot be deleted stays, with the preview, and the user is told.
TEST_F(ToolListTest, PreviewSaysWhenTheFileCannotBeDeleted)
{
    std::string path = testing::TempDir() + "preview_kept.txt";
    vjtest::WriteFile(path, "stays");
    CommonSettings.AutoPreView = 1;
    CommonSettings.QueryDelPreView = 0;
    UpdatePreviewWindow(path.c_str());
    ASSERT_TRUE(FilePreviewWindow() && IsWindowVisible(FilePreviewWindow()));
    // Makes the delete fail although the file is there and could be removed, so the error path
    // runs without changing permissions.
    plat::InjectFileFault({plat::FaultOp::Delete, "", 1, 5, 10});
    std::vector<std::string> shown;
    // The message box runs its own loop. The callback notes the caption and presses Return, which
    // lets SendMessage come back.
    plat::HeadlessSetModalCallback([&] {
        char caption[128] = "";
        GetWindowText(GetActiveWindow(), caption, sizeof caption);
        shown.push_back(caption);
        plat::HeadlessKey(VK_RETURN);
    });
    SendMessage(FilePreviewWindow(), WM_COMMAND, IDC_PREVIEW_DELETE, 0);
    plat::HeadlessSetModalCallback(nullptr);
    // Cleared before the file is looked up and removed below, so the fault cannot affect this
    // clean-up or later tests.
    plat::ClearFileFaults();
    OFSTRUCT of{};
    EXPECT_NE(OpenFile(path.c_str(), &of, OF_EXIST), HFILE_ERROR);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "ＶＪ : ファイルの削除");
    EXPECT_TRUE(IsWindowVisible(FilePreviewWindow()));
    std::remove(path.c_str());
}

TEST_F(ToolListTest, AResidentFunctionListOnPlainTextIsItsHeadingList)
{
    Open({"int f(int a)", "■head"});
    // Sets the character that starts a heading, so that "■head" is one once the document counts as
    // plain text.
    std::strcpy(doc->Caption[0], "■");
    std::strcpy(doc->Pathname, "/tmp/plain.c");
    doc->Language = 1;
    CommonSettings.AlwaysWin = 4;
    Refresh(0);
    // Set for the one list command that follows, which fills the resident list with the path row
    // and the function f.
    ListOptionAutoClose(1);
    Command(IDM_ListFunction);
    ASSERT_EQ(Items(List()).size(), 2u);
    EXPECT_EQ(Items(List())[1].substr(0, 2), "f ");
    // The same document as plain text: its headings, read at column 0.
    doc->Language = 0;
    SetFocus(window);
    // The document's text is unchanged; its language alone makes this refresh replace the function
    // rows with headings.
    Refresh(7);
    auto items = Items(List());
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1], "     2:■head");
    // Row 1 is the heading, and its table entry 2 is the line counted from one, the same number
    // the row shows.
    EXPECT_EQ(ResidentLineTable()[1], 2);
    // And the functions again once it is C: the list still asks for them.
    doc->Language = 1;
    Refresh(7);
    EXPECT_EQ(Items(List())[1].substr(0, 2), "f ");
}

}  // namespace
