// The real program on the X display with the sample macros that make run
// copies: the event macro runs as the file opens, the key bound to a macro
// inserts the date and saves, and the saved file holds it.  Endless macros
// stop at Ctrl+Break.  A macro's replace-all over a file another program
// rewrites, and with the swap folder on a disk that fills, loses nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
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
    const std::string program = std::string(VJ_BIN_DIR) + "/vjw";
    const std::string profile = "-P" + dir + "/VJW.INI", keys = "-K" + dir + "/VJWKEY.INI", file = dir + "/memo.txt";
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        setenv("VJ_BACKEND", "x11", 1);
        setenv("DISPLAY", x.name.c_str(), 1);
        execl(program.c_str(), program.c_str(), profile.c_str(), keys.c_str(), file.c_str(), nullptr);
        _exit(127);
    }
    const unsigned long frame = VisibleWindowOtherThan(0);
    ASSERT_NE(frame, 0ul) << "no frame window";
    usleep(1500000);
    const std::string id = std::to_string(frame);
    // F12 runs stamp.mac, which saves; on a busy machine the key is pressed
    // again until the file changed.
    std::string after = before;
    for (int attempt = 0; attempt < 3 && after == before; attempt++) {
        Shell(Display + "xdotool windowfocus --sync " + id + " 2>/dev/null; " + Display + "xdotool key F12 2>/dev/null");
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
        kill(pid, SIGTERM);
        int status = 0;
        if (!EndsWithin(pid, 20, &status)) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            ADD_FAILURE() << "the editor did not end when told to";
        }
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

void KeyTo(unsigned long window, const char* keys)
{
    Shell(Display + "xdotool windowfocus --sync " + std::to_string(window) + " 2>/dev/null; " + Display +
          "xdotool key " + keys + " 2>/dev/null");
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

void EndEditor(pid_t pid)
{
    kill(pid, SIGTERM);
    int status = 0;
    if (!EndsWithin(pid, 20, &status)) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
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
    KeyTo(frame, "F12");
    const std::string progress = reinterpret_cast<const char*>(u8"置換中");
    for (int i = 0; i < 300 && WindowsTitled(progress).empty(); i++) usleep(100000);
    ASSERT_FALSE(WindowsTitled(progress).empty()) << "the replace-all did not start";
    usleep(1000000);
    ASSERT_EQ(std::system(("cp '" + dir + "/same.txt' '" + dir + "/big.txt'").c_str()), 0);
    // Every box answered as a person would who gives the rest up.
    const std::string reading = reinterpret_cast<const char*>(u8"ファイルの読み込み");
    bool told = false, failed = false;
    for (int i = 0; i < 1200 && !failed; i++) {
        std::vector<unsigned long> boxes = WindowsTitled(reading);
        if (!boxes.empty()) {
            told = true;
            KeyTo(boxes[0], "alt+n");
            usleep(300000);
            if (!WindowsTitled(reading).empty() && WindowsTitled(reading)[0] == boxes[0]) KeyTo(boxes[0], "Return");
            continue;
        }
        std::vector<unsigned long> errors = WindowsTitled(MacroError);
        if (!errors.empty()) {
            failed = true;
            KeyTo(errors[0], "Return");
            break;
        }
        if (WindowsTitled(progress).empty() && told) {
            // The run is over; its failure box may be on its way.
            usleep(200000);
            continue;
        }
        usleep(100000);
    }
    EXPECT_TRUE(told) << "the change was not noticed";
    EXPECT_TRUE(failed) << "the macro's replace did not answer failure";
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
    KeyTo(frame, "F12");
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
            KeyTo(errors[0], "Return");
            break;
        }
        for (unsigned long box : WindowsTitled(plainBox)) {
            if (std::find(seen.begin(), seen.end(), box) == seen.end()) {
                seen.push_back(box);
                boxes++;
            }
            KeyTo(box, "Return");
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
        for (unsigned long box : WindowsTitled(plainBox)) KeyTo(box, "Return");
        for (unsigned long box : WindowsTitled(MacroError)) KeyTo(box, "Return");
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
