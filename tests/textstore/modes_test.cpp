// The common settings of [Mode] and the mode store of the mode file.
#include <gtest/gtest.h>

#include <cstring>

#include "storefixture.h"
#include "textstore/modes.h"
#include "textstore/profile.h"
#include "textstore/settings.h"
#include "shell/frame.h"
#include "textstore_env.h"

using namespace vjtest;

namespace {

// Checks how settings travel between ini text, the common settings, the mode records and
// documents. One group feeds [Mode] sections through a profile and looks at the resulting globals;
// the other loads, matches, stores and deletes modes in a mode file, and runs two dialogs
// headless. Records are indexed from 0 while sections count from 1, so index 4 is [MODE5].
// Settings and records are global, so tests reset or blank what they depend on before loading.
class ModesTest : public TextStoreTest {
  protected:
    void SetUp() override {
        // The base class goes first because the paths below are built from its directory; TearDown
        // undoes things in the reverse order.
        TextStoreTest::SetUp();
        ResetCommonSettings();
        std::snprintf(CommonSettings.SwapDir, sizeof CommonSettings.SwapDir, "%s", dir.c_str());
        modeFile = dir + "/VJWMODE.INI";
        SetModeFilePath(modeFile.c_str());
    }
    void TearDown() override {
        SetModeFilePath("");
        ResetCommonSettings();
        TextStoreTest::TearDown();
    }
    // Runs one ini text through the real path from file to profile to globals. The profile is
    // closed again, so later checks rest on the globals alone.
    void ReadMode(const std::string& ini) {
        std::string p = dir + "/VJW.INI";
        WriteFile(p, ini);
        Profile* profile = ProfileOpen(p.c_str());
        ASSERT_NE(profile, nullptr);
        ReadModeSection(profile);
        ProfileClose(profile);
    }
    std::string modeFile;
};

TEST_F(ModesTest, ModeSectionValues) {
    ReadMode("[Mode]\r\nBackupn=-1\r\nBackupCount=007\r\nTabStop=9\r\nShare=3\r\nToolBar=true\r\n"
             "StatusBar=no\r\nBackupDir=abcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghij\r\n"
             "VJMODE=1000\r\nFrameWindowPos=10 20 0 300\r\n");
    EXPECT_EQ(CommonSettings.Backupn, 1);       // 65535 is out of range
    // Leading zeros do not make the number octal or invalid, whereas VJMODE below is read as
    // hexadecimal without a prefix.
    EXPECT_EQ(CommonSettings.BackupCount, 7);
    EXPECT_EQ(CommonSettings.ShareMode, 0);
    EXPECT_EQ(CommonSettings.ToolBar, 1);
    EXPECT_EQ(CommonSettings.StatusBar, 0);
    EXPECT_EQ(CommonSettings.QueryOpenNew, 1);  // absent: the default
    // The longer directory name is cut to 63 bytes rather than refused.
    EXPECT_EQ(std::strlen(CommonSettings.BackupDir), 63u);
    EXPECT_EQ(CommonSettings.VJMODE, 0x1000);
    EXPECT_EQ(FrameNormalRect.right, 0);    // zero width is forgotten
    EXPECT_STREQ(QuoteMarks[0], ">");
    EXPECT_EQ(std::strncmp(CommonSettings.TopKinsoku, "、。", 4), 0);

    ReadMode("[Mode]\r\nShare=2\r\nFrameWindowPos=10 20 640 480 99\r\n");
    EXPECT_EQ(CommonSettings.ShareMode, OF_SHARE_EXCLUSIVE);
    EXPECT_EQ(FrameNormalRect.left, 10);
    // The ini holds left, top, width and height, but the rectangle keeps edges: 10 + 640 = 650 and
    // 20 + 480 = 500. The fifth number is ignored.
    EXPECT_EQ(FrameNormalRect.right, 650);
    EXPECT_EQ(FrameNormalRect.bottom, 500);
    ReadMode("[Mode]\r\nFrameWindowPos=5000 5000 640 480\r\n");
    EXPECT_EQ(FrameNormalRect.right, 0);  // off the desktop

    // Share 3 is written back as an empty value.
    ReadMode("[Mode]\r\nShare=3\r\n");
    std::string p = dir + "/OUT.INI";
    Profile* out = ProfileOpen(p.c_str());
    ASSERT_NE(out, nullptr);
    WriteModeSection(out);
    ASSERT_TRUE(ProfileSave(out, p.c_str()));
    std::string written = ReadFile(p);
    EXPECT_NE(written.find("Share=\r\n"), std::string::npos);
    // The section read last named only Share, yet the other settings are written out as well.
    EXPECT_NE(written.find("Backupn=1\r\n"), std::string::npos);
    EXPECT_NE(written.find("ToolBar=TRUE\r\n"), std::string::npos);
}

TEST_F(ModesTest, ModesByFilePatterns) {
    WriteFile(modeFile,
              "[MODE1]\r\nFile=*.C;*.H\r\nTabStop=4\r\nWidth=100\r\n"
              "[MODE2]\r\nFile=*.*;ABCDEFGHI.TXT\r\nComment=all\r\n"
              "[MODE3]\r\nFile=MAKEFILE\r\n");
    ASSERT_EQ(LoadModeFile(), 1);
    EXPECT_EQ(FindModeForFile("/SRC/A.C"), 0);
    // Patterns match without regard to case, and a list is split at semicolons.
    EXPECT_EQ(FindModeForFile("/SRC/b.h"), 0);
    EXPECT_EQ(FindModeForFile("/SRC/C.CPP"), 1);  // the lower-numbered match wins
    // "*.*" also takes a name without a dot, so index 1 wins before MODE3's exact name is reached.
    EXPECT_EQ(FindModeForFile("/SRC/MAKEFILE"), 1);
    ModeRecord* m = GetModeRecord(0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Settings.TabStop, 4);
    EXPECT_EQ(m->Settings.Width, 100);
    EXPECT_EQ(m->Settings.QueryChangeSave, 1);  // flag default
    Document* d = &DocumentTable[1];
    CopyModeToDocument(d, 0);
    EXPECT_EQ(d->TabStop, 4);
    EXPECT_EQ(d->StyleNo, 0);
    // The mode file names no font, so these are the defaults a mode brings to a document.
    EXPECT_STREQ(d->Fontname, "FixedSys");
    EXPECT_EQ(d->Fontsize, 18);
    // A nine-byte name part never matches.
    WriteFile(modeFile, "[MODE1]\r\nFile=ABCDEFGHI.TXT\r\n");
    // Blanking the patterns first means that a match afterwards could only come from the new file.
    // The old "*.*" would have matched the name below.
    for (int i = 0; i < MODE_COUNT; ++i) GetModeRecord(i)->File[0] = 0;
    ASSERT_EQ(LoadModeFile(), 1);
    EXPECT_EQ(FindModeForFile("/X/ABCDEFGHI.TXT"), -1);
}

TEST_F(ModesTest, CaptionsSurviveSavingAndLoading) {
    ASSERT_EQ(LoadModeFile(), 1);
    ModeRecord* m = GetModeRecord(2);
    std::strcpy(m->File, "*.TXT");
    // The tab and the seven backslashes each take two bytes in the file, and the closing blank
    // must not be trimmed on the way back.
    std::strcpy(m->Caption[0], "a\tb\\c\\d\\e\\f\\g\\h\\ ");  // 19 bytes, ends in a blank
    std::strcpy(m->Caption[1], "■章 ");
    std::strcpy(m->Article[0], "・ ");
    m->Settings.TabStop = 4;
    ASSERT_EQ(SaveModeRecord(2), 1);
    std::string file = ReadFile(modeFile);
    EXPECT_NE(file.find("Caption0=a\\tb\\\\c"), std::string::npos);
    ModeRecord saved = *m;
    // The record is wiped after a copy is kept, so what the load puts there, TabStop included, can
    // only have come from the file.
    std::memset(m, 0, sizeof *m);
    ASSERT_EQ(LoadModeFile(), 1);
    EXPECT_STREQ(m->Caption[0], saved.Caption[0]);
    EXPECT_STREQ(m->Caption[1], saved.Caption[1]);
    EXPECT_STREQ(m->Article[0], saved.Article[0]);
    EXPECT_EQ(m->Settings.TabStop, 4);
    // Deleting the mode leaves its keys; the mode is no longer in use.
    m->File[0] = 0;
    // An empty File is what marks a mode as unused; the other keys may stay in the section without
    // bringing it back.
    ASSERT_EQ(SaveModeRecord(2), 1);
    EXPECT_NE(ReadFile(modeFile).find("Caption0="), std::string::npos);
    ASSERT_EQ(LoadModeFile(), 1);
    EXPECT_EQ(FindModeForFile("/A/B.TXT"), -1);
}

}  // namespace

