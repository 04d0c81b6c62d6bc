// The X11 backend on a real X server (Xvfb under make test): a top-level
// window shown with Japanese text, what the screen shows of it, keys and
// clicks as the server delivers them, and the CLIPBOARD selection.
// Skipped when no display is set.
#include <gtest/gtest.h>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "win.h"
#include "platform/backend/backend.h"
#include "platform/backend/x11/x11test.h"
#include "platform/gdi/surface.h"
#include "plat/kernel.h"
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class X11 : public testing::Test {
protected:
    plat::Backend* backend = nullptr;
    std::vector<plat::InputEvent> events;

    void SetUp() override {
        if (!getenv("DISPLAY") || !*getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY: the X11 tests need a display";
        backend = plat::X11Backend();
        ASSERT_TRUE(backend->open()) << "DISPLAY is set but the X display cannot be used";
        plat::X11SetEventSink([this](const plat::InputEvent& e) { events.push_back(e); });
    }
    void TearDown() override {
        if (!backend) return;
        plat::X11SetEventSink(nullptr);
        backend->close();
    }
    // Takes events until one of the kind comes, at most a few seconds.
    const plat::InputEvent* WaitFor(plat::InputEvent::Kind kind) {
        for (int i = 0; i < 100; ++i) {
            for (const auto& e : events)
                if (e.kind == kind) return &e;
            backend->waitEvents(50);
        }
        return nullptr;
    }
};

const char* Utf8(const char8_t* s) {
    return reinterpret_cast<const char*>(s);
}

TEST_F(X11, WindowShowsWhatItsSurfaceHolds) {
    const HWND hwnd = 0x4001;
    RECT place{20, 30, 20 + 320, 30 + 80};
    // Unframed, so that it takes no focus from tests running beside it.
    backend->createTopLevel(hwnd, place, false, "日本語のウィンドウ");
    plat::Surface* surface = plat::SurfaceCreate(320, 80);
    // A child drawn into the top-level surface at its offset.
    HDC frame = plat::GdiCreateWindowDC(hwnd, surface, POINT{0, 0}, RECT{0, 0, 320, 80});
    RECT all{0, 0, 320, 80};
    FillRect(frame, &all, (HBRUSH)GetStockObject(LTGRAY_BRUSH));
    HDC child = plat::GdiCreateWindowDC(hwnd, surface, POINT{10, 10}, RECT{10, 10, 310, 70});
    RECT client{0, 0, 300, 60};
    FillRect(child, &client, (HBRUSH)GetStockObject(WHITE_BRUSH));
    LOGFONT lf{};
    lf.lfHeight = 16;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    strcpy(lf.lfFaceName, "ＭＳ ゴシック");
    HFONT font = CreateFontIndirect(&lf);
    HGDIOBJ old = SelectObject(child, font);
    TextOut(child, 4, 4, "日本語のテキスト", 16);
    SelectObject(child, old);
    DeleteObject(font);
    backend->showTopLevel(hwnd, true, true);
    // Shown: the desktop asks for the picture, and gets the surface.
    ASSERT_NE(WaitFor(plat::InputEvent::Expose), nullptr);
    backend->present(hwnd, surface, RECT{0, 0, 320, 80});
    plat::Surface* shot = plat::X11CaptureWindow(hwnd);
    ASSERT_NE(shot, nullptr);
    ASSERT_EQ(shot->width, 320);
    ASSERT_EQ(shot->height, 80);
    int differing = 0, dark = 0;
    for (int i = 0; i < 320 * 80; ++i) {
        if (shot->pixels[i] != surface->pixels[i]) ++differing;
        if ((shot->pixels[i] & 0xFF) < 0x80) ++dark;
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(dark, 100);   // the text is there
    plat::SurfaceDestroy(shot);
    plat::GdiDestroyWindowDC(child);
    plat::GdiDestroyWindowDC(frame);
    backend->destroyTopLevel(hwnd);
    plat::SurfaceDestroy(surface);
}

// A present puts the rectangle it is given and nothing else of the surface,
// through shared memory (where the server offers it) and through the
// connection alike.
TEST_F(X11, PresentPutsOnlyItsRectangle) {
    bool offered = plat::X11SharedMemory();
    for (bool shared : {true, false}) {
        if (shared && !offered) continue;
        plat::X11SetSharedMemory(shared);
        const HWND hwnd = 0x4005;
        backend->createTopLevel(hwnd, RECT{40, 40, 40 + 120, 40 + 60}, false, "present");
        plat::Surface* surface = plat::SurfaceCreate(120, 60);
        HDC dc = plat::GdiCreateWindowDC(hwnd, surface, POINT{0, 0}, RECT{0, 0, 120, 60});
        RECT all{0, 0, 120, 60};
        FillRect(dc, &all, (HBRUSH)GetStockObject(LTGRAY_BRUSH));
        events.clear();
        backend->showTopLevel(hwnd, true, true);
        ASSERT_NE(WaitFor(plat::InputEvent::Expose), nullptr);
        backend->present(hwnd, surface, all);
        FillRect(dc, &all, (HBRUSH)GetStockObject(BLACK_BRUSH));
        backend->present(hwnd, surface, RECT{10, 20, 30, 25});
        EXPECT_EQ(plat::X11SharedMemory(), shared);
        plat::Surface* shot = plat::X11CaptureWindow(hwnd);
        ASSERT_NE(shot, nullptr);
        int wrong = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 120; ++x) {
                bool inside = x >= 10 && x < 30 && y >= 20 && y < 25;
                uint32_t want = inside ? 0x000000 : 0xC0C0C0;
                if (shot->pixels[y * 120 + x] != want) ++wrong;
            }
        EXPECT_EQ(wrong, 0) << (shared ? "shared memory" : "connection");
        plat::SurfaceDestroy(shot);
        plat::GdiDestroyWindowDC(dc);
        backend->destroyTopLevel(hwnd);
        plat::SurfaceDestroy(surface);
    }
}

TEST_F(X11, KeysAndClicksBecomeInputEvents) {
    const HWND hwnd = 0x4002;
    // Apart from the windows of the tests beside it, which capture theirs.
    RECT place{20, 600, 220, 700};
    backend->createTopLevel(hwnd, place, false, "popup");
    backend->showTopLevel(hwnd, true, true);
    WaitFor(plat::InputEvent::Expose);
    events.clear();

    struct Case {
        unsigned long keysym;
        unsigned modifiers;
        unsigned vk;
        std::string text;
    } cases[] = {
        {0x61, 0, 'A', "a"},            // a
        {0x61, 1, 'A', "A"},            // Shift+a
        {0x61, 4, 'A', "\x01"},         // Ctrl+a
        {0xFFBE, 0, VK_F1, ""},         // F1
        {0xFF0D, 0, VK_RETURN, "\r"},   // Return
        {0xFF51, 0, VK_LEFT, ""},       // Left
        {0x35, 0, '5', "5"},            // 5
    };
    for (const Case& c : cases) {
        events.clear();
        ASSERT_TRUE(plat::X11SendKey(hwnd, c.keysym, c.modifiers));
        const plat::InputEvent* down = WaitFor(plat::InputEvent::KeyDown);
        ASSERT_NE(down, nullptr) << c.keysym;
        EXPECT_EQ(down->virtualKey, c.vk) << c.keysym;
        EXPECT_EQ(down->text, c.text) << c.keysym;
        EXPECT_EQ(down->window, hwnd);
        const plat::InputEvent* up = WaitFor(plat::InputEvent::KeyUp);
        ASSERT_NE(up, nullptr);
        EXPECT_EQ(up->virtualKey, c.vk);
    }
    const plat::InputEvent* left = nullptr;
    events.clear();
    ASSERT_TRUE(plat::X11SendClick(hwnd, 5, 7, 1));
    left = WaitFor(plat::InputEvent::ButtonDown);
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->button, 1u);
    EXPECT_EQ(left->x, 25);   // the layer's screen coordinates
    EXPECT_EQ(left->y, 607);
    ASSERT_NE(WaitFor(plat::InputEvent::ButtonUp), nullptr);
    events.clear();
    ASSERT_TRUE(plat::X11SendClick(hwnd, 1, 1, 2));
    const plat::InputEvent* right = WaitFor(plat::InputEvent::ButtonDown);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(right->button, 2u);
    backend->destroyTopLevel(hwnd);
}

