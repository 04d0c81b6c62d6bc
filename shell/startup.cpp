// Start-up and shutdown.  InitApplication builds every subsystem in a fixed
// order (later steps read what earlier ones built); ExitApplication frees
// them in its own fixed order, each free tolerating what was never made.
// The message loop runs the filters, the pre-filter and the key-macro idle
// step between messages.
#include "shell/startup.h"

#include <cstdio>
#include <cstdlib>

#include "common/wstr.h"
#include "display/bars.h"
#include "display/colors.h"
#include "display/font.h"
#include "display/paint.h"
#include "display/syntax.h"
#include "display/widthcache.h"
#include "editing/commands.h"
#include "editing/cursor.h"
#include "editing/delete.h"
#include "editing/ime.h"
#include "editing/keymacro.h"
#include "editing/keys.h"
#include "editing/keyset.h"
#include "editing/mouse.h"
#include "editing/select.h"
#include "macrohost/engine.h"
#include "macrohost/events.h"
#include "macrohost/macrocmds.h"
#include "macrohost/variables.h"
#include "search/abbrev.h"
#include "search/completion.h"
#include "search/dictionary.h"
#include "search/lists/binders.h"
#include "search/lists/listset.h"
#include "search/lists/outline.h"
#include "search/lists/preview.h"
#include "search/searchset.h"
#include "search/services.h"
#include "search/tagjump.h"
#include "shell/cmdline.h"
#include "shell/controls/exedit.h"
#include "shell/controls/exlistbox.h"
#include "shell/controls/statusbar.h"
#include "shell/docwin.h"
#include "shell/frame.h"
#include "shell/services.h"
#include "shell/menus.h"
#include "shell/prefilter.h"
#include "shell/print/formats.h"
#include "shell/print/render.h"
#include "shell/secondstart.h"
#include "shell/settings/hosts.h"
#include "shell/settingsio.h"
#include "shell/tools/extcmds.h"
#include "shell/wincmds.h"
#include "textstore/document.h"
#include "textstore/errorlog.h"
#include "textstore/filepath.h"
#include "textstore/linereader.h"
#include "textstore/modes.h"
#include "textstore/msgbox.h"
#include "textstore/opendlg.h"
#include "textstore/save.h"
#include "textstore/scratch.h"
#include "textstore/settings.h"
#include "textstore/swapfile.h"
#include "textstore/textpool.h"
#include "textstore/trace.h"
#include "textstore/winutil.h"
#include "textstore/wrap.h"
#include "plat/kernel.h"
#include "plat/remote.h"
#include "win.h"

[[maybe_unused]] static const char Version[] = "@(#)startup.cpp version=1";

HINSTANCE hInstance;
int SaveAtExit;
int UseCtl3d;
int MainLoopRunning;
// The exit status of a second start that handed its command line over: 1
// when the running editor refused part of it.
static int SecondStartStatus;
uint32_t LastInputTime;
static int ActivateClickPending;
static HINSTANCE IconLibrary;

HINSTANCE GetIconLibrary() { return IconLibrary; }

static const char InitTitle[] = "初期化";
static const char InitFailed[] = "初期化に失敗しました";
static const char NoMemory[] = "メモリが足りません";

static int FailBox(const char* text, int result)
{
    MessageBoxPrintf(InitTitle, MB_ICONERROR, "%s", text);
    return result;
}

// A failure box and its log entry (the line names the step).
static int FailBoxLogged(const char* text, int step, int result)
{
    FailBox(text, result);
    LogInternalError(Version, unsigned(step), nullptr);
    return result;
}

// With -V every step leaves an entry, its number as the line, before it runs.
static void Progress(int step)
{
    if (VerboseStart) LogInternalError(Version, unsigned(step), "start-up step %d", step);
}

// Window classes belong to the process, not to every instance of the
// program: a second instance (-Q, or one whose running editor could not be
// reached) registers what its own process lacks, as a first one does, and
// only what is there already is not registered again.
static int ClassRegistered(const char* name)
{
    WNDCLASS wc{};
    return GetClassInfo(hInstance, name, &wc) ? 1 : 0;
}

