// MDI: a frame with a client and document windows, created, activated,
// maximised, tiled, cascaded and closed, with the window menu's list.
#include "platform/user/wmlog.h"

using namespace wmtest;

namespace {

// Exercises MDI through a frame, its client window and documents. MdiTest::SetUp registers both
// window classes, fills the menus and creates the frame; during that call FrameProc creates the
// client and stores its handle in the shared variable. The tests then send WM_MDI messages to the
// client, or commands to the frame, and read the outcome from Active, WindowList, the window
// functions and the log. Both window procedures log a message before handling it. Document ids
// count up from this value.
constexpr UINT FirstChild = 100;
// Kept outside the fixture because FrameProc, a plain function, has to set it. SetUp gives it a
// new value with each frame.
HWND client = 0;
// Must be filled before the frame is created, as FrameProc hands it to the client as the menu that
// lists the documents.
HMENU windowMenu = 0;

// Whatever is not handled here has to reach DefFrameProc together with the client handle: it sizes
// the client with the frame and turns the commands of the window list into activations.
LRESULT FrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Log().push_back(Entry{hwnd, msg, wParam, lParam});
    if (msg == WM_CREATE) {
        CLIENTCREATESTRUCT ccs = {windowMenu, FirstChild};
        // The size of zero is temporary; the client gets its real size when the frame receives
        // WM_SIZE.
        client = CreateWindow("MDIClient", nullptr, WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL,
                              0, 0, 0, 0, hwnd, HMENU(1), 0, &ccs);
        // Returning -1 from WM_CREATE cancels the frame, so CreateWindow gives 0 and the assertion
        // in SetUp fails.
        return client ? 0 : -1;
    }
    // The New command ends here; other commands, the document ids among them, go on to
    // DefFrameProc.
    if (msg == WM_COMMAND && wParam == 900) {
        return 0;
    }
    return DefFrameProc(hwnd, client, msg, wParam, lParam);
}

// Ends in DefMDIChildProc, not DefWindowProc, since closing, maximising and activating a document
// need the client's part in them.
LRESULT ChildProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Log().push_back(Entry{hwnd, msg, wParam, lParam});
    return DefMDIChildProc(hwnd, msg, wParam, lParam);
}

struct MdiTest : Fixture {
    HWND frame = 0;
    HMENU bar = 0;
    void SetUp() override {
        Fixture::SetUp();
        WNDCLASS wc = {};
        wc.lpfnWndProc = FrameProc;
        wc.lpszClassName = "TestFrame";
        RegisterClass(&wc);
        // The structure is reused: the second class differs in procedure, background and name.
        wc.lpfnWndProc = ChildProc;
        // A system colour is given as its index plus one, because 0 means no background brush.
        wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
        wc.lpszClassName = "TestDoc";
        RegisterClass(&wc);
        bar = CreateMenu();
        HMENU file = CreatePopupMenu();
        AppendMenu(file, MF_STRING, 900, "&New");
        windowMenu = CreatePopupMenu();
        AppendMenu(windowMenu, MF_STRING, 901, "&Tile");
        AppendMenu(bar, MF_POPUP, file, "&File");
        AppendMenu(bar, MF_POPUP, windowMenu, "&Window");
        frame = CreateWindow("TestFrame", "VJ", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 640, 480, 0, bar, 0, nullptr);
        // A fatal failure in SetUp makes googletest skip the test body, so no test runs without a
        // frame.
        ASSERT_TRUE(frame);
        ShowWindow(frame, SW_SHOWNORMAL);
        Pump();
        Clear();
    }
    // The client creates the window, makes it active and returns its handle. The default
    // coordinates leave position and size to the client.
    HWND NewDoc(const char* title) {
        MDICREATESTRUCT mcs = {"TestDoc", title, 0, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, 0, 0};
        return HWND(SendMessage(client, WM_MDICREATE, 0, LPARAM(&mcs)));
    }
    // The result packs two values: the active document in the low word, 0 if there is none, and
    // the maximised flag in the high word.
    HWND Active() { return HWND(LOWORD(SendMessage(client, WM_MDIGETACTIVE, 0, 0))); }
    // Returns the document entries of the window menu in menu order, with " *" after the checked
    // one, which is the active document.
    std::vector<std::string> WindowList() {
        std::vector<std::string> out;
        for (int i = 0; i < GetMenuItemCount(windowMenu); ++i) {
            UINT id = GetMenuItemID(windowMenu, i);
            // Accepts ids 100 to 109. Tile has id 901 and a separator has none in this range, so
            // both are passed over.
            if (id < FirstChild || id >= FirstChild + 10)
                continue;
            char text[64];
            GetMenuString(windowMenu, i, text, sizeof text, MF_BYPOSITION);
            std::string s = text;
            if (GetMenuState(windowMenu, i, MF_BYPOSITION) & MF_CHECKED)
                s += " *";
            out.push_back(s);
        }
        return out;
    }
};

