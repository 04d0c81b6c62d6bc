// The message pre-filter.  A key becomes either a command key (kind 0) or,
// through TranslateMessage, a character (kind 1); a Shift-JIS lead byte
// waits in PendingLeadByte for its trail byte, whatever window that comes for.
// The arrow keys get a repeat of their own here (HighMoveV, HighMoveH),
// independent of the keyboard's typematic rate, and a right click on the
// frame, the bars or the resident list opens a context menu.
#include "shell/prefilter.h"

#include <cstdio>
#include <cstdlib>

#include "common/wstr.h"
#include "display/helpline.h"
#include "display/services.h"
#include "editing/commands.h"
#include "editing/cursor.h"
#include "editing/ime.h"
#include "editing/keymacro.h"
#include "editing/keys.h"
#include "editing/menustate.h"
#include "editing/mouse.h"
#include "search/dictionary.h"
#include "search/lists/toollist.h"
#include "shell/cmdline.h"
#include "shell/services.h"
#include "shell/menus.h"
#include "shell/startup.h"
#include "textstore/errorlog.h"
#include "textstore/settings.h"
#include "textstore/trace.h"
#include "win.h"

[[maybe_unused]] static const char Version[] = "@(#)prefilter.cpp version=1";

static uint8_t* TypingKeyTable;
static uint16_t PendingLeadByte;
static uint32_t RepeatStartTime;

// A wait between two repeat steps gives up its interval after this many
// wake-ups without the clock reaching it, and the step fires anyway.
static constexpr long REPEAT_POLL_LIMIT = 1000000;

void BuildTypingKeyTable()
{
    FreeTypingKeyTable();
    TypingKeyTable = static_cast<uint8_t*>(std::calloc(256, 1));
    if (!TypingKeyTable) return;
    for (int c = 32; c <= 126; c++) {
        unsigned scan = unsigned(VkKeyScan(char(c))) & 0xFF;
        if (scan != 0xFF && scan >= 0x20) TypingKeyTable[scan] = 1;
    }
    for (int k = 0x60; k <= 0x6F; k++) TypingKeyTable[k] = 1;
    if (!VerboseStart) return;
    char line[16 * 4 + 1];
    int used = 0, count = 0;
    for (int k = 32; k <= 126; k++) {
        used += std::snprintf(line + used, sizeof line - size_t(used), "%x ", TypingKeyTable[k]);
        if (++count == 16 || k == 126) {
            LOG_ERROR("%s", line);
            used = count = 0;
        }
    }
}

void FreeTypingKeyTable()
{
    std::free(TypingKeyTable);
    TypingKeyTable = nullptr;
}

void ResetCursorKeyRepeat() { RepeatStartTime = 0; }

static bool KeyDown(int key) { return (GetKeyState(key) & 0x8000) != 0; }
static bool KeyHeld(unsigned key) { return (GetAsyncKeyState(int(key)) & 0x8000) != 0; }

static bool IsLetterOrDigit(unsigned key)
{
    return key < 0x80 && ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'));
}

static bool AcceleratedRepeatActive() { return KeyRepeatVerticalActive() || KeyRepeatHorizontalActive(); }

// Empties the queue between repeat steps: keys queued meanwhile are
// dropped, mouse messages handled, a request to place the IME window
// remembered; the first other message is handled and ends the draining.
// Answers whether a request to place the IME window was dropped.
static bool DrainRepeatQueue(bool trace)
{
    bool placeIme = false;
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
        if (trace) DebugPrintf("%x ", msg.message);
        if (msg.message >= WM_KEYFIRST && msg.message <= 0x108) continue;
        if (msg.message >= 0x200 && msg.message <= 0x209) {
            DispatchMessage(&msg);
            continue;
        }
        if (msg.message == WM_PLACE_IME_WINDOW) {
            placeIme = true;
            continue;
        }
        if (msg.message == WM_QUIT) PostQuitMessage(int(msg.wParam));  // the main loop must still see it
        else DispatchMessage(&msg);
        break;
    }
    return placeIme;
}

// Waits until the clock reaches due, asleep in the message wait; what
// arrives meanwhile is drained as between two steps, so that a pending
// message does not keep the wait from sleeping.  False when the key is let
// go meanwhile.
static bool WaitForRepeatStep(unsigned key, uint32_t due, bool* placeIme)
{
    for (long polls = 0; polls < REPEAT_POLL_LIMIT; polls++) {
        if (!KeyHeld(key)) return false;
        int32_t left = int32_t(due - timeGetTime());
        if (left <= 0) return true;
        MSG msg;
        if (PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE)) {
            if (DrainRepeatQueue(false)) *placeIme = true;
            continue;
        }
        UINT timer = SetTimer(0, 0, UINT(left), nullptr);
        WaitMessage();
        if (timer) KillTimer(0, timer);
    }
    return true;
}

