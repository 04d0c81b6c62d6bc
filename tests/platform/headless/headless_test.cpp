// The headless backend as a test sees it: the window list, PNG dumps, the
// virtual clock, and a whole little program (a frame with an MDI client, two
// documents, a menu bar and a timer) driven by injected input.
#include <cstdio>
#include <fstream>

#include "platform/user/wmlog.h"

using namespace wmtest;

namespace {

// Drives the headless window backend from outside, first through its window list, PNG writer and
// clock, then through a complete MDI program. There a modal callback plays the user, one step per
// call, while the message loop carries the injected input to AppFrameProc and DocProc. Both append
// every message they get to a shared log, which the test reads once the loop has ended.
struct HeadlessTest : Fixture {};

TEST_F(HeadlessTest, ListsWindowsWithClassTitleRectangleAndVisibility) {
    HWND f = CreateWindow("LogWindow", "一覧", WS_OVERLAPPEDWINDOW, 5, 6, 300, 200, 0, 0, 0, nullptr);
    HWND c = CreateWindow("LogWindow", "child", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, f, 0, 0, nullptr);
    auto list = plat::HeadlessListWindows();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].hwnd, f);
    EXPECT_EQ(list[0].className, "LogWindow");
    EXPECT_EQ(list[0].title, "一覧");
    EXPECT_EQ(list[0].rect.left, 5);
    EXPECT_EQ(list[0].rect.bottom, 206);
    EXPECT_FALSE(list[0].visible);
    EXPECT_EQ(list[1].parent, f);
    EXPECT_FALSE(list[1].visible);   // its parent is hidden
    ShowWindow(f, SW_SHOW);
    list = plat::HeadlessListWindows();
    EXPECT_TRUE(list[1].visible);
    (void)c;
}

TEST_F(HeadlessTest, WritesAWindowAsPng) {
    HWND f = CreateWindow("LogWindow", "png", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 160, 120, 0, 0, 0, nullptr);
    Pump();
    std::string path = std::string(::testing::TempDir()) + "vj-headless.png";
    ASSERT_TRUE(plat::HeadlessWritePng(f, path.c_str()));
    std::ifstream in(path, std::ios::binary);
    char sig[8] = {};
    in.read(sig, 8);
    EXPECT_EQ(std::string(sig + 1, 3), "PNG");
    std::remove(path.c_str());
    EXPECT_FALSE(plat::HeadlessWritePng(0, path.c_str()));
}

TEST_F(HeadlessTest, ClockIsVirtualAndSharedWithTheKernel) {
    EXPECT_EQ(plat::HeadlessNow(), 0u);
    plat::HeadlessAdvance(1234);
    EXPECT_EQ(GetTickCount(), 1234u);
    // A message posted to no window goes to the thread's own queue, and its time comes from the
    // same virtual clock.
    PostMessage(0, WM_USER, 0, 0);
    MSG m;
    PeekMessage(&m, 0, 0, 0, PM_REMOVE);
    EXPECT_EQ(GetMessageTime(), 1234);
}

// ---------------------------------------------------------------- a program

constexpr UINT CmdNew = 1001, CmdTile = 1002, CmdExit = 1003, FirstChild = 2000;
HWND client = 0;
HMENU windowMenu = 0;
int ticks = 0;
int documents = 0;

// Logs before handling, so the WM_CHAR messages the test looks for are kept even though the
// default procedure takes them. Painting goes through BeginPaint, which validates the window;
// without it WM_PAINT would keep coming back.
LRESULT DocProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Log().push_back(Entry{hwnd, msg, wParam, lParam});
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        char title[64];
        GetWindowText(hwnd, title, sizeof title);
        TextOut(dc, 2, 2, title, int(strlen(title)));
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefMDIChildProc(hwnd, msg, wParam, lParam);
}

LRESULT AppFrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Log().push_back(Entry{hwnd, msg, wParam, lParam});
    switch (msg) {
    case WM_CREATE: {
        // The window menu must exist before the frame is created. Child ids count up from 2000,
        // clear of the commands 1001 to 1003, so the second document gets 2001.
        CLIENTCREATESTRUCT ccs = {windowMenu, FirstChild};
        client = CreateWindow("MDIClient", nullptr, WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, 0, 0, hwnd,
                              HMENU(1), 0, &ccs);
        SetTimer(hwnd, 1, 1000, nullptr);
        return 0;
    }
    case WM_TIMER:
        ++ticks;
        return 0;
    case WM_COMMAND:
        switch (wParam) {
        case CmdNew: {
            char title[32];
            wsprintf(title, "文書%d", ++documents);
            // Both mcs and title are locals; they last long enough because SendMessage returns
            // only after the child is created.
            MDICREATESTRUCT mcs = {"AppDoc", title, 0, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, 0, 0};
            SendMessage(client, WM_MDICREATE, 0, LPARAM(&mcs));
            return 0;
        }
        case CmdTile:
            SendMessage(client, WM_MDITILE, 0, 0);
            return 0;
        case CmdExit:
            // WM_CLOSE has no case here: the default destroys the frame, WM_DESTROY then posts the
            // quit message, and that ends the test's loop.
            SendMessage(hwnd, WM_CLOSE, 0, 0);
            return 0;
        }
        // Other ids go on to DefFrameProc, which activates a document picked from the window menu.
        break;
    case WM_DESTROY:
        KillTimer(hwnd, 1);
        PostQuitMessage(0);
        return 0;
    }
    return DefFrameProc(hwnd, client, msg, wParam, lParam);
}

