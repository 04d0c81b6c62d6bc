// What the tests of the real program on the X display share: a shell
// command's output, a private X server, waiting for a window a person would
// see, a file's bytes, text through iconv, screenshots and the pixels in a
// part of them, and waiting for the program to end.
#pragma once

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

inline std::string Shell(const std::string& command)
{
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[256];
        while (fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    return out;
}

// A private X server for this test or benchmark (Xvfb, numbered by the
// server itself), so that no other test's windows or a busy shared server
// are in the way.
struct PrivateDisplay {
    pid_t server = -1;
    std::string name;                    // ":n"
    const char* screen = "1024x768x24";  // the server's screen
    bool quiet = false;                  // the server's output to /dev/null
    // Another server started at the same moment can take the number this
    // one reported: a display that takes no client is started again.
    bool Start()
    {
        // One server starting at a time on the machine: two started together
        // can end up sharing a display number, and one test's end then kills
        // the other's server.  Once it answers, its number is its own, so the
        // lock is held only while it starts: tests waiting on it would spend
        // their time limit waiting.
        // Not inherited: a server or editor started meanwhile must not keep
        // the machine's other tests waiting for as long as it lives.
        int lock = open("/tmp/vj-private-xvfb.lock", O_CREAT | O_RDWR | O_CLOEXEC, 0666);
        if (lock >= 0) flock(lock, LOCK_EX);
        bool up = false;
        // A loaded machine now and then fails a start ("cannot write display
        // number"): a few more tries, a little apart.
        for (int attempt = 0; attempt < 8 && !up; attempt++) {
            up = StartOnce() && Answers();
            if (!up) {
                Stop();
                usleep(500000);
            }
        }
        if (lock >= 0) close(lock);
        return up;
    }
    bool Answers()
    {
        for (int i = 0; i < 20; i++) {
            if (std::system(("DISPLAY=" + name + " xwininfo -root >/dev/null 2>&1").c_str()) == 0) return true;
            usleep(100000);
        }
        return false;
    }
    void Stop()
    {
        if (server > 0) {
            kill(server, SIGTERM);
            waitpid(server, nullptr, 0);
        }
        server = -1;
    }
    bool StartOnce()
    {
        int fds[2];
        if (pipe(fds) != 0) return false;
        server = fork();
        if (server < 0) return false;
        if (server == 0) {
            close(fds[0]);
            int null = quiet ? open("/dev/null", O_RDWR) : -1;
            if (null >= 0) {
                dup2(null, 1);
                dup2(null, 2);
            }
            std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp", nullptr);
            _exit(127);
        }
        close(fds[1]);
        char buf[16] = "";
        ssize_t n = read(fds[0], buf, sizeof buf - 1);
        close(fds[0]);
        if (n <= 0) return false;
        buf[n] = 0;
        name = ":" + std::to_string(std::atoi(buf));
        return true;
    }
    ~PrivateDisplay()
    {
        Stop();
    }
};

inline std::string Display;   // "DISPLAY=:n " before every X command of the test

// The top-level windows as xwininfo lists them: each one's id and its line
// ("0x2000f5 "name": ()  768x576+0+0  +0+0").
inline std::vector<std::pair<unsigned long, std::string>> TopLevelWindows()
{
    std::vector<std::pair<unsigned long, std::string>> out;
    std::string list = Shell(Display + "xwininfo -root -children 2>/dev/null");
    size_t at = 0;
    while ((at = list.find("\n     0x", at)) != std::string::npos) {
        at += 6;
        size_t end = list.find('\n', at);
        std::string line = list.substr(at, end == std::string::npos ? std::string::npos : end - at);
        out.emplace_back(std::strtoul(line.c_str(), nullptr, 16), line);
    }
    return out;
}

struct NamedWindow {
    unsigned long id;
    std::string name;   // UTF-8, as the X server holds it
};

// The top-level windows with a name.
inline std::vector<NamedWindow> NamedWindows()
{
    std::vector<NamedWindow> out;
    for (const auto& [id, line] : TopLevelWindows()) {
        size_t open = line.find(" \""), close = line.rfind("\": (");
        if (open == std::string::npos || close == std::string::npos || close <= open) continue;
        out.push_back({id, line.substr(open + 2, close - open - 2)});
    }
    return out;
}

// A window whose name holds the text, within the seconds given (a loaded
// machine is slow); 0 when none shows.
inline unsigned long WaitWindow(const std::string& part, int seconds = 60)
{
    for (int i = 0; i <= seconds * 10; i++) {
        for (const NamedWindow& w : NamedWindows())
            if (w.name.find(part) != std::string::npos) return w.id;
        usleep(100000);
    }
    return 0;
}

// The first visible top-level window other than the given one that a person
// would see, as xdotool finds it; 0 when none shows within 30 seconds (a
// busy machine starts the program slowly).
inline unsigned long VisibleWindowOtherThan(unsigned long other)
{
    for (int i = 0; i < 300; i++) {
        for (const auto& [id, line] : TopLevelWindows()) {
            size_t size = line.find(")  ");
            int width = size == std::string::npos ? 0 : std::atoi(line.c_str() + size + 3);
            // The layer keeps a 1x1 window of its own (the clipboard's); a
            // window a person sees is larger.
            if (id && id != other && width > 50) return id;
        }
        usleep(100000);
    }
    return 0;
}

// Whether the file now holds exactly the bytes.
inline bool WriteAll(const std::string& path, const std::string& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

inline std::string ReadAll(const std::string& path)
{
    std::string out;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
        std::fclose(f);
    }
    return out;
}

// A screenshot of the whole screen.
struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    unsigned At(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= width || y >= height) return 0;
        const unsigned char* p = &rgb[(size_t(y) * width + x) * 3];
        return unsigned(p[0]) << 16 | unsigned(p[1]) << 8 | p[2];
    }
};

