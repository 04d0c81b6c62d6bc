// The tool bar and the status bar in the running editor: definitions from
// the key file, the bar windows' buttons and fields, row cycling, status
// messages and tooltips on the virtual clock.
#include "shellfixture.h"

#include <cstring>
#include <string>
#include <vector>

#include "display/bardefs.h"
#include "display/barsetup.h"
#include "display/bars.h"
#include "display/services.h"
#include "display/tooltip.h"
#include "editing/buttonicon.h"
#include "editing/commands.h"
#include "shell/frame.h"
#include "shell/services.h"
#include "textstore/profile.h"
#include "textstore/settings.h"

using shelltest::WriteFile;

namespace {

class BarsTest : public ShellTest {
protected:
    void StartWith(const std::string& keyFile, const std::string& mode = "")
    {
        WriteFile(Path("VJW.INI"), "[Mode]\r\n" + mode);
        WriteFile(Path("VJWKEY.INI"), keyFile);
        WriteFile(Path("memo.txt"), "text\r\n");
        ASSERT_EQ(Start({Path("memo.txt")}), INIT_RUN);
        ASSERT_NE(ToolBarWindow, 0);
        ASSERT_NE(StatusBarWindow, 0);
    }

    static int DefinitionCount(const ToolBarDefItem* defs)
    {
        int n = 0;
        while (defs && defs[n].Id) n++;
        return n;
    }

    // The first tool-bar item with this command id.
    static BarItem* ToolItem(uint16_t id)
    {
        for (BarItem* it = GetToolBarItems(); it->X >= 0; it++)
            if (it->Id == id && it->Type == BAR_BUTTON) return it;
        return nullptr;
    }

    void Run(uint32_t ms)
    {
        for (uint32_t t = 0; t < ms; t += 100) {
            plat::HeadlessAdvance(100);
            Pump();
        }
    }
};

TEST_F(BarsTest, WithoutToolBarSectionTheBuiltInButtonsAreShown)
{
    StartWith("[Key]\r\n");
    ASSERT_EQ(DefinitionCount(ToolBarDefs), 17);
    EXPECT_STREQ(ToolBarDefs[0].Label, "開");
    EXPECT_EQ(ToolBarDefs[0].Id, int16_t(CommandIdFromName("FileOpen")));
    EXPECT_STREQ(ToolBarDefs[16].Label, "CASCADE");
    // Laid out in one row from x 5, each button after the previous one.
    BarItem* items = GetToolBarItems();
    EXPECT_EQ(items[0].X, 5);
    for (int i = 1; i < 17; i++) EXPECT_GT(items[i].X, items[i - 1].X + items[i - 1].Width - 1) << i;
    EXPECT_EQ(items[17].X, -1);
    Shutdown();
}

struct LineCase {
    const char* line;
    int result;        // 1 stored, 0 ends the section, -1 skipped
    const char* label;
    int16_t id;        // -2: the id of command
    const char* command;
    uint8_t kind;
    const char* tooltip;
};

TEST_F(BarsTest, DefinitionLinesAsWritten)
{
    StartWith("[Key]\r\n");
    const LineCase cases[] = {
        {"\"開く\" FileOpen", 1, "開く", -2, "FileOpen", DEF_COMMAND, nullptr},
        {"  \"ラベル\"", 1, "ラベル", -1, nullptr, DEF_SEPARATOR, nullptr},
        {"\"\"", 1, "", -1, nullptr, DEF_SEPARATOR, nullptr},
        {"\"a\"\"b\" \"tip\"\tFileOpen", 1, "a\"b", -2, "FileOpen", DEF_COMMAND, "tip"},
        {"\"F1\" 3", 1, "F1", 1, nullptr, 3, nullptr},
        {"\"F?\" 57", 1, "F?", 1, nullptr, 1, nullptr},
        {"\"\" 200", 1, "", 1, nullptr, DEF_SEARCH_COMBO, nullptr},
        {"\"探\" SearchCombo", -1, nullptr, 0, nullptr, 0, nullptr},  // the box of the line above
        {"* FileOpen", 1, nullptr, -2, "FileOpen", DEF_COMMAND, nullptr},
        {"FileOpen", 0, nullptr, 0, nullptr, 0, nullptr},
        {"   ", 0, nullptr, 0, nullptr, 0, nullptr},
        {"\"x\" NoSuchCommand", -1, nullptr, 0, nullptr, 0, nullptr},
        {"\"x\" \"tip\" FileOpen", -1, nullptr, 0, nullptr, 0, nullptr},  // a blank after the tip
        {"\";memo\"", 1, "\x01memo", -1, nullptr, DEF_SEPARATOR, nullptr},
        {"\"open", 1, "open", -1, nullptr, DEF_SEPARATOR, nullptr},
    };
    int comboSeen = 0;
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.line);
        char line[512];
        std::strcpy(line, c.line);
        ToolBarDefItem d{};
        ASSERT_EQ(ParseBarDefinitionLine(line, &d, 1, "VJWKEY.INI", 7, &comboSeen), c.result);
        if (c.result == 1) {
            if (c.label) {
                EXPECT_STREQ(d.Label, c.label);
            } else {
                EXPECT_EQ(d.Label, nullptr);
            }
            EXPECT_EQ(d.Id, c.id == -2 ? int16_t(CommandIdFromName(c.command)) : c.id);
            EXPECT_EQ(d.Kind, c.kind);
            if (c.tooltip) EXPECT_STREQ(d.ToolTip, c.tooltip);
            EXPECT_EQ(d.IconName, nullptr);  // "*" is not kept
        }
        FreeBarDefinition(&d);
    }
    Shutdown();
    std::string log = shelltest::ReadFile(Path("VJINIERR.LOG"));
    EXPECT_NE(log.find("VJWKEY.INI 7:定義名が不正です NoSuchCommand"), std::string::npos) << log;
}

