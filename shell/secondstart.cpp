// Second start and remote control.  A second start hands its files (with
// their lines and columns), -C and -M to the running editor over the
// remote channel of the platform (a socket only this user can reach) and
// ends; other programs send command strings that run a command, a macro or
// a settings page.  Every spec is bounded: a longer one is refused with a
// log line, never cut.
#include "shell/secondstart.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editing/commands.h"
#include "editing/keylist.h"
#include "macrohost/services.h"
#include "plat/remote.h"
#include "shell/cmdfiles.h"
#include "shell/cmdline.h"
#include "shell/messages.h"
#include "shell/services.h"
#include "shell/settings/hosts.h"
#include "shell/startup.h"
#include "textstore/errorlog.h"
#include "textstore/filepath.h"
#include "textstore/history.h"
#include "textstore/opendoc.h"
#include "textstore/scratch.h"
#include "textstore/settings.h"
#include "textstore/trace.h"
#include "textstore/winutil.h"

[[maybe_unused]] static const char Version[] = "@(#)secondstart.cpp version=2";

namespace {

constexpr size_t HAND_OVER_SIZE = plat::REMOTE_TEXT_MAX;

bool FrameEnabled(HWND frame)
{
    if (frame != REMOTE_FRAME) return IsWindowEnabled(frame) != 0;
    int64_t answer = 0;
    return plat::RemoteRequest(plat::REMOTE_IS_ENABLED, 0, nullptr, &answer) && answer != 0;
}

bool SendToFrame(HWND frame, UINT message, const char* text)
{
    if (frame != REMOTE_FRAME) {
        SendMessage(frame, message, 0, LPARAM(text));
        return true;
    }
    int64_t answer = 0;
    return plat::RemoteRequest(plat::REMOTE_SEND, message, text, &answer);
}

bool IsOptionStart(const char* arg) { return arg[0] == '-' || arg[0] == '/'; }

}  // namespace

HWND FindRunningFrame()
{
    if (HWND local = FindWindow("VJWclassframe", nullptr)) return local;
    return plat::RemoteRunning() ? REMOTE_FRAME : HWND(0);
}

int HandOverToRunningInstance(HWND frame)
{
    if (!frame) {
        SaveAtExit = 0;
        return 0;
    }
    char* block = static_cast<char*>(std::malloc(HAND_OVER_SIZE + 1));
    if (!block) {
        SaveAtExit = 0;
        return 0;
    }
    bool handedOver = false;
    int32_t jumpLine = -1;
    const int count = ProgramArgumentCount();
    for (int i = 1; i < count; i++) {
        const char* arg = ProgramArgument(i);
        if (!arg[0]) continue;
        if (arg[0] == ',') {
            DebugPrintf("%s ", arg);
            continue;
        }
        if (IsOptionStart(arg) && IsOptionArgument(arg)) {
            switch (arg[1]) {
            case 'C':
            case 'c':
                if (FrameEnabled(frame)) {
                    if (SendToFrame(frame, WM_OPEN_FILE, nullptr)) handedOver = true;
                } else {
                    DebugPrintf("err2");
                    MessageBeep(0);
                }
                break;
            case 'D':
            case 'd': SetDebugLevel(1); break;
            case 'J':
            case 'j': jumpLine = LineNumberOf(arg + 2); break;
            case 'M':
            case 'm':
                if (arg[2] && std::strlen(arg + 2) <= HAND_OVER_SIZE && FrameEnabled(frame)) {
                    std::strcpy(block, arg + 2);
                    SendToFrame(frame, WM_RUN_MACRO, block);
                } else if (arg[2]) {
                    if (std::strlen(arg + 2) > HAND_OVER_SIZE) LOG_ERROR("%.60s", arg);
                    MessageBeep(0);
                }
                break;
            case 'Q':
            case 'q': std::free(block); return 0;
            default: break;
            }
            continue;
        }
        // A file: its name made a full path, its own line and column, or
        // the line and column arguments after it, or the -J line.
        if (!FrameEnabled(frame)) {
            MessageBeep(0);
            while (i + 1 < count && ProgramArgument(i + 1)[0] == ',') i++;
            continue;
        }
        char name[PATH_SIZE];
        const char* comma = std::strchr(arg, ',');
        const size_t nameLength = comma ? size_t(comma - arg) : std::strlen(arg);
        bool fits = nameLength < sizeof name;
        if (fits) {
            std::memcpy(name, arg, nameLength);
            name[nameLength] = 0;
            // A name that cannot be made a full path goes as given: the
            // running editor reports it.
            char full[PATH_SIZE];
            std::strcpy(full, name);
            if (CanonicalizePath(full) == 0) std::strcpy(name, full);
        }
        std::string spec = fits ? name : "";
        if (comma) spec += comma;
        int taken = 0;
        while (!comma && taken < 2 && i + 1 < count && ProgramArgument(i + 1)[0] == ',') {
            spec += ProgramArgument(++i);
            taken++;
        }
        // Only a file without a line of its own takes the -J line.
        if (!comma && taken == 0 && jumpLine >= 0) spec += "," + std::to_string(jumpLine + 1);
        jumpLine = -1;
        if (!fits || spec.size() > HAND_OVER_SIZE) {
            LOG_ERROR("%.60s", arg);
            MessageBeep(0);
            continue;
        }
        std::strcpy(block, spec.c_str());
        if (SendToFrame(frame, WM_OPEN_FILE, block)) handedOver = true;
    }
    std::free(block);
    if (!handedOver) {
        if (frame == REMOTE_FRAME) {
            plat::RemoteRequest(plat::REMOTE_ACTIVATE, 0, nullptr, nullptr);
            plat::RemoteRequest(plat::REMOTE_POST, WM_OPEN_DEFAULT, nullptr, nullptr);
        } else {
            SetActiveWindow(GetLastActivePopup(frame));
            ShowWindow(frame, SW_RESTORE);
            PostMessage(frame, WM_OPEN_DEFAULT, 0, 0);
        }
    }
    return 1;
}

