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
    void Keys(const std::string& keys, unsigned long to = 0) { KeysTo(to ? to : frame, keys, 120); }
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

namespace {

// The file history's saved caret line (counted from 0) of the first entry,
// as the editor wrote it on closing; -1 when there is none.
long SavedCursorLine(const std::string& profile)
{
    std::string text = ReadAll(profile);
    size_t at = text.find("LastFile1=\"");
    if (at == std::string::npos) return -1;
    at = text.find('"', at + 11);
    if (at == std::string::npos) return -1;
    long fields[7] = {};
    const char* p = text.c_str() + at + 1;
    for (long& field : fields) {
        char* end;
        field = std::strtol(p, &end, 10);
        if (end == p) return -1;
        p = end;
    }
    return fields[6];
}

}  // namespace

// A person reopens a large file the history remembers near its end, with
// the sample key and event macro files, and moves over the whole file the
// moment its first page shows, while the rest is still being read: each
// move lands where it would once reading is done.
TEST(XvfbKeys, WholeFileMovesWhileTheOpenedFileIsStillRead)
{
    if (!HaveTools()) GTEST_SKIP() << "Xvfb, xdotool or setxkbmap missing";
    PrivateDisplay x;
    std::string dir;
    ASSERT_TRUE(PrepareDisplay(&x, &dir, "vjxlarge"));
    struct Cleanup {
        std::string dir;
        ~Cleanup()
        {
            if (std::system(("rm -rf '" + dir + "'").c_str()) != 0) {}
        }
    } cleanup{dir};
    const long lines = 2243649;   // 64 MB
    // Two lines far before the end name late lines, as a compiler's and
    // grep's output do.
    const long tagLine = lines - 200000, grepLine = lines - 199990;
    {
        FILE* f = std::fopen((dir + "/big.txt").c_str(), "wb");
        ASSERT_TRUE(f);
        for (long i = 0; i < lines; i++) {
            if (i == tagLine) std::fputs("big.txt(2243600): a tag\r\n", f);
            else if (i == grepLine) std::fputs("big.txt:2243610:line 2243610\r\n", f);
            else std::fprintf(f, "line %07ld abcdefghijklmnop\r\n", i + 1);
        }
        ASSERT_EQ(std::fclose(f), 0);
    }
    // The sample key file, with the user's own keys for the moves.
    const std::string samples = std::string(VJ_TEST_DATA) + "/../../resources/sample/macros";
    std::string keyFile = ReadAll(samples + "/VJWKEY.INI");
    const size_t keys = keyFile.find("[Key]\r\n");
    ASSERT_NE(keys, std::string::npos);
    keyFile.insert(keys + 7, "CTRL\t\tEND\t= MoveFileBottom\r\nCTRL\t\tHOME\t= MoveFileTop\r\n\t\tF9\t= MoveLine\r\n"
                           "\t\tF8\t= TagJump\r\n");
    ASSERT_TRUE(WriteAll(dir + "/VJWKEY.INI", keyFile));
    ASSERT_TRUE(WriteAll(dir + "/events.mac", ReadAll(samples + "/events.mac")));
    const std::string title = "\xE6\x8C\x87\xE5\xAE\x9A\xE3\x81\x99\xE3\x82\x8B\xE8\xA1\x8C";   // 指定する行 in UTF-8
    const struct {
        long before;        // lines from the remembered caret to the end
        const char* keys;
        const char* line;   // typed into the go-to-line field, when it opens
        long wanted;        // the caret's line, from 0: the end mark's is the line count
    } cases[] = {
        {581, "ctrl+End", nullptr, lines},
        {lines - tagLine, "ctrl+End", nullptr, lines},
        {lines - tagLine, "ctrl+Home ctrl+End", nullptr, lines},
        {lines - tagLine, "F9", "2 2 4 3 6 4 9 Return", lines - 1},
        {lines - tagLine, "F8", nullptr, 2243599},
        {lines - grepLine, "F8", nullptr, 2243609},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.keys) + ", " + std::to_string(c.before) + " lines before the end");
        // Closed last on a line near the end: the open reads up to it.
        const long remembered = lines - c.before;
        ASSERT_TRUE(WriteAll(dir + "/VJW.INI", "[Mode]\r\nMacroDir=" + dir + "\r\n[LastEdit]\r\nLastFile1=\"" + dir +
                                                    "/big.txt\" 0 0 0 0 0 " + std::to_string(remembered - 19) + " " +
                                                    std::to_string(remembered) + " -1 -1 -1 -1 -1 -1 0\r\n"));
        pid_t pid = StartEditor(x, dir, "", {dir + "/big.txt"});
        ASSERT_GT(pid, 0);
        unsigned long frame = 0;
        for (int i = 0; i < 3000 && !frame; i++) {
            for (const auto& [id, line] : TopLevelWindows())
                if (line.find("big.txt") != std::string::npos) frame = id;
            if (!frame) usleep(20000);
        }
        ASSERT_NE(frame, 0ul) << "the document did not show";
        Shell(Display + "xdotool windowfocus --sync " + std::to_string(frame) + " key " + c.keys + " 2>/dev/null");
        if (c.line) {
            unsigned long field = WaitWindow(title);
            EXPECT_NE(field, 0ul) << "no go-to-line field";
            Shell(Display + "xdotool windowfocus --sync " + std::to_string(field) + " key --delay 60 " + c.line +
                  " 2>/dev/null");
            for (int i = 0; i < 600 && Shell(Display + "xwininfo -root -children 2>/dev/null").find(title) !=
                                           std::string::npos;
                 i++)
                usleep(100000);
        }
        // The close comes after the keys; the history gets the caret's
        // place as the editor closes.
        EXPECT_TRUE(CloseEditor(frame, pid)) << "the editor did not end when closed";
        EXPECT_EQ(SavedCursorLine(dir + "/VJW.INI"), c.wanted);
    }
}
