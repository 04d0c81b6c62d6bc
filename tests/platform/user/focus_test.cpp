// Focus and activation sequences, the mouse: activation by click, double
// clicks, capture, hit tests and cursors.
#include "platform/user/wmlog.h"

using namespace wmtest;

namespace {

// Puts windows through activation, focus, capture, clicks and hit tests, and checks both the
// resulting state and the messages logged on the way. A test creates its windows, calls Clear to
// drop the creation messages, acts, and reads the log through Log, Entries or Steps. Calls such as
// SetActiveWindow send their messages before they return, while simulated mouse input waits in the
// queue until Pump runs it. The order of creation matters, because a visible top-level window
// takes the activation from the one before it.
struct FocusTest : Fixture {};

// A log entry without its lParam, so that an expected sequence can be written as window, message
// and wParam.
struct Step {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
};

// Keeps the order of the log; the order of kinds has no effect. A kind listed twice would yield
// its entries twice, as the inner loop does not stop at a match.
std::vector<Step> Steps(std::initializer_list<UINT> kinds) {
    std::vector<Step> out;
    for (const Entry& e : Log())
        for (UINT k : kinds)
            if (e.msg == k)
                out.push_back(Step{e.hwnd, e.msg, e.wParam});
    return out;
}

// EXPECT_EQ on two vectors of Step needs this; it is found through the namespace of Step.
bool operator==(const Step& a, const Step& b) { return a.hwnd == b.hwnd && a.msg == b.msg && a.wParam == b.wParam; }
// Without this, googletest would print a failing Step as raw bytes. The hex setting stays in
// force, so wParam comes out in hex as well.
void PrintTo(const Step& s, std::ostream* os) { *os << "{" << s.hwnd << ", 0x" << std::hex << s.msg << ", " << s.wParam << "}"; }

// Used as a filter, not as an expected order. WM_ACTIVATEAPP and WM_KILLFOCUS are in it so that an
// unexpected one makes a comparison fail.
const std::initializer_list<UINT> activation = {WM_ACTIVATEAPP, WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS, WM_KILLFOCUS};

TEST_F(FocusTest, ShowingTheFirstWindowActivatesTheProgram) {
    // Created without WS_VISIBLE, so the activation is left for ShowWindow below.
    HWND a = CreateWindow("LogWindow", "a", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, 0, 0, 0, nullptr);
    Clear();
    ShowWindow(a, SW_SHOWNORMAL);
    // WM_SETFOCUS carries the window that lost the focus; it is 0 here because none had it.
    std::vector<Step> want = {{a, WM_ACTIVATEAPP, 1}, {a, WM_NCACTIVATE, 1}, {a, WM_ACTIVATE, WA_ACTIVE}, {a, WM_SETFOCUS, 0}};
    EXPECT_EQ(Steps(activation), want);
    EXPECT_EQ(GetActiveWindow(), a);
    EXPECT_EQ(GetFocus(), a);
}

TEST_F(FocusTest, SwitchingWindowsDeactivatesFirstThenMovesTheFocus) {
    HWND a = CreateWindow("LogWindow", "a", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, 0, 0, 0, nullptr);
    HWND b = CreateWindow("LogWindow", "b", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 200, 100, 0, 0, 0, nullptr);
    // b was created last and is active, so a has to be activated first for the measured switch to
    // run from a to b.
    SetActiveWindow(a);
    Clear();
    SetActiveWindow(b);
    // There is no WM_ACTIVATEAPP, since both windows belong to one program. The focus messages
    // name the other side: a is told that b gains the focus, b that a lost it.
    std::vector<Step> want = {{a, WM_NCACTIVATE, 0}, {a, WM_ACTIVATE, WA_INACTIVE}, {b, WM_NCACTIVATE, 1},
                              {b, WM_ACTIVATE, WA_ACTIVE}, {a, WM_KILLFOCUS, b}, {b, WM_SETFOCUS, a}};
    EXPECT_EQ(Steps(activation), want);
    // The first child of the desktop is the top of the Z order, so activation must also have
    // raised b.
    EXPECT_EQ(GetWindow(GetDesktopWindow(), GW_CHILD), b);
}

TEST_F(FocusTest, FocusOnAChildOfAnInactiveWindowActivatesItsFrame) {
    HWND a = CreateWindow("LogWindow", "a", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, 0, 0, 0, nullptr);
    HWND b = CreateWindow("LogWindow", "b", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, 0, 0, 0, nullptr);
    HWND c = CreateWindow("LogWindow", "", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, a, 0, 0, nullptr);
    // Creating a visible child in a does not take the activation from b.
    EXPECT_EQ(GetActiveWindow(), b);
    Clear();
    SetFocus(c);
    EXPECT_EQ(GetActiveWindow(), a);
    EXPECT_EQ(GetFocus(), c);
    // Just the last WM_SETFOCUS is checked, as activating a may give the frame the focus before c
    // gets it.
    auto steps = Steps({WM_SETFOCUS});
    // Stops the test here, because back() on an empty vector is undefined.
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back().hwnd, c);
}

