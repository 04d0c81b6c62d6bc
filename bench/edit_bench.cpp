// Editing at the middle of large documents, in a painted document window
// of the headless backend with the default pool and the swap file: one
// typed character through ExecuteInput with the repaint it causes (typed
// and taken back), one MoveDownChar and one ScrollDownPage, at 1 MB, 64 MB
// and as far down a 256 MB file as the loader gets; each size's times over
// the 1 MB ones.  Then opening the 64 MB file and going to its last line,
// against Vim doing the same, and the resident memory after each open.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <vector>

#include "benchstore.h"
#include "benchtext.h"
#include "common/wjis.h"
#include "display/colors.h"
#include "display/font.h"
#include "display/glyphs.h"
#include "display/paint.h"
#include "editing/caret.h"
#include "editing/commands.h"
#include "editing/cursor.h"
#include "editing/keys.h"
#include "editing/select.h"
#include "plat/headless.h"
#include "shell/services.h"
#include "textstore/document.h"
#include "textstore/linereader.h"
#include "textstore/loader.h"
#include "textstore/rows.h"
#include "textstore/scratch.h"
#include "textstore/settings.h"
#include "textstore/swapfile.h"
#include "textstore/textpool.h"
#include "textstore/undo.h"

namespace {

// Time points are plain doubles in seconds, so two of them subtract directly; Micro and Seconds
// below only scale or name the difference.
struct Clock {
    using time_point = double;
    static double now() { return benchtext::Now(); }
};

// UpdateWindow sends WM_PAINT straight to this procedure when part of the window is invalid, so
// the painting is finished before the call returns and falls inside the timed spans of Measure.
// BeginPaint also validates the update region; without it the same area would stay due for
// painting.
LRESULT CALLBACK BenchDocumentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_PAINT) return DefWindowProc(hwnd, message, wParam, lParam);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    PaintEditWindow(hwnd, dc, &ps.rcPaint);
    EndPaint(hwnd, &ps);
    return 0;
}

std::string WorkDir;
HWND Window;
HDC WindowDC;

void StartEditor()
{
    // A writable array, because mkdtemp replaces the X's in place.
    char tmpl[] = "/tmp/vjeditbenchXXXXXX";
    WorkDir = mkdtemp(tmpl);
    std::snprintf(ProgramDirectory, sizeof ProgramDirectory, "%s", WorkDir.c_str());
    // "ファイルが大きすぎます" and other boxes are answered with Enter.
    benchstore::Start(WorkDir.c_str());
    CreateCutBuffers();
    InitKeyTables();
    ResolveKeyCommands();
    WNDCLASS wc{};
    wc.lpfnWndProc = BenchDocumentProc;
    // Room for one WORD at offset 0, the one SetWindowWord fills below.
    wc.cbWndExtra = 2;
    wc.lpszClassName = "EditBenchDocument";
    RegisterClass(&wc);
    // A popup without border or caption, so the whole 800 by 600 is client area and gets painted.
    Window = CreateWindow("EditBenchDocument", "", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, 0, 0, 0, nullptr);
    SetWindowWord(Window, 0, 0);
    // Kept for the whole run: Open makes each document's fonts and mark glyphs with it.
    WindowDC = GetDC(Window);
    for (int i = 0; i < COLOR_ITEM_COUNT; ++i) CurrentColors[i] = DefaultColor(i);
    CreatePaintObjects(WindowDC);
    ActiveDocumentWindow = Window;
    SetFocus(Window);
}

std::string PathOf(const char* name) { return WorkDir + "/" + name; }

