// Loading and saving generated Japanese text of 1, 16 and 64 MB in each of
// the three codes, beside the C library's iconv converting the same bytes
// between the same codes.  Prints, at the end, our time over iconv's.
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>
#include <vector>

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

constexpr uint32_t SEED = 20261221;
const int SIZES_MB[] = {1, 16, 64};
const int CODES[] = {KANJI_SJIS, KANJI_EUC, KANJI_JIS};
const char* CodeName(int code) { return code == KANJI_SJIS ? "sjis" : code == KANJI_EUC ? "euc" : "jis"; }
const char* IconvName(int code) {
    return code == KANJI_SJIS ? "CP932" : code == KANJI_EUC ? "EUC-JP" : "ISO-2022-JP-3";
}

// Internal Shift-JIS text: kanji of JIS level 1, hiragana, katakana,
// punctuation, half-width kana (not for JIS, which has none) and ASCII, in
// lines of 0 to 200 characters with CR LF.
std::string Generate(size_t size, bool halfKana) {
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

std::string Encode(const std::string& text, int code) {
    if (code == KANJI_SJIS) return text;
    std::string out(text.size() * 5 + 8, '\0');
    auto* d = reinterpret_cast<uint8_t*>(out.data());
    auto* src = reinterpret_cast<const uint8_t*>(text.data());
    int n = code == KANJI_EUC ? SjisToEucText(d, src, int(text.size())) : SjisToJisText(d, src, int(text.size()));
    out.resize(size_t(n));
    return out;
}

struct Sample {
    std::string internal;  // the text as the editor holds it
    std::string file;      // the same text in the file's code
};
std::map<std::pair<int, int>, Sample> Samples;

const Sample& GetSample(int code, int mb) {
    auto key = std::make_pair(code, mb);
    auto it = Samples.find(key);
    if (it != Samples.end()) return it->second;
    Sample s;
    s.internal = Generate(size_t(mb) << 20, code != KANJI_JIS);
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
    ResetCommonSettings();
    std::snprintf(CommonSettings.SwapDir, sizeof CommonSettings.SwapDir, "%s", WorkDir.c_str());
    CommonSettings.QueryOpenBinary = CommonSettings.QueryOpenNew = CommonSettings.FileUsedOtherApp = 0;
    CommonSettings.Backupn = 0;
    // Boxes of the benchmark are answered Yes with Enter.
    plat::HeadlessUse();
    plat::HeadlessSetModalCallback([] { plat::HeadlessKey(VK_RETURN); });
    AllocScratchBuffers();
    AllocSmallBuffers();
    AllocDocumentBuffers();
    AllocReadBuffers();
    InitTextPool(CommonSettings.TextBuffer);
    CreateSwapFile();
    StoreReady = true;
}

std::string SamplePath(int code, int mb) {
    return WorkDir + "/" + CodeName(code) + std::to_string(mb) + ".TXT";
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

long ResidentKB() {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmRSS:", 6) == 0) kb = std::strtol(line + 6, nullptr, 10);
    std::fclose(f);
    return kb;
}

// Load: opening the file, detection, the reader, the conversion and the
// lines stored into the pool (and the swap file past its size).
void Load(benchmark::State& state, int code, int mb) {
    StartStore();
    WriteSample(code, mb);
    for (auto _ : state) {
        Document* doc = OpenSample(code, mb);
        if (!doc || !LoadUpToRow(doc, -1) || !doc->FullyLoaded) state.SkipWithError("load failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(GetSample(code, mb).file.size()));
}

// Save: the writer's conversion into the temporary file beside the target,
// flushed to disk, and the renames of a save.
void Save(benchmark::State& state, int code, int mb) {
    StartStore();
    WriteSample(code, mb);
    Document* doc = OpenSample(code, mb);
    if (!doc || !LoadUpToRow(doc, -1)) {
        state.SkipWithError("load failed");
        return;
    }
    for (auto _ : state)
        if (SaveDocumentCore(doc, nullptr) != SAVE_DONE) state.SkipWithError("save failed");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(GetSample(code, mb).internal.size()));
    FreeDocumentBlocks(doc);
    _unlink(SamplePath(code, mb).c_str());
}

void Iconv(benchmark::State& state, const char* to, const char* from, const std::string& bytes) {
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1)) {
        state.SkipWithError("iconv_open");
        return;
    }
    std::vector<char> out(1 << 16);
    for (auto _ : state) {
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(bytes.data());
        size_t inLeft = bytes.size();
        while (inLeft) {
            char* o = out.data();
            size_t oLeft = out.size();
            size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
            if (r == size_t(-1) && errno != E2BIG) {
                state.SkipWithError("iconv: invalid input");
                break;
            }
            benchmark::DoNotOptimize(out.data());
        }
    }
    iconv_close(cd);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

// Collects the times so that the ratios can be printed after the run.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    std::map<std::string, double> Times;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (!r.error_occurred) {
                std::string name = r.benchmark_name();
                Times[name.substr(0, name.find("/iterations"))] = r.GetAdjustedRealTime();
            }
        ConsoleReporter::ReportRuns(runs);
    }
};