// A line too long to read ends no bar section: it is logged and the
// buttons after it are read, also when it is a section's first line.
TEST_F(BarsTest, ALineTooLongIsLoggedAndTheSectionGoesOn)
{
    const std::string longLine = "\"" + std::string(600, 'x') + "\" FileOpen";
    StartWith("[ToolBar]\r\n\"a\" FileOpen\r\n" + longLine + "\r\n\"b\" FileSave\r\n"
              "[ToolBar2]\r\n" + longLine + "\r\n\"c\" FileNew\r\n"
              "[StatusBar]\r\n" + longLine + "\r\n\"d\" FileClose\r\n");
    ASSERT_EQ(DefinitionCount(ToolBarDefs), 3);
    EXPECT_STREQ(ToolBarDefs[1].Label, "b");
    EXPECT_STREQ(ToolBarDefs[2].Label, "c");
    ASSERT_EQ(DefinitionCount(StatusBarDefs), 1);
    EXPECT_STREQ(StatusBarDefs[0].Label, "d");
    Shutdown();
    std::string log = shelltest::ReadFile(Path("VJINIERR.LOG"));
    const std::string head = ":行が長すぎます \"" + std::string(199, 'x') + "...\r\n";
    for (const char* at : {"VJWKEY.INI 3", "VJWKEY.INI 6", "VJWKEY.INI 9"})
        EXPECT_NE(log.find(at + head), std::string::npos) << at << "\n" << log;
}

