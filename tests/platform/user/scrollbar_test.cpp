// Scroll bars of windows and the SCROLLBAR control: ranges, positions, and
// the codes that mouse and keys send.
#include "platform/user/wmlog.h"

using namespace wmtest;

namespace {

// Clicks, drags and types on scroll bars and compares the WM_VSCROLL messages that the owner logs,
// where wParam is the scroll code. The bars under test are of two kinds, the one in a window's
// border and the SCROLLBAR control, which reports to its parent. Windows have fixed sizes and the
// bar's place is worked out from the system metrics. Log entries from creating and setting up are
// cleared before the input, so codes can be checked by their index.
struct ScrollBarTest : Fixture {
    std::vector<std::pair<UINT, WPARAM>> Codes(UINT msg) {
        std::vector<std::pair<UINT, WPARAM>> out;
        for (const Entry& e : Entries(msg))
            out.push_back({e.msg, e.wParam});
        return out;
    }
};

TEST_F(ScrollBarTest, RangeAndPositionClampAndAnEmptyRangeHidesTheBar) {
    HWND h = CreateWindow("LogWindow", "", WS_POPUP | WS_VISIBLE | WS_VSCROLL, 0, 0, 100, 100, 0, 0, 0, nullptr);
    RECT r;
    GetClientRect(h, &r);
    EXPECT_EQ(r.right, 100 - GetSystemMetrics(SM_CXVSCROLL));
    SetScrollRange(h, SB_VERT, 0, 50, FALSE);
    // Returns the old position, 0, and cuts the new one to the range: 70 becomes 50.
    EXPECT_EQ(SetScrollPos(h, SB_VERT, 70, TRUE), 0);
    EXPECT_EQ(GetScrollPos(h, SB_VERT), 50);
    int lo, hi;
    GetScrollRange(h, SB_VERT, &lo, &hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 50);
    // Equal ends make the range empty. The bar's style bit goes and the client area gets its width
    // back, from 100 less the bar to the full 100.
    SetScrollRange(h, SB_VERT, 0, 0, TRUE);
    EXPECT_FALSE(GetWindowLong(h, GWL_STYLE) & WS_VSCROLL);
    GetClientRect(h, &r);
    EXPECT_EQ(r.right, 100);
    SetScrollRange(h, SB_VERT, 0, 10, TRUE);
    EXPECT_TRUE(GetWindowLong(h, GWL_STYLE) & WS_VSCROLL);
}

TEST_F(ScrollBarTest, ClicksOnAWindowScrollBarSendItsCodes) {
    HWND h = CreateWindow("LogWindow", "", WS_POPUP | WS_VISIBLE | WS_VSCROLL, 0, 0, 100, 200, 0, 0, 0, nullptr);
    SetScrollRange(h, SB_VERT, 0, 100, FALSE);
    SetScrollPos(h, SB_VERT, 0, FALSE);
    Pump();
    Clear();
    // The client area ends where the bar begins, so this x lies 4 pixels into the bar, outside the
    // client area.
    int x = 100 - GetSystemMetrics(SM_CXVSCROLL) + 4;   // client x of the bar
    plat::HeadlessClick(h, x, 5);           // the up arrow
    plat::HeadlessClick(h, x, 195);         // the down arrow
    // At position 0 the thumb sits just under the up arrow, so y 120 is in the shaft below it and
    // pages down. Each click ends with SB_ENDSCROLL when the button is let go.
    plat::HeadlessClick(h, x, 120);         // below the thumb
    Pump();
    std::vector<std::pair<UINT, WPARAM>> want = {
        {WM_VSCROLL, SB_LINEUP}, {WM_VSCROLL, SB_ENDSCROLL}, {WM_VSCROLL, SB_LINEDOWN}, {WM_VSCROLL, SB_ENDSCROLL},
        {WM_VSCROLL, SB_PAGEDOWN}, {WM_VSCROLL, SB_ENDSCROLL}};
    EXPECT_EQ(Codes(WM_VSCROLL), want);
}

TEST_F(ScrollBarTest, HeldArrowRepeatsOnTheClock) {
    HWND h = CreateWindow("LogWindow", "", WS_POPUP | WS_VISIBLE | WS_VSCROLL, 0, 0, 100, 200, 0, 0, 0, nullptr);
    SetScrollRange(h, SB_VERT, 0, 100, FALSE);
    Pump();
    Clear();
    int x = 100 - GetSystemMetrics(SM_CXVSCROLL) + 4;
    plat::HeadlessButtonDown(h, x, 195);
    int step = 0;
    // Runs while the bar's own loop holds the mouse. The first three calls move the clock by 400
    // ms each to bring on repeats, the fourth only raises step from 3 to 4, and the fifth makes it
    // 5 and releases the button, which ends the loop.
    plat::HeadlessSetModalCallback([&] {
        if (step++ < 3)
            plat::HeadlessAdvance(400);
        else if (step == 5)
            plat::HeadlessButtonUp(h, x, 195);
    });
    MSG m;
    while (GetMessage(&m, 0, 0, 0))
        DispatchMessage(&m);
    auto codes = Codes(WM_VSCROLL);
    ASSERT_GE(codes.size(), 3u);
    EXPECT_EQ(codes.front().second, WPARAM(SB_LINEDOWN));
    EXPECT_EQ(codes.back().second, WPARAM(SB_ENDSCROLL));
    size_t lines = 0;
    for (auto& c : codes)
        lines += c.second == SB_LINEDOWN;
    // A lower bound, since the exact number depends on the delay before and between repeats.
    EXPECT_GE(lines, 3u);
}

TEST_F(ScrollBarTest, ThumbDragTracksAndReportsWhereItIsLetGo) {
    HWND h = CreateWindow("LogWindow", "", WS_POPUP | WS_VISIBLE | WS_VSCROLL, 0, 0, 100, 217, 0, 0, 0, nullptr);
    SetScrollRange(h, SB_VERT, 0, 100, FALSE);
    Pump();
    Clear();
    int x = 100 - GetSystemMetrics(SM_CXVSCROLL) + 4;
    int arrow = GetSystemMetrics(SM_CYVSCROLL);
    // Starts 5 pixels below the up arrow, on the thumb at position 0, and lets go close to the
    // down arrow, where the position must come out as the maximum, 100.
    plat::HeadlessDrag(h, x, arrow + 5, x, 217 - arrow - 12);
    Pump();
    auto codes = Entries(WM_VSCROLL);
    ASSERT_GE(codes.size(), 3u);
    // The final position comes last but one, with one more message after it. For thumb codes the
    // low word of lParam is the position.
    EXPECT_EQ(codes[codes.size() - 2].wParam, WPARAM(SB_THUMBPOSITION));
    EXPECT_EQ(LOWORD(codes[codes.size() - 2].lParam), 100);
    EXPECT_EQ(codes[0].wParam, WPARAM(SB_THUMBTRACK));
}

TEST_F(ScrollBarTest, ControlSendsToItsParentFromKeys) {
    HWND p = CreateWindow("LogWindow", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, 0, 0, 0, nullptr);
    // SBS_VERT makes the control send WM_VSCROLL; the position is addressed with SB_CTL, as the
    // bar is a window of its own.
    HWND bar = CreateWindow("SCROLLBAR", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | SBS_VERT, 10, 10, 17, 150, p,
                            HMENU(5), 0, nullptr);
    ASSERT_TRUE(bar);
    SetScrollRange(bar, SB_CTL, 0, 20, FALSE);
    SetScrollPos(bar, SB_CTL, 7, FALSE);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 7);
    SetFocus(bar);
    Clear();
    plat::HeadlessKey(VK_NEXT);
    plat::HeadlessKey(VK_HOME);
    Pump();
    auto codes = Entries(WM_VSCROLL);
    // Two keys give four messages, because each code is followed by SB_ENDSCROLL.
    ASSERT_EQ(codes.size(), 4u);
    EXPECT_EQ(codes[0].hwnd, p);
    EXPECT_EQ(codes[0].wParam, WPARAM(SB_PAGEDOWN));
    // The high word of lParam names the control, which lets a parent tell several bars apart.
    EXPECT_EQ(HIWORD(codes[0].lParam), bar);
    EXPECT_EQ(codes[1].wParam, WPARAM(SB_ENDSCROLL));
    EXPECT_EQ(codes[2].wParam, WPARAM(SB_TOP));
}

}  // namespace
