// The frame window: creates the MDI client, the bars and the resident
// list, answers the close and end-of-session questions, runs the 300 ms
// timer of the idle jobs, gives dialogs and menus their help and menu keys
// through a message-filter hook, and hands menu commands, bar buttons and
// the private messages of other modules to their handlers.
#include "shell/frame.h"

#include <cstdio>

#include "display/bars.h"
#include "display/font.h"
#include "display/helpline.h"
#include "display/paint.h"
#include "display/services.h"
#include "display/statusline.h"
#include "display/tooltip.h"
#include "display/wallpaper.h"
#include "editing/caret.h"
#include "editing/cmdids.h"
#include "editing/commands.h"
#include "editing/ime.h"
#include "editing/keymacro.h"
#include "editing/keys.h"
#include "editing/menustate.h"
#include "editing/mouse.h"
#include "macrohost/engine.h"
#include "macrohost/events.h"
#include "macrohost/macrocmds.h"
#include "macrohost/toolbars.h"
#include "search/abbrev.h"
#include "search/completion.h"
#include "search/dictionary.h"
#include "search/lists/toollist.h"
#include "search/replace.h"
#include "search/services.h"
#include "shell/cmdfiles.h"
#include "shell/cmdline.h"
#include "shell/services.h"
#include "shell/menus.h"
#include "shell/messages.h"
#include "shell/secondstart.h"
#include "shell/settings/hosts.h"
#include "shell/settings/layout.h"
#include "shell/settingsio.h"
#include "shell/startup.h"
#include "shell/tools/extcmds.h"
#include "shell/tools/help.h"
#include "shell/wincmds.h"
#include "textstore/errorlog.h"
#include "textstore/filecmds.h"
#include "textstore/filepath.h"
#include "textstore/history.h"
#include "textstore/loader.h"
#include "textstore/msgbox.h"
#include "textstore/opendoc.h"
#include "textstore/save.h"
#include "textstore/scratch.h"
#include "textstore/settings.h"
#include "textstore/swapfile.h"
#include "textstore/winutil.h"
#include "win.h"

// Runs the main window from class registration to destruction. RegisterFrameClass comes first,
// then CreateFrameWindow, whose WM_CREATE builds the MDI client, then ShowFrameWindow, which
// installs the hook and on a normal start opens the first documents. From then on FrameWndProc
// receives the messages and sends commands through OnFrameCommand to FrameMenuCommand or
// ExecuteInput. MessageFilterHook records input in LastInputTime, from which OnFrameTimer tells
// how long the user has been idle. FrameWindow and MdiClientWindow are shared by nearly all of it;
// WM_DESTROY clears the first, DestroyFrameWindow both.
[[maybe_unused]] static const char Version[] = "@(#)frame.cpp version=1";
static const char FrameClass[] = "VJWclassframe";

inline constexpr UINT FRAME_TIMER_ID = 1;
inline constexpr UINT FRAME_TIMER_MS = 300;
// Zero-based place in the menu bar of the popup to which the MDI client adds its list of open
// children.
inline constexpr int WINDOW_MENU_POSITION = 5;
// Lies above the id ranges tested in FrameMenuCommand and OnFrameCommand, so that a child window
// chosen from the menu falls through to DefFrameProc.
inline constexpr UINT FIRST_MDI_CHILD_ID = 0x7F01;
inline constexpr int DEFAULT_FRAME_ICON = 5;
inline constexpr UINT DIALOG_HELP_BUTTON_ID = 7501;
inline constexpr UINT REPLACE_SPACE_SKIP_ID = 21100;

// Option-mask bits the frame tests.
inline constexpr uint16_t VJMODE_NO_ACTIVATE_REPAINT = 0x0800;
// When set, WM_MENUSELECT goes to DefFrameProc and no help is shown for the highlighted item.
inline constexpr uint16_t VJMODE2_NO_MENU_HELP = 0x0080;
// When set, OnInitMenu leaves out UpdateMenuState.
inline constexpr uint16_t VJMODE2_NO_MENU_STATE = 0x0100;

// Screen rectangle of the frame while it is neither minimised nor maximised, in 16-bit
// coordinates; equal left and right edges mean that none is remembered.
FrameRectRecord FrameNormalRect;
// Timer ticks left until the bar buttons are refreshed.
int16_t BarRefreshDelay;
// Set on activation and taken up by the next timer tick, so that the disk check runs outside the
// handling of the activation.
int16_t FilesCheckPending;
uint16_t TimerTickCount;
uint32_t LastSecondTick;
// The LastInputTime for which the one-second list refresh was already posted; IdleRefresh3Stamp
// does the same for the three-second one.
uint32_t IdleRefresh1Stamp;
uint32_t IdleRefresh3Stamp;
// This id and the next are 0 until ShowFrameWindow registers them, and FrameWndProc tests for
// that.
UINT CommdlgHelpMessage;
UINT ToolbarCommandMessage;
// Carries the argument of CloseFrameEndingResident to OnFrameClose, which has no parameter for it,
// and is reset once the close is over.
int KeepResidentOnExit;

static FARPROC FilterInstance;
static HHOOK FilterHook;
static char ClockText[8];
// A dialog that was sent WM_DIALOG_IDLE and has seen no other message
// since: it is not sent another, so that an idle dialog waits for input
// instead of spinning on its own idle messages.
static HWND IdlePostedDialog;

