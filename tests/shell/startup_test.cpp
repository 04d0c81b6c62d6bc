// The editor started, used and shut down in-process: command-line files and
// options, typing into the document, closing with and without saving, and
// the settings written at the end.
#include "shellfixture.h"

#include <cstring>
#include <strings.h>
#include <sys/stat.h>

#include "platform/user/wm.h"
#include "plat/drawlog.h"
#include "display/status.h"
#include "shell/frame.h"
#include "textstore/rows.h"

using shelltest::Exists;
using shelltest::ReadFile;
using shelltest::WriteFile;

static std::string RowText(Document* doc, int32_t row)
{
    RowInfo info{};
    if (GetRowInfo(doc, row, 1, &info, nullptr) <= 0 || !info.Text) return "";
    return std::string(info.Text, info.Length);
}

static const char Memo[] = "一行目 first\r\n二行目 second\r\nthird line\r\n";

TEST_F(ShellTest, StartsWithFileAtLineAndColumnAndTypesIntoIt)
{
    DefaultFiles();
    WriteFile(Path("memo.txt"), Memo);
    ASSERT_EQ(Start({Path("memo.txt") + ",2,3"}), INIT_RUN);
    ASSERT_NE(FrameWindow, 0);
    ASSERT_NE(ActiveDocumentWindow, 0);
    char cls[32];
    GetClassName(ActiveDocumentWindow, cls, sizeof cls);
    EXPECT_STREQ(cls, "VJWclasschild");
    EXPECT_EQ(GetParent(ActiveDocumentWindow), MdiClientWindow);
    EXPECT_EQ(strcasecmp(Caption(ActiveDocumentWindow).c_str(), Path("memo.txt").c_str()), 0) << Caption(ActiveDocumentWindow);
    Document* doc = ActiveDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->CursorRow, 1);
    EXPECT_EQ(doc->CursorByte, 2);

    plat::Surface* surface = plat::wm::Get(FrameWindow)->surface;
    ASSERT_NE(surface, nullptr);
    plat::DrawLog* log = plat::DrawLogStart(surface);
    Type("xyz");
    // Column 3 is the third half-width cell: after the first full-width character.
    EXPECT_EQ(RowText(doc, 1).substr(0, 9), std::string("二xyz行目"));
    EXPECT_TRUE(doc->Modified);
    CommonSettings.FlashLess = 0;  // draw text runs straight into the window
    InvalidateRect(ActiveDocumentWindow, nullptr, FALSE);
    UpdateWindow(ActiveDocumentWindow);
    EXPECT_NE(plat::DrawLogText(log).find("xyz"), std::string::npos);
    plat::DrawLogStop(surface);
}

TEST_F(ShellTest, ClosingAnswersSaveQuestionByKey)
{
    struct Case {
        unsigned key;
        bool saved;
    };
    // Enter takes the first button (Yes), N the No button.
    for (Case c : {Case{VK_RETURN, true}, Case{'N', false}}) {
        SCOPED_TRACE(c.key);
        DefaultFiles();
        WriteFile(Path("memo.txt"), Memo);
        ASSERT_EQ(Start({Path("memo.txt")}), INIT_RUN);
        Type("abc");
        captions.clear();
        answer = [&](const std::string&) { plat::HeadlessKey(c.key); };
        plat::HeadlessCloseRequest(FrameWindow);
        Pump();
        answer = nullptr;
        ASSERT_FALSE(captions.empty());
        EXPECT_EQ(captions.size(), 1u);
        EXPECT_NE(captions[0].find("保存の確認"), std::string::npos);
        EXPECT_TRUE(quit);
        std::string text = ReadFile(Path("memo.txt"));
        EXPECT_EQ(text.find("abc") != std::string::npos, c.saved) << text;
        Shutdown(false);
    }
}

TEST_F(ShellTest, CancelledCloseKeepsEditorRunning)
{
    DefaultFiles();
    WriteFile(Path("memo.txt"), Memo);
    ASSERT_EQ(Start({Path("memo.txt")}), INIT_RUN);
    Type("abc");
    answer = [](const std::string&) { plat::HeadlessKey(VK_ESCAPE); };
    plat::HeadlessCloseRequest(FrameWindow);
    Pump();
    answer = nullptr;
    EXPECT_FALSE(quit);
    EXPECT_TRUE(IsWindow(FrameWindow));
    EXPECT_NE(ActiveDocumentWindow, 0);
    EXPECT_EQ(ReadFile(Path("memo.txt")), Memo);
    answer = [](const std::string&) { PostMessage(GetActiveWindow(), WM_COMMAND, IDNO, 0); };
}

TEST_F(ShellTest, ShutdownWritesProfileThroughSectionWriters)
{
    WriteFile(Path("VJW.INI"), "[Other]\r\nkeep=1\r\n[Mode]\r\nChildMax=FALSE\r\n");
    WriteFile(Path("VJWKEY.INI"), "");
    ASSERT_EQ(Start({}), INIT_RUN);
    EXPECT_EQ(CommonSettings.ChildMax, 0);
    Shutdown();
    std::string ini = ReadFile(Path("VJW.INI"));
    EXPECT_NE(ini.find("[Other]\r\nkeep=1"), std::string::npos) << ini;
    EXPECT_NE(ini.find("ChildMax=FALSE"), std::string::npos) << ini;
    EXPECT_NE(ini.find("RestoreCursor=TRUE"), std::string::npos) << ini;
}

