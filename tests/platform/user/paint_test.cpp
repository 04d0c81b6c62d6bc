// Painting: update areas, WM_PAINT with erasing by the class brush, the DCs
// of windows, WM_SETREDRAW, scrolling pixels and the caret.
#include "platform/user/wmlog.h"

#include "platform/backend/backend.h"

using namespace wmtest;

namespace {

// Drives real windows on the headless backend and checks the outcome in three ways: the log of
// messages the window got, the update area that is still open, and pixels read back through a
// window DC. Each test starts from a visible 100 by 80 popup whose first paint has already been
// pumped away and whose log is empty, so whatever shows up later was caused by the test itself.
// Painting happens only when the queue is pumped or UpdateWindow is called, which is why many
// checks come in pairs around Pump.
struct PaintTest : Fixture {
    HWND frame = 0;
    void SetUp() override {
        Fixture::SetUp();
        frame = CreateWindow("LogWindow", "p", WS_POPUP | WS_VISIBLE, 0, 0, 100, 80, 0, 0, 0, nullptr);
        Pump();
        Clear();
    }
    // Takes client coordinates. The DC is released before returning, so the call can be repeated
    // freely between drawing steps.
    COLORREF Pixel(HWND h, int x, int y) {
        HDC dc = GetDC(h);
        COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(h, dc);
        return c;
    }
};

TEST_F(PaintTest, ShowingPaintsOnceAndEraseUsesTheClassBrush) {
    HWND h = CreateWindow("LogWindow", "", WS_POPUP, 0, 0, 50, 40, 0, 0, 0, nullptr);
    ShowWindow(h, SW_SHOWNA);
    // Drops what showing the window sent, so the log holds just what the pump brings.
    Clear();
    Pump();
    EXPECT_EQ(Messages(h), std::vector<UINT>{WM_PAINT});
    EXPECT_EQ(Entries(WM_ERASEBKGND).size(), 1u);
    EXPECT_EQ(Pixel(h, 10, 10), GetSysColor(COLOR_WINDOW));
    // A second pump with nothing invalidated must stay silent; a paint that failed to validate the
    // window would show up here as another WM_PAINT.
    Clear();
    Pump();
    EXPECT_TRUE(Messages(h).empty());
}

TEST_F(PaintTest, UpdateAreaGrowsAndValidates) {
    // The update rectangle is the bounding box of both: left min(10, 30) = 10, top min(10, 5) = 5,
    // right max(20, 40) = 40, bottom max(20, 15) = 20.
    RECT a = {10, 10, 20, 20}, b = {30, 5, 40, 15}, r;
    InvalidateRect(frame, &a, FALSE);
    InvalidateRect(frame, &b, FALSE);
    EXPECT_TRUE(GetUpdateRect(frame, &r, FALSE));
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 5);
    EXPECT_EQ(r.right, 40);
    EXPECT_EQ(r.bottom, 20);
    // A null rectangle validates the whole client area. WM_PAINT is made from the update area and
    // not stored, so emptying the area also cancels the message.
    ValidateRect(frame, nullptr);
    EXPECT_FALSE(GetUpdateRect(frame, &r, FALSE));
    Pump();
    EXPECT_TRUE(Entries(WM_PAINT).empty());
}

TEST_F(PaintTest, BeginPaintGivesTheUpdateRectAndClearsIt) {
    RECT a = {5, 6, 25, 26};
    InvalidateRect(frame, &a, TRUE);
    PAINTSTRUCT ps;
    // BeginPaint does three things checked below: it has the background erased, clips the DC to
    // the update area and empties that area.
    HDC dc = BeginPaint(frame, &ps);
    EXPECT_TRUE(dc);
    EXPECT_EQ(ps.rcPaint.left, 5);
    EXPECT_EQ(ps.rcPaint.bottom, 26);
    EXPECT_FALSE(ps.fErase);   // the class brush erased it
    RECT clip;
    // The clip runs from 5 to 25 like the invalid rectangle, so drawing outside it would have no
    // effect.
    GetClipBox(dc, &clip);
    EXPECT_EQ(clip.left, 5);
    EXPECT_EQ(clip.right, 25);
    EndPaint(frame, &ps);
    RECT r;
    EXPECT_FALSE(GetUpdateRect(frame, &r, FALSE));
}

