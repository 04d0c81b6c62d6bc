// The frame window in the running editor: its menu and MDI client, the
// idle jobs of its timer on the virtual clock, the message-filter hook of
// dialogs, closing (macro runs, resident mode, end of session) and menu
// commands reaching the dispatcher.
#include "shellfixture.h"

#include <cstring>

#include "display/statusline.h"
#include "display/services.h"
#include "editing/cmdids.h"
#include "editing/keymacro.h"
#include "macrohost/engine.h"
#include "platform/user/dialogtemplate.h"
#include "display/helpline.h"
#include "shell/frame.h"
#include "shell/messages.h"
#include "shell/wincmds.h"
#include "textstore/history.h"
#include "textstore/swapfile.h"

using shelltest::WriteFile;

namespace {

// Advances the virtual clock in timer steps, pumping after each.
class FrameTest : public ShellTest {
protected:
    void Run(uint32_t ms)
    {
        for (uint32_t t = 0; t < ms; t += 100) {
            plat::HeadlessAdvance(100);
            Pump();
        }
    }

    void StartWith(const std::string& file, const std::string& keys = "", const std::string& mode = "")
    {
        WriteFile(Path("VJW.INI"), "[Mode]\r\n" + mode);
        WriteFile(Path("VJWKEY.INI"), "[Key]\r\n" + keys);
        std::vector<std::string> a;
        if (!file.empty()) a.push_back(Path(file.c_str()));
        ASSERT_EQ(Start(a), INIT_RUN);
        ASSERT_NE(FrameWindow, 0);
    }
};

// 100 KB of short numbered lines.
std::string BigText()
{
    std::string text;
    char line[32];
    for (int i = 0; text.size() < 100 * 1024; i++) {
        std::snprintf(line, sizeof line, "line %06d abcdefghij\r\n", i);
        text += line;
    }
    return text;
}

TEST_F(FrameTest, MenuWindowListAndMdiClientAsSpecified)
{
    WriteFile(Path("memo.txt"), "text\r\n");
    StartWith("memo.txt");
    char cls[32];
    GetClassName(FrameWindow, cls, sizeof cls);
    EXPECT_STREQ(cls, "VJWclassframe");
    HMENU menu = GetMenu(FrameWindow);
    ASSERT_NE(menu, 0);
    // A maximised document puts its system menu in front of the popups.
    HMENU windowMenu = GetSubMenu(menu, IsZoomed(ActiveDocumentWindow) ? 6 : 5);
    ASSERT_NE(windowMenu, 0);
    // The MDI client lists the document window in the sixth popup.
    int last = GetMenuItemCount(windowMenu) - 1;
    EXPECT_EQ(GetMenuItemID(windowMenu, last), 0x7F01u);
    EXPECT_EQ(GetWindowLong(ActiveDocumentWindow, GWL_ID), 0x7F01);
    EXPECT_NE(GetWindowLong(MdiClientWindow, GWL_STYLE) & WS_CLIPSIBLINGS, 0);
}

TEST_F(FrameTest, ReadsAheadOnlyWithFreeReadSizeOneStepASecondAfterThreeIdleSeconds)
{
    WriteFile(Path("big.txt"), BigText());
    for (int size : {0, 64}) {
        StartWith("big.txt");
        CommonSettings.FreeReadSize = uint16_t(size);
        Document* doc = ActiveDocument();
        ASSERT_NE(doc, nullptr);
        ASSERT_FALSE(doc->FullyLoaded);
        ASSERT_EQ(GetFocus(), ActiveDocumentWindow);
        const int32_t initial = doc->LoadedBytes;
        ASSERT_LT(initial, 64 * 1024);
        const uint32_t start = LastInputTime;
        std::vector<uint32_t> steps;  // ms after the last input at each read
        int32_t loaded = initial;
        for (int t = 0; t < 40000; t += 100) {
            plat::HeadlessAdvance(100);
            Pump();
            if (doc->LoadedBytes != loaded) {
                loaded = doc->LoadedBytes;
                steps.push_back(plat::HeadlessNow() - start);
            }
        }
        if (size == 0) {
            EXPECT_TRUE(steps.empty());
            EXPECT_EQ(doc->LoadedBytes, initial);
        } else {
            ASSERT_GE(steps.size(), 2u);
            EXPECT_GT(steps[0], 3000u);
            EXPECT_LE(steps[0], 3400u);
            for (size_t i = 1; i < steps.size(); i++) {
                EXPECT_GT(steps[i] - steps[i - 1], 1000u) << i;
                EXPECT_LE(steps[i] - steps[i - 1], 1400u) << i;
            }
            // Reading stops once 64 KB are in, short of the whole file.
            EXPECT_GE(doc->LoadedBytes, 64 * 1024);
            EXPECT_FALSE(doc->FullyLoaded);
        }
        Shutdown();
    }
}

TEST_F(FrameTest, ClockAtMostOnceASecondAndNeverWhileRecording)
{
    StartWith("");
    struct Case {
        int recording, prLineStatus;
        bool shown;
    } cases[] = {{0, 0, true}, {1, 0, false}, {0, 1, false}};
    for (const Case& c : cases) {
        KeyMacroRecording = c.recording;
        CommonSettings.PrLineStatus = uint8_t(c.prLineStatus);
        Run(1500);  // a once-a-second job has just run
        int shows = 0;
        for (int tick = 0; tick < 10; tick++) {
            SetPositionPaneText(nullptr);
            plat::HeadlessAdvance(300);
            Pump();
            const char* text = GetPositionPaneText();
            if (!text) continue;
            shows++;
            ASSERT_EQ(std::strlen(text), 5u);
            EXPECT_EQ(text[2], ':');
        }
        // Ten ticks of 300 ms: at most three clocks, one every four ticks.
        if (c.shown) {
            EXPECT_GE(shows, 2);
            EXPECT_LE(shows, 3);
        } else {
            EXPECT_EQ(shows, 0);
        }
    }
    KeyMacroRecording = 0;
}

// A modal test dialog owned by the frame: records the help button's
// command and the idle messages it receives; Esc ends it.
struct DialogLog {
    int helpCommands = 0;
    int idleMessages = 0;
};
DialogLog Log;

BOOL TestDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_DIALOG_IDLE) Log.idleMessages++;
    if (message == WM_COMMAND && LOWORD(wParam) == 7501) Log.helpCommands++;
    if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) EndDialog(dialog, IDCANCEL);
    return message == WM_INITDIALOG;
}