#include "plat/headless.h"
#include "plat/kernel.h"
#include "shell/services.h"
#include "textstore/dialogrun.h"
#include "textstore/modedlg.rh"

namespace {

TEST_F(ModesTest, StoringApplyingAndDeletingAMode) {
    ASSERT_EQ(LoadModeFile(), 1);
    Document* d = &DocumentTable[2];
    ResetDocument(d);
    d->TabStop = 4;
    d->Width = 72;
    std::snprintf(d->Caption[0], CAPTION_SIZE, "第");
    SelectedModeIndex = 4;
    // The document already carries style 4, the mode it stores to, so no question comes up and no
    // answer is queued. Changing StyleNo to 0 on the other document below is what brings the
    // question.
    d->StyleNo = 4;
    ASSERT_EQ(StoreDocumentSettingsAsMode(d, "memo", "*.MEM", 4), 1);
    EXPECT_NE(ReadFile(modeFile).find("[MODE5]"), std::string::npos);
    Document* e = &DocumentTable[3];
    ResetDocument(e);
    EXPECT_EQ(ApplyModeLight(e, 4), 1);
    EXPECT_EQ(e->TabStop, 4);
    EXPECT_EQ(e->Width, 72);
    EXPECT_STREQ(e->Caption[0], "第");
    EXPECT_EQ(ApplyModeLight(e, 5), 0);  // not in use
    // Another document storing over mode 5 is asked first; No keeps it.
    e->StyleNo = 0;
    answers.Queue(IDNO);
    EXPECT_EQ(StoreDocumentSettingsAsMode(e, "x", "*.X", 4), 0);
    EXPECT_STREQ(GetModeRecord(4)->File, "*.MEM");
    // No comment and no patterns: the mode is deleted.
    ASSERT_EQ(StoreDocumentSettingsAsMode(d, nullptr, nullptr, 4), 1);
    EXPECT_EQ(FindModeForFile("/A/B.MEM"), -1);
}

TEST_F(ModesTest, SaveModeDialogNeedsPatterns) {
    plat::HeadlessUse();
    // A plain class of the extended edit's name lets the dialog be made.
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.hInstance = plat::ProgramInstance();
    wc.lpszClassName = "VJExEdit";
    ASSERT_TRUE(RegisterClass(&wc));
    ASSERT_EQ(LoadModeFile(), 1);
    SelectedModeIndex = 1;
    std::string title;
    int step = 0;
    // Runs while the dialog is modal, one step per call. Messages are posted, not sent, so the
    // dialog handles them after the callback has returned.
    plat::HeadlessSetModalCallback([&] {
        HWND dlg = GetActiveWindow();
        if (step == 0) {
            char text[64];
            GetDlgItemText(dlg, IDC_SAVE_MODE_TITLE, text, sizeof text);
            title = text;
            PostMessage(dlg, WM_COMMAND, IDOK, 0);  // empty patterns: stays open
        } else if (step == 1) {
            PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
        }
        ++step;
    });
    // 2 is IDCANCEL: the dialog ended by the second step's cancel. Had OK with empty patterns
    // closed it, the result would differ and step would not reach 2.
    EXPECT_EQ(RunDialog(SaveModeDlgProc, IDD_SAVE_MODE, 0), 2);
    // The callback holds references to locals of this test, so it must be removed before they go
    // out of scope.
    plat::HeadlessSetModalCallback(nullptr);
    UnregisterClass("VJExEdit", plat::ProgramInstance());
    // The title shows the number counted from 1, so index 1 reads as 2.
    EXPECT_EQ(title, "設定番号 2 に保存します");
    EXPECT_GE(step, 2);
    EXPECT_EQ(LastDialogResult, IDCANCEL);
}

}  // namespace

