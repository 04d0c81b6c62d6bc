// Key sending and the input method for macros: sendkey, sendkey2, imemode
// and imestatus.
//
// Keys become a queue of key-down and key-up events, with Shift, Ctrl and
// Kana pressed and released around the characters that need them, and are
// played through the platform's journal playback into whatever window of the
// editor has the keyboard, as the message loops run.  After a macro activated
// another program's window the keys go to it through the display at once.
#include <cstring>

#include "macroengine/engine.h"
#include "macroengine/later.h"
#include "plat/desktop.h"

[[maybe_unused]] static const char Version[] = "@(#)keys.cpp version=1";

constexpr int QUEUE_SIZE = 998;
constexpr int MAX_VALUES = 101;

// Bit 1 means key down and bit 0 means the system form of the message. The values index the
// message table in JournalPlaybackProc, and the display path tests bit 1 alone, so the order must
// stay.
enum : uint8_t { KIND_UP = 0, KIND_SYSUP = 1, KIND_DOWN = 2, KIND_SYSDOWN = 3 };

struct KeyEvent {
    uint16_t Key;
    uint8_t Kind;
};

// One slot beyond QUEUE_SIZE holds the zero entry that QueueKeyEvent writes after the last event,
// so even a full queue ends in Key 0.
static KeyEvent queue[QUEUE_SIZE + 1];
static int queued;
// Index of the event being played; events before it stay in the queue until a new playback starts
// and still count against QUEUE_SIZE.
static int playing;
static HHOOK hook;
// Modifiers that the events queued so far leave pressed, not the real keyboard state.
static bool heldShift, heldCtrl, heldAlt, heldKana;

bool KeyPlaybackRunning() { return hook != 0; }

// Copies from the start of the queue, so events already played are included, and returns how many
// were copied.
int KeyQueueEvents(uint16_t* keys, uint8_t* kinds, int max) {
    int n = 0;
    for (; n < queued && n < max; n++) {
        keys[n] = queue[n].Key;
        kinds[n] = queue[n].Kind;
    }
    return n;
}

// Returns 0 and drops the event when the queue is full.
static int QueueKeyEvent(uint16_t key, uint8_t kind) {
    if (queued >= QUEUE_SIZE) return 0;
    queue[queued++] = KeyEvent{key, kind};
    queue[queued] = KeyEvent{0, 0};
    switch (key) {
    case VK_SHIFT: MacroTrace("[SHIFT:%x]", kind); break;
    case VK_CONTROL: MacroTrace("[CTRL:%x]", kind); break;
    case VK_MENU: MacroTrace("[MENU:%x]", kind); break;
    case VK_KANA: MacroTrace("[KANA:%x]", kind); break;
    default: MacroTrace("[%x:%x]", key, kind); break;
    }
    return 1;
}

static LRESULT JournalPlaybackProc(int code, WPARAM wParam, LPARAM lParam) {
    switch (code) {
    // The system may ask for the same event several times, so this case must not advance; only
    // HC_SKIP does.
    case HC_GETNEXT: {
        EVENTMSG* ev = (EVENTMSG*)lParam;
        const KeyEvent& e = queue[playing];
        static const UINT messages[] = {WM_KEYUP, WM_SYSKEYUP, WM_KEYDOWN, WM_SYSKEYDOWN};
        ev->message = messages[e.Kind & 3];
        // The scan code goes in the high byte and the virtual key in the low one: for A, scan code
        // 0x1E and key 0x41 give 0x1E41.
        ev->paramL = MapVirtualKey(e.Key, 0) * 256 + e.Key;
        bool extended = (e.Key >= 0x21 && e.Key <= 0x28) || e.Key == 0x2D || e.Key == 0x2E;
        ev->paramH = 1 | (extended ? 0x8000 : 0);
        ev->time = GetTickCount();
        return 0;
    }
    case HC_SKIP:
        // The end is tested against the current count, so events appended during playback are
        // still played. A zero key also ends it.
        playing++;
        if (playing >= queued || queue[playing].Key == 0) {
            UnhookWindowsHookEx(hook);
            hook = 0;
        }
        return 0;
    case HC_SYSMODALOFF: {
        // The handle is kept in a local because hook is cleared before the call is passed on.
        HHOOK h = hook;
        UnhookWindowsHookEx(hook);
        hook = 0;
        return CallNextHookEx(h, code, wParam, lParam);
    }
    }
    return CallNextHookEx(hook, code, wParam, lParam);
}

