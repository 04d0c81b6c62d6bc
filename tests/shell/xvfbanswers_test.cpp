// The real program on the X display keeps answering: a slow client of the
// remote channel, a box that is up, a drag let go past the window's edge
// hold nothing back; -Q beside a running editor starts one of its own.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/shell/xvfbprogram.h"

namespace {

// The editor of a test with its own runtime directory: started on a file,
// its frame shown and its socket made.
struct Running {
    PrivateDisplay x;
    std::string dir, runtime, socket, send;
    pid_t pid = -1;
    unsigned long frame = 0;

    bool Prepare(const char* prefix)
    {
        if (!PrepareDisplay(&x, &dir, prefix)) return false;
        runtime = dir + "/run";
        socket = runtime + "/vjw-_" + x.name.substr(1) + ".sock";
        send = "DISPLAY=" + x.name + " XDG_RUNTIME_DIR=" + runtime + " " + VJ_BIN_DIR + "/vjwsend";
        return mkdir(runtime.c_str(), 0700) == 0;
    }
    pid_t Start(std::vector<std::string> arguments) { return StartEditor(x, dir, runtime, arguments); }
    // The first editor: false when its frame or its socket did not come.
    bool StartFirst(const std::string& file)
    {
        pid = Start({file});
        frame = VisibleWindowOtherThan(0);
        for (int i = 0; i < 100 && access(socket.c_str(), F_OK) != 0; i++) usleep(100000);
        return pid > 0 && frame && access(socket.c_str(), F_OK) == 0;
    }
    // A command string through the remote channel; whether it was answered.
    bool Send(const std::string& command) { return std::system((send + " " + command).c_str()) == 0; }
    // Saves through the channel until the file holds the text (keys typed
    // just before may still be on their way).
    bool SavedWith(const std::string& file, const std::string& text)
    {
        for (int attempt = 0; attempt < 20; attempt++) {
            if (!Send("IDM_FileSave")) return false;
            if (ReadAll(file).find(text) != std::string::npos) return true;
            usleep(300000);
        }
        return false;
    }
    void Xdo(const std::string& command) { Shell(Display + "xdotool " + command + " 2>/dev/null"); }
    ~Running()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        if (!dir.empty() && std::system(("rm -rf '" + dir + "'").c_str()) != 0) {}
    }
};

// A client that sends the first 13 bytes of a request one a second and
// then nothing; true when the editor closed the connection on it.
bool DroppedWhileDripping(const std::string& path)
{
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return false;
    }
    const char head[14] = {'V', 'J', 'W', '1', 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    bool dropped = false;
    for (int i = 0; i < 13 + 30 && !dropped; i++) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 1000) > 0) {
            char c;
            dropped = recv(fd, &c, 1, 0) <= 0;
        }
        if (!dropped && i < 13) dropped = send(fd, head + i, 1, MSG_NOSIGNAL) != 1;
    }
    close(fd);
    return dropped;
}

unsigned long WindowNamed(const std::string& pattern)
{
    for (int i = 0; i < 300; i++) {
        std::string found = Shell(Display + "xdotool search --name '" + pattern + "' 2>/dev/null");
        if (!found.empty()) return std::strtoul(found.c_str(), nullptr, 10);
        usleep(100000);
    }
    return 0;
}

}  // namespace

