// Searching real Japanese text (the Debian reference manual in Shift-JIS,
// repeated to 1, 16 and 64 MB, loaded into the pool and the swap file
// first; generated text when the package is missing): a frequent word and
// a rare one counted by lines through the find-all road against grep -F -c,
// the frequent word in fuzzy mode against grep on its literal form, a
// fuzzy wildcard pattern against grep -i, one find-next from the top to a
// single match at the end against grep, and replace-all of the frequent
// word through the replace road against sed, with the time per MB from 1
// to 64 MB and the resident memory.  Each against its peer in turn; prints
// the medians and their ratios.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "benchstore.h"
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

// The one line at the end of every sample.
const char END_MARK[] = "終わりの目印ＸＹＺ";

using benchtext::Now;
std::map<std::string, long> Counts;

void StartStore()
{
    static bool ready = false;
    if (ready) return;
    char tmpl[] = "/tmp/vjsearchbenchXXXXXX";
    WorkDir = mkdtemp(tmpl);
    std::snprintf(ProgramDirectory, sizeof ProgramDirectory, "%s", WorkDir.c_str());
    benchstore::Start(WorkDir.c_str());
    InitSearch(nullptr);
    ready = true;
}

std::string SamplePath(int mb) { return WorkDir + "/sjis" + std::to_string(mb) + ".TXT"; }