// Turns values into events and starts playback, or extends the one running. A value with bit
// 0x8000 is a virtual key sent as it is; without it, a character that VkKeyScan turns into a key
// and modifiers. Returns the hook, or 0 when no playback was started.
static HHOOK MacroSendKeys(const uint16_t* values, int count) {
    int first = hook ? queued : 0;
    if (!hook) {
        heldShift = heldCtrl = heldAlt = heldKana = false;
        queued = 0;
        queue[0] = KeyEvent{0, 0};
        // The low bit is the Caps Lock toggle. One tap turns it off, since the Shift states worked
        // out below would otherwise give the wrong case.
        if (GetKeyState(VK_CAPITAL) & 1) {
            QueueKeyEvent(VK_CAPITAL, KIND_DOWN);
            QueueKeyEvent(VK_CAPITAL, KIND_UP);
        }
        // Releases modifiers the user may still be holding, so they don't combine with the macro's
        // keys.
        QueueKeyEvent(VK_CONTROL, KIND_UP);
        QueueKeyEvent(VK_SHIFT, KIND_UP);
        QueueKeyEvent(VK_MENU, KIND_SYSUP);
    }
    for (int i = 0; i < count; i++) {
        uint16_t k = values[i] & 0x7FFF;
        // A modifier value only presses its key; the release comes at the end, or for Shift before
        // a character that needs none.
        if (k == VK_SHIFT || k == VK_CONTROL || k == VK_MENU) {
            bool& held = k == VK_SHIFT ? heldShift : k == VK_CONTROL ? heldCtrl : heldAlt;
            held = true;
            QueueKeyEvent(k, k == VK_MENU ? KIND_SYSDOWN : KIND_DOWN);
            continue;
        }
        if (!(values[i] & 0x8000)) {
            UINT scan = VkKeyScan(k);
            if ((scan & 0xFFFF) == 0xFFFF) continue;  // no key makes it
            if ((scan & 0xFFFF) < 0xA00) {
                unsigned mods = (scan >> 8) & 0xFF;
                bool shift = mods == 1 || mods == 7 || mods == 9;
                bool ctrl = mods == 2 || mods == 6 || mods == 7;
                bool kana = mods == 8 || mods == 9;
                // Shift changes only when the need changes: "aB" queues A down and up, Shift down,
                // B down and up, with Shift released after the loop. Ctrl, once pressed, stays
                // down until then.
                if (shift != heldShift) {
                    QueueKeyEvent(VK_SHIFT, shift ? KIND_DOWN : KIND_UP);
                    heldShift = shift;
                }
                if (ctrl && !heldCtrl) {
                    QueueKeyEvent(VK_CONTROL, KIND_DOWN);
                    heldCtrl = true;
                }
                if (kana != heldKana) {
                    QueueKeyEvent(VK_KANA, kana ? KIND_DOWN : KIND_UP);
                    heldKana = kana;
                }
            }
            k = (uint16_t)(scan & 0xFF);
        }
        QueueKeyEvent(k, heldAlt ? KIND_SYSDOWN : KIND_DOWN);
        QueueKeyEvent(k, heldAlt ? KIND_SYSUP : KIND_UP);
    }
    if (heldAlt) QueueKeyEvent(VK_MENU, KIND_SYSUP);
    if (heldCtrl) QueueKeyEvent(VK_CONTROL, KIND_UP);
    if (heldShift) QueueKeyEvent(VK_SHIFT, KIND_UP);
    if (heldKana) QueueKeyEvent(VK_KANA, KIND_UP);
    heldShift = heldCtrl = heldAlt = heldKana = false;
    // With a playback running, the hook procedure reaches the appended events by itself.
    if (hook) return hook;
    if (ActiveForeignWindow()) {
        // Another program has the keyboard: the keys go out through the display.
        for (int i = first; i < queued; i++) plat::SendForeignKey(queue[i].Key, (queue[i].Kind & 2) != 0);
        return 0;
    }
    playing = 0;
    if (queued == 0) return 0;
    // This only installs the hook; the keys are played later, as messages are processed.
    hook = SetWindowsHookEx(WH_JOURNALPLAYBACK, JournalPlaybackProc, GetModuleHandle("VJWMAC"), 0);
    return hook;
}

