// The real program on the X display, driven by keys as a person types them:
// played keys on a US and a Japanese layout, and the go-to-line field, typed
// and recorded in a key macro.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/shell/xvfbprogram.h"

namespace {

// The editor on its own display, started as if it stood in the test's
// folder, which thereby is its program folder (the key macro file goes
// there).
struct Editor {
    PrivateDisplay x;
    std::string dir;
    pid_t pid = -1;
    unsigned long frame = 0;

    bool Start(const std::string& keyFile, const std::string& text)
    {
        if (!PrepareDisplay(&x, &dir, "vjxkeys")) return false;
        // Its own folder for the remote channel's socket.
        const std::string runtime = dir + "/run";
        if (mkdir(runtime.c_str(), 0700) != 0) return false;
        if (!WriteAll(dir + "/VJW.INI", "[Mode]\r\nMacroDir=" + dir + "\r\n") ||
            !WriteAll(dir + "/VJWKEY.INI", keyFile) || !WriteAll(dir + "/memo.txt", text))
            return false;
        const std::string program = std::string(VJ_BIN_DIR) + "/vjw", named = dir + "/vjw";
        const std::string profile = "-P" + dir + "/VJW.INI", keys = "-K" + dir + "/VJWKEY.INI", file = dir + "/memo.txt";
        pid = fork();
        if (pid < 0) return false;
        if (pid == 0) {
            setenv("VJ_BACKEND", "x11", 1);
            setenv("DISPLAY", x.name.c_str(), 1);
            setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
            execl(program.c_str(), named.c_str(), profile.c_str(), keys.c_str(), file.c_str(), nullptr);
            _exit(127);
        }
        frame = VisibleWindowOtherThan(0);
        if (!frame) return false;
        // The document window is up when the frame's name carries the file.
        for (int i = 0; i < 300 && Shell(Display + "xdotool getwindowname " + std::to_string(frame)).find("memo") ==
                                       std::string::npos;
             i++)
            usleep(100000);
        return true;
    }
    // A command through the remote channel, as vjwsend sends it.
    bool Send(const std::string& command)
    {
        return std::system(("DISPLAY=" + x.name + " XDG_RUNTIME_DIR='" + dir + "/run' " + VJ_BIN_DIR +
                            "/vjwsend '" + command + "' >/dev/null 2>&1")
                               .c_str()) == 0;
    }
    void Keys(const std::string& keys, unsigned long to = 0)
    {
        Shell(Display + "xdotool windowfocus --sync " + std::to_string(to ? to : frame) + " 2>/dev/null; " + Display +
              "xdotool key --delay 120 " + keys + " 2>/dev/null");
    }
    // Sets the keyboard layout while the program is connected (the server
    // goes back to its own when its last client leaves).
    bool Layout(const char* name)
    {
        bool ok = std::system((Display + "setxkbmap -layout " + name + " 2>/dev/null").c_str()) == 0;
        usleep(300000);
        return ok;
    }
    ~Editor()
    {
        if (pid > 0 && waitpid(pid, nullptr, WNOHANG) != pid) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        if (!dir.empty() && std::system(("rm -rf '" + dir + "'").c_str()) != 0) {}
    }
};

bool HaveTools()
{
    return std::getenv("DISPLAY") && std::system("command -v xdotool >/dev/null 2>&1 && command -v Xvfb >/dev/null "
                                                 "2>&1 && command -v setxkbmap >/dev/null 2>&1") == 0;
}

}  // namespace

// sendkey types the characters its text names on the layout in use: a US
// board has '=' where the 106-key board has ';' and '~' on Shift+`, the
// Japanese one '~' on Shift+^.
TEST(XvfbKeys, SendkeyTypesEachSymbolOnAUsAndAJapaneseLayout)
{
    if (!HaveTools()) GTEST_SKIP() << "Xvfb, xdotool or setxkbmap missing";
    const std::string symbols = "1+2=3 ~`|_^@&*:'\"<>?/\\{}[]!#$%()-,.;";
    Editor e;
    ASSERT_TRUE(e.Start("[Key]\r\nF12 = $t.mac\r\nF3 = FileSave\r\n", "end\r\n")) << "no frame";
    std::string quoted;
    for (char c : symbols) quoted += c == '"' ? std::string("\" + chr$(34) + \"") : std::string(1, c);
    ASSERT_TRUE(WriteAll(e.dir + "/t.mac", "sub main\r\n  sendkey \"" + quoted + "\"\r\nend sub\r\n"));
    std::string wanted = "end\r\n";
    // From a key, and sent to the running editor.
    for (const char* layout : {"us", "jp"}) {
        ASSERT_TRUE(e.Layout(layout)) << layout;
        for (bool sent : {false, true}) {
            if (sent) EXPECT_TRUE(e.Send("$t.mac")) << "vjwsend was not answered";
            else e.Keys("F12");
            usleep(1500000);
            e.Keys("F3");
            wanted = symbols + wanted;
            EXPECT_EQ(WaitFile(e.dir + "/memo.txt", wanted), wanted)
                << (sent ? "sent" : "from a key") << " on the " << layout << " layout";
        }
    }
}

// Esc and a digit open the go-to-line field with that digit and the caret
// after it: Esc 5 0 Return goes to line 50.  A jump typed into the field is
// recorded in a key macro as its command and the typed target, so that each
// play goes one line further on.
TEST(XvfbKeys, GoToLineTakesTheTypedDigitsAndIsRecordedInAKeyMacro)
{
    if (!HaveTools()) GTEST_SKIP() << "Xvfb, xdotool or setxkbmap missing";
    std::string text;
    for (int i = 1; i <= 60; i++) text += "L" + std::to_string(i) + "\r\n";
    Editor e;
    ASSERT_TRUE(e.Start("[Key]\r\nF11 = KeyMacroStart\r\nF12 = KeyMacroExec\r\nF9 = MoveLine\r\nF8 = MoveFileTop\r\n"
                        "F3 = FileSave\r\n",
                        text))
        << "no frame";
    ASSERT_TRUE(e.Layout("us"));
    const std::string title = "\xE6\x8C\x87\xE5\xAE\x9A\xE3\x81\x99\xE3\x82\x8B\xE8\xA1\x8C";   // 指定する行 in UTF-8
    e.Keys("Escape 5");
    unsigned long field = WaitWindow(title);
    ASSERT_NE(field, 0ul) << "Esc 5 opened no go-to-line dialog";
    e.Keys("0 Return", field);
    usleep(500000);
    e.Keys("Z F8 F11 asterisk space F9");
    field = WaitWindow(title);
    ASSERT_NE(field, 0ul) << "F9 opened no go-to-line dialog";
    e.Keys("plus 1 Return", field);
    usleep(500000);
    e.Keys("F11 F12 F12 F12 F12 F3");
    // The jump keeps the caret's column: each play types after "Ln".
    std::string wanted = "* L1\r\n";
    for (int i = 2; i <= 60; i++)
        wanted += (i == 50 ? "Z" : "") + ("L" + std::to_string(i)) + (i <= 5 ? "* " : "") + "\r\n";
    EXPECT_EQ(WaitFile(e.dir + "/memo.txt", wanted), wanted);
    EXPECT_TRUE(CloseEditor(e.frame, e.pid)) << "the editor did not end when closed";
    EXPECT_EQ(ReadAll(e.dir + "/VJWKEYM.VKM"), "_I* \r\nMoveLine C,+1\r\n");
}