int StartRemoteControl() { return FrameWindow && plat::RemoteListen(FrameWindow) ? 1 : 0; }

int CancelModalPopups()
{
    if (IsWindowEnabled(FrameWindow)) return 1;
    HWND popup = GetLastActivePopup(FrameWindow);
    if (!popup || popup == FrameWindow) return 0;
    LONG saved = GetWindowLong(popup, DWL_USER);
    SetWindowLong(popup, DWL_USER, 0);
    SendMessage(popup, WM_QUERY_CANCEL, 0, 0);
    LONG agreed = GetWindowLong(popup, DWL_USER);
    SetWindowLong(popup, DWL_USER, saved);
    if (!agreed) return 0;
    PostMessage(popup, WM_COMMAND, IDCANCEL, 0);
    MSG msg;
    for (int n = 0; n < 10000 && PeekMessage(&msg, 0, 0, 0, PM_REMOVE); n++) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(int(msg.wParam));
            break;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return 1;
}

void ExecuteCommandIfEnabled(unsigned id)
{
    if (!IsWindowEnabled(FrameWindow)) {
        BeepUnlessMuted();
        return;
    }
    SetActiveWindow(FrameWindow);
    ExecuteInput(ActiveDocumentWindow ? ActiveDocumentWindow : MdiClientWindow, id, INPUT_COMMAND);
}

void RunMacroIfEnabled(const char* spec)
{
    if (!IsWindowEnabled(FrameWindow)) {
        BeepUnlessMuted();
        return;
    }
    SetActiveWindow(FrameWindow);
    RunMacroSpec(spec);
}

LRESULT OnRemoteCommand(LPARAM command)
{
    const char* text = reinterpret_cast<const char*>(command);
    if (!text || std::strlen(text) > plat::REMOTE_TEXT_MAX) return 0;
    ReplyMessage(0);
    if (std::strncmp(text, "IDD_", 4) == 0 && IsSettingsDialogOpen()) {
        char* copy = static_cast<char*>(std::malloc(std::strlen(text) + 1));
        if (!copy) return 0;
        std::strcpy(copy, text);
        SetActiveWindow(GetLastActivePopup(FrameWindow));
        OpenSettingsPageByName(copy);
        std::free(copy);
        return 0;
    }
    if (!CancelModalPopups()) {
        BeepUnlessMuted();
        return 0;
    }
    char* copy = static_cast<char*>(std::malloc(std::strlen(text) + 1));
    if (!copy) return 0;
    std::strcpy(copy, text);
    // The empty ones let cancelled popups unwind before the command runs.
    PostMessage(FrameWindow, WM_EXECUTE_COMMAND_STRING, 0, 0);
    PostMessage(FrameWindow, WM_EXECUTE_COMMAND_STRING, 0, 0);
    PostMessage(FrameWindow, WM_EXECUTE_COMMAND_STRING, 0, LPARAM(copy));
    return 0;
}

static bool StartsNoCase(const char* text, const char* prefix)
{
    for (; *prefix; text++, prefix++) {
        char a = *text >= 'a' && *text <= 'z' ? char(*text - 32) : *text;
        if (a != *prefix) return false;
    }
    return true;
}

void OnExecuteCommandString(LPARAM command)
{
    char* text = reinterpret_cast<char*>(command);
    if (!text) return;
    if (IsWindowEnabled(FrameWindow)) {
        if (std::strncmp(text, "IDM_", 4) == 0) {
            if (uint16_t id = CommandIdFromName(text + 4)) ExecuteCommandIfEnabled(id);
        } else if (std::strncmp(text, "IDD_", 4) == 0) {
            SetActiveWindow(GetLastActivePopup(FrameWindow));
            OpenSettingsPageByName(text);
        } else if (text[0] == '$') {
            RunMacroIfEnabled(text + 1);
        } else if (text[0] == '#') {
            SetActiveWindow(FrameWindow);
            const char* name = text + 1;
            if (StartsNoCase(name, "IDD_MODEALL")) name = "ModeSetAllWindow";
            else if (StartsNoCase(name, "IDD_MODE")) name = "ModeSetFormat";
            ShowFunctionListFor(name);
        } else if (uint16_t id = CommandIdFromName(text)) {
            ExecuteCommandIfEnabled(id);
        }
    }
    std::free(text);
}

void OnOpenDefault()
{
    if (!MainLoopRunning || CountDocumentWindows() != 0) return;
    if (CommonSettings.LoadLastFile == 0) OpenLastEditedFile(false);
    else if (CommonSettings.LoadLastFile == 1) OpenDocument(UNTITLED_PATH, OPEN_AS_SJIS, 0);
}
