// How far the text store reaches: real Japanese text (the Debian manual's
// plain-text edition, repeated) of 1 GB loaded to its last line against
// 64 MB, and a replace-all that doubles 64 MB of it against the same on
// 16 MB, each run in a fresh process of this program, in turn with its
// counterpart.  Time per megabyte and the process's peak resident memory
// should stay flat: the pool stays the size its setting gives, the block
// table and the swap file grow with the text.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "benchstore.h"
#include "benchtext.h"
#include "display/services.h"
#include "editing/services.h"
#include "plat/headless.h"
#include "search/replace.h"
#include "search/searchset.h"
#include "search/searchsvc.h"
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

using benchtext::Median;
using benchtext::ProcessRun;
using benchtext::RunProcess;

// The line every sample ends with (no line end after it): a load that
// reaches it read the file to its end.
const char LAST_LINE[] = "最終行: ここまで読み込まれました";
// Replace-all puts this 64-byte note in place of every "e" (about one
// byte in 56 of the manual), so that the text doubles; no line comes near
// the line limit.
const char FIND[] = "e";
const char NOTE[] = "（ここに六十四バイトの注記を置いて、この文書を二倍の長さにする）";

std::string WorkDir;

void StartStore(const char* dir)
{
    WorkDir = dir;
    std::snprintf(ProgramDirectory, sizeof ProgramDirectory, "%s", dir);
    // Boxes are answered with Enter; a box shows in the report as a failure
    // of its run (the run's checks find what it stopped).
    benchstore::Start(dir);
    CommonSettings.Backupn = 0;
    InitSearch(nullptr);
}

std::string SamplePath(int mb) { return WorkDir + "/REAL" + std::to_string(mb) + ".TXT"; }

// The manual repeated to mb megabytes (the last copy cut after a line
// end), then the last line.
bool WriteSample(int mb)
{
    const std::string& one = benchtext::RealText();
    if (one.empty()) return false;
    FILE* f = std::fopen(SamplePath(mb).c_str(), "wb");
    if (!f) return false;
    size_t size = size_t(mb) << 20, written = 0;
    bool ok = true;
    while (ok && written < size) {
        size_t n = one.size();
        if (written + n > size) {
            n = one.rfind('\n', size - written);
            n = n == std::string::npos ? 0 : n + 1;
            if (n == 0) break;
        }
        ok = std::fwrite(one.data(), 1, n, f) == n;
        written += n;
    }
    ok = ok && std::fputs(LAST_LINE, f) >= 0;
    return std::fclose(f) == 0 && ok;
}

// The text of the document's last line.
std::string LastLine(Document* doc)
{
    RowInfo ri{};
    if (doc->RowCount < 1 || !GetRowInfo(doc, LineStartRow(doc, doc->RowCount - 1), 1, &ri, nullptr) || !ri.Line)
        return "";
    return std::string(LineText(ri.Line), LineLength(ri.Line));
}

Document* LoadWhole(const char* path, int slot = 0)
{
    Document* doc = &DocumentTable[slot];
    doc->KanjiCode = KANJI_SJIS;
    if (!LoadDocument(path, doc) || !LoadUpToRow(doc, -1) || !doc->FullyLoaded) return nullptr;
    return doc;
}

// Gives a document a window of its own and makes it the active one, as
// a macro's replace-all finds its document.
void ShowInWindow(Document* doc)
{
    static bool registered = false;
    if (!registered) {
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.cbWndExtra = 2;
        wc.lpszClassName = "CapacityBenchDocument";
        RegisterClass(&wc);
        registered = true;
    }
    HWND window = CreateWindow("CapacityBenchDocument", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 400, 0, 0,
                               0, nullptr);
    SetWindowWord(window, 0, WORD(DocumentSlot(doc)));
    doc->Window = window;
    doc->CharWidth = 8;
    doc->CharHeight = doc->RowPitch = 16;
    LayoutDocumentWindow(doc);
    ActiveDocumentWindow = window;
    doc->CursorRow = 0;
    doc->CursorByte = 0;
}