// Slow clients of the remote channel do not hold the message loop: while
// two send their requests a byte a second, typed keys and a whole request
// of another program are taken at once; each slow one is dropped.  While a
// box brought up by a second start's file is open, the channel answers: a
// command is refused with a beep, a further second start hands nothing
// over and ends instead of starting an editor of its own, and files beyond
// those the editor keeps are refused to the request tool.
TEST(XvfbAnswers, RemoteChannelAnswersSlowClientsAndDuringABox)
{
    Running e;
    if (!e.Prepare("vjanswer")) GTEST_SKIP() << "no X display, Xvfb or xdotool";
    const std::string file = e.dir + "/a.txt";
    WriteAll(file, "first line\n");
    ASSERT_TRUE(e.StartFirst(file)) << "no frame or no socket";

    std::atomic<int> dropped{0};
    std::vector<std::thread> slow;
    for (int i = 0; i < 2; i++)
        slow.emplace_back([&] { dropped += DroppedWhileDripping(e.socket) ? 1 : 0; });
    usleep(300000);
    e.Xdo("windowfocus --sync " + std::to_string(e.frame));
    e.Xdo("type --delay 50 xyz");
    EXPECT_TRUE(e.SavedWith(file, "xyz")) << ReadAll(file);
    for (std::thread& t : slow) t.join();
    EXPECT_EQ(dropped, 2) << "a stalled client stayed connected";

    // The question whether to make a missing file is up, inside the
    // hand-over of the second start that named it.
    pid_t asking = e.Start({e.dir + "/missing.txt"});
    unsigned long box = VisibleWindowOtherThan(e.frame);
    ASSERT_NE(box, 0ul) << "no question";
    EXPECT_TRUE(e.Send("IDM_WindowCascade")) << "no answer while the box is up";
    pid_t third = e.Start({e.dir + "/a.txt"});
    int status = -1;
    EXPECT_TRUE(EndsWithin(third, 30, &status)) << "the second start ran an editor of its own";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // More files than the editor keeps while the box is up: those it did
    // not take are named and the request tool fails, as a second start does.
    std::string many;
    for (int i = 0; i < 70; i++) many += " '" + e.dir + "/a.txt'";
    const std::string said = e.dir + "/refused.txt";
    status = std::system((e.send + " -o" + many + " 2>'" + said + "'").c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_NE(ReadAll(said).find("/a.txt: the running editor did not take it\n"), std::string::npos) << ReadAll(said);
    e.Xdo("windowfocus --sync " + std::to_string(box));
    e.Xdo("key Escape");
    EXPECT_TRUE(EndsWithin(asking, 30, &status)) << "the second start did not end when the box closed";
    EXPECT_TRUE(e.Send("IDM_WindowCascade"));
    EXPECT_NE(access((e.dir + "/missing.txt").c_str(), F_OK), 0);
    EXPECT_TRUE(CloseEditor(e.frame, e.pid)) << "the editor did not end when closed";
    e.pid = -1;
}

// With an editor running, -Q starts one of its own: its frame shows its
// file, it runs beside the first and ends when closed, with nothing in the
// error log.
TEST(XvfbAnswers, QStartsAnEditorOfItsOwnBesideARunningOne)
{
    Running e;
    if (!e.Prepare("vjownq")) GTEST_SKIP() << "no X display, Xvfb or xdotool";
    WriteAll(e.dir + "/a.txt", "first\n");
    WriteAll(e.dir + "/b.txt", "second\n");
    ASSERT_TRUE(e.StartFirst(e.dir + "/a.txt")) << "no frame or no socket";
    pid_t own = e.Start({"-Q", e.dir + "/b.txt"});
    unsigned long frame = WindowNamed("b\\.txt");
    EXPECT_NE(frame, 0ul) << "no frame of its own: " << Shell(Display + "xwininfo -root -children");
    EXPECT_EQ(waitpid(own, nullptr, WNOHANG), 0) << "the -Q editor ended";
    EXPECT_TRUE(e.Send("IDM_WindowCascade")) << "the first editor does not answer";
    if (frame) EXPECT_TRUE(CloseEditor(frame, own)) << "the -Q editor did not end when closed";
    else {
        kill(own, SIGTERM);
        waitpid(own, nullptr, 0);
    }
    EXPECT_EQ(ReadAll(e.dir + "/VJWERROR.LOG"), "");
    EXPECT_TRUE(CloseEditor(e.frame, e.pid)) << "the first editor did not end when closed";
    e.pid = -1;
}

// A drag that selects and is let go past the window's bottom edge, the
// release coming with the move, ends the selection: the editor goes on
// taking keys and requests.
TEST(XvfbAnswers, DragLetGoPastTheWindowEdgeEndsTheSelection)
{
    Running e;
    if (!e.Prepare("vjdrag")) GTEST_SKIP() << "no X display, Xvfb or xdotool";
    const std::string file = e.dir + "/memo.txt";
    std::string text;
    for (int i = 0; i < 300; i++) text += "line " + std::to_string(i) + " abcdefghijklmnopqrstuvwxyz\r\n";
    WriteAll(file, text);
    ASSERT_TRUE(e.StartFirst(file)) << "no frame or no socket";
    const std::string id = std::to_string(e.frame);
    std::string geometry = Shell(Display + "xdotool getwindowgeometry " + id + " 2>/dev/null");
    size_t at = geometry.find("Geometry: ");
    ASSERT_NE(at, std::string::npos) << geometry;
    const int width = std::atoi(geometry.c_str() + at + 10);
    const int height = std::atoi(geometry.c_str() + geometry.find('x', at) + 1);
    e.Xdo("windowfocus --sync " + id);
    for (int drag = 0; drag < 3; drag++) {
        e.Xdo("mousemove --window " + id + " " + std::to_string(width / 3) + " " + std::to_string(height / 2) +
              " mousedown 1 mousemove --window " + id + " " + std::to_string(width / 3) + " " +
              std::to_string(height + 40) + " mouseup 1");
        usleep(300000);
        ASSERT_TRUE(e.Send("IDM_WindowCascade")) << "no answer after drag " << drag;
    }
    e.Xdo("windowfocus --sync " + id);
    e.Xdo("key Escape Home");
    e.Xdo("type --delay 50 Q");
    EXPECT_TRUE(e.SavedWith(file, "Q")) << "the typed key did not arrive";
    EXPECT_TRUE(CloseEditor(e.frame, e.pid)) << "the editor did not end when closed";
    e.pid = -1;
}

// A key macro played many times answers other programs between its
// lines: a second start's file waits for the playing to end (the rest of
// the macro is not typed into it) and the second start ends at once; a
// request tool's command stops the playing.
TEST(XvfbAnswers, KeyMacroPlayingAnswersOtherPrograms)
{
    Running e;
    if (!e.Prepare("vjkmplay")) GTEST_SKIP() << "no X display, Xvfb or xdotool";
    WriteAll(e.dir + "/VJWKEY.INI", "[Key]\r\nF11 = KeyMacroStart\r\nF12 = KeyMacroExecN\r\nF8 = CharReturn\r\n");
    const std::string a = e.dir + "/a.txt", b = e.dir + "/b.txt";
    WriteAll(a, "end\r\n");
    WriteAll(b, "other\r\n");
    ASSERT_TRUE(e.StartFirst(a)) << "no frame or no socket";
    // Recorded: a hundred lines "Q"; played 999 times more.
    std::string keys;
    for (int i = 0; i < 100; i++) keys += " Q F8";
    e.Xdo("windowfocus --sync " + std::to_string(e.frame));
    e.Xdo("key --delay 100 F11");
    e.Xdo("key --delay 5" + keys);
    e.Xdo("key --delay 100 F11");
    std::string recorded;
    for (int i = 0; i < 100; i++) recorded += "Q\r\n";
    ASSERT_TRUE(e.SavedWith(a, recorded + "end\r\n")) << ReadAll(a);
    e.Xdo("key F12");
    unsigned long box = VisibleWindowOtherThan(e.frame);
    ASSERT_NE(box, 0ul) << "no count box";
    e.Xdo("windowfocus --sync " + std::to_string(box));
    e.Xdo("key ctrl+a");
    e.Xdo("type 999");
    e.Xdo("key Return");

    pid_t second = e.Start({b});
    int status = -1;
    EXPECT_TRUE(EndsWithin(second, 30, &status)) << "the second start was not answered";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(e.Send("IDM_KeyMacroExec")) << "no answer while the key macro plays";
    EXPECT_NE(WindowNamed("b\\.txt"), 0ul) << "the handed file did not open once the playing stopped";
    std::string saved;
    for (int attempt = 0; attempt < 20 && saved.size() <= recorded.size() + 5; attempt++) {
        ASSERT_TRUE(e.Send("IDM_FileAllSave"));
        saved = ReadAll(a);
        usleep(300000);
    }
    size_t lines = 0;
    for (size_t at = 0; (at = saved.find("Q\r\n", at)) != std::string::npos; at += 3) lines++;
    EXPECT_GT(lines, 100u) << "the macro did not play";
    EXPECT_LT(lines, 100u * 1000u) << "the playing ended before the requests were answered";
    EXPECT_EQ(ReadAll(b), "other\r\n") << "the macro typed into the handed file";
    EXPECT_TRUE(CloseEditor(e.frame, e.pid)) << "the editor did not end when closed";
    e.pid = -1;
}
