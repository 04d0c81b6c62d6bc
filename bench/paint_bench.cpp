// Painting as an edit window does it: rows of Shift-JIS text in the fixed
// face drawn with ExtTextOut (opaque, with advances) into a window-sized
// surface, and the blits that scroll it; then the painter itself over a
// window of C source, coloured and not, and after "/*" is typed at the top
// of a small and of a large document; then the ratios of the summary table.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <functional>
#include <unistd.h>
#include <string>
#include <vector>
#include "win.h"
#include "platform/gdi/surface.h"

#include "benchtext.h"

#include "display/colors.h"
#include "display/font.h"
#include "display/glyphs.h"
#include "display/keywords.h"
#include "display/paint.h"
#include "editing/services.h"
#include "plat/headless.h"
#include "shell/services.h"
#include "textstore/edit.h"
#include "textstore/linereader.h"
#include "textstore/scratch.h"
#include "textstore/settings.h"
#include "textstore/swapfile.h"
#include "textstore/textpool.h"

#include "display/services.h"

namespace {

struct Screen {
    plat::Surface* surface = plat::SurfaceCreate(800, 600);
    HDC dc = plat::GdiCreateWindowDC(0, surface, POINT{0, 0}, RECT{0, 0, 800, 600});
    HFONT font = 0;
    Screen() {
        LOGFONT lf{};
        lf.lfHeight = 16;
        lf.lfCharSet = SHIFTJIS_CHARSET;
        lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
        strcpy(lf.lfFaceName, "ＭＳ ゴシック");
        font = CreateFontIndirect(&lf);
        SelectObject(dc, font);
    }
    ~Screen() {
        SelectObject(dc, GetStockObject(SYSTEM_FONT));
        DeleteObject(font);
        plat::GdiDestroyWindowDC(dc);
        plat::SurfaceDestroy(surface);
    }
};

void PaintWindowOfText(benchmark::State& state) {
    Screen s;
    std::string row = "日本語のテキストと ASCII text, 漢字かな交じり文 0123456789 ｶﾀｶﾅ";
    std::vector<int> advances(row.size(), 8);
    for (auto _ : state) {
        for (int y = 0; y < 600; y += 16) {
            RECT r{0, y, 800, y + 16};
            ExtTextOut(s.dc, 0, y, ETO_OPAQUE | ETO_CLIPPED, &r, row.data(), (UINT)row.size(), advances.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * (600 / 16));
}
BENCHMARK(PaintWindowOfText)->Unit(benchmark::kMillisecond);

void ScrollWindowByRows(benchmark::State& state) {
    Screen s;
    for (auto _ : state) ScrollDC(s.dc, 0, -16, nullptr, nullptr, 0, nullptr);
}
BENCHMARK(ScrollWindowByRows)->Unit(benchmark::kMicrosecond);

// Rows painted in a memory bitmap and blitted to the window, one by one.
void BlitRowsFromMemory(benchmark::State& state) {
    Screen s;
    HDC mem = CreateCompatibleDC(s.dc);
    HBITMAP row = CreateCompatibleBitmap(s.dc, 800, 16);
    HGDIOBJ old = SelectObject(mem, row);
    PatBlt(mem, 0, 0, 800, 16, WHITENESS);
    for (auto _ : state)
        for (int y = 0; y < 600; y += 16) BitBlt(s.dc, 0, y, 800, 16, mem, 0, 0, SRCCOPY);
    SelectObject(mem, old);
    DeleteObject(row);
    DeleteDC(mem);
}
BENCHMARK(BlitRowsFromMemory)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------------------
// The painter itself: PaintEditWindow over a window of C source on the
// headless backend, coloured through a keyword file or not.

LRESULT CALLBACK BenchPaintProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT) return DefWindowProc(hwnd, message, wParam, lParam);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    PaintEditWindow(hwnd, dc, &ps.rcPaint);
    EndPaint(hwnd, &ps);
    return 0;
}

const char* const CSource[] = {
    "#include <stdio.h>",
    "static int count(const char* s) /* counts the bytes of s */",
    "{",
    "    int n = 0;  // the count so far",
    "    while (*s++) n++;",
    "    if (n > 10) return -1;",
    "    printf(\"n=%d \\\"quoted\\\"\\n\", n);",
    "    /* a comment that runs",
    "       over two lines */ return n;",
    "}",
};

// A text store, a document window and a document of C source.
struct Editor {
    HWND window = 0;
    Document* doc = nullptr;
    char dir[64] = "/tmp/vjbenchXXXXXX";
    Editor(int32_t bytes) {
        plat::HeadlessUse();
        mkdtemp(dir);
        std::snprintf(ProgramDirectory, sizeof ProgramDirectory, "%s", dir);
        std::snprintf(CommonSettings.SwapDir, sizeof CommonSettings.SwapDir, "%s", dir);
        AllocScratchBuffers();
        AllocSmallBuffers();
        AllocDocumentBuffers();
        AllocReadBuffers();
        InitTextPool(4096);
        CreateSwapFile();
        std::string kwd = std::string(dir) + "/c.kwd";
        FILE* f = std::fopen(kwd.c_str(), "wb");
        std::fputs("if\nelse\nint\nchar\nreturn\nwhile\nstatic\nconst\n\t-Z\n#include\n", f);
        std::fclose(f);
        LoadKeywordFile(0, kwd.c_str());
        WNDCLASS wc{};
        wc.lpfnWndProc = BenchPaintProc;
        wc.cbWndExtra = 2;
        wc.lpszClassName = "BenchDocument";
        RegisterClass(&wc);
        window = CreateWindow("BenchDocument", "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, 0, 0, 0, nullptr);
        SetWindowWord(window, 0, 0);
        doc = &DocumentTable[0];
        std::strcpy(doc->Pathname, "/TMP/BENCH.C");
        ResetDocument(doc);
        AllocBlockTable(doc);
        doc->Window = window;
        doc->Width = 80;
        doc->TabStop = 8;
        doc->FullyLoaded = 1;
        doc->VerticalExtent = 640;
        doc->ScreenHeight = 30;
        doc->PrintReturn = doc->PrintEOF = 1;
        for (int i = 0; doc->LoadedBytes < bytes; ++i) {
            const char* line = CSource[i % 10];
            InsertLine(doc, doc->RowCount, line, int(strlen(line)), LINE_END_CRLF);
        }
        HDC dc = GetDC(window);
        for (int i = 0; i < COLOR_ITEM_COUNT; ++i) CurrentColors[i] = DefaultColor(i);
        CreatePaintObjects(dc);
        CreateDocumentFonts(doc, dc, "ＭＳ ゴシック", 16);
        BuildMarkGlyphs(doc, dc);
        ReleaseDC(window, dc);
        Colour(true);
        UpdateCommentState(doc, -1, -1);
        Paint();
    }
    ~Editor() {
        FreeMarkGlyphs(doc);
        ResetDocumentFont(doc);
        DeletePaintObjects();
        doc->Window = 0;
        DestroyWindow(window);
        FreeDocumentBlocks(doc);
        FreeKeywordFiles();
        CloseSwapFile();
        FreeTextStore();
        FreeReadBuffers();
        FreeSmallBuffers();
        FreeScratchBuffers();
        std::string cmd = std::string("rm -rf ") + dir;
        if (std::system(cmd.c_str())) {}
    }
    void Colour(bool on) {
        doc->Language = on ? 1 : 0;
        doc->ColorString = doc->ColorComment = doc->ColorKeyword = on ? 1 : 0;
    }
    // A paint and, when its comment rescan asked for one, the repaint.
    void Paint() {
        InvalidateRect(window, nullptr, FALSE);
        UpdateWindow(window);
        UpdateWindow(window);
    }
};

void PaintColouredCSource(benchmark::State& state) {
    Editor e(1 << 16);
    for (auto _ : state) e.Paint();
}
BENCHMARK(PaintColouredCSource)->Unit(benchmark::kMicrosecond);

void PaintUncolouredCSource(benchmark::State& state) {
    Editor e(1 << 16);
    e.Colour(false);
    for (auto _ : state) e.Paint();
}
BENCHMARK(PaintUncolouredCSource)->Unit(benchmark::kMicrosecond);

// The same rows as bare text calls, one ExtTextOut per row.
void PaintBareRowsOfCSource(benchmark::State& state) {
    Screen s;
    std::vector<int> advances(100, 8);
    for (auto _ : state) {
        for (int row = 0; row < 30; ++row) {
            const char* text = CSource[row % 10];
            RECT r{0, row * 16, 640, row * 16 + 16};
            ExtTextOut(s.dc, 0, row * 16, ETO_OPAQUE | ETO_CLIPPED, &r, text, UINT(strlen(text)), advances.data());
        }
    }
}
BENCHMARK(PaintBareRowsOfCSource)->Unit(benchmark::kMicrosecond);

// "/*" typed at the top and taken back, each followed by the paint: the
// paint rescans the view only, whatever the document's size.
void TypeCommentOpenerAndPaint(benchmark::State& state) {
    Editor e(int32_t(state.range(0)));
    for (auto _ : state) {
        ReplaceInLine(e.doc, 0, 0, 0, "/*", 2, 0);
        e.Paint();
        ReplaceInLine(e.doc, 0, 0, 2, "", 0, 0);
        e.Paint();
    }
}
BENCHMARK(TypeCommentOpenerAndPaint)->Arg(1 << 16)->Arg(1048576 - 4096)->Unit(benchmark::kMicrosecond);

// The table's ratios, each side the median of batches of paints: coloured
// and uncoloured in turn on the same document, the painter against the
// bare text calls, and "/*" at the top of the large and of the small
// document in turn (one editor at a time, made anew for each run).
double BatchSeconds(int paints, const std::function<void()>& paint) {
    double t0 = benchtext::Now();
    for (int i = 0; i < paints; ++i) paint();
    return (benchtext::Now() - t0) / paints;
}

void BareRows(Screen& s) {
    static std::vector<int> advances(100, 8);
    for (int row = 0; row < 30; ++row) {
        const char* text = CSource[row % 10];
        RECT r{0, row * 16, 640, row * 16 + 16};
        ExtTextOut(s.dc, 0, row * 16, ETO_OPAQUE | ETO_CLIPPED, &r, text, UINT(strlen(text)), advances.data());
    }
}

double CommentOpener(int32_t bytes) {
    Editor e(bytes);
    return benchtext::MedianSeconds(5, [&] {
        return BatchSeconds(10, [&] {
            ReplaceInLine(e.doc, 0, 0, 0, "/*", 2, 0);
            e.Paint();
            ReplaceInLine(e.doc, 0, 0, 2, "", 0, 0);
            e.Paint();
        });
    });
}

void Table() {
    benchtext::Paired colour, bare;
    {
        Editor e(1 << 16);
        colour = benchtext::RunPaired(
            15, [&] { e.Colour(true); return BatchSeconds(20, [&] { e.Paint(); }); },
            [&] { e.Colour(false); return BatchSeconds(20, [&] { e.Paint(); }); });
        Screen s;
        e.Colour(true);
        bare = benchtext::RunPaired(15, [&] { return BatchSeconds(20, [&] { e.Paint(); }); },
                                    [&] { return BatchSeconds(20, [&] { BareRows(s); }); });
    }
    // The two documents in turn, each in an editor of its own.
    const benchtext::Paired opener = benchtext::RunPaired(5, [] { return CommentOpener(1048576 - 4096); },
                                                          [] { return CommentOpener(1 << 16); });
    const double small = opener.theirs, large = opener.ours;
    std::printf("\ncoloured %s, uncoloured %s: %.2f; painter %s, bare text calls %s: %.2f\n",
                benchtext::Seconds(colour.ours).c_str(), benchtext::Seconds(colour.theirs).c_str(), colour.ratio,
                benchtext::Seconds(bare.ours).c_str(), benchtext::Seconds(bare.theirs).c_str(), bare.ratio);
    std::printf("\"/*\" typed and taken back, with the paints: 1 MB %s, 64 KB %s: %.2f\n",
                benchtext::Seconds(large).c_str(), benchtext::Seconds(small).c_str(), opener.ratio);
    benchtext::TableTimes("paint", "coloured C window / uncoloured", colour.ours, colour.theirs, colour.ratio, 1.3);
    benchtext::TableTimes("paint", "painter / bare text calls", bare.ours, bare.theirs, bare.ratio, 0);
    benchtext::TableTimes("paint", "\"/*\" at the top, 1 MB / 64 KB", large, small, opener.ratio, 1.2);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    Table();
    benchmark::Shutdown();
    return 0;
}
