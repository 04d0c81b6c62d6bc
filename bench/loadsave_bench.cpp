// Loading and saving generated Japanese text of 1, 16 and 64 MB in each of
// the three codes, and real Japanese text (a Debian manual's plain-text
// edition, repeated to 64 MB), beside the C library's iconv converting the
// same bytes between the same codes, run in turn.  Prints our time over
// iconv's, in the same process and then as whole processes: the iconv
// program converting the file against this program opening, detecting,
// loading (and storing) it through the text store.
#include <iconv.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <algorithm>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <cstdlib>
#include <vector>

#include "benchstore.h"
#include "benchtext.h"
#include "common/wjis.h"
#include "common/wstr.h"
#include "shell/services.h"
#include "textstore/document.h"
#include "textstore/kanjiconv.h"
#include "textstore/linereader.h"
#include "textstore/loader.h"
#include "textstore/msgbox.h"
#include "textstore/save.h"
#include "textstore/scratch.h"
#include "textstore/settings.h"
#include "textstore/swapfile.h"
#include "textstore/textpool.h"
#include "plat/headless.h"

namespace {

using benchtext::Generate;
using benchtext::ProcessRun;
using benchtext::ResidentKB;
using benchtext::RunProcess;
const int SIZES_MB[] = {1, 16, 64};
const int CODES[] = {KANJI_SJIS, KANJI_EUC, KANJI_JIS};
const char* CodeName(int code) { return code == KANJI_SJIS ? "sjis" : code == KANJI_EUC ? "euc" : "jis"; }
const char* IconvName(int code) {
    return code == KANJI_SJIS ? "CP932" : code == KANJI_EUC ? "EUC-JP" : "ISO-2022-JP-3";
}

std::string Encode(const std::string& text, int code) {
    if (code == KANJI_SJIS) return text;
    std::string out(text.size() * 5 + 8, '\0');
    auto* d = reinterpret_cast<uint8_t*>(out.data());
    auto* src = reinterpret_cast<const uint8_t*>(text.data());
    int n = code == KANJI_EUC ? SjisToEucText(d, src, int(text.size())) : SjisToJisText(d, src, int(text.size()));
    out.resize(size_t(n));
    return out;
}

using benchtext::RealText;
const int REAL_MB = 64;
// The whole-process load also at this size: a start-up cost shows there.
const int REAL_SMALL_MB = 16;

// The iconv names of the real text's codes (the manual holds no character
// on which Shift-JIS and Microsoft's code page differ in meaning).
const char* RealIconvName(int code) {
    return code == KANJI_SJIS ? "SHIFT_JIS" : code == KANJI_EUC ? "EUC-JP" : "ISO-2022-JP";
}

struct Sample {
    std::string internal;  // the text as the editor holds it
    std::string file;      // the same text in the file's code
};
std::map<std::pair<int, int>, Sample> Samples;

// Real text is kept under a negative size.
const Sample& GetSample(int code, int mb) {
    auto key = std::make_pair(code, mb);
    auto it = Samples.find(key);
    if (it != Samples.end()) return it->second;
    Sample s;
    if (mb < 0) {
        const std::string& one = RealText();
        size_t size = size_t(-mb) << 20;
        s.internal.reserve(size + one.size());
        while (!one.empty() && s.internal.size() < size) s.internal += one;
    } else {
        s.internal = Generate(size_t(mb) << 20, code != KANJI_JIS);
    }
    s.file = Encode(s.internal, code);
    return Samples[key] = std::move(s);
}

// The text store as the program sets it up, in a scratch directory.
std::string WorkDir;
bool StoreReady = false;

void StartStore() {
    if (StoreReady) return;
    char tmpl[] = "/tmp/vjbenchXXXXXX";
    WorkDir = mkdtemp(tmpl);
    std::snprintf(ProgramDirectory, sizeof ProgramDirectory, "%s", WorkDir.c_str());
    // Boxes of the benchmark are answered Yes with Enter.
    benchstore::Start(WorkDir.c_str());
    CommonSettings.Backupn = 0;
    StoreReady = true;
}

std::string SamplePath(int code, int mb) {
    return WorkDir + "/" + CodeName(code) + (mb < 0 ? "real" + std::to_string(-mb) : std::to_string(mb)) + ".TXT";
}

void WriteSample(int code, int mb) {
    const Sample& s = GetSample(code, mb);
    FILE* f = std::fopen(SamplePath(code, mb).c_str(), "wb");
    std::fwrite(s.file.data(), 1, s.file.size(), f);
    std::fclose(f);
}

Document* OpenSample(int code, int mb) {
    Document* doc = &DocumentTable[0];
    if (doc->FileHandle >= 0) _lclose(HFILE(doc->FileHandle));
    doc->FileHandle = -1;
    FreeDocumentBlocks(doc);
    doc->KanjiCode = uint8_t(code);
    if (!LoadDocument(SamplePath(code, mb).c_str(), doc)) return nullptr;
    return doc;
}

// Load: opening the file, detection, the reader, the conversion and the
// lines stored into the pool (and the swap file past its size).
double LoadOnce(int code, int mb) {
    double t0 = benchtext::Now();
    Document* doc = OpenSample(code, mb);
    if (!doc || !LoadUpToRow(doc, -1) || !doc->FullyLoaded) return -1;
    return benchtext::Now() - t0;
}

// Save: the writer's conversion into the temporary file beside the target,
// flushed to disk, and the renames of a save.
double SaveOnce(Document* doc) {
    double t0 = benchtext::Now();
    if (SaveDocumentCore(doc, nullptr) != SAVE_DONE) return -1;
    return benchtext::Now() - t0;
}

// The C library's iconv converting the bytes whole, into a reused buffer.
double IconvOnce(const char* to, const char* from, const std::string& bytes) {
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1)) return -1;
    static std::vector<char> out(1 << 16);
    double t0 = benchtext::Now();
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    bool ok = true;
    while (inLeft) {
        char* o = out.data();
        size_t oLeft = out.size();
        size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
        if (r == size_t(-1) && errno != E2BIG) {
            ok = false;
            break;
        }
    }
    double seconds = benchtext::Now() - t0;
    iconv_close(cd);
    return ok ? seconds : -1;
}