TEST_F(FocusTest, DestroyingTheFocusChildGivesTheFocusToItsParent) {
    HWND a = CreateWindow("LogWindow", "a", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, 0, 0, 0, nullptr);
    HWND c = CreateWindow("LogWindow", "", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, a, 0, 0, nullptr);
    SetFocus(c);
    DestroyWindow(c);
    EXPECT_EQ(GetFocus(), a);
    HWND b = CreateWindow("LogWindow", "b", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, 0, 0, 0, nullptr);
    EXPECT_EQ(GetActiveWindow(), b);
    // With the active window destroyed, the activation passes to the remaining top-level window.
    DestroyWindow(b);
    EXPECT_EQ(GetActiveWindow(), a);
}

TEST_F(FocusTest, OwnedPopupIsTheLastActivePopupAndGoesWithItsOwner) {
    HWND a = CreateWindow("LogWindow", "a", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, 0, 0, 0, nullptr);
    // With WS_POPUP and no WS_CHILD, the parent argument makes a the owner of p, not its parent.
    HWND p = CreateWindow("LogWindow", "p", WS_POPUP | WS_VISIBLE | WS_CAPTION, 10, 10, 50, 50, a, 0, 0, nullptr);
    EXPECT_EQ(GetWindow(p, GW_OWNER), a);
    EXPECT_EQ(GetLastActivePopup(a), p);
    DestroyWindow(a);
    EXPECT_FALSE(IsWindow(p));
}

TEST_F(FocusTest, ClickOnAnInactiveWindowActivatesItThenDeliversTheClick) {
    HWND a = CreateWindow("LogWindow", "a", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, 0, 0, 0, nullptr);
    HWND b = CreateWindow("LogWindow", "b", WS_POPUP | WS_VISIBLE, 200, 0, 100, 100, 0, 0, 0, nullptr);
    EXPECT_EQ(GetActiveWindow(), b);
    Pump();
    Clear();
    plat::HeadlessClick(a, 10, 20);
    Pump();
    // Serves as the expected order and as the filter below. The activation has to be complete
    // before the button message arrives.
    std::vector<UINT> want = {WM_MOUSEACTIVATE, WM_NCACTIVATE, WM_ACTIVATE, WM_KILLFOCUS, WM_SETFOCUS,
                              WM_LBUTTONDOWN, WM_LBUTTONUP};
    std::vector<UINT> got;
    // b also gets WM_NCACTIVATE and WM_ACTIVATE as it loses the activation, so entries are limited
    // to a. WM_KILLFOCUS is let through for any window because b is the one that receives it.
    for (const Entry& e : Log())
        if (std::find(want.begin(), want.end(), e.msg) != want.end() && (e.hwnd == a || e.msg == WM_KILLFOCUS))
            got.push_back(e.msg);
    EXPECT_EQ(got, want);
    auto act = Entries(WM_ACTIVATE);
    // The last entry belongs to a; the one before it tells b that it is inactive.
    EXPECT_EQ(act.back().wParam, WPARAM(WA_CLICKACTIVE));
    auto down = Entries(WM_LBUTTONDOWN);
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(down[0].lParam, MAKELPARAM(10, 20));
    EXPECT_EQ(down[0].wParam, WPARAM(MK_LBUTTON));
    EXPECT_EQ(Entries(WM_SETCURSOR).front().hwnd, a);
}

