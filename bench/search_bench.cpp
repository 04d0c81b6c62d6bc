// Searching generated Japanese text of 16 and 64 MB (Shift-JIS, loaded
// into the pool and the swap file first): a literal found by repeated
// forward search from the top against grep -F -c, a fuzzy wildcard
// pattern against grep on its literal part, and the five-star pattern on a
// line of a's against a literal search of that line; replace-all of a
// frequent string through the replace road against sed, with the time per
// replacement and the resident memory.  Each against its peer in turn;
// prints the medians and their ratios.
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

using benchtext::Now;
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

// The document of the sample of mb megabytes, loaded whole (again when
// fresh is set: a replace-all changed it).
Document* Loaded(int mb, bool fresh = false)
{
    static int loaded = 0;
    Document* doc = &DocumentTable[0];
    if (loaded == mb && !fresh) return doc;
    if (access(SamplePath(mb).c_str(), R_OK) != 0) {
        std::string text = benchtext::Generate(size_t(mb) << 20, true);
        FILE* f = std::fopen(SamplePath(mb).c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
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

using benchtext::Paired;
using benchtext::RunPaired;

std::map<std::string, Paired> Results;

// The search against its grep, in turn, five times each.
void Search(const std::string& name, int mb, const char* pattern, int aimai, std::vector<std::string> grep)
{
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
            lines = CountLines(doc, pattern);
            return Now() - t0;
        },
        [&] { return benchtext::ProcessSeconds(grep, 1); });
    SearchState.Aimai = 0;
    SearchState.Case = 1;
    Counts[name] = lines;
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

}  // namespace

int main(int argc, char** argv)
{
    setenv("LC_ALL", "C", 1);
    benchmark::Initialize(&argc, argv);
    const char* literal = "かな";
    for (int mb : {16, 64}) {
        std::string m = std::to_string(mb) + "MB";
        Search("literal/" + m, mb, literal, 0, {"grep", "-F", "-c", literal});
        Search("fuzzy/" + m, mb, "かな*ａ", 1, {"grep", "-F", "-c", literal});
        Search("fuzzy-i/" + m, mb, "かな*ａ", 1, {"grep", "-i", "-c", std::string(literal) + ".*a"});
    }
    for (int mb : {16, 64}) ReplaceAll("replace/" + std::to_string(mb) + "MB", mb, "の", "ノ");
    const double stars = Stars("*a*a*a*a*b"), plain = Stars("b");
    std::printf("medians of five runs in turn with grep (three with sed)\n");
    std::printf("%-16s %10s %10s %8s %8s\n", "search", "ours", "grep", "ratio", "lines");
    for (auto& [name, r] : Results)
        std::printf("%-16s %10s %10s %8.2f %8ld\n", name.c_str(), benchtext::Seconds(r.ours).c_str(),
                    benchtext::Seconds(r.theirs).c_str(), r.ratio, Counts[name]);
    for (auto& [name, n] : Replaced)
        if (n)
            std::printf("%s: %lu replacements, %.2f us each, resident %ld KB\n", name.c_str(), n,
                        Results[name].ours * 1e6 / double(n), Resident[name]);
    double perReplacement = -1;
    if (Replaced["replace/16MB"] && Replaced["replace/64MB"]) {
        perReplacement = (Results["replace/64MB"].ours / double(Replaced["replace/64MB"])) /
                         (Results["replace/16MB"].ours / double(Replaced["replace/16MB"]));
        std::printf("time per replacement 64 MB over 16 MB: %.2f\n", perReplacement);
    }
    std::printf("five stars on 2,000 a's: %.1f us, literal: %.1f us, ratio %.1f\n", stars * 1e6, plain * 1e6,
                stars / plain);
    std::printf("resident: %ld KB\n", benchtext::ResidentKB());

    for (int mb : {16, 64}) {
        const std::string m = std::to_string(mb) + "MB", size = " " + std::to_string(mb) + " MB";
        const Paired& l = Results["literal/" + m];
        benchtext::TableTimes("search", "literal" + size + " / grep -F", l.ours, l.theirs, l.ratio, 2.0);
        const Paired& f = Results["fuzzy/" + m];
        benchtext::TableTimes("search", "fuzzy" + size + " / grep -F literal part", f.ours, f.theirs, f.ratio, 4.0);
        const Paired& i = Results["fuzzy-i/" + m];
        benchtext::TableTimes("search", "fuzzy" + size + " / grep -i", i.ours, i.theirs, i.ratio, 0);
    }
    for (int mb : {16, 64}) {
        const Paired& r = Results["replace/" + std::to_string(mb) + "MB"];
        benchtext::TableTimes("replace", "replace-all " + std::to_string(mb) + " MB / sed", r.ours, r.theirs, r.ratio, 0);
    }
    if (perReplacement > 0)
        benchtext::TableRow("replace", "per replacement 64 MB / 16 MB",
                            benchtext::Seconds(Results["replace/64MB"].ours / double(Replaced["replace/64MB"])),
                            benchtext::Seconds(Results["replace/16MB"].ours / double(Replaced["replace/16MB"])),
                            perReplacement, 1.2);
    benchtext::TableTimes("search", "*a*a*a*a*b on 2,000 a's / literal", stars, plain, stars / plain, 0);
    CloseSwapFile();
    std::string cmd = "rm -rf '" + WorkDir + "'";
    return std::system(cmd.c_str()) == 0 ? 0 : 1;
}
