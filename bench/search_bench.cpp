// Searching generated Japanese text of 16 and 64 MB (Shift-JIS, loaded
// into the pool and the swap file first): a literal found by repeated
// forward search from the top against grep -F -c, a fuzzy wildcard
// pattern against grep on its literal part, and the five-star pattern on a
// line of a's against a literal search of that line; replace-all of a
// frequent string through the replace road against sed, with the time per
// replacement and the resident memory.  Prints the ratios.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "benchtext.h"
#include "plat/headless.h"
#include "search/matcher.h"
#include "search/searchengine.h"
#include "search/searchset.h"
#include "search/replace.h"
#include "search/searchsvc.h"
#include "editing/services.h"
#include "shell/services.h"
#include "textstore/document.h"
#include "textstore/linereader.h"
#include "textstore/loader.h"
#include "textstore/rows.h"
#include "textstore/scratch.h"
#include "textstore/settings.h"
#include "textstore/swapfile.h"
#include "textstore/textpool.h"

namespace {

std::string WorkDir;

double Now()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}
std::map<std::string, double> Seconds;  // ours
std::map<std::string, double> Theirs;   // grep's
std::map<std::string, long> Counts;

void StartStore()
{
    static bool ready = false;
    if (ready) return;
    char tmpl[] = "/tmp/vjsearchbenchXXXXXX";
    WorkDir = mkdtemp(tmpl);
    std::snprintf(ProgramDirectory, sizeof ProgramDirectory, "%s", WorkDir.c_str());
    ResetCommonSettings();
    std::snprintf(CommonSettings.SwapDir, sizeof CommonSettings.SwapDir, "%s", WorkDir.c_str());
    CommonSettings.QueryOpenBinary = CommonSettings.QueryOpenNew = CommonSettings.FileUsedOtherApp = 0;
    plat::HeadlessUse();
    plat::HeadlessSetModalCallback([] { plat::HeadlessKey(VK_RETURN); });
    AllocScratchBuffers();
    AllocSmallBuffers();
    AllocDocumentBuffers();
    AllocReadBuffers();
    InitTextPool(CommonSettings.TextBuffer);
    CreateSwapFile();
    InitSearch(nullptr);
    ready = true;
}

std::string SamplePath(int mb) { return WorkDir + "/sjis" + std::to_string(mb) + ".TXT"; }

Document* Loaded(int mb)
{
    static int loaded = 0;
    Document* doc = &DocumentTable[0];
    if (loaded == mb) return doc;
    std::string text = benchtext::Generate(size_t(mb) << 20, true);
    FILE* f = std::fopen(SamplePath(mb).c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    if (doc->FileHandle >= 0) _lclose(HFILE(doc->FileHandle));
    doc->FileHandle = -1;
    FreeDocumentBlocks(doc);
    doc->KanjiCode = KANJI_SJIS;
    if (!LoadDocument(SamplePath(mb).c_str(), doc) || !LoadUpToRow(doc, -1)) return nullptr;
    loaded = mb;
    return doc;
}

// Lines holding a match, as grep counts them: each found line is left for
// the start of the next one.
long CountLines(Document* doc, const char* pattern)
{
    SetFindString(SearchState.LastFind, pattern);
    doc->CursorRow = 0;
    doc->CursorByte = 0;
    long lines = 0;
    int16_t offset = -1;
    for (;;) {
        int16_t length = 0;
        if (SearchForward(doc, &length, offset, nullptr) != SEARCH_FOUND) break;
        lines++;
        int32_t line = RowToLine(doc, doc->CursorRow);
        int32_t next = LineToRow(doc, line + 1);
        if (next < 0 || next >= doc->RowCount) break;
        doc->CursorRow = next;
        doc->CursorByte = 0;
        doc->SearchHighlight = 0;
        offset = 0;
    }
    return lines;
}

double Grep(const std::vector<std::string>& argv)
{
    double best = -1;
    for (int i = 0; i < 3; i++) {
        benchtext::ProcessRun r = benchtext::RunProcess(argv, nullptr, 1);
        if (r.wall > 0 && (best < 0 || r.wall < best)) best = r.wall;
    }
    return best;
}

void Search(benchmark::State& state, const std::string& name, int mb, const char* pattern, int aimai,
            std::vector<std::string> grep)
{
    StartStore();
    Document* doc = Loaded(mb);
    if (!doc) {
        state.SkipWithError("load failed");
        return;
    }
    SearchState.Aimai = int16_t(aimai);
    SearchState.Case = int16_t(!aimai);
    long lines = 0;
    double seconds = 0;
    for (auto _ : state) {
        double t0 = Now();
        lines = CountLines(doc, pattern);
        seconds = Now() - t0;
    }
    SearchState.Aimai = 0;
    SearchState.Case = 1;
    state.counters["lines"] = double(lines);
    Seconds[name] = seconds;
    Counts[name] = lines;
    grep.push_back(SamplePath(mb));
    Theirs[name] = Grep(grep);
}

// The five-star pattern that once backtracked without bound, on a line of
// 2,000 a's, against a literal search of the same line.
void Stars(benchmark::State& state, const char* pattern, const char* name)
{
    std::string line(2000, 'a');
    SearchUnit compiled[PATTERN_CAPACITY];
    uint16_t flags;
    CompilePattern(compiled, PATTERN_CAPACITY, pattern, &flags, nullptr);
    static SearchUnit units[CONVERTED_ENTRIES];
    static int16_t offsets[CONVERTED_ENTRIES];
    double seconds = 0;
    long runs = 0;
    for (auto _ : state) {
        double t0 = Now();
        ConvertTextForMatch(units, offsets, line.data(), int16_t(line.size()), 1);
        int16_t at, length;
        benchmark::DoNotOptimize(MatchPattern(compiled, units, offsets, &at, &length));
        seconds += Now() - t0;
        runs++;
    }
    Seconds[name] = runs ? seconds / double(runs) : 0;
}

long ResidentKB()
{
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "VmRSS: %ld", &kb) == 1) break;
    std::fclose(f);
    return kb;
}