struct LoadSave {
    benchtext::Paired load, save;
};

// Loading against iconv into Shift-JIS, then saving against iconv from it,
// on the same bytes, in turn.
LoadSave Measure(int code, int mb, int pairs) {
    StartStore();
    WriteSample(code, mb);
    const Sample& s = GetSample(code, mb);
    const char* name = mb < 0 ? RealIconvName(code) : IconvName(code);
    const char* sjis = mb < 0 ? "SHIFT_JIS" : "CP932";
    LoadSave r;
    r.load = benchtext::RunPaired(pairs, [&] { return LoadOnce(code, mb); },
                                  [&] { return IconvOnce(sjis, name, s.file); });
    Document* doc = OpenSample(code, mb);
    if (doc && LoadUpToRow(doc, -1))
        r.save = benchtext::RunPaired(pairs, [&] { return SaveOnce(doc); },
                                      [&] { return IconvOnce(name, sjis, s.internal); });
    if (doc) FreeDocumentBlocks(doc);
    _unlink(SamplePath(code, mb).c_str());
    return r;
}

std::string Name(const char* what, int code, int mb) {
    return std::string(what) + "/" + CodeName(code) + "/" + (mb < 0 ? "real" + std::to_string(-mb) : std::to_string(mb)) + "MB";
}

using benchtext::Median;

// A against B in turn, after one warm-up each: the medians of the pairwise
// ratios of wall and CPU time, and both peaks.
void CompareProcesses(const char* what, const std::vector<std::string>& ours, const std::vector<std::string>& theirs) {
    const int PAIRS = 5;
    RunProcess(ours);
    RunProcess(theirs);
    std::vector<double> wall, cpu, oursWall, theirsWall;
    long oursPeak = 0, theirsPeak = 0;
    for (int i = 0; i < PAIRS; i++) {
        ProcessRun a = RunProcess(ours), b = RunProcess(theirs);
        if (a.wall < 0 || b.wall <= 0) {
            std::printf("%-24s a run failed\n", what);
            return;
        }
        wall.push_back(a.wall / b.wall);
        cpu.push_back(b.cpu > 0 ? a.cpu / b.cpu : -1);
        oursWall.push_back(a.wall);
        theirsWall.push_back(b.wall);
        oursPeak = std::max(oursPeak, a.peakKB);
        theirsPeak = std::max(theirsPeak, b.peakKB);
    }
    std::printf("%-24s %8.3f %8.3f %8.2f %8.2f %9ld %9ld\n", what, Median(oursWall), Median(theirsWall),
                Median(wall), Median(cpu), oursPeak, theirsPeak);
    benchtext::TableTimes("load/save", std::string("process ") + what + " / iconv", Median(oursWall),
                          Median(theirsWall), Median(wall), 1.0);
}

}  // namespace

