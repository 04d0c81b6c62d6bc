// The editor started, used and shut down in-process: command-line files and
// options, typing into the document, closing with and without saving, and
// the settings written at the end.
#include "shellfixture.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>
#include <atomic>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

#include "platform/user/wm.h"
#include "plat/drawlog.h"
#include "plat/kernel.h"
#include "plat/unicode.h"
#include "display/services.h"
#include "shell/frame.h"
#include "textstore/opendoc.h"
#include "textstore/profile.h"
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

// Each value too long for its buffer is dropped with a box naming the
// option, and the option's default holds: -K reads the default key file
// (never none), -M runs no macro.
TEST_F(ShellTest, OverlongPathOptionsFallBackToProgramDirectory)
{
    DefaultFiles();
    std::string longPath = "/" + std::string(300, 'a') + "/";
    char cwd[512];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(Start({"-P" + longPath, "-F" + longPath, "-K" + std::string(300, 'k'), "-O" + longPath + longPath,
                     "/m" + std::string(300, 'm')}),
              INIT_RUN);
    EXPECT_EQ(std::string(StartDirectory), cwd);
    EXPECT_EQ(std::string(ProfilePath), Path("VJW.INI"));
    EXPECT_EQ(std::string(ModeFilePath), Path("VJWMODE.INI"));
    EXPECT_EQ(std::string(KeyFilePath), Path("VJWKEY.INI"));
    EXPECT_STREQ(MacroSpecOption, "");
    struct Refused {
        const char* option;
        char fill;  // the value's bytes, shown in the box
    };
    const Refused refused[] = {{"-P", 'a'}, {"-F", 'a'}, {"-K", 'k'}, {"-O", 'a'}, {"/m", 'm'}};
    ASSERT_EQ(texts.size(), std::size(refused));
    for (size_t i = 0; i < texts.size(); i++) {
        EXPECT_NE(texts[i].find(std::string(refused[i].option) + " の値が長すぎるため使いません"), std::string::npos) << texts[i];
        EXPECT_NE(texts[i].find(std::string(100, refused[i].fill)), std::string::npos) << texts[i];
    }
}

// A file argument whose name does not fit the path buffer, or cannot be
// made a full path, is refused with a box naming it; the other files open.
TEST_F(ShellTest, RefusedFileArgumentsAreReported)
{
    DefaultFiles();
    WriteFile(Path("memo.txt"), Memo);
    struct Case {
        std::string argument;
        const char* says;
        char fill;  // the name's bytes, shown in the box
    };
    const Case cases[] = {
        {"/tmp/" + std::string(300, 'a'), "パス名が長すぎます", 'a'},
        {dir + "/" + std::string(240, 'b') + ",3,1", "パス名が長すぎます", 'b'},
        {std::string(250, 'c'), "[ccc", 'c'},  // relative: too long once the folder is put in front
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fill);
        texts.clear();
        ASSERT_EQ(Start({c.argument, Path("memo.txt")}), INIT_RUN);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_NE(texts[0].find(c.says), std::string::npos) << texts[0];
        EXPECT_NE(texts[0].find(std::string(100, c.fill)), std::string::npos) << texts[0];
        EXPECT_GE(FindDocumentByName(Path("memo.txt").c_str()), 0);
        Shutdown();
    }
}