int RunTestDialog()
{
    plat::TemplateWriter t;
    t.Begin(DS_MODALFRAME | WS_POPUP | WS_CAPTION, 0, 0, 120, 60, "frame test");
    t.Item(0x80, nullptr, "OK", IDOK, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 10, 10, 40, 14);
    return DialogBoxIndirectParam(hInstance, t.bytes.data(), FrameWindow, TestDialogProc, 0);
}

WNDPROC FrameProc;
int CommdlgHelpSeen;

LRESULT FrameSpy(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == CommdlgHelpMessage) CommdlgHelpSeen++;
    return CallWindowProc(FrameProc, window, message, wParam, lParam);
}

TEST_F(FrameTest, HelpKeyInADialogPostsItsHelpAndIdleDialogsWaitForInput)
{
    StartWith("", "F1 = Help\r\n");
    // The help file is there, so that opening it shows no box of its own.
    shelltest::WriteFile(Path("VJW.HLP"), "");
    FrameProc = WNDPROC(SetWindowLongPtr(FrameWindow, GWL_WNDPROC, LONG_PTR(FrameSpy)));
    for (uint16_t context : {uint16_t(0), uint16_t(55)}) {
        Log = {};
        CommdlgHelpSeen = 0;
        CommonDialogHelpId = context;
        int calls = 0;
        // Each wait of the modal loop: F1, then Esc.
        answer = [&](const std::string&) { plat::HeadlessKey(calls++ == 0 ? VK_F1 : VK_ESCAPE); };
        captions.clear();
        EXPECT_EQ(RunTestDialog(), IDCANCEL);
        // A plain dialog gets its Help button; a common dialog's help goes
        // to the frame as "commdlg_help".
        EXPECT_EQ(Log.helpCommands, context ? 0 : 1);
        EXPECT_EQ(CommdlgHelpSeen, context ? 1 : 0);
        // The loop waited for the keys instead of spinning on idle messages.
        EXPECT_EQ(calls, 2);
        EXPECT_GE(Log.idleMessages, 1);
        EXPECT_LE(Log.idleMessages, 3);
    }
    CommonDialogHelpId = 0;
    answer = nullptr;
    SetWindowLongPtr(FrameWindow, GWL_WNDPROC, LONG_PTR(FrameProc));
}

