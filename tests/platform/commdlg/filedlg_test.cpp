// The Open and Save dialogs in a fixture directory, answered as a person
// would; the colour and print dialogs; CommDlgExtendedError.
#include "platform/dialogs/dlgtest.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

using namespace dlgtest;

namespace {

// The tests depend on what this directory holds: the text filter must list exactly memo.txt and
// note.txt, *.c must list exactly prog.c, and the folder sub must list inner.txt first. Another
// matching file there breaks the list comparisons and the clicks made by row.
const std::string fixture = std::string(VJ_TEST_DATA) + "/commdlg";

// Fills the record that most tests start from and then adjust. The record keeps only a pointer to
// the caller's buffer, so that buffer must live until the dialog returns, and size counts its
// bytes including the ending null. Text already in the buffer is the name the dialog starts with.
OPENFILENAME Open(char* file, DWORD size)
{
    // Pairs of label and pattern, each ended by a null; the literal's own terminator adds the
    // second null that closes the list. It is static because the returned record still points to
    // it.
    static const char filter[] = "ﾌｧｲﾙ(*.*)\0*.*\0テキスト(*.txt;*.doc)\0*.txt;*.doc\0";
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFilter = filter;
    // Filters count from 1, so 2 picks the text filter with *.txt;*.doc. Index 0 means the custom
    // filter, which a later test uses.
    ofn.nFilterIndex = 2;
    ofn.lpstrFile = file;
    ofn.nMaxFile = size;
    ofn.lpstrInitialDir = fixture.c_str();
    ofn.Flags = OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    return ofn;
}

// Copies the list box's rows in the order shown, so that a test can compare them after the dialog
// and its controls are gone. LB_GETTEXT is given no buffer size, so a row must fit in 255 bytes
// and its null.
std::vector<std::string> Items(HWND list)
{
    std::vector<std::string> out;
    int n = (int)SendMessage(list, LB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; ++i) {
        char buf[256];
        SendMessage(list, LB_GETTEXT, (WPARAM)i, (LPARAM)buf);
        out.push_back(buf);
    }
    return out;
}

TEST_F(DialogTest, OpenDialogListsTheFilterAndChoosesATypedFile)
{
    char file[256] = "";
    OPENFILENAME ofn = Open(file, sizeof file);
    std::vector<std::string> files, dirs;
    int step = 0;
    // The callback stands in for the person while the dialog runs its modal loop. It can be
    // entered more than once for one dialog, so the step counter keeps the name from being typed
    // twice.
    plat::HeadlessSetModalCallback([&] {
        HWND d = GetActiveWindow();
        if (step++ == 0) {
            files = Items(GetDlgItem(d, lst1));
            dirs = Items(GetDlgItem(d, lst2));
            plat::HeadlessType("note.txt");
            plat::HeadlessKey(VK_RETURN);
        }
    });
    ASSERT_TRUE(GetOpenFileName(&ofn));
    EXPECT_EQ(files, (std::vector<std::string>{"memo.txt", "note.txt"}));
    EXPECT_NE(std::find(dirs.begin(), dirs.end(), "[sub]"), dirs.end());
    // The dialog hands back a resolved path, so the expected one goes through realpath too;
    // otherwise a link or ".." in VJ_TEST_DATA would make equal places compare as different.
    char real[512];
    ASSERT_TRUE(realpath(fixture.c_str(), real));
    EXPECT_EQ(std::string(file), std::string(real) + "/note.txt");
    // Both offsets index into the returned path: one points just past the last slash, the other
    // just past the dot. For note.txt the extension therefore starts 5 characters after the name.
    EXPECT_EQ(std::string(file + ofn.nFileOffset), "note.txt");
    EXPECT_EQ(std::string(file + ofn.nFileExtension), "txt");
    EXPECT_EQ(ofn.nFilterIndex, 2u);
    EXPECT_EQ(CommDlgExtendedError(), 0u);
}

TEST_F(DialogTest, OpenDialogEntersADirectoryAndClicksAFile)
{
    char file[256] = "";
    OPENFILENAME ofn = Open(file, sizeof file);
    int step = 0;
    plat::HeadlessSetModalCallback([&] {
        HWND d = GetActiveWindow();
        // Enter on a folder name moves the dialog into that folder instead of closing it, so the
        // callback is entered again with the new listing. Only the double click in step 1 ends the
        // dialog.
        switch (step++) {
        case 0:
            plat::HeadlessType("sub");
            plat::HeadlessKey(VK_RETURN);
            break;
        case 1: {
            HWND list = GetDlgItem(d, lst1);
            RECT r;
            // The rectangle is in the list's client coordinates, as the click is. Adding 4 and 2
            // puts the point inside row 0 and off its edge.
            SendMessage(list, LB_GETITEMRECT, 0, (LPARAM)&r);
            plat::HeadlessDoubleClick(list, r.left + 4, r.top + 2);
            break;
        }
        default:
            break;
        }
    });
    ASSERT_TRUE(GetOpenFileName(&ofn));
    EXPECT_NE(std::string(file).find("/commdlg/sub/inner.txt"), std::string::npos);
}

// The folder's label shows a long folder on its one line ending with the
// folder's own name ("..." and the last components that fit), and a short
// one whole.
TEST_F(DialogTest, OpenDialogShowsTheFoldersOwnNameInItsLabel)
{
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/vjfolderXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string root = tmpl;
    const std::string deep = root + "/documents/projects/editor-manuals/japanese-text/chapter-folder";
    ASSERT_EQ(std::system(("mkdir -p '" + deep + "'").c_str()), 0);
    // The deep folder must be shortened to fit, while root, 19 characters long, must appear whole.
    for (const std::string& dir : {deep, root}) {
        SCOPED_TRACE(dir);
        char file[256] = "";
        OPENFILENAME ofn = Open(file, sizeof file);
        ofn.lpstrInitialDir = dir.c_str();
        std::string label;
        int width = 0, room = 0;
        plat::HeadlessSetModalCallback([&] {
            HWND shown = GetDlgItem(GetActiveWindow(), stc1);
            char text[300] = "";
            GetWindowText(shown, text, sizeof text);
            label = text;
            RECT r;
            GetClientRect(shown, &r);
            room = r.right;
            HDC dc = GetDC(shown);
            // The text is measured in the label's own font, since the width in another font would
            // say nothing about whether it fits. The old font goes back in before the DC is
            // released.
            HGDIOBJ old = SelectObject(dc, (HGDIOBJ)SendMessage(shown, WM_GETFONT, 0, 0));
            SIZE z{};
            GetTextExtentPoint(dc, text, (int)std::strlen(text), &z);
            width = z.cx;
            SelectObject(dc, old);
            ReleaseDC(shown, dc);
            plat::HeadlessKey(VK_ESCAPE);
        });
        EXPECT_FALSE(GetOpenFileName(&ofn));
        EXPECT_LE(width, room) << label;
        if (dir == root) {
            EXPECT_EQ(label, root);
        } else {
            EXPECT_EQ(label.substr(0, 3), "...") << label;
            const std::string tail = "/chapter-folder";
            // The min keeps substr from throwing when the label is shorter than the 15 characters
            // of the tail: a label of 5 characters gives start 0, and the comparison then fails
            // with the label printed.
            EXPECT_EQ(label.substr(label.size() - std::min(label.size(), tail.size())), tail) << label;
        }
    }
    if (std::system(("rm -rf '" + root + "'").c_str()) != 0) {}
}

TEST_F(DialogTest, OpenDialogCancelledLeavesNoError)
{
    char file[256] = "";
    OPENFILENAME ofn = Open(file, sizeof file);
    char before[512];
    ASSERT_TRUE(getcwd(before, sizeof before));
    plat::HeadlessSetModalCallback([] { plat::HeadlessKey(VK_ESCAPE); });
    EXPECT_FALSE(GetOpenFileName(&ofn));
    // A cancelled dialog and a failed one both return FALSE; the extended error tells them apart,
    // and 0 means the person cancelled.
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_STREQ(file, "");
    char after[512];
    ASSERT_TRUE(getcwd(after, sizeof after));
    EXPECT_STREQ(before, after);
}

TEST_F(DialogTest, FileMustExistRefusesAMissingNameWithAMessage)
{
    char file[256] = "";
    OPENFILENAME ofn = Open(file, sizeof file);
    ofn.Flags |= OFN_FILEMUSTEXIST;
    int step = 0;
    std::string message;
    // One callback serves two windows in turn: the dialog, then the message box over it. Closing
    // the box returns to the dialog, which is still open, so the default branch must press Escape
    // or the call would not end.
    plat::HeadlessSetModalCallback([&] {
        switch (step++) {
        case 0:
            plat::HeadlessType("missing.txt");
            plat::HeadlessKey(VK_RETURN);
            break;
        case 1: {
            // The message box on top of the dialog.
            HWND box = GetActiveWindow();
            char text[256];
            // The text of a message box is a static control with the id -1, which is 0xFFFF in
            // sixteen bits.
            GetDlgItemText(box, 0xFFFF, text, sizeof text);
            message = text;
            plat::HeadlessKey(VK_RETURN);
            break;
        }
        default:
            plat::HeadlessKey(VK_ESCAPE);
            break;
        }
    });
    EXPECT_FALSE(GetOpenFileName(&ofn));
    EXPECT_NE(message.find("ファイルが見つかりません"), std::string::npos) << message;
}

TEST_F(DialogTest, SaveDialogAsksBeforeOverwritingAndReportsSmallBuffers)
{
    char file[256] = "memo.txt";
    OPENFILENAME ofn = Open(file, sizeof file);
    ofn.Flags |= OFN_OVERWRITEPROMPT;
    int step = 0;
    // The name memo.txt is already in the buffer, so Enter alone offers it. As that file exists,
    // the dialog asks, and the next entry answers; a step count of at least 2 shows that the
    // question really came up.
    plat::HeadlessSetModalCallback([&] {
        if (step++ == 0) plat::HeadlessKey(VK_RETURN);
        else plat::HeadlessKey('Y');   // "上書きしますか?" answered yes
    });
    ASSERT_TRUE(GetSaveFileName(&ofn));
    EXPECT_GE(step, 2);
    EXPECT_NE(std::string(file).find("memo.txt"), std::string::npos);

    // The name takes 8 characters and a null, so it exactly fills the 9 bytes going in, but the
    // full path coming back cannot fit.
    char small[9] = "memo.txt";
    OPENFILENAME tiny = Open(small, sizeof small);
    plat::HeadlessSetModalCallback([] { plat::HeadlessKey(VK_RETURN); });
    EXPECT_FALSE(GetOpenFileName(&tiny));
    EXPECT_EQ(CommDlgExtendedError(), (DWORD)FNERR_BUFFERTOOSMALL);
    // When the buffer is too small, its first two bytes hold the size needed instead of text. They
    // are copied out with memcpy because a char array need not be aligned for a WORD.
    WORD need;
    std::memcpy(&need, small, 2);
    EXPECT_GT(need, 9);
}

// Global because the window procedure has no other way to hand the handle to the test; the test
// sets it to 0 before opening the dialog.
HWND helpDialog = 0;
// The message number is given out at run time for its name, so it is compared with an if and
// cannot be a case label. The same name yields the same number here and in the dialog, and wParam
// carries the dialog's handle.
LRESULT HelpOwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == RegisterWindowMessage("commdlg_help")) {
        helpDialog = (HWND)wParam;
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

TEST_F(DialogTest, HelpButtonTellsTheOwnerThroughCommdlgHelp)
{
    WNDCLASS wc{};
    wc.lpfnWndProc = HelpOwnerProc;
    wc.lpszClassName = "HelpOwner";
    RegisterClass(&wc);
    HWND owner = CreateWindow("HelpOwner", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, 0, 0, 0, nullptr);
    created.push_back(owner);
    char file[256] = "";
    OPENFILENAME ofn = Open(file, sizeof file);
    ofn.hwndOwner = owner;
    ofn.Flags |= OFN_SHOWHELP;
    helpDialog = 0;
    HWND shown = 0;
    int step = 0;
    // Alt+H presses the Help button, which leaves the dialog open, so a second entry is needed to
    // cancel it.
    plat::HeadlessSetModalCallback([&] {
        if (step++ == 0) {
            shown = GetActiveWindow();
            plat::HeadlessKey('H', plat::ModAlt);
        } else {
            plat::HeadlessKey(VK_ESCAPE);
        }
    });
    EXPECT_FALSE(GetOpenFileName(&ofn));
    EXPECT_EQ(helpDialog, shown);
    // The comparison above would also hold if both handles were 0, so this check proves that the
    // message arrived.
    EXPECT_NE(helpDialog, 0);
}

// Both calls must fail on the size field before showing anything, so no callback is set to answer
// a dialog: 12 is a wrong size, and the empty colour record has size 0.
TEST_F(DialogTest, WrongStructureSizesAreReported)
{
    OPENFILENAME ofn{};
    ofn.lStructSize = 12;
    EXPECT_FALSE(GetOpenFileName(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), (DWORD)CDERR_STRUCTSIZE);
    CHOOSECOLOR cc{};
    EXPECT_FALSE(ChooseColor(&cc));
    EXPECT_EQ(CommDlgExtendedError(), (DWORD)CDERR_STRUCTSIZE);
    char title[16];
    EXPECT_EQ(GetFileTitle("/a/b/name.txt", title, sizeof title), 0);
    EXPECT_STREQ(title, "name.txt");
    // With too little room the result is the size needed: 8 characters of name.txt and the null
    // make 9. A result of 0 means the title was copied.
    EXPECT_EQ(GetFileTitle("/a/b/name.txt", title, 4), 9);
}

// Changes the caption while the dialog is being set up, which lets the test see that the hook ran.
// Returning 0 leaves the other messages to the dialog.
UINT ColorHook(HWND dialog, UINT msg, WPARAM, LPARAM)
{
    if (msg == WM_INITDIALOG) SetWindowText(dialog, "文字の色");
    return 0;
}

TEST_F(DialogTest, ChooseColorPicksABasicColourAndKeepsCustomOnes)
{
    COLORREF custom[16] = {};
    CHOOSECOLOR cc{};
    cc.lStructSize = sizeof cc;
    // A starting colour unlike the one picked, so that the final result can only come from the
    // click.
    cc.rgbResult = RGB(1, 2, 3);
    cc.lpCustColors = custom;
    cc.Flags = CC_RGBINIT | CC_FULLOPEN | CC_ENABLEHOOK;
    cc.lpfnHook = ColorHook;
    std::string caption;
    plat::HeadlessSetModalCallback([&] {
        HWND d = GetActiveWindow();
        char text[64];
        GetWindowText(d, text, sizeof text);
        caption = text;
        HWND red = GetDlgItem(d, COLOR_BOX1 + 8);   // RGB(255, 0, 0)
        plat::HeadlessClick(red, 3, 3);
        // Adding comes after the red box is chosen because it stores the current colour; it lands
        // in the first of the 16 custom places, which the caller owns.
        plat::HeadlessClick(GetDlgItem(d, COLOR_ADD), 3, 3);
        plat::HeadlessClick(GetDlgItem(d, IDOK), 3, 3);
    });
    ASSERT_TRUE(ChooseColor(&cc));
    EXPECT_EQ(caption, "文字の色");
    EXPECT_EQ(cc.rgbResult, RGB(255, 0, 0));
    EXPECT_EQ(custom[0], RGB(255, 0, 0));
}

TEST_F(DialogTest, PrintDialogReturnsTheDefaultPrinterNames)
{
    PRINTDLG pd{};
    pd.lStructSize = sizeof pd;
    // The defaults come back without a dialog, so no callback is needed. hDevNames must be 0 on
    // the way in, and the block returned belongs to the caller, who frees it.
    pd.Flags = PD_RETURNDEFAULT;
    ASSERT_TRUE(PrintDlg(&pd));
    ASSERT_NE(pd.hDevNames, 0);
    const char* b = (const char*)GlobalLock(pd.hDevNames);
    ASSERT_NE(b, nullptr);
    DEVNAMES dn;
    std::memcpy(&dn, b, sizeof dn);
    // The names are found by offsets from the start of the locked block, so these pointers hold
    // only until GlobalUnlock.
    EXPECT_GT(std::strlen(b + dn.wDeviceOffset), 0u);
    EXPECT_GT(std::strlen(b + dn.wDriverOffset), 0u);
    GlobalUnlock(pd.hDevNames);
    // Asking for defaults with names already given is refused.
    EXPECT_FALSE(PrintDlg(&pd));
    EXPECT_EQ(CommDlgExtendedError(), (DWORD)PDERR_RETDEFFAILURE);
    GlobalFree(pd.hDevNames);

    PRINTDLG run{};
    run.lStructSize = sizeof run;
    run.nMinPage = 1;
    run.nMaxPage = 9;
    run.nFromPage = 2;
    run.nToPage = 3;
    // The page range is chosen from the start, and 2 to 3 lies within the allowed 1 to 9, so Enter
    // must hand both pages back unchanged. nCopies goes in as 0 and comes back as 1.
    run.Flags = PD_PAGENUMS | PD_NOSELECTION;
    plat::HeadlessSetModalCallback([] { plat::HeadlessKey(VK_RETURN); });
    ASSERT_TRUE(PrintDlg(&run));
    EXPECT_TRUE(run.Flags & PD_PAGENUMS);
    EXPECT_EQ(run.nFromPage, 2u);
    EXPECT_EQ(run.nToPage, 3u);
    EXPECT_EQ(run.nCopies, 1u);
    if (run.hDevNames) GlobalFree(run.hDevNames);
}

}  // namespace