TEST_F(PaintTest, ParentWithoutClipChildrenRepaintsItsChildrenToo) {
    HWND child = CreateWindow("LogWindow", "", WS_CHILD | WS_VISIBLE, 10, 10, 20, 20, frame, 0, 0, nullptr);
    Pump();
    Clear();
    // Without WS_CLIPCHILDREN the child's area counts as part of the frame's, so the child is
    // invalidated along with it.
    InvalidateRect(frame, nullptr, TRUE);
    Pump();
    // The parent first, then the child.
    std::vector<HWND> order;
    for (const Entry& e : Entries(WM_PAINT))
        order.push_back(e.hwnd);
    EXPECT_EQ(order, (std::vector<HWND>{frame, child}));
    // With WS_CLIPCHILDREN the child's area is left out of the invalidation, and the frame alone
    // paints.
    SetWindowLong(frame, GWL_STYLE, GetWindowLong(frame, GWL_STYLE) | WS_CLIPCHILDREN);
    Clear();
    InvalidateRect(frame, nullptr, TRUE);
    Pump();
    EXPECT_EQ(Entries(WM_PAINT).size(), 1u);
}

TEST_F(PaintTest, SetRedrawFalseHoldsPaintingBack) {
    SendMessage(frame, WM_SETREDRAW, FALSE, 0);
    InvalidateRect(frame, nullptr, TRUE);
    Pump();
    EXPECT_TRUE(Entries(WM_PAINT).empty());
    // No second InvalidateRect is made: turning redraw on must be enough to bring the paint that
    // was held back, and to bring it once.
    SendMessage(frame, WM_SETREDRAW, TRUE, 0);
    Pump();
    EXPECT_EQ(Entries(WM_PAINT).size(), 1u);
}

TEST_F(PaintTest, UpdateWindowPaintsAtOnce) {
    InvalidateRect(frame, nullptr, FALSE);
    // The log is checked before any pump, so the WM_PAINT must have been sent straight to the
    // window procedure.
    UpdateWindow(frame);
    EXPECT_EQ(Entries(WM_PAINT).size(), 1u);
    MSG m;
    // The filter admits WM_PAINT alone; finding none shows that the update area was used up.
    EXPECT_FALSE(PeekMessage(&m, 0, WM_PAINT, WM_PAINT, PM_NOREMOVE));
}

TEST_F(PaintTest, ScrollWindowMovesPixelsAndInvalidatesTheOpenedStrip) {
    HDC dc = GetDC(frame);
    RECT band = {0, 20, 100, 30};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &band, red);
    DeleteObject(red);
    ReleaseDC(frame, dc);
    // The band at 20..30 moves to 10..20, so y 15 turns red. The bottom 10 rows of the 80 have no
    // source, which leaves 70..80 to paint.
    ScrollWindow(frame, 0, -10, nullptr, nullptr);
    EXPECT_EQ(Pixel(frame, 50, 15), RGB(255, 0, 0));
    RECT r;
    ASSERT_TRUE(GetUpdateRect(frame, &r, FALSE));
    EXPECT_EQ(r.top, 70);
    EXPECT_EQ(r.bottom, 80);
}