// The icon library beside the program: icons named like the commands (else
// "Rudovod"), and a default tooltip per command that is marked by a first
// byte 0x01 and never written back to the key file.
TEST_F(BarsTest, TheIconLibraryGivesIconsAndDefaultTooltips)
{
    StartWith("[ToolBar]\r\n* FileOpen\r\n* \"own\"\tFileClose\r\n* ModeDebug\r\n"
              "vjicon.dll,1 FileNew\r\nvjicon.dll,99 FileSave\r\n\"text\" FilePrint\r\n");
    HINSTANCE library = GetIconLibrary();
    ASSERT_NE(library, 0) << "libvjicon.so is built beside the program";
    ASSERT_EQ(DefinitionCount(ToolBarDefs), 6);
    auto defaultTip = [](const char* command) {
        return "\x01" + std::string(CommandDescriptionFromRow(CommandRowFromId(CommandIdFromName(command))));
    };
    const ToolBarDefItem* d = ToolBarDefs;
    EXPECT_NE(d[0].Icon, 0);
    EXPECT_EQ(d[0].Icon, LoadIcon(library, "FileOpen"));
    EXPECT_EQ(d[0].IconWidth, 32);
    EXPECT_EQ(d[0].IconHeight, 22);
    EXPECT_EQ(std::string(d[0].ToolTip), defaultTip("FileOpen"));
    EXPECT_EQ(d[1].Icon, LoadIcon(library, "FileClose"));
    EXPECT_STREQ(d[1].ToolTip, "own");
    // A command without an icon of its own, and without a description.
    EXPECT_NE(d[2].Icon, 0);
    EXPECT_EQ(d[2].Icon, LoadIcon(library, "Rudovod"));
    EXPECT_STREQ(d[2].ToolTip, "\x01ModeDebug");
    // Icons of the library by index: the second one; one past the last
    // gives a text button.
    EXPECT_NE(d[3].Icon, 0);
    EXPECT_STREQ(d[3].IconName, "vjicon.dll,1");
    EXPECT_EQ(d[4].Icon, 0);
    EXPECT_EQ(d[4].IconName, nullptr);
    EXPECT_EQ(std::string(d[5].ToolTip), defaultTip("FilePrint"));
    EXPECT_EQ(d[5].Icon, 0);
    // The icon buttons take the icon's size; a button with its name is 32 high.
    BarItem* open = ToolItem(CommandIdFromName("FileOpen"));
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->Icon, d[0].Icon);
    EXPECT_EQ(open->Width, 32);
    EXPECT_EQ(open->Height, 22);
    int width = 0, height = 0;
    CommonSettings.ToolBarIconName = 1;
    EXPECT_EQ(LoadCommandIcon("*", &width, &height, CommandIdFromName("Undo")), LoadIcon(library, "Undo"));
    EXPECT_EQ(height, 32);
    CommonSettings.ToolBarIconName = 0;
    EXPECT_EQ(LoadCommandIcon("", nullptr, nullptr, 9999), 0);  // not a command

    // The tooltip shows the text without its mark.
    SetActiveWindow(FrameWindow);
    plat::HeadlessMouseMove(ToolBarWindow, open->X + 2, open->Y + 2);
    Run(1500);
    HWND tip = GetToolTipWindow();
    ASSERT_NE(tip, 0);
    ASSERT_TRUE(IsWindowVisible(tip));
    char text[256];
    GetWindowText(tip, text, sizeof text);
    EXPECT_EQ(std::string(text).rfind(defaultTip("FileOpen").substr(1), 0), 0u) << text;

    // Written back: the library's texts stay out of the file.
    ASSERT_EQ(WriteToolBarDefinitions(), 1);
    std::string file = shelltest::ReadFile(Path("VJWKEY.INI"));
    EXPECT_EQ(file.find(defaultTip("FileOpen").substr(1)), std::string::npos) << file;
    EXPECT_EQ(file.find("ModeDebug\"") , std::string::npos) << file;
    EXPECT_NE(file.find("\"own\""), std::string::npos) << file;
    Profile* p = ProfileOpen(Path("VJWKEY.INI").c_str());
    ASSERT_NE(p, nullptr);
    LoadToolBarDefinitions(p, "VJWKEY.INI");
    ProfileClose(p);
    // The button that kept neither label nor icon is not written.
    ASSERT_EQ(DefinitionCount(ToolBarDefs), 5);
    EXPECT_EQ(ToolBarDefs[0].Icon, LoadIcon(library, "FileOpen"));
    EXPECT_EQ(std::string(ToolBarDefs[0].ToolTip), defaultTip("FileOpen"));
    EXPECT_STREQ(ToolBarDefs[1].ToolTip, "own");
    EXPECT_STREQ(ToolBarDefs[3].IconName, "vjicon.dll,1");
    Shutdown();
}