TEST_F(FrameTest, FilterConsumesAltAloneInDialogsOnlyWithIgnoreMenuKey)
{
    StartWith("", "F1 = Help\r\nF2 = MenuBar1\r\n");
    struct Case {
        int code;
        UINT message;
        WPARAM key;
        int ignoreMenuKey;
        LRESULT consumed;
    } cases[] = {
        {MSGF_DIALOGBOX, WM_SYSKEYDOWN, VK_MENU, 1, 1}, {MSGF_DIALOGBOX, WM_SYSKEYUP, VK_MENU, 1, 1},
        {MSGF_DIALOGBOX, WM_SYSKEYDOWN, VK_MENU, 0, 0}, {MSGF_DIALOGBOX, WM_SYSKEYDOWN, 'F', 1, 0},
        {MSGF_MENU, WM_SYSKEYDOWN, VK_MENU, 1, 0},      {MSGF_DIALOGBOX, WM_KEYDOWN, VK_MENU, 1, 0},
        {MSGF_MENU, WM_KEYDOWN, VK_F1, 0, 1},           {MSGF_MENU, WM_KEYDOWN, VK_F2, 0, 0},
        {MSGF_SCROLLBAR, WM_KEYDOWN, VK_F1, 0, 0},
    };
    for (const Case& c : cases) {
        CommonSettings.IgnoreMenuKey = uint8_t(c.ignoreMenuKey);
        MSG msg{};
        msg.hwnd = FrameWindow;
        msg.message = c.message;
        msg.wParam = c.key;
        EXPECT_EQ(MessageFilterHook(c.code, 0, LPARAM(&msg)), c.consumed) << c.code << " " << c.message << " " << c.key;
    }
    CommonSettings.IgnoreMenuKey = 0;
    // A menu key in a menu is passed on, and its command is posted to the frame.
    MSG posted;
    ASSERT_TRUE(PeekMessage(&posted, FrameWindow, WM_COMMAND, WM_COMMAND, PM_REMOVE));
    EXPECT_EQ(LOWORD(posted.wParam), IDM_MenuBar1);
    EXPECT_FALSE(PeekMessage(&posted, FrameWindow, WM_COMMAND, WM_COMMAND, PM_REMOVE));
}

RECT PressedRect;
uint16_t PressedValue;
void Pressed(uint16_t value, RECT* rect)
{
    PressedValue = value;
    PressedRect = *rect;
}