void CursorKeyAutoRepeat(HWND window, unsigned key, int* result)
{
    if (!CommonSettings.HighMoveV && !CommonSettings.HighMoveH) return;
    ExecuteInput(window, 0, INPUT_SELECT);
    bool tate = CurrentDocument && CurrentDocument->TateYoko;
    bool upDown = key == VK_UP || key == VK_DOWN;
    bool leftRight = key == VK_LEFT || key == VK_RIGHT;
    // A move between lines is vertical: Up and Down, in vertical writing
    // Left and Right.
    bool betweenLines = tate ? leftRight : upDown;
    bool alongLine = tate ? upDown : leftRight;
    uint32_t delay, repeat;
    if (CommonSettings.HighMoveV && betweenLines) {
        delay = CommonSettings.HighMoveVStart;
        repeat = CommonSettings.HighMoveVRepeat;
    } else if (CommonSettings.HighMoveH && alongLine) {
        delay = CommonSettings.HighMoveHStart;
        repeat = CommonSettings.HighMoveHRepeat;
    } else {
        RepeatStartTime = 0;
        return;
    }
    uint32_t now = timeGetTime();
    if (!RepeatStartTime) {
        RepeatStartTime = now ? now : 1;  // 0 means no repeat armed
        return;
    }
    // A key-down that the keyboard repeats before the delay was executed
    // once by the caller, like any key-down.
    if (int32_t(now - (RepeatStartTime + delay)) < 0) return;

    uint16_t scrollTime = CommonSettings.HighScrollTime;
    bool placeIme = false;
    while (KeyHeld(key) && IsWindow(window)) {
        if (!AcceleratedRepeatActive() && !WaitForRepeatStep(key, RepeatStartTime + delay, &placeIme)) break;
        ClearKeyRepeatMode();
        LastInputTime = GetTickCount();
        *result = ExecuteInput(window, key, INPUT_KEY);
        StopKeyRepeat();
        delay = repeat;
        RepeatStartTime = timeGetTime();
        if (DrainRepeatQueue(false)) placeIme = true;
    }
    CommonSettings.HighScrollTime = scrollTime;
    SetKeyRepeatStartTime();
    RepeatStartTime = 0;
    if (DrainRepeatQueue(true)) placeIme = true;
    ClearKeyRepeatMode();
    if (placeIme && ActiveDocumentWindow) PostMessage(ActiveDocumentWindow, WM_PLACE_IME_WINDOW, 0, 0);
}

int PrefilterKeyDown(HWND window, unsigned key)
{
    if (key >= 0x10 && key <= 0x13) {
        RefreshBarButtons();
        return 0;
    }
    if (key == 0x14 || key == 0x15) {
        UpdateKeyIndicators();
        return 0;
    }
    HideDictionaryPopup(10000);
    if (MouseDragKey(key) == 1) return 1;
    SetStatusMessageF(nullptr);
    // Dialog controls, the bars and the resident list handle their own keys.
    if (window != MdiClientWindow && window != FrameWindow && window != ActiveDocumentWindow) return 0;
    if (key == VK_RETURN && ActiveDocumentWindow && IsIconic(ActiveDocumentWindow)) {
        SendMessage(MdiClientWindow, WM_MDIRESTORE, WPARAM(ActiveDocumentWindow), 0);
        return 1;
    }
    if (KeyMacroPlaying) {
        if (key == VK_ESCAPE) {
            KeyMacroPlaying = 0;
            SetAndShowStatusMessage("キーマクロを中止しました");
        }
        return 1;
    }
    if (CommonSettings.MouseShowTime) HideMousePointer();
    bool ctrl = KeyDown(VK_CONTROL), alt = KeyDown(VK_MENU);
    // With only the frame focused no document window makes a WM_CHAR of a
    // letter: it goes to the dispatcher as a character here.
    if (window != ActiveDocumentWindow && IsLetterOrDigit(key)) {
        unsigned code = ctrl && key >= 'A' ? key - 0x40 : key;
        return ExecuteInput(window, code, INPUT_CHAR);
    }
    if (key < 0x100 && TypingKeyTable && TypingKeyTable[key] &&
        !(key >= 0x60 && key <= 0x6F && !IsKeyPrefixPending())) {
        if (!ctrl && !alt) return 0;  // TranslateMessage makes the WM_CHAR
        // With Shift the key types another character ('@' of Shift+2 on a
        // US board, '_'): a binding of that character comes first, as the
        // menus name the key by it.
        if (KeyDown(VK_SHIFT)) {
            unsigned shifted = ShiftedCharacterOfKey(key);
            uint16_t modifiers = uint16_t((ctrl ? KEY_CTRL : 0) | (alt ? KEY_ALT : 0));
            if (shifted && IsCharacterBound(uint8_t(shifted), modifiers)) return ExecuteInput(window, shifted, INPUT_CHAR);
        }
        if (IsLetterOrDigit(key)) return ExecuteInput(window, key, INPUT_CHAR);
        unsigned c = MapVirtualKey(key, 2) & 0xFF;
        if ((unsigned(VkKeyScan(char(c))) & 0xFF) == key) return ExecuteInput(window, c, INPUT_CHAR);
        return 0;
    }
    int r = ExecuteInput(window, key, INPUT_KEY);
    if (r) CursorKeyAutoRepeat(window, key, &r);
    return r;
}