namespace {

TEST_F(DialogTest, PrintSetupDialogHandsBackThePrinterChosen)
{
    PRINTDLG pd{};
    pd.lStructSize = sizeof pd;
    pd.Flags = PD_PRINTSETUP;
    std::string caption;
    plat::HeadlessSetModalCallback([&] {
        char text[64];
        GetWindowText(GetActiveWindow(), text, sizeof text);
        caption = text;
        plat::HeadlessKey(VK_RETURN);
    });
    ASSERT_TRUE(PrintDlg(&pd));
    EXPECT_EQ(caption, "プリンタの設定");
    ASSERT_NE(pd.hDevNames, 0);
    const char* b = (const char*)GlobalLock(pd.hDevNames);
    DEVNAMES dn;
    std::memcpy(&dn, b, sizeof dn);
    // The driver name is the first string, directly behind the fixed header of the block.
    EXPECT_EQ(dn.wDriverOffset, sizeof(DEVNAMES));
    EXPECT_GT(std::strlen(b + dn.wDeviceOffset), 0u);
    GlobalUnlock(pd.hDevNames);
    GlobalFree(pd.hDevNames);
    // Cancelled: FALSE and no extended error.
    PRINTDLG again{};
    again.lStructSize = sizeof again;
    again.Flags = PD_PRINTSETUP;
    plat::HeadlessSetModalCallback([] { plat::HeadlessKey(VK_ESCAPE); });
    EXPECT_FALSE(PrintDlg(&again));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
}

UINT seenInit = 0;
int offers = 0;
// At WM_INITDIALOG lParam points to the caller's record, from which lCustData is read. A nonzero
// result for the registered message keeps the dialog open: offers becomes 1 on the first name,
// giving 1, and 2 on the next, giving 0, which accepts it.
UINT OpenHook(HWND dialog, UINT msg, WPARAM, LPARAM lParam)
{
    static UINT fileOk = RegisterWindowMessage(FILEOKSTRING);
    if (msg == WM_INITDIALOG) seenInit = (UINT)((OPENFILENAME*)lParam)->lCustData;
    // The hook refuses the first name offered to it.
    if (msg == fileOk) {
        SetWindowText(dialog, "refused");
        return ++offers == 1;
    }
    return 0;
}

TEST_F(DialogTest, OpenDialogHookSeesItsRecordAndMayRefuseTheName)
{
    char file[256] = "note.txt";
    OPENFILENAME ofn = Open(file, sizeof file);
    ofn.Flags |= OFN_ENABLEHOOK;
    ofn.lpfnHook = OpenHook;
    ofn.lCustData = 4242;
    // The count is global, and the hook refuses only when it goes from 0 to 1, so it must start at
    // 0 here.
    offers = 0;
    int waits = 0;
    plat::HeadlessSetModalCallback([&] {
        ++waits;
        plat::HeadlessKey(VK_RETURN);
    });
    ASSERT_TRUE(GetOpenFileName(&ofn));
    EXPECT_EQ(seenInit, 4242u);
    EXPECT_EQ(waits, 2);   // refused once, taken the second time
}

}  // namespace

