// Start-up and shutdown.  InitApplication builds every subsystem in a fixed
// order (later steps read what earlier ones built); ExitApplication frees
// them in its own fixed order, each free tolerating what was never made.
// The message loop runs the filters, the pre-filter and the key-macro idle
// step between messages.
#include "shell/startup.h"

#include <cstdio>
#include <cstdlib>

#include "display/paint.h"
#include "editing/commands.h"
#include "editing/keys.h"
#include "shell/cmdline.h"
#include "shell/docwin.h"
#include "shell/frame.h"
#include "shell/globals.h"
#include "shell/prefilter.h"
#include "shell/settingsio.h"
#include "textstore/document.h"
#include "textstore/errorlog.h"
#include "textstore/linereader.h"
#include "textstore/modes.h"
#include "textstore/msgbox.h"
#include "textstore/scratch.h"
#include "textstore/settings.h"
#include "textstore/swapfile.h"
#include "textstore/textpool.h"
#include "textstore/trace.h"
#include "textstore/wrap.h"
#include "plat/kernel.h"
#include "win.h"

static const char Version[] = "startup";

HINSTANCE hInstance;
int SaveAtExit;
int UseCtl3d;
int MainLoopRunning;
uint32_t LastInputTime;
static int ActivateClickPending;

static const char InitTitle[] = "初期化";

static int FailBox(const char* text, unsigned line, int result)
{
    MessageBoxPrintf(InitTitle, MB_ICONHAND, "%s", text);
    LogInternalError(Version, line, nullptr);
    return result;
}

static void Progress(int step)
{
    if (VerboseStart) LogInternalError(Version, unsigned(step), "start-up step %d", step);
}

int InitApplication(HINSTANCE previous, int showCommand)
{
    Progress(1);
    SaveAtExit = 1;
    UseCtl3d = 0;  // no CTL3D on this system
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    Progress(3);
    ParseCommandLine();
    SetupDirectories();
    SetupProfilePaths();
    // A second start hands its files over to the running editor, which is
    // not built yet: every start runs as an instance of its own.
    (void)previous;
    Progress(10);
    if (!previous && (!RegisterFrameClass() || !RegisterDocumentClass()))
        return FailBox("初期化に失敗しました", __LINE__, INIT_FAILED);
    Progress(11);
    if (!RegisterExStaticClass(previous != 0)) return FailBox("初期化に失敗しました", __LINE__, INIT_FAILED);
    Progress(13);
    if (!AllocScratchBuffers() || !AllocSmallBuffers())
        return FailBox("メモリが足りません", __LINE__, INIT_FAILED);
    if (!AllocDocumentBuffers() || !AllocReadBuffers())
        return FailBox("メモリが足りません", __LINE__, INIT_FAILED);
    Progress(15);
    if (!InitKeyTables()) return FailBox("メモリが足りません", __LINE__, INIT_FAILED);
    SetCursor(LoadCursor(0, IDC_WAIT));
    Progress(17);
    if (!LoadProfile() || !LoadKeyFile()) return FailBox("初期化に失敗しました", __LINE__, INIT_SHUTDOWN_ONLY);
    Progress(18);
    if (!LoadModeFile()) return FailBox("初期化に失敗しました", __LINE__, INIT_SHUTDOWN_ONLY);
    Progress(19);
    SetKinsokuChars(nullptr, nullptr);
    ResolveKeyCommands();
    if (ImeOption == 0 || ImeOption == 1) CommonSettings.ATOK10 = uint8_t(ImeOption);
    Progress(20);
    if (!CreateFrameWindow()) return FailBox("初期化に失敗しました", __LINE__, INIT_SHUTDOWN_ONLY);
    Progress(23);
    if (!InitTextPool(CommonSettings.TextBuffer)) return FailBox("メモリが足りません", __LINE__, INIT_SHUTDOWN_ONLY);
    Progress(25);
    if (!CreateSwapFile()) {
        LOG_ERROR0();
        return INIT_SHUTDOWN_ONLY;
    }
    Progress(27);
    BuildTypingKeyTable();
    DragAcceptFiles(FrameWindow, TRUE);
    Progress(31);
    ShowFrameWindow(showCommand);
    Progress(34);
    SetActivateClickFlag(0);
    if (ActiveDocumentWindow) UpdateWindow(ActiveDocumentWindow);
    LastInputTime = GetTickCount();
    return INIT_RUN;
}

// Stand-in for the key-macro player: no key macro plays yet, so the idle
// step has nothing to run.
static int KeyMacroPlaying() { return 0; }

void HandleLoopMessage(MSG* msg)
{
    int consumed = 0;
    if (!PrefilterMessage(msg)) consumed = 1;
    if (!consumed && !(MdiClientWindow && TranslateMDISysAccel(MdiClientWindow, msg))) {
        TranslateMessage(msg);
        DispatchMessage(msg);
    }
    if (KeyMacroPlaying()) LastInputTime = GetTickCount();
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
    SaveProfile();
}

void ExitApplication()
{
    DestroyFrameWindow();
    FreeTextStore();
    CloseSwapFile();
    FreeScratchBuffers();
    FreeSmallBuffers();
    FreeKeyTables();
    FreeReadBuffers();
    FreeKinsokuChars();
    DeletePaintObjects();
    FreeDocumentBuffers();
    SetCursor(LoadCursor(0, IDC_ARROW));
    // The classes go with the instance, so that a new start in the same
    // process registers them again.
    UnregisterClass("VJWclassframe", hInstance);
    UnregisterClass("VJWclasschild", hInstance);
    UnregisterClass("ExStatic", plat::ProgramInstance());
    FreeTypingKeyTable();
    if (DebugMode) OutputDebugString("\n--end--\n");
}

int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR, int showCommand)
{
    hInstance = instance;
    int result = InitApplication(previous, showCommand);
    if (result == INIT_FAILED) return 0;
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