void WriteFile(const std::string& path, const std::string& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// Gives -1 when the status file cannot be opened or has no VmRSS line. The number is read from
// just past the six characters of the label: strtol skips the blanks and stops at the unit, so
// "VmRSS:   5120 kB" gives 5120.
long ResidentKB()
{
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmRSS:", 6) == 0) kb = std::strtol(line + 6, nullptr, 10);
    std::fclose(f);
    return kb;
}

// Opens the file in slot 0, shown in the window; null on failure.
Document* Open(const std::string& path)
{
    Document* doc = &DocumentTable[0];
    // A set Window marks a slot used by an earlier call, whose file, blocks and glyphs are
    // released before the slot is filled again. The first call skips this. Handle 0 counts as
    // open; -1 means none.
    if (doc->Window) {
        if (doc->FileHandle >= 0) _lclose(HFILE(doc->FileHandle));
        doc->FileHandle = -1;
        FreeDocumentBlocks(doc);
        FreeMarkGlyphs(doc);
    }
    doc->Window = Window;
    doc->KanjiCode = KANJI_SJIS;
    if (!LoadDocument(path.c_str(), doc)) return nullptr;
    // Assigned on both sides of the load, so the layout below finds the window whatever
    // LoadDocument does to the field.
    doc->Window = Window;
    CreateDocumentFonts(doc, WindowDC, "ＭＳ ゴシック", 16);
    BuildMarkGlyphs(doc, WindowDC);
    LayoutDocumentWindow(doc);
    return doc;
}

struct Costs {
    double Type = 0, Down = 0, Page = 0;  // microseconds, medians
    // The row the cursor really stood on after the jump, not the one asked for.
    int32_t Row = 0;
};

// Takes its own copy, so sorting leaves the caller's samples in order. With 21 samples the result
// is element 10, the true middle; an even count gives the upper of the two middle ones.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double Micro(Clock::time_point a, Clock::time_point b) { return (b - a) * 1e6; }

// The three operations at `row`, each repeated and its median taken.
Costs Measure(Document* doc, int32_t row)
{
    Costs c;
    GotoRow(doc, row, 0x8000);
    doc->CursorByte = 0;
    doc->CursorColumn = -1;
    // The jump is settled and painted before any clock starts, so the first typing sample does not
    // pay for it.
    ExecuteInput(Window, 0, INPUT_AFTER_CHANGE);
    UpdateWindow(Window);
    c.Row = doc->CursorRow;
    std::vector<double> type, down, page;
    for (int i = 0; i < 21; i++) {
        // Typed and taken back at the same place, so no line grows.
        int32_t at = doc->CursorRow;
        Clock::time_point t0 = Clock::now();
        ExecuteInput(Window, 'x', INPUT_CHAR);
        UpdateWindow(Window);
        Clock::time_point t1 = Clock::now();
        type.push_back(Micro(t0, t1));
        // Outside the clock: Type covers the insertion and its repaint alone. The repaint here is
        // forced at once, or it would be charged to the MoveDownChar sample that follows.
        ExecuteInput(Window, VK_BACK, INPUT_KEY);
        UpdateWindow(Window);
        doc->CursorRow = at;

        t0 = Clock::now();
        ExecuteInput(Window, IDM_MoveDownChar, INPUT_COMMAND);
        UpdateWindow(Window);
        t1 = Clock::now();
        down.push_back(Micro(t0, t1));

        // The line move is not undone, so the page scroll starts from where MoveDownChar left the
        // cursor.
        t0 = Clock::now();
        ExecuteInput(Window, IDM_ScrollDownPage, INPUT_COMMAND);
        UpdateWindow(Window);
        t1 = Clock::now();
        page.push_back(Micro(t0, t1));
        // Back to the middle for the next round.
        GotoRow(doc, row, 0x8000);
        // The way back and its repaint are untimed too, which lets each round start from the same
        // painted state.
        ExecuteInput(Window, 0, INPUT_AFTER_CHANGE);
        UpdateWindow(Window);
    }
    c.Type = Median(type);
    c.Down = Median(down);
    c.Page = Median(page);
    return c;
}

void Report(const char* what, const Costs& c, const Costs& base)
{
    // The ratios come in the order type, down, page. For the 1 MB file c and base are equal, so
    // they read 1.00.
    std::printf("%-26s row %9ld  type %8.1f us  down %8.1f us  page %8.1f us   ratios %.2f %.2f %.2f\n", what,
                long(c.Row), c.Type, c.Down, c.Page, c.Type / base.Type, c.Down / base.Down, c.Page / base.Page);
}

// The three costs at one size against the 1 MB ones: flat, at most 1.2.
void TableCosts(const char* size, const Costs& c, const Costs& base)
{
    const struct {
        const char* name;
        double us, baseUs;
    } ops[] = {{"typing", c.Type, base.Type}, {"MoveDownChar", c.Down, base.Down}, {"ScrollDownPage", c.Page, base.Page}};
    // Costs holds microseconds and the table takes seconds: 250 us is passed as 0.00025. The ratio
    // needs no scaling.
    for (const auto& op : ops)
        benchtext::TableTimes("edit", std::string(op.name) + " " + size + " / 1 MB", op.us * 1e-6, op.baseUs * 1e-6,
                              op.us / op.baseUs, 1.2);
}

double Seconds(Clock::time_point a, Clock::time_point b) { return b - a; }

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    StartEditor();
    std::printf("pool %u KB (TextBuffer), swap file in %s\n", unsigned(CommonSettings.TextBuffer), WorkDir.c_str());
    // Taken after the editor's set-up but before the sample text exists, so it counts the former
    // and not the latter.
    long bare = ResidentKB();

    struct File {
        const char* name;
        size_t mb;
    } files[] = {{"MB1.TXT", 1}, {"MB64.TXT", 64}, {"MB256.TXT", 256}};
    // One text serves all three files: the smaller ones are its first 1 MB and 64 MB, so sizes are
    // compared on the same content.
    std::string text256 = benchtext::Generate(size_t(256) << 20, true);
    for (const File& f : files) WriteFile(PathOf(f.name), text256.substr(0, f.mb << 20));
    text256.clear();
    // clear alone keeps the capacity, and the 256 MB buffer would then weigh on every resident
    // figure below.
    text256.shrink_to_fit();

    Costs base;
    long resident1 = 0, resident64 = 0;
    // The 1 MB file has to come first, since its costs become the base the later ones are divided
    // by.
    for (const File& f : files) {
        Clock::time_point t0 = Clock::now();
        Document* doc = Open(PathOf(f.name));
        if (!doc) {
            std::printf("%s: open failed\n", f.name);
            continue;
        }
        LoadUpToRow(doc, -1);
        Clock::time_point t1 = Clock::now();
        // With 1,000,000 rows this is row 500,000, or 999,800 for the 256 MB file; the 200 rows
        // left there give the downward moves loaded text to go through.
        int32_t middle = f.mb == 256 ? doc->RowCount - 200 : doc->RowCount / 2;
        Costs c = Measure(doc, middle);
        if (f.mb == 1) base = c;
        char what[64];
        std::snprintf(what, sizeof what, "%s (%s)", f.name, f.mb == 256 ? "as far as loaded" : "middle");
        Report(what, c, base);
        if (f.mb == 64) TableCosts("64 MB", c, base);
        if (f.mb == 256) TableCosts("256 MB (as far as loaded)", c, base);
        // Read after Measure, so memory touched by the edits and scrolling is included.
        if (f.mb == 1) resident1 = ResidentKB();
        if (f.mb == 64) resident64 = ResidentKB();
        std::printf("%-26s loaded %.2f s, %ld rows, %ld KB resident (%ld KB before any file)\n", "", Seconds(t0, t1),
                    long(doc->RowCount), ResidentKB(), bare);
    }

    benchtext::TableRow("edit", "resident with 64 MB open / with 1 MB open", std::to_string(resident64) + " KB",
                        std::to_string(resident1) + " KB", double(resident64) / double(resident1), 1.2);

    // Opening the 64 MB file and going to its last line, against Vim, in
    // turn three times.
    {
        long lastRow = -1;
        // The span starts before Open, so it includes releasing the document still in the slot. No
        // LoadUpToRow comes first: whatever loading the last line needs happens inside the timed
        // command. The failure value is written -1.0 because both returns must deduce to double.
        auto ours = [&] {
            Clock::time_point t0 = Clock::now();
            Document* doc = Open(PathOf("MB64.TXT"));
            if (!doc) return -1.0;
            ExecuteInput(Window, IDM_MoveFileBottom, INPUT_COMMAND);
            UpdateWindow(Window);
            lastRow = long(doc->CursorRow);
            return Seconds(t0, Clock::now());
        };
        // The shell's command -v exits with 0 only when vim is found.
        if (std::system("command -v vim >/dev/null 2>&1") == 0) {
            // Vim is timed as a whole process, start-up included, while ours runs inside this one.
            // -u NONE skips the user's vimrc, -es runs without a screen, +$ goes to the last line
            // and +q quits.
            benchtext::Paired p = benchtext::RunPaired(3, ours, [&] {
                return benchtext::ProcessSeconds({"vim", "-u", "NONE", "-es", "+$", "+q", PathOf("MB64.TXT")});
            });
            std::printf("open MB64.TXT and MoveFileBottom: %.2f s (last row %ld), %ld KB resident\n", p.ours, lastRow,
                        ResidentKB());
            std::printf("vim -u NONE -es +'$' +q on the same bytes: %.2f s; ratio %.2f (medians of 3 in turn)\n",
                        p.theirs, p.ratio);
            benchtext::TableTimes("edit", "open 64 MB, last line / vim", p.ours, p.theirs, p.ratio, 1.0);
        } else {
            std::printf("open MB64.TXT and MoveFileBottom: %.2f s; vim is not installed: no peer time\n", ours());
        }
    }
    for (const File& f : files) _unlink(PathOf(f.name).c_str());
    std::string cleanup = "rm -rf '" + WorkDir + "'";
    // A failed removal does not change the exit status.
    if (std::system(cleanup.c_str()) != 0) {
    }
    return 0;
}