// ---- Class, creation and showing ------------------------------------------

int RegisterFrameClass()
{
    WNDCLASS wc{};
    wc.style = 0;
    wc.lpfnWndProc = FrameWndProc;
    wc.hInstance = hInstance;
    wc.hIcon = LoadIcon(hInstance, MAKEINTRESOURCE(FrameIconOption ? FrameIconOption : DEFAULT_FRAME_ICON));
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = HBRUSH(COLOR_APPWORKSPACE + 1);
    wc.lpszMenuName = MAKEINTRESOURCE(1);
    wc.lpszClassName = FrameClass;
    if (!RegisterClass(&wc)) {
        LOG_ERROR0();
        return 0;
    }
    return 1;
}

// WM_CREATE of the frame: the timer, the MDI client and the drawing objects
// measured on the frame's DC.
static int CreateMdiClient(HWND frame)
{
    // A new frame starts its timer jobs afresh (a process may create it
    // more than once).
    BarRefreshDelay = FilesCheckPending = 0;
    TimerTickCount = 0;
    LastSecondTick = IdleRefresh1Stamp = IdleRefresh3Stamp = 0;
    IdlePostedDialog = 0;
    // A 0 returned here or below makes WM_CREATE answer -1, whereupon Windows destroys the frame
    // and CreateWindow gives null.
    if (!SetTimer(frame, FRAME_TIMER_ID, FRAME_TIMER_MS, nullptr)) {
        MessageBoxPrintf("初期化", MB_ICONERROR, "タイマを使用できません");
        return 0;
    }
    CLIENTCREATESTRUCT ccs{};
    ccs.hWindowMenu = GetSubMenu(GetMenu(frame), WINDOW_MENU_POSITION);
    ccs.idFirstChild = FIRST_MDI_CHILD_ID;
    DWORD style = WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    if (CommonSettings.MdiScrollBar) style |= WS_HSCROLL | WS_VSCROLL;
    MdiClientWindow = CreateWindow("MDIClient", nullptr, style, 0, 0, 0, 0, frame, 0, hInstance, &ccs);
    if (!MdiClientWindow) {
        LOG_ERROR0();
        return 0;
    }
    if (!SubclassMdiClient(hInstance, MdiClientWindow)) {
        LOG_ERROR0();
        return 0;
    }
    HDC dc = GetDC(frame);
    GetFontCharSize(frame, dc, HFONT(GetStockObject(SYSTEM_FIXED_FONT)), &SystemFontWidth, &SystemFontHeight);
    BarCharWidth = SystemFontWidth;
    BarCharHeight = SystemFontHeight;
    CreateToolBarFont(dc);
    CreatePaintObjects(dc);
    ReleaseDC(frame, dc);
    return 1;
}

int CreateFrameWindow()
{
    // The sizes and moves of the window's creation refresh FrameNormalRect:
    // the remembered one is taken first.
    const FrameRectRecord remembered = FrameNormalRect;
    FrameWindow = CreateWindow(FrameClass, "ＶＪ", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, hInstance, nullptr);
    // The client is tested as well, because it is created inside the frame's WM_CREATE and not by
    // a call made here.
    if (!FrameWindow || !MdiClientWindow) {
        LOG_ERROR0();
        FrameWindow = 0;
        MdiClientWindow = 0;
        return 0;
    }
    if (!CreateBars(FrameWindow)) {
        LOG_ERROR0();
        return 0;
    }
    if (!CreateToolList(FrameWindow)) return 0;
    ShowWindow(MdiClientWindow, SW_SHOW);
    // A width of 0 means that nothing is remembered, and the default place stays. Left 100 and
    // right 740 give a width of 640.
    if (remembered.left != remembered.right)
        MoveWindow(FrameWindow, remembered.left, remembered.top, remembered.right - remembered.left,
                   remembered.bottom - remembered.top, FALSE);
    return 1;
}

// The mnemonic letter of a menu title ("ファイル(&F)" gives 'F'); 0 none.
static int MnemonicOf(const char* text)
{
    for (const char* p = text; *p; p++) {
        if (*p != '&') continue;
        // A doubled ampersand stands for a plain one and is stepped over, so "A&&B(&C)" gives 'C'.
        // A single one at the very end yields the terminator and thus 0.
        if (p[1] == '&') {
            p++;
            continue;
        }
        return (unsigned char)p[1];
    }
    return 0;
}

// The macro menu groups: group 0 into the key file's '#' popup, 1 and 2
// into its popup menu, each letter group into the frame popup with that
// mnemonic, and every named group as a popup of its own.
static void AppendMacroMenus()
{
    if (MacroGroupPopup) AppendMacroMenuItems(MacroGroupPopup, 0, 1);
    HMENU popup = GetPopupMenuHandle();
    if (popup) {
        AppendMacroMenuItems(popup, 1, 1);
        AppendMacroMenuItems(popup, 2, 1);
    }
    HMENU menu = GetMenu(FrameWindow);
    if (!menu) return;
    // Taken before the named groups are appended below, so that their new popups are not searched
    // for mnemonics.
    int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; i++) {
        char title[128];
        if (!GetMenuString(menu, UINT(i), title, sizeof title, MF_BYPOSITION)) continue;
        int letter = MnemonicOf(title);
        HMENU sub = GetSubMenu(menu, i);
        if (letter && sub) AppendMacroMenuItems(sub, letter, 1);
    }
    AppendMacroMenuItems(menu, -1, 1);
    // Windows does not redraw a menu bar by itself when items are added to it.
    DrawMenuBar(FrameWindow);
}

