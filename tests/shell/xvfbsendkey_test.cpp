// The real program on the X display: keys a macro sends with sendkey arrive
// in the document as the characters they stand for, capitals and blanks in
// their order.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/shell/xvfbprogram.h"

TEST(XvfbProgram, SendkeyTypesItsTextIntoTheDocument)
{
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    if (std::system("command -v xdotool >/dev/null 2>&1 && command -v Xvfb >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool or Xvfb missing";
    PrivateDisplay x;
    ASSERT_TRUE(x.Start()) << "Xvfb did not start";
    Display = "DISPLAY=" + x.name + " ";
    char tmpl[] = "/tmp/vjxskXXXXXX";
    const std::string dir = mkdtemp(tmpl);
    // F12 and F11 run the two macros of the program directory; F3 saves.
    ASSERT_EQ(std::system((": > '" + dir + "/VJW.INI' && printf '[Key]\\r\\nF12 = $t.mac\\r\\nF11 = $u.mac\\r\\n"
                           "F3 = FileSave\\r\\n' > '" + dir + "/VJWKEY.INI' && printf 'end\\r\\n' > '" + dir +
                           "/memo.txt' && printf 'sub main\\r\\n  sendkey \"ABC dE\"\\r\\nend sub\\r\\n' > '" + dir +
                           "/t.mac' && printf 'sub main\\r\\n  sendkey \"AB\"\\r\\nend sub\\r\\n' > '" +
                           dir + "/u.mac'")
                              .c_str()),
              0);
    std::string program = std::string(VJ_BIN_DIR) + "/vjw";
    std::string named = dir + "/vjw";   // the program directory is the test's
    std::string profile = "-P" + dir + "/VJW.INI", keys = "-K" + dir + "/VJWKEY.INI", file = dir + "/memo.txt";
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        setenv("VJ_BACKEND", "x11", 1);
        setenv("DISPLAY", x.name.c_str(), 1);
        execl(program.c_str(), named.c_str(), profile.c_str(), keys.c_str(), file.c_str(), nullptr);
        _exit(127);
    }
    unsigned long frame = VisibleWindowOtherThan(0);
    if (frame == 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        FAIL() << "no frame window";
    }
    std::string id = std::to_string(frame);
    usleep(1500000);
    Shell(Display + "xdotool windowfocus --sync " + id + " 2>/dev/null");
    // A person holds a key for a moment: the macro starts while F12 is down.
    for (const char* press : {"F12", "F11", "F12", "F3"}) {
        Shell(Display + "xdotool keydown " + press + " 2>/dev/null; sleep 0.15; " + Display + "xdotool keyup " +
              press + " 2>/dev/null");
        usleep(700000);
    }
    std::string saved;
    for (int i = 0; i < 50 && saved.find("end") == std::string::npos; i++) {
        usleep(100000);
        saved = ReadAll(dir + "/memo.txt");
        if (saved == "end\r\n") saved.clear();
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    EXPECT_EQ(saved, "ABC dEABABC dEend\r\n");
    if (std::system(("rm -rf '" + dir + "'").c_str()) != 0) {}
}