namespace {

TEST_F(ModesTest, ModeListPageShowsTheTenModes) {
    plat::HeadlessUse();
    WriteFile(modeFile, "[MODE2]\r\nFile=*.C\r\nComment=C source\r\n");
    // No load has run yet in this test, so a record may still be null and is checked first.
    // Blanking drops patterns left by earlier tests.
    for (int i = 0; i < MODE_COUNT; ++i) GetModeRecord(i) ? (void)(GetModeRecord(i)->File[0] = 0) : (void)0;
    ASSERT_EQ(LoadModeFile(), 1);
    SelectedModeIndex = 1;
    std::string second, tenth;
    int count = 0;
    bool deleteEnabled = false;
    plat::HeadlessSetModalCallback([&] {
        HWND page = GetDialogSlots()[0].Window;  // a child page is never the active window
        HWND list = GetDlgItem(page, IDC_MODE_LIST);
        count = int(SendMessage(list, LB_GETCOUNT, 0, 0));
        char text[128] = "";
        SendMessage(list, LB_GETTEXT, 1, LPARAM(text));
        second = text;
        SendMessage(list, LB_GETTEXT, 9, LPARAM(text));
        tenth = text;
        deleteEnabled = IsWindowEnabled(GetDlgItem(page, IDC_MODE_DELETE));
        // Closes the page from inside the callback; the 0 comes back as RunDialog's result.
        EndDialog(page, 0);
    });
    // The page is a child: a popup stands in for the settings host.
    HWND host = CreateWindow("STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 480, 320, 0, 0, plat::ProgramInstance(), nullptr);
    ASSERT_NE(host, 0);
    int r = RunDialog(ModeListPageProc, IDD_MODE_LIST, host);
    // Host and callback are cleaned up before the ASSERT, which would otherwise leave the test
    // with both still in place.
    DestroyWindow(host);
    plat::HeadlessSetModalCallback(nullptr);
    ASSERT_EQ(r, 0);
    EXPECT_EQ(count, 10);
    EXPECT_EQ(second.substr(0, 11), "2:C source ");
    EXPECT_NE(second.find("*.C"), std::string::npos);
    // The tenth entry is labelled with the digit 0, not 10.
    EXPECT_EQ(tenth.substr(0, 2), "0:");
    // Deleting is offered because the selected index 1 is the mode that the file defines.
    EXPECT_TRUE(deleteEnabled);
}

}  // namespace
