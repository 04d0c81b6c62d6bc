// The function list of a C source with its comments and strings in real
// Japanese (the Debian reference manual's lines, in Shift-JIS) of 1, 16 and
// 64 MB, loaded whole first: the builder's scan against grep -n -E with the
// pattern that finds the same heads, in turn, with the time per MB from 1
// to 64 MB.  The two lists of line numbers are compared: a list that
// differs from grep's is reported and its rows left out.  Skipped without
// the real text.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "benchstore.h"
#include "benchtext.h"
#include "search/lists/builder.h"
#include "search/searchset.h"
#include "shell/services.h"
#include "textstore/document.h"
#include "textstore/loader.h"
#include "textstore/rows.h"

namespace {

std::string WorkDir;
using benchtext::Now;
using benchtext::Paired;

std::string SamplePath(int mb) { return WorkDir + "/functions" + std::to_string(mb) + ".c"; }

Document* Loaded(int mb)
{
    std::string text = benchtext::CSource(size_t(mb) << 20);
    FILE* f = std::fopen(SamplePath(mb).c_str(), "wb");
    if (!f) return nullptr;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    Document* doc = benchstore::LoadWhole(SamplePath(mb).c_str());
    if (!doc) return nullptr;
    doc->Language = 1;
    doc->LineScr = 0;
    return doc;
}

// The line numbers grep printed in front of its lines.
std::vector<uint32_t> GrepNumbers(const std::string& path)
{
    std::vector<uint32_t> v;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return v;
    static char line[4096];
    while (std::fgets(line, sizeof line, f)) v.push_back(uint32_t(std::strtoul(line, nullptr, 10)));
    std::fclose(f);
    return v;
}

std::vector<uint32_t> ListNumbers()
{
    std::vector<uint32_t> v;
    for (int i = 0; i < Outline.Count; i++) v.push_back(ReadEntryNumber(Outline.Entries[i], 25, 0, 0));
    return v;
}

std::map<std::string, Paired> Results;
std::map<std::string, size_t> Entries;

}  // namespace

int main(int argc, char** argv)
{
    setenv("LC_ALL", "C", 1);
    benchmark::Initialize(&argc, argv);
    if (benchtext::RealText().empty()) {
        std::printf("outline: no real text (install debian-reference-ja): skipped\n");
        return 0;
    }
    char tmpl[] = "/tmp/vjoutlinebenchXXXXXX";
    WorkDir = mkdtemp(tmpl);
    std::snprintf(ProgramDirectory, sizeof ProgramDirectory, "%s", WorkDir.c_str());
    benchstore::Start(WorkDir.c_str());
    InitSearch(nullptr);
    const std::string grepOut = WorkDir + "/grep.out";
    // Arguments: the sizes in MB to run (default 1, 16 and 64).
    std::vector<int> sizes;
    for (int i = 1; i < argc; i++) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {1, 16, 64};
    for (int mb : sizes) {
        const std::string name = "function list/" + std::to_string(mb) + "MB";
        Document* doc = Loaded(mb);
        if (!doc) {
            std::printf("%s: load failed\n", name.c_str());
            continue;
        }
        Paired p = benchtext::RunPaired(
            5,
            [&] {
                if (!AllocOutline()) return -1.0;
                Outline.Kind = OUTLINE_FUNCTION;
                Outline.PageSwitch = 0;
                Outline.ToToolList = 1;
                double t0 = Now();
                uint16_t n = BuildOutline(doc, 0);
                double s = Now() - t0;
                return n ? s : -1.0;
            },
            [&] {
                return benchtext::RunProcess({"grep", "-n", "-E", benchtext::C_HEAD_PATTERN, SamplePath(mb)},
                                             grepOut.c_str())
                    .wall;
            });
        std::vector<uint32_t> ours = ListNumbers(), theirs = GrepNumbers(grepOut);
        Entries[name] = ours.size();
        if (ours != theirs) {
            std::printf("%s: the list (%zu heads) differs from grep's (%zu lines)\n", name.c_str(), ours.size(),
                        theirs.size());
            continue;
        }
        Results[name] = p;
        FreeOutline();
    }
    std::printf("%-22s %10s %10s %8s %8s\n", "outline", "ours", "grep -n", "ratio", "heads");
    for (auto& [name, r] : Results)
        std::printf("%-22s %10s %10s %8.2f %8zu\n", name.c_str(), benchtext::Seconds(r.ours).c_str(),
                    benchtext::Seconds(r.theirs).c_str(), r.ratio, Entries[name]);
    for (int mb : {16, 64}) {
        const Paired& r = Results["function list/" + std::to_string(mb) + "MB"];
        benchtext::TableTimes("outline", "function list of C, " + std::to_string(mb) + " MB / grep -n -E", r.ours,
                              r.theirs, r.ratio, 3.0);
    }
    const Paired& small = Results["function list/1MB"];
    const Paired& large = Results["function list/64MB"];
    if (small.ours > 0 && large.ours > 0)
        benchtext::TableTimes("outline", "function list per MB 64 MB / 1 MB", large.ours / 64, small.ours,
                              large.ours / 64 / small.ours, 1.25);
    CloseSwapFile();
    std::string cmd = "rm -rf '" + WorkDir + "'";
    return std::system(cmd.c_str()) == 0 ? 0 : 1;
}