int InitApplication(HINSTANCE previous, int showCommand)
{
    SaveAtExit = 1;
    CharClassRestore();
    UseCtl3d = IsWindows95() ? 0 : 1;
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    ParseCommandLine();
    Progress(4);
    SetupDirectories();
    Progress(5);
    if (DebugMode) AttachDebugMonitor();
    Progress(6);
    SetupProfilePaths();

    Progress(7);
    if (previous) {
        const int handOver = HandOverToRunningInstance(FindRunningFrame());
        if (handOver != HANDOVER_RUN_OWN) {
            SecondStartStatus = handOver == HANDOVER_PART_REFUSED ? 1 : 0;
            return INIT_FAILED;
        }
    }

    Progress(8);
    if (!RegisterDlgStatusBar(hInstance, CS_GLOBALCLASS) || !RegisterExEdit(hInstance, 0) ||
        !RegisterExListBox(hInstance, 0))
        return FailBox(InitFailed, INIT_FAILED);
    Progress(9);
    DebugPrintf("\n--start--\n");
    LoadEditCursors();
    Progress(10);
    if ((!previous || !ClassRegistered("VJWclassframe")) && (!RegisterFrameClass() || !RegisterDocumentClass()))
        return FailBox(InitFailed, INIT_FAILED);
    Progress(11);
    if (!RegisterExStaticClass(previous && ClassRegistered("ExStatic"))) return FailBoxLogged(InitFailed, 11, INIT_FAILED);
    Progress(12);
    if (DebugMode) {
        DebugStackCheck(1);
        DebugHeapCheck(1);
    }
    Progress(13);
    if (!AllocScratchBuffers() || !AllocSmallBuffers()) return FailBoxLogged(NoMemory, 13, INIT_FAILED);
    Progress(14);
    if (!AllocDocumentBuffers() || !AllocReadBuffers()) return FailBoxLogged(NoMemory, 14, INIT_FAILED);
    Progress(15);
    if (!InitKeyTables()) return FailBoxLogged(NoMemory, 15, INIT_FAILED);
    Progress(16);
    SetCursor(LoadCursor(0, IDC_WAIT));
    IconLibrary = LoadLibrary("vjicon.dll");
    if (IconLibrary <= 32) IconLibrary = 0;

    Progress(17);
    if (!LoadProfile() || !LoadKeyFile()) return FailBoxLogged(InitFailed, 17, INIT_SHUTDOWN_ONLY);
    Progress(18);
    if (!LoadModeFile()) return FailBoxLogged(InitFailed, 18, INIT_SHUTDOWN_ONLY);
    Progress(19);
    SetKinsokuChars(nullptr, nullptr);
    ResolveKeyCommands();
    if (ImeOption == 0 || ImeOption == 1) CommonSettings.ATOK10 = uint8_t(ImeOption);
    Progress(20);
    if (!CreateFrameWindow()) return FailBoxLogged(InitFailed, 20, INIT_SHUTDOWN_ONLY);
    Progress(21);
    AllocKeySetBuffers();
    if (DebugMode) UpdateVersion = UpdateTime = 1;
    Progress(22);
    if (!CreateMeasureDC()) return FailBoxLogged(NoMemory, 22, INIT_SHUTDOWN_ONLY);
    Progress(23);
    if (!InitTextPool(CommonSettings.TextBuffer)) return FailBoxLogged(NoMemory, 23, INIT_SHUTDOWN_ONLY);
    Progress(24);
    if (!CreateCutBuffers()) {
        LogInternalError(Version, 24, nullptr);
        return INIT_SHUTDOWN_ONLY;
    }
    Progress(25);
    if (!CreateSwapFile()) {
        LogInternalError(Version, 25, nullptr);
        return INIT_SHUTDOWN_ONLY;
    }
    Progress(26);
    LoadDictionaryLibrary();
    if (UseCtl3d) UseCtl3d = EnableCtl3d(hInstance);
    Ctl3dInUse = UseCtl3d;
    Progress(27);
    BuildTypingKeyTable();
    DragAcceptFiles(FrameWindow, TRUE);
    LoadKeywordFiles();
    Progress(28);
    AutoMacrosDisabled = 1;
    if (MacroFeatureOn) {
        AllocGlobalVariables();
        AutoMacrosDisabled = 0;
        if (!LoadMacroEngine()) MacroFeatureOn = 0;
        else RunAutoInit();
    }
    Progress(29);
    if (MacroSpecOption[0]) RunMacroSpec(MacroSpecOption);
    Progress(30);
    PostToolListRefresh(9);
    Progress(31);
    ShowFrameWindow(showCommand);
    Progress(32);
    AddKeyNamesToMenus();
    Progress(33);
    SetHandleCount(33);
    LoadMdiWallpaper();
    WINNLSEnableIME(0, TRUE);
    MdiScrollBarAtStart = CommonSettings.MdiScrollBar;
    Progress(34);
    SetActivateClickFlag(0);
    if (ActiveDocumentWindow) UpdateWindow(ActiveDocumentWindow);
    LastInputTime = GetTickCount();
    return INIT_RUN;
}