void ShowFrameWindow(int showCommand)
{
    // Registered before the hook goes in, because the hook posts this message to the frame.
    CommdlgHelpMessage = RegisterWindowMessage("commdlg_help");
    ToolbarCommandMessage = RegisterWindowMessage("toolbar_command");
    InstallMessageFilter();
    InstallUserMenubar();
    AppendMacroMenus();
    const bool restoreMaximized = CommonSettings.RestoreWindow && CommonSettings.FrameMax;
    // A resident start leaves the frame minimised and returns before any document is opened.
    // WPF_RESTORETOMAXIMIZED makes the next restore a maximised one, which a plain minimise would
    // not record.
    if (ResidentStartOption) {
        if (showCommand == SW_SHOWMAXIMIZED) CommonSettings.FrameMax = 1;
        WINDOWPLACEMENT placement{};
        placement.length = sizeof placement;
        GetWindowPlacement(FrameWindow, &placement);
        placement.showCmd = SW_MINIMIZE;
        if (CommonSettings.RestoreWindow && CommonSettings.FrameMax) placement.flags |= WPF_RESTORETOMAXIMIZED;
        SetWindowPlacement(FrameWindow, &placement);
        CommonSettings.ResidentVJ = 1;
        return;
    }
    ShowWindow(FrameWindow, restoreMaximized ? SW_SHOWMAXIMIZED : showCommand);
    StartRemoteControl();
    if (ClipboardStartOption) NewDocumentFromClipboard();
    else OpenCommandLineFiles();
}

void DestroyFrameWindow()
{
    RemoveMessageFilter();
    // The frame may already have been destroyed by its own WM_CLOSE; WM_DESTROY then cleared
    // FrameWindow, and only the hook and the client handle are left to deal with.
    if (FrameWindow && IsWindow(FrameWindow)) DestroyWindow(FrameWindow);
    FrameWindow = 0;
    MdiClientWindow = 0;
}

// ---- The message-filter hook ----------------------------------------------

static bool IsInside(HWND outer, HWND window) { return outer && window && (window == outer || IsChild(outer, window)); }

// The first window without WS_CHILD at or above a dialog's control.
static HWND TopLevelOf(HWND window)
{
    while (window && (GetWindowLong(window, GWL_STYLE) & WS_CHILD)) window = GetParent(window);
    return window;
}

// Windows calls this inside the modal loops of dialogs and menus, where the program's own message
// loop does not see the messages. Returning 1 consumes the message; every other path hands it to
// the next hook.
LRESULT CALLBACK MessageFilterHook(int code, WPARAM wParam, LPARAM lParam)
{
    MSG* msg = reinterpret_cast<MSG*>(lParam);
    if ((code != MSGF_DIALOGBOX && code != MSGF_MENU) || !msg) return CallNextHookEx(FilterHook, code, wParam, lParam);
    const bool dialog = code == MSGF_DIALOGBOX;
    const UINT m = msg->message;
    // Any other message ends the mark, so that the next WM_ENTERIDLE may post WM_DIALOG_IDLE to
    // the dialog again.
    if (dialog && m != WM_DIALOG_IDLE) IdlePostedDialog = 0;
    // Input inside a modal loop counts too, or the timer would take the user for idle while he
    // works in a dialog.
    if (m == WM_KEYDOWN || m == WM_SYSKEYDOWN || m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN) LastInputTime = GetTickCount();
    if (dialog && CommonSettings.IgnoreMenuKey && (m == WM_SYSKEYDOWN || m == WM_SYSKEYUP) && msg->wParam == VK_MENU)
        return 1;
    if (dialog && ConfirmDialogOpen && CommonSettings.ReplaceSpaceSkip && m == WM_KEYDOWN && msg->wParam == VK_SPACE) {
        // The key was pressed in a control, so the command goes to that control's parent. Where
        // the window is no child, the space is swallowed without a command.
        if (msg->hwnd && (GetWindowLong(msg->hwnd, GWL_STYLE) & WS_CHILD))
            PostMessage(GetParent(msg->hwnd), WM_COMMAND, REPLACE_SPACE_SKIP_ID, 0);
        return 1;
    }
    // GetKeyState is negative while Ctrl is down. Ctrl+Tab inside this palette gives the focus
    // back to the frame instead of moving on within the palette.
    if (dialog && m == WM_KEYDOWN && msg->wParam == VK_TAB && GetKeyState(VK_CONTROL) < 0 &&
        IsInside(AbbrevPaletteWindow(), msg->hwnd)) {
        SetFocus(FrameWindow);
        return 1;
    }
    if ((m == WM_KEYDOWN || m == WM_SYSKEYDOWN) && IsHelpKey(unsigned(msg->wParam))) {
        // There are three answers to the help key. In a menu, help opens for the highlighted
        // command and the menu is cancelled. In a dialog with CommonDialogHelpId 0, a click on its
        // help button is posted to the top window. In the remaining dialogs the frame is sent
        // round through CommdlgHelpMessage, where FrameWndProc opens the help for
        // CommonDialogHelpId.
        if (!dialog) {
            OpenCommandHelp(HighlightedCommandId);
            SendMessage(FrameWindow, WM_CANCELMODE, 0, 0);
        } else if (CommonDialogHelpId == 0) {
            HWND top = TopLevelOf(msg->hwnd);
            if (top) PostMessage(top, WM_COMMAND, DIALOG_HELP_BUTTON_ID, MAKELPARAM(GetDlgItem(top, DIALOG_HELP_BUTTON_ID), BN_CLICKED));
        } else {
            PostMessage(FrameWindow, CommdlgHelpMessage, 0, 0);
        }
        return 1;
    }
    if (!dialog && m == WM_KEYDOWN) {
        uint16_t id = MenuKeyCommand(unsigned(msg->wParam));
        if (id) {
            // The menu loop has to end first; the command is posted, so that it runs after that
            // loop has returned.
            SendMessage(FrameWindow, WM_CANCELMODE, 0, 0);
            PostMessage(FrameWindow, WM_COMMAND, id, 0);
        }
    }
    return CallNextHookEx(FilterHook, code, wParam, lParam);
}

