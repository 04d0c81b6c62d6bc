// The real program on a private X display (Xvfb), driven as a person or a
// program drives it: real Japanese text (the Debian reference manual in
// Shift-JIS, repeated to 16 and 64 MB) opened in `vjw`, then replace-all
// of a frequent word started from a macro (through vjwsend) and from the
// confirmation box (the repeat command, "全置換(&A)" pressed with xdotool),
// timed to the end of the run with its last repaint, and its undo; a macro
// that counts the word by repeated find-next.  Each against its peer in
// turn: iconv | sed | iconv on the same bytes, grep -c -F.  Skipped without
// Xvfb, xdotool or the real text.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "benchtext.h"
#include "xgrab.h"
#include "tests/shell/xvfbprogram.h"

namespace {

using benchtext::Now;
using benchtext::Paired;

std::string Dir, Runtime;
PrivateDisplay X;

std::string Send() { return "DISPLAY=" + X.name + " XDG_RUNTIME_DIR=" + Runtime + " " + VJ_BIN_DIR + "/vjwsend"; }

void WriteFile(const std::string& path, const std::string& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// The sources are compiled to Shift-JIS: their texts are the editor's
// bytes already, and sed's peer takes them in UTF-8.
std::string Utf8(const std::string& sjis)
{
    WriteFile(Dir + "/conv.in", sjis);
    Shell("iconv -f SHIFT_JIS -t UTF-8 '" + Dir + "/conv.in' > '" + Dir + "/conv.out'");
    return ReadAll(Dir + "/conv.out");
}

// The editor on the file, ready for requests; its process id, -1 when it
// did not come up.
struct Editor {
    pid_t pid = -1;
    unsigned long frame = 0;
};

// The settings each run starts from: the editor writes its own on the way
// out (the cursor's place in the file among them).
std::string Settings;

Editor Start(const std::string& file)
{
    WriteFile(Dir + "/VJW.INI", Settings);
    Editor e;
    e.pid = StartEditor(X, Dir, Runtime, {"-F" + Dir + "/VJWMODE.INI", file});
    e.frame = VisibleWindowOtherThan(0);
    for (int i = 0; i < 300 && e.frame; i++) {
        if (std::system((Send() + " IDM_WindowCascade >/dev/null 2>&1").c_str()) == 0) return e;
        usleep(100000);
    }
    std::fprintf(stderr, "xvfb: the editor did not come up on %s\n", file.c_str());
    kill(e.pid, SIGKILL);
    waitpid(e.pid, nullptr, 0);
    e.pid = -1;
    return e;
}

// Ended as the desktop ends it, without the save question.
void Stop(Editor& e)
{
    if (e.pid <= 0) return;
    EndEditor(e.pid);
    e.pid = -1;
}

// A request to the editor in a child of its own (it is answered when the
// command has ended, boxes included).
pid_t SendAsync(const std::string& request)
{
    pid_t pid = fork();
    if (pid == 0) {
        std::string command = Send() + " '" + request + "' >/dev/null 2>&1";
        execl("/bin/sh", "sh", "-c", command.c_str(), nullptr);
        _exit(127);
    }
    return pid;
}

bool Waited(pid_t pid, int seconds)
{
    int status = 0;
    for (int i = 0; i < seconds * 1000; i++) {
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        usleep(1000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return false;
}

// The first box other than the frame, polled often; 0 after the seconds.
unsigned long BoxWithin(unsigned long frame, int seconds)
{
    double end = Now() + seconds;
    do {
        std::string list = Shell(Display + "xwininfo -root -children 2>/dev/null");
        size_t at = 0;
        while ((at = list.find("\n     0x", at)) != std::string::npos) {
            at += 6;
            unsigned long id = std::strtoul(list.c_str() + at, nullptr, 16);
            size_t end = list.find('\n', at);
            std::string line = list.substr(at, end == std::string::npos ? std::string::npos : end - at);
            size_t size = line.find(")  ");
            int width = size == std::string::npos ? 0 : std::atoi(line.c_str() + size + 3);
            if (id && id != frame && width > 50) return id;
        }
        if (seconds) usleep(2000);
    } while (Now() < end);
    return 0;
}

// A macro run to its end: the request is taken at once and the macro runs
// on; its last statement writes the file that says it ended, with what
// it counted.  The seconds, -1 when it did not end within ten minutes.
double TimedMacro(const std::string& name, std::string* said)
{
    const std::string done = Dir + "/done.txt";
    unlink(done.c_str());
    double t0 = Now();
    if (std::system((Send() + " '$" + name + "' >/dev/null 2>&1").c_str()) != 0) return -1;
    while (Now() - t0 < 300) {
        std::string text = ReadAll(done);
        if (text.find('\n') != std::string::npos) {
            *said = text.substr(0, text.find_first_of("\r\n"));
            return Now() - t0;
        }
        usleep(1000);
    }
    return -1;
}

// The statement that ends a macro of the bench, writing a count.
std::string Done(const std::string& count)
{
    return "  open \"" + Dir + "/done.txt\" for output as #1\r\n  print #1, " + count + "\r\n  close 1\r\n";
}

std::map<std::string, std::string> Said;

std::map<std::string, Paired> Results;

std::string SedPeer(const std::string& file, const std::string& find, const std::string& with)
{
    return "iconv -f SHIFT_JIS -t UTF-8 '" + file + "' | sed 's/" + Utf8(find) + "/" + Utf8(with) + "/g' | iconv -f UTF-8 -t SHIFT_JIS > '" +
           Dir + "/sed.out'";
}

double ShellSeconds(const std::string& command)
{
    double t0 = Now();
    int rc = std::system(command.c_str());
    return rc == 0 ? Now() - t0 : -1;
}

// Replace-all from a macro, then its undo, on a freshly opened editor.
void MacroReplace(const std::string& name, const std::string& file, const std::string& find, const std::string& with,
                  int runs)
{
    WriteFile(Dir + "/rep.mac", "sub main\r\n  @ReplaceString2 \"" + find + "\", \"" + with + "\", 1\r\n" +
                                    Done("str$(@@ReplaceCount)") + "end sub\r\n");
    WriteFile(Dir + "/undo.mac", "sub main\r\n  @Undo\r\n" + Done("0") + "end sub\r\n");
    std::vector<double> undo;
    Results[name] = benchtext::RunPaired(
        runs,
        [&] {
            Editor e = Start(file);
            if (e.pid < 0) return -1.0;
            double s = TimedMacro("rep.mac", &Said[name]);
            std::string undone;
            double u = s > 0 ? TimedMacro("undo.mac", &undone) : -1;
            Stop(e);
            if (u > 0) undo.push_back(u);
            return s;
        },
        [&] { return ShellSeconds(SedPeer(file, find, with)); });
    Paired u;
    u.ours = undo.empty() ? -1 : benchtext::Median(undo);
    u.theirs = Results[name].ours;
    u.ratio = u.ours > 0 && u.theirs > 0 ? u.ours / u.theirs : -1;
    Results[name + " undo"] = u;
}

// Replace-all from the confirmation box: the repeat command with the last
// replacement of the settings, "全置換(&A)" pressed as a person does.
void DialogReplace(const std::string& name, const std::string& file, const std::string& find, const std::string& with,
                   int runs)
{
    Settings = "[Mode]\r\nMacroDir=" + Dir + "\r\n[SEARCH]\r\nLastRFind=" + find + ",\r\nLastRReplace=" + with + ",\r\n";
    Results[name] = benchtext::RunPaired(
        runs,
        [&] {
            Editor e = Start(file);
            if (e.pid < 0) return -1.0;
            pid_t request = SendAsync("IDM_ReplaceRepeat");
            unsigned long box = BoxWithin(e.frame, 60);
            double seconds = -1;
            if (box) {
                std::string id = std::to_string(box);
                Shell(Display + "xdotool windowfocus --sync " + id + " 2>/dev/null");
                double t0 = Now();
                Shell(Display + "xdotool key alt+a 2>/dev/null");
                // The confirmation gives way to the progress box, which goes
                // when the run has ended: no box twice running.
                for (int gone = 0; gone < 2 && Now() - t0 < 600;) {
                    gone = BoxWithin(e.frame, 0) ? 0 : gone + 1;
                    if (gone == 1) seconds = Now() - t0;
                }
            }
            Waited(request, 5);
            Stop(e);
            return seconds;
        },
        [&] { return ShellSeconds(SedPeer(file, find, with)); });
    Settings = "[Mode]\r\nMacroDir=" + Dir + "\r\n";
}

// A macro that counts the word by find-next from the top, against grep.
void MacroCount(const std::string& name, const std::string& file, const std::string& word, int runs)
{
    WriteFile(Dir + "/count.mac", std::string("sub main\r\n  dim n\r\n  @FindStringBottom \"" + word +
                                       "\"\r\n  do while @@SearchFound\r\n    n = n + 1\r\n    @FindStringBottom \"" +
                                       word + "\"\r\n  loop\r\n" + Done("str$(n)") + "end sub\r\n"));
    Results[name] = benchtext::RunPaired(
        runs,
        [&] {
            Editor e = Start(file);
            if (e.pid < 0) return -1.0;
            double s = TimedMacro("count.mac", &Said[name]);
            Stop(e);
            return s;
        },
        [&] { return ShellSeconds("LC_ALL=C grep -c -F '" + word + "' '" + file + "' > '" + Dir + "/grep.out'"); });
}

// The function list of a C file as a person asks for it (Alt+F1 in the
// document's window), timed from the key to the list box shown whole: the
// first picture of the new box that then stays the same for a tenth of a
// second.  Keys and pictures go through the bench's own connection, so
// that no tool's start is timed.  Against grep -n -E with the pattern of
// the same heads.
void OutlineList(const std::string& name, const std::string& file, int runs)
{
    WriteFile(Dir + "/VJWKEY.INI", "[Key]\r\nALT\t\tF1\t= ListFunction\r\n");
    Results[name] = benchtext::RunPaired(
        runs,
        [&] {
            Editor e = Start(file);
            if (e.pid < 0 || !xgrab::Open(X.name)) return -1.0;
            Shell(Display + "xdotool windowfocus --sync " + std::to_string(e.frame) + " 2>/dev/null");
            const std::vector<unsigned long> before = xgrab::Viewable();
            const double t0 = Now();
            xgrab::PressKey("Alt_L", "F1");
            unsigned long box = 0;
            while (!box && Now() - t0 < 120) {
                for (unsigned long w : xgrab::Viewable())
                    if (std::find(before.begin(), before.end(), w) == before.end()) box = w;
                if (!box) usleep(200);
            }
            double seconds = -1;
            if (box) {
                std::string shown = xgrab::Picture(box);
                double shownAt = Now();
                while (Now() - shownAt < 0.1 && Now() - t0 < 120) {
                    double at = Now();
                    std::string now = xgrab::Picture(box);
                    if (now != shown) {
                        shown = now;
                        shownAt = at;
                    }
                    usleep(200);
                }
                if (!shown.empty()) seconds = shownAt - t0;
                xgrab::PressKey("", "Escape");
            }
            xgrab::Close();
            Stop(e);
            return seconds;
        },
        [&] {
            return ShellSeconds("grep -n -E '" + std::string(benchtext::C_HEAD_PATTERN) + "' '" + file + "' > '" + Dir +
                                "/grep.out'");
        });
    std::string found = Shell("wc -l < '" + Dir + "/grep.out'");
    Said[name] = found.substr(0, found.find('\n')) + " heads";
    WriteFile(Dir + "/VJWKEY.INI", "");
}

// Text of mb megabytes from the pieces, one sample file.
std::string Sample(const std::string& name, const std::string& piece, int mb)
{
    std::string path = Dir + "/" + name;
    std::string text;
    size_t size = size_t(mb) << 20;
    text.reserve(size + piece.size());
    while (text.size() < size) text += piece;
    WriteFile(path, text);
    return path;
}

}  // namespace

// Arguments: the sizes in MB to run (default 16 and 64); "count" runs the
// find-next count alone.
int main(int argc, char** argv)
{
    setenv("LC_ALL", "C", 1);
    if (std::system("command -v xdotool >/dev/null 2>&1 && command -v Xvfb >/dev/null 2>&1 && command -v xwininfo "
                    ">/dev/null 2>&1") != 0) {
        std::printf("xvfb: Xvfb, xwininfo or xdotool missing: skipped\n");
        return 0;
    }
    const std::string& real = benchtext::RealText();
    if (real.empty()) {
        std::printf("xvfb: no real text (install debian-reference-ja): skipped\n");
        return 0;
    }
    char tmpl[] = "/tmp/vjxvfbbenchXXXXXX";
    if (!X.Start() || !mkdtemp(tmpl)) {
        std::printf("xvfb: the display did not start\n");
        return 1;
    }
    Dir = tmpl;
    Display = "DISPLAY=" + X.name + " ";
    Runtime = Dir + "/run";
    mkdir(Runtime.c_str(), 0700);
    Settings = "[Mode]\r\nMacroDir=" + Dir + "\r\n";
    WriteFile(Dir + "/VJWKEY.INI", "");
    WriteFile(Dir + "/VJWMODE.INI", "[MODE1]\r\nFile=*.c\r\nLanguage=1\r\n");
    std::vector<int> sizes;
    bool countOnly = false, outlineOnly = false;
    for (int i = 1; i < argc; i++) {
        if (std::string(argv[i]) == "count") countOnly = true;
        else if (std::string(argv[i]) == "outline") outlineOnly = true;
        else sizes.push_back(std::atoi(argv[i]));
    }
    if (sizes.empty()) sizes = {16, 64};
    if (!countOnly) {
        // One function: what the key, the dialog and the pictures cost
        // whatever the size.
        const std::string c = Dir + "/one.c";
        WriteFile(c, benchtext::CSource(1));
        OutlineList("function list/one function", c, 3);
        unlink(c.c_str());
    }
    for (int mb : sizes) {
        const std::string m = std::to_string(mb) + "MB";
        const int runs = mb == 16 ? 3 : 1;
        if (!countOnly) {
            const std::string c = Dir + "/functions" + m + ".c";
            WriteFile(c, benchtext::CSource(size_t(mb) << 20));
            OutlineList("function list/" + m, c, runs);
            unlink(c.c_str());
        }
        if (outlineOnly) continue;
        const std::string file = Sample("sjis" + m + ".TXT", real, mb);
        MacroCount("find-next count/" + m, file, "の", runs);
        if (countOnly) continue;
        MacroReplace("macro, longer/" + m, file, "の", "ノノ", runs);
        if (mb == 16) {
            MacroReplace("macro, same length/" + m, file, "の", "ノ", runs);
            MacroReplace("macro, shorter/" + m, file, "ファイル", "ﾌｧｲﾙ", runs);
        }
        DialogReplace("dialog, longer/" + m, file, "の", "ノノ", runs);
    }
    std::printf("%-28s %10s %10s %8s %10s\n", "real vjw on Xvfb", "ours", "peer", "ratio", "counted");
    for (auto& [name, r] : Results)
        std::printf("%-28s %10s %10s %8.2f %10s\n", name.c_str(), benchtext::Seconds(r.ours).c_str(),
                    benchtext::Seconds(r.theirs).c_str(), r.ratio, Said[name].c_str());
    for (auto& [name, r] : Results) {
        std::string what;
        double aim = 0;
        if (name.find(" undo") != std::string::npos) {
            what = "vjw on X: undo of replace-all " + name.substr(0, name.size() - 5) + " / the replace";
            aim = 1.0;
        } else if (name.rfind("function list", 0) == 0) {
            what = "vjw on X: function list of C " + name.substr(name.find('/') + 1) + " / grep -n -E";
            // The aim is for large files: below them the key and the box
            // (the one-function row) weigh more than the scan.
            aim = name.find("/16MB") != std::string::npos || name.find("/64MB") != std::string::npos ? 3.0 : 0;
        } else if (name.rfind("find-next", 0) == 0) {
            what = "vjw on X: macro find-next count " + name.substr(name.find('/') + 1) + " / grep -c -F";
            aim = 3.0;
        } else {
            what = "vjw on X: replace-all " + name + " / iconv|sed|iconv";
            aim = 2.0;
        }
        benchtext::TableTimes("xvfb", what, r.ours, r.theirs, r.ratio, aim);
    }
    X.Stop();
    return std::system(("rm -rf '" + Dir + "'").c_str()) == 0 ? 0 : 1;
}
