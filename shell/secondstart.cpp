// Second start and remote control.  A second start hands its files (with
// their lines and columns), -C and -M to the running editor over the
// remote channel of the platform (a socket only this user can reach) and
// ends, its exit status and standard error saying what was refused; a busy
// running editor (a box up, a macro running) keeps what it is handed until
// it is free.  Other programs send command strings that run a command, a
// macro or a settings page.  Every spec is bounded: a longer one is refused
// with a log line, never cut.
#include "shell/secondstart.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "editing/commands.h"
#include "editing/keylist.h"
#include "editing/keymacro.h"
#include "macrohost/services.h"
#include "plat/remote.h"
#include "plat/unicode.h"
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

// The running frame's answer to a hand-over; HANDOVER_REFUSED also when
// it could not be reached.
LRESULT SendToFrame(HWND frame, UINT message, const char* text)
{
    if (frame != REMOTE_FRAME) return SendMessage(frame, message, 0, LPARAM(text));
    int64_t answer = 0;
    return plat::RemoteRequest(plat::REMOTE_SEND, message, text, &answer) ? LRESULT(answer) : HANDOVER_REFUSED;
}

// A line on standard error for what the running editor did not take.
void SayRefused(const char* what, const char* why)
{
    std::string shown;
    if (!plat::SjisToUtf8(what, &shown)) shown = what;
    std::fprintf(stderr, "vjw: %s: %s\n", shown.c_str(), why);
}

constexpr const char REFUSED[] = "the running editor did not take it";

bool IsOptionStart(const char* arg) { return arg[0] == '-' || arg[0] == '/'; }

// What second starts handed over while the editor was busy (a box up, a
// macro running), in the order they came; taken once it is free.
struct WaitingHandOver {
    UINT Message;
    char* Text;  // the file (name, line, column) or the command string; null for none
};
constexpr int WAITING_HANDOVERS = 64;
WaitingHandOver Waiting[WAITING_HANDOVERS];
int WaitingCount;

bool EditorBusy() { return !FrameWindow || !IsWindowEnabled(FrameWindow) || MacroRunning || KeyMacroPlaying; }

// Keeps a hand-over for later; the text is the table's own from then on.
bool KeepHandOver(UINT message, char* text)
{
    if (WaitingCount == WAITING_HANDOVERS) {
        LOG_ERROR("%.60s", text ? text : "");
        std::free(text);
        return false;
    }
    Waiting[WaitingCount++] = WaitingHandOver{message, text};
    return true;
}

char* CopyOf(const char* text)
{
    if (!text) return nullptr;
    char* copy = static_cast<char*>(std::malloc(std::strlen(text) + 1));
    if (copy) std::strcpy(copy, text);
    return copy;
}

void TakeHandOver(UINT message, const char* text)
{
    switch (message) {
    case WM_OPEN_FILE:
        if (IsIconic(FrameWindow)) ShowWindow(FrameWindow, SW_RESTORE);
        if (!text) NewDocumentFromClipboard();
        else OpenFileSpec(FrameWindow, text);
        break;
    case WM_RUN_MACRO:
        if (text) RunMacroSpec(text);
        break;
    case WM_OPEN_DEFAULT: OnOpenDefault(); break;
    default: break;
    }
}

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
        return HANDOVER_RUN_OWN;
    }
    char* block = static_cast<char*>(std::malloc(HAND_OVER_SIZE + 1));
    if (!block) {
        SaveAtExit = 0;
        return HANDOVER_RUN_OWN;
    }
    bool handedOver = false;
    int refused = 0;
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
                if (SendToFrame(frame, WM_OPEN_FILE, nullptr) != HANDOVER_REFUSED) {
                    handedOver = true;
                } else {
                    DebugPrintf("err2");
                    SayRefused(arg, REFUSED);
                    refused++;
                }
                break;
            case 'D':
            case 'd': SetDebugLevel(1); break;
            case 'J':
            case 'j': jumpLine = LineNumberOf(arg + 2); break;
            case 'M':
            case 'm':
                if (!arg[2]) break;
                if (std::strlen(arg + 2) > HAND_OVER_SIZE) {
                    LOG_ERROR("%.60s", arg);
                    SayRefused(arg, "too long to hand over");
                    refused++;
                    break;
                }
                std::strcpy(block, arg + 2);
                if (SendToFrame(frame, WM_RUN_MACRO, block) == HANDOVER_REFUSED) {
                    SayRefused(arg, REFUSED);
                    refused++;
                }
                break;
            case 'Q':
            case 'q': std::free(block); return HANDOVER_RUN_OWN;
            default: break;
            }
            continue;
        }
        // A file: its name made a full path, its own line and column, or
        // the line and column arguments after it, or the -J line.  A busy
        // editor keeps it until it is free.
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
            SayRefused(arg, "too long to hand over");
            refused++;
            continue;
        }
        std::strcpy(block, spec.c_str());
        if (SendToFrame(frame, WM_OPEN_FILE, block) != HANDOVER_REFUSED) {
            handedOver = true;
        } else {
            SayRefused(arg, REFUSED);
            refused++;
        }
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
    return refused ? HANDOVER_PART_REFUSED : HANDOVER_ALL_TAKEN;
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

LRESULT OnHandOver(UINT message, LPARAM lParam)
{
    const char* text = reinterpret_cast<const char*>(lParam);
    // A busy editor keeps it, and so does one that still has older ones
    // waiting: they are taken in the order they came.
    if (!EditorBusy() && WaitingCount == 0) {
        TakeHandOver(message, text);
        return HANDOVER_TAKEN;
    }
    char* copy = CopyOf(text);
    if (text && !copy) return HANDOVER_REFUSED;
    return KeepHandOver(message, copy) ? HANDOVER_KEPT : HANDOVER_REFUSED;
}

void TakeWaitingHandOvers()
{
    while (WaitingCount > 0 && !EditorBusy()) {
        const WaitingHandOver next = Waiting[0];
        WaitingCount--;
        std::memmove(&Waiting[0], &Waiting[1], size_t(WaitingCount) * sizeof Waiting[0]);
        if (next.Message == WM_EXECUTE_COMMAND_STRING) {
            OnExecuteCommandString(LPARAM(next.Text));
            continue;
        }
        TakeHandOver(next.Message, next.Text);
        std::free(next.Text);
    }
}

void OnExecuteCommandString(LPARAM command)
{
    char* text = reinterpret_cast<char*>(command);
    if (!text) return;
    // A macro that runs takes no command of another program until it ends.
    if (MacroRunning) {
        KeepHandOver(WM_EXECUTE_COMMAND_STRING, text);
        return;
    }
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