TEST_F(MdiTest, ClientFillsTheFrameAndChildrenAreListed) {
    RECT fr, cr;
    GetClientRect(frame, &fr);
    GetClientRect(client, &cr);
    EXPECT_EQ(cr.right, fr.right);   // no scroll bars while nothing lies outside
    HWND a = NewDoc("a.txt");
    HWND b = NewDoc("b.txt");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(GetDlgCtrlID(a), int(FirstChild));
    EXPECT_EQ(GetDlgCtrlID(b), int(FirstChild + 1));
    EXPECT_EQ(Active(), b);
    EXPECT_EQ(GetFocus(), b);
    EXPECT_EQ(WindowList(), (std::vector<std::string>{"&1 a.txt", "&2 b.txt *"}));
    // A child moved out of view brings the scroll bar.
    MoveWindow(a, 0, cr.bottom + 50, 100, 100, TRUE);
    EXPECT_TRUE(GetWindowLong(client, GWL_STYLE) & WS_VSCROLL);
    int lo, hi;
    GetScrollRange(client, SB_VERT, &lo, &hi);
    RECT now;
    // Measured again, because scroll bars take room from the client area.
    GetClientRect(client, &now);
    // The range is the part that does not fit. If the client is 400 high before and after, a ends
    // at 550 and the range is 150.
    EXPECT_EQ(hi, cr.bottom + 150 - now.bottom);
    SendMessage(client, WM_VSCROLL, SB_BOTTOM, 0);
    RECT ar;
    GetWindowRect(a, &ar);
    POINT p = {ar.left, ar.top};
    ScreenToClient(client, &p);
    // Scrolled to the end, the lower edge of a meets the lower edge of the client, so its top is
    // 100 above that.
    EXPECT_EQ(p.y, now.bottom - 100);
}

TEST_F(MdiTest, ActivationSendsMdiActivateToBothChildren) {
    HWND a = NewDoc("a");
    HWND b = NewDoc("b");
    Clear();
    SendMessage(client, WM_MDIACTIVATE, a, 0);
    std::vector<Entry> acts = Entries(WM_MDIACTIVATE);
    // The log holds what the frame and the documents receive; the request sent to the client
    // itself is not in it. That leaves one message for each document, the one losing the
    // activation first.
    ASSERT_EQ(acts.size(), 2u);
    EXPECT_EQ(acts[0].hwnd, b);
    EXPECT_EQ(acts[0].wParam, WPARAM(FALSE));
    EXPECT_EQ(acts[1].hwnd, a);
    EXPECT_EQ(acts[1].wParam, WPARAM(TRUE));
    // Both windows get to know the pair: the low word is the document being activated, the high
    // word the one being left.
    EXPECT_EQ(LOWORD(acts[1].lParam), a);
    EXPECT_EQ(HIWORD(acts[1].lParam), b);
    EXPECT_EQ(GetWindow(client, GW_CHILD), a);
    EXPECT_EQ(GetFocus(), a);
    // The check mark moves, but the numbers stay with the documents.
    EXPECT_EQ(WindowList(), (std::vector<std::string>{"&1 a *", "&2 b"}));
}