TEST_F(HeadlessTest, AFrameWithDocumentsMenusAndATimerRunsOnInjectedInput) {
    WNDCLASS wc = {};
    wc.lpfnWndProc = AppFrameProc;
    wc.lpszClassName = "AppFrame";
    wc.hbrBackground = HBRUSH(COLOR_APPWORKSPACE + 1);
    RegisterClass(&wc);
    wc.lpfnWndProc = DocProc;
    wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
    wc.lpszClassName = "AppDoc";
    wc.style = CS_DBLCLKS;
    RegisterClass(&wc);
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    AppendMenu(file, MF_STRING, CmdNew, "新規作成(&N)");
    AppendMenu(file, MF_SEPARATOR, 0, nullptr);
    AppendMenu(file, MF_STRING, CmdExit, "終了(&X)");
    windowMenu = CreatePopupMenu();
    AppendMenu(windowMenu, MF_STRING, CmdTile, "並べて表示(&T)");
    AppendMenu(bar, MF_POPUP, file, "ファイル(&F)");
    AppendMenu(bar, MF_POPUP, windowMenu, "ウィンドウ(&W)");
    // These outlive a single run, and the titles depend on the count: from 0, the first document
    // is 文書1.
    documents = ticks = 0;
    HWND frame = CreateWindow("AppFrame", "VJ", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, SW_SHOWNORMAL,
                              640, 480, 0, bar, 0, nullptr);
    ASSERT_TRUE(frame);
    ShowWindow(frame, SW_SHOWNORMAL);

    // A person opens two documents from the menu, tiles them, clicks the
    // first, types into it, waits three seconds, and leaves by the menu.
    int step = 0;
    HWND first = 0;
    plat::HeadlessSetModalCallback([&] {
        // Each call plays one case and moves on, so a step of 6 at the end means the loop ended
        // without asking for more input.
        switch (step++) {
        case 0:
            plat::HeadlessKey('F', plat::ModAlt);
            plat::HeadlessKey('N');
            break;
        case 1:
            // The second document comes by another route: Alt alone, then arrow and Enter instead
            // of mnemonics.
            plat::HeadlessKey(VK_MENU);
            plat::HeadlessKey(VK_DOWN);
            plat::HeadlessKey(VK_RETURN);
            break;
        case 2:
            plat::HeadlessKey('W', plat::ModAlt);
            plat::HeadlessKey('T');
            break;
        case 3: {
            first = FindWindow("AppDoc", nullptr);
            // The class name fits both documents, so the title decides which window is the first
            // one.
            for (const auto& w : plat::HeadlessListWindows())
                if (w.title == "文書1")
                    first = w.hwnd;
            plat::HeadlessClick(first, 20, 20);
            plat::HeadlessType("a漢");
            break;
        }
        case 4:
            plat::HeadlessAdvance(3000);
            if (const char* dir = getenv("VJ_SHOT_DIR"))
                plat::HeadlessWritePng(frame, (std::string(dir) + "/mdi.png").c_str());
            break;
        case 5:
            plat::HeadlessKey('F', plat::ModAlt);
            plat::HeadlessKey('X');
            break;
        }
    });
    MSG m;
    while (GetMessage(&m, 0, 0, 0)) {
        // The MDI accelerators get the first look at each message; one they take must not be
        // translated and dispatched as well.
        if (!TranslateMDISysAccel(client, &m)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    }
    EXPECT_EQ(step, 6);
    EXPECT_FALSE(IsWindow(frame));
    EXPECT_EQ(documents, 2);
    // Three periods of 1000 ms pass in one jump, but waiting WM_TIMER messages merge into one, so
    // only a single tick is certain.
    EXPECT_GE(ticks, 1);
    std::string typed;
    // Each WM_CHAR carries one byte, so a double-byte character arrives in pieces and is joined
    // again here before the comparison.
    for (const Entry& e : Entries(WM_CHAR))
        if (e.hwnd == first)
            typed.push_back(char(e.wParam));
    EXPECT_EQ(typed, "a漢");
    bool gotPopup = false;
    for (const Entry& e : Entries(WM_INITMENUPOPUP))
        gotPopup |= HMENU(e.wParam) == windowMenu;
    EXPECT_TRUE(gotPopup);
}

}  // namespace
