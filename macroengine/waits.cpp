// The abort poll, doevents, the waits and key queries, input flushing, the
// four stop switches and the profile statement and function of macros.
//
// Every wait takes its messages through the platform's queue, so input that
// a person (or a test) makes reaches it the same way.  With the stopmacro
// switch off the poll ends at the first message that is not input; that
// message is dispatched, never lost.
#include <dlfcn.h>

#include <cstring>

#include "macroengine/engine.h"
#include "macroengine/later.h"
#include "plat/clock.h"
#include "plat/unicode.h"

[[maybe_unused]] static const char Version[] = "@(#)waits.cpp version=1";

static bool IsKeyboardMessage(UINT m) { return m >= 0x100 && m <= 0x108; }
static bool IsMouseMessage(UINT m) { return (m >= 0x200 && m <= 0x209) || (m >= 0xA0 && m <= 0xA9); }
static bool IsInput(UINT m) { return IsKeyboardMessage(m) || IsMouseMessage(m); }
static bool IsKeyDown(const MSG& m) { return m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN; }
static bool IsBreak(const MSG& m) { return IsKeyDown(m) && m.wParam == VK_CANCEL; }

void FlushAsyncKeys() {
    for (int vk = 1; vk < 255; vk++) GetAsyncKeyState(vk);
}

static bool FlushAllowed() {
    HWND owner = MacroOwnerWindow();
    return owner && IsWindow(owner) && !KeyPlaybackRunning();
}

// Keys the macro itself is playing are not the user's: while they play,
// nothing is flushed (taking messages would play them and drop them).
void FlushPendingInput() {
    MacroTrace("dk");
    if (!FlushAllowed()) return;
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE | PM_NOYIELD)) {
        if (!IsInput(msg.message)) DispatchMessage(&msg);
    }
}

// The first key message that was already waiting when the run began.
static MSG typedAhead;
static bool typedAheadWaiting;

static bool SameMessage(const MSG& a, const MSG& b) {
    return a.hwnd == b.hwnd && a.message == b.message && a.wParam == b.wParam && a.lParam == b.lParam &&
           a.time == b.time;
}

void NoteKeysTypedAhead() {
    typedAheadWaiting =
        FlushAllowed() && PeekMessage(&typedAhead, 0, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE | PM_NOYIELD);
}

// Keys typed before an event macro began are the user's next commands (a
// Ctrl+End pressed while the opened file was still being read): while the
// first of them still waits, the macro took none, and they all stay queued
// in their order, their modifier state intact, which taking them out and
// posting them again would lose.  Other input is dropped as at every end.
void FlushInputAtRunEnd() {
    MSG msg;
    bool keep = typedAheadWaiting && !RanWithAbortPoll() && FlushAllowed() &&
                PeekMessage(&msg, 0, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE | PM_NOYIELD) && SameMessage(msg, typedAhead);
    typedAheadWaiting = false;
    if (!keep) {
        FlushPendingInput();
        return;
    }
    MacroTrace("dk");
    static const UINT notKeys[2][2] = {{0, WM_KEYFIRST - 1}, {WM_KEYLAST + 1, UINT(-1)}};
    for (bool took = true; took;) {
        took = false;
        for (const auto& range : notKeys) {
            while (PeekMessage(&msg, 0, range[0], range[1], PM_REMOVE | PM_NOYIELD)) {
                took = true;
                if (!IsInput(msg.message)) DispatchMessage(&msg);
            }
        }
    }
}

// Drops pending input before a box, a menu or a key wait unless the macro
// asked to keep it (stopdestroykey bit 1).
void FlushInputBeforeBox() {
    if (!(Switches().StopDestroyKey & 2)) FlushPendingInput();
}

int AbortPoll(int ask) {
    HWND owner = MacroOwnerWindow();
    if (!owner || !IsWindow(owner)) return 0;
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
        UINT m = msg.message;
        if (m == WM_RBUTTONDOWN || m == 0xA4) {
            if (ask && IsWindowEnabled(owner)) {
                int answer = MessageBox(MacroOwnerWindow(), "中止しますか？", "ＶＪ：マクロの中止", 0x34);
                if (answer == IDYES) return 1;
                FlushAsyncKeys();
            }
            continue;
        }
        if (IsBreak(msg)) {
            RaiseRuntimeError(43);
            EnableWindow(owner, TRUE);
            return 1;
        }
        if (IsInput(m)) continue;
        if (ask) TranslateMessage(&msg);
        DispatchMessage(&msg);
        if (!ask) return 0;
    }
    return 0;
}

static uint8_t* DoEvents(uint8_t* p) {
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
        if (IsBreak(msg)) {
            RaiseRuntimeError(43);
            return nullptr;
        }
        if (IsKeyboardMessage(msg.message)) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return p;
}

// ---- profiles

// VMACPROF.INI in the directory of the engine's own module file.
static bool DefaultProfile(char* out, int size) {
    Dl_info info;
    if (!dladdr((void*)&DefaultProfile, &info) || !info.dli_fname) return false;
    std::string path;
    if (!plat::Utf8ToSjis(info.dli_fname, &path)) return false;
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return false;
    path.resize(slash + 1);
    path += "VMACPROF.INI";
    if ((int)path.size() >= size) return false;
    std::memcpy(out, path.c_str(), path.size() + 1);
    return true;
}

static int Length(const MacroString* s) { return s->LengthWord & LW_LENGTH; }