// A modeless dialog takes its own keyboard messages.
static int ModelessDialogTakes(HWND dialog, MSG* msg) { return dialog && IsDialogMessage(dialog, msg); }

static void DispatchLoopMessage(MSG* msg)
{
    if (SettingsDialogFilter(msg)) return;
    if (ModelessDialogTakes(FilePreviewWindow(), msg)) return;
    if (ModelessDialogTakes(AbbrevPaletteWindow(), msg)) return;
    // The edit and combo controls of the tool bar get their keys unfiltered.
    const bool barControl = ToolBarWindow && msg->hwnd && IsChild(ToolBarWindow, msg->hwnd);
    if (!barControl && !PrefilterMessage(msg)) return;
    if (MdiClientWindow && TranslateMDISysAccel(MdiClientWindow, msg)) return;
    TranslateMessage(msg);
    DispatchMessage(msg);
}

// While a key macro plays, its lines run whenever the queue is empty; a
// queued message ends the run so that it is handled first.  The peeks
// between the lines answer other programs meanwhile.
static void KeyMacroIdleStep()
{
    if (!KeyMacroPlaying) return;
    LastInputTime = GetTickCount();
    if (!FrameWindow || !IsWindowEnabled(FrameWindow)) return;
    MSG peek;
    plat::RemotePollInPeeks(true);
    while (!PeekMessage(&peek, 0, 0, 0, PM_NOREMOVE | PM_NOYIELD)) {
        ExecuteInput(ActiveDocumentWindow, 0, INPUT_KEY_MACRO_STEP);
        if (KeyMacroPlaying) continue;
        if ((KeyRepeatVerticalActive() || KeyRepeatHorizontalActive()) && ActiveDocumentWindow) {
            ClearKeyRepeatMode();
            StopKeyRepeat();
            ExecuteInput(ActiveDocumentWindow, 0, INPUT_SELECT_AND_CLAMP);
            ExecuteInput(ActiveDocumentWindow, 0, INPUT_AFTER_CHANGE);
        }
        break;
    }
    plat::RemotePollInPeeks(false);
}

void HandleLoopMessage(MSG* msg)
{
    DispatchLoopMessage(msg);
    KeyMacroIdleStep();
    // After the key macro's lines: what came while it played is done once
    // it has ended.
    TakeWaitingHandOvers();
}

int RunMainLoop()
{
    MainLoopRunning = 1;
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) HandleLoopMessage(&msg);
    MainLoopRunning = 0;
    return int(msg.wParam);
}

void EndMainLoop()
{
    if (CommonSettings.IMEOffExit) {
        Document* active = ActiveDocumentWindow ? DocumentFromWindow(ActiveDocumentWindow) : nullptr;
        SetDocumentImeOpen(active, 0);
    }
    if (MacroFeatureOn) UnloadMacroEngine();
    if (UseCtl3d) DisableCtl3d(hInstance);
    SaveProfile();
}

static void ExitMarker(int group) { DebugPrintf("-%d-", group); }

