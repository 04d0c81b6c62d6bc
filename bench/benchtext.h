// Shared by the benchmarks: the generated Japanese text (deterministic from
// its seed), the resident memory of this process and a child process
// measured from outside.
#pragma once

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

}  // namespace benchtext
