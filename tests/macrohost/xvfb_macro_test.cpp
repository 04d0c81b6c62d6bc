// The real program on the X display with the sample macros that make run
// copies: the event macro runs as the file opens, the key bound to a macro
// inserts the date and saves, and the saved file holds it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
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