// Replace-all as a macro asks for it; true when it reached the end.
bool ReplaceAllInto(Document* doc)
{
    ShowInWindow(doc);
    plat::HeadlessSetModalCallback(nullptr);
    int16_t failed = ReplaceStringForMacro(FIND, NOTE, 1);
    plat::HeadlessSetModalCallback([] { plat::HeadlessKey(VK_RETURN); });
    if (failed || ReplaceRunStopped() || LastLine(doc) != LAST_LINE) {
        std::fprintf(stderr, "replace-all in document %d did not reach the end: answer %d, %ld replacements\n",
                     DocumentSlot(doc), int(failed), long(ReplaceCount));
        return false;
    }
    return true;
}

// In a fresh process: loads the file to its end; prints the seconds, the
// blocks and the bytes held.  Exit status 0 when the last line came.
int LoadRun(const char* dir, const char* path)
{
    StartStore(dir);
    double t0 = benchtext::Now();
    Document* doc = LoadWhole(path);
    double seconds = benchtext::Now() - t0;
    if (!doc || LastLine(doc) != LAST_LINE) return 1;
    std::printf("%.4f %d %ld\n", seconds, int(doc->BlockCount), long(DocumentByteSize(doc)));
    CloseSwapFile();
    return 0;
}

// In a fresh process: loads the file, then replace-all as a macro asks
// for it (the replace road with its progress box and idle steps, in a
// document window); prints the seconds of the replace-all, the count and
// the sizes before and after.  Exit status 0 when the run reached its end.
int ReplaceRun(const char* dir, const char* path)
{
    StartStore(dir);
    Document* doc = LoadWhole(path);
    if (!doc) return 1;
    long before = long(DocumentByteSize(doc));
    double t0 = benchtext::Now();
    bool done = ReplaceAllInto(doc);
    double seconds = benchtext::Now() - t0;
    long after = long(DocumentByteSize(doc));
    if (!done) return 1;
    std::printf("%.4f %ld %ld %ld %d\n", seconds, long(ReplaceCount), before, after, int(doc->BlockCount));
    CloseSwapFile();
    return 0;
}

// In a fresh process: the file in every one of the 20 documents, then
// replace-all in each in turn, which takes the swap file far past 128 MB;
// prints the seconds of the first and of the last replace-all, the
// documents done and the swap file's blocks.  Exit status 0 when all 20
// reached their end.
int ManyRun(const char* dir, const char* path)
{
    StartStore(dir);
    for (int i = 0; i < MAX_DOCUMENTS; i++)
        if (!LoadWhole(path, i)) return 1;
    double first = -1, last = -1;
    int done = 0;
    for (int i = 0; i < MAX_DOCUMENTS; i++) {
        double t0 = benchtext::Now();
        if (!ReplaceAllInto(&DocumentTable[i])) break;
        last = benchtext::Now() - t0;
        if (i == 0) first = last;
        done++;
    }
    std::printf("%.4f %.4f %d %d\n", first, last, done, SwapBlockCount());
    CloseSwapFile();
    return done == MAX_DOCUMENTS ? 0 : 1;
}

std::string SelfPath()
{
    char self[PATH_MAX] = "";
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) self[n] = 0;
    return self;
}

// One run of a child: what it printed, its wall time and peak memory.
struct ChildRun {
    ProcessRun process;
    std::vector<double> printed;
};

ChildRun Child(const char* mode, int mb)
{
    ChildRun r;
    const std::string out = WorkDir + "/child.out";
    r.process = RunProcess({SelfPath(), mode, WorkDir, SamplePath(mb)}, out.c_str());
    FILE* f = std::fopen(out.c_str(), "r");
    double v;
    while (f && std::fscanf(f, "%lf", &v) == 1) r.printed.push_back(v);
    if (f) std::fclose(f);
    unlink(out.c_str());
    if (r.process.wall < 0 || r.printed.empty()) r.printed.clear();
    return r;
}

// The two sizes in turn, `pairs` times after one warm-up each: medians of
// the seconds per megabyte each run printed and of the peaks.
struct Side {
    double perMB = -1;
    long peakKB = -1;
    std::vector<double> last;  // what the last run printed
};

bool Compare(const char* mode, int small, int large, int pairs, Side* a, Side* b)
{
    std::vector<double> perA, perB, peakA, peakB;
    for (int i = -1; i < pairs; i++) {
        for (int k = 0; k < 2; k++) {
            int mb = k ? large : small;
            ChildRun r = Child(mode, mb);
            if (r.printed.empty()) {
                std::printf("%s of %d MB failed\n", mode, mb);
                return false;
            }
            if (i < 0) continue;
            (k ? perB : perA).push_back(r.printed[0] / mb);
            (k ? peakB : peakA).push_back(double(r.process.peakKB));
            (k ? b : a)->last = r.printed;
        }
    }
    a->perMB = Median(perA);
    b->perMB = Median(perB);
    a->peakKB = long(Median(peakA));
    b->peakKB = long(Median(peakB));
    return true;
}