namespace {

std::vector<std::pair<int, int>> selChanges;
// Records which list changed and the row chosen. The low word goes through int16_t so that a row
// of -1 stays -1 and does not become 65535.
UINT SelHook(HWND, UINT msg, WPARAM wParam, LPARAM lParam)
{
    static UINT selChanged = RegisterWindowMessage(LBSELCHSTRING);
    if (msg == selChanged) selChanges.emplace_back((int)wParam, (int)(int16_t)LOWORD(lParam));
    return 0;
}

}  // namespace

TEST_F(DialogTest, OpenDialogStartsWithTheCustomFilterKeepsATypedPatternAndTellsTheHookOfSelections)
{
    char file[256] = "";
    // A writable array with room to spare, since the dialog writes the typed pattern back over *.c
    // behind the label.
    char custom[64] = "Cソース\0*.c\0";
    OPENFILENAME ofn = Open(file, sizeof file);
    ofn.lpstrCustomFilter = custom;
    ofn.nMaxCustFilter = sizeof custom;
    // Index 0 makes the custom filter the starting one, so the first listing holds only prog.c. In
    // the filter box it stands ahead of the two filters from Open, which makes three.
    ofn.nFilterIndex = 0;
    ofn.Flags |= OFN_ENABLEHOOK;
    ofn.lpfnHook = SelHook;
    selChanges.clear();
    std::vector<std::string> files, filters, retyped;
    int step = 0;
    plat::HeadlessSetModalCallback([&] {
        HWND d = GetActiveWindow();
        switch (step++) {
        case 0:
            files = Items(GetDlgItem(d, lst1));
            for (int i = 0; i < (int)SendDlgItemMessage(d, cmb1, CB_GETCOUNT, 0, 0); ++i) {
                char buf[64];
                SendDlgItemMessage(d, cmb1, CB_GETLBTEXT, (WPARAM)i, (LPARAM)buf);
                filters.push_back(buf);
            }
            // A name with a wildcard is taken as a new pattern: Enter refills the list and the
            // dialog stays open for step 1.
            plat::HeadlessType("*.txt");
            plat::HeadlessKey(VK_RETURN);
            break;
        case 1: {
            retyped = Items(GetDlgItem(d, lst1));
            HWND list = GetDlgItem(d, lst1);
            RECT r;
            // Row 1 is the second row, note.txt in the refilled list. The same number is expected
            // from the hook as the first selection recorded.
            SendMessage(list, LB_GETITEMRECT, 1, (LPARAM)&r);
            plat::HeadlessDoubleClick(list, r.left + 4, r.top + 2);
            break;
        }
        default:
            break;
        }
    });
    ASSERT_TRUE(GetOpenFileName(&ofn));
    EXPECT_EQ(files, (std::vector<std::string>{"prog.c"}));
    ASSERT_EQ(filters.size(), 3u);
    EXPECT_EQ(filters[0], "Cソース");
    EXPECT_EQ(retyped, (std::vector<std::string>{"memo.txt", "note.txt"}));
    EXPECT_NE(std::string(file).find("/commdlg/note.txt"), std::string::npos);
    // The custom filter stays chosen and holds the typed pattern.
    EXPECT_EQ(ofn.nFilterIndex, 0u);
    EXPECT_STREQ(custom, "Cソース");
    // The pattern starts one past the label's null, so this steps over the label to reach it.
    EXPECT_STREQ(custom + std::strlen(custom) + 1, "*.txt");
    ASSERT_FALSE(selChanges.empty());
    EXPECT_EQ(selChanges.front(), (std::pair<int, int>{lst1, 1}));
}