std::string Name(const char* what, int code, int mb) {
    return std::string(what) + "/" + CodeName(code) + "/" + std::to_string(mb) + "MB";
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
    FreeDocumentBlocks(doc);
    CloseSwapFile();
    std::string cmd = "rm -rf '" + WorkDir + "'";
    return std::system(cmd.c_str()) == 0 ? 0 : 1;
}

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--resident") == 0) return ResidentRun(argv[2], std::atoi(argv[3]));
    for (int mb : SIZES_MB)
        for (int code : CODES) {
            int iters = mb >= 16 ? 3 : 20;
            benchmark::RegisterBenchmark(Name("load", code, mb).c_str(),
                                         [=](benchmark::State& s) { Load(s, code, mb); })
                ->Iterations(iters)->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(Name("iconv_load", code, mb).c_str(),
                                         [=](benchmark::State& s) {
                                             Iconv(s, "CP932", IconvName(code), GetSample(code, mb).file);
                                         })
                ->Iterations(iters)->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(Name("save", code, mb).c_str(),
                                         [=](benchmark::State& s) { Save(s, code, mb); })
                ->Iterations(iters)->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(Name("iconv_save", code, mb).c_str(),
                                         [=](benchmark::State& s) {
                                             Iconv(s, IconvName(code), "CP932", GetSample(code, mb).internal);
                                         })
                ->Iterations(iters)->Unit(benchmark::kMillisecond);
        }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nratio of our time to iconv's on the same bytes (<= 1.0 is the aim)\n");
    std::printf("%-6s %6s %8s %8s\n", "code", "size", "load", "save");
    for (int mb : SIZES_MB)
        for (int code : CODES) {
            auto ratio = [&](const char* ours, const char* theirs) {
                auto a = reporter.Times.find(Name(ours, code, mb));
                auto b = reporter.Times.find(Name(theirs, code, mb));
                return a == reporter.Times.end() || b == reporter.Times.end() || b->second == 0
                           ? -1.0
                           : a->second / b->second;
            };
            std::printf("%-6s %4dMB %8.2f %8.2f\n", CodeName(code), mb, ratio("load", "iconv_load"),
                        ratio("save", "iconv_save"));
        }
    std::printf("\nresident memory while the largest file is open, each in a fresh process\n");
    std::fflush(stdout);
    int largest = SIZES_MB[sizeof SIZES_MB / sizeof SIZES_MB[0] - 1];
    char self[PATH_MAX] = "";
    ssize_t selfLength = readlink("/proc/self/exe", self, sizeof self - 1);
    if (selfLength > 0) self[selfLength] = 0;
    for (int code : CODES) {
        StartStore();
        WriteSample(code, largest);
        std::string cmd = "'" + std::string(self) + "' --resident '" + SamplePath(code, largest) + "' " + std::to_string(code);
        if (std::system(cmd.c_str()) != 0) std::printf("resident run failed\n");
        _unlink(SamplePath(code, largest).c_str());
    }
    CloseSwapFile();
    std::string cmd = "rm -rf '" + WorkDir + "'";
    if (!WorkDir.empty() && std::system(cmd.c_str()) != 0) std::printf("could not remove %s\n", WorkDir.c_str());
    benchmark::Shutdown();
    return 0;
}
