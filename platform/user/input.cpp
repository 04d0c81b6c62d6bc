// Input: the events a backend (or a journal playback hook) hands in become
// keyboard and mouse messages when the queue reaches them, so that they go
// to whatever window has the focus or the mouse at that moment.  Also the
// key state, TranslateMessage with the keyboard layout (a Japanese 106-key
// board), key names, focus and activation, capture and the cursor.
#include "user/wm.h"

#include <algorithm>
#include <cstring>
#include <deque>

#include "backend/backend.h"
#include "gdi/surface.h"
#include "user/resources.h"

namespace plat::wm {
// PlayJournal passes an EVENTMSG through lParam for the hook to fill and treats called == false as
// "no event", so called has to be set on each return.
LRESULT CallHooks(int type, int code, WPARAM wParam, LPARAM lParam, bool* called);
bool HasHook(int type);
void MdiChildClicked(HWND hwnd);
HWND WindowAtForMouse(POINT point);
void DropEvent(const InputEvent& e);
}  // namespace plat::wm

namespace plat::wm {
namespace {

// The position in this array is the bit number in QueuedMessage::held. HeldModifiers,
// NoteRetrieved and TranslateMessage index it the same way, so an entry can't be moved or added in
// one place alone.
const UINT MODIFIERS[3] = {VK_SHIFT, VK_CONTROL, VK_MENU};

// A message made from an event, with Shift, Ctrl and Alt as they were held
// when its event came (bit i: MODIFIERS[i] down).
struct QueuedMessage {
    MSG msg;
    // Kept beside the message because MSG has no room for it. NoteRetrieved copies these bits into
    // the key state once the program gets the message, which may be long after the keys were let
    // go.
    BYTE held;
};

// Three key tables run at different speeds. physical changes in PostInputEvent as soon as an event
// arrives, async when that event is turned into a message, and keys only when NoteRetrieved sees
// the program take the message. In each, bit 0x80 means down. Bit 0x01 is the lock toggle in keys
// and async, but "pressed since last asked" in physical.
struct InputState {
    // Events wait here unconverted until TakeInputMessage finds nothing suitable in messages.
    // Converting early would pick the target from the focus and capture of that moment instead of
    // those left by the messages before it.
    std::deque<InputEvent> raw;
    std::deque<QueuedMessage> messages;   // made from raw events, not yet retrieved
    // The message last taken from them, with what was held when it came.
    QueuedMessage taken = {};
    // True from the removal of a message by TakeInputMessage until the next NoteRetrieved call,
    // which uses taken once and clears this.
    bool takenValid = false;
    BYTE keys[256] = {};           // as of the last retrieved message
    BYTE async[256] = {};          // as of the last event taken in
    BYTE physical[256] = {};       // as of the last event the backend gave
    HWND focus = 0;
    HWND active = 0;
    HWND capture = 0;
    bool appActive = false;
    bool altAlone = false;
    POINT cursor = {0, 0};
    HCURSOR cursorShape = 0;
    int cursorCount = 0;
    // The last button press, for double clicks.
    unsigned lastButton = 0;
    uint32_t lastTime = 0;
    POINT lastPoint = {0, 0};
    HWND lastWindow = 0;
    UINT doubleClickTime = 500;
    // Text the backend gave with the last key press (TranslateMessage).
    std::string keyText;
    // The key message that keyText belongs to. TranslateMessage compares window, key and time with
    // it before using the text, so another key's message falls back to the layout tables.
    MSG keyTextMsg = {};
    // Text of a key press that has been converted but not yet retrieved. NoteRetrieved moves it to
    // keyText when the program takes the key message.
    std::string pendingKeyText;
    unsigned long injected = 0;
};

// A function-local static is built on first use, so input that arrives while other static objects
// are still being constructed finds a ready state.
InputState& S() {
    static InputState s;
    return s;
}

struct KeyInfo {
    BYTE vk;
    BYTE scan;
    // Tells keys with the same scan code apart: 0x47 is Num 7 without it and Home with it. It
    // becomes bit 24 of a key message's lParam.
    bool extended;
    const char* name;
};

// Scan codes of the 106-key board (set 1) and the names GetKeyNameText gives.
constexpr KeyInfo keyTable[] = {
    {VK_ESCAPE, 0x01, false, "Esc"}, {'1', 0x02, false, "1"}, {'2', 0x03, false, "2"},
    {'3', 0x04, false, "3"}, {'4', 0x05, false, "4"}, {'5', 0x06, false, "5"},
    {'6', 0x07, false, "6"}, {'7', 0x08, false, "7"}, {'8', 0x09, false, "8"},
    {'9', 0x0A, false, "9"}, {'0', 0x0B, false, "0"}, {VK_OEM_MINUS, 0x0C, false, "-"},
    {VK_OEM_7, 0x0D, false, "^"}, {VK_BACK, 0x0E, false, "Backspace"}, {VK_TAB, 0x0F, false, "Tab"},
    {'Q', 0x10, false, "Q"}, {'W', 0x11, false, "W"}, {'E', 0x12, false, "E"},
    {'R', 0x13, false, "R"}, {'T', 0x14, false, "T"}, {'Y', 0x15, false, "Y"},
    {'U', 0x16, false, "U"}, {'I', 0x17, false, "I"}, {'O', 0x18, false, "O"},
    {'P', 0x19, false, "P"}, {VK_OEM_3, 0x1A, false, "@"}, {VK_OEM_4, 0x1B, false, "["},
    {VK_RETURN, 0x1C, false, "Enter"}, {VK_CONTROL, 0x1D, false, "Ctrl"}, {'A', 0x1E, false, "A"},
    {'S', 0x1F, false, "S"}, {'D', 0x20, false, "D"}, {'F', 0x21, false, "F"},
    {'G', 0x22, false, "G"}, {'H', 0x23, false, "H"}, {'J', 0x24, false, "J"},
    {'K', 0x25, false, "K"}, {'L', 0x26, false, "L"}, {VK_OEM_PLUS, 0x27, false, ";"},
    {VK_OEM_1, 0x28, false, ":"}, {VK_KANJI, 0x29, false, "Kanji"}, {VK_SHIFT, 0x2A, false, "Shift"},
    {VK_OEM_6, 0x2B, false, "]"}, {'Z', 0x2C, false, "Z"}, {'X', 0x2D, false, "X"},
    {'C', 0x2E, false, "C"}, {'V', 0x2F, false, "V"}, {'B', 0x30, false, "B"},
    {'N', 0x31, false, "N"}, {'M', 0x32, false, "M"}, {VK_OEM_COMMA, 0x33, false, ","},
    {VK_OEM_PERIOD, 0x34, false, "."}, {VK_OEM_2, 0x35, false, "/"},
    {VK_MULTIPLY, 0x37, false, "Num *"}, {VK_MENU, 0x38, false, "Alt"}, {VK_SPACE, 0x39, false, "Space"},
    {VK_CAPITAL, 0x3A, false, "Caps Lock"}, {VK_F1, 0x3B, false, "F1"}, {VK_F2, 0x3C, false, "F2"},
    {VK_F3, 0x3D, false, "F3"}, {VK_F4, 0x3E, false, "F4"}, {VK_F5, 0x3F, false, "F5"},
    {VK_F6, 0x40, false, "F6"}, {VK_F7, 0x41, false, "F7"}, {VK_F8, 0x42, false, "F8"},
    {VK_F9, 0x43, false, "F9"}, {VK_F10, 0x44, false, "F10"}, {VK_NUMLOCK, 0x45, false, "Num Lock"},
    {VK_SCROLL, 0x46, false, "Scroll Lock"}, {VK_NUMPAD7, 0x47, false, "Num 7"},
    {VK_NUMPAD8, 0x48, false, "Num 8"}, {VK_NUMPAD9, 0x49, false, "Num 9"},
    {VK_SUBTRACT, 0x4A, false, "Num -"}, {VK_NUMPAD4, 0x4B, false, "Num 4"},
    {VK_NUMPAD5, 0x4C, false, "Num 5"}, {VK_NUMPAD6, 0x4D, false, "Num 6"},
    {VK_ADD, 0x4E, false, "Num +"}, {VK_NUMPAD1, 0x4F, false, "Num 1"},
    {VK_NUMPAD2, 0x50, false, "Num 2"}, {VK_NUMPAD3, 0x51, false, "Num 3"},
    {VK_NUMPAD0, 0x52, false, "Num 0"}, {VK_DECIMAL, 0x53, false, "Num Del"},
    {VK_F11, 0x57, false, "F11"}, {VK_F12, 0x58, false, "F12"}, {VK_F13, 0x64, false, "F13"},
    {VK_F14, 0x65, false, "F14"}, {VK_F15, 0x66, false, "F15"}, {VK_F16, 0x67, false, "F16"},
    {VK_F17, 0x68, false, "F17"}, {VK_F18, 0x69, false, "F18"}, {VK_F19, 0x6A, false, "F19"},
    {VK_F20, 0x6B, false, "F20"}, {VK_F21, 0x6C, false, "F21"}, {VK_F22, 0x6D, false, "F22"},
    {VK_F23, 0x6E, false, "F23"}, {VK_F24, 0x76, false, "F24"}, {VK_KANA, 0x70, false, "Kana"},
    {VK_OEM_102, 0x73, false, "\\"}, {VK_CONVERT, 0x79, false, "Convert"},
    {VK_NONCONVERT, 0x7B, false, "Nonconvert"}, {VK_OEM_5, 0x7D, false, "\\"},
    {VK_HOME, 0x47, true, "Home"}, {VK_UP, 0x48, true, "Up"}, {VK_PRIOR, 0x49, true, "Page Up"},
    {VK_LEFT, 0x4B, true, "Left"}, {VK_RIGHT, 0x4D, true, "Right"}, {VK_END, 0x4F, true, "End"},
    {VK_DOWN, 0x50, true, "Down"}, {VK_NEXT, 0x51, true, "Page Down"}, {VK_INSERT, 0x52, true, "Insert"},
    {VK_DELETE, 0x53, true, "Delete"}, {VK_DIVIDE, 0x35, true, "Num /"},
    {VK_PAUSE, 0x45, true, "Pause"}, {VK_SNAPSHOT, 0x37, true, "Print Screen"}, {VK_HELP, 0x63, false, "Help"},
};

// Returns the first entry with that key code, or null for a key the board lacks. KeyEvent then
// uses scan code 0 unless the event brings its own.
const KeyInfo* KeyByVk(UINT vk) {
    for (const KeyInfo& k : keyTable)
        if (k.vk == vk)
            return &k;
    return nullptr;
}

// Characters of the keys of the 106-key board: unshifted, shifted.
struct CharKey {
    BYTE vk;
    char plain;
    // 0 means Shift gives nothing of its own. CharOfKey returns that 0 as "no character" for the
    // main keys, but for a kana key it falls back to the plain character.
    char shifted;
};
// The main keys stand before the keypad's operators. Letters are absent because CharOfKey and
// KeyScanOf compute them from the key code.
constexpr CharKey charKeys[] = {
    {'1', '1', '!'}, {'2', '2', '"'}, {'3', '3', '#'}, {'4', '4', '$'}, {'5', '5', '%'},
    {'6', '6', '&'}, {'7', '7', '\''}, {'8', '8', '('}, {'9', '9', ')'}, {'0', '0', 0},
    {VK_OEM_MINUS, '-', '='}, {VK_OEM_7, '^', '~'}, {VK_OEM_5, '\\', '|'}, {VK_OEM_3, '@', '`'},
    {VK_OEM_4, '[', '{'}, {VK_OEM_PLUS, ';', '+'}, {VK_OEM_1, ':', '*'}, {VK_OEM_6, ']', '}'},
    {VK_OEM_COMMA, ',', '<'}, {VK_OEM_PERIOD, '.', '>'}, {VK_OEM_2, '/', '?'}, {VK_OEM_102, '\\', '_'},
    {VK_SPACE, ' ', ' '}, {VK_MULTIPLY, '*', '*'}, {VK_ADD, '+', '+'}, {VK_SUBTRACT, '-', '-'},
    {VK_DIVIDE, '/', '/'},
};

// Half-width katakana of the keys while Kana is locked (JIS layout).
constexpr CharKey kanaKeys[] = {
    {'1', '\xC7', 0}, {'2', '\xCC', 0}, {'3', '\xB1', '\xA7'}, {'4', '\xB3', '\xA9'}, {'5', '\xB4', '\xAA'},
    {'6', '\xB5', '\xAB'}, {'7', '\xD4', '\xAC'}, {'8', '\xD5', '\xAD'}, {'9', '\xD6', '\xAE'},
    {'0', '\xDC', '\xA6'}, {VK_OEM_MINUS, '\xCE', 0}, {VK_OEM_7, '\xCD', 0}, {VK_OEM_5, '\xB0', 0},
    {'Q', '\xC0', 0}, {'W', '\xC3', 0}, {'E', '\xB2', '\xA8'}, {'R', '\xBD', 0}, {'T', '\xB6', 0},
    {'Y', '\xDD', 0}, {'U', '\xC5', 0}, {'I', '\xC6', 0}, {'O', '\xD7', 0}, {'P', '\xBE', 0},
    {VK_OEM_3, '\xDE', 0}, {VK_OEM_4, '\xDF', '\xA2'}, {'A', '\xC1', 0}, {'S', '\xC4', 0}, {'D', '\xBC', 0},
    {'F', '\xCA', 0}, {'G', '\xB7', 0}, {'H', '\xB8', 0}, {'J', '\xCF', 0}, {'K', '\xC9', 0},
    {'L', '\xD8', 0}, {VK_OEM_PLUS, '\xDA', 0}, {VK_OEM_1, '\xB9', 0}, {VK_OEM_6, '\xD1', '\xA3'},
    {'Z', '\xC2', '\xAF'}, {'X', '\xBB', 0}, {'C', '\xBF', 0}, {'V', '\xCB', 0}, {'B', '\xBA', 0},
    {'N', '\xD0', 0}, {'M', '\xD3', 0}, {VK_OEM_COMMA, '\xC8', '\xA4'}, {VK_OEM_PERIOD, '\xD9', '\xA1'},
    {VK_OEM_2, '\xD2', '\xA5'}, {VK_OEM_102, '\xDB', 0},
};

bool AsyncDown(UINT vk) { return S().async[vk & 0xFF] & 0x80; }

// Built from async, the state at the event being converted, so a drag message carries the buttons
// held at that event even if the program has not yet retrieved the press.
UINT KeyFlags() {
    UINT f = 0;
    if (AsyncDown(VK_LBUTTON)) f |= MK_LBUTTON;
    if (AsyncDown(VK_RBUTTON)) f |= MK_RBUTTON;
    if (AsyncDown(VK_MBUTTON)) f |= MK_MBUTTON;
    if (AsyncDown(VK_SHIFT)) f |= MK_SHIFT;
    if (AsyncDown(VK_CONTROL)) f |= MK_CONTROL;
    return f;
}

// Ctrl and Alt held together give bits 1 and 2, that is 6.
BYTE HeldModifiers() {
    BYTE held = 0;
    for (int i = 0; i < 3; i++)
        if (AsyncDown(MODIFIERS[i]))
            held |= BYTE(1 << i);
    return held;
}

void PushMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, uint32_t time) {
    InputState& s = S();
    if (msg == WM_MOUSEMOVE || msg == WM_NCMOUSEMOVE) {
        // Moves coalesce, as the original platform keeps only the latest.
        if (!s.messages.empty() && s.messages.back().msg.message == msg && s.messages.back().msg.hwnd == hwnd) {
            // Only the newest queued message is replaced, so a move never jumps over a click or
            // key between two moves. The replacement takes the later time, position and modifiers
            // along with the new coordinates.
            s.messages.back() = {MSG{hwnd, msg, wParam, lParam, time, s.cursor}, HeldModifiers()};
            return;
        }
    }
    s.messages.push_back({MSG{hwnd, msg, wParam, lParam, time, s.cursor}, HeldModifiers()});
}

void KeyEvent(const InputEvent& e, bool down, uint32_t time) {
    InputState& s = S();
    UINT vk = e.virtualKey & 0xFF;
    const KeyInfo* info = KeyByVk(vk);
    // The backend's scan code wins; the table fills in when it is 0. With the extended flag either
    // source is enough to set it.
    unsigned scan = e.scanCode ? e.scanCode : (info ? info->scan : 0);
    bool ext = e.extended || (info && info->extended);
    // Read before async changes below. It separates a fresh press from auto-repeat, which must not
    // flip a lock key again and which sets bit 30 of lParam.
    bool wasDown = s.async[vk] & 0x80;
    if (down) {
        if (!wasDown && (vk == VK_CAPITAL || vk == VK_NUMLOCK || vk == VK_SCROLL || vk == VK_KANA))
            s.async[vk] ^= 0x01;
        s.async[vk] |= 0x80;
        // Whether Alt is let go without another key pressed while it is
        // held, whatever the program does with that key's messages.
        if (vk == VK_MENU) s.altAlone = !wasDown || s.altAlone;
        else if (AsyncDown(VK_MENU)) s.altAlone = false;
    } else {
        s.async[vk] &= ~0x80;
    }
    // When Alt itself is released its async bit is already clear, so that case is added by hand;
    // otherwise the release would go out as WM_KEYUP and not match its WM_SYSKEYDOWN.
    bool alt = AsyncDown(VK_MENU) || (!down && vk == VK_MENU);
    bool ctrl = AsyncDown(VK_CONTROL);
    // Without a focus window keys go to the active window, and sys below then makes them WM_SYSKEY
    // messages. The key state above is updated even when there is no target, so a later message
    // still sees the right modifiers.
    HWND target = s.focus ? s.focus : s.active;
    if (!target || !Get(target))
        return;
    // Alt with Ctrl held does not count as a system key, so such a combination arrives as an
    // ordinary WM_KEYDOWN.
    bool sys = (alt && !ctrl) || vk == VK_F10 || !s.focus;
    UINT msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    // Repeat count in the low word, scan code in bits 16 to 23, extended in 24, Alt in 29,
    // previous state in 30, release in 31. For the A key, scan 0x1E, a press gives 0x001E0001, a
    // repeat 0x401E0001 and the release 0xC01E0001.
    LPARAM lp = 1 | LPARAM(scan & 0xFF) << 16 | (ext ? LPARAM(1) << 24 : 0) | ((alt && !ctrl) ? LPARAM(1) << 29 : 0);
    if (down && wasDown) lp |= LPARAM(1) << 30;
    if (!down) lp |= LPARAM(3) << 30;
    lp = LPARAM(uint32_t(lp));
    PushMessage(target, msg, vk, lp, time);
    if (down && !e.text.empty()) {
        s.pendingKeyText = e.text;
        s.messages.back().msg.time = time;
    }
}

// Works in stages: update position and buttons, find the target, refuse disabled windows, activate
// on a press, set the cursor shape, then queue the message. The stages in between send messages
// whose handlers may destroy the target, so Get(target) is asked again after each of them before
// going on.
void MouseEvent(const InputEvent& e, uint32_t time) {
    InputState& s = S();
    s.cursor = POINT{e.x, e.y};
    UINT vkButton = e.button == 1 ? VK_LBUTTON : e.button == 2 ? VK_RBUTTON : VK_MBUTTON;
    if (e.kind == InputEvent::ButtonDown)
        s.async[vkButton] |= 0x80;
    else if (e.kind == InputEvent::ButtonUp)
        s.async[vkButton] &= ~0x80;

    HWND target;
    LRESULT ht = HTCLIENT;
    // A captured mouse skips the hit test, and ht stays HTCLIENT, so the capturing window gets
    // client messages even for points outside it.
    if (s.capture && Get(s.capture)) {
        target = s.capture;
    } else {
        target = WindowAtForMouse(s.cursor);
        if (!target)
            return;
        ht = SendMessage(target, WM_NCHITTEST, 0, MAKELPARAM(e.x, e.y));
        if (!Get(target))
            return;
    }
    Window* w = Get(target);
    // The three buttons' messages lie three apart: WM_LBUTTONDOWN is 0x201, so the right button's
    // is 0x204 and the middle one's 0x207.
    UINT base = 0;   // offset of the button's messages from WM_LBUTTONDOWN
    if (e.button == 2) base = 3;
    if (e.button == 3) base = 6;
    UINT clientMsg = WM_MOUSEMOVE;
    if (e.kind == InputEvent::ButtonDown) clientMsg = WM_LBUTTONDOWN + base;
    if (e.kind == InputEvent::ButtonUp) clientMsg = WM_LBUTTONUP + base;

    // Disabled windows take no mouse input; a click there brings the window
    // that disabled them (a modal dialog) forward.
    Window* top = TopLevelOf(w);
    if (!s.capture && (!IsWindowEnabled(target) || (top && (top->style & WS_DISABLED)) || ht == HTERROR)) {
        if (e.kind == InputEvent::ButtonDown && top) {
            // GetLastActivePopup gives back the window itself when it has no usable popup, so only
            // a different handle means that a dialog is there to bring forward.
            HWND popup = GetLastActivePopup(top->hwnd);
            if (popup && popup != top->hwnd) {
                ActivateTopLevel(Get(popup), WA_CLICKACTIVE);
                MessageBeep(0);
            }
        }
        return;
    }
    if (e.kind == InputEvent::ButtonDown && !s.capture) {
        bool eat = false;
        if (top && top->hwnd != s.active) {
            // The window may refuse activation or have the click swallowed. An answer of 0 counts
            // as MA_ACTIVATE. This is asked only when the click lands in a top-level window that
            // is not already active.
            LRESULT r = SendMessage(target, WM_MOUSEACTIVATE, top->hwnd, MAKELPARAM(ht, clientMsg));
            if (!Get(target))
                return;
            if (r == MA_ACTIVATE || r == MA_ACTIVATEANDEAT || r == 0)
                ActivateTopLevel(top, WA_CLICKACTIVE);
            eat = (r == MA_ACTIVATEANDEAT || r == MA_NOACTIVATEANDEAT);
        }
        if (!Get(target))
            return;
        MdiChildClicked(target);
        // An eaten click has still activated the window and gone through MdiChildClicked; just the
        // button message is dropped.
        if (eat || !Get(target))
            return;
    }
    if (!s.capture) {
        // Sent at once instead of queued, so the shape follows the pointer even while the mouse
        // message itself still waits.
        SendMessage(target, WM_SETCURSOR, target, MAKELPARAM(ht, clientMsg));
        if (!Get(target))
            return;
    }
    bool client = s.capture || ht == HTCLIENT;
    if (e.kind == InputEvent::Wheel) {
        // The original platform knew no wheel: it scrolls as the scroll bar
        // would, the vertical one, or the horizontal one of a window that
        // shows only that.  Such a window is one of vertical writing, whose
        // columns run from the right: a turn down brings the next ones in
        // from the left, as the bar's left arrow does.
        HWND v = target;
        UINT bar = WM_VSCROLL;
        // Climbs from the window under the pointer through its parents to the first one with a
        // scroll bar. A window that is not a child ends the search with v = 0, and the turn is
        // then dropped.
        while (Window* vw = Get(v)) {
            if (vw->style & WS_VSCROLL)
                break;
            if (vw->style & WS_HSCROLL) {
                bar = WM_HSCROLL;
                break;
            }
            v = (vw->style & WS_CHILD) ? vw->parent : 0;
        }
        if (!v)
            return;
        // Button 4 is a turn up. On a vertical bar that gives SB_LINEUP; on a horizontal one the
        // comparison flips, so a turn up gives SB_LINEDOWN and a turn down SB_LINEUP, which is the
        // left arrow.
        UINT code = (e.button == 4) == (bar == WM_VSCROLL) ? SB_LINEUP : SB_LINEDOWN;
        for (int i = 0; i < 3; ++i)
            PushMessage(v, bar, code, 0, time);
        // Closes the three line steps the way a released scroll bar does, for programs that finish
        // their work on SB_ENDSCROLL.
        PushMessage(v, bar, SB_ENDSCROLL, 0, time);
        return;
    }
    UINT msg;
    WPARAM wp;
    LPARAM lp;
    if (client) {
        POINT p = s.cursor;
        ScreenToClient(target, &p);
        msg = clientMsg;
        wp = KeyFlags();
        lp = MAKELPARAM(p.x, p.y);
    } else {
        // Non-client mouse messages run in the same order as the client ones, so one offset maps
        // them all: WM_LBUTTONDOWN 0x201 - 0x200 + 0xA0 gives 0xA1, WM_NCLBUTTONDOWN. They carry
        // the hit code in wParam and screen coordinates in lParam.
        msg = clientMsg - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
        wp = WPARAM(ht);
        lp = MAKELPARAM(e.x, e.y);
    }
    if (e.kind == InputEvent::ButtonDown) {
        // The metrics are full widths centred on the first press, hence the half. With a metric of
        // 4 a second press may lie up to 4 / 2 + 1 = 3 pixels away.
        bool near = std::abs(e.x - s.lastPoint.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 + 1 &&
                    std::abs(e.y - s.lastPoint.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2 + 1;
        // The subtraction is done in 32 unsigned bits, so the interval stays right when the
        // millisecond clock wraps between the two presses.
        bool dbl = s.lastButton == e.button && s.lastWindow == target && near &&
                   uint32_t(time - s.lastTime) <= s.doubleClickTime;
        // In the client area a double click goes only to windows whose class has CS_DBLCLKS;
        // others get a second plain press. Outside the client area the class style is not asked.
        bool wants = !client || (w->cls->style & CS_DBLCLKS);
        if (dbl && wants) {
            msg += 2;   // ..DOWN -> ..DBLCLK
            s.lastButton = 0;
        } else {
            s.lastButton = e.button;
            s.lastTime = time;
            s.lastPoint = s.cursor;
            s.lastWindow = target;
        }
    }
    PushMessage(target, msg, wp, lp, time);
}

// Queues text that comes without a key press, one message per byte with a repeat count of 1. The
// target is not checked for being alive, because TakeInputMessage throws out messages of windows
// that are gone.
void CharEvent(const InputEvent& e, uint32_t time) {
    InputState& s = S();
    HWND target = s.focus ? s.focus : s.active;
    if (!target)
        return;
    bool alt = AsyncDown(VK_MENU) && !AsyncDown(VK_CONTROL);
    // A double-byte character comes as two WM_CHAR, lead byte first.
    for (unsigned char c : e.text)
        PushMessage(target, alt ? WM_SYSCHAR : WM_CHAR, c, 1, time);
}

// Offers a composed string to the focus window as a whole first: a start notice, then a memory
// handle with the zero-terminated bytes, then an end notice. A zero answer, or a failed
// allocation, sends the same bytes as characters instead.
void ImeEvent(const InputEvent& e, uint32_t time) {
    InputState& s = S();
    HWND target = s.focus;
    if (!target)
        return;
    if (SendMessage(target, WM_IME_REPORT, IR_STRINGSTART, 0), !Get(target))
        return;
    bool taken = false;
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE | GMEM_ZEROINIT, DWORD(e.text.size() + 1));
    if (h) {
        if (char* p = static_cast<char*>(GlobalLock(h))) {
            std::memcpy(p, e.text.c_str(), e.text.size() + 1);
            GlobalUnlock(h);
            // The block is freed right after this call returns, so a window that takes the string
            // has to copy it while handling the message and may not keep the handle.
            taken = SendMessage(target, WM_IME_REPORT, IR_STRING, LPARAM(h)) != 0;
        }
        GlobalFree(h);
    }
    if (!Get(target))
        return;
    if (taken) {
        SendMessage(target, WM_IME_REPORT, IR_STRINGEND, 0);
        return;
    }
    // A string the window did not take arrives as characters, and the end
    // of the string behind them, so that a window collecting them has all.
    for (unsigned char c : e.text)
        PushMessage(target, WM_CHAR, c, 1, time);
    // Queued, unlike the direct send above: sent at once, it would overtake the characters still
    // waiting in the queue.
    PushMessage(target, WM_IME_REPORT, IR_STRINGEND, 0, time);
}

// Keys, characters and mouse events end as queued messages, while window events act at once. The
// time stamp is that of conversion, not of the event's arrival in PostInputEvent.
void Convert(const InputEvent& e) {
    uint32_t time = Now();
    switch (e.kind) {
    case InputEvent::KeyDown: KeyEvent(e, true, time); break;
    case InputEvent::KeyUp: KeyEvent(e, false, time); break;
    case InputEvent::Char: CharEvent(e, time); break;
    case InputEvent::MouseMove:
    case InputEvent::ButtonDown:
    case InputEvent::ButtonUp:
    case InputEvent::Wheel: MouseEvent(e, time); break;
    case InputEvent::ImeString: ImeEvent(e, time); break;
    case InputEvent::DropFiles: DropEvent(e); break;
    case InputEvent::Close:
        // Posted as the system menu's Close command, so the program can refuse it or ask the user
        // just as it would for a choice from that menu.
        if (Get(e.window))
            PostMessage(e.window, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
    case InputEvent::Activate:
        if (Window* w = Get(e.window))
            ActivateTopLevel(w, WA_ACTIVE);
        break;
    case InputEvent::Deactivate:
        ActivateTopLevel(nullptr, WA_INACTIVE);
        break;
    case InputEvent::Resize:
        if (Window* w = Get(e.window))
            SetWindowPos(w->hwnd, 0, 0, 0, e.width, e.height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        break;
    case InputEvent::Move:
        if (Window* w = Get(e.window))
            SetWindowPos(w->hwnd, 0, e.x, e.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        break;
    case InputEvent::Expose:
        if (Window* w = Get(e.window)) {
            // The screen lost the window's picture: all of it goes again,
            // whatever the repaint draws.
            if (w->surface)
                MarkDirty(w, RECT{0, 0, w->surface->width, w->surface->height});
            ExposeWindow(w);
        }
        break;
    }
}

// A journal playback hook, while one is installed, is the only source of
// input: it gives one event at a time.
bool PlayJournal() {
    if (!HasHook(WH_JOURNALPLAYBACK))
        return false;
    EVENTMSG ev = {};
    bool called;
    CallHooks(WH_JOURNALPLAYBACK, HC_GETNEXT, 0, LPARAM(&ev), &called);
    if (!called)
        return false;
    InputEvent e{};
    switch (ev.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
        e.kind = (ev.message == WM_KEYDOWN || ev.message == WM_SYSKEYDOWN) ? InputEvent::KeyDown : InputEvent::KeyUp;
        // For keys paramL holds the key code in its low byte and the scan code in the next, and
        // bit 15 of paramH marks an extended key.
        e.virtualKey = ev.paramL & 0xFF;
        e.scanCode = (ev.paramL >> 8) & 0xFF;
        e.extended = ev.paramH & 0x8000;
        break;
    case WM_MOUSEMOVE:
        e.kind = InputEvent::MouseMove;
        e.x = int(ev.paramL);
        e.y = int(ev.paramH);
        break;
    case WM_LBUTTONDOWN: case WM_RBUTTONDOWN: case WM_MBUTTONDOWN:
    case WM_LBUTTONUP: case WM_RBUTTONUP: case WM_MBUTTONUP:
        e.kind = (ev.message == WM_LBUTTONDOWN || ev.message == WM_RBUTTONDOWN || ev.message == WM_MBUTTONDOWN)
                     ? InputEvent::ButtonDown : InputEvent::ButtonUp;
        // Relies on the order of the message numbers: 0x201 and 0x202 are the left button, 0x204
        // and 0x205 the right, 0x207 and 0x208 the middle.
        e.button = (ev.message <= WM_LBUTTONUP) ? 1 : (ev.message <= WM_RBUTTONUP ? 2 : 3);
        e.x = int(ev.paramL);
        e.y = int(ev.paramH);
        break;
    default:
        CallHooks(WH_JOURNALPLAYBACK, HC_SKIP, 0, 0, &called);
        // A message that cannot be played is stepped over but still counts as progress, so
        // TakeInputMessage goes on to the following event.
        return true;
    }
    Convert(e);
    CallHooks(WH_JOURNALPLAYBACK, HC_SKIP, 0, 0, &called);
    return true;
}

// The window filter also lets through messages of the filter's children. first and last both 0
// mean no restriction on the message number; otherwise both ends of the range are included.
bool MatchMsg(const MSG& m, HWND filter, UINT first, UINT last) {
    if (filter && m.hwnd != filter && !IsChild(filter, m.hwnd))
        return false;
    if (first || last)
        return m.message >= first && m.message <= last;
    return true;
}

bool ConvertOne() {
    InputState& s = S();
    if (HasHook(WH_JOURNALPLAYBACK))
        return PlayJournal();
    if (s.raw.empty())
        return false;
    // Copied and removed before conversion, because converting sends messages, and a handler that
    // runs its own message loop would otherwise meet the same event again or change the deque
    // under a reference.
    InputEvent e = s.raw.front();
    s.raw.pop_front();
    Convert(e);
    return true;
}

}  // namespace

bool RawInputPending() { return !S().raw.empty() || HasHook(WH_JOURNALPLAYBACK); }

// Searches the converted messages first and converts one raw event at a time only when none fits.
// A message that does not fit the filter stays in its place for a later call. The key state is
// untouched here; NoteRetrieved does that from the message returned.
bool TakeInputMessage(MSG* msg, HWND filter, UINT first, UINT last, bool remove) {
    InputState& s = S();
    if (s.messages.empty() && s.raw.empty() && !HasHook(WH_JOURNALPLAYBACK))
        return false;
    size_t looked = 0;
    // Bounds the search, since a playback hook can keep delivering events that never produce a
    // matching message.
    for (int guard = 0; guard < 100000; ++guard) {
        for (; looked < s.messages.size(); ++looked) {
            MSG& m = s.messages[looked].msg;
            if (!Get(m.hwnd)) {
                s.messages.erase(s.messages.begin() + long(looked));
                // looked is unsigned, so at index 0 this wraps and the loop's ++ brings it back to
                // 0. The element that moved into the erased slot is therefore looked at next.
                --looked;
                continue;
            }
            if (!MatchMsg(m, filter, first, last))
                continue;
            *msg = m;
            if (remove) {
                s.taken = s.messages[looked];
                s.takenValid = true;
                s.messages.erase(s.messages.begin() + long(looked));
            }
            return true;
        }
        if (!ConvertOne())
            return false;
        // Converting may send messages that change the queue: look again.
        looked = 0;
    }
    return false;
}

// Brings keys up to date with the message the program has just received, so GetKeyState answers
// for that message and not for input still waiting.
void NoteRetrieved(const MSG& m) {
    InputState& s = S();
    UINT vk = UINT(m.wParam) & 0xFF;
    switch (m.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // A lock key toggles only when it goes from up to down; auto-repeated presses leave the
        // toggle alone.
        if (!(s.keys[vk] & 0x80) && (vk == VK_CAPITAL || vk == VK_NUMLOCK || vk == VK_SCROLL || vk == VK_KANA))
            s.keys[vk] ^= 0x01;
        s.keys[vk] |= 0x80;
        s.keyText = s.pendingKeyText;
        s.pendingKeyText.clear();
        s.keyTextMsg = m;
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        s.keys[vk] &= ~0x80;
        break;
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: s.keys[VK_LBUTTON] |= 0x80; break;
    case WM_LBUTTONUP: s.keys[VK_LBUTTON] &= ~0x80; break;
    case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK: s.keys[VK_RBUTTON] |= 0x80; break;
    case WM_RBUTTONUP: s.keys[VK_RBUTTON] &= ~0x80; break;
    case WM_MBUTTONDOWN: case WM_MBUTTONDBLCLK: s.keys[VK_MBUTTON] |= 0x80; break;
    case WM_MBUTTONUP: s.keys[VK_MBUTTON] &= ~0x80; break;
    }
    if (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST) {
        // Shift, Ctrl and Alt as they were held when the key came, also when
        // later events (their release) were taken in before it was
        // retrieved, as while the program was busy; a posted key message
        // has only the state of now.
        const QueuedMessage& t = s.taken;
        // All fields must agree before the saved modifiers are trusted, since the message handed
        // in may have been posted by the program rather than taken from the input queue.
        bool known = s.takenValid && t.msg.hwnd == m.hwnd && t.msg.message == m.message &&
                     t.msg.wParam == m.wParam && t.msg.lParam == m.lParam && t.msg.time == m.time;
        for (int i = 0; i < 3; i++) {
            UINT mod = MODIFIERS[i];
            bool down = known ? (t.held >> i) & 1 : (s.async[mod] & 0x80) != 0;
            // The modifier's own press or release has been recorded above and must not be
            // overwritten. For other keys bit 0x01 is kept and only the down bit is replaced.
            if (UINT(m.wParam) != mod)
                s.keys[mod] = BYTE((s.keys[mod] & 0x01) | (down ? 0x80 : 0));
        }
    }
    s.takenValid = false;
}

void InjectedCount(unsigned long* n) { *n = S().injected; }

HWND FocusWindow() { return S().focus; }
HWND ActiveWindowHandle() { return S().active; }
void CursorPos(POINT* p) { *p = S().cursor; }
void SetCursorPosInternal(POINT p) { S().cursor = p; }
bool KeyIsDown(UINT vk) { return AsyncDown(vk); }
bool AltPressedAlone() { return S().altAlone; }

// Clears queues, key tables, focus, activation and capture without sending messages, so no window
// hears that it lost the focus. The pointer position, its shape and the double-click time stay.
void ResetInput() {
    InputState& s = S();
    s.raw.clear();
    s.messages.clear();
    std::memset(s.keys, 0, sizeof s.keys);
    std::memset(s.async, 0, sizeof s.async);
    std::memset(s.physical, 0, sizeof s.physical);
    s.focus = s.active = s.capture = 0;
    s.appActive = false;
    s.altAlone = false;
    s.lastButton = 0;
    s.cursorCount = 0;
}

static void SendActivateApp(bool active) {
    // Works on a copy, because a handler of WM_ACTIVATEAPP may create or destroy top-level windows
    // and so change the list being walked.
    std::vector<HWND> tops = DesktopWindow()->children;
    for (HWND h : tops)
        if (Get(h))
            SendMessage(h, WM_ACTIVATEAPP, active, LPARAM(GetCurrentTask()));
}

// Moves activation in a fixed order: the old window is told first, then active is switched, the
// new window raised, the application told if it was inactive, the new window told, and last the
// focus moved. A null w deactivates everything. Each send may destroy windows or activate another
// one, so the steps stop when newActive is gone or no longer active.
void ActivateTopLevel(Window* w, int how) {
    InputState& s = S();
    if (w && (w->style & WS_CHILD))
        w = TopLevelOf(w);
    HWND newActive = w ? w->hwnd : 0;
    HWND old = s.active;
    if (newActive == old) {
        // Activating the window that is already active just raises it; no messages about
        // activation are sent.
        if (w && how != WA_INACTIVE)
            SetWindowPos(newActive, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        return;
    }
    if (Window* ow = Get(old)) {
        SendMessage(old, WM_NCACTIVATE, FALSE, 0);
        if (Get(old))
            SendMessage(old, WM_ACTIVATE, WA_INACTIVE, MAKELPARAM(newActive, IsIconic(old)));
        (void)ow;
    }
    if (w && !Get(newActive))
        return;
    s.active = newActive;
    if (!newActive) {
        if (s.focus) {
            HWND f = s.focus;
            // Cleared before the send, so a handler of WM_KILLFOCUS that asks GetFocus already
            // sees no focus window.
            s.focus = 0;
            if (Get(f))
                SendMessage(f, WM_KILLFOCUS, 0, 0);
        }
        if (s.appActive) {
            s.appActive = false;
            SendActivateApp(false);
        }
        return;
    }
    // Popups of an owner are what the owner last activated.
    if (Window* owner = Get(w->owner))
        owner->lastActivePopup = newActive;
    // Recorded on the window itself as well as on its owner, so GetLastActivePopup on the owner
    // finds this window until something else is activated.
    w->lastActivePopup = newActive;
    SetWindowPos(newActive, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (!s.appActive) {
        s.appActive = true;
        SendActivateApp(true);
    }
    if (s.active != newActive || !Get(newActive))
        return;
    SendMessage(newActive, WM_NCACTIVATE, TRUE, 0);
    if (!Get(newActive))
        return;
    SendMessage(newActive, WM_ACTIVATE, how == WA_INACTIVE ? WA_ACTIVE : how, MAKELPARAM(old, IsIconic(newActive)));
    if (s.active != newActive || !Get(newActive))
        return;
    // The focus moves only when it lies outside the new window, so a control that a WM_ACTIVATE
    // handler has focused keeps it. An iconic window gets no focus, and its keys then arrive as
    // system keys.
    Window* f = Get(s.focus);
    if (!f || TopLevelOf(f)->hwnd != newActive)
        SetFocus(IsIconic(newActive) ? 0 : newActive);
}

// Removes a window that is being destroyed from the input state and hands its focus and activation
// on. capture, focus and active are cleared before anything else is activated, so the calls below
// don't send the dying window its loss messages.
void WindowGone(Window* w) {
    InputState& s = S();
    HWND h = w->hwnd;
    if (s.capture == h)
        s.capture = 0;
    if (s.focus == h) {
        // The focus goes to the parent of a child, or away.
        s.focus = 0;
        if ((w->style & WS_CHILD) && Get(w->parent) && !Get(w->parent)->destroying)
            SetFocus(w->parent);
    }
    if (s.active == h) {
        s.active = 0;
        HWND next = 0;
        // The owner comes first, so closing a dialog returns to the window it belongs to. Only if
        // there is no visible owner does the first visible, enabled top-level window take over.
        if (Window* o = Get(w->owner); o && !o->destroying && (o->style & WS_VISIBLE))
            next = o->hwnd;
        for (HWND c : DesktopWindow()->children) {
            if (next)
                break;
            Window* o = Get(c);
            if (o && o != w && !o->destroying && (o->style & WS_VISIBLE) && !(o->style & WS_DISABLED))
                next = c;
        }
        if (next)
            ActivateTopLevel(Get(next), WA_ACTIVE);
        else if (s.appActive) {
            s.appActive = false;
        }
    }
    for (HWND c : DesktopWindow()->children)
        if (Window* o = Get(c); o && o->lastActivePopup == h)
            o->lastActivePopup = 0;
    // A press remembered for a window that is gone must not pair with a later press on a new
    // window that happens to get the same handle.
    if (s.lastWindow == h)
        s.lastButton = 0;
}

}  // namespace plat::wm

using namespace plat::wm;

namespace plat {
// The backend's way in: the event is only stored, and TakeInputMessage converts it later. The
// physical key state changes right here, which lets GetAsyncKeyState see a key whose message still
// waits in the queue.
void PostInputEvent(const InputEvent& event) {
    InputState& s = S();
    s.raw.push_back(event);
    ++s.injected;
    // Bit 0 of a physical state: pressed since GetAsyncKeyState last looked.
    if (event.kind == InputEvent::KeyDown)
        s.physical[event.virtualKey & 0xFF] |= 0x81;
    else if (event.kind == InputEvent::KeyUp)
        s.physical[event.virtualKey & 0xFF] &= ~0x80;
    else if (event.kind == InputEvent::ButtonDown || event.kind == InputEvent::ButtonUp) {
        UINT vk = event.button == 1 ? VK_LBUTTON : event.button == 2 ? VK_RBUTTON : VK_MBUTTON;
        if (event.kind == InputEvent::ButtonDown)
            s.physical[vk] |= 0x81;
        else
            s.physical[vk] &= ~0x80;
    }
}
}  // namespace plat

// ---------------------------------------------------------------- focus

HWND SetFocus(HWND hwnd) {
    InputState& s = S();
    HWND old = s.focus;
    if (hwnd == old)
        return old;
    if (hwnd) {
        Window* w = Get(hwnd);
        if (!w || w->destroying)
            return 0;
        Window* top = TopLevelOf(w);
        if (top && top->hwnd != s.active) {
            ActivateTopLevel(top, WA_ACTIVE);
            if (s.active != top->hwnd || !Get(hwnd))
                return 0;
            // Activation may itself have moved the focus, usually to the top-level window, so the
            // window to be told of the loss is read again.
            old = s.focus;
            if (old == hwnd)
                return old;
        }
    }
    s.focus = hwnd;
    if (old && Get(old))
        SendMessage(old, WM_KILLFOCUS, hwnd, 0);
    // The WM_KILLFOCUS handler may have moved the focus elsewhere; the window is told it has the
    // focus only if that is still true.
    if (s.focus == hwnd && hwnd && Get(hwnd))
        SendMessage(hwnd, WM_SETFOCUS, old, 0);
    return Get(old) ? old : 0;
}

HWND GetFocus() { return S().focus; }

HWND SetActiveWindow(HWND hwnd) {
    HWND old = S().active;
    Window* w = Get(hwnd);
    if (!w || (w->style & WS_CHILD))
        return 0;
    ActivateTopLevel(w, WA_ACTIVE);
    return old;
}

HWND GetActiveWindow() { return S().active; }

// Returns the recorded popup only while it still belongs to owner, is visible and is enabled. With
// no such popup the answer is owner itself, and 0 is left for an invalid handle.
HWND GetLastActivePopup(HWND owner) {
    Window* w = Get(owner);
    if (!w)
        return 0;
    Window* p = Get(w->lastActivePopup);
    if (p && p->owner == owner && (p->style & WS_VISIBLE) && !(p->style & WS_DISABLED))
        return p->hwnd;
    // A disabled owner points at the popup that took over from it.
    if (w->style & WS_DISABLED)
        for (HWND h : DesktopWindow()->children)
            if (Window* o = Get(h); o && o->owner == owner && (o->style & WS_VISIBLE) && !(o->style & WS_DISABLED))
                return h;
    return owner;
}

static HWND sysModal = 0;
HWND SetSysModalWindow(HWND hwnd) {
    HWND old = sysModal;
    sysModal = Get(hwnd) ? hwnd : 0;
    return old;
}
HWND GetSysModalWindow() { return Get(sysModal) ? sysModal : 0; }

// ---------------------------------------------------------------- keyboard

int GetKeyState(int vk) {
    BYTE b = S().keys[vk & 0xFF];
    // A pressed key sets bits 7 to 15, making the result negative: -128 when down, -127 when down
    // and toggled, 1 when only toggled. TranslateAccelerator tests for a value below 0.
    return int(int16_t((b & 0x80 ? 0xFF80 : 0) | (b & 0x01)));
}

// The key is down (bit 15) and was pressed since the last call (bit 0).
int GetAsyncKeyState(int vk) {
    // The keyboard as it is now: what the display has sent so far counts,
    // however much waits in the queue before it.
    if (plat::Backend* display = plat::CurrentBackend(); display && display->waitEvents) display->waitEvents(0);
    BYTE& b = S().physical[vk & 0xFF];
    int state = (b & 0x80 ? 0x8000 : 0) | (b & 1);
    // Reading uses up the "pressed since" bit, so a second call reports it only after another
    // press.
    b = (BYTE)(b & ~1);
    return int(int16_t(state));
}

void GetKeyboardState(BYTE* state) {
    if (state)
        std::memcpy(state, S().keys, 256);
}

void SetKeyboardState(BYTE* state) {
    if (state)
        std::memcpy(S().keys, state, 256);
}

// The character the display's own layout gives a key (a US board types
// '=' where the 106-key board types ';'); -1 where it has no such key.
static int LayoutCharOfKey(UINT vk, bool shift) {
    plat::Backend* b = plat::CurrentBackend();
    return b && b->keyChar ? b->keyChar(vk, shift) : -1;
}

UINT MapVirtualKey(UINT code, UINT mapType) {
    switch (mapType) {
    case 0:
        if (const KeyInfo* k = KeyByVk(code))
            return k->scan;
        return 0;
    case 1:
        for (const KeyInfo& k : keyTable)
            if (k.scan == code && !k.extended)
                return k.vk;
        return 0;
    case 2:
        if (code >= 'A' && code <= 'Z')
            return code;
        // Asked before the board's table, so the answer agrees with what the key really types.
        // Results up to 0x20 are passed over, which leaves control keys and the space to the code
        // below.
        if (int c = LayoutCharOfKey(code, false); c > 0x20)
            return UINT(c);
        for (const CharKey& c : charKeys)
            if (c.vk == code)
                return BYTE(c.plain);
        if (code == VK_RETURN || code == VK_TAB || code == VK_BACK || code == VK_ESCAPE)
            return code == VK_RETURN ? 13 : code == VK_TAB ? 9 : code == VK_BACK ? 8 : 27;
        return 0;
    }
    return 0;
}

int GetKeyNameText(LONG lParam, LPSTR buffer, int size) {
    if (!buffer || size <= 0)
        return 0;
    unsigned scan = (unsigned(lParam) >> 16) & 0xFF;
    bool ext = (unsigned(lParam) >> 24) & 1;
    const char* name = nullptr;
    for (const KeyInfo& k : keyTable)
        if (k.scan == scan && k.extended == ext) {
            name = k.name;
            break;
        }
    // Second pass without the extended flag, for keys the table lists once: an extended 0x1D, the
    // right Ctrl, still gets the name "Ctrl".
    if (!name)
        for (const KeyInfo& k : keyTable)
            if (k.scan == scan) {
                name = k.name;
                break;
            }
    if (!name) {
        buffer[0] = 0;
        return 0;
    }
    // Cuts the name to fit with its terminating zero. With size 4, "Enter" becomes "Ent" and 3 is
    // returned.
    int n = std::min<int>(int(std::strlen(name)), size - 1);
    std::memcpy(buffer, name, size_t(n));
    buffer[n] = 0;
    return n;
}

// The character a key gives with the given state, 0 for none.
static int CharOfKey(UINT vk, const BYTE* state) {
    bool shift = state[VK_SHIFT] & 0x80;
    bool ctrl = state[VK_CONTROL] & 0x80;
    bool caps = state[VK_CAPITAL] & 0x01;
    if ((state[VK_KANA] & 0x01) && !ctrl)
        for (const CharKey& k : kanaKeys)
            if (k.vk == vk) {
                char c = shift && k.shifted ? k.shifted : k.plain;
                return BYTE(c);
            }
    if (vk >= 'A' && vk <= 'Z') {
        if (ctrl)
            return int(vk - 'A' + 1);
        // Shift and Caps Lock cancel each other: either alone gives a capital, both together a
        // small letter.
        bool upper = shift != caps;
        return upper ? int(vk) : int(vk - 'A' + 'a');
    }
    if (ctrl) {
        switch (vk) {
        case VK_OEM_4: return 27;   // Ctrl+[
        case VK_OEM_5: return 28;   // Ctrl+backslash
        case VK_OEM_6: return 29;   // Ctrl+]
        case VK_RETURN: return 10;
        case VK_BACK: return 127;
        case VK_SPACE: return ' ';
        }
        // Ctrl with any other key gives no character, so these keys never reach the layout lookup
        // below.
        return 0;
    }
    switch (vk) {
    case VK_RETURN: return 13;
    case VK_TAB: return 9;
    case VK_BACK: return 8;
    case VK_ESCAPE: return 27;
    case VK_CANCEL: return 3;
    }
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9)
        return (state[VK_NUMLOCK] & 0x01) ? int('0' + vk - VK_NUMPAD0) : 0;
    if (vk == VK_DECIMAL)
        return (state[VK_NUMLOCK] & 0x01) ? '.' : 0;
    if (int c = LayoutCharOfKey(vk, shift); c >= 0)
        return c;
    for (const CharKey& c : charKeys)
        if (c.vk == vk)
            return BYTE(shift ? c.shifted : c.plain);
    return 0;
}

// Returns the number of characters, 0 or 1. Without a key state of the caller's the state of the
// last retrieved message is used.
int ToAscii(UINT vk, UINT, BYTE* keyState, DWORD* result, UINT) {
    BYTE* state = keyState ? keyState : S().keys;
    int c = CharOfKey(vk & 0xFF, state);
    if (!c)
        return 0;
    if (result)
        *result = DWORD(c);
    return 1;
}

namespace plat::wm {
// VkKeyScan's answer: the key in the low byte, the shift state (1 Shift,
// 2 Ctrl, 8 Kana) in the high byte; 0xFFFF for a character no key gives.
UINT KeyScanOf(unsigned char ch) {
    if (ch >= 0xA1 && ch <= 0xDF) {
        for (const CharKey& k : kanaKeys) {
            if (BYTE(k.plain) == ch)
                return 0x800 | k.vk;
            if (k.shifted && BYTE(k.shifted) == ch)
                return 0x900 | k.vk;
        }
        return 0xFFFF;
    }
    if (ch >= 'a' && ch <= 'z')
        return UINT(ch - 'a' + 'A');
    if (ch >= 'A' && ch <= 'Z')
        return 0x100 | ch;
    if (ch >= '0' && ch <= '9')
        return ch;
    switch (ch) {
    case 13: return VK_RETURN;
    case 9: return VK_TAB;
    case 8: return VK_BACK;
    case 27: return VK_ESCAPE;
    case ' ': return VK_SPACE;
    }
    if (ch >= 1 && ch <= 26)
        return 0x200 | UINT(ch - 1 + 'A');
    for (const CharKey& c : charKeys) {
        // The keypad's operators share their characters with main keys and are never given as the
        // answer: '*' is Shift with the ':' key, 0x100 | VK_OEM_1.
        if (c.vk == VK_MULTIPLY || c.vk == VK_ADD || c.vk == VK_SUBTRACT || c.vk == VK_DIVIDE || c.vk == VK_SPACE)
            continue;
        if (c.plain == char(ch))
            return c.vk;
        if (c.shifted == char(ch))
            return 0x100 | c.vk;
    }
    return 0xFFFF;
}
}  // namespace plat::wm

UINT VkKeyScan(UINT ch) {
    // The display's own layout where it has one (a US board types '@' with
    // Shift, the 106-key board without).
    plat::Backend* b = plat::CurrentBackend();
    if (b && b->keyScan && (unsigned char)ch >= 0x21 && (unsigned char)ch <= 0x7E) {
        UINT scan = b->keyScan((unsigned char)ch);
        // A character the display's layout cannot type is looked up on the 106-key board instead
        // of being reported as missing.
        if (scan != 0xFFFF) return scan;
    }
    return KeyScanOf((unsigned char)(ch));
}

int GetKBCodePage() { return 932; }

// Prefers the text the backend gave with this very key press, which may be several bytes, and
// otherwise works out one character from the key state. Returns FALSE when the key gives none, so
// nothing is queued for arrow keys and the like.
BOOL TranslateMessage(const MSG* msg) {
    if (!msg)
        return FALSE;
    UINT m = msg->message;
    if (m != WM_KEYDOWN && m != WM_SYSKEYDOWN)
        return FALSE;
    InputState& s = S();
    bool sys = m == WM_SYSKEYDOWN;
    std::string text;
    if (!s.keyText.empty() && s.keyTextMsg.hwnd == msg->hwnd && s.keyTextMsg.wParam == msg->wParam &&
        s.keyTextMsg.time == msg->time) {
        text = s.keyText;
    } else {
        BYTE state[256];
        std::memcpy(state, s.keys, 256);
        // Alt does not change the character; WM_SYSCHAR carries it.
        int c = CharOfKey(UINT(msg->wParam) & 0xFF, state);
        if (!c)
            return FALSE;
        text.push_back(char(c));
    }
    // The characters go before anything else waiting, as they belong to
    // this key, and with what it found held.
    BYTE held = 0;
    // Taken from keys, not async: NoteRetrieved will copy these bits back when the character is
    // retrieved, and the modifiers then stay as they were for the key message.
    for (int i = 0; i < 3; i++)
        if (s.keys[MODIFIERS[i]] & 0x80)
            held |= BYTE(1 << i);
    auto pos = s.messages.begin();
    for (unsigned char c : text) {
        pos = s.messages.insert(pos, {MSG{msg->hwnd, UINT(sys ? WM_SYSCHAR : WM_CHAR), c, LPARAM(msg->lParam),
                                          msg->time, msg->pt},
                                      held});
        // Moves behind the character just inserted, so a lead byte stays before its trail byte.
        // insert returns a valid position each time, which matters because it invalidates the
        // earlier iterators of a deque.
        ++pos;
    }
    return TRUE;
}

// ---------------------------------------------------------------- mouse

HWND SetCapture(HWND hwnd) {
    InputState& s = S();
    HWND old = s.capture;
    // An invalid handle releases the capture instead of storing a window that could never receive
    // the mouse.
    s.capture = Get(hwnd) ? hwnd : 0;
    return old;
}

void ReleaseCapture() { S().capture = 0; }

HWND GetCapture() { return Get(S().capture) ? S().capture : 0; }

BOOL GetCursorPos(LPPOINT point) {
    if (!point)
        return FALSE;
    *point = S().cursor;
    return TRUE;
}

BOOL SetCursorPos(int x, int y) {
    // Only the stored position changes: no mouse move is queued and the backend is not told.
    S().cursor = POINT{x, y};
    return TRUE;
}

void ClipCursor(LPCRECT) {}
UINT GetDoubleClickTime() { return S().doubleClickTime; }
// 0 restores the default of 500 milliseconds.
void SetDoubleClickTime(UINT ms) { S().doubleClickTime = ms ? ms : 500; }
BOOL SwapMouseButton(BOOL) { return FALSE; }

// System cursors are their IDC_ numbers as handles; the backend shows them.
HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name) {
    if (!name)
        return 0;
    if (IS_INTRESOURCE(name)) {
        WORD id = WORD(uintptr_t(name));
        if (!instance && ((id >= 32512 && id <= 32516) || (id >= 32640 && id <= 32645)))
            return HCURSOR(id);
        if (instance && ((id >= 32512 && id <= 32516) || (id >= 32640 && id <= 32645)))
            return HCURSOR(id);
    }
    if (instance)
        if (HCURSOR c = plat::LoadResourceCursor(instance, name)) return c;
    // Other cursors of the program are drawn as the arrow.
    return HCURSOR(32512);
}

HCURSOR SetCursor(HCURSOR cursor) {
    InputState& s = S();
    HCURSOR old = s.cursorShape;
    s.cursorShape = cursor;
    // While the pointer is hidden the new shape is only remembered; ShowCursor hands it to the
    // backend when the count returns to 0.
    if (cursor != old && plat::CurrentBackend()->setCursorShape && s.cursorCount >= 0)
        plat::CurrentBackend()->setCursorShape(cursor);
    return old;
}

HCURSOR GetCursor() { return S().cursorShape; }

int ShowCursor(BOOL show) {
    InputState& s = S();
    int was = s.cursorCount;
    s.cursorCount += show ? 1 : -1;
    // Below 0 the pointer is not shown; at 0 again its shape comes back.
    plat::Backend* b = plat::CurrentBackend();
    // The backend is called only when the count crosses zero: from 0 to -1 hides the pointer, from
    // -1 to 0 restores the shape, and from -1 to -2 nothing is sent.
    if (b->setCursorShape && (was < 0) != (s.cursorCount < 0))
        b->setCursorShape(s.cursorCount < 0 ? plat::HIDDEN_CURSOR_SHAPE : int(s.cursorShape));
    return s.cursorCount;
}

BOOL DestroyCursor(HCURSOR) { return TRUE; }

// ---------------------------------------------------------------- accelerators

namespace {
struct AccelTable {
    HACCEL handle;
    std::vector<ACCEL> entries;
};
std::vector<AccelTable>& Accels() {
    static std::vector<AccelTable> a;
    return a;
}
// Counts up and is not wound back, so the handle of a destroyed table is not soon given to another
// one.
HACCEL nextAccel = 0x5000;
}  // namespace

// The entries are copied, so the caller may free its array afterwards. A null array or a count
// below 1 gives 0.
HACCEL CreateAcceleratorTable(const ACCEL* accels, int count) {
    if (!accels || count <= 0)
        return 0;
    AccelTable t{nextAccel++, std::vector<ACCEL>(accels, accels + count)};
    Accels().push_back(t);
    return t.handle;
}

BOOL DestroyAcceleratorTable(HACCEL accel) {
    auto& a = Accels();
    auto it = std::find_if(a.begin(), a.end(), [accel](const AccelTable& t) { return t.handle == accel; });
    if (it == a.end())
        return FALSE;
    a.erase(it);
    return TRUE;
}

HACCEL LoadAccelerators(HINSTANCE, LPCSTR) { return 0; }   // no accelerator resources yet

// Returns 1 when the message matched an entry and its command has been sent; the caller should
// then not pass the message to TranslateMessage or dispatch it, or the key would act twice.
int TranslateAccelerator(HWND hwnd, HACCEL accel, LPMSG msg) {
    if (!msg || !Get(hwnd))
        return 0;
    auto& a = Accels();
    auto it = std::find_if(a.begin(), a.end(), [accel](const AccelTable& t) { return t.handle == accel; });
    if (it == a.end())
        return 0;
    bool keyMsg = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
    bool charMsg = msg->message == WM_CHAR || msg->message == WM_SYSCHAR;
    if (!keyMsg && !charMsg)
        return 0;
    for (const ACCEL& e : it->entries) {
        bool virt = e.fVirt & FVIRTKEY;
        // Entries with FVIRTKEY match key presses by key code, the others match character messages
        // by character. Without this test the virtual key 0x70 (F1) would also answer to the
        // character 'p'.
        if (virt != keyMsg || e.key != (msg->wParam & 0xFFFF))
            continue;
        if (virt) {
            // Each modifier must match exactly: an entry for Ctrl+S does not fire while Shift is
            // held as well. Character entries skip this, since Shift is already part of the
            // character.
            if (bool(e.fVirt & FSHIFT) != (GetKeyState(VK_SHIFT) < 0)) continue;
            if (bool(e.fVirt & FCONTROL) != (GetKeyState(VK_CONTROL) < 0)) continue;
            if (bool(e.fVirt & FALT) != (GetKeyState(VK_MENU) < 0)) continue;
        }
        // The 1 in the high word tells the program that the command came from an accelerator and
        // not from a menu. The function returns right after the send, so the entry is not touched
        // again if the handler destroys the table.
        SendMessage(hwnd, WM_COMMAND, e.cmd, MAKELPARAM(0, 1));
        return 1;
    }
    return 0;
}