// The document of the sample of mb megabytes, loaded whole (again when
// fresh is set: a replace-all changed it).
Document* Loaded(int mb, bool fresh = false)
{
    static int loaded = 0;
    Document* doc = &DocumentTable[0];
    if (loaded == mb && !fresh) return doc;
    if (access(SamplePath(mb).c_str(), R_OK) != 0) {
        const std::string& real = benchtext::RealText();
        size_t size = size_t(mb) << 20;
        std::string text;
        if (real.empty()) {
            text = benchtext::Generate(size, true);
        } else {
            text.reserve(size + real.size());
            while (text.size() < size) text += real;
        }
        text += END_MARK;
        text += "\r\n";
        FILE* f = std::fopen(SamplePath(mb).c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    if (!benchstore::LoadWhole(SamplePath(mb).c_str())) return nullptr;
    loaded = mb;
    return doc;
}

// Lines holding a match, as grep counts them, through the engine's
// find-all road: the cursor stays, each found line is left for the start
// of the next one.
long CountLines(Document* doc, const char* pattern)
{
    SetFindString(SearchState.LastFind, pattern);
    static ForwardSearch search;
    BlockScan scan;
    if (!PrepareForwardSearch(doc, &search) || !ScanBegin(doc, 0, &scan)) return -1;
    long lines = 0;
    SearchHit hit;
    while (FindForward(doc, search, &scan, 0, true, &hit) == SEARCH_FOUND) {
        lines++;
        if (!ScanNext(&scan)) break;
    }
    return lines;
}

// One find next from the top to the single match at the end.
long FindAtEnd(Document* doc)
{
    SetFindString(SearchState.LastFind, END_MARK);
    doc->CursorRow = 0;
    doc->CursorByte = 0;
    int16_t length = 0;
    if (SearchForward(doc, &length, -1, nullptr) != SEARCH_FOUND) return -1;
    doc->SearchHighlight = 0;
    return RowToLine(doc, doc->CursorRow);
}

using benchtext::Paired;
using benchtext::RunPaired;

std::map<std::string, Paired> Results;

std::map<std::string, long> SearchResident;

// The search against its grep, in turn, five times each; a null pattern
// is the find next to the end.
void Search(const std::string& name, int mb, const char* pattern, int aimai, std::vector<std::string> grep)
{
    // VJ_SEARCH_BENCH_ONLY=fuzzy/ runs only the rows named so (a profile of one row).
    const char* only = std::getenv("VJ_SEARCH_BENCH_ONLY");
    if (only && name.compare(0, std::strlen(only), only) != 0) return;
    StartStore();
    Document* doc = Loaded(mb);
    if (!doc) {
        std::printf("%s: load failed\n", name.c_str());
        return;
    }
    grep.push_back(SamplePath(mb));
    SearchState.Aimai = int16_t(aimai);
    SearchState.Case = int16_t(!aimai);
    long lines = 0;
    Results[name] = RunPaired(
        5,
        [&] {
            double t0 = Now();
            lines = pattern ? CountLines(doc, pattern) : FindAtEnd(doc);
            return lines < 0 ? -1.0 : Now() - t0;
        },
        // Its count goes to a file: with its output thrown away grep stops
        // at the first match.
        [&] { return benchtext::RunProcess(grep, (WorkDir + "/grep.out").c_str(), 1).wall; });
    SearchState.Aimai = 0;
    SearchState.Case = 1;
    Counts[name] = lines;
    SearchResident[name] = benchtext::ResidentKB();
}

// The five-star pattern that once backtracked without bound, on a line of
// 2,000 a's, against a literal search of the same line: the median of runs
// of 200 matches each.
double Stars(const char* pattern)
{
    std::string line(2000, 'a');
    SearchUnit compiled[PATTERN_CAPACITY];
    uint16_t flags;
    CompilePattern(compiled, PATTERN_CAPACITY, pattern, &flags, nullptr);
    static SearchUnit units[CONVERTED_ENTRIES];
    static int16_t offsets[CONVERTED_ENTRIES];
    return benchtext::MedianSeconds(9, [&] {
               double t0 = Now();
               for (int i = 0; i < 200; i++) {
                   ConvertTextForMatch(units, offsets, line.data(), int16_t(line.size()), 1);
                   int16_t at, length;
                   benchmark::DoNotOptimize(MatchPattern(compiled, units, offsets, &at, &length));
               }
               return Now() - t0;
           }) / 200;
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
// box and idle steps, one undo step, on the document in a window; each run
// on a freshly loaded document, in turn with sed.
void ReplaceAll(const std::string& name, int mb, const char* find, const char* with)
{
    StartStore();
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
    Results[name] = RunPaired(
        3,
        [&] {
            Document* doc = Loaded(mb, true);
            if (!doc) return -1.0;
            doc->Window = window;
            doc->CharWidth = 8;
            doc->CharHeight = doc->RowPitch = 16;
            LayoutDocumentWindow(doc);
            ActiveDocumentWindow = window;
            plat::HeadlessSetModalCallback(nullptr);
            doc->CursorRow = 0;
            doc->CursorByte = 0;
            double t0 = Now();
            ReplaceStringForMacro(find, with, 1);
            double seconds = Now() - t0;
            plat::HeadlessSetModalCallback([] { plat::HeadlessKey(VK_RETURN); });
            return ReplaceCount ? seconds : -1.0;
        },
        [&] { return benchtext::ProcessSeconds({"sed", std::string("s/") + find + "/" + with + "/g", SamplePath(mb)}); });
    Replaced[name] = ReplaceCount;
    Resident[name] = ResidentKB();
}

// The time per MB at 64 MB over that at 1 MB, as a row of the table.
void FlatRow(const char* area, const std::string& what, const std::string& name, double aim)
{
    const Paired& small = Results[name + "/1MB"];
    const Paired& large = Results[name + "/64MB"];
    if (small.ours <= 0 || large.ours <= 0) return;
    double a = large.ours / 64, b = small.ours;
    benchtext::TableTimes(area, what + " per MB 64 MB / 1 MB", a, b, a / b, aim);
}

}  // namespace

int main(int argc, char** argv)
{
    setenv("LC_ALL", "C", 1);
    benchmark::Initialize(&argc, argv);
    StartStore();
    const bool real = !benchtext::RealText().empty();
    if (!real) std::printf("no real text: install debian-reference-ja for it (generated text instead)\n");
    const char* frequent = "ファイル";
    const char* rare = real ? "翻訳" : "かな";
    const int sizes[] = {1, 16, 64};
    for (int mb : sizes) {
        std::string m = std::to_string(mb) + "MB";
        Search("literal/" + m, mb, frequent, 0, {"grep", "-F", "-c", frequent});
        Search("rare/" + m, mb, rare, 0, {"grep", "-F", "-c", rare});
        Search("fuzzy/" + m, mb, frequent, 1, {"grep", "-F", "-c", frequent});
        Search("fuzzy-i/" + m, mb, "フ*ａ", 1, {"grep", "-i", "-c", "フ.*a"});
        Search("next/" + m, mb, nullptr, 0, {"grep", "-F", "-c", END_MARK});
    }
    if (!std::getenv("VJ_SEARCH_BENCH_ONLY"))
        for (int mb : sizes) ReplaceAll("replace/" + std::to_string(mb) + "MB", mb, frequent, "ﾌｧｲﾙ");
    const double stars = Stars("*a*a*a*a*b"), plain = Stars("b");
    std::printf("%s text; medians of five runs in turn with grep (three with sed)\n", real ? "real" : "generated");
    std::printf("%-16s %10s %10s %8s %8s %10s\n", "search", "ours", "grep", "ratio", "lines", "resident");
    for (auto& [name, r] : Results)
        std::printf("%-16s %10s %10s %8.2f %8ld %7ld KB\n", name.c_str(), benchtext::Seconds(r.ours).c_str(),
                    benchtext::Seconds(r.theirs).c_str(), r.ratio, Counts[name],
                    SearchResident.count(name) ? SearchResident[name] : Resident[name]);
    for (auto& [name, n] : Replaced)
        if (n)
            std::printf("%s: %lu replacements, %.2f us each, resident %ld KB\n", name.c_str(), n,
                        Results[name].ours * 1e6 / double(n), Resident[name]);
    std::printf("five stars on 2,000 a's: %.1f us, literal: %.1f us, ratio %.1f\n", stars * 1e6, plain * 1e6,
                stars / plain);
    std::printf("resident: %ld KB\n", benchtext::ResidentKB());

    for (int mb : {16, 64}) {
        const std::string m = std::to_string(mb) + "MB", size = " " + std::to_string(mb) + " MB";
        const Paired& l = Results["literal/" + m];
        benchtext::TableTimes("search", "literal, frequent word" + size + " / grep -F -c", l.ours, l.theirs, l.ratio, 2.0);
        const Paired& r = Results["rare/" + m];
        benchtext::TableTimes("search", "literal, rare word" + size + " / grep -F -c", r.ours, r.theirs, r.ratio, 2.0);
        const Paired& f = Results["fuzzy/" + m];
        benchtext::TableTimes("search", "fuzzy, frequent word" + size + " / grep -F literal", f.ours, f.theirs, f.ratio,
                              3.0);
        const Paired& i = Results["fuzzy-i/" + m];
        benchtext::TableTimes("search", "fuzzy wildcard" + size + " / grep -i", i.ours, i.theirs, i.ratio, 0);
    }
    const Paired& n = Results["next/64MB"];
    benchtext::TableTimes("search", "find next to the end of 64 MB / grep -F", n.ours, n.theirs, n.ratio, 2.0);
    FlatRow("search", "literal", "literal", 1.25);
    FlatRow("search", "fuzzy", "fuzzy", 1.25);
    FlatRow("search", "find next", "next", 1.25);
    long small = SearchResident["literal/1MB"], large = SearchResident["literal/64MB"];
    if (small > 0 && large > 0)
        benchtext::TableRow("search", "resident after 64 MB / after 1 MB", std::to_string(large) + " KB",
                            std::to_string(small) + " KB", double(large) / double(small), 1.2);
    for (int mb : sizes) {
        const Paired& r = Results["replace/" + std::to_string(mb) + "MB"];
        benchtext::TableTimes("replace", "replace-all, frequent word " + std::to_string(mb) + " MB / sed", r.ours,
                              r.theirs, r.ratio, mb == 64 ? 2.0 : 0);
    }
    FlatRow("replace", "replace-all", "replace", 1.25);
    benchtext::TableTimes("search", "*a*a*a*a*b on 2,000 a's / literal", stars, plain, stars / plain, 0);
    CloseSwapFile();
    std::string cmd = "rm -rf '" + WorkDir + "'";
    return std::system(cmd.c_str()) == 0 ? 0 : 1;
}