TEST_F(FocusTest, DoubleClicksNeedTheClassStyle) {
    // Style 0 leaves out CS_DBLCLKS, which a class needs to receive WM_LBUTTONDBLCLK.
    RegisterLogClass("NoDbl", 0);
    HWND a = CreateWindow("LogWindow", "a", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, 0, 0, 0, nullptr);
    HWND b = CreateWindow("NoDbl", "b", WS_POPUP | WS_VISIBLE, 200, 0, 100, 100, 0, 0, 0, nullptr);
    Pump();
    Clear();
    plat::HeadlessDoubleClick(a, 5, 5);
    plat::HeadlessDoubleClick(b, 5, 5);
    Pump();
    // WM_LBUTTONDOWN, WM_LBUTTONUP and WM_LBUTTONDBLCLK have consecutive values, so the range test
    // picks exactly these three.
    auto buttons = [](HWND h) {
        std::vector<UINT> out;
        for (const Entry& e : Log())
            if (e.hwnd == h && e.msg >= WM_LBUTTONDOWN && e.msg <= WM_LBUTTONDBLCLK)
                out.push_back(e.msg);
        return out;
    };
    // The double click message replaces the second press; it does not come in addition to it.
    EXPECT_EQ(buttons(a), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}));
    EXPECT_EQ(buttons(b), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}));
    // Too slow for a double click.
    Clear();
    plat::HeadlessClick(a, 5, 5);
    Pump();
    // Moves the simulated clock one millisecond past the limit: with a limit of 500, the second
    // click comes 501 later.
    plat::HeadlessAdvance(GetDoubleClickTime() + 1);
    plat::HeadlessClick(a, 5, 5);
    Pump();
    EXPECT_EQ(Entries(WM_LBUTTONDBLCLK).size(), 0u);
}

TEST_F(FocusTest, DisabledChildLetsItsParentHaveTheClick) {
    HWND a = CreateWindow("LogWindow", "a", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, 0, 0, 0, nullptr);
    // Covers 10 to 39 in both directions, so the click at (20, 20) lies on the disabled child.
    HWND c = CreateWindow("LogWindow", "", WS_CHILD | WS_VISIBLE | WS_DISABLED, 10, 10, 30, 30, a, 0, 0, nullptr);
    Pump();
    Clear();
    plat::HeadlessClick(a, 20, 20);
    Pump();
    auto down = Entries(WM_LBUTTONDOWN);
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(down[0].hwnd, a);
    EXPECT_EQ(WindowFromPoint(POINT{20, 20}), a);
    (void)c;
}

TEST_F(FocusTest, ClickOnADisabledOwnerBringsItsPopupForward) {
    HWND a = CreateWindow("LogWindow", "a", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, 0, 0, 0, nullptr);
    // Placed at x 400, clear of the owner's 300 pixels, so the click at (50, 50) cannot hit the
    // popup itself.
    HWND p = CreateWindow("LogWindow", "p", WS_POPUP | WS_CAPTION | WS_VISIBLE, 400, 0, 100, 100, a, 0, 0, nullptr);
    EnableWindow(a, FALSE);
    SetActiveWindow(a);
    Pump();
    Clear();
    plat::HeadlessClick(a, 50, 50);
    Pump();
    EXPECT_EQ(GetActiveWindow(), p);
    EXPECT_TRUE(Entries(WM_LBUTTONDOWN).empty());
}

