// Programs that macros start with shell: arguments arrive verbatim without
// a shell in between, the DOS shell's form runs its line, the wait ends at
// the program's end and at "マクロ続行", and the editor's own end-of-task
// notification still fires.
#include <gtest/gtest.h>

#include <thread>

#include <unistd.h>

#include "plat/kernel.h"
#include "tests/macroengine/testhost.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Program() { return std::string(plat::ProgramDirectory()) + "vjmargs"; }

// The editor's own notification, as it registers it for external commands.
int editorHeard;
BOOL EditorNotify(WORD id, DWORD) {
    if (id == NFY_EXITTASK) editorHeard++;
    return FALSE;
}

std::string Quoted(const std::string& s) {
    std::string out;
    for (char c : s) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out;
}

TEST(MacroShell, ArgumentsArriveVerbatimAndTheWaitEndsAtExit) {
    testhost::OwnerWindow owner;
    fs::path dir = testhost::Scratch() / "shell";
    fs::create_directories(dir);
    fs::path out = dir / "args.txt";
    fs::remove(out);
    // Programs that earlier tests started and left are reaped first, so
    // that only this one's end is heard.
    for (int i = 0; i < 500 && plat::TasksRunning(); i++) {
        plat::PollTaskExits();
        usleep(10000);
    }
    editorHeard = 0;
    NotifyRegister(0, EditorNotify, NF_NORMAL);
    std::string line = Program() + " " + out.string() + " \"a b\" x;y p|q $(echo no) `id`";
    std::string source = "dim n\nsub main\nn = shell(\"" + Quoted(line) + "\", -1)\nprint str$(n > 32)\nend sub\n";
    EXPECT_EQ(testhost::RunSource(source), "-1\n");
    EXPECT_EQ(ReadAll(out), "a b\nx;y\np|q\n$(echo\nno)\n`id`\n");
    // The editor's notification heard of the end too, and still does.
    EXPECT_EQ(editorHeard, 1);
    NotifyUnRegister(0);
}

TEST(MacroShell, DosShellFormRunsItsLine) {
    testhost::OwnerWindow owner;
    fs::path out = testhost::Scratch() / "dos.txt";
    fs::remove(out);
    std::string source = "dim n\nsub main\nn = shell(\"COMMAND.COM /c echo one two > " + out.string() +
                         "\", -1)\nend sub\n";
    EXPECT_EQ(testhost::RunSource(source), "");
    EXPECT_EQ(ReadAll(out), "one two\n");
}

TEST(MacroShell, WaitEndsAtTheButtonAndShowWithoutWaitReturnsAtOnce) {
    testhost::OwnerWindow owner;
    fs::path dir = testhost::Scratch() / "shellwait";
    fs::create_directories(dir);
    fs::path out = dir / "args.txt", stop = dir / "stop";
    fs::remove(stop);
    bool clicked = false;
    bool frameWasDisabled = false;
    plat::HeadlessSetModalCallback([&] {
        for (const auto& w : plat::HeadlessListWindows()) {
            if (w.title == "ＶＪ" && w.visible && !clicked && fs::exists(out)) {
                frameWasDisabled = !IsWindowEnabled(owner.hwnd);
                PostMessage(w.hwnd, WM_COMMAND, IDOK, 0);
                clicked = true;
            }
        }
    });
    std::string line = Program() + " " + out.string() + " wait " + stop.string();
    EXPECT_EQ(testhost::RunSource("dim n\nsub main\nn = shell(\"" + line + "\", -1)\nprint \"on\"\nend sub\n"), "on\n");
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(frameWasDisabled);
    EXPECT_TRUE(IsWindowEnabled(owner.hwnd));
    std::ofstream(stop) << "";
    // Without waiting: the result at once; a program that is not there.
    fs::remove(out);
    EXPECT_EQ(testhost::RunSource("sub main\nprint str$(shell(\"" + Program() + " " + out.string() +
                                  "\", 1) > 32)\nprint str$(shell(\"/no/such/program\", -1))\nend sub\n"),
              "-1\n 2\n");
    for (int i = 0; i < 300 && !fs::exists(out); i++) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(fs::exists(out));
}

}  // namespace
