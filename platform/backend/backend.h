// What a backend gives the platform core: top-level surfaces on a screen (or
// in memory), input events, the clipboard's outside end and a clock.  The
// core owns all semantics; a backend only carries these.
#pragma once

#include <cstdint>
#include <string>
#include <vector>
#include "win/types.h"

namespace plat {

struct Surface;

// One input event, in screen coordinates, as a person made it.
struct InputEvent {
    enum Kind { KeyDown, KeyUp, Char, MouseMove, ButtonDown, ButtonUp, Wheel,
                Close, Activate, Deactivate, Resize, Move, Expose, DropFiles, ImeString } kind;
    HWND window = 0;            // the top-level window it happened on
    unsigned virtualKey = 0;    // KeyDown / KeyUp
    unsigned scanCode = 0;
    bool extended = false;
    unsigned button = 0;        // 1 left, 2 right, 3 middle; Wheel: 4 up, 5 down
    int x = 0, y = 0;           // screen position
    int width = 0, height = 0;  // Resize
    std::string text;           // Char / ImeString: Shift-JIS; DropFiles: NUL-separated paths
};

struct Backend {
    const char* name;
    bool (*open)();                                   // false: no usable display
    void (*close)();
    void (*createTopLevel)(HWND hwnd, RECT screenRect, bool framed, const char* title);
    void (*destroyTopLevel)(HWND hwnd);
    void (*placeTopLevel)(HWND hwnd, RECT screenRect);
    // activate: the window is shown to take the keyboard (false for a
    // window shown without activation: floating bars, tooltips).
    void (*showTopLevel)(HWND hwnd, bool visible, bool activate);
    void (*setTitle)(HWND hwnd, const char* title);   // Shift-JIS
    void (*present)(HWND hwnd, Surface* surface, RECT dirty);
    // Waits at most timeoutMs for events and hands each to PostInputEvent;
    // returns false when nothing came.  Headless runs the test's callback here.
    bool (*waitEvents)(int timeoutMs);
    uint32_t (*now)();                                // milliseconds
    bool (*setClipboardText)(const std::string& sjis);
    bool (*getClipboardText)(std::string* sjis);
    void (*setCursorShape)(int idc);
    void (*beep)(unsigned type);
    // Other programs' top-level windows (plat/desktop.h); null: none.
    void (*foreignWindows)(std::vector<struct ForeignWindow>* out);
    bool (*activateForeign)(uint32_t id);
    bool (*sendForeignKey)(unsigned virtualKey, bool down);
    // Brings a top-level window above other programs' and gives it the
    // keyboard (a request of another program to show it); null: nothing.
    void (*raiseTopLevel)(HWND hwnd);
    // The input method's outside end; null where there is none.  The spot
    // is the conversion point in the top-level window's own pixels (set
    // false: back to the method's default place); the area (same pixels;
    // null: the whole window) is where the method may draw its text, in
    // rows lineHeight apart (0: the method's own spacing).  The open state
    // answers -1 where the server keeps none the program can set or read.
    void (*imeSetSpot)(HWND topLevel, bool set, int x, int y, const RECT* area, int lineHeight);
    int (*imeSetOpen)(HWND topLevel, bool open);
    int (*imeGetOpen)(HWND topLevel);
    void (*imeEnable)(bool enabled);
    // Opens the method's own tool for registering a word; false when none.
    bool (*imeRegisterWord)();
    // How many characters of the text getClipboardText gave last had no
    // Shift-JIS counterpart and became 〓; null: the text never needs it.
    int (*clipboardReplaced)();
    // The key of the keyboard's layout that types a character, as VkKeyScan
    // answers (the virtual key, 0x100 when Shift is needed); 0xFFFF when no
    // key types it.  Null: the Japanese 106-key board of the platform.
    unsigned (*keyScan)(unsigned char ch);
    // The character of ASCII the layout's key of a virtual key types, with
    // or without Shift; -1 when it has no such key.  Null: the 106-key board.
    int (*keyChar)(unsigned virtualKey, bool shift);
};

// The active backend (headless unless the program chose X11).
Backend* CurrentBackend();
void SelectBackend(Backend* backend);
Backend* HeadlessBackend();
Backend* X11Backend();

// The backend the program asked for: $VJ_BACKEND ("headless" or "x11";
// empty means x11).  Null when that backend is not built in.
Backend* BackendFromEnvironment();

// Called by a backend for every event it takes in.
void PostInputEvent(const InputEvent& event);

// Called by a backend's open when it knows the size of its screen
// (GetSystemMetrics(SM_CXSCREEN) and the like); 1024 x 768 until then.
void SetScreenSize(int width, int height);

}  // namespace plat