inline Picture Screenshot()
{
    Picture p;
    char tmpl[] = "/tmp/vjscreenXXXXXX";
    int fd = mkstemp(tmpl);
    if (fd < 0) return p;
    close(fd);
    Shell(Display + "import -window root -depth 8 'ppm:" + tmpl + "' 2>/dev/null");
    std::string data = ReadAll(tmpl);
    unlink(tmpl);
    // P6, width, height, 255, one blank, the pixels.
    int w = 0, h = 0, max = 0, used = 0;
    if (std::sscanf(data.c_str(), "P6 %d %d %d%n", &w, &h, &max, &used) != 3 || max != 255) return p;
    used++;
    if (data.size() < size_t(used) + size_t(w) * h * 3) return p;
    p.width = w;
    p.height = h;
    p.rgb.assign(data.begin() + used, data.begin() + used + size_t(w) * h * 3);
    return p;
}

// A part of the screen.
struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;   // right and bottom exclusive
    bool Empty() const { return right <= left || bottom <= top; }
};

// The bounds of the pixels of one colour inside a box (empty when none).
inline Box BoundsOf(const Picture& p, unsigned colour, Box in)
{
    Box b{in.right, in.bottom, in.left, in.top};
    for (int y = in.top; y < in.bottom; y++)
        for (int x = in.left; x < in.right; x++)
            if (p.At(x, y) == colour) {
                b.left = std::min(b.left, x);
                b.top = std::min(b.top, y);
                b.right = std::max(b.right, x + 1);
                b.bottom = std::max(b.bottom, y + 1);
            }
    return b;
}

// How many pixels of one colour a box holds.
inline int Count(const Picture& p, unsigned colour, Box in)
{
    int n = 0;
    for (int y = in.top; y < in.bottom; y++)
        for (int x = in.left; x < in.right; x++) n += p.At(x, y) == colour;
    return n;
}

// How many pixels of a box differ between two screenshots.
inline int Differing(const Picture& a, const Picture& b, Box in)
{
    int n = 0;
    for (int y = in.top; y < in.bottom; y++)
        for (int x = in.left; x < in.right; x++) n += a.At(x, y) != b.At(x, y);
    return n;
}

// A screenshot once the condition holds on it (the last one tried).
inline Picture ScreenUntil(const std::function<bool(const Picture&)>& holds, int seconds = 20)
{
    Picture p;
    for (int i = 0; i < seconds * 4; i++) {
        p = Screenshot();
        if (holds(p)) break;
        usleep(250000);
    }
    return p;
}

