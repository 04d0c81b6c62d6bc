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
    PrivateDisplay x;
    std::string dir;
    if (!PrepareDisplay(&x, &dir, "vjxsk")) GTEST_SKIP() << "no X display, Xvfb or xdotool";
    // The test's folder is the macro folder; F12 and F11 run its two macros, F3 saves.
    ASSERT_EQ(std::system(("printf '[Mode]\\r\\nMacroDir=" + dir + "\\r\\n' > '" + dir +
                           "/VJW.INI' && printf '[Key]\\r\\nF12 = $t.mac\\r\\nF11 = $u.mac\\r\\n"
                           "F3 = FileSave\\r\\n' > '" + dir + "/VJWKEY.INI' && printf 'end\\r\\n' > '" + dir +
                           "/memo.txt' && printf 'sub main\\r\\n  sendkey \"ABC dE\"\\r\\nend sub\\r\\n' > '" + dir +
                           "/t.mac' && printf 'sub main\\r\\n  sendkey \"AB\"\\r\\nend sub\\r\\n' > '" + dir +
                           "/u.mac'")
                              .c_str()),
              0);
    pid_t pid = StartEditor(x, dir, "", {dir + "/memo.txt"});
    ASSERT_GT(pid, 0);
    unsigned long frame = VisibleWindowOtherThan(0);
    if (frame == 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        FAIL() << "no frame window";
    }
    usleep(1500000);
    Shell(Display + "xdotool windowfocus --sync " + std::to_string(frame) + " 2>/dev/null");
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