std::string KB(long kb) { return std::to_string(kb) + " KB"; }

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--load") == 0) return LoadRun(argv[2], argv[3]);
    if (argc == 4 && std::strcmp(argv[1], "--replace") == 0) return ReplaceRun(argv[2], argv[3]);
    if (argc == 4 && std::strcmp(argv[1], "--many") == 0) return ManyRun(argv[2], argv[3]);
    if (benchtext::RealText().empty()) {
        std::printf("no real text: install debian-reference-ja for it\n");
        return 0;
    }
    char tmpl[] = "/tmp/vjcapacitybenchXXXXXX";
    WorkDir = mkdtemp(tmpl);
    for (int mb : {10, 16, 64, 1024})
        if (!WriteSample(mb)) {
            std::printf("could not write the %d MB sample\n", mb);
            return 1;
        }
    std::printf("real Japanese text, each run a fresh process; medians of 3 runs in turn after a warm-up\n");
    Side load64, load1g;
    if (Compare("--load", 64, 1024, 3, &load64, &load1g)) {
        std::printf("load   64 MB: %.2f ms/MB, peak %ld KB, %d blocks\n", load64.perMB * 1e3, load64.peakKB,
                    int(load64.last[1]));
        std::printf("load 1024 MB: %.2f ms/MB, peak %ld KB, %d blocks, to the last line\n", load1g.perMB * 1e3,
                    load1g.peakKB, int(load1g.last[1]));
        benchtext::TableRow("capacity", "load to last line, per MB 1 GB / 64 MB",
                            benchtext::Seconds(load1g.perMB), benchtext::Seconds(load64.perMB),
                            load1g.perMB / load64.perMB, 1.3);
        benchtext::TableRow("capacity", "load to last line, peak resident 1 GB / 64 MB", KB(load1g.peakKB),
                            KB(load64.peakKB), double(load1g.peakKB) / double(load64.peakKB), 1.2);
    }
    Side replace16, replace64;
    if (Compare("--replace", 16, 64, 3, &replace16, &replace64)) {
        for (auto [mb, side] : {std::pair{16, &replace16}, std::pair{64, &replace64}})
            std::printf("replace-all %2d MB: %.0f replacements, %.0f -> %.0f bytes, %.2f ms/MB, peak %ld KB\n", mb,
                        side->last[1], side->last[2], side->last[3], side->perMB * 1e3, side->peakKB);
        benchtext::TableRow("capacity", "replace-all doubling, per MB 64 MB / 16 MB",
                            benchtext::Seconds(replace64.perMB), benchtext::Seconds(replace16.perMB),
                            replace64.perMB / replace16.perMB, 1.3);
        // The run is one undo step: its record (some 8 bytes a replacement,
        // up to the document's undo capacity) is part of the peak.
        benchtext::TableRow("capacity", "replace-all doubling, peak 64/16 MB incl. undo", KB(replace64.peakKB),
                            KB(replace16.peakKB), double(replace64.peakKB) / double(replace16.peakKB), 1.2);
    }
    // One run: the first document's replace-all against the last one's,
    // when the swap file holds the other 19.
    ChildRun many = Child("--many", 10);
    if (many.printed.size() == 4) {
        std::printf("20 documents of 10 MB, each replaced: %.0f done, %.2f s first, %.2f s last, swap file %.0f "
                    "blocks (%.0f MB), peak %ld KB\n",
                    many.printed[2], many.printed[0], many.printed[1], many.printed[3], many.printed[3] / 128,
                    many.process.peakKB);
        benchtext::TableTimes("capacity", "20 x 10 MB replace-all, last / first document", many.printed[1],
                              many.printed[0], many.printed[1] / many.printed[0], 1.3);
    } else {
        std::printf("20 documents of 10 MB: a replace-all did not reach its end\n");
        benchtext::TableRow("capacity", "20 x 10 MB replace-all, last / first document", "failed", "-", -1, 1.3);
    }
    std::string cmd = "rm -rf '" + WorkDir + "'";
    return std::system(cmd.c_str()) == 0 ? 0 : 1;
}
