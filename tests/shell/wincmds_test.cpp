// The window commands in the running editor: moving between windows in
// z-order, the two-window tiling, the most recent documents by their
// wrapping activation stamps, and the close question.
#include "shellfixture.h"

#include <array>

#include "editing/cmdids.h"
#include "shell/docwin.h"
#include "shell/wincmds.h"

using shelltest::WriteFile;

namespace {

// Drives the running editor through its command messages and compares the outcome with the shell's
// global state. A test calls StartWith first, which writes the files and starts the editor on
// them, then sends commands with Command and looks at ActiveName, window rectangles or
// DocumentTable. The tests share globals with the editor, so those that set MdiScrollBarAtStart,
// ActivationCounter or table windows put them back at the end.
class WindowCommandsTest : public ShellTest {
protected:
    // Opens the files; the last is on top.
    void StartWith(const std::vector<std::string>& files)
    {
        DefaultFiles();
        std::vector<std::string> a;
        for (auto& f : files) {
            // Each file holds its own name and CRLF, which the close test compares with at its
            // end.
            WriteFile(Path(f.c_str()), f + "\r\n");
            a.push_back(Path(f.c_str()));
        }
        ASSERT_EQ(Start(a), INIT_RUN);
    }
    void Command(unsigned id)
    {
        SendMessage(FrameWindow, WM_COMMAND, id, 0);
        Pump();
    }
    std::string ActiveName()
    {
        // With no active document, or one without a name, the result is an empty string, so a
        // comparison fails instead of crashing.
        Document* d = ActiveDocument();
        return d && d->Filename ? d->Filename : "";
    }
};

TEST_F(WindowCommandsTest, NextCyclesAllWindowsAndChangeAlternatesTheTopTwo)
{
    StartWith({"c.txt", "b.txt", "a.txt"});
    ASSERT_EQ(ActiveName(), "a.txt");
    std::vector<std::string> seen;
    for (int i = 0; i < 3; i++) {
        // From a, b, c the top two swap each time: b, a, c, then a, b, c, then b, a, c.
        Command(IDM_WindowChange);
        seen.push_back(ActiveName());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"b.txt", "a.txt", "b.txt"}));
    Command(IDM_WindowChange);  // a on top again: a, b, c
    seen.clear();
    for (int i = 0; i < 3; i++) {
        // The lowest window comes up each time: c, a, b, then b, c, a, then a, b, c. Sending the
        // top one to the back would show b first.
        Command(IDM_WindowNext);
        seen.push_back(ActiveName());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"c.txt", "b.txt", "a.txt"}));
}

TEST_F(WindowCommandsTest, OneWindowAndIconicWindowsStayWhereTheyAre)
{
    StartWith({"a.txt"});
    HWND only = ActiveDocumentWindow;
    RECT before{}, after{};
    GetWindowRect(only, &before);
    for (unsigned id : {IDM_WindowNext, IDM_WindowChange, IDM_WindowTileYoko2}) Command(id);
    GetWindowRect(only, &after);
    EXPECT_EQ(ActiveDocumentWindow, only);
    EXPECT_TRUE(EqualRect(&before, &after));

    int16_t slot = -1;
    EXPECT_EQ(FindNextDocumentWindow(0, &slot), only);
    EXPECT_EQ(DocumentTable[slot].Window, only);
    // Index 0 is the top window and 1 the one below it. slot holds a valid index from the call
    // above, so -1 here shows that a failed search writes it.
    EXPECT_EQ(FindNextDocumentWindow(1, &slot), 0);
    EXPECT_EQ(slot, -1);
}

