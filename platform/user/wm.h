// The window manager's own records and the calls its modules share.
//
// Every window is a Window record reached by its 16-bit handle.  A window's
// rectangles are kept in its parent's client coordinates (for top-level
// windows, the parent is the desktop and these are screen coordinates).
// Children are kept in z-order, topmost first.  A top-level window owns the
// surface that it and all its descendants draw into.
#pragma once

#include <cstdint>
#include <string>
#include <vector>
#include "win.h"

namespace plat {
struct Surface;
struct Backend;
struct InputEvent;
}

namespace plat::wm {

struct WindowClass {
    ATOM atom = 0;
    std::string name;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int clsExtra = 0;
    int wndExtra = 0;
    HINSTANCE instance = 0;
    HICON icon = 0;
    HCURSOR cursor = 0;
    HBRUSH background = 0;
    std::string menuName;          // empty with menuId 0: none
    WORD menuId = 0;               // a menu named by number
    std::vector<uint8_t> extra;
    bool system = false;           // registered by the layer: never unregistered
};

struct ScrollBar {
    int pos = 0;
    int min = 0;
    int max = 100;
    UINT disabled = ESB_ENABLE_BOTH;
    bool shown = true;             // window scroll bars: WS_VSCROLL/WS_HSCROLL decide too
};

struct Prop {
    std::string name;              // empty when given by atom
    ATOM atom = 0;
    HANDLE data = 0;
};

struct Window {
    HWND hwnd = 0;
    WindowClass* cls = nullptr;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent = 0;
    HWND owner = 0;
    std::vector<HWND> children;    // topmost first
    RECT window = {0, 0, 0, 0};    // parent client coordinates
    RECT client = {0, 0, 0, 0};    // parent client coordinates
    std::string text;
    UINT id = 0;                   // child windows
    HMENU menu = 0;                // other windows
    HMENU sysMenu = 0;
    HINSTANCE instance = 0;
    std::vector<uint8_t> extra;
    std::vector<Prop> props;
    LONG_PTR userData = 0;

    // Painting: the update area in client coordinates.
    bool updatePending = false;
    RECT update = {0, 0, 0, 0};
    bool eraseNeeded = false;
    bool frameNeeded = false;
    bool internalPaint = false;
    bool redrawOff = false;        // WM_SETREDRAW FALSE
    bool painting = false;

    ScrollBar vscroll;
    ScrollBar hscroll;