// Collects comma-separated expressions: a string gives one value per byte, a number one virtual
// key, so 13 becomes 0x800D. Strings are cut at MAX_VALUES, while a further comma after that
// raises error 19.
static uint8_t* ExecSendKey(uint8_t* p) {
    uint16_t values[MAX_VALUES + 1];
    int n = 0;
    for (;;) {
        int16_t type;
        intptr_t v = EvalExpression(&p, &type);
        if (!p) return nullptr;
        if (type == TYPE_STRING) {
            MacroString* s = (MacroString*)v;
            int length = s->LengthWord & LW_LENGTH;
            // The unsigned cast keeps a byte such as 0x82 from sign-extending to 0xFF82, which
            // would set the virtual key flag.
            for (int i = 0; i < length && n < MAX_VALUES; i++) values[n++] = (uint8_t)s->Text[i];
            ReleaseString(s);
        } else if (n < MAX_VALUES) {
            values[n++] = (uint16_t)(v | 0x8000);
        }
        if (*p != ',') break;
        if (n >= MAX_VALUES) {
            RaiseRuntimeError(19);
            return nullptr;
        }
        p++;
    }
    values[n] = 0;
    if (n > 0) MacroSendKeys(values, n);
    return p;
}

// ---- the input method

static const uint16_t kModes[] = {0, 0, 0, 0, 0x14, 0x12, 0x0A, 0x11};

// The block is reused between calls, so it is cleared first, and it is unlocked before its handle
// is sent.
static LRESULT SendIme(HWND focus, HGLOBAL block, WORD function, WORD wParam) {
    IMESTRUCT* ime = (IMESTRUCT*)GlobalLock(block);
    if (!ime) return 0;
    std::memset(ime, 0, sizeof *ime);
    ime->fnc = function;
    ime->wParam = wParam;
    GlobalUnlock(block);
    return SendIMEMessageEx(focus, (LPARAM)block);
}

// 1 opens the input method, 2 closes it, and 0 and 3 change nothing. Other values open it and then
// set a conversion mode; those outside 4 to 7 use the mode of 4.
static void ImeSetMode(int32_t n) {
    if (n == 0 || n == 3) return;
    HWND focus = GetFocus();
    if (!focus) return;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE | GMEM_ZEROINIT, sizeof(IMESTRUCT));
    if (!block) return;
    if (n == 1 || n == 2) {
        SendIme(focus, block, IME_SETOPEN, n == 1 ? 1 : 0);
    } else {
        SendIme(focus, block, IME_SETOPEN, 1);
        SendIme(focus, block, IME_SETCONVERSIONMODE, n >= 4 && n <= 7 ? kModes[n] : kModes[4]);
    }
    GlobalFree(block);
}

// Answers in the numbers ImeSetMode takes: 2 when closed, 4 to 7 for the modes it recognises. 0
// means no focus window, no memory or another mode; a plain open state is never reported as 1.
static int ImeStatus() {
    HWND focus = GetFocus();
    if (!focus) return 0;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE | GMEM_ZEROINIT, sizeof(IMESTRUCT));
    if (!block) return 0;
    int result = 0;
    if (SendIme(focus, block, IME_GETOPEN, 0) == 0) {
        result = 2;
    } else {
        unsigned mode = (unsigned)SendIme(focus, block, IME_GETCONVERSIONMODE, 0);
        if (mode & IME_MODE_DBCSCHAR) {
            result = mode & IME_MODE_HIRAGANA ? 4 : mode & IME_MODE_KATAKANA ? 5 : mode & IME_MODE_ALPHANUMERIC ? 7 : 0;
        } else if ((mode & IME_MODE_SBCSCHAR) && (mode & IME_MODE_KATAKANA)) {
            result = 6;
        }
    }
    GlobalFree(block);
    return result;
}

// Code 0x9D sets the input method mode; every other code is handled as key sending.
uint8_t* ExecKeyStatement(uint8_t code, uint8_t* p) {
    if (code == 0x9D) {
        int32_t n;
        if (!EvalInt(p, n)) return nullptr;
        ImeSetMode(n);
        return p;
    }
    return ExecSendKey(p);
}

intptr_t CallKeyFunction(uint8_t code, int16_t*) {
    if (code != 0x90) return Fail(15);
    SkipEmptyParens();
    // An error while reading the parentheses must be reported before the input method is queried.
    if (CalcError()) return FAIL_MARKER;
    return ImeStatus();
}