// Names on the command line that are no file on disk (a FIFO nobody
// writes to, a device) are refused with the box that says the name is
// wrong, at once; the file beside them opens.  Should an open wait for a
// writer, writers come after a while so that the test fails instead of
// hanging.
TEST_F(ShellTest, FifoAndDeviceArgumentsAreRefusedWithoutWaiting)
{
    DefaultFiles();
    WriteFile(Path("memo.txt"), Memo);
    const std::string fifo = Path("pipe.txt");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::atomic<bool> done{false};
    std::thread rescue([&] {
        for (int i = 0; i < 200 && !done; i++) usleep(50000);
        while (!done) {
            int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) close(fd);
            usleep(50000);
        }
    });
    ASSERT_EQ(Start({fifo, "/dev/zero", Path("memo.txt")}), INIT_RUN);
    done = true;
    rescue.join();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_NE(texts[0].find(fifo + "\nファイル名が誤っています"), std::string::npos) << texts[0];
    EXPECT_NE(texts[1].find("/dev/zero\nファイル名が誤っています"), std::string::npos) << texts[1];
    EXPECT_LT(FindDocumentByName(fifo.c_str()), 0);
    EXPECT_GE(FindDocumentByName(Path("memo.txt").c_str()), 0);
    Shutdown();
}

// A file whose name has no Shift-JIS form (ä), beside a file planted under
// the name its bytes spell in Shift-JIS (ﾃ､): the name from the command
// line, converted as the program converts it, and the name the folder's
// listing gives are refused with a box naming it; the planted file is
// neither shown nor written, and the file beside them opens.
TEST_F(ShellTest, NamesWithoutAShiftJisFormOpenNoOtherFile)
{
    DefaultFiles();
    WriteFile(Path("memo.txt"), Memo);
    const std::string umlaut = dir + "/\xC3\xA4.txt", planted = dir + "/\xEF\xBE\x83\xEF\xBD\xA4.txt";
    WriteFile(umlaut, "mine\r\n");
    WriteFile(planted, "planted\r\n");
    const std::string name = plat::ProgramNameOfDiskPath(umlaut);
    ASSERT_EQ(Start({name, Path("memo.txt")}), INIT_RUN);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("[" + dir + "/\x81\xAC.txt]\nファイル名にシフトJISで表せない文字(〓)があります"),
              std::string::npos)
        << texts[0];
    EXPECT_GE(FindDocumentByName(Path("memo.txt").c_str()), 0);
    find_t found;
    ASSERT_EQ(_dos_findfirst((dir + "/*.txt").c_str(), _A_NORMAL, &found), 0u);
    std::vector<std::string> listed;
    do listed.push_back(found.name);
    while (_dos_findnext(&found) == 0);
    _dos_findclose(&found);
    ASSERT_NE(std::find(listed.begin(), listed.end(), "\x81\xAC.txt"), listed.end());
    texts.clear();
    EXPECT_NE(OpenDocument((dir + "/\x81\xAC.txt").c_str(), OPEN_FILE, -1), OPENDOC_DONE);
    EXPECT_EQ(texts.size(), 1u);
    EXPECT_LT(FindDocumentByName((dir + "/\xC3\xA4.txt").c_str()), 0);
    Shutdown();
    EXPECT_EQ(ReadFile(planted), "planted\r\n");
    EXPECT_EQ(ReadFile(umlaut), "mine\r\n");
}

// The program in a directory named in Japanese, and -O naming it: the
// settings files and the error log are found there under their names on
// disk, and it becomes the current directory.
TEST_F(ShellTest, JapaneseNamedDirectoriesAreFoundOnDisk)
{
    const std::string name = "設定";  // as the editor spells it (Shift-JIS)
    std::string onDisk;
    ASSERT_TRUE(plat::SjisToUtf8(name, &onDisk));
    const std::string diskDir = dir + "/" + onDisk;
    ASSERT_EQ(mkdir(diskDir.c_str(), 0700), 0);
    WriteFile(diskDir + "/VJW.INI", "[Mode]\r\nChildMax=FALSE\r\n");
    WriteFile(diskDir + "/VJWKEY.INI", "[Key]\r\nNoSuchKey=NoSuchCommand\r\n");
    char cwd[512];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    programFile = dir + "/" + name + "/vjw";
    ASSERT_EQ(Start({"-O" + dir + "/" + name}), INIT_RUN);
    EXPECT_TRUE(captions.empty()) << captions[0];
    EXPECT_EQ(CommonSettings.ChildMax, 0);
    EXPECT_EQ(std::string(StartDirectory), dir + "/" + name);
    char now[512];
    ASSERT_NE(getcwd(now, sizeof now), nullptr);
    EXPECT_EQ(std::string(now), diskDir);
    EXPECT_TRUE(Exists(diskDir + "/VJINIERR.LOG"));
    Shutdown();
    EXPECT_NE(ReadFile(diskDir + "/VJW.INI").find("RestoreCursor=TRUE"), std::string::npos);
    ASSERT_EQ(chdir(cwd), 0);
}