TEST_F(X11, ClipboardTextCrossesToOtherPrograms) {
    // From the layer to another client: CR LF becomes LF, Shift-JIS UTF-8.
    ASSERT_TRUE(backend->setClipboardText("日本語\r\n二行目"));
    std::string outside;
    ASSERT_TRUE(plat::X11ClipboardPeerRead(&outside));
    EXPECT_EQ(outside, Utf8(u8"日本語\n二行目"));
    // The layer reads its own text back unchanged.
    std::string inside;
    ASSERT_TRUE(backend->getClipboardText(&inside));
    EXPECT_EQ(inside, "日本語\r\n二行目");
    // From another client to the layer.
    ASSERT_TRUE(plat::X11ClipboardPeerStart(Utf8(u8"外から\nok")));
    backend->waitEvents(100);   // the layer hears it lost the selection
    ASSERT_TRUE(backend->getClipboardText(&inside));
    EXPECT_EQ(inside, "外から\r\nok");
    EXPECT_EQ(backend->clipboardReplaced(), 0);
    // What Shift-JIS lacks comes in as the geta mark, counted; the rest whole.
    ASSERT_TRUE(plat::X11ClipboardPeerStart((std::string("caf\xC3\xA9 \xF0\x9F\x98\x80\n") + Utf8(u8"日本")).c_str()));
    ASSERT_TRUE(backend->getClipboardText(&inside));
    EXPECT_EQ(inside, "caf〓 〓\r\n日本");
    EXPECT_EQ(backend->clipboardReplaced(), 2);
    // An owner of Latin-1 alone is read so; one that gives no text leaves no text.
    ASSERT_TRUE(plat::X11ClipboardPeerStart("caf\xE9 ok", "STRING"));
    ASSERT_TRUE(backend->getClipboardText(&inside));
    EXPECT_EQ(inside, "caf〓 ok");
    EXPECT_EQ(backend->clipboardReplaced(), 1);
    ASSERT_TRUE(plat::X11ClipboardPeerStart("\x89PNG", "image/png"));
    ASSERT_TRUE(backend->getClipboardText(&inside));
    EXPECT_EQ(inside, "");

    // STRING is Latin-1, or refused where the text has more.
    ASSERT_TRUE(backend->setClipboardText("±×ab"));
    ASSERT_TRUE(plat::X11ClipboardPeerRead(&outside, "STRING"));
    EXPECT_EQ(outside, "\xB1\xD7" "ab");
    ASSERT_TRUE(backend->setClipboardText("日本"));
    EXPECT_FALSE(plat::X11ClipboardPeerRead(&outside, "STRING"));
    ASSERT_TRUE(plat::X11ClipboardPeerRead(&outside));
    EXPECT_EQ(outside, Utf8(u8"日本"));

    // Large text goes in pieces: 760 KB is more than one request carries.
    // (In this test and no other: the display has one CLIPBOARD, and the
    // tests may run side by side.)
    std::string sjis, expected;
    for (int i = 0; i < 40000; ++i) {
        sjis += "行の中身です\r\n";
        expected += Utf8(u8"行の中身です\n");
    }
    ASSERT_TRUE(backend->setClipboardText(sjis));
    ASSERT_TRUE(plat::X11ClipboardPeerRead(&outside));
    EXPECT_EQ(outside.size(), expected.size());
    EXPECT_TRUE(outside == expected);
    plat::X11ClipboardPeerStop();
}