TEST_F(FrameTest, BarCommandsAndMenuSelectHelp)
{
    StartWith("", "F1 = Help\r\n");
    ToolBarPress press{Pressed, 42, {1, 2, 3, 4}};
    EXPECT_EQ(SendMessage(FrameWindow, ToolbarCommandMessage, WPARAM(uint16_t(TBC_PRESSED)), LPARAM(&press)), 0);
    EXPECT_EQ(PressedValue, 42);
    EXPECT_EQ(PressedRect.right, 3);
    EXPECT_EQ(SendMessage(FrameWindow, ToolbarCommandMessage, WPARAM(uint16_t(TBC_IS_HELP_KEY)), VK_F1), 1);
    EXPECT_EQ(SendMessage(FrameWindow, ToolbarCommandMessage, WPARAM(uint16_t(TBC_IS_HELP_KEY)), VK_F2), 0);
    SendMessage(FrameWindow, ToolbarCommandMessage, WPARAM(uint16_t(TBC_COMMAND_HELP)), IDM_FileSave);
    EXPECT_EQ(HighlightedCommandId, IDM_FileSave);

    HMENU file = GetSubMenu(GetMenu(FrameWindow), 0);
    SendMessage(FrameWindow, WM_MENUSELECT, IDM_FileOpen, MAKELPARAM(0, file));
    EXPECT_EQ(HighlightedCommandId, IDM_FileOpen);
    SendMessage(FrameWindow, WM_MENUSELECT, 0, MAKELPARAM(0xFFFF, 0));
    EXPECT_EQ(HighlightedCommandId, 0);
    // VJMODE2 0x0080 switches the menu-select help off.
    CommonSettings.VJMODE2 = 0x0080;
    SendMessage(FrameWindow, WM_MENUSELECT, IDM_FileOpen, MAKELPARAM(0, file));
    EXPECT_EQ(HighlightedCommandId, 0);
    CommonSettings.VJMODE2 = 0;
}

TEST_F(FrameTest, DroppedFilesOpenWithoutDirectoriesAndActivationChecksFilesOnTheNextTick)
{
    WriteFile(Path("a.txt"), "a\r\n");
    StartWith("");
    ShowWindow(FrameWindow, SW_MINIMIZE);
    plat::HeadlessDropFiles(FrameWindow, {Path("a.txt"), dir});
    Pump();
    EXPECT_FALSE(IsIconic(FrameWindow));
    ASSERT_NE(ActiveDocumentWindow, 0);
    EXPECT_EQ(GetWindow(GetWindow(MdiClientWindow, GW_CHILD), GW_HWNDNEXT), 0);  // one window only

    SetActiveWindow(FrameWindow);
    SendMessage(FrameWindow, WM_ACTIVATEAPP, TRUE, 0);
    Pump();
    EXPECT_EQ(FilesCheckPending, 1);
    Run(300);
    EXPECT_EQ(FilesCheckPending, 0);
}

TEST_F(FrameTest, ClipboardOptionMakesAnUnchangedDocumentAndResidentOptionStartsIconic)
{
    DefaultFiles();
    WriteFile(Path("memo.txt"), "text\r\n");
    ASSERT_EQ(Start({"-C", Path("memo.txt")}), INIT_RUN);
    Document* doc = ActiveDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_STREQ(doc->Pathname, "(無題)");
    EXPECT_FALSE(doc->Modified);
    Shutdown();

    ResetCommandLineOptions();
    ASSERT_EQ(Start({"-Z", Path("memo.txt")}), INIT_RUN);
    EXPECT_TRUE(IsIconic(FrameWindow));
    EXPECT_EQ(ActiveDocumentWindow, 0);  // no files are opened
    EXPECT_EQ(CommonSettings.ResidentVJ, 1);
}

// Closing the resident frame into its icon saves the settings with -Z+ only.
TEST_F(FrameTest, ResidentCloseSavesTheSettingsOnlyWithZPlus)
{
    for (const char* option : {"-Z", "-Z+"}) {
        const std::string ini = "[Mode]\r\n";
        WriteFile(Path("VJW.INI"), ini);
        WriteFile(Path("VJWKEY.INI"), "");
        ASSERT_EQ(Start({option}), INIT_RUN);
        ASSERT_EQ(CommonSettings.ResidentVJ, 1);
        SendMessage(FrameWindow, WM_CLOSE, 0, 0);
        Pump();
        ASSERT_TRUE(IsWindow(FrameWindow)) << option;
        EXPECT_TRUE(IsIconic(FrameWindow)) << option;
        const std::string after = shelltest::ReadFile(Path("VJW.INI"));
        if (option[2] == '+') EXPECT_NE(after.find("ResidentVJ"), std::string::npos) << after;
        else EXPECT_EQ(after, ini);
        Shutdown(false);
        ResetCommonSettings();
    }
}