// Leaves text in the stack below the caller, where the next call's locals go.
[[gnu::noinline]] static void DirtyStack()
{
    volatile char junk[16384];
    for (size_t i = 0; i < sizeof junk; i++) junk[i] = 'x';
    junk[sizeof junk - 1] = 0;
}

// Started from a directory whose path does not fit the path buffers: no
// start directory is made up from what the buffer held.
TEST_F(ShellTest, OverlongCurrentDirectoryLeavesNoStartDirectory)
{
    DefaultFiles();
    char cwd[512];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    std::string deep = dir;
    for (int i = 0; i < 3; i++) {
        deep += "/" + std::string(100, char('a' + i));
        ASSERT_EQ(mkdir(deep.c_str(), 0700), 0);
    }
    ASSERT_EQ(chdir(deep.c_str()), 0);
    SetArguments({});
    DirtyStack();
    SetupDirectories();
    EXPECT_STREQ(StartDirectory, "");
    EXPECT_STREQ(WorkDirectory, "");
    ASSERT_EQ(chdir(cwd), 0);
}

// A VJW.INI that is there but cannot be loaded (a read fault, or more than
// the INI engine holds): the box names it, every reader still runs (on an
// empty image), and the file is not written over at the end.
TEST_F(ShellTest, UnreadableProfileIsReportedAndNotSavedOver)
{
    const std::string small = "[Mode]\r\nChildMax=FALSE\r\n";
    const std::string large = small + "[Big]\r\n" + std::string(PROFILE_MAX_FILE, ';') + "\r\n";
    struct Case {
        const char* what;
        const std::string& ini;
        bool fault;
    };
    for (Case c : {Case{"read fault", small, true}, Case{"too large", large, false}}) {
        SCOPED_TRACE(c.what);
        WriteFile(Path("VJW.INI"), c.ini);
        WriteFile(Path("VJWKEY.INI"), "");
        plat::ClearFileFaults();
        if (c.fault) plat::InjectFileFault({plat::FaultOp::Open, Path("VJW.INI"), 1, 5});
        texts.clear();
        ASSERT_EQ(Start({}), INIT_RUN);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_NE(texts[0].find(Path("VJW.INI")), std::string::npos) << texts[0];
        EXPECT_EQ(CommonSettings.ChildMax, 1);  // readers ran on an empty profile
        Shutdown();
        EXPECT_EQ(ReadFile(Path("VJW.INI")), c.ini);
        EXPECT_FALSE(Exists(Path("VJW.BAK")));
        ResetCommonSettings();
    }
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

// Entries of VJWERROR.LOG written by the start-up chain: their source lines.
static std::vector<unsigned> StartupLogLines(const std::string& log)
{
    std::vector<unsigned> lines;
    size_t at = 0;
    const std::string marker = " @(#)startup.cpp version=";
    while ((at = log.find(marker, at)) != std::string::npos) {
        at = log.find(' ', at + marker.size());
        lines.push_back(unsigned(std::strtoul(log.c_str() + at, nullptr, 10)));
    }
    return lines;
}

static int FailingReader(Profile*) { return 0; }
static int ReadersAfterFailure;
static int CountingReader(Profile*) { return ++ReadersAfterFailure, 1; }

// A tested reader that fails ends start-up with result 2: the chain stops at
// that reader, the box is shown, and the shutdown chain frees what was built
// without writing VJW.INI.
TEST_F(ShellTest, FailingReaderEndsStartupWithoutSavingProfile)
{
    const std::string ini = "[Mode]\r\nChildMax=FALSE\r\n";
    WriteFile(Path("VJW.INI"), ini);
    WriteFile(Path("VJWKEY.INI"), "");
    ProfileSectionRow saved[PROFILE_SECTION_COUNT];
    std::copy(std::begin(ProfileSections), std::end(ProfileSections), saved);
    ProfileSections[1].Read = FailingReader;  // search settings
    ProfileSections[5].Read = CountingReader; // [Mode], after it
    ReadersAfterFailure = 0;
    std::snprintf(ProgramDirectory, sizeof ProgramDirectory, "%s", dir.c_str());
    SetArguments({"-V"});
    int r = InitApplication(0, SW_SHOWNORMAL);
    std::copy(std::begin(saved), std::end(saved), ProfileSections);
    EXPECT_EQ(r, INIT_SHUTDOWN_ONLY);
    EXPECT_EQ(ReadersAfterFailure, 0);
    EXPECT_EQ(FrameWindow, 0);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(captions[0].find("初期化"), std::string::npos) << captions[0];
    EXPECT_NE(texts[0].find("初期化に失敗しました"), std::string::npos) << texts[0];
    // -V: progress up to the failing step, then its own entry.
    std::vector<unsigned> lines = StartupLogLines(ReadFile(Path("VJWERROR.LOG")));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), 4u);
    EXPECT_EQ(lines.back(), 17u);
    ExitApplication();
    EXPECT_EQ(ReadFile(Path("VJW.INI")), ini);
    EXPECT_FALSE(Exists(Path("VJW.BAK")));
}