int PrefilterChar(HWND window, unsigned character)
{
    SetStatusMessageF(nullptr);
    if (KeyMacroPlaying) return 1;
    if (IsMouseDragging()) return 0;
    if (AppendImeChar(character) == 1) return 1;
    if (PendingLeadByte) {
        character = PendingLeadByte * 256u + (character & 0xFF);
        PendingLeadByte = 0;
        if (window == ActiveDocumentWindow) ExecuteInput(ActiveDocumentWindow, character, INPUT_CHAR);
        return 1;
    }
    if (character > 0xFF) {
        if (IsLeadByte(uint8_t(character >> 8)) && IsTrailByte(uint8_t(character)) && window == ActiveDocumentWindow)
            ExecuteInput(ActiveDocumentWindow, character, INPUT_CHAR);
        return 1;
    }
    if (DoubleByteMode() && IsLeadByte(uint8_t(character))) {
        PendingLeadByte = uint16_t(character);
        return 1;
    }
    if (window == MdiClientWindow || window == FrameWindow) return ExecuteInput(MdiClientWindow, character, INPUT_CHAR);
    if (window == ActiveDocumentWindow) return ExecuteInput(ActiveDocumentWindow, character, INPUT_CHAR);
    return 0;
}

// A right button press on the frame, the MDI client, a document window,
// a bar or the resident list opens a context menu: 0 when one was shown.
static int PrefilterRightButton(const MSG* msg)
{
    HWND window = msg->hwnd;
    HWND parent = GetParent(window);
    bool ours = window == FrameWindow || (MdiClientWindow && window == MdiClientWindow);
    bool child = parent && ((MdiClientWindow && parent == MdiClientWindow) || parent == FrameWindow ||
                            (ResidentListWindow && parent == ResidentListWindow));
    if (!window || (!ours && !child)) return 1;
    // During a drag the right button belongs to the drag (move/copy, cancel).
    if (IsMouseDragging()) return 1;
    LastInputTime = GetTickCount();
    if (IsToolListBox(window)) {
        ToolListContextMenu(msg->wParam, msg->lParam);
        return 0;
    }
    if (MdiClientWindow && parent == MdiClientWindow) SetFocus(window);
    return ShowContextMenu(window, msg->wParam, msg->lParam, 0) ? 0 : 1;
}

int PrefilterMessage(MSG* msg)
{
    ClearKeyRepeatMode();
    unsigned key = unsigned(msg->wParam);
    switch (msg->message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        LastInputTime = GetTickCount();
        int count = int(LOWORD(msg->lParam));
        if (count != 1) DebugPrintf("{%d}", count);
        int r = PrefilterKeyDown(msg->hwnd, key);
        StopKeyRepeat();
        if (r == 1 || (CommonSettings.IgnoreMenuKey && key == VK_MENU)) return 0;
        return 1;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP:
        if (key >= 0x10 && key <= 0x13) RefreshBarButtons();
        else if (key == 0x14 || key == 0x15) UpdateKeyIndicators();
        ResetCursorKeyRepeat();
        if (AcceleratedRepeatActive()) {
            ClearKeyRepeatMode();
            StopKeyRepeat();
            // The accelerated move skipped the view upkeep: catch up now.
            ExecuteInput(ActiveDocumentWindow, 0, INPUT_SELECT_AND_CLAMP);
            ExecuteInput(ActiveDocumentWindow, 0, INPUT_AFTER_CHANGE);
        } else {
            ClearKeyRepeatMode();
            StopKeyRepeat();
        }
        return CommonSettings.IgnoreMenuKey && key == VK_MENU ? 0 : 1;
    case WM_CHAR: {
        int r = PrefilterChar(msg->hwnd, key);
        StopKeyRepeat();
        return r == 1 ? 0 : 1;
    }
    case WM_MOUSEMOVE:
        ShowMousePointer(0);
        return 1;
    case WM_LBUTTONDOWN:
        ShowMousePointer(1);
        LastInputTime = GetTickCount();
        return 1;
    case WM_RBUTTONDOWN:
        return PrefilterRightButton(msg);
    default:
        return 1;
    }
}