TEST_F(FrameTest, RemembersItsNormalRectangleAndRestoresIt)
{
    StartWith("", "", "FrameWindowPos=10 20 500 400\r\n");
    RECT r;
    GetWindowRect(FrameWindow, &r);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.right - r.left, 500);
    MoveWindow(FrameWindow, 30, 40, 600, 300, TRUE);
    EXPECT_EQ(FrameNormalRect.left, 30);
    EXPECT_EQ(FrameNormalRect.bottom, 340);
    // Neither a maximised nor an iconic frame changes it.
    ShowWindow(FrameWindow, SW_MAXIMIZE);
    ShowWindow(FrameWindow, SW_MINIMIZE);
    EXPECT_EQ(FrameNormalRect.left, 30);
    EXPECT_EQ(FrameNormalRect.right, 630);
}

TEST_F(FrameTest, CloseAndEndOfSessionRefusedWhileAMacroRunsOrTheFrameIsDisabled)
{
    WriteFile(Path("memo.txt"), "text\r\n");
    StartWith("memo.txt");
    MacroRunning = 1;
    SendMessage(FrameWindow, WM_CLOSE, 0, 0);
    Pump();
    EXPECT_TRUE(IsWindow(FrameWindow));
    EXPECT_NE(ActiveDocumentWindow, 0);
    EXPECT_STREQ(GetStatusMessage(), "マクロ実行中です");
    EXPECT_EQ(SendMessage(FrameWindow, WM_QUERYENDSESSION, 0, 0), 0);
    MacroRunning = 0;
    EnableWindow(FrameWindow, FALSE);
    EXPECT_EQ(SendMessage(FrameWindow, WM_QUERYENDSESSION, 0, 0), 0);
    EnableWindow(FrameWindow, TRUE);
    // Unchanged documents: the end of session may go ahead.
    EXPECT_NE(SendMessage(FrameWindow, WM_QUERYENDSESSION, 0, 0), 0);
}

// The end of the session saves the settings and drops the swap file itself
// (the shutdown chain does not run then), but only when the end goes ahead.
TEST_F(FrameTest, EndOfSessionSavesAndClosesOnlyWhenItGoesAhead)
{
    for (WPARAM ending : {WPARAM(0), WPARAM(1)}) {
        WriteFile(Path("memo.txt"), "text\r\n");
        StartWith("memo.txt");
        const std::string swap = SwapFilePath();
        ASSERT_TRUE(shelltest::Exists(swap));
        const std::string before = shelltest::ReadFile(Path("VJW.INI"));
        SendMessage(FrameWindow, WM_ENDSESSION, ending, 0);
        Pump();
        const std::string after = shelltest::ReadFile(Path("VJW.INI"));
        if (ending) {
            EXPECT_EQ(ActiveDocumentWindow, 0);
            EXPECT_NE(after, before);
            EXPECT_NE(after.find("[Mode]"), std::string::npos);
            EXPECT_FALSE(shelltest::Exists(swap));
        } else {
            EXPECT_NE(ActiveDocumentWindow, 0);
            EXPECT_EQ(after, before);
            EXPECT_TRUE(shelltest::Exists(swap));
        }
        Shutdown(false);
    }
}

// The system menu of the iconic resident frame offers the two end items.
bool SystemMenuHasEndItems()
{
    HMENU system = GetSystemMenu(FrameWindow, FALSE);
    return GetMenuState(system, ID_END_RESIDENT, MF_BYCOMMAND) != UINT(-1) &&
           GetMenuState(system, ID_END_RESIDENT_ONCE, MF_BYCOMMAND) != UINT(-1);
}