void InstallMessageFilter()
{
    if (FilterHook) return;
    // Through void (*)(): the one function type that converts to any other.
    using AnyProc = void (*)();
    FilterInstance = MakeProcInstance(FARPROC(AnyProc(MessageFilterHook)), hInstance);
    // The hook is limited to the task that owns the frame, so FrameWindow must exist before this
    // call.
    FilterHook = SetWindowsHookEx(WH_MSGFILTER, HOOKPROC(AnyProc(FilterInstance)), hInstance, GetWindowTask(FrameWindow));
    if (!FilterHook) LOG_ERROR0();
}

void RemoveMessageFilter()
{
    // The hook goes before its procedure instance is freed; in the other order Windows could still
    // call through the freed address.
    if (FilterHook) UnhookWindowsHookEx(FilterHook);
    if (FilterInstance) FreeProcInstance(FilterInstance);
    FilterHook = 0;
    FilterInstance = nullptr;
}

// ---- Timer ------------------------------------------------------------------

int SetBarRefreshDelay(int ticks)
{
    // Counted in frame timer ticks: 5 puts the refresh off to the fifth tick, about 1.5 seconds
    // later.
    BarRefreshDelay = int16_t(ticks);
    return ticks;
}

// The frame is the active, enabled window and nobody holds the mouse.
static bool FrameIdleForLists()
{
    return GetActiveWindow() == FrameWindow && IsWindowEnabled(FrameWindow) && !GetCapture();
}

static bool ActiveDocumentHasFocus() { return ActiveDocumentWindow && GetFocus() == ActiveDocumentWindow; }

// Milliseconds from LastInputTime to now, negative when now lies before it.
static int32_t SinceLastInput(uint32_t now) { return int32_t(now - LastInputTime); }

// Some jobs run on every tick, others once a second or only after a spell without input. Modal
// loops dispatch WM_TIMER as well, so this also runs while a dialog or menu is open; that is why
// several jobs ask first whether the frame is enabled or active.
void OnFrameTimer()
{
    if (FilesCheckPending) {
        CheckFilesChangedOnDisk();
        FilesCheckPending = 0;
    }
    TimerTickCount++;
    ShowMousePointer(0);
    if (MainLoopRunning) {
        BarRefreshDelay--;
        if (BarRefreshDelay <= 0) {
            // Held at 0, so that the counter does not run down through the negative range; without
            // a new delay the buttons are refreshed on every tick of the running main loop.
            BarRefreshDelay = 0;
            RefreshBarButtons();
        }
    }
    UpdateKeyIndicators();
    const uint32_t now = GetTickCount();
    ToolTipTimer(now);
    if (!KeyMacroPlaying) DictionaryHoverTick();
    if (CommonSettings.Backup && FrameWindow && IsWindowEnabled(FrameWindow)) {
        // Gets the whole seconds since the last input; a result of 1 ends this tick before the
        // remaining jobs.
        if (AutoBackupTick(unsigned(now - LastInputTime) / 1000) == 1) return;
    }
    // The signed difference stays right when GetTickCount wraps: now 0x10 and a stamp of
    // 0xFFFFFFF0 give 32. With ticks of 300 ms the block runs at about every fourth one.
    if (int32_t(now - LastSecondTick) > 1000) {
        WindowSwitching = 0;
        if (!CommonSettings.PrLineStatus && !KeyMacroRecording) {
            _dostime_t t;
            _dos_gettime(&t);
            // The remainders hold both fields to two digits, so that five characters and the
            // terminator fit into the eight bytes.
            std::snprintf(ClockText, sizeof ClockText, "%02u:%02u", unsigned(t.hour) % 100, unsigned(t.minute) % 100);
            SetPositionPaneText(ClockText);
        }
        if (ActiveDocumentHasFocus()) {
            ExecuteInput(ActiveDocumentWindow, 0, INPUT_SELECT);
            Document* doc = DocumentFromWindow(ActiveDocumentWindow);
            if (doc) UpdateCommentState(doc, -1, -1);
        }
        LastSecondTick = now;
    }
    // Gives one refresh for each idle spell: the stamp equals LastInputTime until that value
    // changes.
    if (SinceLastInput(now) > 1000 && LastInputTime != IdleRefresh1Stamp && FrameIdleForLists()) {
        PostToolListRefresh(3);
        IdleRefresh1Stamp = LastInputTime;
    }
    if (SinceLastInput(now) > int32_t(CommonSettings.MouseShowTime) * 1000) ShowMousePointer(1);
    if (SinceLastInput(now) > 3000) {
        if (LastInputTime != IdleRefresh3Stamp && FrameIdleForLists()) {
            PostToolListRefresh(7);
            IdleRefresh3Stamp = LastInputTime;
        }
        if (ActiveDocumentHasFocus()) {
            Document* doc = DocumentFromWindow(ActiveDocumentWindow);
            // Reads more of a partly loaded document while the user rests, as long as swap space
            // is not low and fewer than FreeReadSize kilobytes are in. A setting of 64 stops the
            // steps at 65536 bytes.
            if (doc && !doc->FullyLoaded && !SwapSpaceLow() &&
                int32_t(CommonSettings.FreeReadSize) * 1024 > doc->LoadedBytes) {
                LoadUpToRow(doc, 1);
                // The next step follows one second later.
                LastInputTime = GetTickCount() - 2000;
            }
        }
    }
}