// Polls a file until it holds what is wanted; its last bytes.
inline std::string WaitFile(const std::string& path, const std::string& wanted, int seconds = 30)
{
    std::string now;
    for (int i = 0; i < seconds * 10 && (now = ReadAll(path)) != wanted; i++) usleep(100000);
    return now;
}

// Text from one encoding to another through iconv (Shift-JIS and the X
// server's UTF-8).
inline std::string Convert(const std::string& text, const char* from, const char* to)
{
    char tmpl[] = "/tmp/vjconvXXXXXX";
    int fd = mkstemp(tmpl);
    if (fd < 0) return "";
    if (write(fd, text.data(), text.size()) != ssize_t(text.size())) {}
    close(fd);
    std::string out = Shell(std::string("iconv -f ") + from + " -t " + to + " '" + tmpl + "'");
    unlink(tmpl);
    return out;
}

// Whether the process ends within the given seconds (its status then in
// *status).
inline bool EndsWithin(pid_t pid, int seconds, int* status)
{
    for (int i = 0; i < seconds * 10; i++) {
        usleep(100000);
        if (waitpid(pid, status, WNOHANG) == pid) return true;
    }
    return false;
}

// The editor started on the private display with the test's INI files
// (and, unless empty, its own runtime directory for the remote socket),
// with the environment's further variables ("NAME=value") given.
inline pid_t StartEditor(const PrivateDisplay& x, const std::string& dir, const std::string& runtime,
                         std::vector<std::string> arguments, std::vector<std::string> environment = {})
{
    const std::string program = std::string(VJ_BIN_DIR) + "/vjw";
    arguments.insert(arguments.begin(), {program, "-P" + dir + "/VJW.INI", "-K" + dir + "/VJWKEY.INI"});
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        setenv("VJ_BACKEND", "x11", 1);
        setenv("DISPLAY", x.name.c_str(), 1);
        if (!runtime.empty()) setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        for (std::string& e : environment) putenv(e.data());
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    return pid;
}

// Keys (xdotool's names: "ctrl+End Return") pressed in the window once it
// has the focus, the milliseconds given apart.
inline void KeysTo(unsigned long window, const std::string& keys, int delay = 12)
{
    Shell(Display + "xdotool windowfocus --sync " + std::to_string(window) + " 2>/dev/null; " + Display +
          "xdotool key --delay " + std::to_string(delay) + " " + keys + " 2>/dev/null");
}

// Text typed into the window once it has the focus.
inline void TypeTo(unsigned long window, const std::string& text, int delay)
{
    Shell(Display + "xdotool windowfocus --sync " + std::to_string(window) + " 2>/dev/null; " + Display +
          "xdotool type --delay " + std::to_string(delay) + " '" + text + "' 2>/dev/null");
}

// Ends the editor as the desktop does (SIGTERM), killed when it has not
// ended within 20 seconds (then false).
inline bool EndEditor(pid_t pid)
{
    kill(pid, SIGTERM);
    int status = 0;
    if (EndsWithin(pid, 20, &status)) return true;
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return false;
}

// Closes the editor as a person does (Alt+F4, nothing to save); false when
// it did not end and had to be stopped.
inline bool CloseEditor(unsigned long frame, pid_t pid)
{
    KeysTo(frame, "alt+F4");
    int status = 0;
    if (EndsWithin(pid, 20, &status)) return true;
    kill(pid, SIGTERM);
    waitpid(pid, &status, 0);
    return false;
}

// A private display and a fresh folder with empty INI files; false (the
// test skipped) without the X tools.
inline bool PrepareDisplay(PrivateDisplay* x, std::string* dir, const char* prefix)
{
    if (!std::getenv("DISPLAY") ||
        std::system("command -v xdotool >/dev/null 2>&1 && command -v Xvfb >/dev/null 2>&1") != 0)
        return false;
    if (!x->Start()) return false;
    Display = "DISPLAY=" + x->name + " ";
    std::string tmpl = std::string("/tmp/") + prefix + "XXXXXX";
    *dir = mkdtemp(tmpl.data());
    return std::system((": > '" + *dir + "/VJW.INI' && : > '" + *dir + "/VJWKEY.INI'").c_str()) == 0;
}