TEST_F(MdiTest, WindowMenuCommandActivatesAndNextCycles) {
    HWND a = NewDoc("a");
    HWND b = NewDoc("b");
    HWND c = NewDoc("c");
    // Takes the same way as a choice from the window menu: FrameProc passes id 100 to
    // DefFrameProc, which activates the document with that id.
    SendMessage(frame, WM_COMMAND, FirstChild, 0);
    EXPECT_EQ(Active(), a);
    SendMessage(client, WM_MDINEXT, 0, 0);
    // Which document comes next is left open; the test asks that the activation moves on and does
    // not get lost.
    EXPECT_NE(Active(), a);
    HWND second = Active();
    SendMessage(client, WM_MDINEXT, 0, 0);
    EXPECT_NE(Active(), second);
    EXPECT_NE(Active(), 0);
    (void)b;
    (void)c;
}

TEST_F(MdiTest, MaximisedChildPutsItsButtonsOnTheFrameBar) {
    HWND a = NewDoc("a.txt");
    int before = GetMenuItemCount(bar);
    SendMessage(client, WM_MDIMAXIMIZE, a, 0);
    EXPECT_TRUE(IsZoomed(a));
    EXPECT_EQ(HIWORD(SendMessage(client, WM_MDIGETACTIVE, 0, 0)), 1);
    // One item is added at the front and one at the end. With the two menus of SetUp the bar goes
    // from 2 to 4 items, and Restore stands at position 3.
    EXPECT_EQ(GetMenuItemCount(bar), before + 2);
    EXPECT_EQ(GetSubMenu(bar, 0), GetSystemMenu(a, FALSE));   // the system menu stands first
    EXPECT_EQ(GetMenuItemID(bar, before + 1), UINT(SC_RESTORE));
    char title[64];
    GetWindowText(frame, title, sizeof title);
    EXPECT_STREQ(title, "VJ - [a.txt]");
    RECT cr, ar;
    GetClientRect(client, &cr);
    GetClientRect(a, &ar);
    EXPECT_EQ(ar.right, cr.right);
    EXPECT_EQ(ar.bottom, cr.bottom);
    // A new child comes maximised too, and the buttons follow it.
    HWND b = NewDoc("b.txt");
    EXPECT_TRUE(IsZoomed(b));
    EXPECT_FALSE(IsZoomed(a));
    // Still two extra items, not four: those of a have to go when those of b come.
    EXPECT_EQ(GetMenuItemCount(bar), before + 2);
    EXPECT_EQ(GetSubMenu(bar, 0), GetSystemMenu(b, FALSE));
    SendMessage(client, WM_MDIRESTORE, b, 0);
    EXPECT_FALSE(IsZoomed(b));
    EXPECT_EQ(GetMenuItemCount(bar), before);
    GetWindowText(frame, title, sizeof title);
    EXPECT_STREQ(title, "VJ");
}

TEST_F(MdiTest, TileAndCascadeArrangeTheChildren) {
    HWND a = NewDoc("a");
    HWND b = NewDoc("b");
    RECT cr;
    GetClientRect(client, &cr);
    SendMessage(client, WM_MDITILE, MDITILE_VERTICAL, 0);
    RECT ra, rb;
    GetWindowRect(a, &ra);
    GetWindowRect(b, &rb);
    // Vertical tiling puts the documents side by side, so their widths add up to the client's
    // width and both have its full height. Differences are compared because GetWindowRect returns
    // screen coordinates.
    EXPECT_EQ(ra.right - ra.left + rb.right - rb.left, cr.right);
    EXPECT_EQ(ra.bottom - ra.top, cr.bottom);
    SendMessage(client, WM_MDITILE, MDITILE_HORIZONTAL, 0);
    GetWindowRect(a, &ra);
    GetWindowRect(b, &rb);
    EXPECT_EQ(ra.right - ra.left, cr.right);
    // Horizontal tiling stacks them, so here the heights add up.
    EXPECT_EQ(ra.bottom - ra.top + rb.bottom - rb.top, cr.bottom);
    SendMessage(client, WM_MDICASCADE, 0, 0);
    GetWindowRect(a, &ra);
    GetWindowRect(b, &rb);
    EXPECT_NE(ra.left, rb.left);
    EXPECT_EQ(GetWindow(client, GW_CHILD), b);   // the active stays on top
}