TEST_F(DialogTest, OpenDialogWithMultipleSelectionHandsBackTheDirectoryAndTheNames)
{
    char file[256] = "";
    OPENFILENAME ofn = Open(file, sizeof file);
    ofn.Flags |= OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST;
    std::string typed;
    int step = 0;
    plat::HeadlessSetModalCallback([&] {
        HWND d = GetActiveWindow();
        HWND list = GetDlgItem(d, lst1);
        if (step++ == 0) {
            POINT a = ItemPoint(list, 0), b = ItemPoint(list, 1);
            plat::HeadlessClick(list, a.x, a.y);
            // Ctrl adds the second row to the selection; a plain click would replace the first.
            // The name field is then read on the next entry, before Enter closes the dialog.
            plat::HeadlessClick(list, b.x, b.y, 1, plat::ModCtrl);
            return;
        }
        char buf[256];
        GetDlgItemText(d, edt1, buf, sizeof buf);
        typed = buf;
        plat::HeadlessKey(VK_RETURN);
    });
    ASSERT_TRUE(GetOpenFileName(&ofn));
    EXPECT_EQ(typed, "memo.txt note.txt");
    char real[512];
    ASSERT_TRUE(realpath(fixture.c_str(), real));
    // With multiple selection the directory and the names form one string parted by spaces,
    // without a slash before the first name. nFileOffset points past the first of those spaces, at
    // memo.txt.
    EXPECT_EQ(std::string(file), std::string(real) + " memo.txt note.txt");
    EXPECT_EQ(std::string(file + ofn.nFileOffset), "memo.txt note.txt");
}