// A band scrolled up by one row lands in the row above it when the clip
// takes that row in; only the band's last row is left to paint.  Bits moved
// outside the clip stay where they were.
TEST_F(PaintTest, ScrolledBandLandsWhereTheClipAllows) {
    HDC dc = GetDC(frame);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    RECT row1 = {0, 10, 100, 20}, row2 = {0, 20, 100, 30};
    FillRect(dc, &row1, blue);
    FillRect(dc, &row2, red);
    DeleteObject(red);
    DeleteObject(blue);
    ReleaseDC(frame, dc);
    // Empties the update area so that the rectangle read after the scroll comes from the scroll
    // alone.
    ValidateRect(frame, nullptr);
    // The band's rows 20..40 land on 10..30, inside the clip. Red goes from 20..30 to 10..20 over
    // the blue, and 30..40 is opened.
    RECT band = {0, 20, 100, 40}, clip = {0, 10, 100, 40};
    ScrollWindow(frame, 0, -10, &band, &clip);
    EXPECT_EQ(Pixel(frame, 50, 15), RGB(255, 0, 0));
    RECT r;
    ASSERT_TRUE(GetUpdateRect(frame, &r, FALSE));
    EXPECT_EQ(r.top, 30);
    EXPECT_EQ(r.bottom, 40);

    ValidateRect(frame, nullptr);
    // Now the clip starts at 20, so the part that would land on 10..20 is cut off. Rows 20..30
    // hold background since the first scroll, so a write outside the clip would replace the red at
    // y 15.
    RECT inner = {0, 20, 100, 40};
    ScrollWindow(frame, 0, -10, &inner, &inner);
    EXPECT_EQ(Pixel(frame, 50, 15), RGB(255, 0, 0)) << "the row above the clip was written";
}

// Answers WM_PAINT by validating alone, so BeginPaint never gets a chance to bring the frame up to
// date. Returning false leaves other messages to their usual handling.
bool ValidateOnly(HWND h, UINT msg, WPARAM, LPARAM, LRESULT* r) {
    if (msg != WM_PAINT)
        return false;
    ValidateRect(h, nullptr);
    *r = 0;
    return true;
}

TEST_F(PaintTest, FrameIsDrawnEvenWithoutBeginPaint) {
    TestAnswer() = ValidateOnly;
    HWND h = CreateWindow("LogWindow", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 80, 0, 0, 0, nullptr);
    ShowWindow(h, SW_SHOWNA);
    Clear();
    Pump();
    std::vector<UINT> got;
    // Keeps the two messages of this window in their order; the fixture's frame shares the log.
    for (const Entry& e : Log())
        if (e.hwnd == h && (e.msg == WM_NCPAINT || e.msg == WM_PAINT))
            got.push_back(e.msg);
    EXPECT_EQ(got, (std::vector<UINT>{WM_NCPAINT, WM_PAINT}));
    // Validating was enough to end the painting: nothing is left to retrieve.
    EXPECT_EQ(Pump(), 0);
}

TEST_F(PaintTest, ScreenDCAnswersQueries) {
    HDC dc = GetDC(0);
    ASSERT_TRUE(dc);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
    TEXTMETRIC tm;
    EXPECT_TRUE(GetTextMetrics(dc, &tm));
    EXPECT_EQ(ReleaseDC(0, dc), 1);
    // The handle was given back already, so a second release reports failure.
    EXPECT_EQ(ReleaseDC(0, dc), 0);
}

