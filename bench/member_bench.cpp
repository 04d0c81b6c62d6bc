// Macro members against the direct path: the whole editor in-process on the
// headless backend with the built macro engine, a generated Japanese
// document of 1 and of 16 MB loaded whole, and two macros run as a user
// runs them (compiled, run, the windows repainted): one reading every row
// with @Text$, one changing every row with @Change.  In turn with each, the
// same work from C++ through GetRowInfo and ReplaceInLine.  Prints the
// medians, the macro's time over the direct path's and its time per row at
// 16 MB over 1 MB.  The same macros also run in the real program on a
// private X display (bench/benchx.h), sent with vjwsend to an editor that
// holds the document, in turn with the direct path.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "benchtext.h"
#include "benchx.h"
#include "common/wstr.h"
#include "editing/commands.h"
#include "macrohost/engine.h"
#include "macrohost/services.h"
#include "plat/headless.h"
#include "plat/kernel.h"
#include "shell/cmdline.h"
#include "shell/services.h"
#include "shell/startup.h"
#include "textstore/document.h"
#include "textstore/edit.h"
#include "textstore/linereader.h"
#include "textstore/loader.h"
#include "textstore/opendoc.h"
#include "textstore/rows.h"
#include "textstore/settings.h"
#include "win.h"

namespace {

std::string Dir;
std::vector<std::string> Args;
std::vector<char*> Argv;
int Boxes = 0;  // error boxes shown by the macros

std::string PathOf(const std::string& name) { return Dir + "/" + name; }

void WriteFile(const std::string& path, const std::string& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

void Pump()
{
    MSG msg;
    for (int i = 0; i < 1000000 && PeekMessage(&msg, 0, 0, 0, PM_REMOVE); i++) {
        if (msg.message == WM_QUIT) return;
        HandleLoopMessage(&msg);
    }
}

// The editor started as `vjw` from a program directory of its own,
// with empty settings files; boxes are counted and closed with Esc.
bool StartEditor()
{
    char tmpl[] = "/tmp/vjmemberbenchXXXXXX";
    Dir = mkdtemp(tmpl);
    setenv("TMPDIR", Dir.c_str(), 1);
    plat::HeadlessUse();
    plat::HeadlessSetModalCallback([] {
        Boxes++;
        plat::HeadlessKey(VK_ESCAPE);
    });
    ResetCommandLineOptions();
    ResetCommonSettings();
    CharClassRestore();
    ProgramDirectory[0] = 0;
    MacroFeatureOn = 1;
    WriteFile(PathOf("VJW.INI"), "");
    WriteFile(PathOf("VJWKEY.INI"), "");
    Args = {PathOf("vjw")};
    for (std::string& a : Args) Argv.push_back(a.data());
    Argv.push_back(nullptr);
    SetProgramArguments(int(Args.size()), Argv.data());
    hInstance = plat::ProgramInstance();
    if (InitApplication(0, SW_SHOWNORMAL) != INIT_RUN) return false;
    Pump();
    return MacroEngineLoaded();
}

Document* Active() { return ActiveDocumentWindow ? DocumentFromWindow(ActiveDocumentWindow) : nullptr; }

// The document open in the active window, loaded whole.
Document* OpenWhole(const std::string& path)
{
    if (OpenDocument(path.c_str(), 0, -1) != OPENDOC_DONE) return nullptr;
    Pump();
    Document* doc = Active();
    if (!doc || !LoadUpToRow(doc, -1) || !doc->FullyLoaded) return nullptr;
    return doc;
}

const char READ_MACRO[] =
    "dim i, n, t$\r\nsub main\r\nn = 0\r\nfor i = 1 to @LastLine\r\nt$ = @Text$(i)\r\nn = n + lenb(t$)\r\nnext\r\n"
    "print str$(n)\r\nend sub\r\n";
const char CHANGE_MACRO[] =
    "dim i\r\nsub main\r\nfor i = 1 to @LastLine\r\n@Change i, 0, 0, \"x\"\r\nnext\r\nprint str$(i)\r\nend sub\r\n";

// One run of a macro file as the macro list runs it; -1 when it printed
// nothing or raised an error.
double RunMacro(const char* name)
{
    const int boxes = Boxes;
    double t0 = benchtext::Now();
    RunMacroSpec(name);
    Pump();
    double seconds = benchtext::Now() - t0;
    return Boxes != boxes || !*MacroStatusText() ? -1 : seconds;
}

long ReadSum = 0;

double DirectRead(Document* doc)
{
    double t0 = benchtext::Now();
    long n = 0;
    for (int32_t row = 0; row < doc->RowCount; row++) {
        EnsureRowLoaded(doc, row);
        RowInfo info{};
        if (GetRowInfo(doc, row, 1, &info, nullptr) && info.Text) n += info.Length;
    }
    ReadSum = n;
    return benchtext::Now() - t0;
}

double DirectChange(Document* doc)
{
    double t0 = benchtext::Now();
    const int32_t rows = doc->RowCount;
    for (int32_t row = 0; row < rows; row++) ReplaceInLine(doc, row, 0, 0, "x", 1, -1);
    return benchtext::Now() - t0;
}

struct Result {
    benchtext::Paired read, change;
    int32_t rows = 0;
    benchtext::Paired xRead, xChange;   // in the real program
};

// The two macros sent to the real program holding a copy of the document:
// each writes its answer to a file, which ends the wait.
void MeasureInEditor(Document* doc, const std::string& file, int pairs, Result* r)
{
    benchx::Display x;
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return;
    self[n] = 0;
    const std::string bin = std::string(self).substr(0, std::string(self).rfind('/'));
    if (!x.Start(bin)) return;
    const std::string copy = x.dir + "/" + file, result = x.dir + "/result.txt";
    WriteFile(copy, ReadAll(PathOf(file)));
    WriteFile(x.dir + "/read.mac", benchx::WritingResult(READ_MACRO, result, false));
    WriteFile(x.dir + "/change.mac", benchx::WritingResult(CHANGE_MACRO, result, false));
    // The editor loads a large file as far as it shows it: the caret is
    // sent to its end first, so that the whole document is there.
    if (!x.StartEditor({copy}) || !x.Send("IDM_MoveFileBottom") || !x.Send("IDM_WindowCascade")) {
        std::printf("%s: the editor on X did not answer\n", file.c_str());
        return;
    }
    r->xRead = benchtext::RunPaired(pairs < 9 ? 9 : pairs, [&] { return x.SendAndWait("read.mac", result); },
                                    [&] { return DirectRead(doc); });
    r->xChange = benchtext::RunPaired(pairs, [&] { return x.SendAndWait("change.mac", result); },
                                      [&] { return DirectChange(doc); });
}

// Pairs: more for the small document and for reading, whose runs are short.
Result Measure(Document* doc, int pairs)
{
    Result r;
    r.rows = doc->RowCount;
    r.read = benchtext::RunPaired(pairs < 9 ? 9 : pairs, [] { return RunMacro("read.mac"); },
                                  [&] { return DirectRead(doc); });
    std::string printed = MacroStatusText();
    DirectRead(doc);
    if (std::atol(printed.c_str()) != ReadSum)
        std::printf("the macro read %s bytes, the direct path %ld\n", printed.c_str(), ReadSum);
    r.change = benchtext::RunPaired(pairs, [] { return RunMacro("change.mac"); }, [&] { return DirectChange(doc); });
    return r;
}

}  // namespace

int main()
{
    std::string small = benchtext::Generate(size_t(1) << 20, true), large = benchtext::Generate(size_t(16) << 20, true);
    if (!StartEditor()) {
        std::printf("the editor did not start with the macro engine\n");
        return 1;
    }
    WriteFile(PathOf("MB1.TXT"), small);
    WriteFile(PathOf("MB16.TXT"), large);
    WriteFile(PathOf("read.mac"), READ_MACRO);
    WriteFile(PathOf("change.mac"), CHANGE_MACRO);
    Result results[2];
    const char* names[2] = {"1 MB", "16 MB"};
    const char* files[2] = {"MB1.TXT", "MB16.TXT"};
    std::printf("medians of runs in turn (15 at 1 MB; 9 reading and 5 changing at 16 MB): macro, direct path, ratio\n");
    for (int i = 0; i < 2; i++) {
        Document* doc = OpenWhole(PathOf(files[i]));
        if (!doc) {
            std::printf("%s: open failed\n", files[i]);
            return 1;
        }
        results[i] = Measure(doc, i == 0 ? 15 : 5);
        MeasureInEditor(doc, files[i], i == 0 ? 15 : 5, &results[i]);
        const Result& r = results[i];
        std::printf("%-6s %8ld rows  @Text$ %10s %10s %6.2f   @Change %10s %10s %6.2f\n", names[i], long(r.rows),
                    benchtext::Seconds(r.read.ours).c_str(), benchtext::Seconds(r.read.theirs).c_str(), r.read.ratio,
                    benchtext::Seconds(r.change.ours).c_str(), benchtext::Seconds(r.change.theirs).c_str(),
                    r.change.ratio);
        std::fflush(stdout);
        benchtext::TableTimes("members", std::string("@Text$ every row ") + names[i] + " / direct", r.read.ours,
                              r.read.theirs, r.read.ratio, 5.0);
        benchtext::TableTimes("members", std::string("@Change every row ") + names[i] + " / direct", r.change.ours,
                              r.change.theirs, r.change.ratio, 5.0);
        std::printf("%-6s in vjw on X: @Text$ %10s %6.2f   @Change %10s %6.2f\n", names[i],
                    benchtext::Seconds(r.xRead.ours).c_str(), r.xRead.ratio, benchtext::Seconds(r.xChange.ours).c_str(),
                    r.xChange.ratio);
        std::fflush(stdout);
        benchtext::TableTimes("members X", std::string("@Text$ every row ") + names[i] + ", vjw / direct", r.xRead.ours,
                              r.xRead.theirs, r.xRead.ratio, 5.0);
        benchtext::TableTimes("members X", std::string("@Change every row ") + names[i] + ", vjw / direct",
                              r.xChange.ours, r.xChange.theirs, r.xChange.ratio, 5.0);
    }
    const Result &a = results[0], &b = results[1];
    const double readRow1 = a.read.ours / a.rows, readRow16 = b.read.ours / b.rows;
    const double changeRow1 = a.change.ours / a.rows, changeRow16 = b.change.ours / b.rows;
    std::printf("per row, 16 MB over 1 MB: @Text$ %.2f, @Change %.2f\n", readRow16 / readRow1,
                changeRow16 / changeRow1);
    benchtext::TableTimes("members", "@Text$ per row 16 MB / 1 MB", readRow16, readRow1, readRow16 / readRow1, 1.2);
    benchtext::TableTimes("members", "@Change per row 16 MB / 1 MB", changeRow16, changeRow1,
                          changeRow16 / changeRow1, 1.2);
    const double xRead1 = a.xRead.ours / a.rows, xRead16 = b.xRead.ours / b.rows;
    const double xChange1 = a.xChange.ours / a.rows, xChange16 = b.xChange.ours / b.rows;
    if (a.xRead.ours > 0 && b.xRead.ours > 0)
        benchtext::TableTimes("members X", "@Text$ per row 16 MB / 1 MB, vjw", xRead16, xRead1, xRead16 / xRead1, 1.2);
    if (a.xChange.ours > 0 && b.xChange.ours > 0)
        benchtext::TableTimes("members X", "@Change per row 16 MB / 1 MB, vjw", xChange16, xChange1,
                              xChange16 / xChange1, 1.2);
    std::fflush(stdout);
    std::string cmd = "rm -rf '" + Dir + "'";
    std::_Exit(std::system(cmd.c_str()) == 0 ? 0 : 1);
}