static uint8_t* WriteProfile(uint8_t* p) {
    MacroString* parts[4] = {};
    int n = 0;
    while (n < 4) {
        if (!EvalString(p, parts[n])) break;
        n++;
        if (*p != ',') break;
        p++;
    }
    uint8_t* next = StopFlag() ? nullptr : p;
    if (next) {
        if (n < 2 || Length(parts[0]) == 0 || Length(parts[1]) == 0) {
            RaiseRuntimeError(n < 2 ? 14 : 16);
            next = nullptr;
        } else if (n < 3) {
            RaiseRuntimeError(14);
            next = nullptr;
        }
    }
    if (next) {
        char file[256];
        bool named = n == 4 && Length(parts[3]) > 0;
        if (named) FormatText(file, sizeof file, "%s", parts[3]->Text);
        if (named || DefaultProfile(file, sizeof file)) {
            const char* value = Length(parts[2]) ? parts[2]->Text : nullptr;
            WritePrivateProfileString(parts[0]->Text, parts[1]->Text, value, file);
        }
    }
    for (int i = 0; i < n; i++) ReleaseString(parts[i]);
    return next;
}

static intptr_t GetProfile(int16_t* type) {
    static const int types[] = {TYPE_STRING, TYPE_STRING, 11, 0};
    intptr_t v[3];
    if (!ParseTypedArgs(v, types)) return FAIL_MARKER;
    MacroString* section = (MacroString*)v[0];
    MacroString* key = (MacroString*)v[1];
    MacroString* named = v[2] == FAIL_MARKER ? nullptr : (MacroString*)v[2];
    char file[256];
    char text[256] = "";
    bool have = named && Length(named) > 0;
    if (have) FormatText(file, sizeof file, "%s", named->Text);
    if (have || DefaultProfile(file, sizeof file))
        GetPrivateProfileString(section->Text, key->Text, "", text, sizeof text, file);
    ReleaseString(section);
    ReleaseString(key);
    if (named) ReleaseString(named);
    MacroString* s = TempStringFromCstr(text);
    if (!s) return FAIL_MARKER;
    *type = TYPE_STRING;
    return (intptr_t)s;
}

// ---- key waits and queries


// inputkey (chars false) and inputchar (chars true).
static intptr_t WaitForKey(bool chars) {
    SkipEmptyParens();
    if (CalcError()) return FAIL_MARKER;
    FlushInputBeforeBox();
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
        UINT m = msg.message;
        if (!chars) {
            if (m == WM_LBUTTONDOWN || m == 0xA1) return 1;
            if (m == WM_RBUTTONDOWN || m == 0xA4) return 2;
            if (m == WM_MBUTTONDOWN || m == 0xA7) return 4;
        }
        if (IsKeyDown(msg)) {
            if (msg.wParam == VK_CANCEL) return Fail(43);
            if (msg.wParam >= 16 && msg.wParam <= 21) continue;
            if (!chars) return (int32_t)msg.wParam;
            if (msg.wParam >= VK_LEFT && msg.wParam <= VK_DOWN) return 28 + (int32_t)(msg.wParam - VK_LEFT);
            TranslateMessage(&msg);
            continue;
        }
        if (m == WM_CHAR) return chars ? (uint8_t)msg.wParam : (int32_t)msg.wParam;
        if (IsInput(m)) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    PostQuitMessage((int)msg.wParam);  // the quit belongs to the editor's loop
    return 0;
}

static intptr_t AnyKeyPressed() {
    SkipEmptyParens();
    if (CalcError()) return FAIL_MARKER;
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
        if (IsKeyDown(msg)) {
            if (msg.wParam == VK_CANCEL) {
                RaiseRuntimeError(43);
                return 3;
            }
            return (int32_t)msg.wParam;
        }
        if (IsInput(msg.message)) continue;
        DispatchMessage(&msg);
    }
    return 0;
}

static intptr_t KeyQuery(uint8_t code) {
    static const int types[] = {TYPE_INT, 0};
    intptr_t v[1];
    if (!ParseTypedArgs(v, types)) return FAIL_MARKER;
    int vk = (int)(int32_t)v[0];
    switch (code) {
    case 0xBD:
        if (vk == 0) {
            FlushAsyncKeys();
            return 0;
        }
        return GetAsyncKeyState(vk) & 1 ? -1 : 0;
    case 0xBF: return GetKeyState(vk) & 0x8000 ? -1 : 0;
    }
    int32_t ms = vk;  // _sleep
    if (ms >= 0 && ms <= 100000) plat::SleepMilliseconds((uint32_t)ms);
    return 0;
}

uint8_t* ExecWaitStatement(uint8_t code, uint8_t* p) {
    switch (code) {
    case 0x25: return DoEvents(p);
    case 0x34: return WriteProfile(p);
    }
    int32_t value;
    if (!EvalInt(p, value)) return nullptr;
    RunSwitches& s = Switches();
    switch (code) {
    case 0x29: s.StopMacro = value != 0; break;
    case 0x33: s.StopInputBox = value != 0; break;
    case 0x36: s.StopDispatchEvent = value != 0; break;
    case 0x39: s.StopDestroyKey = (uint16_t)value; break;
    }
    return p;
}

intptr_t CallWaitFunction(uint8_t code, int16_t* type) {
    switch (code) {
    case 0xBB: return WaitForKey(false);
    case 0xBC: return WaitForKey(true);
    case 0xBE: return GetProfile(type);
    case 0xC0: return AnyKeyPressed();
    case 0xBD: case 0xBF: case 0xDD: return KeyQuery(code);
    }
    return Fail(15);
}