TEST_F(PaintTest, CaretHideCountsAndBlinkOnTheClock) {
    ASSERT_TRUE(CreateCaret(frame, 0, 2, 16));
    HWND owner;
    int count;
    bool drawn;
    ASSERT_TRUE(plat::HeadlessCaret(&owner, nullptr, &count, &drawn));
    EXPECT_EQ(owner, frame);
    EXPECT_EQ(count, 1);   // made hidden
    EXPECT_FALSE(drawn);
    // The position is set while the caret is still hidden; ShowCaret then brings the hide count
    // from 1 to 0 and draws it.
    SetCaretPos(10, 5);
    ShowCaret(frame);
    plat::HeadlessCaret(nullptr, nullptr, &count, &drawn);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(drawn);
    EXPECT_NE(Pixel(frame, 10, 5), GetSysColor(COLOR_WINDOW));
    // Hides add up: 0 to 2 after both calls, then 1 after the show, so the caret stays off and the
    // pixel below it is restored.
    HideCaret(frame);
    HideCaret(frame);
    ShowCaret(frame);
    plat::HeadlessCaret(nullptr, nullptr, &count, &drawn);
    EXPECT_EQ(count, 1);   // one show for two hides
    EXPECT_FALSE(drawn);
    EXPECT_EQ(Pixel(frame, 10, 5), GetSysColor(COLOR_WINDOW));
    ShowCaret(frame);
    SetCaretBlinkTime(300);
    // One blink interval passes on the virtual clock, and the pump lets the blink take effect.
    plat::HeadlessAdvance(300);
    Pump();
    plat::HeadlessCaret(nullptr, nullptr, nullptr, &drawn);
    EXPECT_FALSE(drawn);   // blinked off
    plat::HeadlessAdvance(300);
    Pump();
    plat::HeadlessCaret(nullptr, nullptr, nullptr, &drawn);
    EXPECT_TRUE(drawn);
    // Painting hides the caret and brings it back.
    InvalidateRect(frame, nullptr, TRUE);
    Pump();
    plat::HeadlessCaret(nullptr, nullptr, &count, &drawn);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(drawn);
    // Destroying a drawn caret must also restore the pixels under it, as the last check shows.
    EXPECT_TRUE(DestroyCaret());
    EXPECT_FALSE(plat::HeadlessCaret(nullptr, nullptr, nullptr, nullptr));
    EXPECT_FALSE(ShowCaret(frame));
    EXPECT_EQ(Pixel(frame, 10, 5), GetSysColor(COLOR_WINDOW));
}

// An idle window with a blinking caret puts only the caret's cell on the
// screen; a drawing puts what it drew; a window the screen lost goes whole.
TEST_F(PaintTest, OnlyWhatChangedGoesToTheScreen) {
    // Takes the list of presents, which empties it, and wants exactly one. A failed ASSERT leaves
    // just this lambda, not the test, but it does guard the p[0] reads.
    auto expectOne = [&](RECT want, const char* what) {
        std::vector<plat::HeadlessPresent> p = plat::HeadlessTakePresents();
        ASSERT_EQ(p.size(), 1u) << what;
        EXPECT_EQ(p[0].window, frame) << what;
        EXPECT_EQ(p[0].rect.left, want.left) << what;
        EXPECT_EQ(p[0].rect.top, want.top) << what;
        EXPECT_EQ(p[0].rect.right, want.right) << what;
        EXPECT_EQ(p[0].rect.bottom, want.bottom) << what;
    };
    ASSERT_TRUE(CreateCaret(frame, 0, 2, 16));
    SetCaretPos(10, 5);
    ShowCaret(frame);
    SetCaretBlinkTime(500);
    Pump();
    // Throws away the presents of creating and showing the caret.
    plat::HeadlessTakePresents();
    for (int blink = 0; blink < 3; ++blink) {
        plat::HeadlessAdvance(500);
        Pump();
        // The cell is the position plus the size: 10 + 2 = 12 and 5 + 16 = 21.
        expectOne(RECT{10, 5, 12, 21}, "caret blink");
    }
    Pump();
    EXPECT_TRUE(plat::HeadlessTakePresents().empty()) << "nothing changed";
    // The caret goes first, so that its blinking can't add presents to the steps below.
    DestroyCaret();
    Pump();
    plat::HeadlessTakePresents();

    HDC dc = GetDC(frame);
    PatBlt(dc, 30, 40, 5, 6, BLACKNESS);
    ReleaseDC(frame, dc);
    Pump();
    // The filled area gives the rectangle: 30 + 5 = 35 and 40 + 6 = 46.
    expectOne(RECT{30, 40, 35, 46}, "a fill");

    // Nothing is drawn here; the event alone must send the full 100 by 80 window.
    plat::InputEvent expose{};
    expose.kind = plat::InputEvent::Expose;
    expose.window = frame;
    plat::PostInputEvent(expose);
    Pump();
    expectOne(RECT{0, 0, 100, 80}, "exposed");
}

}  // namespace