TEST(X11Open, NoUsableDisplaySaysSoInOneLine) {
    const char* old = getenv("DISPLAY");
    std::string keep = old ? old : "";
    setenv("DISPLAY", ":9876", 1);   // no server there
    plat::X11Backend()->close();      // an earlier test may have left it open
    testing::internal::CaptureStderr();
    bool opened = plat::X11Backend()->open();
    std::string said = testing::internal::GetCapturedStderr();
    if (old) setenv("DISPLAY", keep.c_str(), 1);
    else unsetenv("DISPLAY");
    EXPECT_FALSE(opened);
    EXPECT_NE(said.find(":9876"), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

// A signal that asks the program to end and comes just before the loop's
// wait begins cuts that wait short: the loop sees it at once, not at the
// next event, which may never come.  In a child process of its own
// connection, which keeps the signal's handler.
TEST(X11Wait, EndSignalJustBeforeTheWaitCutsItShort) {
    if (!getenv("DISPLAY") || !*getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY: the X11 tests need a display";
    plat::X11Backend()->close();   // the child opens its own
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        if (!plat::X11Backend()->open()) _exit(1);
        plat::EndSessionOnSignals();
        raise(SIGTERM);
        plat::X11Backend()->waitEvents(-1);
        if (write(fds[1], "w", 1) != 1) {}
        _exit(0);
    }
    close(fds[1]);
    pollfd p{fds[0], POLLIN, 0};
    char c = 0;
    bool woke = poll(&p, 1, 30000) == 1 && read(fds[0], &c, 1) == 1 && c == 'w';
    close(fds[0]);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_TRUE(woke) << "the wait went on after the signal";
}

}  // namespace