TEST_F(MdiTest, IconicChildrenAndArranging) {
    HWND a = NewDoc("a");
    HWND b = NewDoc("b");
    ShowWindow(a, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(a));
    ShowWindow(b, SW_MINIMIZE);
    SendMessage(client, WM_MDIICONARRANGE, 0, 0);
    RECT ra, rb, cr;
    GetWindowRect(a, &ra);
    GetWindowRect(b, &rb);
    GetWindowRect(client, &cr);
    EXPECT_EQ(ra.top, rb.top);
    EXPECT_NE(ra.left, rb.left);
    // Icons stand in one row in the lower half of the client. These rectangles are in screen
    // coordinates, hence the client's top in the sum.
    EXPECT_GT(ra.top, cr.top + (cr.bottom - cr.top) / 2);
    SendMessage(frame, WM_COMMAND, FirstChild, 0);   // from the window menu: restored
    EXPECT_FALSE(IsIconic(a));
}

TEST_F(MdiTest, ClosingAChildActivatesAnotherAndRenumbers) {
    HWND a = NewDoc("a");
    HWND b = NewDoc("b");
    HWND c = NewDoc("c");
    // Closing the middle document tests two things at once: another must become active, and the
    // ids must close up.
    SendMessage(client, WM_MDIACTIVATE, b, 0);
    SendMessage(b, WM_CLOSE, 0, 0);   // DefMDIChildProc asks the client
    EXPECT_FALSE(IsWindow(b));
    EXPECT_TRUE(Active() == a || Active() == c);
    EXPECT_EQ(GetDlgCtrlID(a), int(FirstChild));
    // c moves down from 101 + 1 to 101, so the ids stay without gaps.
    EXPECT_EQ(GetDlgCtrlID(c), int(FirstChild + 1));
    EXPECT_EQ(WindowList().size(), 2u);
    SendMessage(client, WM_MDIDESTROY, a, 0);
    SendMessage(client, WM_MDIDESTROY, c, 0);
    EXPECT_EQ(Active(), 0);
    EXPECT_TRUE(WindowList().empty());
    EXPECT_EQ(GetMenuItemCount(windowMenu), 1);   // the list and its separator are gone
}

TEST_F(MdiTest, ControlF4AndControlF6AreTranslated) {
    HWND a = NewDoc("a");
    HWND b = NewDoc("b");
    plat::HeadlessKey(VK_F6, plat::ModCtrl);
    MSG m;
    // The loop is written out because TranslateMDISysAccel has to see a message first; one that it
    // has used must not be dispatched as well.
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
        if (!TranslateMDISysAccel(client, &m)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    }
    // With two documents, Ctrl+F6 leads from b to a, so the Ctrl+F4 below closes a.
    EXPECT_EQ(Active(), a);
    plat::HeadlessKey(VK_F4, plat::ModCtrl);
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
        if (!TranslateMDISysAccel(client, &m)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    }
    EXPECT_FALSE(IsWindow(a));
    EXPECT_EQ(Active(), b);
}

TEST_F(MdiTest, ClickingAnInactiveChildActivatesIt) {
    HWND a = NewDoc("a");
    HWND b = NewDoc("b");
    // Tiled so that b does not cover the point to be clicked in a.
    SendMessage(client, WM_MDITILE, MDITILE_VERTICAL, 0);
    Pump();
    EXPECT_EQ(Active(), b);
    plat::HeadlessClick(a, 5, 5);
    Pump();
    EXPECT_EQ(Active(), a);
    EXPECT_EQ(GetFocus(), a);
}

}  // namespace
