// Windows: creation and destruction order, words, properties, relations
// and geometry.
#include "platform/user/wmlog.h"

using namespace wmtest;

namespace {

// Fixture::SetUp registers LogWindow, empties the log and removes the answer hook, so each test
// starts from a known state.
struct WindowTest : Fixture {};

// Other tests rely on these defaults: the title's five letters, and left 10 and width 300 once the
// window is restored. It is created hidden unless extra adds WS_VISIBLE.
HWND Overlapped(const char* title = "frame", DWORD extra = 0) {
    return CreateWindow("LogWindow", title, WS_OVERLAPPEDWINDOW | extra, 10, 20, 300, 200, 0, 0, 0, nullptr);
}

TEST_F(WindowTest, CreationSendsNcCreateCreateSizeMove) {
    HWND h = Overlapped();
    ASSERT_TRUE(IsWindow(h));
    // The whole list is compared, so order and number count. Messages leaves out what Noise names,
    // such as WM_NCCALCSIZE and WM_GETMINMAXINFO.
    std::vector<UINT> expect = {WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE};
    EXPECT_EQ(Messages(h), expect);
    char text[32];
    EXPECT_EQ(GetWindowText(h, text, sizeof text), 5);
    EXPECT_STREQ(text, "frame");
    char cls[32];
    GetClassName(h, cls, sizeof cls);
    EXPECT_STREQ(cls, "LogWindow");
}

// An Answer hook: true makes LogProc return *r instead of calling DefWindowProc. Other messages
// get the default, so WM_NCCREATE still succeeds and creation gets as far as WM_CREATE.
bool RefuseCreate(HWND, UINT msg, WPARAM, LPARAM, LRESULT* r) {
    if (msg != WM_CREATE)
        return false;
    *r = -1;
    return true;
}

TEST_F(WindowTest, CreateAnswerMinusOneDestroysTheWindow) {
    // Set before the window is made, because WM_CREATE arrives inside CreateWindow. LogProc
    // records a message before it asks the hook, so answered messages are logged too.
    TestAnswer() = RefuseCreate;
    HWND h = Overlapped();
    EXPECT_EQ(h, 0);
    // No window filter here: CreateWindow returned 0, so the test has no handle to filter by.
    auto m = Messages();
    EXPECT_NE(std::find(m.begin(), m.end(), WM_NCDESTROY), m.end());
}

TEST_F(WindowTest, DestroyOrderParentFirstThenNcDestroyChildrenFirst) {
    HWND p = Overlapped();
    HWND c = CreateWindow("LogWindow", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, p, HMENU(7), 0, nullptr);
    ASSERT_TRUE(c);
    Clear();
    DestroyWindow(p);
    // The handle is kept beside the message because the order between the two windows is what
    // matters; Messages would drop it.
    std::vector<std::pair<HWND, UINT>> got;
    for (const Entry& e : Log())
        if (e.msg == WM_DESTROY || e.msg == WM_NCDESTROY)
            got.push_back({e.hwnd, e.msg});
    // WM_DESTROY goes down from the parent while the child still exists; WM_NCDESTROY comes back
    // up, so the parent's is the last of all.
    std::vector<std::pair<HWND, UINT>> want = {{p, WM_DESTROY}, {c, WM_DESTROY}, {c, WM_NCDESTROY}, {p, WM_NCDESTROY}};
    EXPECT_EQ(got, want);
    EXPECT_FALSE(IsWindow(p));
    EXPECT_FALSE(IsWindow(c));
}

TEST_F(WindowTest, ChildNotifiesParentOfCreationAndDestruction) {
    HWND p = Overlapped();
    Clear();
    HWND c = CreateWindow("LogWindow", "", WS_CHILD, 0, 0, 10, 10, p, HMENU(42), 0, nullptr);
    auto notes = Entries(WM_PARENTNOTIFY);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].wParam, WPARAM(WM_CREATE));
    // The low word holds the child's handle, which must therefore fit in 16 bits; the high word
    // holds its id, the 42 passed as the menu argument.
    EXPECT_EQ(LOWORD(notes[0].lParam), c);
    EXPECT_EQ(HIWORD(notes[0].lParam), 42);
    EXPECT_EQ(GetDlgCtrlID(c), 42);
    EXPECT_EQ(GetParent(c), p);
    EXPECT_TRUE(IsChild(p, c));
}