TEST_F(BarsTest, SectionsRowsAndLimits)
{
    std::string status = "[StatusBar]\r\n";
    for (int i = 1; i <= 30; i++) status += "\"F" + std::to_string(i) + "\" " + std::to_string(i % 20 + 1) + "\r\n";
    StartWith(status +
                  "[ToolBar]\r\n\"a\" FileOpen\r\n\"b\" FileClose\r\n"
                  "[ToolBar2]\r\n\"c\" Undo\r\n"
                  "[ToolBar4]\r\n\"d\" UndoUndo\r\n",
              "ToolBar1Line=TRUE\r\n");
    EXPECT_EQ(DefinitionCount(StatusBarDefs), 27);
    EXPECT_EQ(StatusBarRows, 2);
    // [ToolBar4] without [ToolBar3] is not read.
    ASSERT_EQ(DefinitionCount(ToolBarDefs), 3);
    EXPECT_EQ(ToolBarRowCount, 2);
    EXPECT_EQ(ToolBarRowStart[1], 2);
    // The status bar: four panes, then 26 of the function keys (30 items in all).
    BarItem* s = GetStatusBarItems();
    EXPECT_EQ(s[0].Id, PANE_KEYS_ID);
    EXPECT_EQ(s[3].Id, PANE_POSITION_ID);
    EXPECT_STREQ(s[4].Text, "F1");
    EXPECT_EQ(s[4].X, 3);
    EXPECT_EQ(GetBarItemImage(4, 0), 2);
    EXPECT_EQ(GetBarItemImage(0, 0), 0);
    Shutdown();
}

// The frame's client area: the docked tool bar on top, the status bar at
// the bottom and the MDI client between; a floating bar is a window of its
// own above the frame that leaves the MDI client the whole height.
TEST_F(BarsTest, DockedAndFloatingLayout)
{
    auto rectIn = [](HWND w) {
        RECT r;
        GetWindowRect(w, &r);
        MapWindowPoints(HWND_DESKTOP, FrameWindow, reinterpret_cast<POINT*>(&r), 2);
        return r;
    };
    StartWith("[Key]\r\n");
    RECT client, tool = rectIn(ToolBarWindow), status = rectIn(StatusBarWindow), mdi = rectIn(MdiClientWindow);
    GetClientRect(FrameWindow, &client);
    EXPECT_TRUE(GetWindowLong(ToolBarWindow, GWL_STYLE) & WS_CHILD);
    EXPECT_EQ(tool.left, 0);
    EXPECT_EQ(tool.top, 0);
    EXPECT_EQ(tool.right, client.right);
    EXPECT_EQ(mdi.top, tool.bottom);
    EXPECT_EQ(mdi.bottom, status.top);
    EXPECT_EQ(status.bottom, client.bottom);
    Shutdown();

    StartWith("[Key]\r\n", "ToolBarType=10\r\nFToolBarx=300\r\nFToolBary=2000\r\n");
    EXPECT_FALSE(GetWindowLong(ToolBarWindow, GWL_STYLE) & WS_CHILD);
    EXPECT_EQ(GetWindow(ToolBarWindow, GW_OWNER), FrameWindow);
    // Shown from the start, with its caption on the screen.
    EXPECT_TRUE(IsWindowVisible(ToolBarWindow));
    RECT bar;
    GetWindowRect(ToolBarWindow, &bar);
    EXPECT_EQ(bar.left, 300);
    EXPECT_LE(bar.top + GetSystemMetrics(SM_CYCAPTION), GetSystemMetrics(SM_CYSCREEN));
    GetClientRect(FrameWindow, &client);
    mdi = rectIn(MdiClientWindow);
    EXPECT_EQ(mdi.top, 0);
    EXPECT_EQ(mdi.bottom, rectIn(StatusBarWindow).top);
    // It stays above the frame when the frame comes up again.
    SetWindowPos(ToolBarWindow, 0, 20, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetActiveWindow(FrameWindow);
    SetWindowPos(FrameWindow, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    BarItem* first = GetToolBarItems();
    POINT inside{first->X + 3, first->Y + 3};
    ClientToScreen(ToolBarWindow, &inside);
    EXPECT_EQ(WindowFromPoint(inside), ToolBarWindow);
    EXPECT_EQ(GetActiveWindow(), FrameWindow);
    Shutdown();

    StartWith("[Key]\r\n", "ToolBar=0\r\n");
    GetClientRect(FrameWindow, &client);
    EXPECT_EQ(rectIn(MdiClientWindow).top, 0);
    EXPECT_GE(rectIn(ToolBarWindow).top, client.bottom);  // out of sight
    Shutdown();
}

namespace {
WNDPROC BarProc;
int CreationsToFail;  // the bar window creation that fails, counted down
LRESULT CALLBACK FailingBarProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE && CreationsToFail > 0 && --CreationsToFail == 0) return FALSE;
    return CallWindowProc(BarProc, w, message, wParam, lParam);
}
}  // namespace