// Run in a fresh process: loads one file whole and reports the resident
// memory before and after, so that the samples of the benchmark do not count.
int ResidentRun(const char* path, int code) {
    StartStore();
    long before = ResidentKB();
    Document* doc = &DocumentTable[0];
    doc->KanjiCode = uint8_t(code);
    if (!LoadDocument(path, doc) || !LoadUpToRow(doc, -1)) {
        std::printf("could not load %s\n", path);
        return 1;
    }
    long after = ResidentKB();
    struct stat st;
    stat(path, &st);
    std::printf("%-5s %4lld MB file open: %6ld KB resident (%+ld KB for the document; pool %u KB)\n",
                CodeName(code), (long long)(st.st_size >> 20), after, after - before,
                unsigned(CommonSettings.TextBuffer));
    // The aim: the pool plus a few (here 4) megabytes, whatever the size.
    const long allowed = long(CommonSettings.TextBuffer) + 4096;
    benchtext::TableRow("load/save", std::string("resident for 64 MB ") + CodeName(code) + " / pool + 4 MB",
                        std::to_string(after - before) + " KB", std::to_string(allowed) + " KB",
                        double(after - before) / double(allowed), 1.0);
    FreeDocumentBlocks(doc);
    CloseSwapFile();
    std::string cmd = "rm -rf '" + WorkDir + "'";
    return std::system(cmd.c_str()) == 0 ? 0 : 1;
}

// Run in a process of its own for the whole-process comparison: opens the
// file, detects its code and loads it whole; with a code and a target it
// then stores the text there in that code.  Exit status 0 on success.
int FileRun(const char* path, const char* code, const char* target) {
    StartStore();
    Document* doc = &DocumentTable[0];
    doc->KanjiCode = KANJI_AUTO;
    int ok = LoadDocument(path, doc) && LoadUpToRow(doc, -1) && doc->FullyLoaded;
    if (ok && target) {
        doc->KanjiCode = uint8_t(std::atoi(code));
        ok = SaveDocumentCore(doc, target) == SAVE_DONE;
    }
    CloseSwapFile();
    rmdir(WorkDir.c_str());
    return ok ? 0 : 1;
}

std::string SelfPath() {
    char self[PATH_MAX] = "";
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) self[n] = 0;
    return self;
}