// ---- Messages -----------------------------------------------------------------

void MenuSelectHelp(HWND, HMENU, int id, int, int flags)
{
    // Flags of 0xFFFF mean that the menu was closed. Only the low 16 bits are compared, so that
    // the -1 passed by MenuSelectMessage matches as well.
    if ((flags & 0xFFFF) == 0xFFFF) id = -1;
    SetStatusEcho(0);
    ShowCommandHelp(id);
    SetStatusEcho(1);
}

// The position of a popup in its menu (WM_MENUSELECT names the popup by
// its handle); 0 when it is not found.
static int PopupIndexOf(HMENU menu, HMENU popup)
{
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; i++)
        if (GetSubMenu(menu, i) == popup) return i;
    return 0;
}

void MenuSelectMessage(HWND window, WPARAM wParam, LPARAM lParam)
{
    const HMENU menu = HMENU(HIWORD(lParam));
    const unsigned flags = LOWORD(lParam);
    // For a popup wParam holds a menu handle and no command id, so it is not passed on as an id.
    if (!menu) MenuSelectHelp(window, 0, -1, 0, -1);
    else if (flags & MF_POPUP) MenuSelectHelp(window, menu, 0, PopupIndexOf(menu, HMENU(wParam)), int(flags));
    else MenuSelectHelp(window, menu, int(LOWORD(wParam)), 0, int(flags));
}

// Callers first make sure that the frame is in its normal state; the rectangle of an icon or of a
// maximised frame would otherwise be the one to come back later.
static void RememberFrameRect(HWND frame)
{
    RECT r;
    GetWindowRect(frame, &r);
    FrameNormalRect = {int16_t(r.left), int16_t(r.top), int16_t(r.right), int16_t(r.bottom)};
}

// A running macro or a refusal from QueryCloseAllDocuments ends the close before anything is
// destroyed, and the frame stays as it was.
static LRESULT OnFrameClose(HWND frame)
{
    if (MacroRunning) {
        BeepUnlessMuted();
        SetAndShowStatusMessage("マクロ実行中です");
        if (StatusBarWindow) UpdateWindow(StatusBarWindow);
        return 0;
    }
    StopKeyMacroRecording();
    if (!QueryCloseAllDocuments()) return 0;
    // Puts off the bar button refresh for a few ticks while the documents go.
    SetBarRefreshDelay(5);
    DestroyAllDocumentWindows();
    if (CommonSettings.ResidentVJ) {
        // CloseWindow minimises the window and destroys nothing, so the resident editor stays on
        // as an icon.
        CloseWindow(frame);
        if (ResidentSaveOption) SaveProfile();
        return 0;
    }
    // CloseFrameEndingResident switched the setting off to reach this branch; it is on again by
    // the time the window is destroyed.
    if (KeepResidentOnExit) CommonSettings.ResidentVJ = 1;
    DestroyWindow(frame);
    return 0;
}

void CloseFrameEndingResident(int keepForNextStart)
{
    if (!FrameWindow) return;
    // With ResidentVJ off, OnFrameClose takes the branch that destroys the frame. SendMessage
    // returns only after the close was carried out or refused, so the result can be read from the
    // window right afterwards.
    uint8_t was = CommonSettings.ResidentVJ;
    CommonSettings.ResidentVJ = 0;
    KeepResidentOnExit = keepForNextStart;
    SendMessage(FrameWindow, WM_CLOSE, 0, 0);
    // A refused close leaves the frame up and the editor resident as before.
    if (FrameWindow && IsWindow(FrameWindow)) CommonSettings.ResidentVJ = was;
    KeepResidentOnExit = 0;
}

