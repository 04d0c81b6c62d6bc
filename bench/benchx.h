// The real program on a private X display, for the benchmarks that measure
// a macro where a person runs it: `vjw` (x11 backend, Xvfb) started with -M
// and timed from its start to its exit, and a running `vjw` sent a macro
// with `vjwsend`, timed from the send to the file the macro writes at its
// end.  Empty names (and failed runs, -1) where Xvfb is missing.  The X
// server is the tests' private one (tests/shell/xvfbprogram.h).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "benchtext.h"
#include "tests/shell/xvfbprogram.h"

namespace benchx {

inline double Now() { return benchtext::Now(); }

// A process of argv with the environment given added; its pid, or -1.
inline pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env)
{
    pid_t pid = fork();
    if (pid != 0) return pid;
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    int out = open("/dev/null", O_RDWR);
    if (out >= 0) {
        dup2(out, 0);
        dup2(out, 1);
        dup2(out, 2);
    }
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
}

// Whether the process ended within the seconds given (killed if not).
inline bool EndsWithin(pid_t pid, double seconds, int* status)
{
    const double until = Now() + seconds;
    while (Now() < until) {
        if (waitpid(pid, status, WNOHANG) == pid) return true;
        usleep(200);
    }
    kill(pid, SIGKILL);
    waitpid(pid, status, 0);
    return false;
}

struct Display {
    std::string dir;       // the editor's settings, runtime folder and the macros' results
    std::string bin;       // the program directory
    std::string name;      // ":n"; empty when there is no X server
    PrivateDisplay x;
    pid_t editor = -1;

    // A private Xvfb and a folder of empty settings; false without Xvfb.
    bool Start(const std::string& programDir)
    {
        bin = programDir;
        char tmpl[] = "/tmp/vjbenchxXXXXXX";
        if (!mkdtemp(tmpl)) return false;
        dir = tmpl;
        if (mkdir((dir + "/run").c_str(), 0700) != 0 || mkdir((dir + "/own").c_str(), 0700) != 0) return false;
        std::FILE* ini = std::fopen((dir + "/VJW.INI").c_str(), "wb");
        if (!ini) return false;
        std::fprintf(ini, "[Mode]\r\nMacroDir=%s\r\n", dir.c_str());
        std::fclose(ini);
        if (std::FILE* keys = std::fopen((dir + "/VJWKEY.INI").c_str(), "wb")) std::fclose(keys);
        if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) return false;
        x.screen = "1280x1024x24";
        x.quiet = true;
        if (!x.Start()) return false;
        name = x.name;
        return true;
    }

    std::vector<std::string> Environment() const
    {
        return {"VJ_BACKEND=x11", "DISPLAY=" + name, "XDG_RUNTIME_DIR=" + dir + "/run"};
    }

    // `vjw -M<macro>,main` from its start to its end (the macro ends the
    // editor); -1 when it did not end within 20 seconds or failed.  A
    // runtime folder apart from the running editor's, so that it meets no
    // other one.
    double RunToEnd(const std::string& macro) const
    {
        if (name.empty()) return -1;
        const double t0 = Now();
        pid_t pid = ::StartEditor(x, dir, dir + "/own", {"-Q", "-M" + macro + ",main"});
        int status = 0;
        if (pid < 0 || !EndsWithin(pid, 20, &status) || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
        return Now() - t0;
    }

    // The editor that takes the sent macros, with the files given open;
    // false when it does not answer within a minute.
    bool StartEditor(const std::vector<std::string>& files)
    {
        if (name.empty()) return false;
        std::vector<std::string> arguments{"-Q"};
        arguments.insert(arguments.end(), files.begin(), files.end());
        editor = ::StartEditor(x, dir, dir + "/run", arguments);
        for (int i = 0; i < 600; i++) {
            if (Send("IDM_WindowCascade")) return true;
            usleep(100000);
        }
        return false;
    }

    bool Send(const std::string& text) const
    {
        pid_t pid = Spawn({bin + "/vjwsend", text}, Environment());
        int status = 0;
        return pid > 0 && EndsWithin(pid, 30, &status) && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    // The macro sent to the running editor, from the send until the macro
    // has written the result file (its last act); -1 when that did not come
    // within a minute.
    double SendAndWait(const std::string& macro, const std::string& result) const
    {
        unlink(result.c_str());
        int watch = inotify_init1(IN_CLOEXEC);
        if (watch < 0) return -1;
        inotify_add_watch(watch, dir.c_str(), IN_CLOSE_WRITE);
        const double t0 = Now();
        double seconds = -1;
        if (Send("$" + macro + ",main")) {
            while (Now() - t0 < 60) {
                struct stat st{};
                if (stat(result.c_str(), &st) == 0 && st.st_size > 0) {
                    seconds = Now() - t0;
                    break;
                }
                // Each file closed in the folder wakes the look.
                char events[4096];
                pollfd p{watch, POLLIN, 0};
                if (poll(&p, 1, 100) > 0 && read(watch, events, sizeof events) < 0) break;
            }
        }
        close(watch);
        return seconds;
    }

    void Stop()
    {
        int status = 0;
        if (editor > 0) {
            kill(editor, SIGTERM);
            EndsWithin(editor, 10, &status);
            editor = -1;
        }
        x.Stop();
    }

    ~Display()
    {
        Stop();
        if (!dir.empty()) {
            std::string cmd = "rm -rf '" + dir + "'";
            if (std::system(cmd.c_str()) != 0) {}
        }
    }
};

// A macro's text that writes what its last print shows into the file given
// instead (then, when end is set, ends the editor): the same work, its
// answer where the benchmark can read it.
inline std::string WritingResult(const std::string& macro, const std::string& result, bool end)
{
    const std::string nl = macro.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    size_t at = macro.rfind(nl + "print ");
    if (at == std::string::npos) return "";
    size_t lineEnd = macro.find(nl, at + nl.size());
    std::string printed = macro.substr(at + nl.size() + 6, lineEnd - at - nl.size() - 6);
    return macro.substr(0, at) + nl + "open \"" + result + "\" for output as #1" + nl + "print #1, " + printed + nl +
           "close #1" + (end ? nl + "@FileVJEnd" : "") + macro.substr(lineEnd);
}

}  // namespace benchx
