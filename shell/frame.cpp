// The frame window: creates the MDI client, answers the close and end-of-
// session questions, runs the 300 ms timer and sends command ids from the
// menus to the dispatcher.
#include "shell/frame.h"

#include "display/paint.h"
#include "editing/commands.h"
#include "shell/cmdfiles.h"
#include "shell/cmdline.h"
#include "shell/globals.h"
#include "shell/settingsio.h"
#include "shell/startup.h"
#include "shell/wincmds.h"
#include "textstore/errorlog.h"
#include "textstore/msgbox.h"
#include "textstore/settings.h"
#include "textstore/swapfile.h"
#include "textstore/textpool.h"
#include "win.h"

static const char Version[] = "frame";
static const char FrameClass[] = "VJWclassframe";

int KeepResidentOnExit;

int RegisterFrameClass()
{
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = FrameWndProc;
    wc.hInstance = hInstance;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = HBRUSH(COLOR_APPWORKSPACE + 1);
    wc.lpszClassName = FrameClass;
    if (!RegisterClass(&wc)) {
        LOG_ERROR0();
        return 0;
    }
    return 1;
}

static int CreateMdiClient(HWND frame)
{
    if (!SetTimer(frame, 1, 300, nullptr)) {
        MessageBoxPrintf("初期化", MB_ICONHAND, "タイマを使用できません");
        return 0;
    }
    CLIENTCREATESTRUCT ccs{};
    ccs.hWindowMenu = 0;
    ccs.idFirstChild = 9000;
    MdiClientWindow = CreateWindow("MDICLIENT", nullptr, WS_CHILD | WS_CLIPCHILDREN | WS_VSCROLL | WS_HSCROLL, 0, 0,
                                   0, 0, frame, 0, hInstance, &ccs);
    if (!MdiClientWindow) {
        LOG_ERROR0();
        return 0;
    }
    HDC dc = GetDC(frame);
    CreatePaintObjects(dc);
    ReleaseDC(frame, dc);
    return 1;
}

int CreateFrameWindow()
{
    FrameWindow = CreateWindow(FrameClass, "ＶＪ", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, hInstance, nullptr);
    if (!FrameWindow || !MdiClientWindow) {
        LOG_ERROR0();
        return 0;
    }
    ShowWindow(MdiClientWindow, SW_SHOW);
    const CommonSettingsRecord& s = CommonSettings;
    if (s.FrameWidth > 0 && s.FrameHeight > 0)
        MoveWindow(FrameWindow, s.FrameLeft, s.FrameTop, s.FrameWidth, s.FrameHeight, FALSE);
    return 1;
}

void ShowFrameWindow(int showCommand)
{
    if (ResidentStartOption) {
        if (showCommand == SW_SHOWMAXIMIZED) CommonSettings.FrameMax = 1;
        ShowWindow(FrameWindow, SW_SHOWMINIMIZED);
        CommonSettings.ResidentVJ = 1;
        return;
    }
    ShowWindow(FrameWindow, CommonSettings.RestoreWindow && CommonSettings.FrameMax ? SW_SHOWMAXIMIZED : showCommand);
    OpenCommandLineFiles();
}

void DestroyFrameWindow()
{
    if (FrameWindow && IsWindow(FrameWindow)) DestroyWindow(FrameWindow);
    FrameWindow = 0;
    MdiClientWindow = 0;
}

static void RememberFrameRect(HWND frame)
{
    if (IsIconic(frame) || IsZoomed(frame)) return;
    RECT r;
    GetWindowRect(frame, &r);
    CommonSettings.FrameLeft = int16_t(r.left);
    CommonSettings.FrameTop = int16_t(r.top);
    CommonSettings.FrameWidth = int16_t(r.right - r.left);
    CommonSettings.FrameHeight = int16_t(r.bottom - r.top);
}

static LRESULT OnFrameClose(HWND frame)
{
    if (!QueryCloseAllDocuments()) return 0;
    DestroyAllDocumentWindows();
    if (CommonSettings.ResidentVJ) {
        CloseWindow(frame);
        if (ResidentSaveOption) SaveProfile();
        return 0;
    }
    if (KeepResidentOnExit) CommonSettings.ResidentVJ = 1;
    DestroyWindow(frame);
    return 0;
}

void CloseFrameEndingResident(int keepForNextStart)
{
    if (!FrameWindow) return;
    uint8_t was = CommonSettings.ResidentVJ;
    CommonSettings.ResidentVJ = 0;
    KeepResidentOnExit = keepForNextStart;
    SendMessage(FrameWindow, WM_CLOSE, 0, 0);
    // A refused close leaves the frame up and the editor resident as before.
    if (FrameWindow && IsWindow(FrameWindow)) CommonSettings.ResidentVJ = was;
    KeepResidentOnExit = 0;
}

LRESULT CALLBACK FrameWndProc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        FrameWindow = frame;
        return CreateMdiClient(frame) ? 0 : -1;
    case WM_DESTROY:
        CommonSettings.FrameMax = IsZoomed(frame) ? 1 : 0;
        KillTimer(frame, 1);
        PostQuitMessage(0);
        FrameWindow = 0;
        return 0;
    case WM_MOVE:
        RememberFrameRect(frame);
        return 0;
    case WM_SIZE:
        if (wParam == SIZE_RESTORED) RememberFrameRect(frame);
        if (MdiClientWindow) MoveWindow(MdiClientWindow, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        return 0;
    case WM_CLOSE:
        return OnFrameClose(frame);
    case WM_QUERYENDSESSION:
        if (!IsWindowEnabled(frame)) return 0;
        return QueryCloseAllDocuments();
    case WM_ENDSESSION:
        // Only an end that really goes ahead closes the documents and the
        // swap file; a cancelled one leaves the editor as it was.
        if (wParam) {
            CommonSettings.FrameMax = IsZoomed(frame) ? 1 : 0;
            DestroyAllDocumentWindows();
            SaveProfile();
            CloseSwapFile();
        }
        break;
    case WM_SETCURSOR:
        SetActivateClickFlag(0);
        break;
    case WM_MOUSEACTIVATE:
        if (IsActivateClickPending()) {
            SetActivateClickFlag(0);
            return MA_ACTIVATEANDEAT;
        }
        break;
    case WM_COMMAND: {
        unsigned id = LOWORD(wParam);
        if (IsIconic(frame)) ShowWindow(frame, SW_RESTORE);
        if (id >= 1000 && id <= 7000) {
            SetActivateClickFlag(0);
            ExecuteInput(ActiveDocumentWindow, id, INPUT_COMMAND);
            return 0;
        }
        if (id == 0) return 0;
        break;
    }
    case WM_TIMER:
        return 0;
    case WM_INITMENU:
        ExecuteInput(ActiveDocumentWindow, 0, INPUT_ACTIVATE);
        SetActivateClickFlag(1);
        return 0;
    case WM_DROPFILES:
        OpenDroppedFileList(HDROP(wParam));
        if (IsIconic(frame)) ShowWindow(frame, SW_RESTORE);
        return 0;
    case WM_COPY:
    case WM_PASTE:
        if (ActiveDocumentWindow) SendMessage(ActiveDocumentWindow, message, 0, 0);
        return 0;
    default:
        break;
    }
    return DefFrameProc(frame, MdiClientWindow, message, wParam, lParam);
}

// Stand-ins: these commands are not built yet; each only sets the error flag.
void ModeSetAllWindow(Document*) { CommandErrorFlag = 1; }
void ModeSetFormat(Document*) { CommandErrorFlag = 1; }
