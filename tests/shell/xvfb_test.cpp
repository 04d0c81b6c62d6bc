// The real program on the X display (run under xvfb-run): it starts with a
// Shift-JIS file, shows its frame, takes keys, and saves when closed.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/shell/xvfbprogram.h"

// Alt+F4 on the frame and Enter on the save question (again while the box
// has not taken the focus yet); whether the editor ended.  One that does
// not end is killed.
static bool CloseSavingWithEnter(pid_t pid, unsigned long frame)
{
    Shell(Display + "xdotool key alt+F4 2>/dev/null");
    unsigned long question = VisibleWindowOtherThan(frame);
    EXPECT_NE(question, 0ul) << "no save question";
    int status = 0;
    bool ended = false;
    for (int attempt = 0; attempt < 3 && !ended && question; attempt++) {
        Shell(Display + "xdotool windowfocus --sync " + std::to_string(question) + " 2>/dev/null; " + Display +
              "xdotool key Return 2>/dev/null");
        ended = EndsWithin(pid, 5, &status);
    }
    if (!ended) {
        kill(pid, SIGTERM);
        waitpid(pid, &status, 0);
    }
    return ended;
}

// A person starts the editor on a file, types, closes it with Alt+F4 and
// answers the save question with Enter: the file holds what was typed.
TEST(XvfbProgram, StartsWithSampleTakesKeysAndSavesOnClose)
{
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    if (std::system("command -v xdotool >/dev/null 2>&1 && command -v Xvfb >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool or Xvfb missing";
    PrivateDisplay x;
    ASSERT_TRUE(x.Start()) << "Xvfb did not start";
    Display = "DISPLAY=" + x.name + " ";
    char tmpl[] = "/tmp/vjxvfbXXXXXX";
    const std::string top = mkdtemp(tmpl);
    // The files lie in a folder named in Japanese (UTF-8 on disk, as the
    // desktop names it): the editor takes the names of its command line.
    const std::string dir = top + "/\xE6\x97\xA5\xE6\x9C\xAC";
    ASSERT_EQ(std::system(("mkdir '" + dir + "'").c_str()), 0);
    std::string sample = std::string(VJ_TEST_DATA) + "/../../resources/sample/sample.txt";
    ASSERT_EQ(std::system(("cp '" + sample + "' '" + dir + "/memo.txt' && : > '" + dir + "/VJW.INI' && : > '" +
                           dir + "/VJWKEY.INI'").c_str()),
              0);
    std::string before = ReadAll(dir + "/memo.txt");
    std::string program = std::string(VJ_BIN_DIR) + "/vjw";
    std::string profile = "-P" + dir + "/VJW.INI", keys = "-K" + dir + "/VJWKEY.INI", file = dir + "/memo.txt";
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        setenv("VJ_BACKEND", "x11", 1);
        setenv("DISPLAY", x.name.c_str(), 1);
        execl(program.c_str(), program.c_str(), profile.c_str(), keys.c_str(), file.c_str(), nullptr);
        _exit(127);
    }
    unsigned long frame = VisibleWindowOtherThan(0);
    if (frame == 0) {
        int status = 0;
        pid_t gone = waitpid(pid, &status, WNOHANG);
        ADD_FAILURE() << "no frame window; the editor " << (gone == pid ? "ended with status " : "still runs, status ")
                      << status << "; windows:\n"
                      << Shell(Display + "xwininfo -root -children 2>&1");
        if (gone != pid) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        return;
    }
    std::string id = std::to_string(frame);
    // The frame shows before the command-line file is open in its window:
    // give the editor time to finish starting before a person types.
    usleep(1500000);
    Shell(Display + "xdotool windowfocus --sync " + id + " 2>/dev/null; " + Display +
          "xdotool type --delay 30 abc 2>/dev/null");
    usleep(300000);
    Shell(Display + "xdotool key alt+F4 2>/dev/null");
    unsigned long question = VisibleWindowOtherThan(frame);
    EXPECT_NE(question, 0ul) << "no save question";
    // Enter answers the question; on a busy machine the key can arrive before
    // the box takes the focus, so a person would press it again.
    int status = 0;
    bool ended = false;
    for (int attempt = 0; attempt < 3 && !ended; attempt++) {
        Shell(Display + "xdotool windowfocus --sync " + std::to_string(question) + " 2>/dev/null; " + Display +
              "xdotool key Return 2>/dev/null");
        ended = EndsWithin(pid, 5, &status);
    }
    if (!ended) {
        kill(pid, SIGTERM);
        waitpid(pid, &status, 0);
    }
    EXPECT_TRUE(ended) << "the editor did not end when closed";
    EXPECT_EQ(ReadAll(dir + "/memo.txt"), "abc" + before);
    EXPECT_FALSE(ReadAll(dir + "/memo.BAK").empty()) << "no backup of the old text";
    if (std::system(("rm -rf '" + top + "'").c_str()) != 0) {}
}

// The names of the editor's swap files in a folder.
static std::vector<std::string> SwapFilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d))
            if (std::strncmp(e->d_name, "~~VJW", 5) == 0) names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

// Ended by a signal (the desktop logging out, the terminal closed), the
// editor ends as at the end of a Windows session: its swap file, which holds
// the user's text, is deleted, and it ends as the signal ends a program.  A
// swap file that an editor killed outright left behind is deleted when the
// next one starts.
TEST(XvfbProgram, EndedBySignalLeavesNoSwapFile)
{
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb missing";
    PrivateDisplay x;
    ASSERT_TRUE(x.Start()) << "Xvfb did not start";
    Display = "DISPLAY=" + x.name + " ";
    char tmpl[] = "/tmp/vjsignalXXXXXX";
    const std::string dir = mkdtemp(tmpl);
    const std::string temp = dir + "/tmp";
    ASSERT_EQ(mkdir(temp.c_str(), 0700), 0);
    ASSERT_EQ(std::system((": > '" + dir + "/VJW.INI' && : > '" + dir + "/VJWKEY.INI' && echo memo > '" + dir +
                           "/memo.txt'").c_str()),
              0);
    const std::string left = temp + "/~~VJW007.$$$";
    ASSERT_EQ(std::system(("echo text > '" + left + "' && chmod 600 '" + left + "' && touch -d '-1 hour' '" +
                           left + "'").c_str()),
              0);
    std::string program = std::string(VJ_BIN_DIR) + "/vjw";
    std::string profile = "-P" + dir + "/VJW.INI", keys = "-K" + dir + "/VJWKEY.INI", file = dir + "/memo.txt";
    for (int sig : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            setenv("VJ_BACKEND", "x11", 1);
            setenv("DISPLAY", x.name.c_str(), 1);
            setenv("TMPDIR", temp.c_str(), 1);
            execl(program.c_str(), program.c_str(), profile.c_str(), keys.c_str(), file.c_str(), nullptr);
            _exit(127);
        }
        // Running: its own swap file, and the one left behind gone.
        std::vector<std::string> swaps;
        for (int i = 0; i < 300 && swaps != std::vector<std::string>{"~~VJW000.$$$"}; i++) {
            usleep(100000);
            swaps = SwapFilesIn(temp);
        }
        EXPECT_EQ(swaps, std::vector<std::string>{"~~VJW000.$$$"});
        kill(pid, sig);
        int status = 0;
        bool ended = EndsWithin(pid, 10, &status);
        if (!ended) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        EXPECT_TRUE(ended) << "the editor did not end";
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "status " << status;
        EXPECT_TRUE(SwapFilesIn(temp).empty());
    }
    if (std::system(("rm -rf '" + dir + "'").c_str()) != 0) {}
}