std::map<std::string, unsigned long> Replaced;
std::map<std::string, long> Resident;

// Replace-all as a macro asks for it: the replace road with its progress
// box and idle steps, one undo step, on the document in a window.
void ReplaceAll(benchmark::State& state, const std::string& name, int mb, const char* find, const char* with)
{
    StartStore();
    Document* doc = Loaded(mb);
    if (!doc) {
        state.SkipWithError("load failed");
        return;
    }
    static HWND window = 0;
    if (!window) {
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.cbWndExtra = 2;
        wc.lpszClassName = "ReplaceBenchDocument";
        RegisterClass(&wc);
        window = CreateWindow("ReplaceBenchDocument", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 400, 0, 0, 0,
                              nullptr);
        SetWindowWord(window, 0, 0);
    }
    doc->Window = window;
    doc->CharWidth = 8;
    doc->CharHeight = doc->RowPitch = 16;
    LayoutDocumentWindow(doc);
    ActiveDocumentWindow = window;
    plat::HeadlessSetModalCallback(nullptr);
    doc->CursorRow = 0;
    doc->CursorByte = 0;
    double seconds = 0;
    for (auto _ : state) {
        double t0 = Now();
        ReplaceStringForMacro(find, with, 1);
        seconds = Now() - t0;
    }
    plat::HeadlessSetModalCallback([] { plat::HeadlessKey(VK_RETURN); });
    Seconds[name] = seconds;
    Replaced[name] = ReplaceCount;
    Resident[name] = ResidentKB();
    Theirs[name] = Grep({"sed", std::string("s/") + find + "/" + with + "/g", SamplePath(mb)});
    state.counters["replaced"] = double(ReplaceCount);
}

}  // namespace

int main(int argc, char** argv)
{
    setenv("LC_ALL", "C", 1);
    const char* literal = "かな";
    for (int mb : {16, 64}) {
        std::string m = std::to_string(mb) + "MB";
        benchmark::RegisterBenchmark(("literal/" + m).c_str(), [=](benchmark::State& s) {
            Search(s, "literal/" + m, mb, literal, 0, {"grep", "-F", "-c", literal});
        })->Iterations(1)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("fuzzy/" + m).c_str(), [=](benchmark::State& s) {
            Search(s, "fuzzy/" + m, mb, "かな*ａ", 1, {"grep", "-F", "-c", literal});
        })->Iterations(1)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("fuzzy-i/" + m).c_str(), [=](benchmark::State& s) {
            Search(s, "fuzzy-i/" + m, mb, "かな*ａ", 1, {"grep", "-i", "-c", std::string(literal) + ".*a"});
        })->Iterations(1)->Unit(benchmark::kMillisecond);
    }
    for (int mb : {16, 64}) {
        std::string m = std::to_string(mb) + "MB";
        benchmark::RegisterBenchmark(("replace/" + m).c_str(), [=](benchmark::State& s) {
            ReplaceAll(s, "replace/" + m, mb, "の", "ノ");
        })->Iterations(1)->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("stars/*a*a*a*a*b", [](benchmark::State& s) { Stars(s, "*a*a*a*a*b", "stars"); })
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("stars/literal b", [](benchmark::State& s) { Stars(s, "b", "literal"); })
        ->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\n%-16s %10s %10s %8s %8s\n", "search", "ours s", "grep s", "ratio", "lines");
    for (auto& [name, ours] : Seconds) {
        auto t = Theirs.find(name);
        if (t == Theirs.end()) continue;
        std::printf("%-16s %10.3f %10.3f %8.2f %8ld\n", name.c_str(), ours, t->second,
                    t->second > 0 ? ours / t->second : -1.0, Counts[name]);
    }
    for (auto& [name, n] : Replaced)
        if (n)
            std::printf("%s: %lu replacements, %.2f us each, resident %ld KB\n", name.c_str(), n,
                        Seconds[name] * 1e6 / double(n), Resident[name]);
    if (Replaced["replace/16MB"] && Replaced["replace/64MB"])
        std::printf("time per replacement 64 MB over 16 MB: %.2f\n",
                    (Seconds["replace/64MB"] / double(Replaced["replace/64MB"])) /
                        (Seconds["replace/16MB"] / double(Replaced["replace/16MB"])));
    if (Seconds.count("stars") && Seconds["literal"] > 0)
        std::printf("five stars on 2,000 a's: %.1f us, literal: %.1f us, ratio %.1f\n", Seconds["stars"] * 1e6,
                    Seconds["literal"] * 1e6, Seconds["stars"] / Seconds["literal"]);
    std::printf("resident: %ld KB\n", benchtext::ResidentKB());
    CloseSwapFile();
    std::string cmd = "rm -rf '" + WorkDir + "'";
    return std::system(cmd.c_str()) == 0 ? 0 : 1;
}
