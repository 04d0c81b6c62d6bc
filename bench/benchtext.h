// Shared by the benchmarks: the generated Japanese text (deterministic from
// its seed), the resident memory of this process, a child process measured
// from outside, medians of paired runs, and the rows of the summary table
// that `make bench` prints at the end.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "common/wjis.h"

namespace benchtext {

inline constexpr uint32_t SEED = 20261221;

// Internal Shift-JIS text: kanji of JIS level 1, hiragana, katakana,
// punctuation, half-width kana (not for JIS, which has none) and ASCII, in
// lines of 0 to 200 characters with CR LF.
inline std::string Generate(size_t size, bool halfKana) {
    std::mt19937 rng(SEED);
    std::string s;
    s.reserve(size + 512);
    auto put = [&](uint8_t h, uint8_t l) {
        uint16_t c = JisToSjis(h, l);
        s += char(c >> 8);
        s += char(c);
    };
    while (s.size() < size) {
        int len = int(rng() % 201);
        for (int i = 0; i < len; ++i) {
            uint32_t r = rng();
            switch (r % 10) {
            case 0: case 1: case 2: put(uint8_t(0x30 + (r >> 8) % 0x1F), uint8_t(0x21 + (r >> 16) % 94)); break;
            case 3: case 4: put(0x24, uint8_t(0x21 + (r >> 8) % 0x53)); break;
            case 5: put(0x25, uint8_t(0x21 + (r >> 8) % 0x56)); break;
            case 6: put(0x21, uint8_t(0x21 + (r >> 8) % 0x0B)); break;
            case 7:
                if (halfKana) { s += char(0xA1 + (r >> 8) % 0x3F); break; }
                [[fallthrough]];
            default: s += char(0x20 + (r >> 8) % 0x5F); break;
            }
        }
        s += "\r\n";
    }
    return s;
}

// Real text: the Japanese edition of the Debian reference manual, kept
// to the characters all three codes hold (JIS X 0208 and ASCII) and turned
// into Shift-JIS by the iconv program.  Empty when the package is missing.
inline constexpr char REAL_SOURCE[] = "/usr/share/debian-reference/debian-reference.ja.txt.gz";

inline const std::string& RealText() {
    static std::string text;
    static bool tried = false;
    if (tried) return text;
    tried = true;
    if (access(REAL_SOURCE, R_OK) != 0) return text;
    std::string cmd = std::string("zcat '") + REAL_SOURCE +
                      "' | iconv -c -f UTF-8 -t ISO-2022-JP | iconv -f ISO-2022-JP -t SHIFT_JIS";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return text;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
    if (pclose(p) != 0) text.clear();
    return text;
}

// C source with its comments and strings in the real text's Japanese:
// file heads of #include and #define lines, then static functions of some
// 20 KB each (a head in column 0, a body indented by four blanks that
// prints the text's lines), prototypes and tables between them.  The
// function heads are the lines C_HEAD_PATTERN (grep -E) finds.  Empty when
// there is no real text.
inline constexpr char C_HEAD_PATTERN[] = "^static [a-z_]+ [a-z_0-9]+\\([^;]*$";

inline std::string CSource(size_t size) {
    const std::string& real = RealText();
    std::string s;
    if (real.empty()) return s;
    s.reserve(size + 65536);
    size_t at = 0;
    // The next line of the real text, made safe inside a comment or a
    // string literal.
    auto line = [&] {
        std::string out;
        for (int tries = 0; out.empty() && tries < 64; tries++) {
            if (at >= real.size()) at = 0;
            size_t end = real.find('\n', at);
            if (end == std::string::npos) end = real.size();
            for (size_t i = at; i < end && out.size() < 120; i++) {
                char c = real[i];
                if ((uint8_t(c) >= 0x81 && uint8_t(c) <= 0x9F) || (uint8_t(c) >= 0xE0 && uint8_t(c) <= 0xFC)) {
                    if (i + 1 < end) { out += c; out += real[++i]; }
                } else if (c == '"' || c == '\\' || c == '\t' || c == '\r') {
                    out += ' ';
                } else if ((c == '/' || c == '*') && !out.empty() && (out.back() == '*' || out.back() == '/')) {
                    out += ' ';
                    out += c;
                } else {
                    out += c;
                }
            }
            at = end + 1;
            while (!out.empty() && out.back() == ' ') out.pop_back();
        }
        return out;
    };
    static const char* const Types[] = {"int", "void", "long", "char", "size_t"};
    for (unsigned n = 0; s.size() < size; n++) {
        if (n % 16 == 0) {
            s += "/* " + line() + " */\n#include <stdio.h>\n#include <string.h>\n";
            s += "#define TABLE_" + std::to_string(n) + " " + std::to_string(n * 7 + 3) + "\n\n";
        }
        const std::string name = "show_text_" + std::to_string(n);
        const char* type = Types[n % 5];
        s += "static " + std::string(type) + " " + name + "(const char *text, int count);\n";
        s += "static const char *const message_" + std::to_string(n) + " = \"" + line() + "\";\n\n";
        s += "/* " + line() + " */\n";
        s += "static " + std::string(type) + " " + name + "(const char *text, int count)\n{\n";
        s += "    int shown = 0;\n";
        const size_t end = s.size() + 20000;
        for (unsigned k = 0; s.size() < end; k++) {
            switch (k % 6) {
            case 0: s += "    /* " + line() + " */\n"; break;
            case 1: s += "    if (count > " + std::to_string(k) + ") {\n"; break;
            case 2: s += "        printf(\"%s: " + line() + "\\n\", text);\n"; break;
            case 3: s += "        shown += (int)strlen(text);\n    }\n"; break;
            case 4: s += "    puts(\"" + line() + "\");\n"; break;
            default: s += "\n"; break;
            }
        }
        if (std::strcmp(type, "void") == 0) s += "    (void)shown;\n}\n\n";
        else s += "    return (" + std::string(type) + ")shown;\n}\n\n";
    }
    return s;
}

inline long ResidentKB() {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmRSS:", 6) == 0) kb = std::strtol(line + 6, nullptr, 10);
    std::fclose(f);
    return kb;
}

// One finished child: wall seconds, user + system seconds, peak resident KB.
struct ProcessRun {
    double wall = -1, cpu = -1;
    long peakKB = -1;
};

// Runs argv with its output going to out (null: thrown away) and measures
// it from outside.  exitOk: the exit statuses taken for success.
inline ProcessRun RunProcess(const std::vector<std::string>& argv, const char* out = nullptr, int exitOk = 0) {
    ProcessRun r;
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    timespec t0, t1;
    clock_gettime(CLOCK_MONOTONIC, &t0);
    pid_t pid = fork();
    if (pid < 0) return r;
    if (pid == 0) {
        int fd = open(out ? out : "/dev/null", O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) dup2(fd, 1);
        int in = open("/dev/null", O_RDONLY);
        if (in >= 0) dup2(in, 0);
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    rusage use{};
    if (wait4(pid, &status, 0, &use) != pid || !WIFEXITED(status) || WEXITSTATUS(status) > exitOk) return r;
    clock_gettime(CLOCK_MONOTONIC, &t1);
    r.wall = double(t1.tv_sec - t0.tv_sec) + double(t1.tv_nsec - t0.tv_nsec) / 1e9;
    r.cpu = double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) + double(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
    r.peakKB = use.ru_maxrss;
    return r;
}

// Monotonic time in seconds (<chrono> does not build with the Shift-JIS
// execution character set).
inline double Now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

inline double Median(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Ours against a peer on a shared, loaded machine: after one warm-up each,
// the two run in turn `pairs` times, so that a burst of load falls on both;
// the medians of each side's seconds and of the pairwise ratios.  A run
// answers its seconds, or a negative number when it failed (then all three
// are -1).
struct Paired {
    double ours = -1, theirs = -1, ratio = -1;
};

template <class Ours, class Theirs>
Paired RunPaired(int pairs, Ours&& ours, Theirs&& theirs) {
    Paired p;
    if (ours() < 0 || theirs() < 0) return p;
    std::vector<double> a, b, r;
    for (int i = 0; i < pairs; i++) {
        double x = ours(), y = theirs();
        if (x < 0 || y <= 0) return p;
        a.push_back(x);
        b.push_back(y);
        r.push_back(x / y);
    }
    p.ours = Median(a);
    p.theirs = Median(b);
    p.ratio = Median(r);
    return p;
}

// The median seconds of `runs` runs of f after one warm-up; -1 when one fails.
template <class F>
double MedianSeconds(int runs, F&& f) {
    if (f() < 0) return -1;
    std::vector<double> v;
    for (int i = 0; i < runs; i++) {
        double s = f();
        if (s < 0) return -1;
        v.push_back(s);
    }
    return Median(v);
}

// A child process's wall seconds as a run for the helpers above.
inline double ProcessSeconds(const std::vector<std::string>& argv, int exitOk = 0) {
    return RunProcess(argv, nullptr, exitOk).wall;
}

inline std::string Seconds(double s) {
    char text[32];
    if (s < 0) std::snprintf(text, sizeof text, "failed");
    else if (s >= 1) std::snprintf(text, sizeof text, "%.2f s", s);
    else if (s >= 1e-3) std::snprintf(text, sizeof text, "%.2f ms", s * 1e3);
    else std::snprintf(text, sizeof text, "%.1f us", s * 1e6);
    return text;
}

// The aim as the table shows it, "<= 1.15" or "<= 2.0": the figure as it
// was given, with at least one decimal.
inline void AimText(double aim, char* out, size_t size) {
    char figure[16];
    std::snprintf(figure, sizeof figure, "%.3f", aim);
    size_t n = std::strlen(figure);
    while (n > 2 && figure[n - 1] == '0' && figure[n - 2] != '.') figure[--n] = 0;
    std::snprintf(out, size, "<= %s", figure);
}

// One row of the summary table: the area, what is measured as "A / B", the
// two values, their ratio and the aim (the ratio at most `aim`; no aim when
// aim <= 0).  Appended to the file that VJ_BENCH_TABLE names, one line of
// tab-separated fields; nothing when it is unset.
inline void TableRow(const char* area, const std::string& what, const std::string& a, const std::string& b,
                     double ratio, double aim) {
    const char* path = std::getenv("VJ_BENCH_TABLE");
    if (!path || !*path) return;
    FILE* f = std::fopen(path, "a");
    if (!f) return;
    char aimText[24] = "-", met[8] = "-";
    if (aim > 0) {
        AimText(aim, aimText, sizeof aimText);
        std::snprintf(met, sizeof met, "%s", ratio >= 0 && ratio <= aim ? "yes" : "NO");
    }
    std::fprintf(f, "%s\t%s\t%s\t%s\t%.2f\t%s\t%s\n", area, what.c_str(), a.c_str(), b.c_str(), ratio, aimText, met);
    std::fclose(f);
}

inline void TableTimes(const char* area, const std::string& what, double a, double b, double ratio, double aim) {
    TableRow(area, what, Seconds(a), Seconds(b), ratio, aim);
}

}  // namespace benchtext
