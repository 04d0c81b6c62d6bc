// The real program on the X display while a macro runs on: its abort poll
// still serves the person, though it asks the X connection only now and
// then.  What the macro draws and what the window lost are painted, a right
// click asks whether to stop it, and Break stops it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/shell/xvfbprogram.h"

namespace {

// The place of an X window on the screen, as xwininfo tells it.
Box PlaceOf(unsigned long window)
{
    const std::string info = Shell(Display + "xwininfo -id " + std::to_string(window) + " 2>/dev/null");
    auto value = [&](const char* key) {
        size_t at = info.find(key);
        return at == std::string::npos ? 0 : std::atoi(info.c_str() + at + std::strlen(key));
    };
    const int left = value("Absolute upper-left X:"), top = value("Absolute upper-left Y:");
    return Box{left, top, left + value("Width:"), top + value("Height:")};
}

bool BoxShown(const std::string& title) { return Shell(Display + "xwininfo -root -children").find(title) != std::string::npos; }

}  // namespace

// A macro that runs on serves the person at its abort poll: the text it
// inserted is painted while it runs, a right click asks whether to stop it,
// and after the answer No it runs on and the part of the window the question
// covered is painted again; Break stops it.
TEST(XvfbPoll, LongMacroPaintsAndHearsRightClickAndBreak)
{
    PrivateDisplay x;
    std::string dir;
    if (!PrepareDisplay(&x, &dir, "vjxpoll") || std::system("command -v import >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no X display, Xvfb, xdotool or import";
    const std::string runtime = dir + "/run";
    ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
    const std::string send = "DISPLAY=" + x.name + " XDG_RUNTIME_DIR=" + runtime + " " + VJ_BIN_DIR + "/vjwsend";
    ASSERT_EQ(std::system(("printf 'first line\\r\\n' > '" + dir + "/memo.txt' && printf '[Mode]\\r\\nMacroDir=" +
                           dir + "\\r\\n' > '" + dir + "/VJW.INI' && printf '[Key]\\r\\nF12 = $long.mac\\r\\n' > '" +
                           dir + "/VJWKEY.INI' && printf 'sub main\\r\\n  @Insert \"WWWWWWWWWWWWWWWWWWWWWWWW\"\\r\\n"
                           "  do while 1\\r\\n  loop\\r\\nend sub\\r\\n' > '" + dir + "/long.mac'")
                              .c_str()),
              0);
    const std::string question = reinterpret_cast<const char*>(u8"マクロの中止");
    const std::string errorBox = reinterpret_cast<const char*>(u8"マクロエラー");
    pid_t pid = StartEditor(x, dir, runtime, {dir + "/memo.txt"});
    const unsigned long frame = VisibleWindowOtherThan(0);
    ASSERT_NE(frame, 0ul) << "no frame window";
    for (int i = 0; i < 100 && std::system((send + " IDM_WindowCascade 2>/dev/null").c_str()) != 0; i++)
        usleep(100000);
    const Box window = PlaceOf(frame);
    // The screen before the run, once the first paint is done.
    Picture before = Screenshot(), settled;
    for (int i = 0; i < 40; i++) {
        usleep(250000);
        settled = Screenshot();
        if (Differing(before, settled, window) < 100) break;
        before = settled;
    }
    const std::string focus = Display + "xdotool windowfocus --sync " + std::to_string(frame) + " 2>/dev/null; ";
    Shell(focus + Display + "xdotool key F12 2>/dev/null");
    // The inserted line is drawn while the macro runs.
    const Picture painted = ScreenUntil([&](const Picture& p) { return Differing(before, p, window) > 150; });
    EXPECT_GT(Differing(before, painted, window), 150) << "the inserted text was not painted";
    EXPECT_FALSE(BoxShown(errorBox)) << "the macro ended by itself";
    // A right click on the text asks; No goes on.
    Shell(Display + "xdotool mousemove --window " + std::to_string(frame) + " " +
          std::to_string((window.right - window.left) / 2) + " " + std::to_string((window.bottom - window.top) / 2) +
          " click 3 2>/dev/null");
    const unsigned long box = VisibleWindowOtherThan(frame);
    ASSERT_NE(box, 0ul) << "the right click did not ask";
    EXPECT_TRUE(BoxShown(question));
    const Box covered = PlaceOf(box);
    Shell(Display + "xdotool windowfocus --sync " + std::to_string(box) + " 2>/dev/null; " + Display +
          "xdotool key n 2>/dev/null");
    // Where the question was, the window shows what it showed before (the
    // caret may blink there).
    const Picture again = ScreenUntil([&](const Picture& p) { return Differing(painted, p, covered) < 64; });
    EXPECT_LT(Differing(painted, again, covered), 64) << "the place of the question was not painted again";
    EXPECT_FALSE(BoxShown(question));
    EXPECT_FALSE(BoxShown(errorBox)) << "the answer No stopped the macro";
    Shell(focus + Display + "xdotool key Break 2>/dev/null");
    const unsigned long stopped = VisibleWindowOtherThan(frame);
    EXPECT_NE(stopped, 0ul) << "Break did not stop the macro";
    EXPECT_TRUE(BoxShown(errorBox));
    EXPECT_TRUE(EndEditor(pid)) << "the editor did not end when told to";
    if (std::system(("rm -rf '" + dir + "'").c_str()) != 0) {}
}
