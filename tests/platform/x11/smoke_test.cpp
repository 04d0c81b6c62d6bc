// The window layer on the X11 backend: a frame with a child window is
// shown on the X screen, takes a key and a click, paints Japanese text, and
// the screen shows exactly what the layer's surface holds.
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <string>
#include "win.h"
#include "platform/backend/backend.h"
#include "platform/backend/x11/x11test.h"
#include "platform/gdi/surface.h"
#include "plat/drawlog.h"

namespace {

struct Seen {
    std::string chars;
    int clicks = 0;
    POINT click = {0, 0};
    int paints = 0;
} seen;

LRESULT ChildProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        LOGFONT lf{};
        lf.lfHeight = 16;
        lf.lfCharSet = SHIFTJIS_CHARSET;
        lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
        strcpy(lf.lfFaceName, "ＭＳ ゴシック");
        HFONT font = CreateFontIndirect(&lf);
        HGDIOBJ old = SelectObject(dc, font);
        TextOut(dc, 8, 8, "日本語を表示する窓", 18);
        TextOut(dc, 8, 30, seen.chars.c_str(), (int)seen.chars.size());
        SelectObject(dc, old);
        DeleteObject(font);
        EndPaint(hwnd, &ps);
        ++seen.paints;
        return 0;
    }
    case WM_CHAR:
        seen.chars += (char)wParam;
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_LBUTTONDOWN:
        ++seen.clicks;
        seen.click = POINT{(int16_t)LOWORD(lParam), (int16_t)HIWORD(lParam)};
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Runs the message loop until done() or about five seconds.
template <typename F>
bool Pump(F done) {
    for (int i = 0; i < 250; ++i) {
        MSG msg;
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        if (done()) return true;
        plat::CurrentBackend()->waitEvents(20);
    }
    return done();
}

TEST(X11Smoke, FrameWithChildTakesInputAndShowsText) {
    if (!getenv("DISPLAY") || !*getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY: the X11 tests need a display";
    plat::Backend* x11 = plat::X11Backend();
    ASSERT_TRUE(x11->open()) << "DISPLAY is set but the X display cannot be used";
    plat::SelectBackend(x11);
    seen = Seen{};

    WNDCLASS frameClass{};
    frameClass.lpfnWndProc = DefWindowProc;
    frameClass.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    frameClass.lpszClassName = "SmokeFrame";
    UnregisterClass("SmokeFrame", 0);   // a repeated run finds them registered
    UnregisterClass("SmokeChild", 0);
    ASSERT_TRUE(RegisterClass(&frameClass));
    WNDCLASS childClass{};
    childClass.lpfnWndProc = ChildProc;
    childClass.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    childClass.lpszClassName = "SmokeChild";
    ASSERT_TRUE(RegisterClass(&childClass));
    // Apart from the windows of the backend tests that may run beside it.
    HWND frame = CreateWindow("SmokeFrame", "X11 の試験", WS_OVERLAPPEDWINDOW, 500, 200, 420, 200, 0, 0, 0, nullptr);
    ASSERT_NE(frame, 0);
    HWND child = CreateWindow("SmokeChild", "", WS_CHILD | WS_VISIBLE, 10, 10, 360, 100, frame, 0, 0, nullptr);
    ASSERT_NE(child, 0);
    ShowWindow(frame, SW_SHOW);
    UpdateWindow(frame);
    SetFocus(child);
    ASSERT_TRUE(Pump([] { return seen.paints > 0; }));

    // A key typed on the X server arrives as WM_CHAR in the focus window.
    ASSERT_TRUE(plat::X11SendKey(frame, 'x', 0));
    ASSERT_TRUE(Pump([] { return seen.chars == "x"; })) << seen.chars;

    // A click in the child's client area, in its client coordinates.
    POINT at{20, 15};
    MapWindowPoints(child, 0, &at, 1);
    RECT frameRect{};
    GetWindowRect(frame, &frameRect);
    ASSERT_TRUE(plat::X11SendClick(frame, at.x - frameRect.left, at.y - frameRect.top, 1));
    ASSERT_TRUE(Pump([] { return seen.clicks == 1; }));
    EXPECT_EQ(seen.click.x, 20);
    EXPECT_EQ(seen.click.y, 15);

    // What the X screen shows is the layer's surface, text included.
    int rounds = 0;
    Pump([&] { return ++rounds > 10; });   // let pending painting reach the screen
    plat::Surface* surface = nullptr;
    POINT origin{};
    RECT visible{};
    ASSERT_TRUE(plat::UserWindowDrawArea(frame, false, &surface, &origin, &visible));
    plat::Surface* shot = plat::X11CaptureWindow(frame);
    ASSERT_NE(shot, nullptr);
    ASSERT_EQ(shot->width, surface->width);
    ASSERT_EQ(shot->height, surface->height);
    int differing = 0;
    for (int i = 0; i < shot->width * shot->height; ++i)
        if (shot->pixels[i] != surface->pixels[i]) ++differing;
    EXPECT_EQ(differing, 0);
    // The text's pixels: dark ones inside the child where the text is.
    POINT text{8, 8};
    MapWindowPoints(child, 0, &text, 1);
    int dark = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 9 * 16; ++x) {
            int sx = text.x - frameRect.left + x, sy = text.y - frameRect.top + y;
            if ((shot->pixels[sy * shot->width + sx] & 0xFF) < 0x80) ++dark;
        }
    EXPECT_GT(dark, 200);
    std::string path = testing::TempDir() + "x11-smoke.png";
    plat::WritePng(shot, path.c_str());
    plat::SurfaceDestroy(shot);

    DestroyWindow(frame);
    Pump([] { return true; });
    plat::SelectBackend(nullptr);
    x11->close();
}

}  // namespace