TEST_F(WindowTest, WindowWordsExtraBytesAndSubclassing) {
    WNDCLASS wc = {};
    wc.lpfnWndProc = LogProc;
    // Ten bytes hold a word at 0 and, where pointers take eight bytes, a pointer at 2 that ends
    // exactly at the limit (2 + 8 = 10).
    wc.cbWndExtra = 10;
    wc.cbClsExtra = 4;
    wc.lpszClassName = "Extra";
    UnregisterClass("Extra", 0);   // a repeated run finds it registered
    ASSERT_TRUE(RegisterClass(&wc));
    EXPECT_FALSE(RegisterClass(&wc));   // the same name twice
    HWND h = CreateWindow("Extra", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
    EXPECT_EQ(SetWindowWord(h, 0, 0x1234), 0);
    EXPECT_EQ(GetWindowWord(h, 0), 0x1234);
    // The long covers bytes 2 to 5, clear of the word at 0.
    SetWindowLong(h, 2, 0x7FEEDDCC);
    EXPECT_EQ(GetWindowLong(h, 2), 0x7FEEDDCC);
    EXPECT_EQ(GetWindowWord(h, 9), 0);    // beyond the extra bytes: nothing
    SetWindowLongPtr(h, 2, LONG_PTR(&wc));
    EXPECT_EQ(GetWindowLongPtr(h, 2), LONG_PTR(&wc));
    SetClassWord(h, 0, 0xBEEF);
    EXPECT_EQ(GetClassWord(h, 0), 0xBEEF);

    // Static, because a lambda that becomes a plain WNDPROC cannot capture locals. Statics outlive
    // the test body, so the count is set to 0 again for a repeated run.
    static int subclassed = 0;
    static WNDPROC old = nullptr;
    subclassed = 0;
    old = WNDPROC(SetWindowLong(h, GWL_WNDPROC, LONG_PTR(+[](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == WM_USER)
            ++subclassed;
        return CallWindowProc(old, w, m, wp, lp);
    })));
    EXPECT_EQ(old, LogProc);
    Clear();
    SendMessage(h, WM_USER, 0, 0);
    EXPECT_EQ(subclassed, 1);
    // The new procedure passes the message on through CallWindowProc, so LogProc still records it,
    // exactly once.
    EXPECT_EQ(Messages(h), std::vector<UINT>{WM_USER});
}

TEST_F(WindowTest, PropertiesByNameAndAtom) {
    HWND h = Overlapped();
    // Names match without regard to case: set as "Owner", read as "owner", removed as "OWNER".
    // RemoveProp returns the value it took out, and a missing property reads as 0.
    EXPECT_TRUE(SetProp(h, "Owner", 5));
    EXPECT_TRUE(SetProp(h, MAKEINTATOM(0xC123), 6));
    EXPECT_EQ(GetProp(h, "owner"), 5);
    EXPECT_EQ(GetProp(h, MAKEINTATOM(0xC123)), 6);
    EXPECT_EQ(RemoveProp(h, "OWNER"), 5);
    EXPECT_EQ(GetProp(h, "Owner"), 0);
}

TEST_F(WindowTest, ZOrderWalkAndEnumeration) {
    HWND p = Overlapped();
    HWND a = CreateWindow("LogWindow", "a", WS_CHILD, 0, 0, 10, 10, p, HMENU(1), 0, nullptr);
    HWND b = CreateWindow("LogWindow", "b", WS_CHILD, 0, 0, 10, 10, p, HMENU(2), 0, nullptr);
    // A grandchild of p, there to show that the enumeration goes below the direct children.
    HWND c = CreateWindow("LogWindow", "c", WS_CHILD, 0, 0, 10, 10, a, HMENU(3), 0, nullptr);
    // Children keep the order they were made in, the first on top.
    EXPECT_EQ(GetWindow(p, GW_CHILD), a);
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
    EXPECT_EQ(GetWindow(b, GW_HWNDPREV), a);
    EXPECT_EQ(GetWindow(a, GW_HWNDLAST), b);
    // The two flags make the zero position and size ignored, so only the order changes.
    SetWindowPos(b, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(p, GW_CHILD), b);
    std::vector<HWND> seen;
    // The callback cannot capture, so the vector travels through the LPARAM. Returning TRUE keeps
    // the enumeration going.
    EnumChildWindows(p, [](HWND h, LPARAM l) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(l)->push_back(h);
        return TRUE;
    }, LPARAM(&seen));
    // Each window is followed by its own children: b is on top now, then a, then a's child c.
    EXPECT_EQ(seen, (std::vector<HWND>{b, a, c}));
    // FindWindow looks at top-level windows only, so p is found although its children share the
    // class. A null title matches any.
    EXPECT_EQ(FindWindow("LogWindow", nullptr), p);
    EXPECT_EQ(FindWindow("NoSuchClass", nullptr), 0);
}

