// The X input method on a real server: uim-xim with Anthy on the suite's
// display.  A framed window gets an input context whose spot follows the
// program, and romaji typed with the method on come back as one committed
// string.  A server that cannot start fails the test.
#include <gtest/gtest.h>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>
#include "win.h"
#include "platform/backend/backend.h"
#include "platform/backend/x11/x11test.h"

namespace {

std::string Output(const std::string& command)
{
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[256];
        while (fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    return out;
}

class X11Ime : public testing::Test {
protected:
    plat::Backend* backend = nullptr;
    std::vector<plat::InputEvent> events;
    pid_t server = -1;
    std::string home;

    void SetUp() override
    {
        if (!getenv("DISPLAY") || !*getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY: the X11 tests need a display";
        ASSERT_NE(Output("command -v uim-xim"), "") << "uim-xim is not installed (make test installs it)";
        ASSERT_NE(Output("locale -a | grep -i '^ja_JP.utf-\\?8$'"), "") << "the locale ja_JP.UTF-8 is missing (make test makes it)";
        char dir[] = "/tmp/vj-ime-XXXXXX";
        ASSERT_TRUE(mkdtemp(dir));
        home = dir;
        std::ofstream(home + "/.uim") << "(define default-im-name 'anthy-utf8)\n(define enable-im-switch? #f)\n";
        // A server that has ended leaves its entry in the list of servers:
        // without it gone the wait below would pass before this test's own
        // server is up.
        Output("xprop -root -remove XIM_SERVERS 2>/dev/null");
        // On a busy display uim-xim may fail to connect and end at once
        // ("failed to open display!"): it is started again, up to three times.
        bool registered = false;
        for (int attempt = 0; attempt < 3 && !registered; attempt++) {
            server = fork();
            ASSERT_GE(server, 0);
            if (server == 0) {
                setenv("HOME", home.c_str(), 1);
                execlp("uim-xim", "uim-xim", "--engine=anthy-utf8", nullptr);
                _exit(127);
            }
            for (int i = 0; i < 300 && !registered; i++) {
                registered = Output("xprop -root XIM_SERVERS 2>/dev/null").find("@server=uim") != std::string::npos;
                if (registered) break;
                int status = 0;
                if (waitpid(server, &status, WNOHANG) == server) {
                    server = -1;
                    break;
                }
                usleep(100000);
            }
            if (!registered && server > 0) {
                kill(server, SIGTERM);
                waitpid(server, nullptr, 0);
                server = -1;
            }
        }
        ASSERT_TRUE(registered) << "uim-xim did not start on the display";
        setenv("XMODIFIERS", "@im=uim", 1);
        backend = plat::X11Backend();
        ASSERT_TRUE(backend->open());
        plat::X11SetEventSink([this](const plat::InputEvent& e) { events.push_back(e); });
    }

    void TearDown() override
    {
        if (backend) {
            plat::X11SetEventSink(nullptr);
            backend->close();
        }
        unsetenv("XMODIFIERS");
        if (server > 0) {
            kill(server, SIGTERM);
            waitpid(server, nullptr, 0);
        }
        if (!home.empty()) std::system(("rm -rf " + home).c_str());
    }

    const plat::InputEvent* WaitFor(plat::InputEvent::Kind kind)
    {
        for (int i = 0; i < 100; ++i) {
            for (const auto& e : events)
                if (e.kind == kind) return &e;
            backend->waitEvents(50);
        }
        return nullptr;
    }
};

TEST_F(X11Ime, RomajiTypedWithTheMethodOnArriveAsKana)
{
    const HWND hwnd = 0x4101;
    backend->createTopLevel(hwnd, RECT{40, 40, 440, 240}, true, "IME");
    backend->showTopLevel(hwnd, true, true);
    ASSERT_TRUE(plat::X11ImeActive()) << "the input method did not open";
    ASSERT_TRUE(WaitFor(plat::InputEvent::Activate));

    ASSERT_TRUE(backend->imeSetSpot);
    backend->imeSetSpot(hwnd, true, 30, 44, nullptr, 0);
    int x = -1, y = -1;
    ASSERT_TRUE(plat::X11ImeSpot(hwnd, &x, &y));
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 44);

    events.clear();
    for (const char* keys : {"key shift+space", "type kana", "key Return"}) {
        std::system((std::string("xdotool ") + keys).c_str());
        for (int i = 0; i < 5; i++) backend->waitEvents(50);
    }
    const plat::InputEvent* committed = WaitFor(plat::InputEvent::ImeString);
    ASSERT_TRUE(committed) << "nothing was committed";
    EXPECT_EQ(committed->text, "かな");
    for (const auto& e : events) EXPECT_NE(e.kind, plat::InputEvent::Char) << e.text;  // the method took the romaji

    std::system("xdotool key shift+space");  // off again: plain keys are keys
    for (int i = 0; i < 5; i++) backend->waitEvents(50);
    events.clear();
    std::system("xdotool type q");
    const plat::InputEvent* down = WaitFor(plat::InputEvent::KeyDown);
    ASSERT_TRUE(down);
    EXPECT_EQ(down->text, "q");
    backend->destroyTopLevel(hwnd);
}

}  // namespace