// New bars replace the old ones only when both could be made; otherwise
// the old windows and their items stay.
TEST_F(BarsTest, RecreateBarsSwapsOnlyWhenBothWindowsExist)
{
    StartWith("[ToolBar]\r\n\"a\" FileOpen\r\n\"b\" FileClose\r\n");
    HWND oldTool = ToolBarWindow, oldStatus = StatusBarWindow;
    RecreateBars(nullptr, 0);
    EXPECT_NE(ToolBarWindow, oldTool);
    EXPECT_NE(StatusBarWindow, oldStatus);
    EXPECT_FALSE(IsWindow(oldTool));
    EXPECT_FALSE(IsWindow(oldStatus));
    EXPECT_TRUE(IsWindowVisible(ToolBarWindow));

    for (int failing : {1, 2}) {  // the tool bar, then the status bar
        SCOPED_TRACE(failing);
        oldTool = ToolBarWindow, oldStatus = StatusBarWindow;
        BarProc = WNDPROC(SetClassLong(oldTool, GCL_WNDPROC, LONG_PTR(FailingBarProc)));
        CreationsToFail = failing;
        RecreateBars(nullptr, 0);
        SetClassLong(oldTool, GCL_WNDPROC, LONG_PTR(BarProc));
        EXPECT_EQ(ToolBarWindow, oldTool);
        EXPECT_EQ(StatusBarWindow, oldStatus);
        EXPECT_TRUE(IsWindowVisible(oldTool));
        EXPECT_TRUE(IsWindowVisible(oldStatus));
        // No window of the failed attempt is left behind.
        int bars = 0;
        for (const plat::HeadlessWindow& w : plat::HeadlessListWindows())
            if (w.className == "VJToolBar") bars++;
        EXPECT_EQ(bars, 2);
        // The old bar keeps its items.
        BarItem* close = ToolItem(CommandIdFromName("FileClose"));
        ASSERT_NE(close, nullptr);
        EXPECT_STREQ(close->Text, "b");
    }
    Shutdown();
}

TEST_F(BarsTest, OneLineModeCyclesTheRows)
{
    StartWith("[ToolBar]\r\n\"a\" FileOpen\r\n[ToolBar2]\r\n\"b\" FileClose\r\n[ToolBar3]\r\n\"c\" Undo\r\n",
              "ToolBar1Line=TRUE\r\n");
    BarItem* items = GetToolBarItems();
    RECT client;
    GetClientRect(ToolBarWindow, &client);
    auto shown = [&](int i) { return items[i].Y >= 0 && items[i].Y < client.bottom; };
    EXPECT_TRUE(shown(0));
    EXPECT_FALSE(shown(1));
    for (int expected : {1, 2, 0}) {
        CycleToolBarRow();
        EXPECT_EQ(GetShownToolBarRow(), expected);
        for (int i = 0; i < 3; i++) EXPECT_EQ(shown(i), i == expected) << expected << " " << i;
    }
    Shutdown();
}