TEST_F(ShellTest, VerboseStartLogsEveryStepInOrder)
{
    DefaultFiles();
    // The program's own directory until the command line names it.
    std::snprintf(ProgramDirectory, sizeof ProgramDirectory, "%s", dir.c_str());
    ASSERT_EQ(Start({"-V"}), INIT_RUN);
    const std::string log = ReadFile(Path("VJWERROR.LOG"));
    std::vector<unsigned> steps;
    for (unsigned i = 4; i <= 34; i++) steps.push_back(i);
    EXPECT_EQ(StartupLogLines(log), steps);
    Shutdown();
    ASSERT_EQ(Start({}), INIT_RUN);
    EXPECT_EQ(ReadFile(Path("VJWERROR.LOG")), log);
}

// Failures of the class registrations end start-up at once (result 0) with
// the box and nothing built, and WinMain frees what was built; a second
// instance of its own registers the classes and starts.
TEST_F(ShellTest, EarlyFailuresEndStartupAndPartlyBuiltEditorShutsDown)
{
    const std::string ini = "[Mode]\r\nChildMax=FALSE\r\n";
    WriteFile(Path("VJW.INI"), ini);
    WriteFile(Path("VJWKEY.INI"), "");
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.hInstance = plat::ProgramInstance();
    wc.lpszClassName = "VJWclassframe";
    ASSERT_TRUE(RegisterClass(&wc));
    SetArguments({});
    EXPECT_EQ(WinMain(plat::ProgramInstance(), 0, const_cast<char*>(""), SW_SHOWNORMAL), 0);
    UnregisterClass("VJWclassframe", plat::ProgramInstance());
    EXPECT_EQ(FrameWindow, 0);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("初期化に失敗しました"), std::string::npos) << texts[0];
    EXPECT_EQ(ReadFile(Path("VJW.INI")), ini);

    // An instance of its own beside a running editor (-Q) has no classes
    // in its process yet: it registers them and runs.
    texts.clear();
    EXPECT_EQ(Start({"-Q"}, plat::ProgramInstance()), INIT_RUN);
    EXPECT_NE(FrameWindow, 0);
    EXPECT_TRUE(texts.empty()) << texts[0];
    Shutdown();
}