TEST_F(DialogTest, ChooseColorFullOpenShowsHueSaturationLuminanceAndTakesThem)
{
    COLORREF custom[16] = {};
    CHOOSECOLOR cc{};
    cc.lStructSize = sizeof cc;
    cc.rgbResult = RGB(255, 0, 0);
    cc.lpCustColors = custom;
    cc.Flags = CC_RGBINIT | CC_FULLOPEN;
    UINT hue = 0, sat = 0, lum = 0, green = 0;
    plat::HeadlessSetModalCallback([&] {
        HWND d = GetActiveWindow();
        hue = GetDlgItemInt(d, COLOR_HUE, nullptr, FALSE);
        sat = GetDlgItemInt(d, COLOR_SAT, nullptr, FALSE);
        lum = GetDlgItemInt(d, COLOR_LUM, nullptr, FALSE);
        // Hue runs round a circle of 240, so 80 is a third of it. Saturation 240 and luminance 120
        // stay as they were for pure red, which turns the colour into pure green.
        SetDlgItemInt(d, COLOR_HUE, 80, FALSE);   // a third round the circle: green
        // Read straight after the hue is set, so the dialog must recompute the red, green and blue
        // fields during that call and not wait for OK.
        green = GetDlgItemInt(d, COLOR_GREEN, nullptr, FALSE);
        plat::HeadlessClick(GetDlgItem(d, IDOK), 3, 3);
    });
    ASSERT_TRUE(ChooseColor(&cc));
    EXPECT_EQ(hue, 0u);
    EXPECT_EQ(sat, 240u);
    EXPECT_EQ(lum, 120u);
    EXPECT_EQ(green, 255u);
    EXPECT_EQ(cc.rgbResult, RGB(0, 255, 0));
}