TEST_F(BarsTest, AButtonRunsItsCommandOnlyWhenReleasedOverIt)
{
    StartWith("[ToolBar]\r\n\"位置\" ModeStatusBarPos\r\n\"b\" FileOpen\r\n");
    BarItem* button = ToolItem(CommandIdFromName("ModeStatusBarPos"));
    ASSERT_NE(button, nullptr);
    int x = button->X + 3, y = button->Y + 3;
    int before = CommonSettings.StatusPosNormal;
    // Pressed, moved off and released elsewhere: nothing.
    plat::HeadlessButtonDown(ToolBarWindow, x, y);
    Pump();
    EXPECT_TRUE(button->State & BAR_PRESSED);
    plat::HeadlessMouseMove(ToolBarWindow, x + 200, y);
    Pump();
    EXPECT_FALSE(button->State & BAR_PRESSED);
    plat::HeadlessButtonUp(ToolBarWindow, x + 200, y);
    Pump();
    EXPECT_EQ(CommonSettings.StatusPosNormal, before);
    // Moved back onto it before the release: the command runs.
    plat::HeadlessButtonDown(ToolBarWindow, x, y);
    plat::HeadlessMouseMove(ToolBarWindow, x + 200, y);
    plat::HeadlessMouseMove(ToolBarWindow, x, y);
    plat::HeadlessButtonUp(ToolBarWindow, x, y);
    Pump();
    EXPECT_NE(CommonSettings.StatusPosNormal, before);
    EXPECT_FALSE(button->State & BAR_PRESSED);
    // The position pane comes first while StatusPosNormal is on, last otherwise.
    BarItem* panes = GetStatusBarItems();
    const BarItem* position = panes[2].Id == PANE_POSITION_ID ? &panes[2] : &panes[3];
    const BarItem* message = panes[2].Id == PANE_POSITION_ID ? &panes[3] : &panes[2];
    EXPECT_EQ(position->X < message->X, CommonSettings.StatusPosNormal != 0);
    EXPECT_EQ(SetStatusPanePosition(-1), CommonSettings.StatusPosNormal ? 0 : 1);
    // A disabled button gives no command.
    button->Enabled = 0;
    plat::HeadlessClick(ToolBarWindow, x, y);
    Pump();
    EXPECT_NE(CommonSettings.StatusPosNormal, before);
    Shutdown();
}

// Showing or hiding the function-key bar (here by its own button) makes the
// bars again from the user's lines: the same buttons, each running its own
// command, and the user's status-bar fields.
TEST_F(BarsTest, TheFunctionKeyToggleKeepsTheUsersButtonsAndTheirCommands)
{
    StartWith("[ToolBar]\r\n\"Fn\" ModePrintFunctionKey\r\n\"位置\" ModeStatusBarPos\r\n"
              "[StatusBar]\r\n\"Fn\" ModePrintFunctionKey\r\n");
    auto buttons = [] {
        std::vector<uint16_t> ids;
        for (BarItem* it = GetToolBarItems(); it->X >= 0; it++)
            if (it->Type == BAR_BUTTON) ids.push_back(it->Id);
        return ids;
    };
    const std::vector<uint16_t> users{uint16_t(CommandIdFromName("ModePrintFunctionKey")),
                                      uint16_t(CommandIdFromName("ModeStatusBarPos"))};
    ASSERT_EQ(buttons(), users);
    const int statusDefs = DefinitionCount(StatusBarDefs);
    for (int turn = 0; turn < 2; ++turn) {
        const uint8_t before = CommonSettings.FunctionKey;
        BarItem* fn = ToolItem(users[0]);
        ASSERT_NE(fn, nullptr);
        plat::HeadlessClick(ToolBarWindow, fn->X + 3, fn->Y + 3);
        Pump();
        EXPECT_NE(CommonSettings.FunctionKey, before);
        EXPECT_EQ(buttons(), users) << "turn " << turn;
        EXPECT_EQ(DefinitionCount(StatusBarDefs), statusDefs);
    }
    // The second button still runs its own command.
    BarItem* position = ToolItem(users[1]);
    ASSERT_NE(position, nullptr);
    const uint8_t before = CommonSettings.StatusPosNormal;
    plat::HeadlessClick(ToolBarWindow, position->X + 3, position->Y + 3);
    Pump();
    EXPECT_NE(CommonSettings.StatusPosNormal, before);
}