TEST_F(ShellTest, MissingSettingsFilesAreReportedAndDefaultsUsed)
{
    ASSERT_EQ(Start({}), INIT_RUN);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_NE(texts[0].find("指定されたプロファイルがありません"), std::string::npos) << texts[0];
    EXPECT_NE(texts[0].find(Path("VJW.INI")), std::string::npos) << texts[0];
    EXPECT_NE(texts[1].find("指定されたキー定義ファイルがありません"), std::string::npos) << texts[1];
    EXPECT_STREQ(KeyFilePath, "");
    EXPECT_EQ(CommonSettings.ChildMax, 1);
    EXPECT_EQ(MacroFeatureOn, 1);  // the macro engine beside the program is bound
    Shutdown();
    // The settings are written at the end all the same.
    EXPECT_NE(ReadFile(Path("VJW.INI")).find("[Mode]"), std::string::npos);
}

TEST_F(ShellTest, SaveAtExitOffWritesNothing)
{
    const std::string ini = "[Mode]\r\nChildMax=FALSE\r\n";
    WriteFile(Path("VJW.INI"), ini);
    WriteFile(Path("VJWKEY.INI"), "");
    ASSERT_EQ(Start({}), INIT_RUN);
    EXPECT_EQ(SaveAtExit, 1);
    CommonSettings.ChildMax = 1;
    SaveAtExit = 0;
    Shutdown();
    EXPECT_EQ(ReadFile(Path("VJW.INI")), ini);
    EXPECT_FALSE(Exists(Path("VJW.BAK")));
}

// VJW.INI cannot be written back (the program folder takes no new file):
// the user is told once in a run, however often the settings are saved,
// and the file stays as it was.
TEST_F(ShellTest, ProfileThatCannotBeSavedIsReportedOnce)
{
    const std::string ini = "[Mode]\r\nChildMax=FALSE\r\n";
    WriteFile(Path("VJW.INI"), ini);
    WriteFile(Path("VJWKEY.INI"), "");
    ASSERT_EQ(Start({}), INIT_RUN);
    ASSERT_TRUE(texts.empty()) << texts[0];
    // The first open reads VJW.INI, the second makes the temporary file.
    for (int i = 0; i < 2; i++) {
        plat::InjectFileFault({plat::FaultOp::Open, "", 2, 5});
        SaveProfile();
        plat::ClearFileFaults();
    }
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find(Path("VJW.INI") + "\nプロファイルを保存できません"), std::string::npos) << texts[0];
    EXPECT_EQ(ReadFile(Path("VJW.INI")), ini);
    Shutdown();  // now the save goes through, without a word
    EXPECT_EQ(texts.size(), 1u);
    EXPECT_NE(ReadFile(Path("VJW.INI")).find("RestoreCursor=TRUE"), std::string::npos);
}

