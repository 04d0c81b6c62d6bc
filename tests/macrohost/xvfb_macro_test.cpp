// The real program on the X display with the sample macros that make run
// copies: the event macro runs as the file opens, the key bound to a macro
// inserts the date and saves, and the saved file holds it.  Endless macros
// stop at Ctrl+Break.  A macro's replace-all over a file another program
// rewrites, and with the swap folder on a disk that fills, loses nothing.  What a run changes is shown and done
// when it ends, whichever road started it, and a second start during a long
// run hands its file over.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/shell/xvfbprogram.h"

TEST(XvfbMacros, BoundKeyRunsTheSampleMacroThatSaves)
{
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    if (std::system("command -v xdotool >/dev/null 2>&1 && command -v Xvfb >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool or Xvfb missing";
    PrivateDisplay x;
    ASSERT_TRUE(x.Start()) << "Xvfb did not start";
    Display = "DISPLAY=" + x.name + " ";
    char tmpl[] = "/tmp/vjxmacXXXXXX";
    const std::string dir = mkdtemp(tmpl);
    const std::string samples = std::string(VJ_TEST_DATA) + "/../../resources/sample";
    // The macro directory is the test's own: the program directory is shared.
    ASSERT_EQ(std::system(("cp '" + samples + "/sample.txt' '" + dir + "/memo.txt' && cp '" + samples +
                           "/macros/'* '" + dir + "/' && printf '[Mode]\\r\\nMacroDir=" + dir + "\\r\\n' > '" + dir +
                           "/VJW.INI'")
                              .c_str()),
              0);
    const std::string before = ReadAll(dir + "/memo.txt");
    const pid_t pid = StartEditor(x, dir, "", {dir + "/memo.txt"});
    ASSERT_GE(pid, 0);
    const unsigned long frame = VisibleWindowOtherThan(0);
    ASSERT_NE(frame, 0ul) << "no frame window";
    usleep(1500000);
    // F12 runs stamp.mac, which saves; on a busy machine the key is pressed
    // again until the file changed.
    std::string after = before;
    for (int attempt = 0; attempt < 3 && after == before; attempt++) {
        KeysTo(frame, "F12");
        for (int i = 0; i < 30 && after == before; i++) {
            usleep(100000);
            after = ReadAll(dir + "/memo.txt");
        }
    }
    // The date and time, then the original text.
    ASSERT_GT(after.size(), before.size());
    EXPECT_EQ(after.compare(0, 2, "20"), 0) << after.substr(0, 40);
    EXPECT_EQ(after.substr(after.size() - before.size()), before);
    Shell(Display + "xdotool key alt+F4 2>/dev/null");
    int status = 0;
    if (!EndsWithin(pid, 10, &status)) {
        kill(pid, SIGTERM);
        waitpid(pid, &status, 0);
        ADD_FAILURE() << "the editor did not end when closed";
    }
    if (std::system(("rm -rf '" + dir + "'").c_str()) != 0) {}
}

// An endless macro holds the editor until Ctrl+Break, pressed as a person
// does on the X keyboard: the run stops with the error box, and after the
// box the editor answers again.  Once an event macro that any typed key
// starts, stopped by Ctrl+Pause; once a macro bound to a key that first
// turns the right-click question off (stopmacro 0), stopped by Break.
TEST(XvfbMacros, CtrlBreakStopsEndlessMacros)
{
    PrivateDisplay x;
    std::string dir;
    if (!PrepareDisplay(&x, &dir, "vjxbreak")) GTEST_SKIP() << "no X display, Xvfb or xdotool";
    const std::string runtime = dir + "/run";
    ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
    const std::string send = "DISPLAY=" + x.name + " XDG_RUNTIME_DIR=" + runtime + " " + VJ_BIN_DIR + "/vjwsend";
    ASSERT_EQ(std::system(("printf 'first line\\r\\n' > '" + dir + "/memo.txt' && printf '[Mode]\\r\\nMacroDir=" +
                           dir + "\\r\\n' > '" + dir + "/VJW.INI' && printf 'sub AutoKey\\r\\n  do while 1\\r\\n"
                           "  loop\\r\\nend sub\\r\\n' > '" + dir + "/endless.mac' && printf 'sub main\\r\\n"
                           "  stopmacro 0\\r\\n  do while 1\\r\\n  loop\\r\\nend sub\\r\\n' > '" + dir + "/loop.mac'")
                              .c_str()),
              0);
    const std::string errorBox = reinterpret_cast<const char*>(u8"マクロエラー");
    struct Case {
        const char* keyFile;  // printf text of VJWKEY.INI
        const char* start;    // the key that starts the macro
        const char* stop;     // xdotool's keys: the whole press and release at once
    };
    for (const Case& c : {Case{"[Macro]\\r\\nAutoMacro=endless.mac\\r\\n", "a", "keydown ctrl+Pause keyup ctrl+Pause"},
                          Case{"[Key]\\r\\nF12 = $loop.mac\\r\\n", "F12", "key Break"}}) {
        SCOPED_TRACE(c.stop);
        ASSERT_EQ(std::system(("printf '" + std::string(c.keyFile) + "' > '" + dir + "/VJWKEY.INI'").c_str()), 0);
        pid_t pid = StartEditor(x, dir, runtime, {dir + "/memo.txt"});
        const unsigned long frame = VisibleWindowOtherThan(0);
        ASSERT_NE(frame, 0ul) << "no frame window";
        for (int i = 0; i < 100 && std::system((send + " IDM_WindowCascade 2>/dev/null").c_str()) != 0; i++)
            usleep(100000);
        const std::string focus = Display + "xdotool windowfocus --sync " + std::to_string(frame) + " 2>/dev/null; ";
        Shell(focus + Display + "xdotool key " + c.start + " 2>/dev/null");
        usleep(500000);
        EXPECT_EQ(Shell(Display + "xwininfo -root -children").find(errorBox), std::string::npos)
            << "the macro ended by itself";
        Shell(Display + "xdotool " + std::string(c.stop) + " 2>/dev/null");
        const unsigned long box = VisibleWindowOtherThan(frame);
        EXPECT_NE(box, 0ul) << "the macro did not stop";
        EXPECT_NE(Shell(Display + "xwininfo -root -children").find(errorBox), std::string::npos);
        if (box)
            Shell(Display + "xdotool windowfocus --sync " + std::to_string(box) + " 2>/dev/null; " + Display +
                  "xdotool key Return 2>/dev/null");
        usleep(300000);
        EXPECT_EQ(std::system((send + " IDM_WindowCascade").c_str()), 0) << "the editor does not answer";
        // The typed key may have gone into the text: the editor is ended as
        // the desktop ends it, without the save question.
        EXPECT_TRUE(EndEditor(pid)) << "the editor did not end when told to";
    }
    if (std::system(("rm -rf '" + dir + "'").c_str()) != 0) {}
}

namespace {

// The top-level windows whose title holds the given text (UTF-8), as
// xwininfo lists them.
std::vector<unsigned long> WindowsTitled(const std::string& title)
{
    std::vector<unsigned long> ids;
    for (const auto& [id, line] : TopLevelWindows())
        if (line.find(title) != std::string::npos) ids.push_back(id);
    return ids;
}

// Lines "line N ..." of about the given size, CR LF.
std::string NumberedLines(size_t size)
{
    std::string text;
    text.reserve(size + 64);
    for (int i = 0; text.size() < size; i++) text += "line " + std::to_string(i) + " of the text under the editor\r\n";
    return text;
}

const std::string MacroError = reinterpret_cast<const char*>(u8"マクロエラー");

// The editor on dir/big.txt with F12 bound to rep.mac (a replace-all of
// "line" and, unless it failed, a save), the settings given; the frame.
unsigned long StartOnBigFile(const PrivateDisplay& x, const std::string& dir, const std::string& settings,
                             pid_t* pid)
{
    const std::string mac = "sub main\r\n  @ReplaceString2 \"line\", \"LINE\", 1\r\n  @FileSave\r\nend sub\r\n";
    WriteAll(dir + "/rep.mac", mac);
    const std::string ini = "[Mode]\r\nMacroDir=" + dir + "\r\n" + settings;
    WriteAll(dir + "/VJW.INI", ini);
    if (std::system(("printf '[Key]\\r\\nF12 = $rep.mac\\r\\n' > '" + dir + "/VJWKEY.INI'").c_str()) != 0) return 0;
    mkdir((dir + "/run").c_str(), 0700);
    *pid = StartEditor(x, dir, dir + "/run", {dir + "/big.txt"});
    unsigned long frame = VisibleWindowOtherThan(0);
    if (frame) usleep(1500000);
    return frame;
}

// The rows of the window status line (its blue band) in a screenshot of
// the display, as bytes; empty when none shows.
std::string StatusBandRows()
{
    const Picture p = Screenshot();
    std::string rows;
    for (int y = 0; y < p.height; y++)
        if (p.At(100, y) == 0x0000FF)
            rows.append(reinterpret_cast<const char*>(p.rgb.data()) + size_t(y) * p.width * 3, size_t(p.width) * 3);
    return rows;
}

// The editor's frame once its remote channel answers (a name that is no
// command: the editor takes it and does nothing); 0 when it does not.
unsigned long AnsweringFrame(const std::string& send)
{
    const unsigned long frame = VisibleWindowOtherThan(0);
    for (int i = 0; frame && i < 100 && std::system((send + " NoSuchCommand 2>/dev/null").c_str()) != 0; i++)
        usleep(100000);
    return frame;
}

// A small file system mounted for a test, and gone again with it.
struct SmallDisk {
    std::string at;
    bool mounted = false;
    bool Mount(const std::string& path, const char* size)
    {
        at = path;
        mounted = geteuid() == 0 && mkdir(path.c_str(), 0700) == 0 &&
                  std::system(("mount -t tmpfs -o size=" + std::string(size) + " tmpfs '" + path + "' 2>/dev/null").c_str()) == 0;
        return mounted;
    }
    void Unmount()
    {
        if (mounted && std::system(("umount -l '" + at + "' 2>/dev/null").c_str()) != 0) {}
        mounted = false;
    }
    ~SmallDisk() { Unmount(); }
};

}  // namespace

// Another program writes the same bytes over the file (cp: truncated, then
// written) while a macro's replace-all reads it on demand: the editor says
// that it cannot read the file and drops the rest, the macro's replace
// answers failure, and nothing shorter ever goes over the file.
TEST(XvfbMacros, FileRewrittenUnderAReplaceAllIsNeverSavedShort)
{
    PrivateDisplay x;
    std::string dir;
    if (!PrepareDisplay(&x, &dir, "vjxrewrite")) GTEST_SKIP() << "no X display, Xvfb or xdotool";
    const std::string text = NumberedLines(32 << 20);
    for (const char* name : {"/big.txt", "/same.txt"}) WriteAll(dir + name, text);
    pid_t pid = -1;
    const unsigned long frame = StartOnBigFile(x, dir, "", &pid);
    ASSERT_NE(frame, 0ul) << "no frame window";
    KeysTo(frame, "F12");
    const std::string progress = reinterpret_cast<const char*>(u8"置換中");
    for (int i = 0; i < 300 && WindowsTitled(progress).empty(); i++) usleep(100000);
    ASSERT_FALSE(WindowsTitled(progress).empty()) << "the replace-all did not start";
    // At once: the run reads the file on demand from its start to its end.
    ASSERT_EQ(std::system(("cp '" + dir + "/same.txt' '" + dir + "/big.txt'").c_str()), 0);
    // Every box answered as a person would who gives the rest up.
    const std::string reading = reinterpret_cast<const char*>(u8"ファイルの読み込み");
    const std::string reloading = reinterpret_cast<const char*>(u8"ファイルの再読み込み");
    bool told = false, failed = false;
    const time_t giveUp = time(nullptr) + 150;
    for (int quiet = 0; !failed && time(nullptr) < giveUp;) {
        // The frame, active again, may ask whether to read the changed file
        // anew, over the reading box: the rest is given up there too.
        std::vector<unsigned long> reload = WindowsTitled(reloading);
        if (!reload.empty()) {
            KeysTo(reload[0], "alt+n");
            usleep(300000);
            continue;
        }
        std::vector<unsigned long> boxes = WindowsTitled(reading);
        if (!boxes.empty()) {
            told = true;
            KeysTo(boxes[0], "alt+n");
            usleep(300000);
            if (!WindowsTitled(reading).empty() && WindowsTitled(reading)[0] == boxes[0]) KeysTo(boxes[0], "Return");
            continue;
        }
        std::vector<unsigned long> errors = WindowsTitled(MacroError);
        if (!errors.empty()) {
            failed = true;
            KeysTo(errors[0], "Return");
            break;
        }
        if (WindowsTitled(progress).empty()) {
            // The run is over; its failure box may be on its way.  A run
            // that ended with no box at all is over for good after 10 s.
            if (!told && ++quiet > 50) break;
            usleep(200000);
            continue;
        }
        usleep(100000);
    }
    EXPECT_TRUE(told) << "the change was not noticed";
    std::string shown;
    if (!failed)
        for (const auto& [id, line] : TopLevelWindows()) shown += "\n" + line;
    EXPECT_TRUE(failed) << "the macro's replace did not answer failure; windows:" << shown;
    usleep(1000000);
    const std::string now = ReadAll(dir + "/big.txt");
    EXPECT_EQ(now.size(), text.size());
    EXPECT_TRUE(now == text) << "the file is not what the other program wrote";
    EndEditor(pid);
    EXPECT_TRUE(ReadAll(dir + "/big.txt") == text);
    if (std::system(("rm -rf '" + dir + "'").c_str()) != 0) {}
}

// The swap folder on a small file system that fills: a macro's replace-all
// stops at the first box with what it replaced, asks no question, answers
// failure, and the document keeps every line: saved, it is the text with
// the first replacements made.
TEST(XvfbMacros, FullSwapDiskStopsAReplaceAllAtTheFirstBox)
{
    PrivateDisplay x;
    std::string dir;
    if (!PrepareDisplay(&x, &dir, "vjxswapfull")) GTEST_SKIP() << "no X display, Xvfb or xdotool";
    const std::string swap = dir + "/swap";
    SmallDisk disk;
    if (!disk.Mount(swap, "4m")) {
        if (std::system(("rm -rf '" + dir + "'").c_str()) != 0) {}
        GTEST_SKIP() << "no small file system can be mounted here";
    }
    // About 1.5 MB left: the file fills during the run.
    ASSERT_EQ(std::system(("head -c 2600000 /dev/zero > '" + swap + "/fill'").c_str()), 0);
    const std::string text = NumberedLines(8 << 20);
    WriteAll(dir + "/big.txt", text);
    pid_t pid = -1;
    const unsigned long frame = StartOnBigFile(x, dir, "SwapDir=" + swap + "\r\nTextBuffer=80\r\n", &pid);
    ASSERT_NE(frame, 0ul) << "no frame window";
    KeysTo(frame, "F12");
    // The swap boxes have no title of their own.  A retry question, answered
    // with Return (Yes), would come back at once: one box is one message.
    const std::string plainBox = reinterpret_cast<const char*>(u8"\"ＶＪ : \"");
    int boxes = 0;
    bool failed = false;
    std::vector<unsigned long> seen;
    for (int i = 0; i < 1800 && !failed; i++) {
        std::vector<unsigned long> errors = WindowsTitled(MacroError);
        if (!errors.empty()) {
            failed = true;
            KeysTo(errors[0], "Return");
            break;
        }
        for (unsigned long box : WindowsTitled(plainBox)) {
            if (std::find(seen.begin(), seen.end(), box) == seen.end()) {
                seen.push_back(box);
                boxes++;
            }
            KeysTo(box, "Return");
        }
        usleep(100000);
    }
    EXPECT_TRUE(failed) << "the macro's replace did not answer failure";
    EXPECT_EQ(boxes, 1) << "boxes during the run";
    // Space made as the warning asks, and saved onto the ordinary disk:
    // every line, the replaced ones first.  A warning that comes meanwhile
    // (activating the editor reads the free space) is answered on the way.
    ASSERT_EQ(unlink((swap + "/fill").c_str()), 0);
    const std::string send = "DISPLAY=" + x.name + " XDG_RUNTIME_DIR=" + dir + "/run " + VJ_BIN_DIR + "/vjwsend";
    std::string saved = text;
    for (int i = 0; i < 600 && saved == text; i++) {
        for (unsigned long box : WindowsTitled(plainBox)) KeysTo(box, "Return");
        for (unsigned long box : WindowsTitled(MacroError)) KeysTo(box, "Return");
        if (i % 50 == 0 && std::system((send + " IDM_FileSave 2>/dev/null &").c_str()) != 0) {}
        usleep(100000);
        saved = ReadAll(dir + "/big.txt");
    }
    std::string back = saved;
    size_t replaced = 0;
    for (size_t at = 0; (at = back.find("LINE ", at)) != std::string::npos; at += 5, replaced++) back.replace(at, 4, "line");
    EXPECT_GT(replaced, 0u);
    EXPECT_LT(replaced, size_t(std::count(text.begin(), text.end(), '\n')));
    EXPECT_EQ(back.size(), text.size());
    EXPECT_TRUE(back == text) << "the saved text is not the file's with the first lines replaced";
    EndEditor(pid);
    disk.Unmount();
    if (std::system(("rm -rf '" + dir + "'").c_str()) != 0) {}
}

namespace {

// The editor on memo.txt with tocode.mac, which switches @KanjiCode between
// JIS and Shift-JIS, bound to F11 and to a menu of its own; each road runs
// it once, and the window status line must show the new code without a key
// pressed after it.
struct CodeMacroRoads {
    PrivateDisplay x;
    std::string dir, runtime, send, focus, shown;
    pid_t pid = -1;
    unsigned long frame = 0;

    bool Start(const char* prefix)
    {
        if (!PrepareDisplay(&x, &dir, prefix) || std::system("command -v import >/dev/null 2>&1") != 0) return false;
        runtime = dir + "/run";
        mkdir(runtime.c_str(), 0700);
        send = "DISPLAY=" + x.name + " XDG_RUNTIME_DIR=" + runtime + " " + VJ_BIN_DIR + "/vjwsend";
        WriteAll(dir + "/memo.txt", "first line\r\n");
        WriteAll(dir + "/VJW.INI", "[Mode]\r\nMacroDir=" + dir + "\r\n");
        WriteAll(dir + "/VJWKEY.INI", "[MenuBar]\r\nmenubar \"M(&M)\"\r\n\"C(&C)\" $tocode.mac\r\n"
                 "\"L(&L)\" MacroList\r\n[Key]\r\nF11 = $tocode.mac\r\n");
        WriteAll(dir + "/tocode.mac", "sub main\r\n  if @KanjiCode = 3 then\r\n    @KanjiCode = 1\r\n"
                 "  else\r\n    @KanjiCode = 3\r\n  end if\r\nend sub\r\n");
        pid = StartEditor(x, dir, runtime, {dir + "/memo.txt"});
        frame = AnsweringFrame(send);
        focus = Display + "xdotool windowfocus --sync " + std::to_string(frame) + " 2>/dev/null; ";
        for (int i = 0; frame && i < 100 && (shown = StatusBandRows()).empty(); i++) usleep(100000);
        return true;
    }
    void Run(const std::string& road)
    {
        if (road == "key") {
            Shell(focus + Display + "xdotool key F11 2>/dev/null");
        } else if (road == "menu") {
            Shell(focus + Display + "xdotool key alt+m c 2>/dev/null");
        } else if (road == "macro list") {
            Shell(focus + Display + "xdotool key alt+m l 2>/dev/null");
            const unsigned long list = VisibleWindowOtherThan(frame);
            Shell(Display + "xdotool windowfocus --sync " + std::to_string(list) + " 2>/dev/null; " + Display +
                  "xdotool key alt+m 2>/dev/null");
        } else if (road == "vjwsend") {
            EXPECT_EQ(std::system((send + " '$tocode.mac'").c_str()), 0);
        } else if (road == "-M") {
            pid_t second = StartEditor(x, dir, runtime, {"-Mtocode.mac"});
            int status = -1;
            EXPECT_TRUE(EndsWithin(second, 30, &status)) << "the second start did not end";
        }
    }
    void ExpectShownAfter(const std::string& road)
    {
        ASSERT_FALSE(shown.empty()) << "no window status line";
        Run(road);
        std::string now = shown;
        for (int i = 0; i < 100 && now == shown; i++) {
            usleep(100000);
            now = StatusBandRows();
        }
        EXPECT_NE(now, shown) << "after a run from the " << road << " the status line shows the old code";
        shown = now;
    }
    ~CodeMacroRoads()
    {
        if (pid > 0) EndEditor(pid);
        if (!dir.empty() && std::system(("rm -rf '" + dir + "'").c_str()) != 0) {}
    }
};

}  // namespace

// A member a macro changes is shown once the run ends, whichever road
// started it: a key, the menu and the macro list ...
TEST(XvfbMacros, MemberChangeIsShownAfterARunFromTheEditorsOwnRoads)
{
    CodeMacroRoads e;
    if (!e.Start("vjxroads")) GTEST_SKIP() << "no X display, Xvfb, xdotool or import";
    ASSERT_NE(e.frame, 0ul) << "no frame window";
    for (const char* road : {"key", "menu", "macro list"}) e.ExpectShownAfter(road);
}

// ... and another program (vjwsend) and a second start's -M.
TEST(XvfbMacros, MemberChangeIsShownAfterARunFromAnotherProgram)
{
    CodeMacroRoads e;
    if (!e.Start("vjxroads")) GTEST_SKIP() << "no X display, Xvfb, xdotool or import";
    ASSERT_NE(e.frame, 0ul) << "no frame window";
    for (const char* road : {"vjwsend", "-M"}) e.ExpectShownAfter(road);
}

// A start-up macro whose last line ends the editor ends it: `vjw -Mjob.mac,main`
// runs the job and the process ends by itself.
TEST(XvfbMacros, StartUpMacroThatEndsTheEditorEndsIt)
{
    PrivateDisplay x;
    std::string dir;
    if (!PrepareDisplay(&x, &dir, "vjxjob")) GTEST_SKIP() << "no X display, Xvfb or xdotool";
    const std::string runtime = dir + "/run";
    ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
    WriteAll(dir + "/VJW.INI", "[Mode]\r\nMacroDir=" + dir + "\r\n");
    WriteAll(dir + "/job.mac", "sub main\r\n  mkdir \"" + dir + "/done\"\r\n  @FileVJEnd\r\nend sub\r\n");
    pid_t pid = StartEditor(x, dir, runtime, {"-Mjob.mac,main"});
    int status = -1;
    const bool ended = EndsWithin(pid, 60, &status);
    if (!ended) EndEditor(pid);
    EXPECT_TRUE(ended) << "the editor stayed open after its start-up macro ended it";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    struct stat st{};
    EXPECT_EQ(stat((dir + "/done").c_str(), &st), 0) << "the job did not run";
    if (std::system(("rm -rf '" + dir + "'").c_str()) != 0) {}
}

// A second start while a long macro runs hands its file over at the
// macro's abort poll and ends at once, instead of starting an editor of its
// own; the file opens when the macro ends.
TEST(XvfbMacros, SecondStartDuringALongMacroHandsItsFileOver)
{
    PrivateDisplay x;
    std::string dir;
    if (!PrepareDisplay(&x, &dir, "vjxlong")) GTEST_SKIP() << "no X display, Xvfb or xdotool";
    const std::string runtime = dir + "/run";
    ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
    const std::string send = "DISPLAY=" + x.name + " XDG_RUNTIME_DIR=" + runtime + " " + VJ_BIN_DIR + "/vjwsend";
    WriteAll(dir + "/memo.txt", "first line\r\n");
    WriteAll(dir + "/z.txt", "zzz\r\n");
    WriteAll(dir + "/VJW.INI", "[Mode]\r\nMacroDir=" + dir + "\r\n");
    // It says it runs (a folder), then loops until the test lets it end.
    WriteAll(dir + "/long.mac", "sub main\r\n  mkdir \"" + dir + "/running\"\r\n  do while dir$(\"" + dir +
             "/stop\") = \"\"\r\n  loop\r\nend sub\r\n");
    pid_t pid = StartEditor(x, dir, runtime, {dir + "/memo.txt"});
    const unsigned long frame = AnsweringFrame(send);
    ASSERT_NE(frame, 0ul) << "no frame window";
    ASSERT_EQ(std::system((send + " '$long.mac'").c_str()), 0);
    struct stat st{};
    for (int i = 0; i < 300 && stat((dir + "/running").c_str(), &st) != 0; i++) usleep(100000);
    ASSERT_EQ(stat((dir + "/running").c_str(), &st), 0) << "the macro did not start";

    pid_t second = StartEditor(x, dir, runtime, {dir + "/z.txt"});
    int status = -1;
    const bool ended = EndsWithin(second, 30, &status);
    if (!ended) EndEditor(second);
    EXPECT_TRUE(ended) << "the second start did not end while the macro ran";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(Shell(Display + "xwininfo -root -children").find("z.txt]"), std::string::npos)
        << "the file opened in the middle of the macro";
    WriteAll(dir + "/stop", "");
    bool opened = false;
    for (int i = 0; i < 300 && !opened; i++) {
        opened = Shell(Display + "xwininfo -root -children").find("/z.txt]") != std::string::npos;
        if (!opened) usleep(100000);
    }
    EXPECT_TRUE(opened) << "the file handed over during the macro did not open when it ended";
    EndEditor(pid);
    if (std::system(("rm -rf '" + dir + "'").c_str()) != 0) {}
}