TEST_F(WindowTest, ClientAreaAndMapping) {
    // The border takes one pixel on each side: 200 x 100 outside leaves 198 x 98 inside, and
    // client 0,0 lies at screen 101,51.
    HWND h = CreateWindow("LogWindow", "", WS_POPUP | WS_BORDER, 100, 50, 200, 100, 0, 0, 0, nullptr);
    RECT r;
    GetClientRect(h, &r);
    EXPECT_EQ(r.right, 198);
    EXPECT_EQ(r.bottom, 98);
    GetWindowRect(h, &r);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 50);
    POINT p = {0, 0};
    ClientToScreen(h, &p);
    EXPECT_EQ(p.x, 101);
    EXPECT_EQ(p.y, 51);
    ScreenToClient(h, &p);
    EXPECT_EQ(p.x, 0);
    RECT adj = {0, 0, 198, 98};
    AdjustWindowRect(&adj, WS_POPUP | WS_BORDER, FALSE);
    EXPECT_EQ(adj.right - adj.left, 200);
    RECT framed = {0, 0, 100, 100};
    AdjustWindowRect(&framed, WS_OVERLAPPEDWINDOW, TRUE);
    EXPECT_EQ(framed.right - framed.left, 100 + 2 * GetSystemMetrics(SM_CXFRAME));
    // The height adds both frames, the caption metric less one row, and the menu row that the TRUE
    // argument asks for.
    EXPECT_EQ(framed.bottom - framed.top,
              100 + 2 * GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) - 1 + GetSystemMetrics(SM_CYMENU));
    HWND c = CreateWindow("LogWindow", "", WS_CHILD | WS_VISIBLE, 10, 10, 20, 20, h, 0, 0, nullptr);
    // WindowFromPoint passes over hidden windows, so the popup must be shown first. The child
    // starts at screen 101 + 10 = 111 and 51 + 10 = 61: 115,65 falls inside it, 105,55 only in the
    // parent.
    ShowWindow(h, SW_SHOWNA);
    EXPECT_EQ(WindowFromPoint(POINT{115, 65}), c);
    EXPECT_EQ(WindowFromPoint(POINT{105, 55}), h);
    POINT q = {5, 5};
    MapWindowPoints(c, h, &q, 1);
    EXPECT_EQ(q.x, 15);
}

TEST_F(WindowTest, MoveAndSizeReportClientPositionAndSize) {
    // Without border or caption the client area is the whole window, so the messages carry the
    // very numbers given to MoveWindow.
    HWND h = CreateWindow("LogWindow", "", WS_POPUP, 0, 0, 100, 100, 0, 0, 0, nullptr);
    Clear();
    MoveWindow(h, 10, 20, 150, 120, TRUE);
    auto moves = Entries(WM_MOVE);
    auto sizes = Entries(WM_SIZE);
    ASSERT_EQ(moves.size(), 1u);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(moves[0].lParam, MAKELPARAM(10, 20));
    EXPECT_EQ(sizes[0].lParam, MAKELPARAM(150, 120));
    EXPECT_EQ(sizes[0].wParam, WPARAM(SIZE_RESTORED));
}

TEST_F(WindowTest, ShowStatesMinimiseMaximiseRestore) {
    HWND h = Overlapped();
    ShowWindow(h, SW_SHOWNORMAL);
    EXPECT_TRUE(IsWindowVisible(h));
    Clear();
    ShowWindow(h, SW_SHOWMAXIMIZED);
    EXPECT_TRUE(IsZoomed(h));
    auto sizes = Entries(WM_SIZE);
    ASSERT_FALSE(sizes.empty());
    // The last WM_SIZE is checked, since only the final state matters however many are sent.
    EXPECT_EQ(sizes.back().wParam, WPARAM(SIZE_MAXIMIZED));
    RECT r;
    GetClientRect(h, &r);
    EXPECT_EQ(r.right, GetSystemMetrics(SM_CXSCREEN));
    ShowWindow(h, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(h));
    EXPECT_FALSE(IsZoomed(h));
    Clear();
    ShowWindow(h, SW_RESTORE);
    EXPECT_FALSE(IsIconic(h));
    EXPECT_EQ(Entries(WM_QUERYOPEN).size(), 1u);
    GetWindowRect(h, &r);
    // The normal place from Overlapped must survive both the maximising and the minimising.
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.right - r.left, 300);
    // ShowWindow returns whether the window was visible before the call, so the second hide gives
    // FALSE.
    EXPECT_TRUE(ShowWindow(h, SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(h));
    EXPECT_FALSE(ShowWindow(h, SW_HIDE));
}

// Answering FALSE to WM_QUERYOPEN refuses to let the icon open.
bool StayIconic(HWND, UINT msg, WPARAM, LPARAM, LRESULT* r) {
    if (msg != WM_QUERYOPEN)
        return false;
    *r = FALSE;
    return true;
}