// A person moves and pages with the keys, selects a line and copies it
// through the Edit menu (another program reads it from the X clipboard),
// pastes Japanese text another program put there, deletes a line and a
// word, and saves: the file holds exactly those changes.
TEST(XvfbProgram, MovesSelectsCopiesPastesDeletesAndSaves)
{
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    if (std::system("command -v xdotool >/dev/null 2>&1 && command -v Xvfb >/dev/null 2>&1 && "
                    "command -v xclip >/dev/null 2>&1 && command -v iconv >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool, Xvfb, xclip or iconv missing";
    PrivateDisplay x;
    ASSERT_TRUE(x.Start()) << "Xvfb did not start";
    Display = "DISPLAY=" + x.name + " ";
    char tmpl[] = "/tmp/vjxedXXXXXX";
    const std::string dir = mkdtemp(tmpl);
    std::string sample = std::string(VJ_TEST_DATA) + "/../../resources/sample/sample.txt";
    ASSERT_EQ(std::system(("cp '" + sample + "' '" + dir + "/memo.txt' && : > '" + dir + "/VJW.INI' && : > '" +
                           dir + "/VJWKEY.INI'").c_str()),
              0);
    std::vector<std::string> lines;
    {
        std::string before = ReadAll(dir + "/memo.txt");
        for (size_t at = 0; at < before.size();) {
            size_t end = before.find('\n', at);
            if (end == std::string::npos) end = before.size();
            lines.push_back(before.substr(at, end - at));
            at = end + 1;
        }
        ASSERT_GT(lines.size(), 6u);
        ASSERT_EQ(before.back(), '\n');
        ASSERT_EQ(lines[5].compare(0, 6, "Latin:"), 0);
    }
    std::string program = std::string(VJ_BIN_DIR) + "/vjw";
    std::string profile = "-P" + dir + "/VJW.INI", keys = "-K" + dir + "/VJWKEY.INI", file = dir + "/memo.txt";
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        setenv("VJ_BACKEND", "x11", 1);
        setenv("DISPLAY", x.name.c_str(), 1);
        execl(program.c_str(), program.c_str(), profile.c_str(), keys.c_str(), file.c_str(), nullptr);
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
    int shots = 0;
    auto keys_ = [&](const std::string& k) {
        Shell(Display + "xdotool windowfocus --sync " + id + " 2>/dev/null; " + Display + "xdotool key --delay 80 " +
              k + " 2>/dev/null");
        usleep(300000);
        // VJ_XVFB_SHOT=prefix keeps a picture of the screen after each step.
        if (const char* shot = std::getenv("VJ_XVFB_SHOT"))
            Shell(Display + "xwd -root -silent > '" + std::string(shot) + std::to_string(shots++) + ".xwd'");
    };
    // Paged down and back up, then two rows down; F6 starts a selection and
    // Shift+Right takes the row to its end; the Edit menu's clipboard popup
    // (its eleventh item) copies it.
    const std::string clipboardPopup = "alt+e Down Down Down Down Down Down Down Down Down Down Right";
    keys_("Next Prior Down Down F6 shift+Right");
    keys_(clipboardPopup);
    keys_("c");
    // A busy machine may take a while: read until the line is there.
    auto clipboard = [&] { return Shell(Display + "timeout 5 xclip -o -selection clipboard 2>/dev/null"); };
    std::string line2 = Convert(lines[2], "CP932", "UTF-8"), copied;
    for (int i = 0; i < 100 && copied != line2; i++) {
        copied = clipboard();
        if (copied != line2) usleep(200000);
    }
    EXPECT_EQ(copied, line2) << "the copied line on the X clipboard";

    // Another program puts Japanese text there; the Edit menu pastes it at
    // the cursor (the end of the line).
    std::string pasted = "\xE8\xB2\xBC\xE3\x82\x8A\xE4\xBB\x98\xE3\x81\x91";  // 貼り付け
    Shell("printf '%s' '" + pasted + "' | " + Display + "timeout 60 xclip -selection clipboard >/dev/null 2>&1 &");
    for (int i = 0; i < 100 && clipboard() != pasted; i++) usleep(200000);
    keys_(clipboardPopup);
    keys_("p");
    // Ctrl+Y deletes the next line, Ctrl+T the word "Latin" two lines on;
    // closing saves when the question is answered with Enter.
    keys_("Down ctrl+y Down shift+Left ctrl+t");
    EXPECT_TRUE(CloseSavingWithEnter(pid, frame)) << "the editor did not end when closed";
    std::string expect;
    for (size_t i = 0; i < lines.size(); i++) {
        if (i == 3) continue;
        std::string line = lines[i];
        if (i == 2) line += Convert(pasted, "UTF-8", "CP932");
        if (i == 5) line = line.substr(5);
        expect += line + "\n";  // each line of the sample ends with LF
    }
    std::string saved = ReadAll(dir + "/memo.txt");
    EXPECT_TRUE(saved == expect) << "saved:\n" << Convert(saved, "CP932", "UTF-8") << "\nwanted:\n"
                                 << Convert(expect, "CP932", "UTF-8");
    if (std::system(("rm -rf '" + dir + "'").c_str()) != 0) {}
}

// The editor started on a private display with the INI files of dir, the
// runtime directory given (empty: the user's own) and the arguments.
// A second vjw on the display hands its file, with a line, to the editor
// already running and ends; the running one opens it, and its file history
// written at the end names it.  A program of another user reaches nothing.
TEST(XvfbProgram, SecondStartHandsItsFileToTheRunningEditor)
{
    PrivateDisplay x;
    std::string dir;
    if (!PrepareDisplay(&x, &dir, "vjsecond")) GTEST_SKIP() << "no X display, Xvfb or xdotool";
    const std::string runtime = dir + "/run";
    ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
    std::string lines;
    for (int i = 1; i <= 20; i++) lines += "line " + std::to_string(i) + "\n";
    ASSERT_EQ(std::system(("echo a > '" + dir + "/a.txt'").c_str()), 0);
    for (const char* name : {"/b.txt", "/c.txt", "/d.txt", "/e.txt"}) {
        if (FILE* f = std::fopen((dir + name).c_str(), "wb")) {
            std::fputs(lines.c_str(), f);
            std::fclose(f);
        }
    }
    auto start = [&](std::vector<std::string> args) { return StartEditor(x, dir, runtime, args); };
    pid_t first = start({dir + "/a.txt"});
    ASSERT_GT(first, 0);
    unsigned long frame = VisibleWindowOtherThan(0);
    ASSERT_NE(frame, 0ul) << "no frame window";
    std::string socket = runtime + "/vjw-_" + x.name.substr(1) + ".sock";
    for (int i = 0; i < 100 && access(socket.c_str(), F_OK) != 0; i++) usleep(100000);
    struct stat st{};
    ASSERT_EQ(lstat(socket.c_str(), &st), 0) << "no socket " << socket;
    EXPECT_EQ(st.st_mode & 077, 0u);

    // Lines and columns in the argument or after it, and the -J line; each
    // second start ends at once.
    for (std::vector<std::string> args : {std::vector<std::string>{dir + "/b.txt,7"},
                                          std::vector<std::string>{"-J3", dir + "/c.txt"},
                                          std::vector<std::string>{dir + "/d.txt", ",4", ",2"}}) {
        pid_t second = start(args);
        int status = -1;
        EXPECT_TRUE(EndsWithin(second, 30, &status)) << "the second start did not end: " << args.back();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    // A busy editor (its Open dialog up) keeps the file until the box
    // closes, and the box keeps the keyboard: a second start that hands a
    // file over, and one that hands nothing over, both end at once, and
    // Escape typed where the keyboard is closes the box.
    const std::string send = "DISPLAY=" + x.name + " XDG_RUNTIME_DIR=" + runtime + " " + VJ_BIN_DIR + "/vjwsend";
    EXPECT_EQ(std::system((send + " IDM_FileOpen").c_str()), 0);
    unsigned long dialog = VisibleWindowOtherThan(frame);
    ASSERT_NE(dialog, 0ul) << "no Open dialog";
    for (std::vector<std::string> args : {std::vector<std::string>{dir + "/e.txt"}, std::vector<std::string>{}}) {
        pid_t second = start(args);
        int status = -1;
        EXPECT_TRUE(EndsWithin(second, 30, &status)) << "the second start did not end while the editor was busy";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    EXPECT_EQ(Shell(Display + "xwininfo -root -children").find("e.txt]"), std::string::npos)
        << "the file opened under the box";
    const std::string id = std::to_string(dialog);
    bool closed = false, opened = false;
    for (int i = 0; i < 100 && !(closed && opened); i++) {
        // Once more now and then: a loaded machine may drop a key.
        if (!closed && i % 25 == 0) Shell(Display + "xdotool key Escape 2>/dev/null");
        usleep(200000);
        closed = std::system((Display + "xwininfo -id " + id + " >/dev/null 2>&1").c_str()) != 0;
        opened = Shell(Display + "xwininfo -root -children").find("/e.txt]") != std::string::npos;
    }
    EXPECT_TRUE(closed) << "the box took no key after the second starts";
    EXPECT_TRUE(opened) << "the file handed over during the box did not open when it closed";
    // What cannot be handed over is said: a line on standard error and
    // status 1.
    {
        const std::string name = dir + "/" + std::string(4100, 'n') + ".txt";
        std::string said = Shell(Display + "VJ_BACKEND=x11 XDG_RUNTIME_DIR=" + runtime + " " + VJ_BIN_DIR + "/vjw -P" +
                                 dir + "/VJW.INI -K" + dir + "/VJWKEY.INI " + name + " 2>&1; echo status=$?");
        EXPECT_NE(said.find("vjw: " + dir + "/nnn"), std::string::npos) << said.substr(0, 200);
        EXPECT_NE(said.find("status=1"), std::string::npos) << said.substr(said.size() > 200 ? said.size() - 200 : 0);
    }

    // A peer of another user is refused: the directory keeps it out, and
    // the running editor checks who calls.
    if (getuid() == 0) {
        pid_t other = fork();
        if (other == 0) {
            if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
            setenv("DISPLAY", x.name.c_str(), 1);
            setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
            const std::string send = std::string(VJ_BIN_DIR) + "/vjwsend";
            execl(send.c_str(), send.c_str(), "IDM_FileClose", nullptr);
            _exit(127);
        }
        int otherStatus = -1;
        waitpid(other, &otherStatus, 0);
        EXPECT_TRUE(WIFEXITED(otherStatus) && WEXITSTATUS(otherStatus) == 1) << otherStatus;
    }
    // The client of the tree reaches it: the window menu's command.
    EXPECT_EQ(std::system((send + " IDM_WindowCascade").c_str()), 0);

    usleep(500000);
    EXPECT_TRUE(CloseEditor(frame, first)) << "the editor did not end when closed";
    EXPECT_NE(access(socket.c_str(), F_OK), 0) << "the socket stayed";
    // Its history names the files handed over, each at its line, the one
    // handed over while the editor was busy too.
    std::string ini = ReadAll(dir + "/VJW.INI");
    for (auto [name, line] : {std::pair<const char*, long>{"/b.txt", 6}, {"/c.txt", 2}, {"/d.txt", 3}, {"/e.txt", 0}}) {
        size_t at = ini.find("\"" + dir + name + "\"");
        ASSERT_NE(at, std::string::npos) << name << "\n" << ini;
        std::string entry = ini.substr(at, ini.find('\n', at) - at);
        // Path, four window numbers, the cursor byte, the top line, the
        // cursor line.
        long values[7] = {};
        const char* p = entry.c_str() + dir.size() + std::strlen(name) + 2;
        for (long& v : values) v = std::strtol(p, const_cast<char**>(&p), 10);
        EXPECT_EQ(values[6], line) << entry;
    }
    EXPECT_NE(ini.find("\"" + dir + "/a.txt\""), std::string::npos);
    if (std::system(("rm -rf '" + dir + "'").c_str()) != 0) {}
}

// A macro counts a word by find-next from the top of a file longer than
// what is read at the start, with lines wrapped over rows: the count is
// the word's, the cursor stays on the last match, and the editor's history
// written when it is closed has the cursor's line and byte there.
TEST(XvfbProgram, AMacroCountsAWordByFindNextAndStaysOnTheLast)
{
    PrivateDisplay x;
    std::string dir;
    if (!PrepareDisplay(&x, &dir, "vjfindloop")) GTEST_SKIP() << "no X display, Xvfb or xdotool";
    const std::string runtime = dir + "/run";
    ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
    // Hiragana and ASCII only: the word's two bytes are found nowhere but
    // in the word itself.
    const std::string word = "の";
    std::string text;
    long count = 0, lastLine = -1, lastByte = -1;
    for (int i = 0; i < 30000; i++) {
        std::string line = "line " + std::to_string(i) + " ";
        for (int k = 0; k < i % 5; k++) line += "あい" + word + "う";
        if (i % 13 == 0) line += std::string(150, 'x') + word + "y";
        for (size_t at = line.find(word); at != std::string::npos; at = line.find(word, at + word.size())) {
            count++;
            lastLine = i;
            lastByte = long(at);
        }
        text += line + "\r\n";
    }
    text += "end\r\n";
    const std::string file = dir + "/WORDS.TXT";
    const std::string macro = "sub main\r\n  dim n\r\n  @FindStringBottom \"" + word +
                              "\"\r\n  do while @@SearchFound\r\n    n = n + 1\r\n    @FindStringBottom \"" + word +
                              "\"\r\n  loop\r\n  open \"" + dir + "/done.txt\" for output as #1\r\n" +
                              "  print #1, str$(n) & str$(@ScrLineToCrLine(@Line)) & str$(@BytePos)\r\n  close 1\r\nend sub\r\n";
    for (auto [path, bytes] : {std::pair<std::string, std::string>{file, text}, {dir + "/count.mac", macro},
                               {dir + "/VJW.INI", "[Mode]\r\nMacroDir=" + dir + "\r\n"}}) {
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    pid_t pid = StartEditor(x, dir, runtime, {file});
    ASSERT_GT(pid, 0);
    unsigned long frame = VisibleWindowOtherThan(0);
    ASSERT_NE(frame, 0ul) << "no frame window";
    const std::string send = "DISPLAY=" + x.name + " XDG_RUNTIME_DIR=" + runtime + " " + VJ_BIN_DIR + "/vjwsend";
    bool up = false;
    for (int i = 0; i < 300 && !up; i++) {
        up = std::system((send + " IDM_WindowCascade >/dev/null 2>&1").c_str()) == 0;
        if (!up) usleep(100000);
    }
    ASSERT_TRUE(up) << "the editor took no request";
    ASSERT_EQ(std::system((send + " '$count.mac' >/dev/null 2>&1").c_str()), 0);
    std::string done;
    for (int i = 0; i < 1200 && done.find('\n') == std::string::npos; i++) {
        usleep(100000);
        done = ReadAll(dir + "/done.txt");
    }
    EXPECT_EQ(done.substr(0, done.find_first_of("\r\n")),
              " " + std::to_string(count) + " " + std::to_string(lastLine + 1) + " " + std::to_string(lastByte + 1));
    EXPECT_TRUE(CloseEditor(frame, pid)) << "the editor did not end when closed";
    // Path, four window numbers, the cursor byte, the top line, the cursor
    // line.
    const std::string ini = ReadAll(dir + "/VJW.INI");
    size_t at = ini.find("\"" + file + "\"");
    ASSERT_NE(at, std::string::npos) << ini;
    long values[7] = {};
    const char* p = ini.c_str() + at + file.size() + 2;
    for (long& v : values) v = std::strtol(p, const_cast<char**>(&p), 10);
    EXPECT_EQ(values[6], lastLine) << ini.substr(at, ini.find('\n', at) - at);
    EXPECT_EQ(values[4], lastByte) << ini.substr(at, ini.find('\n', at) - at);
    if (std::system(("rm -rf '" + dir + "'").c_str()) != 0) {}
}

// Another program drops a file named in Japanese on the frame: the editor
// opens it (its history names it when it ends).
TEST(XvfbProgram, DroppedFileFromAnotherProgramOpens)
{
    PrivateDisplay x;
    std::string dir;
    if (!PrepareDisplay(&x, &dir, "vjdrop")) GTEST_SKIP() << "no X display, Xvfb or xdotool";
    const std::string dropped = dir + "/\xE6\x97\xA5\xE6\x9C\xAC \xE8\xAA\x9E.txt";  // "日本 語.txt"
    ASSERT_EQ(std::system(("echo a > '" + dir + "/a.txt' && echo dropped > '" + dropped + "'").c_str()), 0);
    pid_t pid = StartEditor(x, dir, "", {dir + "/a.txt"});
    ASSERT_GE(pid, 0);
    unsigned long frame = VisibleWindowOtherThan(0);
    ASSERT_NE(frame, 0ul) << "no frame window";
    usleep(1500000);
    const std::string source = std::string(VJ_BIN_DIR) + "/dndsource";
    int dropStatus = -1;
    for (int attempt = 0; attempt < 3 && dropStatus != 0; attempt++)
        dropStatus = std::system((Display + source + " " + std::to_string(frame) + " '" + dropped + "'").c_str());
    EXPECT_EQ(dropStatus, 0) << "the drop was not taken";
    usleep(1000000);
    EXPECT_TRUE(CloseEditor(frame, pid)) << "the editor did not end when closed";
    // The history is kept in Shift-JIS: 日本 語.txt.
    const std::string sjis = "\"" + dir + "/\x93\xfa\x96\x7b \x8c\xea.txt\"";
    EXPECT_NE(ReadAll(dir + "/VJW.INI").find(sjis), std::string::npos) << ReadAll(dir + "/VJW.INI");
    if (std::system(("rm -rf '" + dir + "'").c_str()) != 0) {}
}

// A person clicks into the text, records a key macro of one typed letter
// and plays it, drags a selection along a row and drags that text to a row
// further down, then closes and saves: the letter is there twice and the

// A top-level window on the screen as xdotool sees it.
struct ShownWindow {
    unsigned long id = 0;
    int x = 0, y = 0, width = 0, height = 0;
};

static std::vector<ShownWindow> ShownWindows()
{
    std::vector<ShownWindow> out;
    std::string ids = Shell(Display + "xdotool search --onlyvisible --maxdepth 1 --name '' 2>/dev/null");
    for (size_t at = 0; at < ids.size();) {
        size_t end = ids.find('\n', at);
        if (end == std::string::npos) end = ids.size();
        ShownWindow w;
        w.id = std::strtoul(ids.substr(at, end - at).c_str(), nullptr, 10);
        at = end + 1;
        if (!w.id) continue;
        std::string g = Shell(Display + "xdotool getwindowgeometry --shell " + std::to_string(w.id) + " 2>/dev/null");
        auto value = [&](const char* key) {
            size_t k = g.find(key);
            return k == std::string::npos ? -1 : std::atoi(g.c_str() + k + std::strlen(key));
        };
        w.x = value("X="), w.y = value("Y="), w.width = value("WIDTH="), w.height = value("HEIGHT=");
        out.push_back(w);
    }
    return out;
}

// The shown window whose top left corner is at (x, y), waiting up to the
// given tenths of a second for it; id 0 when none comes.
static ShownWindow ShownWindowAt(int x, int y, int tenths)
{
    for (int i = 0; i < tenths; i++) {
        for (const ShownWindow& w : ShownWindows())
            if (w.x == x && w.y == y && w.width < 1024) return w;
        usleep(100000);
    }
    return ShownWindow{};
}

// The floating tool bar over the frame: its icon buttons are clicked where
// they lie over the frame, it is dragged by its caption while the frame
// keeps the keyboard, and its new place is kept in VJW.INI.
TEST(XvfbProgram, FloatingToolBarTakesClicksAndMovesByItsCaption)
{
    PrivateDisplay x;
    std::string dir;
    if (!PrepareDisplay(&x, &dir, "vjbars")) GTEST_SKIP() << "no X display, Xvfb or xdotool";
    ASSERT_EQ(std::system(("printf '[Mode]\\r\\nToolBarType=10\\r\\nFToolBarx=600\\r\\nFToolBary=300\\r\\n' > '" + dir +
                           "/VJW.INI' && printf '[ToolBar]\\r\\n* FileSave\\r\\n\"Undo\" Undo\\r\\n' > '" + dir +
                           "/VJWKEY.INI' && printf 'abc\\r\\n' > '" + dir + "/memo.txt'")
                              .c_str()),
              0);
    pid_t pid = StartEditor(x, dir, "", {dir + "/memo.txt"});
    ASSERT_GT(pid, 0);
    ShownWindow bar = ShownWindowAt(600, 300, 300);
    ShownWindow frame = ShownWindowAt(0, 0, 100);
    if (!bar.id || !frame.id) {
        ADD_FAILURE() << "no floating tool bar or frame; windows:\n" << Shell(Display + "xwininfo -root -children 2>&1");
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        return;
    }
    // The bar lies over the frame's right part and leaves it the keyboard.
    EXPECT_GT(frame.x + frame.width, bar.x + 40);
    usleep(1500000);
    const std::string frameId = std::to_string(frame.id);
    EXPECT_EQ(Shell(Display + "xdotool getwindowfocus 2>/dev/null"), frameId + "\n");
    Shell(Display + "xdotool key x 2>/dev/null");

    // Dragged by its caption 200 pixels left and 188 down.
    const int grabX = bar.x + bar.width / 2, grabY = bar.y + 6;
    Shell(Display + "xdotool mousemove " + std::to_string(grabX) + " " + std::to_string(grabY) +
          " mousedown 1 sleep 0.2 mousemove " + std::to_string(grabX - 100) + " " + std::to_string(grabY + 90) +
          " sleep 0.2 mousemove " + std::to_string(grabX - 200) + " " + std::to_string(grabY + 188) +
          " sleep 0.2 mouseup 1 2>/dev/null");
    ShownWindow moved = ShownWindowAt(bar.x - 200, bar.y + 188, 50);
    EXPECT_EQ(moved.id, bar.id) << "the bar did not follow its caption";
    if (moved.id) bar = moved;
    EXPECT_EQ(Shell(Display + "xdotool getwindowfocus 2>/dev/null"), frameId + "\n") << "the drag took the keyboard";
    Shell(Display + "xdotool key y 2>/dev/null");

    // The first button, FileSave with the library's icon, saves.
    Shell(Display + "xdotool mousemove " + std::to_string(bar.x + 21) + " " + std::to_string(bar.y + bar.height - 14) +
          " click 1 2>/dev/null");
    std::string saved;
    for (int i = 0; i < 50 && saved.rfind("xy", 0) != 0; i++) {
        usleep(100000);
        saved = ReadAll(dir + "/memo.txt");
    }
    EXPECT_EQ(saved, "xyabc\r\n");
    EXPECT_TRUE(CloseEditor(frame.id, pid)) << "the editor did not end when closed";
    std::string profile = ReadAll(dir + "/VJW.INI");
    EXPECT_NE(profile.find("FToolBarx=400\r\n"), std::string::npos) << profile;
    EXPECT_NE(profile.find("FToolBary=488\r\n"), std::string::npos) << profile;
    if (std::system(("rm -rf '" + dir + "'").c_str()) != 0) {}
}

// dragged text has moved, nothing lost or duplicated.
TEST(XvfbProgram, ClicksDragsTextAndPlaysAKeyMacro)
{
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    if (std::system("command -v xdotool >/dev/null 2>&1 && command -v Xvfb >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool or Xvfb missing";
    PrivateDisplay x;
    ASSERT_TRUE(x.Start()) << "Xvfb did not start";
    Display = "DISPLAY=" + x.name + " ";
    char tmpl[] = "/tmp/vjxmsXXXXXX";
    const std::string dir = mkdtemp(tmpl);
    std::string original;
    for (int i = 0; i < 40; i++) {
        char line[96];
        std::snprintf(line, sizeof line, "L%02d abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOP\r\n", i);
        original += line;
    }
    {
        FILE* f = std::fopen((dir + "/memo.txt").c_str(), "wb");
        ASSERT_TRUE(f);
        std::fwrite(original.data(), 1, original.size(), f);
        std::fclose(f);
    }
    // F11 starts and stops recording, F12 plays.
    ASSERT_EQ(std::system((": > '" + dir + "/VJW.INI' && printf '[Key]\\r\\nF11 = KeyMacroStart\\r\\n"
                           "F12 = KeyMacroExec\\r\\n' > '" + dir + "/VJWKEY.INI'").c_str()),
              0);
    std::string program = std::string(VJ_BIN_DIR) + "/vjw";
    // The program is named as if it stood in the test's directory, which
    // thereby is its program directory (VJWKEYM.VKM goes there).
    std::string named = dir + "/vjw";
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
    // The frame's size: the points below are fractions of it, inside the
    // text whatever the fonts and bars measure.
    std::string geometry = Shell(Display + "xdotool getwindowgeometry " + id + " 2>/dev/null");
    size_t at = geometry.find("Geometry: ");
    ASSERT_NE(at, std::string::npos) << geometry;
    int width = std::atoi(geometry.c_str() + at + 10);
    int height = std::atoi(geometry.c_str() + geometry.find('x', at) + 1);
    ASSERT_GT(width, 200);
    ASSERT_GT(height, 200);
    int shots = 0;
    auto xdo = [&](const std::string& command) {
        Shell(Display + "xdotool " + command + " 2>/dev/null");
        usleep(300000);
        if (const char* shot = std::getenv("VJ_XVFB_SHOT"))
            Shell(Display + "xwd -root -silent > '" + std::string(shot) + std::to_string(shots++) + ".xwd'");
    };
    auto point = [&](double fx, double fy) {
        return std::to_string(int(width * fx)) + " " + std::to_string(int(height * fy));
    };
    xdo("windowfocus --sync " + id);
    // A click, then F11 records, "Q" is typed, F11 stops, F12 plays.
    xdo("mousemove --window " + id + " " + point(0.20, 0.40) + " click 1");
    xdo("key --delay 100 F11 Q F11 F12");
    // A drag along a row selects; a press inside it drags the text down.
    xdo("mousemove --window " + id + " " + point(0.15, 0.55) + " mousedown 1");
    xdo("mousemove --window " + id + " " + point(0.28, 0.55));
    xdo("mouseup 1");
    xdo("mousemove --window " + id + " " + point(0.21, 0.55) + " mousedown 1");
    xdo("mousemove --window " + id + " " + point(0.22, 0.65));
    xdo("mousemove --window " + id + " " + point(0.10, 0.75));
    xdo("mouseup 1");
    EXPECT_TRUE(CloseSavingWithEnter(pid, frame)) << "the editor did not end when closed";
    std::string saved = ReadAll(dir + "/memo.txt");
    size_t qq = saved.find("QQ");
    ASSERT_NE(qq, std::string::npos) << saved;
    EXPECT_EQ(saved.find('Q', qq + 2), std::string::npos) << "the macro played once";
    std::string rest = saved.substr(0, qq) + saved.substr(qq + 2);
    EXPECT_EQ(rest.size(), original.size());
    std::string a = rest, b = original;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_TRUE(a == b) << "the same bytes after the move:\n" << rest;
    EXPECT_NE(rest, original) << "the dragged text moved";
    std::string macro = ReadAll(dir + "/VJWKEYM.VKM");
    EXPECT_EQ(macro, "_IQ\r\n") << "the macro is kept for the next run";
    if (std::system(("rm -rf '" + dir + "'").c_str()) != 0) {}
}

// uim-xim with Anthy on the display, its settings in the folder; -1 when it
// has not put itself in the root window's list of servers within 30 s (a
// busy machine starts it slowly).  The list is emptied first: a server that
// has ended leaves its entry there.
static pid_t StartInputMethodServer(const PrivateDisplay& x, const std::string& dir)
{
    Shell(Display + "xprop -root -remove XIM_SERVERS 2>/dev/null");
    Shell("echo \"(define default-im-name 'anthy-utf8)\" > '" + dir + "/.uim'");
    auto start = [&] {
        pid_t server = fork();
        if (server == 0) {
            setenv("HOME", dir.c_str(), 1);
            setenv("DISPLAY", x.name.c_str(), 1);
            execlp("uim-xim", "uim-xim", "--engine=anthy-utf8", nullptr);
            _exit(127);
        }
        return server;
    };
    pid_t server = start();
    // On a loaded machine it now and then fails to open the display at
    // once ("failed to open display!"): it is started again.
    int ends = 0;
    for (int i = 0; i < 300 && server > 0; i++) {
        if (Shell(Display + "xprop -root XIM_SERVERS 2>/dev/null").find("@server=uim") != std::string::npos)
            return server;
        int status = 0;
        if (waitpid(server, &status, WNOHANG) == server) {
            if (++ends == 3) {
                ADD_FAILURE() << "uim-xim ended at its start three times, status " << status;
                return -1;
            }
            usleep(500000);
            server = start();
        }
        usleep(100000);
    }
    if (server > 0) {
        kill(server, SIGKILL);
        waitpid(server, nullptr, 0);
    }
    return -1;
}

// A person types Japanese through the X input method (uim-xim with Anthy on
// the editor's display, named by XMODIFIERS): the method turned on, romaji
// typed and committed with Return, the method off again, and the file saved
// on close holds the kana in Shift-JIS.  The method's server must start.
TEST(XvfbProgram, JapaneseTypedThroughTheInputMethodIsSaved)
{
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    if (std::system("command -v xdotool >/dev/null 2>&1 && command -v Xvfb >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool or Xvfb missing";
    ASSERT_EQ(std::system("command -v uim-xim >/dev/null 2>&1"), 0) << "uim-xim is not installed (make test installs it)";
    PrivateDisplay x;
    ASSERT_TRUE(x.Start()) << "Xvfb did not start";
    Display = "DISPLAY=" + x.name + " ";
    char tmpl[] = "/tmp/vjimeXXXXXX";
    const std::string dir = mkdtemp(tmpl);
    ASSERT_EQ(std::system((": > '" + dir + "/VJW.INI' && : > '" + dir + "/VJWKEY.INI' && printf 'line\\r\\n' > '" +
                           dir + "/memo.txt' && echo \"(define default-im-name 'anthy-utf8)\" > '" + dir + "/.uim'")
                              .c_str()),
              0);
    pid_t server = StartInputMethodServer(x, dir);
    bool registered = server > 0;
    EXPECT_TRUE(registered) << "uim-xim did not start";
    std::string program = std::string(VJ_BIN_DIR) + "/vjw";
    std::string profile = "-P" + dir + "/VJW.INI", keys = "-K" + dir + "/VJWKEY.INI", file = dir + "/memo.txt";
    pid_t pid = registered ? fork() : -1;
    if (pid == 0) {
        setenv("VJ_BACKEND", "x11", 1);
        setenv("DISPLAY", x.name.c_str(), 1);
        setenv("XMODIFIERS", "@im=uim", 1);
        execl(program.c_str(), program.c_str(), profile.c_str(), keys.c_str(), file.c_str(), nullptr);
        _exit(127);
    }
    unsigned long frame = pid > 0 ? VisibleWindowOtherThan(0) : 0;
    EXPECT_NE(frame, 0ul) << "no frame window";
    if (frame) {
        std::string id = std::to_string(frame);
        usleep(1500000);
        Shell(Display + "xdotool windowfocus --sync " + id + " 2>/dev/null");
        for (const char* input : {"key shift+space", "type --delay 50 kana", "key Return", "key shift+space"}) {
            Shell(Display + "xdotool " + input + " 2>/dev/null");
            usleep(300000);
        }
        Shell(Display + "xdotool key alt+F4 2>/dev/null");
        unsigned long question = VisibleWindowOtherThan(frame);
        EXPECT_NE(question, 0ul) << "no save question";
        int status = 0;
        bool ended = false;
        for (int attempt = 0; attempt < 3 && !ended; attempt++) {
            Shell(Display + "xdotool windowfocus --sync " + std::to_string(question) + " 2>/dev/null; " + Display +
                  "xdotool key Return 2>/dev/null");
            ended = EndsWithin(pid, 5, &status);
        }
        EXPECT_TRUE(ended) << "the editor did not end when closed";
        EXPECT_EQ(ReadAll(dir + "/memo.txt"), std::string("かな") + "line\r\n");
    }
    if (pid > 0 && waitpid(pid, nullptr, WNOHANG) != pid) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    if (server > 0) {
        kill(server, SIGTERM);
        waitpid(server, nullptr, 0);
    }
    if (std::system(("rm -rf '" + dir + "'").c_str()) != 0) {}
}

// Whether the condition holds within the given seconds, asked every tenth
// of a second.
template <class Condition> static bool Within(int seconds, Condition holds)
{
    for (int i = 0; i < seconds * 10; i++) {
        if (holds()) return true;
        usleep(100000);
    }
    return holds();
}

// The input method's server goes away under the editor (ends, is killed,
// the desktop restarts it): the editor goes on with plain keys, takes the
// method again when a server comes back, and every later end runs the end
// of the session whole: ended by a signal, it ends as that signal ends a
// program, its swap file is deleted and its settings are written; closed,
// it saves the text typed.  The server ends at once, or dies while the
// editor waits for its answer (stopped, the editor typed to, then killed).
// Also a signal in the middle of a conversion, to the editor alone and to
// the editor and the server at the same moment.
TEST(XvfbProgram, InputMethodServerGoingAwayLeavesEveryEndWhole)
{
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    if (std::system("command -v xdotool >/dev/null 2>&1 && command -v Xvfb >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool or Xvfb missing";
    ASSERT_EQ(std::system("command -v uim-xim >/dev/null 2>&1"), 0) << "uim-xim is not installed (make test installs it)";
    enum class Server { Ended, EndedAndBack, DiesAnswering, Running, KilledWithTheEditor };
    struct Case {
        const char* name;
        Server server;
        const char* typed;   // xdotool input while the server is gone or running
        int end;             // the signal, or 0: closed and saved
        std::string saved;   // the file after the end
    } cases[] = {
        {"server ended, SIGTERM", Server::Ended, "type abc", SIGTERM, "line\r\n"},
        {"server died answering, SIGHUP", Server::DiesAnswering, "type abc", SIGHUP, "line\r\n"},
        {"server died answering, closed", Server::DiesAnswering, "type abc", 0, "abcline\r\n"},
        {"server ended and back, closed", Server::EndedAndBack, "type abc", 0, std::string("abcかなline\r\n")},
        {"SIGTERM during a conversion", Server::Running, "key shift+space type kana", SIGTERM, "line\r\n"},
        {"SIGTERM to both during a conversion", Server::KilledWithTheEditor, "key shift+space type kana", SIGTERM,
         "line\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrivateDisplay x;
        ASSERT_TRUE(x.Start()) << "Xvfb did not start";
        Display = "DISPLAY=" + x.name + " ";
        char tmpl[] = "/tmp/vjimegoneXXXXXX";
        const std::string dir = mkdtemp(tmpl), temp = dir + "/tmp";
        ASSERT_EQ(mkdir(temp.c_str(), 0700), 0);
        ASSERT_EQ(std::system((": > '" + dir + "/VJW.INI' && : > '" + dir + "/VJWKEY.INI' && printf 'line\\r\\n' > '" +
                               dir + "/memo.txt'").c_str()),
                  0);
        pid_t server = StartInputMethodServer(x, dir);
        ASSERT_GT(server, 0) << "uim-xim did not start";
        std::string program = std::string(VJ_BIN_DIR) + "/vjw";
        std::string profile = "-P" + dir + "/VJW.INI", keys = "-K" + dir + "/VJWKEY.INI", file = dir + "/memo.txt";
        pid_t pid = fork();
        if (pid == 0) {
            setenv("VJ_BACKEND", "x11", 1);
            setenv("DISPLAY", x.name.c_str(), 1);
            setenv("XMODIFIERS", "@im=uim", 1);
            setenv("TMPDIR", temp.c_str(), 1);
            execl(program.c_str(), program.c_str(), profile.c_str(), keys.c_str(), file.c_str(), nullptr);
            _exit(127);
        }
        ASSERT_GT(pid, 0);
        auto endServer = [&] {
            kill(server, SIGTERM);
            waitpid(server, nullptr, 0);
            server = -1;
        };
        unsigned long frame = VisibleWindowOtherThan(0);
        const std::string id = std::to_string(frame);
        // Xlib connects a program to the method through a window of its
        // own, 1x1 at the corner, made by the program's connection (the
        // same high bits of its id as the frame's).
        auto connected = [&] {
            for (const auto& [window, line] : TopLevelWindows())
                if ((window >> 21) == (frame >> 21) && line.find(")  1x1+0+0 ") != std::string::npos) return true;
            return false;
        };
        // The server draws an open conversion in a window of its own on the
        // frame.
        auto converting = [&] {
            std::string tree = Shell(Display + "xwininfo -children -id " + id + " 2>/dev/null");
            return tree.find(" child") != std::string::npos && tree.find(" 0 children") == std::string::npos;
        };
        const bool started = frame && Within(30, [&] { return !SwapFilesIn(temp).empty(); });
        const bool ready = started && Within(30, connected);
        EXPECT_TRUE(ready) << "the editor did not start" << (started ? " with the method" : "") << "; windows:\n"
                           << Shell(Display + "xwininfo -root -children 2>&1");
        if (ready) {
            Shell(Display + "xdotool windowfocus --sync " + id + " 2>/dev/null");
            if (c.server == Server::Ended || c.server == Server::EndedAndBack || c.server == Server::DiesAnswering) {
                // Keys come at once, while the editor may not yet know; or
                // while the server takes them and answers nothing.
                if (c.server == Server::DiesAnswering) kill(server, SIGSTOP);
                else endServer();
                Shell(Display + "xdotool " + c.typed + " 2>/dev/null");
                if (server > 0) {
                    kill(server, SIGKILL);
                    waitpid(server, nullptr, 0);
                    server = -1;
                }
                EXPECT_TRUE(Within(30, [&] { return !connected(); })) << "the editor did not let go of the method";
            } else {
                Shell(Display + "xdotool " + c.typed + " 2>/dev/null");
                EXPECT_TRUE(Within(30, converting)) << "no conversion open";
            }
            if (c.server == Server::EndedAndBack) {
                server = StartInputMethodServer(x, dir);
                EXPECT_GT(server, 0) << "uim-xim did not start again";
                EXPECT_TRUE(Within(30, connected)) << "the editor did not take the method again";
                Shell(Display + "xdotool key shift+space type --delay 50 kana 2>/dev/null");
                EXPECT_TRUE(Within(30, converting)) << "no conversion open after the server's return";
                Shell(Display + "xdotool key Return key shift+space 2>/dev/null");
                EXPECT_TRUE(Within(30, [&] { return !converting(); })) << "the conversion was not committed";
            }
        }
        int status = 0;
        bool ended = false;
        if (!c.end) {
            ended = CloseSavingWithEnter(pid, frame);
            EXPECT_TRUE(ended) << "the editor did not end when closed";
        } else {
            if (c.server == Server::KilledWithTheEditor) kill(server, SIGTERM);
            kill(pid, c.end);
            ended = EndsWithin(pid, 30, &status);
            EXPECT_TRUE(ended) << "the editor did not end";
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.end) << "status " << status;
            if (!ended) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
        }
        EXPECT_TRUE(SwapFilesIn(temp).empty()) << "the swap file is left";
        EXPECT_NE(ReadAll(dir + "/VJW.INI").find("[OpenDialog]"), std::string::npos) << "the settings were not written";
        EXPECT_EQ(ReadAll(dir + "/memo.txt"), c.saved);
        if (server > 0) endServer();
        if (std::system(("rm -rf '" + dir + "'").c_str()) != 0) {}
    }
}

// The input method's text while a person types 10 kana without committing
// them (uim-xim with Anthy), in horizontal and in vertical writing: it lies
// inside the document's client area (off the window status line), hides no
// pixel of the other lines' text, and shows whole: typed 10, it reaches
// twice as far along the writing as typed 5.  The pictures are the screen
// before and after the typing; the method's text is where they differ.
TEST(XvfbProgram, PreeditShowsWholeInsideTheClientAreaInBothWritings)
{
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    if (std::system("command -v xdotool >/dev/null 2>&1 && command -v Xvfb >/dev/null 2>&1 && command -v import "
                    ">/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool, Xvfb or import missing";
    ASSERT_EQ(std::system("command -v uim-xim >/dev/null 2>&1"), 0) << "uim-xim is not installed (make test installs it)";
    constexpr unsigned WHITE = 0xFFFFFF, BLUE = 0x0000FF;   // the text and the window status line
    struct Case {
        const char* name;
        const char* face;
        bool vertical;
    } cases[] = {{"horizontal", "ＭＳ 明朝", false}, {"vertical", "@ＭＳ 明朝", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrivateDisplay x;
        std::string dir;
        ASSERT_TRUE(PrepareDisplay(&x, &dir, "vjpreedit"));
        WriteAll(dir + "/VJWMODE.INI", std::string("[MODE1]\r\nFile=*.txt\r\nFontname=") + c.face + "\r\nFontsize=20\r\n");
        // Two lines of text, the caret sent to the empty third.
        WriteAll(dir + "/VJWKEY.INI", "[Key]\r\nCTRL\t\tEND\t= MoveFileBottom\r\n");
        WriteAll(dir + "/memo.txt", "あいうえおかきくけこさしすせそ\r\nあいうえおかきくけこさしすせそ\r\n");
        pid_t server = StartInputMethodServer(x, dir);
        ASSERT_GT(server, 0) << "uim-xim did not start";
        setenv("XMODIFIERS", "@im=uim", 1);
        pid_t pid = StartEditor(x, dir, "", {"-F" + dir + "/VJWMODE.INI", dir + "/memo.txt"});
        unsetenv("XMODIFIERS");
        ASSERT_GT(pid, 0);
        unsigned long frame = VisibleWindowOtherThan(0);
        EXPECT_NE(frame, 0ul) << "no frame window";
        // The status band: along the top of the text, or down its right edge.
        auto band = [&](const Picture& p) { return BoundsOf(p, BLUE, Box{0, 68, p.width, p.height - 40}); };
        auto banded = [&](const Picture& p) {
            Box b = band(p);
            int w = b.right - b.left, h = b.bottom - b.top;
            return w > 0 && h > 0 && (c.vertical ? h > 3 * w : w > 3 * h);
        };
        Picture before;
        for (int i = 0; i < 80 && frame && !banded(before); i++) {
            usleep(250000);
            before = Screenshot();
        }
        ASSERT_TRUE(banded(before)) << "no status band";
        const Box status = band(before);
        // The first two lines: the band is one line thick and a pixel apart
        // from the text, the lines follow it without spacing.  The method's
        // glyph boxes may reach two pixels over their row: the second line's
        // last three are left out.
        const int pitch = c.vertical ? status.right - status.left : status.bottom - status.top;
        const Box others = c.vertical ? Box{status.right - 3 * pitch + 2, status.top, status.left, status.bottom}
                                      : Box{status.left, status.bottom, status.right, status.top + 3 * pitch - 2};
        Shell(Display + "xdotool windowfocus --sync " + std::to_string(frame) + " 2>/dev/null; " + Display +
              "xdotool key --delay 100 ctrl+End 2>/dev/null");
        usleep(500000);
        before = Screenshot();
        // The text typed so far: the box of the pixels changed, and how many
        // of the other lines' text pixels it hid.
        // Looked for in the document window and its status band (the first
        // rows of it in horizontal writing): off the frame's clock.
        const Box window = c.vertical ? Box{0, status.top, status.right, status.bottom}
                                      : Box{status.left, status.top, status.right, status.bottom + 300};
        auto preedit = [&](const Picture& after, int* hidden) {
            Box b{after.width, after.height, 0, 0};
            *hidden = 0;
            for (int y = window.top; y < window.bottom; y++)
                for (int x = window.left; x < window.right; x++)
                    if (after.At(x, y) != before.At(x, y)) {
                        b = Box{std::min(b.left, x), std::min(b.top, y), std::max(b.right, x + 1), std::max(b.bottom, y + 1)};
                        *hidden += before.At(x, y) == WHITE && x >= others.left && x < others.right &&
                                   y >= others.top && y < others.bottom;
                    }
            return b;
        };
        auto reach = [&](const Box& b) { return c.vertical ? b.bottom - b.top : b.right - b.left; };
        // Typed until the picture holds still: the reach once it no longer grows.
        auto typed = [&](const char* romaji, Box* box, int* hidden) {
            Shell(Display + "xdotool type --delay 60 " + romaji + " 2>/dev/null");
            int last = -1;
            for (int i = 0; i < 40; i++) {
                usleep(250000);
                *box = preedit(Screenshot(), hidden);
                if (reach(*box) > 0 && reach(*box) == last) break;
                last = reach(*box);
            }
        };
        Shell(Display + "xdotool key shift+space 2>/dev/null");
        usleep(300000);
        Box five{}, ten{};
        int hidden5 = 0, hidden10 = 0;
        typed("aiueo", &five, &hidden5);
        typed("kakikukeko", &ten, &hidden10);
        ASSERT_GT(reach(five), 20) << "no conversion text shows";
        EXPECT_GT(reach(ten), reach(five) * 18 / 10) << "the conversion text is cut short";
        const Box ink = BoundsOf(before, WHITE, others);
        EXPECT_GT(ink.right - ink.left, 20) << "no text on the first lines";
        EXPECT_EQ(hidden10, 0) << "the conversion text hides the other lines' text";
        if (c.vertical) {
            EXPECT_LE(ten.right, others.left + 3) << "the conversion text covers the previous line";
            EXPECT_LE(ten.right, status.left) << "the conversion text covers the status band";
            EXPECT_GE(ten.top, status.top);
            EXPECT_LE(ten.bottom, status.bottom) << "the conversion text runs off the client area";
        } else {
            EXPECT_GE(ten.top, others.bottom - 3) << "the conversion text covers the previous line";
            EXPECT_GE(ten.top, status.bottom) << "the conversion text covers the status band";
            EXPECT_LE(ten.right, status.right) << "the conversion text runs off the client area";
        }
        Shell(Display + "xdotool key Escape Escape 2>/dev/null");
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        kill(server, SIGTERM);
        waitpid(server, nullptr, 0);
        if (std::system(("rm -rf '" + dir + "'").c_str()) != 0) {}
    }
}