// The ids the frame handles itself; 1 when id was one of them.
static int FrameMenuCommand(unsigned id)
{
    // Common decides between the two kinds of page and the command that goes with each. The page
    // is selected first, because the command itself is sent without a page number.
    static constexpr struct { uint16_t Id; int16_t Page; bool Common; } PAGE_ITEMS[] = {
        {2951, 288, true}, {2955, 299, true}, {2953, 240, false}, {2957, 197, false}, {2959, 200, false},
    };
    for (const auto& item : PAGE_ITEMS) {
        if (item.Id != id) continue;
        if (item.Common) SelectCommonPage(item.Page);
        else SelectFormatPage(item.Page);
        ExecuteInput(ActiveDocumentWindow, item.Common ? IDM_ModeSetAllWindow : IDM_ModeSetFormat, INPUT_COMMAND);
        return 1;
    }
    static constexpr struct { uint16_t Id; const char* Keyword; } HELP_ITEMS[] = {
        {2971, "ツールバー"}, {2973, "ステータスライン"}, {2975, "ステータスバー"}, {2977, "行番号/マーク/整形"},
    };
    for (const auto& item : HELP_ITEMS) {
        if (item.Id != id) continue;
        OpenHelpKeyword(item.Keyword);
        return 1;
    }
    // The six ids give presets 0 to 5: 2967 gives 2.
    if (id >= 2965 && id <= 2970) {
        ApplyLayoutPreset(int(id - 2965));
        return 1;
    }
    if (id == 2979) {
        OpenCommandHelp(ContextMenuCommandId);
        return 1;
    }
    if (id == 2981) {
        EditMacroCommand(ContextMenuCommandId);
        return 1;
    }
    // Fifty ids give items 0 to 49: 7053 gives 2.
    if (id >= 7051 && id <= 7100) {
        InsertPopupItem(int16_t(id - 7051));
        return 1;
    }
    if (id >= 7801 && id <= 7815) {
        const FileHistoryEntry* entry = FileHistoryAt(int(id - 7801));
        // An id without a usable history entry opens nothing but still counts as handled, so it is
        // not passed on.
        if (entry && entry->Path[0]) OpenDocument(entry->Path, OPEN_FILE_LIST, -1);
        return 1;
    }
    return 0;
}

static LRESULT OnFrameCommand(HWND frame, UINT message, WPARAM wParam, LPARAM lParam)
{
    unsigned id = LOWORD(wParam);
    // Tested before the frame is restored below, so that ending the resident state from the icon
    // does not open the window first.
    if (id == ID_END_RESIDENT || id == ID_END_RESIDENT_ONCE) {
        CloseFrameEndingResident(id == ID_END_RESIDENT_ONCE);
        return 0;
    }
    if (IsIconic(frame)) ShowWindow(frame, SW_RESTORE);
    if (!IsWindowVisible(frame)) ShowWindow(frame, SW_SHOW);
    // Asked before the range test, because ids such as 2951 also lie between 1000 and 7000 and
    // would otherwise go to ExecuteInput.
    if (FrameMenuCommand(id)) return 0;
    if (id >= 1000 && id <= 7000) {
        UpdateAllWindows();
        SetActivateClickFlag(0);
        ExecuteInput(ActiveDocumentWindow, id, INPUT_COMMAND);
        return 0;
    }
    if (id == 0) return 0;
    // DefFrameProc activates the MDI child whose id, counted from FIRST_MDI_CHILD_ID, was chosen
    // in the menu.
    return DefFrameProc(frame, MdiClientWindow, message, wParam, lParam);
}

static LRESULT OnToolbarCommand(WPARAM wParam, LPARAM lParam)
{
    // The code is read as a signed 16-bit number, and lParam changes its meaning with it: a
    // ToolBarPress pointer for TBC_PRESSED, a key for TBC_IS_HELP_KEY, an id for the help codes.
    // The answer to TBC_IS_HELP_KEY is the return value, so it reaches the caller only through
    // SendMessage.
    switch (int16_t(LOWORD(wParam))) {
    case TBC_PRESSED: {
        ToolBarPress* press = reinterpret_cast<ToolBarPress*>(lParam);
        if (press && press->Callback) press->Callback(press->Value, &press->Rect);
        return 0;
    }
    case TBC_REMEMBER_POSITION: RememberToolBarPosition(lParam); return 0;
    case TBC_MACRO_BAR_CLOSED: MacroToolBarClosed(lParam); return 0;
    case TBC_SEARCH_ENTER: ToolBarSearchEnter(lParam); return 0;
    case TBC_TOOLTIP: ShowToolTip(lParam); return 0;
    case TBC_IS_HELP_KEY: return IsHelpKey(unsigned(lParam));
    case TBC_COMMAND_HELP:
        if (lParam) ShowCommandHelp(int(lParam));
        return 0;
    case TBC_CONTEXT_HELP: OpenContextHelp(uint16_t(lParam)); return 0;
    default: return 0;
    }
}

static void OnInitMenu(HWND frame, HMENU menu)
{
    HideDictionaryPopup(10000);
    CloseToolBarComboList();
    ShowMousePointer(1);
    ExecuteInput(ActiveDocumentWindow, 0, INPUT_ACTIVATE);
    if (!(CommonSettings.VJMODE2 & VJMODE2_NO_MENU_STATE)) UpdateMenuState(menu);
    SetActivateClickFlag(1);
    if (CommonSettings.ResidentVJ && IsIconic(frame) && !ActiveDocumentWindow) {
        // TRUE puts the standard system menu back, so that the items of an earlier opening do not
        // pile up; FALSE then fetches a copy that may be changed. The added items come back as
        // WM_SYSCOMMAND, not as WM_COMMAND.
        GetSystemMenu(frame, TRUE);
        HMENU system = GetSystemMenu(frame, FALSE);
        AppendMenu(system, MF_SEPARATOR, 0, nullptr);
        AppendMenu(system, MF_STRING, ID_END_RESIDENT, "常駐解除(&Z)");
        AppendMenu(system, MF_STRING, ID_END_RESIDENT_ONCE, "一時常駐解除(&Y)");
    }
}

