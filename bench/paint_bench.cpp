// Painting as an edit window does it: rows of Shift-JIS text in the fixed
// face drawn with ExtTextOut (opaque, with advances) into a window-sized
// surface, and the blits that scroll it.
#include <benchmark/benchmark.h>
#include <cstring>
#include <string>
#include <vector>
#include "win.h"
#include "platform/gdi/surface.h"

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

}  // namespace

BENCHMARK_MAIN();