// The whole-process comparison on the real text files in dir.
int ProcessComparison(const char* dir) {
    WorkDir = dir;
    const std::string self = SelfPath();
    std::printf("\nwhole processes on the real text (%d MB, loads also %d MB): this program opening, detecting\n"
                "and loading the file (store: loading the Shift-JIS file and saving it in the code, through a\n"
                "temporary file flushed to disk), against the iconv program converting the same file (store:\n"
                "into a file); medians of 5 runs each, taken in turn, and the peak memory of each\n",
                REAL_MB, REAL_SMALL_MB);
    std::printf("%-24s %8s %8s %8s %8s %9s %9s\n", "", "ours s", "iconv s", "wall", "cpu", "ours KB", "iconv KB");
    for (int code : CODES) {
        const std::string file = SamplePath(code, -REAL_SMALL_MB);
        CompareProcesses(Name("load", code, -REAL_SMALL_MB).c_str(), {self, "--load", file},
                         {"iconv", "-f", RealIconvName(code), "-t", "SHIFT_JIS", file});
    }
    const std::string sjis = SamplePath(KANJI_SJIS, -REAL_MB);
    const std::string out = WorkDir + "/STORED.TXT";
    for (int code : CODES) {
        const std::string file = SamplePath(code, -REAL_MB);
        CompareProcesses(Name("load", code, -REAL_MB).c_str(), {self, "--load", file},
                         {"iconv", "-f", RealIconvName(code), "-t", "SHIFT_JIS", file});
        CompareProcesses(Name("store", code, -REAL_MB).c_str(), {self, "--store", sjis, std::to_string(code), out},
                         {"iconv", "-f", "SHIFT_JIS", "-t", RealIconvName(code), "-o", out, sjis});
        _unlink(out.c_str());
    }
    return 0;
}

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--resident") == 0) return ResidentRun(argv[2], std::atoi(argv[3]));
    if (argc == 3 && std::strcmp(argv[1], "--load") == 0) return FileRun(argv[2], nullptr, nullptr);
    if (argc == 5 && std::strcmp(argv[1], "--store") == 0) return FileRun(argv[2], argv[3], argv[4]);
    if (argc == 3 && std::strcmp(argv[1], "--processes") == 0) return ProcessComparison(argv[2]);
    const bool real = !RealText().empty();
    if (!real) std::printf("no real text: install debian-reference-ja for it\n");
    std::vector<int> sizes(std::begin(SIZES_MB), std::end(SIZES_MB));
    if (real) sizes.push_back(-REAL_MB);
    std::printf("in-process load and save against iconv on the same bytes: medians of runs in turn\n");
    std::printf("%-6s %6s %10s %10s %7s %10s %10s %7s\n", "code", "size", "load", "iconv", "ratio", "save", "iconv",
                "ratio");
    for (int mb : sizes)
        for (int code : CODES) {
            LoadSave r = Measure(code, mb, mb == 1 ? 9 : 5);
            const std::string size = mb < 0 ? "real" + std::to_string(-mb) : std::to_string(mb) + "MB";
            std::printf("%-6s %6s %10s %10s %7.2f %10s %10s %7.2f\n", CodeName(code), size.c_str(),
                        benchtext::Seconds(r.load.ours).c_str(), benchtext::Seconds(r.load.theirs).c_str(),
                        r.load.ratio, benchtext::Seconds(r.save.ours).c_str(),
                        benchtext::Seconds(r.save.theirs).c_str(), r.save.ratio);
            std::fflush(stdout);
            if (mb == 16) continue;  // in the details only: the table keeps the smallest and the largest
            const std::string what = std::string(CodeName(code)) + " " + (mb < 0 ? "real 64 MB" : std::to_string(mb) + " MB");
            benchtext::TableTimes("load/save", "load " + what + " / iconv", r.load.ours, r.load.theirs, r.load.ratio, 1.0);
            benchtext::TableTimes("load/save", "save " + what + " / iconv", r.save.ours, r.save.theirs, r.save.ratio, 1.0);
        }
    std::fflush(stdout);
    const std::string self = SelfPath();
    if (real) {
        // The comparison runs in a fresh process of this program: a child
        // forked from this one would count the samples held here in its peak.
        StartStore();
        for (int code : CODES) {
            WriteSample(code, -REAL_MB);
            WriteSample(code, -REAL_SMALL_MB);
        }
        std::string cmd = "'" + self + "' --processes '" + WorkDir + "'";
        if (std::system(cmd.c_str()) != 0) std::printf("whole-process comparison failed\n");
        for (int code : CODES) {
            _unlink(SamplePath(code, -REAL_MB).c_str());
            _unlink(SamplePath(code, -REAL_SMALL_MB).c_str());
        }
    }
    std::printf("\nresident memory while the largest file is open, each in a fresh process\n");
    std::fflush(stdout);
    int largest = SIZES_MB[sizeof SIZES_MB / sizeof SIZES_MB[0] - 1];
    for (int code : CODES) {
        StartStore();
        WriteSample(code, largest);
        std::string cmd = "'" + self + "' --resident '" + SamplePath(code, largest) + "' " + std::to_string(code);
        if (std::system(cmd.c_str()) != 0) std::printf("resident run failed\n");
        _unlink(SamplePath(code, largest).c_str());
    }
    CloseSwapFile();
    std::string cmd = "rm -rf '" + WorkDir + "'";
    if (!WorkDir.empty() && std::system(cmd.c_str()) != 0) std::printf("could not remove %s\n", WorkDir.c_str());
    return 0;
}