TEST_F(FrameTest, ResidentCloseIconisesAndTheEndItemsEndTheProgram)
{
    for (unsigned id : {ID_END_RESIDENT, ID_END_RESIDENT_ONCE}) {
        WriteFile(Path("memo.txt"), "text\r\n");
        StartWith("memo.txt");
        CommonSettings.ResidentVJ = 1;
        SendMessage(FrameWindow, WM_CLOSE, 0, 0);
        Pump();
        ASSERT_TRUE(IsWindow(FrameWindow));
        EXPECT_TRUE(IsIconic(FrameWindow));
        EXPECT_EQ(ActiveDocumentWindow, 0);
        SendMessage(FrameWindow, WM_INITMENU, WPARAM(GetSystemMenu(FrameWindow, FALSE)), 0);
        EXPECT_TRUE(SystemMenuHasEndItems());
        SendMessage(FrameWindow, WM_SYSCOMMAND, id, 0);
        Pump();
        EXPECT_EQ(FrameWindow, 0);
        EXPECT_TRUE(quit);
        // "常駐解除" ends resident mode; "一時常駐解除" keeps it for the next start.
        EXPECT_EQ(CommonSettings.ResidentVJ, id == ID_END_RESIDENT_ONCE ? 1 : 0);
        EXPECT_EQ(KeepResidentOnExit, 0);
        Shutdown(false);
        ResetCommonSettings();
    }
}

// The end items leave resident mode on when the close they start is refused
// (the changed document is kept by Cancel, or a macro runs).
TEST_F(FrameTest, RefusedEndOfResidentModeKeepsResidentMode)
{
    WriteFile(Path("memo.txt"), "text\r\n");
    StartWith("memo.txt");
    Type("abc");
    answer = [](const std::string&) { PostMessage(GetActiveWindow(), WM_COMMAND, IDCANCEL, 0); };
    for (int macro : {0, 1})
        for (unsigned id : {ID_END_RESIDENT, ID_END_RESIDENT_ONCE}) {
            CommonSettings.ResidentVJ = 1;
            MacroRunning = macro;
            captions.clear();
            SendMessage(FrameWindow, WM_SYSCOMMAND, id, 0);
            Pump();
            MacroRunning = 0;
            ASSERT_TRUE(IsWindow(FrameWindow)) << id;
            EXPECT_EQ(captions.size(), macro ? 0u : 1u) << id;
            EXPECT_NE(ActiveDocumentWindow, 0) << id;
            EXPECT_EQ(CommonSettings.ResidentVJ, 1) << id;
            EXPECT_EQ(KeepResidentOnExit, 0) << id;
        }
    answer = [](const std::string&) { PostMessage(GetActiveWindow(), WM_COMMAND, IDNO, 0); };
}

TEST_F(FrameTest, MenuCommandsReachTheDispatcherAndRestoreAnIconicFrame)
{
    WriteFile(Path("memo.txt"), "text\r\n");
    StartWith("memo.txt");
    Document* doc = ActiveDocument();
    ASSERT_NE(doc, nullptr);
    const uint8_t before = doc->OverWriteMode;
    ShowWindow(FrameWindow, SW_MINIMIZE);
    ASSERT_TRUE(IsIconic(FrameWindow));
    SendMessage(FrameWindow, WM_COMMAND, IDM_ModeInsert, 0);
    EXPECT_NE(doc->OverWriteMode, before);
    EXPECT_FALSE(IsIconic(FrameWindow));
    // Id 0 does nothing; the MDI client's window items activate windows.
    EXPECT_EQ(SendMessage(FrameWindow, WM_COMMAND, 0, 0), 0);
    EXPECT_EQ(doc->OverWriteMode, before ? 0 : 1);
}

TEST_F(FrameTest, FileHistoryItemsReopenTheirFile)
{
    WriteFile(Path("memo.txt"), "text\r\n");
    StartWith("memo.txt");
    DestroyAllDocumentWindows();
    ASSERT_EQ(ActiveDocumentWindow, 0);
    const FileHistoryEntry* entry = FileHistoryAt(0);
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(std::string(entry->Path).find("memo.txt"), std::string::npos);
    SendMessage(FrameWindow, WM_COMMAND, 7801, 0);
    ASSERT_NE(ActiveDocument(), nullptr);
    EXPECT_NE(std::string(ActiveDocument()->Pathname).find("memo.txt"), std::string::npos);
    // An item past the used entries opens nothing.
    DestroyAllDocumentWindows();
    SendMessage(FrameWindow, WM_COMMAND, 7815, 0);
    EXPECT_EQ(ActiveDocumentWindow, 0);
}

}  // namespace
