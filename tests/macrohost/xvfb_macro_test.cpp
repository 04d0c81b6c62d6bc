// The real program on the X display with the sample macros that make run
// copies: the event macro runs as the file opens, the key bound to a macro
// inserts the date and saves, and the saved file holds it.  Endless macros
// stop at Ctrl+Break.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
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