TEST_F(WindowTest, QueryOpenFalseKeepsTheIcon) {
    HWND h = Overlapped();
    ShowWindow(h, SW_SHOWMINIMIZED);
    TestAnswer() = StayIconic;
    ShowWindow(h, SW_RESTORE);
    EXPECT_TRUE(IsIconic(h));
}

TEST_F(WindowTest, EnableWindowSendsEnableAndReturnsOldState) {
    HWND h = Overlapped();
    Clear();
    // The result tells whether the window was disabled before: FALSE for the new window, TRUE on
    // the second call.
    EXPECT_FALSE(EnableWindow(h, FALSE));
    EXPECT_FALSE(IsWindowEnabled(h));
    EXPECT_TRUE(EnableWindow(h, TRUE));
    auto en = Entries(WM_ENABLE);
    ASSERT_EQ(en.size(), 2u);
    EXPECT_EQ(en[0].wParam, WPARAM(FALSE));
    EXPECT_EQ(en[1].wParam, WPARAM(TRUE));
}

TEST_F(WindowTest, TextNeverSplitsADoubleByteCharacter) {
    HWND h = Overlapped("漢字");
    char buf[4];
    EXPECT_EQ(GetWindowText(h, buf, 4), 2);   // one character of two bytes fits, the second would not
    // The length counts bytes, two for each of the two characters.
    EXPECT_EQ(GetWindowTextLength(h), 4);
}

TEST_F(WindowTest, StaleHandlesAreRefused) {
    HWND h = Overlapped();
    DestroyWindow(h);
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(SendMessage(h, WM_USER, 0, 0), 0);
    EXPECT_FALSE(PostMessage(h, WM_USER, 0, 0));
    EXPECT_FALSE(SetWindowText(h, "x"));
    EXPECT_EQ(GetWindowLong(h, GWL_STYLE), 0);
    // A handle just freed must not go to the next window, or a stale copy would silently name the
    // new one.
    HWND again = Overlapped();
    EXPECT_NE(again, h);
}

}  // namespace

namespace {

// SuperProc forwards every message through this pointer, so it must be set before the first MyBar
// window is created.
WNDPROC baseProc = nullptr;
int superSeen = 0;
LRESULT SuperProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_USER)
        ++superSeen;
    return CallWindowProc(baseProc, h, m, w, l);
}

TEST_F(WindowTest, SuperclassFromGetClassInfo) {
    // The whole class is copied and only procedure, name and instance are changed, so the style
    // and extra bytes the scroll bar's own procedure may count on stay as they were.
    WNDCLASS wc;
    ASSERT_TRUE(GetClassInfo(0, "ScrollBar", &wc));
    baseProc = wc.lpfnWndProc;
    wc.lpfnWndProc = SuperProc;
    wc.lpszClassName = "MyBar";
    // The same instance is given to UnregisterClass and CreateWindow below.
    wc.hInstance = 1;
    UnregisterClass("MyBar", 1);   // a repeated run finds it registered
    superSeen = 0;
    ASSERT_TRUE(RegisterClass(&wc));
    HWND p = CreateWindow("LogWindow", "", WS_POPUP, 0, 0, 100, 100, 0, 0, 0, nullptr);
    HWND b = CreateWindow("MyBar", "", WS_CHILD | SBS_VERT, 0, 0, 17, 80, p, 0, 1, nullptr);
    ASSERT_TRUE(b);
    SendMessage(b, WM_USER, 0, 0);
    EXPECT_EQ(superSeen, 1);
    SetScrollRange(b, SB_CTL, 0, 9, FALSE);   // still a scroll bar underneath
    // 20 lies above the range 0 to 9 and is clipped to 9, which shows the original procedure still
    // at work.
    SetScrollPos(b, SB_CTL, 20, FALSE);
    EXPECT_EQ(GetScrollPos(b, SB_CTL), 9);
    EXPECT_FALSE(GetClassInfo(0, "NoSuchClass", &wc));
}

// FALSE to WM_QUERYENDSESSION refuses the end of the session.
bool RefuseEnd(HWND, UINT msg, WPARAM, LPARAM, LRESULT* r) {
    if (msg != WM_QUERYENDSESSION)
        return false;
    *r = FALSE;
    return true;
}

TEST_F(WindowTest, EndingTheSessionAsksEveryWindow) {
    HWND a = CreateWindow("LogWindow", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
    Clear();
    TestAnswer() = RefuseEnd;
    ExitWindows(0, 0);
    auto ends = Entries(WM_ENDSESSION);
    ASSERT_EQ(Entries(WM_QUERYENDSESSION).size(), 1u);
    ASSERT_EQ(ends.size(), 1u);
    // FALSE in wParam tells the window that was asked that the session goes on after all.
    EXPECT_EQ(ends[0].wParam, WPARAM(FALSE));
    EXPECT_EQ(ends[0].hwnd, a);
}

}  // namespace