static void OnGetMinMaxInfo(MINMAXINFO* info)
{
    const int frameX = GetSystemMetrics(SM_CXFRAME), frameY = GetSystemMetrics(SM_CYFRAME);
    if (CommonSettings.AppMaxHideCaption) {
        // Caption and menu bar lie above the top of the screen.
        const int above = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYMENU) - 2;
        info->ptMaxSize.x = GetSystemMetrics(SM_CXFULLSCREEN) + 2 * frameX;
        // With a caption of 20, a menu of 20, a frame width of 4 and a screen height of 480, above
        // is 38, the height 526 and the top -42. The lower edge then lies at 484, so that just the
        // border is below the screen.
        info->ptMaxSize.y = GetSystemMetrics(SM_CYSCREEN) + 2 * frameY + above;
        // The tracking limit is raised too, as Windows would otherwise hold the window to its
        // default maximum.
        info->ptMaxTrackSize = info->ptMaxSize;
        info->ptMaxPosition.x = -frameX;
        info->ptMaxPosition.y = -above - frameY;
    } else {
        info->ptMaxPosition.x = -frameX;
        info->ptMaxPosition.y = -frameY;
    }
}

static LRESULT OnPrivateMessage(HWND frame, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_APP_ACTIVATED:
        // The message was posted, so a dialog may be the active window by now; nothing is done
        // then.
        if (GetActiveWindow() == frame) {
            ResetSwapSpaceCheck();
            CheckSwapSpace();
            WINNLSEnableIME(0, TRUE);
            SetImeWindowPosition(nullptr, 1);
            FilesCheckPending = 1;
        }
        return 0;
    case WM_EXTERNAL_COMMAND_EXITED: OnExternalCommandExited(HTASK(wParam)); return 0;
    case WM_DESTROY_DIALOG:
        // A dialog that is already gone is passed over.
        if (IsWindow(HWND(wParam))) DestroyWindow(HWND(wParam));
        return 0;
    case WM_OPEN_FILE:
    case WM_RUN_MACRO:
    case WM_OPEN_DEFAULT: return OnHandOver(message, lParam);
    case WM_REMOTE_COMMAND: return OnRemoteCommand(lParam);
    case WM_EXECUTE_COMMAND_STRING: OnExecuteCommandString(lParam); return 0;
    default: return DefFrameProc(frame, MdiClientWindow, message, wParam, lParam);
    }
}