TEST_F(FocusTest, CaptureTakesTheMouseOutsideTheWindow) {
    HWND a = CreateWindow("LogWindow", "a", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, 0, 0, 0, nullptr);
    HWND b = CreateWindow("LogWindow", "b", WS_POPUP | WS_VISIBLE, 200, 0, 100, 100, 0, 0, 0, nullptr);
    Pump();
    SetCapture(a);
    EXPECT_EQ(GetCapture(), a);
    Clear();
    plat::HeadlessClick(b, 10, 10);
    Pump();
    auto down = Entries(WM_LBUTTONDOWN);
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(down[0].hwnd, a);
    // The point is relative to the capturing window. b starts at x 200, so its point (10, 10) is
    // (210, 10) on the screen, and the same in a, which lies at the origin without a border.
    EXPECT_EQ(down[0].lParam, MAKELPARAM(210, 10));
    ReleaseCapture();
    EXPECT_EQ(GetCapture(), 0);
    POINT p;
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 210);
}

TEST_F(FocusTest, NonClientClicksAndHitTests) {
    HWND a = CreateWindow("LogWindow", "a", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_VSCROLL, 0, 0, 200, 150, 0, 0, 0, nullptr);
    Pump();
    RECT wr;
    GetWindowRect(a, &wr);
    // WM_NCHITTEST takes screen coordinates. The window lies at (0, 0) and measures 200 by 150, so
    // the points can be read as offsets into it: x 190 is near the right end of the caption, x 188
    // at half height is on the scroll bar, and (500, 500) is outside.
    EXPECT_EQ(SendMessage(a, WM_NCHITTEST, 0, MAKELPARAM(100, 10)), HTCAPTION);
    EXPECT_EQ(SendMessage(a, WM_NCHITTEST, 0, MAKELPARAM(2, 75)), HTLEFT);
    EXPECT_EQ(SendMessage(a, WM_NCHITTEST, 0, MAKELPARAM(1, 1)), HTTOPLEFT);
    EXPECT_EQ(SendMessage(a, WM_NCHITTEST, 0, MAKELPARAM(8, 12)), HTSYSMENU);
    EXPECT_EQ(SendMessage(a, WM_NCHITTEST, 0, MAKELPARAM(190, 12)), HTZOOM);
    EXPECT_EQ(SendMessage(a, WM_NCHITTEST, 0, MAKELPARAM(188, 75)), HTVSCROLL);
    EXPECT_EQ(SendMessage(a, WM_NCHITTEST, 0, MAKELPARAM(100, 75)), HTCLIENT);
    EXPECT_EQ(SendMessage(a, WM_NCHITTEST, 0, MAKELPARAM(500, 500)), HTNOWHERE);
}

TEST_F(FocusTest, DraggingTheCaptionMovesTheWindow) {
    HWND a = CreateWindow("LogWindow", "a", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 150, 0, 0, 0, nullptr);
    Pump();
    // The drag is in client coordinates of the window: the caption is above the client.
    plat::HeadlessDrag(a, 100, -10, 130, 30);
    Pump();
    RECT r;
    GetWindowRect(a, &r);
    // The pointer goes from (100, -10) to (130, 30), which is 30 right and 40 down, and the window
    // started at (0, 0). The unchanged width tells a move from a resize.
    EXPECT_EQ(r.left, 30);
    EXPECT_EQ(r.top, 40);
    EXPECT_EQ(r.right - r.left, 200);
}

TEST_F(FocusTest, CursorCountAndShapes) {
    // ShowCursor returns the new display count, which starts at 0. The second call balances the
    // first, so the cursor is visible again for later tests.
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_EQ(ShowCursor(TRUE), 0);
    HCURSOR wait = LoadCursor(0, IDC_WAIT);
    EXPECT_TRUE(wait);
    HCURSOR old = SetCursor(wait);
    EXPECT_EQ(GetCursor(), wait);
    // Puts back the cursor that SetCursor returned, so the wait shape does not outlast the test.
    SetCursor(old);
}

}  // namespace