void ExitApplication()
{
    ShowMousePointer(1);
    UnregisterTaskNotify();
    DestroyFrameWindow();
    ExitMarker(1);

    FreeCutBuffers();
    FreeTextStore();
    CloseSwapFile();
    ExitMarker(2);

    DeleteBarAndListFonts();
    FreeKeywordFiles();
    FreeTagJumpBackStack();
    FreeScratchBuffers();
    FreeSmallBuffers();
    FreeFontSettings();
    FreeKeyMacro();
    FreeExternalCommands();
    ExitMarker(3);

    if (MacroFeatureOn) {
        FreeMacroKeywords();
        FreeMacroData();
    }
    ExitMarker(4);

    FreeModeRecords();
    ProfilePath[0] = 0;
    ModeFilePath[0] = 0;
    SetModeFilePath(nullptr);
    ProgramDirectory[0] = 0;
    WorkDirectory[0] = 0;
    FreeTypingKeyTable();
    FreeUprightCharTable();
    ExitMarker(5);

    FreePrintRenderBuffers();
    FreePrintfBuffer();
    FreeBars();
    if (IconLibrary > 32) FreeLibrary(IconLibrary);
    IconLibrary = 0;
    FreeKeySetBuffers();
    FreeKeyTables();
    DestroyUserMenus();
    CloseIniErrorLog();
    ExitMarker(6);

    FreeReadBuffers();
    FreeOutline();
    DeletePaintObjects();
    FreeKinsokuChars();
    KeyFilePath[0] = 0;
    ExitMarker(7);

    SetCursor(LoadCursor(0, IDC_ARROW));
    FreeEditCursors();
    DeleteMeasureDC();
    UnloadDictionaryLibrary();
    ExitMarker(8);

    FreePopupItems();
    FreeDeletedTextStack();
    FreeSearch();
    FreeListSettings();
    FreeBinders();
    FreeOpenDialogLists();
    FreePrintFormats();
    FreeColorSettings();
    FreeMacroToolBarPositions();
    ExitMarker(9);

    if (DebugMode) {
        DebugHeapCheck(0);
        DebugStackCheck(2);
    }
    // The classes go with the instance, so that a new start in the same
    // process registers them again.
    UnregisterClass("VJWclassframe", hInstance);
    UnregisterClass("VJWclasschild", hInstance);
    UnregisterClass("ExStatic", plat::ProgramInstance());
    UnregisterClass("VJDlgStatusBar", hInstance);
    UnregisterClass("VJExEdit", hInstance);
    UnregisterClass("VJExListBox", hInstance);
    DebugPrintf("\n--end--\n");
}

// A stack overflow ends the program through FatalError with the address
// of the failing code.
static void OnStackOverflow(uintptr_t code)
{
    FatalError(unsigned(code >> 16), unsigned(code & 0xFFFF));
}

void InstallStackCheck()
{
    plat::WatchStackOverflow(OnStackOverflow);
}

int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR, int showCommand)
{
    hInstance = instance;
    InstallStackCheck();
    int result = InitApplication(previous, showCommand);
    if (result == INIT_FAILED) return SecondStartStatus;
    if (result == INIT_RUN) {
        RunMainLoop();
        EndMainLoop();
    }
    ExitApplication();
    return 0;
}

void FatalError(unsigned segment, unsigned offset)
{
    char text[400];
    snprintf(text, sizeof text,
             "%X:%X  : エラー発生　　回復不可能です。　これより死にます。\nDrWatson または WinSpector "
             "を常駐しているときは\n死亡診断書が作成されます。",
             segment, offset);
    SystemMessageBox(0, text, "ＶＪ", MB_SYSTEMMODAL | MB_ICONHAND);
    std::_Exit(255);
}

void ModeDebug(Document*)
{
    DebugMode = !DebugMode;
    SetDebugLevel(DebugMode);
}

void SetActivateClickFlag(int value) { ActivateClickPending = value; }

int IsActivateClickPending() { return CommonSettings.IgnoreClickNotActive ? ActivateClickPending : 0; }
