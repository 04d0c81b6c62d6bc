// Menus: building and querying them, and the menu loop driven by keys and
// the mouse with WM_INITMENU, WM_INITMENUPOPUP, WM_MENUSELECT and WM_COMMAND
// in the original order.
#include "platform/user/wmlog.h"

using namespace wmtest;

namespace {

// Runs the menu loop on simulated keys and clicks and compares the messages it sends. SetUp hangs
// File and Edit on the bar of a logging window. Tests queue a whole key sequence first: the loop
// starts while Pump handles the first key and takes the following ones from the queue itself.
// MenuTrace then turns the log into short strings, where a command appears by its id and a popup
// by its position in its parent. Where input depends on an open popup, a modal callback supplies
// it while the loop waits.
struct MenuTest : Fixture {
    HWND frame = 0;
    // Once attached, the submenus belong to the bar and the bar to the frame, and they are
    // destroyed along with it.
    HMENU bar = 0, file = 0, edit = 0, recent = 0;
    void SetUp() override {
        Fixture::SetUp();
        bar = CreateMenu();
        file = CreatePopupMenu();
        edit = CreatePopupMenu();
        recent = CreatePopupMenu();
        // The text after the tab is the shortcut shown beside the name; it counts as part of the
        // item's string.
        AppendMenu(file, MF_STRING, 10, "&Open\tCtrl+O");
        AppendMenu(file, MF_STRING | MF_GRAYED, 11, "&Save");
        AppendMenu(file, MF_SEPARATOR, 0, nullptr);
        AppendMenu(recent, MF_STRING, 30, "&1 a.txt");
        // Stands at position 3 of File, after Open, Save and the separator, which is why the
        // traces call it "popup 3".
        AppendMenu(file, MF_POPUP, recent, "&Recent");
        AppendMenu(file, MF_STRING, 12, "E&xit");
        AppendMenu(edit, MF_STRING, 20, "&Undo");
        AppendMenu(edit, MF_STRING | MF_CHECKED, 21, "&Wrap");
        AppendMenu(bar, MF_POPUP, file, "&File");
        AppendMenu(bar, MF_POPUP, edit, "&Edit");
        frame = CreateWindow("LogWindow", "m", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, 0, bar, 0, nullptr);
        Pump();
        Clear();
    }
    // The menu messages in order, with what identifies them.
    std::vector<std::string> MenuTrace() {
        std::vector<std::string> out;
        for (const Entry& e : Log()) {
            switch (e.msg) {
            case WM_INITMENU: out.push_back("init"); break;
            // The low word of lParam is the position of the popup in its parent, so File gives 0
            // and Edit 1.
            case WM_INITMENUPOPUP: out.push_back("popup " + std::to_string(LOWORD(e.lParam))); break;
            case WM_MENUSELECT:
                // 0xFFFF reports that the menu has closed. It has to be tested first, because that
                // value contains the MF_POPUP bit too.
                if (LOWORD(e.lParam) == 0xFFFF)
                    out.push_back("select end");
                else if (LOWORD(e.lParam) & MF_POPUP)
                    out.push_back("select popup");
                else
                    out.push_back("select " + std::to_string(e.wParam));
                break;
            case WM_COMMAND: out.push_back("command " + std::to_string(e.wParam)); break;
            case WM_SYSCOMMAND:
                // The low four bits of a system command are for the system's own use and are
                // masked off. The two commands that merely start the menu loop are left out, so a
                // trace begins with "init".
                if ((e.wParam & 0xFFF0) != SC_KEYMENU && (e.wParam & 0xFFF0) != SC_MOUSEMENU)
                    out.push_back("syscommand " + std::to_string(e.wParam & 0xFFF0));
                break;
            }
        }
        return out;
    }
};

TEST_F(MenuTest, BuildingAndQuerying) {
    EXPECT_EQ(GetMenu(frame), bar);
    EXPECT_EQ(GetMenuItemCount(bar), 2);
    EXPECT_EQ(GetSubMenu(bar, 0), file);
    EXPECT_EQ(GetMenuItemID(file, 0), 10u);
    EXPECT_EQ(GetMenuItemID(file, 3), UINT(-1));   // a popup
    // For a popup the high byte of the state is the number of items: Open, Save, separator, Recent
    // and Exit.
    EXPECT_EQ(GetMenuState(bar, 0, MF_BYPOSITION) >> 8, 5u);   // its item count
    EXPECT_EQ(GetMenuState(file, 11, MF_BYCOMMAND) & MF_GRAYED, UINT(MF_GRAYED));
    // A search by command goes down into submenus. The state is 0 because the item is neither
    // checked nor grayed, while -1 means not found.
    EXPECT_EQ(GetMenuState(bar, 30, MF_BYCOMMAND), 0u);   // found in a submenu of a submenu
    EXPECT_EQ(GetMenuState(bar, 99, MF_BYCOMMAND), UINT(-1));
    char text[32];
    // The length counts the ampersand and the tab: 5 for "&Open", 1 for the tab and 6 for
    // "Ctrl+O".
    EXPECT_EQ(GetMenuString(file, 10, text, sizeof text, MF_BYCOMMAND), 12);
    EXPECT_STREQ(text, "&Open\tCtrl+O");
    // CheckMenuItem and EnableMenuItem return the state before the change, or -1 if there is no
    // such item.
    EXPECT_EQ(CheckMenuItem(edit, 21, MF_UNCHECKED), MF_CHECKED);
    EXPECT_EQ(EnableMenuItem(file, 11, MF_ENABLED), MF_GRAYED);
    EXPECT_EQ(EnableMenuItem(file, 99, MF_ENABLED), -1);
    EXPECT_TRUE(ModifyMenu(file, 10, MF_BYCOMMAND | MF_STRING, 13, "&Load"));
    EXPECT_EQ(GetMenuItemID(file, 0), 13u);
    // Moves the others down by one: New, Load, Save, separator, Recent, Exit.
    EXPECT_TRUE(InsertMenu(file, 0, MF_BYPOSITION | MF_STRING | MF_MENUBARBREAK, 14, "&New"));
    EXPECT_EQ(GetMenuItemID(file, 0), 14u);
    EXPECT_TRUE(RemoveMenu(file, 3, MF_BYPOSITION));   // the separator
    // Position 3 again, since Recent moved up when the separator went. DeleteMenu also destroys
    // the submenu, which RemoveMenu would leave alive.
    EXPECT_TRUE(DeleteMenu(file, 3, MF_BYPOSITION));   // the popup and its submenu
    EXPECT_FALSE(IsMenu(recent));
    // Six items after the insertion, less the two taken out.
    EXPECT_EQ(GetMenuItemCount(file), 4);
}

TEST_F(MenuTest, HelpItemsStandAtTheRightOfTheBar) {
    AppendMenu(bar, MF_STRING | MF_HELP, 50, "&Help");
    DrawMenuBar(frame);
    Clear();
    RECT wr;
    GetWindowRect(frame, &wr);
    // Just left of the frame's right border, on the bar: Help.
    int y = -GetSystemMetrics(SM_CYMENU) / 2;
    // Only x is used from this point; it is converted because HeadlessClick expects client
    // coordinates.
    POINT p = {wr.right - GetSystemMetrics(SM_CXFRAME) - 4, 0};
    ScreenToClient(frame, &p);
    plat::HeadlessClick(frame, p.x, y);
    Pump();
    auto cmds = Entries(WM_COMMAND);
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(cmds[0].wParam, 50u);
}

TEST_F(MenuTest, CommandsOnTheBarItselfAreChosenByKeys) {
    AppendMenu(bar, MF_STRING, 60, "&Run");
    DrawMenuBar(frame);
    SetFocus(frame);
    // Chooses Run directly by its letter. The keys after it enter the bar at File and go left, so
    // the same command comes a second time by another way.
    plat::HeadlessKey('R', plat::ModAlt);
    plat::HeadlessKey(VK_MENU);
    plat::HeadlessKey(VK_LEFT);   // wraps to Run
    plat::HeadlessKey(VK_RETURN);
    Pump();
    auto cmds = Entries(WM_COMMAND);
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_EQ(cmds[0].wParam, 60u);
    EXPECT_EQ(cmds[1].wParam, 60u);
}

// Alt let go alone enters the menu bar; Alt that went with a key enters
// nothing, also when the program took that key's messages before any
// window procedure saw them (as a dialog filter does with its own Alt
// shortcuts, the key's release then going to a control that keeps it).
TEST_F(MenuTest, AltWithAKeyTheProgramTookEntersNoMenu) {
    SetFocus(frame);
    // Plays the part of a message loop with its own shortcuts: it drops the press and the release
    // of the key, so the window procedure gets to see the Alt messages without them.
    auto pumpTaking = [](UINT key) {
        MSG msg;
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
            if ((msg.message == WM_SYSKEYDOWN || msg.message == WM_SYSKEYUP) && msg.wParam == key) continue;
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    };
    Clear();
    plat::HeadlessKeyDown(VK_MENU);
    plat::HeadlessKeyDown('C');
    plat::HeadlessKeyUp('C');
    plat::HeadlessKeyUp(VK_MENU);
    // Would leave the menu if it had been entered, so that a failure shows in the log.
    plat::HeadlessKey(VK_ESCAPE);
    pumpTaking('C');
    EXPECT_TRUE(Entries(WM_INITMENU).empty()) << "the menu was entered";
    Clear();
    // The counterpart: without a key in between, the same loop must enter the menu. This shows
    // that the empty log above is not due to Alt having no effect at all.
    plat::HeadlessKey(VK_MENU);
    plat::HeadlessKey(VK_ESCAPE);
    pumpTaking('C');
    EXPECT_EQ(Entries(WM_INITMENU).size(), 1u) << "Alt alone enters the menu";
}

TEST_F(MenuTest, TemplatesInMemoryLoad) {
    // File (popup: Open 10, separator, Exit 12 | END), Help 40 | END
    std::vector<BYTE> t = {0, 0, 0, 0};
    // Appends the low byte first, as the template format requires: 0x1234 becomes 34 12.
    auto word = [&](WORD w) { t.push_back(BYTE(w)); t.push_back(BYTE(w >> 8)); };
    auto text = [&](const char* s) { while (*s) t.push_back(BYTE(*s++)); t.push_back(0); };
    // A popup entry has no id; its text follows the flags directly, and its items come next.
    word(MF_POPUP); text("&File");
    word(0); word(10); text("&Open");
    word(0); word(0); text("");
    // MF_END marks the last item of a level. This one closes File, so the next entry belongs to
    // the bar again.
    word(MF_END); word(12); text("E&xit");
    word(MF_END); word(40); text("&Help");
    HMENU m = LoadMenuIndirect(t.data());
    ASSERT_TRUE(m);
    EXPECT_EQ(GetMenuItemCount(m), 2);
    HMENU f = GetSubMenu(m, 0);
    EXPECT_EQ(GetMenuItemCount(f), 3);
    EXPECT_TRUE(GetMenuState(f, 1, MF_BYPOSITION) & MF_SEPARATOR);
    EXPECT_EQ(GetMenuItemID(m, 1), 40u);
    // The menu was not attached to a window, so the test has to destroy it itself.
    DestroyMenu(m);
}

TEST_F(MenuTest, AltThenArrowsAndEnterChooseACommand) {
    SetFocus(frame);
    plat::HeadlessKey(VK_MENU);            // the menu bar
    plat::HeadlessKey(VK_DOWN);            // opens File
    plat::HeadlessKey(VK_DOWN);            // Save (grayed, still selectable)
    plat::HeadlessKey(VK_DOWN);            // past the separator: Recent
    plat::HeadlessKey(VK_DOWN);            // Exit
    plat::HeadlessKey(VK_RETURN);
    Pump();
    // Alt selects File on the bar, and the first Down opens it with Open already selected. The
    // separator leaves no entry, as the selection passes over it. The menu reports its end before
    // the command arrives.
    std::vector<std::string> want = {"init", "select popup", "popup 0", "select 10", "select 11", "select popup",
                                     "select 12", "select end", "command 12"};
    EXPECT_EQ(MenuTrace(), want);
}

TEST_F(MenuTest, MnemonicsOpenAndChoose) {
    SetFocus(frame);
    plat::HeadlessKey('E', plat::ModAlt);  // Edit
    plat::HeadlessKey('W');                // Wrap
    Pump();
    // Opening Edit selects its first item, hence "select 20" before the letter W chooses 21.
    std::vector<std::string> want = {"init", "select popup", "popup 1", "select 20", "select 21", "select end",
                                     "command 21"};
    EXPECT_EQ(MenuTrace(), want);
}

TEST_F(MenuTest, RightMovesAlongTheBarAndIntoSubmenus) {
    SetFocus(frame);
    plat::HeadlessKey('F', plat::ModAlt);
    plat::HeadlessKey(VK_UP);        // wraps to Exit
    plat::HeadlessKey(VK_UP);        // Recent
    plat::HeadlessKey(VK_RIGHT);     // into Recent
    plat::HeadlessKey(VK_RETURN);
    Pump();
    // The first Up goes from Open round to Exit and the second to Recent, which is logged as a
    // popup. Right opens it with its first item selected.
    std::vector<std::string> want = {"init", "select popup", "popup 0", "select 10", "select 12", "select popup",
                                     "popup 3", "select 30", "select end", "command 30"};
    EXPECT_EQ(MenuTrace(), want);
    Clear();
    plat::HeadlessKey('F', plat::ModAlt);
    plat::HeadlessKey(VK_RIGHT);     // Edit's popup
    plat::HeadlessKey(VK_ESCAPE);    // back to the bar
    plat::HeadlessKey(VK_ESCAPE);    // out
    Pump();
    // Open has no submenu, so Right moves on to Edit and opens that. The first Escape closes the
    // popup without adding an entry; the second one ends the loop.
    std::vector<std::string> want2 = {"init", "select popup", "popup 0", "select 10", "select popup", "popup 1",
                                      "select 20", "select end"};
    EXPECT_EQ(MenuTrace(), want2);
}

TEST_F(MenuTest, GrayedItemClosesWithoutACommand) {
    SetFocus(frame);
    plat::HeadlessKey('F', plat::ModAlt);
    // The letter matches Save, which is grayed: the menu closes as after a choice, but no command
    // follows.
    plat::HeadlessKey('S');
    Pump();
    auto trace = MenuTrace();
    EXPECT_EQ(trace.back(), "select end");
    EXPECT_TRUE(Entries(WM_COMMAND).empty());
}

TEST_F(MenuTest, ClickOnTheBarAndOnAnItem) {
    // The bar lies above the client area.
    plat::HeadlessClick(frame, 10, -GetSystemMetrics(SM_CYMENU) / 2);
    Pump();
    // No callback is set for this first click, and the menu loop must have ended by the time Pump
    // returns.
    ASSERT_EQ(plat::HeadlessModalDepth(), 0);
    std::vector<plat::HeadlessWindow> popups;
    // A click opens the popup and the loop waits; the test answers from the callback.
    bool answered = false;
    Clear();
    plat::HeadlessAdvance(1000);   // not a double click
    plat::HeadlessSetModalCallback([&] {
        // The callback can run again while the loop waits; the flag limits the test to one answer.
        if (answered)
            return;
        answered = true;
        // Saves a picture of the popup if the variable names a directory; the checks do not depend
        // on it.
        if (const char* dir = getenv("VJ_SHOT_DIR"))
            for (const auto& w : plat::HeadlessListWindows())
                if (w.className == "#32768")
                    plat::HeadlessWritePng(w.hwnd, (std::string(dir) + "/popup.png").c_str());
        for (const auto& w : plat::HeadlessListWindows())
            if (w.className == "#32768" && w.visible) {
                POINT p = {w.rect.left + 20, w.rect.top + 8};   // the first item
                // The popup's rectangle is in screen coordinates, while the click is given
                // relative to the frame.
                ScreenToClient(frame, &p);
                plat::HeadlessClick(frame, p.x, p.y);
            }
    });
    plat::HeadlessClick(frame, 10, -GetSystemMetrics(SM_CYMENU) / 2);
    MSG m;
    while (GetMessage(&m, 0, 0, 0)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    EXPECT_TRUE(answered);
    auto cmds = Entries(WM_COMMAND);
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(cmds[0].wParam, 10u);
}

TEST_F(MenuTest, TrackPopupMenuEndsWithoutInputAsCancelled) {
    // A callback that does nothing leaves the loop waiting without input, which must end it as
    // cancelled instead of blocking the test.
    plat::HeadlessSetModalCallback([] {});
    EXPECT_TRUE(TrackPopupMenu(edit, TPM_LEFTALIGN, 50, 50, 0, frame, nullptr));
    EXPECT_EQ(plat::HeadlessModalDepth(), 0);
    EXPECT_TRUE(Entries(WM_COMMAND).empty());
    EXPECT_EQ(MenuTrace().back(), "select end");
    auto idle = Entries(WM_ENTERIDLE);
    ASSERT_FALSE(idle.empty());   // the owner hears when the menu waits
    EXPECT_EQ(idle[0].wParam, WPARAM(MSGF_MENU));
}

TEST_F(MenuTest, TrackPopupMenuByKeys) {
    // The keys have to be queued beforehand, because TrackPopupMenu does not return until the menu
    // has closed.
    plat::HeadlessKey(VK_DOWN);
    plat::HeadlessKey(VK_RETURN);
    TrackPopupMenu(edit, TPM_LEFTALIGN, 50, 50, 0, frame, nullptr);
    Pump();
    // There is no bar here, so no "select popup" precedes the popup. It opens with 20 selected and
    // Down leads to 21.
    std::vector<std::string> want = {"init", "popup 0", "select 20", "select 21", "select end", "command 21"};
    EXPECT_EQ(MenuTrace(), want);
}

TEST_F(MenuTest, AltSpaceOpensTheSystemMenu) {
    SetFocus(frame);
    plat::HeadlessKey(VK_SPACE, plat::ModAlt);
    plat::HeadlessKey('N');   // アイコン化(&N)
    Pump();
    EXPECT_TRUE(IsIconic(frame));
    auto trace = MenuTrace();
    ASSERT_FALSE(trace.empty());
    // A choice from the system menu arrives as WM_SYSCOMMAND, not as WM_COMMAND.
    EXPECT_EQ(trace.back(), "syscommand " + std::to_string(SC_MINIMIZE));
}

TEST_F(MenuTest, MessageFilterHookSeesTheMenuLoopsMessages) {
    // Static because the hook is a plain function pointer, so its lambda cannot capture a local
    // variable. It is cleared below since its contents would outlive one run of the test.
    static std::vector<int> codes;
    codes.clear();
    HHOOK h = SetWindowsHookEx(WH_MSGFILTER, [](int code, WPARAM, LPARAM lParam) -> LRESULT {
        if (reinterpret_cast<MSG*>(lParam)->message == WM_KEYDOWN)
            codes.push_back(code);
        // Returning 0 lets the menu loop handle the message; another value would take Escape away
        // from it.
        return 0;
    }, 0, GetCurrentTask());
    SetFocus(frame);
    plat::HeadlessKey('F', plat::ModAlt);
    plat::HeadlessKey(VK_ESCAPE);
    plat::HeadlessKey(VK_ESCAPE);
    Pump();
    // Removed before the test ends, so the hook does not go on recording in later tests.
    UnhookWindowsHookEx(h);
    // The two Escapes are the entries. Alt+F is not among them, as it arrives as WM_SYSKEYDOWN and
    // not as WM_KEYDOWN.
    EXPECT_EQ(codes, (std::vector<int>{MSGF_MENU, MSGF_MENU}));
}

}  // namespace