TEST_F(ShellTest, OptionsSetSwitchesAndPaths)
{
    DefaultFiles();
    std::string other = Path("other");
    ASSERT_EQ(mkdir(other.c_str(), 0700), 0);
    WriteFile(other + "/VJW.INI", "");
    char cwd[512];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(Start({"-R", "-E", "-K", "-p" + other + "/", "/R", "-F" + other + "/", "-O" + other}), INIT_RUN);
    EXPECT_EQ(ReadOnlyStartSwitch, 1);
    EXPECT_FALSE(DoubleByteMode());
    EXPECT_EQ(std::string(ProfilePath), other + "/VJW.INI");
    EXPECT_EQ(std::string(ModeFilePath), other + "/VJWMODE.INI");
    EXPECT_EQ(std::string(StartDirectory), other);
    EXPECT_STREQ(KeyFilePath, "");
    EXPECT_TRUE(captions.empty()) << captions[0];  // -K alone: no missing-file box
    Shutdown();
    EXPECT_NE(ReadFile(other + "/VJW.INI").find("[Mode]"), std::string::npos);
    ASSERT_EQ(chdir(cwd), 0);
    ReadOnlyStartSwitch = 0;
}

TEST_F(ShellTest, OverlongPathOptionsFallBackToProgramDirectory)
{
    DefaultFiles();
    std::string longPath = "/" + std::string(300, 'a') + "/";
    ASSERT_EQ(Start({"-P" + longPath, "-F" + longPath, "-K" + std::string(300, 'k')}), INIT_RUN);
    EXPECT_EQ(std::string(ProfilePath), Path("VJW.INI"));
    EXPECT_EQ(std::string(ModeFilePath), Path("VJWMODE.INI"));
    EXPECT_EQ(std::string(KeyFilePath), Path("VJWKEY.INI"));
}

TEST_F(ShellTest, UnreadableProfileIsReportedAndNotSavedOver)
{
    std::string ini = "[Mode]\r\nChildMax=FALSE\r\n";
    WriteFile(Path("VJW.INI"), ini);
    WriteFile(Path("VJWKEY.INI"), "");
    plat::InjectFileFault({plat::FaultOp::Open, Path("VJW.INI"), 1, 5});
    ASSERT_EQ(Start({}), INIT_RUN);
    ASSERT_FALSE(captions.empty());
    EXPECT_EQ(CommonSettings.ChildMax, 1);  // readers ran on an empty profile
    Shutdown();
    EXPECT_EQ(ReadFile(Path("VJW.INI")), ini);
}

TEST_F(ShellTest, BrokenKeyFileOpensErrorLogInPlaceOfFiles)
{
    WriteFile(Path("VJW.INI"), "");
    WriteFile(Path("VJWKEY.INI"), "[Key]\r\nNoSuchKey=NoSuchCommand\r\n");
    WriteFile(Path("memo.txt"), Memo);
    ASSERT_EQ(Start({Path("memo.txt")}), INIT_RUN);
    ASSERT_TRUE(Exists(Path("VJINIERR.LOG")));
    ASSERT_NE(ActiveDocumentWindow, 0);
    EXPECT_EQ(strcasecmp(Caption(ActiveDocumentWindow).c_str(), Path("VJINIERR.LOG").c_str()), 0);
    EXPECT_EQ(FindDocumentByName(Path("memo.txt").c_str()), -1);
}

TEST_F(ShellTest, ErrorLogLinesAreBounded)
{
    ProgramDirectory[0] = 0;
    std::snprintf(ProgramDirectory, sizeof ProgramDirectory, "%s", dir.c_str());
    std::string name(2000, 'n');
    ASSERT_EQ(IniErrorLogPrintf("%s %u:%s\r\n", name.c_str(), 3u, "x"), 1);
    ASSERT_EQ(IniErrorLogPrintf("next\r\n"), 1);
    EXPECT_EQ(IniErrorLogPrintf(nullptr), 1);
    std::string log = ReadFile(Path("VJINIERR.LOG"));
    ASSERT_EQ(log.size(), size_t(INI_ERROR_LINE_SIZE - 1 + 6));
    EXPECT_EQ(log.substr(INI_ERROR_LINE_SIZE - 3, 2), "\r\n");
    EXPECT_EQ(log.substr(INI_ERROR_LINE_SIZE - 1), "next\r\n");
    EXPECT_EQ(IniErrorLogPrintf(nullptr), 0);
    EXPECT_FALSE(Exists(Path("VJINIERR.LOG")));
}

TEST_F(ShellTest, RefusedCloseKeepsResidentModeAndCancelledEndSessionKeepsDocuments)
{
    DefaultFiles();
    WriteFile(Path("memo.txt"), Memo);
    ASSERT_EQ(Start({Path("memo.txt")}), INIT_RUN);
    Type("abc");
    CommonSettings.ResidentVJ = 1;
    answer = [](const std::string&) { PostMessage(GetActiveWindow(), WM_COMMAND, IDCANCEL, 0); };
    CloseFrameEndingResident(0);
    Pump();
    EXPECT_TRUE(IsWindow(FrameWindow));
    EXPECT_EQ(CommonSettings.ResidentVJ, 1);
    // An end of session that does not go ahead leaves every window open.
    SendMessage(FrameWindow, WM_ENDSESSION, 0, 0);
    EXPECT_NE(ActiveDocumentWindow, 0);
    CommonSettings.ResidentVJ = 0;
    answer = [](const std::string&) { PostMessage(GetActiveWindow(), WM_COMMAND, IDNO, 0); };
}
