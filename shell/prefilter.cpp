// The message pre-filter.  A key becomes either a command key (kind 0) or,
// through TranslateMessage, a character (kind 1); a Shift-JIS lead byte
// waits in PendingLeadByte for its trail byte, whatever window that comes for.
#include "shell/prefilter.h"

#include <cstdlib>

#include "common/wstr.h"
#include "editing/commands.h"
#include "shell/globals.h"
#include "shell/startup.h"
#include "textstore/settings.h"
#include "win.h"

static uint8_t* TypingKeyTable;
static uint16_t PendingLeadByte;
static uint32_t RepeatStartTime;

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
}

void FreeTypingKeyTable()
{
    std::free(TypingKeyTable);
    TypingKeyTable = nullptr;
}

void ResetCursorKeyRepeat() { RepeatStartTime = 0; }

static bool KeyDown(int key) { return (GetKeyState(key) & 0x8000) != 0; }

int PrefilterKeyDown(HWND window, unsigned key)
{
    if (key >= 0x10 && key <= 0x15) return 0;
    if (window != MdiClientWindow && window != FrameWindow && window != ActiveDocumentWindow) return 0;
    if (key == VK_RETURN && ActiveDocumentWindow && IsIconic(ActiveDocumentWindow)) {
        SendMessage(MdiClientWindow, WM_MDIRESTORE, WPARAM(ActiveDocumentWindow), 0);
        return 1;
    }
    bool ctrl = KeyDown(VK_CONTROL), alt = KeyDown(VK_MENU);
    if (window != ActiveDocumentWindow && key < 0x80 &&
        ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))) {
        unsigned code = ctrl && key >= 'A' ? key - 0x40 : key;
        return ExecuteInput(window, code, INPUT_CHAR) ? 1 : 0;
    }
    if (key < 0x100 && TypingKeyTable && TypingKeyTable[key] &&
        !(key >= 0x60 && key <= 0x6F && !IsKeyPrefixPending())) {
        if (!ctrl && !alt) return 0;
        if (key < 0x80 && ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')))
            return ExecuteInput(window, key, INPUT_CHAR) ? 1 : 0;
        unsigned c = MapVirtualKey(key, 2) & 0xFF;
        if ((unsigned(VkKeyScan(char(c))) & 0xFF) == key) return ExecuteInput(window, c, INPUT_CHAR) ? 1 : 0;
        return 0;
    }
    return ExecuteInput(window, key, INPUT_KEY) ? 1 : 0;
}

int PrefilterChar(HWND window, unsigned character)
{
    if (PendingLeadByte) {
        character = PendingLeadByte * 256u + (character & 0xFF);
        PendingLeadByte = 0;
        if (window == ActiveDocumentWindow) ExecuteInput(ActiveDocumentWindow, character, INPUT_CHAR);
        return 1;
    }
    if (character > 0xFF) {
        if (IsLeadByte(uint8_t(character >> 8)) && window == ActiveDocumentWindow)
            ExecuteInput(ActiveDocumentWindow, character, INPUT_CHAR);
        return 1;
    }
    if (DoubleByteMode() && IsLeadByte(uint8_t(character))) {
        PendingLeadByte = uint16_t(character);
        return 1;
    }
    if (window == MdiClientWindow || window == FrameWindow) return ExecuteInput(MdiClientWindow, character, INPUT_CHAR) ? 1 : 0;
    if (window == ActiveDocumentWindow) return ExecuteInput(ActiveDocumentWindow, character, INPUT_CHAR) ? 1 : 0;
    return 0;
}

int PrefilterMessage(MSG* msg)
{
    switch (msg->message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        LastInputTime = GetTickCount();
        int r = PrefilterKeyDown(msg->hwnd, unsigned(msg->wParam));
        if (r == 1 || (CommonSettings.IgnoreMenuKey && msg->wParam == VK_MENU)) return 0;
        return 1;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP:
        ResetCursorKeyRepeat();
        return CommonSettings.IgnoreMenuKey && msg->wParam == VK_MENU ? 0 : 1;
    case WM_CHAR:
        return PrefilterChar(msg->hwnd, unsigned(msg->wParam)) == 1 ? 0 : 1;
    case WM_LBUTTONDOWN:
        LastInputTime = GetTickCount();
        return 1;
    default:
        return 1;
    }
}