TEST_F(ShellTest, ImeAndDebugOptions)
{
    struct Case {
        std::vector<std::string> args;
        int atok10;
        int debug;
    };
    const Case cases[] = {
        {{"-I!ATOK10"}, 0, 0},
        {{"-iatok10"}, 1, 0},
        {{"-Ijunk"}, 1, 0},  // ignored: VJW.INI's value stays
        {{"-D", "/d"}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        WriteFile(Path("VJW.INI"), "[Mode]\r\nATOK10=TRUE\r\n");
        WriteFile(Path("VJWKEY.INI"), "");
        ASSERT_EQ(Start(c.args), INIT_RUN);
        EXPECT_EQ(CommonSettings.ATOK10, c.atok10);
        EXPECT_EQ(DebugMode, c.debug);
        Shutdown(false);
        ResetCommonSettings();
    }
}

// Error lines of the key file go to a log made anew in each run; a run
// without errors removes the log of an earlier one.
TEST_F(ShellTest, KeyFileErrorLogHoldsOnlyThisRun)
{
    WriteFile(Path("VJW.INI"), "");
    WriteFile(Path("VJINIERR.LOG"), "old line\r\n");
    WriteFile(Path("VJWKEY.INI"), "[Key]\r\nNoSuchKey=NoSuchCommand\r\n");
    ASSERT_EQ(Start({}), INIT_RUN);
    std::string log = ReadFile(Path("VJINIERR.LOG"));
    EXPECT_EQ(log.find("old line"), std::string::npos) << log;
    EXPECT_NE(log.find(Path("VJWKEY.INI") + " 2:"), std::string::npos) << log;
    Shutdown(false);
    WriteFile(Path("VJWKEY.INI"), "");
    ASSERT_EQ(Start({}), INIT_RUN);
    EXPECT_FALSE(Exists(Path("VJINIERR.LOG")));
}

// While a key macro plays, the idle step marks input and runs playback only
// while the queue is empty: a queued message is handled first, and a
// disabled frame (a dialog is up) runs no playback at all.
TEST_F(ShellTest, KeyMacroIdleStepYieldsToQueuedMessages)
{
    DefaultFiles();
    ASSERT_EQ(Start({}), INIT_RUN);
    plat::HeadlessAdvance(5000);
    KeyMacroPlaying = 1;
    PostMessage(FrameWindow, WM_NULL, 0, 0);
    MSG msg{};
    msg.hwnd = FrameWindow;
    msg.message = WM_NULL;
    HandleLoopMessage(&msg);
    EXPECT_EQ(LastInputTime, GetTickCount());
    MSG queued;
    ASSERT_TRUE(PeekMessage(&queued, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(queued.message, UINT(WM_NULL));

    plat::HeadlessAdvance(1000);
    EnableWindow(FrameWindow, FALSE);
    Pump();
    HandleLoopMessage(&msg);
    EXPECT_EQ(LastInputTime, GetTickCount());
    EnableWindow(FrameWindow, TRUE);

    // With the queue empty the step plays until playback ends, then returns.
    Pump();
    HandleLoopMessage(&msg);
    EXPECT_EQ(KeyMacroPlaying, 0);
}

TEST_F(ShellTest, ActivateClickCountsOnlyWhileIgnoringClicksOnInactiveWindows)
{
    SetActivateClickFlag(1);
    CommonSettings.IgnoreClickNotActive = 1;
    EXPECT_EQ(IsActivateClickPending(), 1);
    CommonSettings.IgnoreClickNotActive = 0;
    EXPECT_EQ(IsActivateClickPending(), 0);
    SetActivateClickFlag(0);
    CommonSettings.IgnoreClickNotActive = 1;
    EXPECT_EQ(IsActivateClickPending(), 0);
}

TEST(ShellFatalError, EndsTheProcessWithCode255)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            plat::HeadlessUse();
            plat::HeadlessSetModalCallback([] { plat::HeadlessKey(VK_RETURN); });
            FatalError(0x12, 0x34);
        },
        ::testing::ExitedWithCode(255), "");
}

static volatile int RecursionGoesOn = 1;

[[gnu::noinline]] static int RecurseDeeply(int depth)
{
    volatile char frame[4096];
    frame[0] = char(depth);
    if (!RecursionGoesOn) return frame[0];
    return RecurseDeeply(depth + 1) + frame[0];
}

// A stack overflow ends the program through FatalError, with its box.
TEST(ShellFatalError, StackOverflowEndsTheProcessWithCode255)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reports overflows itself";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            plat::HeadlessUse();
            plat::HeadlessSetModalCallback([] {
                char text[64] = "";
                GetWindowText(GetActiveWindow(), text, sizeof text);
                std::fprintf(stderr, "box %s\n", text);
                plat::HeadlessKey(VK_RETURN);
            });
            InstallStackCheck();
            RecurseDeeply(0);
        },
        ::testing::ExitedWithCode(255), "box ");
}