LRESULT CALLBACK FrameWndProc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Registered ids are known only at run time and cannot be case labels. The test for nonzero
    // keeps message 0 from matching before the registration.
    if (CommdlgHelpMessage && message == CommdlgHelpMessage) {
        OpenContextHelp(CommonDialogHelpId);
        return 0;
    }
    if (ToolbarCommandMessage && message == ToolbarCommandMessage) return OnToolbarCommand(wParam, lParam);
    switch (message) {
    case WM_CREATE:
        // CreateWindow has not returned yet, so the handle is stored here for the code that runs
        // during the creation.
        FrameWindow = frame;
        return CreateMdiClient(frame) ? 0 : -1;
    case WM_DESTROY:
        // Windows sends WM_DESTROY to a parent before its children are destroyed, so the exit
        // macro still finds the MDI client in place.
        if (!AutoMacrosDisabled) RunAutoExit();
        CommonSettings.FrameMax = IsZoomed(frame) ? 1 : 0;
        KillTimer(frame, FRAME_TIMER_ID);
        CloseProgramHelp();
        PostQuitMessage(0);
        FrameWindow = 0;
        return 0;
    case WM_MOVE: {
        HWND focus = GetFocus();
        if (!focus || !IsInside(ToolBarWindow, focus)) SetImeWindowPosition(nullptr, 1);
        if (!IsIconic(frame) && !IsZoomed(frame)) RememberFrameRect(frame);
        return 0;
    }
    case WM_SIZE:
        // The minimised frame is put above all other windows; WM_QUERYOPEN takes that back before
        // the icon opens.
        if (CommonSettings.IconTopMost && wParam == SIZE_MINIMIZED)
            SetWindowPos(frame, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
        if (wParam == SIZE_RESTORED) RememberFrameRect(frame);
        if (CommonSettings.AppMaxHideCaption && ActiveDocumentWindow && IsZoomed(ActiveDocumentWindow)) {
            ExecuteInput(ActiveDocumentWindow, 0, INPUT_SELECT_AND_CLAMP);
            ExecuteInput(ActiveDocumentWindow, 0, INPUT_AFTER_CHANGE);
        }
        SizeStatusPanes(LOWORD(lParam));
        LayoutFrameClient(1);
        // DefFrameProc is left out here, because it would stretch the MDI client over the whole
        // client area and so over the bars.
        return 0;
    case WM_CLOSE: return OnFrameClose(frame);
    case WM_QUERYENDSESSION:
        // A disabled frame usually has a modal box open; 0 refuses the end of the session, as it
        // does during a macro.
        if (MacroRunning || !IsWindowEnabled(frame)) return 0;
        return QueryCloseAllDocuments();
    case WM_ENDSESSION:
        // Only an end that really goes ahead closes the documents and the
        // swap file; a cancelled one leaves the editor as it was.
        if (wParam) {
            // Windows may end the program after this message without a WM_DESTROY, so FrameMax is
            // taken here as well, before SaveProfile runs.
            CommonSettings.FrameMax = IsZoomed(frame) ? 1 : 0;
            DestroyAllDocumentWindows();
            SaveProfile();
            CloseSwapFile();
            FreeKeyMacro();
        }
        break;
    case WM_QUERYOPEN:
        if (!ActiveDocumentWindow) GetSystemMenu(frame, TRUE);
        SwapErrorPending = 0;
        SwapSpaceWarning = 0;
        if (CommonSettings.IconTopMost) SetWindowPos(frame, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
        break;
    case WM_ACTIVATEAPP:
        if (!(CommonSettings.VJMODE & VJMODE_NO_ACTIVATE_REPAINT) && ActiveDocumentWindow)
            InvalidateRect(ActiveDocumentWindow, nullptr, FALSE);
        // Posted, so that the activation is complete before OnPrivateMessage looks at the active
        // window.
        if (wParam) PostMessage(frame, WM_APP_ACTIVATED, 0, 0);
        else HideDictionaryPopup(10000);
        return 0;
    case WM_SETCURSOR:
        SetActivateClickFlag(0);
        break;
    case WM_MOUSEACTIVATE: {
        // OnInitMenu sets the flag. While it is pending, a click activates the window but is
        // itself discarded, so that it does not also act on what lies under the mouse.
        if (IsActivateClickPending()) {
            SetActivateClickFlag(0);
            return MA_ACTIVATEANDEAT;
        }
        const unsigned hit = LOWORD(lParam);
        if (CommonSettings.IgnoreClickNotActive && ActiveDocumentWindow && !IsIconic(ActiveDocumentWindow) &&
            (hit == HTCLIENT || hit == HTHSCROLL || hit == HTVSCROLL) && IsToolListBox(GetFocus()))
            return MA_ACTIVATE;
        break;
    }
    case WM_GETMINMAXINFO:
        OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam));
        return 0;
    case WM_COMMAND: return OnFrameCommand(frame, message, wParam, lParam);
    case WM_SYSCOMMAND: {
        SetActivateClickFlag(0);
        // Windows uses the low four bits of the value internally, so they are masked off before
        // the comparison with the SC_ constants.
        const WPARAM kind = wParam & 0xFFF0;
        if (kind == SC_MOUSEMENU || kind == SC_KEYMENU) break;
        // While a key macro plays, system commands other than those that open a menu are dropped.
        if (KeyMacroPlaying) return 0;
        if (wParam == ID_END_RESIDENT || wParam == ID_END_RESIDENT_ONCE) {
            CloseFrameEndingResident(wParam == ID_END_RESIDENT_ONCE);
            return 0;
        }
        CloseToolBarComboList();
        break;
    }
    case WM_TIMER:
        OnFrameTimer();
        return 0;
    case WM_INITMENU:
        OnInitMenu(frame, HMENU(wParam));
        return 0;
    case WM_MENUSELECT:
        if (CommonSettings.VJMODE2 & VJMODE2_NO_MENU_HELP) break;
        MenuSelectMessage(frame, wParam, lParam);
        return 0;
    case WM_ENTERIDLE:
        // A box waits for the person: the document shows what was left to
        // the end of a macro's run or a replace-all.
        FlushViewUpkeep();
        ShowMousePointer(1);
        if (wParam == MSGF_DIALOGBOX && lParam && HWND(lParam) != IdlePostedDialog) {
            IdlePostedDialog = HWND(lParam);
            PostMessage(HWND(lParam), WM_DIALOG_IDLE, 0, 0);
        }
        return 0;
    case WM_DROPFILES:
        OpenDroppedFiles(HDROP(wParam));
        if (IsIconic(frame)) ShowWindow(frame, SW_RESTORE);
        return 0;
    case WM_COPY:
    case WM_PASTE:
        if (ActiveDocumentWindow) SendMessage(ActiveDocumentWindow, message, 0, 0);
        return 0;
    // The reply tells Windows whether a palette was realised, so the client's answer is handed
    // back unchanged.
    case WM_QUERYNEWPALETTE: return SendMessage(MdiClientWindow, WM_WALLPAPER, WALLPAPER_PALETTE, 0);
    case WM_PALETTECHANGED:
        // A change caused by the frame or the client itself is not passed on; realising the
        // palette in answer to it could go round without end.
        if (HWND(wParam) != frame && HWND(wParam) != MdiClientWindow)
            SendMessage(MdiClientWindow, WM_PALETTECHANGED, wParam, lParam);
        return 0;
    case WM_APP_ACTIVATED:
    case WM_EXTERNAL_COMMAND_EXITED:
    case WM_DESTROY_DIALOG:
    case WM_OPEN_FILE:
    case WM_RUN_MACRO:
    case WM_REMOTE_COMMAND:
    case WM_OPEN_DEFAULT:
    case WM_EXECUTE_COMMAND_STRING: return OnPrivateMessage(frame, message, wParam, lParam);
    default: break;
    }
    // An MDI frame must pass on what it does not handle, since DefFrameProc does part of the work
    // for the child windows, such as their menu and activation.
    return DefFrameProc(frame, MdiClientWindow, message, wParam, lParam);
}