TEST_F(WindowCommandsTest, TwoWindowTilingSplitsTheClientArea)
{
    StartWith({"b.txt", "a.txt"});
    RECT client{};
    GetClientRect(MdiClientWindow, &client);
    const int w = client.right, h = client.bottom;
    MdiScrollBarAtStart = 1;
    // Both handles are taken before tiling, so the checks don't depend on the z-order afterwards.
    HWND active = ActiveDocumentWindow, other = FindNextDocumentWindow(1, nullptr);
    ASSERT_NE(other, 0);
    auto placed = [](HWND win) {
        RECT r{};
        GetWindowRect(win, &r);
        // Turns the two corners from screen into parent coordinates, to compare with the client
        // area's size.
        MapWindowPoints(0, GetParent(win), reinterpret_cast<POINT*>(&r), 2);
        return r;
    };
    const int cx = GetSystemMetrics(SM_CXFRAME), cy = GetSystemMetrics(SM_CYFRAME);
    Command(IDM_WindowTileYoko2);
    RECT a = placed(active), o = placed(other);
    EXPECT_EQ(a.left, 0);
    // The active window reaches one frame width past the middle: with w 800 and cx 4 it ends at
    // 404, while the other starts at 400.
    EXPECT_EQ(a.right, w / 2 + cx);
    EXPECT_EQ(o.left, w / 2);
    EXPECT_EQ(o.right, w);
    Command(IDM_WindowTileTate2);
    a = placed(active);
    o = placed(other);
    EXPECT_EQ(a.bottom, h / 2 + cy);
    EXPECT_EQ(o.top, h / 2);
    EXPECT_EQ(o.bottom, h);

    // CloseWindow minimizes and does not destroy, so one window is left to tile and must keep its
    // place.
    CloseWindow(other);
    Pump();
    RECT before = placed(active);
    Command(IDM_WindowTileYoko2);
    RECT now = placed(active);
    EXPECT_TRUE(EqualRect(&before, &now));
    MdiScrollBarAtStart = 0;
}

TEST_F(WindowCommandsTest, RecentSlotsFollowTheStampsAcrossTheirWrap)
{
    StartWith({"a.txt"});
    std::array<HWND, DOCUMENT_SLOTS> saved{};
    // The real windows are set aside so that only the slots filled below count; they return before
    // the test ends, as the handles below are made up.
    for (int s = 0; s < DOCUMENT_SLOTS; s++) saved[s] = DocumentTable[s].Window, DocumentTable[s].Window = 0;
    const uint16_t counter = ActivationCounter;
    // Activated in the order slot 4, 2, 7 around the wrap of the counter.
    ActivationCounter = 3;
    // Age is the counter minus the stamp in 16 bits: slot 4 is 19, slot 2 is 5, slot 7 is 1. Slot
    // 7 is the latest, so 2 is the previous and 4 the oldest. The hidden slot 9, age 2, would be
    // the previous if it counted.
    DocumentTable[4].Window = HWND(40), DocumentTable[4].ActivationCount = 0xFFF0;
    DocumentTable[2].Window = HWND(20), DocumentTable[2].ActivationCount = 0xFFFE;
    DocumentTable[7].Window = HWND(70), DocumentTable[7].ActivationCount = 2;
    DocumentTable[9].Window = BUFFER_WINDOW_HIDDEN, DocumentTable[9].ActivationCount = 1;
    // -2 is no slot, so a result left unwritten fails the checks.
    int16_t previous = -2, oldest = -2;
    FindRecentDocumentSlots(&previous, &oldest);
    EXPECT_EQ(previous, 2);
    EXPECT_EQ(oldest, 4);
    for (int s = 0; s < DOCUMENT_SLOTS; s++) DocumentTable[s].Window = saved[s];
    ActivationCounter = counter;
}

TEST_F(WindowCommandsTest, ClosingAsksWhenAConversionIsDueAndNoClosesWithoutSaving)
{
    StartWith({"a.txt"});
    Document* doc = ActiveDocument();
    // The text is not edited; this flag alone makes the question due.
    doc->ConvertOnSave = 1;
    // Posted, not sent, so the answer is handled by the question's own message loop. Cancel makes
    // the call return 0 and the window stays for the second half.
    answer = [](const std::string&) { PostMessage(GetActiveWindow(), WM_COMMAND, IDCANCEL, 0); };
    EXPECT_EQ(AskSaveBeforeClose(ActiveDocumentWindow), 0);
    ASSERT_EQ(captions.size(), 1u);
    answer = [](const std::string&) { PostMessage(GetActiveWindow(), WM_COMMAND, IDNO, 0); };
    Command(IDM_WindowCloseAll);
    EXPECT_EQ(ActiveDocumentWindow, 0);
    EXPECT_EQ(shelltest::ReadFile(Path("a.txt")), "a.txt\r\n");
}

}  // namespace