    RECT normal = {0, 0, 0, 0};    // restored placement while minimised or maximised
    POINT iconPos = {-1, -1};
    bool hasIconPos = false;
    bool destroying = false;
    bool createDone = false;
    bool active = false;           // drawn active (WM_NCACTIVATE)
    bool acceptFiles = false;
    bool imeDisabled = false;
    HWND lastActivePopup = 0;
    Surface* surface = nullptr;    // top-level windows
    RECT dirty = {0, 0, 0, 0};     // part of the surface not yet presented
    void* mdi = nullptr;           // MDI client state (mdi.cpp)
    int modalDisable = 0;
};

// ---- window.cpp
Window* Get(HWND hwnd);                 // null for a handle that is not a live window
HWND Desktop();
Window* DesktopWindow();
bool IsTopLevel(const Window* w);       // a child of the desktop
Window* TopLevelOf(Window* w);
bool IsVisibleChain(const Window* w);   // the window and all parents visible
std::vector<HWND> AllWindows();         // every live window, desktop excluded, parents first
void UnlinkFromParent(Window* w);
void LinkIntoParent(Window* w, HWND insertAfter);
WindowClass* FindClass(LPCSTR name, HINSTANCE instance);
// Builders of the layer's own classes call this once the tables exist.
typedef void (*ClassRegistrar)();
void AddSystemClassRegistrar(ClassRegistrar registrar);
ATOM RegisterSystemClass(const WNDCLASS* wc);

// ---- geometry.cpp
POINT ClientOrigin(const Window* w);    // screen position of the client's (0,0)
POINT WindowOrigin(const Window* w);    // screen position of the window's (0,0)
RECT ScreenWindowRect(const Window* w);
RECT ScreenClientRect(const Window* w);
// Where the non-client parts lie, in window coordinates.
struct Frame {
    RECT client;
    RECT caption;        // empty when none
    RECT sysBox, minBox, maxBox;
    RECT menuBar;
    RECT vscroll, hscroll, sizeBox;
    int border;
};
Frame LayoutFrame(const Window* w);
void LayoutFrameFor(DWORD style, DWORD exStyle, bool menu, int width, int height, Frame* f);
void RecalcClient(Window* w);           // WM_NCCALCSIZE and the client rect
bool SetPosition(Window* w, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
int ScreenWidth();
int ScreenHeight();

// ---- queue.cpp
uint32_t Now();
void PostInput(const MSG& msg);         // a translated input message
bool HaveInput();
// A modal loop of the layer: counts nesting so that the backend knows to call
// the test's callback, and reports when no input will ever come.
void ModalEnter();
void ModalLeave();
int ModalDepth();
// One message for a modal loop.  False when the loop must end: WM_QUIT came
// (it is posted again for the outer loop) or no input will come (headless
// with nothing left to answer it), in which case *cancelled is set.
bool ModalGetMessage(MSG* msg, bool* cancelled);
void RemoveMessagesFor(HWND hwnd);
void KillTimersOf(HWND hwnd);
LRESULT CallHooks(int type, int code, WPARAM wParam, LPARAM lParam, bool* called);
void ResetQueue();

// ---- input.cpp
void SetKeyDown(UINT vk, bool down, bool async);
void ActivateTopLevel(Window* w, int how);    // how: WA_ACTIVE / WA_CLICKACTIVE
void WindowGone(Window* w);                   // focus, capture, activation leave it
HWND FocusWindow();
HWND ActiveWindowHandle();
void CursorPos(POINT* p);
void SetCursorPosInternal(POINT p);
bool KeyIsDown(UINT vk);
void ResetInput();

// ---- paint.cpp
void InvalidateArea(Window* w, const RECT* rect, bool erase, bool children);
void InvalidateFrame(Window* w);
bool FindPaintWindow(HWND filter, HWND* found);
void ExposeWindow(Window* w);                  // the whole window needs drawing
void MarkDirty(Window* top, RECT surfaceRect);
void PresentAll();
void SurfaceFor(Window* top);                  // creates or resizes a top-level surface
void DropSurface(Window* top);
void CaretWindowGone(HWND hwnd);
void CaretTick();
uint32_t CaretNextTick();                      // 0 when nothing blinks
void CaretHideForPaint(HWND hwnd, bool hide);
void ResetPaint();

// ---- defproc.cpp
void DrawFrame(Window* w);                     // non-client parts
SIZE IconicSize();                             // a minimised window, its title included
RECT IconicFrame(const Window* w);             // its icon, in the window's own pixels
bool PaintedAsIcon(Window* w);                 // a minimised window with a class icon, drawn
LRESULT HitTest(Window* w, POINT screen);
HBRUSH SysColorBrush(int index);

// ---- scrollbar.cpp
void DrawWindowScrollBars(Window* w, HDC dc);
void TrackWindowScrollBar(Window* w, int bar, POINT screen);
ScrollBar* WindowScrollBar(Window* w, int bar);

// ---- menu.cpp
void DrawMenuBarOf(Window* w, HDC dc, RECT bar);
int MenuBarHeight(Window* w);
void MenuBarMouse(Window* w, POINT screen);     // a click on the menu bar
void MenuBarKey(Window* w, UINT key);           // Alt, F10 or Alt+letter (key: 0 or the char)
void DestroyMenusOf(Window* w);
bool MenuLoopActive();

// ---- mdi.cpp
void RegisterMdiClientClass();
void MdiChildClicked(HWND hwnd);
bool IsMdiChild(const Window* w);
void RegisterScrollBarClass();
HWND WindowAtForMouse(POINT point);
void DropEvent(const InputEvent& e);
void ArrangeIcons(Window* parent);
bool AltPressedAlone();
int CaretHideCount(HWND* owner, bool* drawn, RECT* rect);
bool HasHook(int type);

}  // namespace plat::wm