TEST_F(BarsTest, FieldsFilterTheirCharacters)
{
    StartWith("[Key]\r\n");
    HWND bar = CreateBarWindow(hInstance, FrameWindow, FrameWindow, 30, 400, 0);
    ASSERT_NE(bar, 0);
    static BarItem items[4];
    InitBarItems(items, 4);
    items[0].Type = BAR_EDIT;
    items[0].Id = 900;
    items[0].MaxText = 20;
    items[0].CharFilter = FILTER_LETTERS;
    items[1].Type = BAR_EDIT;
    items[1].Id = 901;
    items[1].MaxText = 20;
    items[1].CharFilter = FILTER_PATH;
    items[2].Type = BAR_EDIT;
    items[2].Id = 902;
    items[2].MaxText = 20;
    items[2].CharFilter = FILTER_HEX_MASK;
    items[3].X = -1;
    LayoutBarItems(bar, items, 5, 2, 1);
    SetBarItems(hInstance, bar, 0, nullptr, items);
    ShowWindow(bar, SW_SHOWNA);
    struct Case {
        int field;
        const char* typed;
        const char* result;
    };
    // "ソ" is 0x83 0x5C: its second byte stays a backslash.
    for (Case c : {Case{0, "a1b-", "AB"}, Case{1, "c:\\my dir\\ソ", "c:/mydir/ソ"}, Case{2, "fg 1?z", "F 1?"}}) {
        SCOPED_TRACE(c.typed);
        SetFocus(items[c.field].Child);
        for (const char* p = c.typed; *p; p++) SendMessage(items[c.field].Child, WM_CHAR, uint8_t(*p), 1);
        Pump();
        char text[64];
        GetWindowText(items[c.field].Child, text, sizeof text);
        EXPECT_STREQ(text, c.result);
    }
    // Tab in the last field moves to the first.
    SetFocus(items[2].Child);
    plat::HeadlessKey(VK_TAB);
    Pump();
    EXPECT_EQ(GetFocus(), items[0].Child);
    DestroyWindow(bar);
    Shutdown();
}

TEST_F(BarsTest, FieldHistoryKeepsTheMostRecentFirst)
{
    char a[16] = "one", b[16] = "two", c[16] = "three";
    char* history[3] = {a, b, c};
    BarItem item{};
    item.History = history;
    item.HistoryCount = 3;
    item.HistoryNoCase = 1;
    AddToBarHistory(&item, "TWO");
    EXPECT_STREQ(history[0], "TWO");
    EXPECT_STREQ(history[1], "one");
    EXPECT_STREQ(history[2], "three");
    AddToBarHistory(&item, "four");
    EXPECT_STREQ(history[0], "four");
    EXPECT_STREQ(history[1], "TWO");
    EXPECT_STREQ(history[2], "one");
    AddToBarHistory(&item, "");
    EXPECT_STREQ(history[0], "four");
}

TEST_F(BarsTest, StatusMessagesWaitForTheEndOfTheCommand)
{
    StartWith("[Key]\r\n");
    // Cut to 119 bytes, one less where byte 119 would split a character.
    std::string ascii(200, 'a');
    SetStatusMessage(ascii.c_str());
    EXPECT_EQ(std::strlen(GetPendingStatusBuffer()), 119u);
    std::string wide = std::string(118, 'a') + "漢字";
    SetStatusMessage(wide.c_str());
    EXPECT_EQ(std::strlen(GetPendingStatusBuffer()), 118u);
    // A long formatted argument is cut, never overrun.
    std::string path(400, 'p');
    SetStatusMessageF("開けません %s", path.c_str());
    EXPECT_EQ(std::strlen(GetPendingStatusBuffer()), 119u);
    AppendStatusMessage("more");
    EXPECT_EQ(std::strlen(GetPendingStatusBuffer()), 119u);

    // Only the last message is shown, and only when shown.
    SetStatusMessage("first");
    SetStatusMessage("second");
    ShowStatusMessage(nullptr);
    EXPECT_STREQ(StatusMessagePaneText(), "second");
    EXPECT_STREQ(GetPendingStatusBuffer(), "");
    ShowStatusMessage(nullptr);
    EXPECT_STREQ(StatusMessagePaneText(), "");
    // The echo buffer keeps the last text echoed while echo was on.
    SetStatusEcho(0);
    SetStatusMessage("not echoed");
    EXPECT_STREQ(GetStatusEchoBuffer(), "second");
    SetStatusEcho(1);
    SetStatusMessage("");
    EXPECT_STREQ(GetStatusEchoBuffer(), "second");
    Shutdown();
}

