// The real program on the X display (run under xvfb-run): it starts with a
// Shift-JIS file, shows its frame, takes keys and ends when asked.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

static std::string Shell(const std::string& command)
{
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[256];
        while (fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    return out;
}

TEST(XvfbProgram, StartsWithSampleShowsFrameAndTakesKeys)
{
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool missing";
    char tmpl[] = "/tmp/vjxvfbXXXXXX";
    std::string dir = mkdtemp(tmpl);
    std::string sample = std::string(VJ_TEST_DATA) + "/../../resources/sample/sample.txt";
    ASSERT_EQ(std::system(("cp '" + sample + "' '" + dir + "/memo.txt' && : > '" + dir + "/VJW.INI'").c_str()), 0);
    std::string program = std::string(VJ_BIN_DIR) + "/vjw";
    std::string profile = "-P" + dir + "/VJW.INI", modes = "-F" + dir + "/", file = dir + "/memo.txt";
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        setenv("VJ_BACKEND", "x11", 1);
        execl(program.c_str(), program.c_str(), profile.c_str(), "-K", modes.c_str(), file.c_str(), nullptr);
        _exit(127);
    }
    std::string windows;
    for (int i = 0; i < 100 && windows.empty(); i++) {
        usleep(100000);
        windows = Shell("xdotool search --onlyvisible --name '' 2>/dev/null");
    }
    EXPECT_FALSE(windows.empty());
    Shell("xdotool type --delay 20 abc 2>/dev/null");
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0) << "the editor ended by itself";
    kill(pid, SIGTERM);
    waitpid(pid, &status, 0);
    if (std::system(("rm -rf '" + dir + "'").c_str()) != 0) {}
}