TEST_F(BarsTest, TooltipsShowAfterTheWaitAndHideLater)
{
    StartWith("[ToolBar]\r\n\"a\" \"ファイルを開く\"\tFileOpen\r\n\"b\" \"閉じる\"\tFileClose\r\n",
              "ToolTipWaitTime=500\r\n");
    BarItem* open = ToolItem(CommandIdFromName("FileOpen"));
    BarItem* close = ToolItem(CommandIdFromName("FileClose"));
    ASSERT_NE(open, nullptr);
    ASSERT_NE(close, nullptr);
    EXPECT_STREQ(open->ToolTip, "ファイルを開く");
    SetActiveWindow(FrameWindow);
    plat::HeadlessMouseMove(ToolBarWindow, open->X + 2, open->Y + 2);
    Pump();
    HWND tip = GetToolTipWindow();
    ASSERT_NE(tip, 0);
    EXPECT_FALSE(IsWindowVisible(tip));
    Run(700);
    EXPECT_TRUE(IsWindowVisible(tip));
    // Shown without taking the activation from the frame.
    EXPECT_EQ(GetActiveWindow(), FrameWindow);
    char text[256];
    GetWindowText(tip, text, sizeof text);
    EXPECT_EQ(std::string(text).rfind("ファイルを開く", 0), 0u) << text;
    // The tip sits above the item, or below the cursor at the top of the screen.
    RECT r;
    GetWindowRect(tip, &r);
    EXPECT_GE(r.left, 0);
    EXPECT_LE(r.right, GetSystemMetrics(SM_CXSCREEN) + 10);
    // Moving along the row shows the next tip at once.
    plat::HeadlessMouseMove(ToolBarWindow, close->X + 2, close->Y + 2);
    Pump();
    EXPECT_TRUE(IsWindowVisible(tip));
    GetWindowText(tip, text, sizeof text);
    EXPECT_EQ(std::string(text).rfind("閉じる", 0), 0u) << text;
    // It stays at most the wait and 3 seconds after the request.
    EXPECT_EQ(CommonSettings.ToolTipWaitTime, 500);
    Run(3900);
    EXPECT_FALSE(IsWindowVisible(tip));
    // A click hides it and it does not come back until the mouse moves.
    plat::HeadlessMouseMove(ToolBarWindow, open->X + 3, open->Y + 3);
    Pump();
    Run(700);
    EXPECT_TRUE(IsWindowVisible(tip));
    plat::HeadlessButtonDown(ToolBarWindow, open->X + 3, open->Y + 3);
    Pump();
    EXPECT_FALSE(IsWindowVisible(tip));
    plat::HeadlessButtonUp(ToolBarWindow, close->X + 3, close->Y + 3);
    Pump();
    Shutdown();
}

TEST_F(BarsTest, TooltipsSwitchedOffMakeNoPopup)
{
    StartWith("[ToolBar]\r\n\"a\" \"tip\"\tFileOpen\r\n", "VJMODE2=20\r\n");
    ASSERT_TRUE(CommonSettings.VJMODE2 & VJMODE2_NO_TOOLTIPS);
    BarItem* open = ToolItem(CommandIdFromName("FileOpen"));
    ASSERT_NE(open, nullptr);
    plat::HeadlessMouseMove(ToolBarWindow, open->X + 2, open->Y + 2);
    Run(1000);
    HWND tip = GetToolTipWindow();
    EXPECT_TRUE(!tip || !IsWindowVisible(tip));
    Shutdown();
}

}  // namespace
