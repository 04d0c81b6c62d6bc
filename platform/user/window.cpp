// Window classes and windows: the handle table, creation and destruction
// with the original message order, window words, properties, text and the
// relations between windows (parent, owner, z-order, enumeration).
//
// A handle names at most one live window; freed handles are not reused
// until the table has gone round once, so a stale handle stays invalid for
// a long time.  The desktop is a window of its own whose children are the
// top-level windows.
#include "user/wm.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <strings.h>

#include "backend/backend.h"
#include "user/dialogctl.h"
#include "gdi/surface.h"

namespace plat::wm {
namespace {

// Keeps every window in one table indexed by handle and builds the window API on it. Creation
// looks up a class, fills a Window, links it into its parent's child list and then sends the
// creation messages; destruction hides the window, takes its owned windows, sends WM_DESTROY down
// the tree and frees it from the leaves up. The order of a child list is the z-order, front being
// topmost, and lookups, enumeration and GetWindow all rely on that. Any message can run a handler
// that destroys windows, so code that goes on after a send should look the handle up again through
// Get rather than trust its pointer.
constexpr HWND FirstHandle = 0x0100;
// Exclusive bound: the last handle given out is 0xFEFF. The desktop's 0x0010 lies below the range,
// so NewHandle can never return it.
constexpr HWND LastHandle = 0xFF00;

// The live windows by handle.  A plain array in zeroed static storage: a
// program that makes few windows touches few of its pages, and nothing is
// cleared or torn down at the start or the end of a run.
Window* windowTable[65536];

struct Tables {
    HWND next = FirstHandle;
    // Held by unique_ptr so that a class stays at the same address when the vector grows; each
    // Window keeps a raw pointer to its class.
    std::vector<std::unique_ptr<WindowClass>> classes;
    std::vector<ClassRegistrar> registrars;
    bool registrarsRun = false;
    ATOM nextAtom = 0xC000;
    HWND desktop = 0;
};

Tables& T() {
    static Tables t;
    return t;
}

// Searches on from the last handle given out, not from the start, which is what delays reuse.
// After one full round of 0xFE00 slots without a free one it returns 0, and CreateWindowEx fails.
HWND NewHandle() {
    Tables& t = T();
    for (int n = 0; n < LastHandle - FirstHandle; ++n) {
        HWND h = t.next;
        // Moves on before the slot is tested, so a taken handle is skipped: with next at 0xFEFF,
        // the following value is 0x0100.
        t.next = (h + 1 >= LastHandle) ? FirstHandle : HWND(h + 1);
        if (!windowTable[h])
            return h;
    }
    return 0;
}

LRESULT DesktopProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

void RunRegistrars() {
    Tables& t = T();
    if (t.registrarsRun)
        return;
    // Set before the calls, because a registrar that comes back through RegisterClass or FindClass
    // would otherwise start the whole run again.
    t.registrarsRun = true;
    RegisterMdiClientClass();
    RegisterScrollBarClass();
    for (ClassRegistrar r : t.registrars)
        r();
}

bool NameIs(const std::string& a, LPCSTR b) { return strcasecmp(a.c_str(), b) == 0; }

WindowClass* ClassByAtom(ATOM atom) {
    for (auto& c : T().classes)
        if (c->atom == atom)
            return c.get();
    return nullptr;
}

}  // namespace

// Null for 0 and for a handle whose window is gone, so callers test the result instead of checking
// the handle first.
Window* Get(HWND hwnd) {
    if (!hwnd)
        return nullptr;
    return windowTable[hwnd];
}

// Made on first use and outside CreateWindowEx: it gets no creation messages and its class is not
// in the class list, so FindClass cannot find it. DestroyWindow refuses its handle.
Window* DesktopWindow() {
    Tables& t = T();
    if (!t.desktop) {
        auto w = std::make_unique<Window>();
        static WindowClass desktopClass;
        desktopClass.name = "#32769";
        desktopClass.proc = DesktopProc;
        desktopClass.system = true;
        desktopClass.background = 0;
        w->hwnd = 0x0010;
        w->cls = &desktopClass;
        w->proc = DesktopProc;
        w->style = WS_VISIBLE | WS_CLIPCHILDREN;
        w->window = RECT{0, 0, ScreenWidth(), ScreenHeight()};
        w->client = w->window;
        w->createDone = true;
        t.desktop = w->hwnd;
        windowTable[t.desktop] = w.release();
    }
    return windowTable[t.desktop];
}

HWND Desktop() { return DesktopWindow()->hwnd; }

bool IsTopLevel(const Window* w) { return w && w->parent == Desktop(); }

// Climbs until the next parent would be the desktop: for a button in a panel in a frame it gives
// the frame.
Window* TopLevelOf(Window* w) {
    while (w && w->parent && w->parent != Desktop())
        w = Get(w->parent);
    return w;
}

// True only if the window and all its ancestors below the desktop have WS_VISIBLE. A chain that
// ends before reaching the desktop counts as not visible.
bool IsVisibleChain(const Window* w) {
    HWND desk = Desktop();
    while (w && w->hwnd != desk) {
        if (!(w->style & WS_VISIBLE))
            return false;
        w = Get(w->parent);
    }
    return w != nullptr;
}

// Returns a snapshot without the desktop, each parent before its children. Callers that destroy
// windows while walking it must check each handle again.
std::vector<HWND> AllWindows() {
    std::vector<HWND> out;
    std::vector<HWND> stack{Desktop()};
    while (!stack.empty()) {
        Window* w = Get(stack.back());
        stack.pop_back();
        if (!w)
            continue;
        if (w->hwnd != Desktop())
            out.push_back(w->hwnd);
        // Pushed in reverse so that the topmost child is popped, and listed, first.
        for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
            stack.push_back(*it);
    }
    return out;
}

void UnlinkFromParent(Window* w) {
    Window* p = Get(w->parent);
    if (!p)
        return;
    auto& c = p->children;
    c.erase(std::remove(c.begin(), c.end(), w->hwnd), c.end());
}

// Places w in the list of the parent already set in w->parent. Any earlier entry is removed first,
// so a call on a linked window moves it and cannot list it twice.
void LinkIntoParent(Window* w, HWND insertAfter) {
    Window* p = Get(w->parent);
    if (!p)
        return;
    auto& c = p->children;
    c.erase(std::remove(c.begin(), c.end(), w->hwnd), c.end());
    if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
        // Topmost windows stay above the others.
        auto pos = c.begin();
        // WS_EX_TOPMOST decides the place, not which of the three constants was passed. With T
        // topmost and the list T, A, a plain B goes in as T, B, A.
        if (!(w->exStyle & WS_EX_TOPMOST))
            while (pos != c.end() && Get(*pos) && (Get(*pos)->exStyle & WS_EX_TOPMOST))
                ++pos;
        pos = c.insert(pos, w->hwnd);
        // A top-level window brought up keeps the windows it owns above it,
        // as the original platform does (a floating tool bar over its frame).
        if (p->hwnd == Desktop()) {
            // Collected first and moved afterwards, since moving entries would upset the loop over
            // the same list.
            std::vector<HWND> owned;
            for (HWND h : c) {
                Window* o = h == w->hwnd ? nullptr : Get(h);
                // Follows the owner chain, so a tip owned by a dialog owned by w counts too. The
                // limit of 16 steps ends the walk if owners form a loop.
                for (int depth = 0; o && depth < 16 && o->owner != w->hwnd; depth++) o = Get(o->owner);
                if (o && o->owner == w->hwnd) owned.push_back(h);
            }
            for (HWND h : owned) {
                c.erase(std::remove(c.begin(), c.end(), h), c.end());
                // Each goes directly in front of w, which keeps their order: w, tip, dialog
                // becomes tip, dialog, w.
                c.insert(std::find(c.begin(), c.end(), w->hwnd), h);
            }
        }
    } else if (insertAfter == HWND_BOTTOM) {
        c.push_back(w->hwnd);
    } else {
        auto pos = std::find(c.begin(), c.end(), insertAfter);
        // If the named sibling is not in the list, the window goes to the bottom.
        c.insert(pos == c.end() ? c.end() : pos + 1, w->hwnd);
    }
}

// Accepts a name, compared without regard to case, or an atom passed as a small integer. The
// registrars run first, so built-in classes can be found even before the program registers any of
// its own.
WindowClass* FindClass(LPCSTR name, HINSTANCE instance) {
    RunRegistrars();
    if (!name)
        return nullptr;
    auto& cs = T().classes;
    if (IS_INTRESOURCE(name))
        return ClassByAtom(ATOM(uintptr_t(name)));
    WindowClass* global = nullptr;
    WindowClass* any = nullptr;
    for (auto& c : cs) {
        if (!NameIs(c->name, name))
            continue;
        // A class the asking instance registered for itself wins at once; global and other matches
        // are only remembered while the search goes on.
        if (!c->system && c->instance == instance && !(c->style & CS_GLOBALCLASS))
            return c.get();
        if (!c->system && (c->style & CS_GLOBALCLASS) && !global)
            global = c.get();
        if (!any)
            any = c.get();
    }
    // An application's global class comes before the layer's own; a class
    // of another instance of this program is still found, as one program
    // registers for all of its modules here.
    return global ? global : any;
}

void AddSystemClassRegistrar(ClassRegistrar registrar) {
    Tables& t = T();
    t.registrars.push_back(registrar);
    // A registrar added after the run would not be called again, so it is called now.
    if (t.registrarsRun)
        registrar();
}

// Copies the WNDCLASS, so the caller's strings may go away afterwards. Returns 0 for a missing
// name or procedure, extra sizes outside 0 to 4096, a name given as an integer, or a duplicate.
static ATOM AddClass(const WNDCLASS* wc, bool system) {
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc || wc->cbClsExtra < 0 ||
        wc->cbWndExtra < 0 || wc->cbClsExtra > 4096 || wc->cbWndExtra > 4096)
        return 0;
    Tables& t = T();
    LPCSTR name = wc->lpszClassName;
    if (IS_INTRESOURCE(name))
        return 0;
    // Program and built-in classes do not clash: a program may register a name that a built-in
    // class has, and FindClass then prefers the program's. Two instances may share a name too,
    // unless the one registered earlier is global.
    for (auto& c : t.classes)
        if (NameIs(c->name, name) && c->system == system &&
            (system || c->instance == wc->hInstance || (c->style & CS_GLOBALCLASS)))
            return 0;
    auto c = std::make_unique<WindowClass>();
    c->atom = t.nextAtom++;
    c->name = name;
    c->style = wc->style;
    c->proc = wc->lpfnWndProc;
    c->clsExtra = wc->cbClsExtra;
    c->wndExtra = wc->cbWndExtra;
    c->instance = wc->hInstance;
    c->icon = wc->hIcon;
    c->cursor = wc->hCursor;
    c->background = wc->hbrBackground;
    if (wc->lpszMenuName) {
        if (IS_INTRESOURCE(wc->lpszMenuName))
            c->menuId = WORD(uintptr_t(wc->lpszMenuName));
        else
            c->menuName = wc->lpszMenuName;
    }
    c->extra.assign(size_t(wc->cbClsExtra), 0);
    c->system = system;
    ATOM atom = c->atom;
    t.classes.push_back(std::move(c));
    return atom;
}

ATOM RegisterSystemClass(const WNDCLASS* wc) { return AddClass(wc, true); }

}  // namespace plat::wm

using namespace plat::wm;

// ---------------------------------------------------------------- classes

ATOM RegisterClass(const WNDCLASS* wc) {
    RunRegistrars();
    return AddClass(wc, false);
}

BOOL UnregisterClass(LPCSTR className, HINSTANCE instance) {
    auto& cs = T().classes;
    WindowClass* c = FindClass(className, instance);
    if (!c || c->system)
        return FALSE;
    // Windows point straight at their class, so erasing one still in use would leave them with a
    // dangling pointer.
    for (HWND h : AllWindows())
        if (Get(h)->cls == c)
            return FALSE;
    cs.erase(std::remove_if(cs.begin(), cs.end(), [c](auto& p) { return p.get() == c; }), cs.end());
    return TRUE;
}

BOOL GetClassInfo(HINSTANCE instance, LPCSTR className, WNDCLASS* wc) {
    WindowClass* c = FindClass(className, instance);
    if (!c || !wc)
        return FALSE;
    wc->style = c->style;
    wc->lpfnWndProc = c->proc;
    wc->cbClsExtra = c->clsExtra;
    wc->cbWndExtra = c->wndExtra;
    wc->hInstance = c->instance;
    wc->hIcon = c->icon;
    wc->hCursor = c->cursor;
    wc->hbrBackground = c->background;
    // This pointer and the class name below point into the stored class, not into copies, so they
    // last only as long as the class is registered.
    wc->lpszMenuName = c->menuId ? MAKEINTRESOURCE(c->menuId)
                                 : (c->menuName.empty() ? nullptr : c->menuName.c_str());
    wc->lpszClassName = c->name.c_str();
    return TRUE;
}

int GetClassName(HWND hwnd, LPSTR buffer, int size) {
    Window* w = Get(hwnd);
    if (!w || !buffer || size <= 0)
        return 0;
    // Leaves room for the terminator: with size 4, "STATIC" becomes "STA" and 3 is returned.
    int n = std::min<int>(int(w->cls->name.size()), size - 1);
    std::memcpy(buffer, w->cls->name.data(), size_t(n));
    buffer[n] = 0;
    return n;
}

// Checks that the whole value lies inside the extra bytes: with 8 bytes, a 4-byte value fits at
// index 4 but not at 6. The callers use memcpy because the index need not be aligned.
static bool ExtraFits(const std::vector<uint8_t>& v, int index, int bytes) {
    return index >= 0 && size_t(index) + size_t(bytes) <= v.size();
}

WORD GetClassWord(HWND hwnd, int index) {
    Window* w = Get(hwnd);
    if (!w)
        return 0;
    WindowClass* c = w->cls;
    if (index >= 0) {
        if (!ExtraFits(c->extra, index, 2))
            return 0;
        WORD v;
        std::memcpy(&v, &c->extra[size_t(index)], 2);
        return v;
    }
    switch (index) {
    case GCW_HBRBACKGROUND: return c->background;
    case GCW_HCURSOR: return c->cursor;
    case GCW_HICON: return c->icon;
    case GCW_HMODULE: return c->instance;
    case GCW_CBWNDEXTRA: return WORD(c->wndExtra);
    case GCW_CBCLSEXTRA: return WORD(c->clsExtra);
    case GCW_STYLE: return WORD(c->style);
    case GCW_ATOM: return c->atom;
    }
    return 0;
}

WORD SetClassWord(HWND hwnd, int index, WORD value) {
    Window* w = Get(hwnd);
    if (!w)
        return 0;
    WindowClass* c = w->cls;
    WORD old = GetClassWord(hwnd, index);
    if (index >= 0) {
        if (ExtraFits(c->extra, index, 2))
            std::memcpy(&c->extra[size_t(index)], &value, 2);
        return old;
    }
    switch (index) {
    case GCW_HBRBACKGROUND: c->background = value; break;
    case GCW_HCURSOR: c->cursor = value; break;
    case GCW_HICON: c->icon = value; break;
    case GCW_STYLE: c->style = value; break;
    // The remaining indexes, such as the atom and the extra sizes, can be read but not set; 0 is
    // returned and nothing changes.
    default: return 0;
    }
    return old;
}

LONG_PTR GetClassLong(HWND hwnd, int index) {
    Window* w = Get(hwnd);
    if (!w)
        return 0;
    WindowClass* c = w->cls;
    if (index >= 0) {
        if (!ExtraFits(c->extra, index, 4))
            return 0;
        LONG v;
        std::memcpy(&v, &c->extra[size_t(index)], 4);
        return v;
    }
    if (index == GCL_WNDPROC)
        return LONG_PTR(c->proc);
    // The result is either a small resource number or a pointer to the stored name, so a caller
    // has to tell them apart as with lpszMenuName.
    if (index == GCL_MENUNAME)
        return c->menuId ? LONG_PTR(c->menuId) : LONG_PTR(c->menuName.c_str());
    return GetClassWord(hwnd, index);
}

LONG_PTR SetClassLong(HWND hwnd, int index, LONG_PTR value) {
    Window* w = Get(hwnd);
    if (!w)
        return 0;
    WindowClass* c = w->cls;
    LONG_PTR old = GetClassLong(hwnd, index);
    if (index >= 0) {
        LONG v = LONG(value);
        if (ExtraFits(c->extra, index, 4))
            std::memcpy(&c->extra[size_t(index)], &v, 4);
        return old;
    }
    if (index == GCL_WNDPROC) {
        // Affects windows created from now on; existing ones took their own copy of the procedure
        // at creation.
        c->proc = WNDPROC(value);
        return old;
    }
    SetClassWord(hwnd, index, WORD(value));
    return old;
}

// ---------------------------------------------------------------- creation

static int cascadeStep = 0;

HWND CreateWindow(LPCSTR className, LPCSTR title, DWORD style, int x, int y, int cx, int cy,
                  HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    return CreateWindowEx(0, className, title, style, x, y, cx, cy, parent, menu, instance, param);
}

// Messages go out in the order WM_GETMINMAXINFO (sizeable or captioned windows), WM_NCCREATE,
// WM_CREATE, WM_SIZE, WM_MOVE, WM_PARENTNOTIFY (children), and the window is shown last. Returns 0
// if the class, a named parent or a free handle is missing, or if a handler refuses or destroys
// the window.
HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y,
                    int cx, int cy, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    WindowClass* c = FindClass(className, instance);
    if (!c)
        return 0;
    Window* parentWnd = nullptr;
    if (style & WS_CHILD) {
        parentWnd = Get(parent);
        if (!parentWnd)
            return 0;
    } else if (parent && !Get(parent)) {
        return 0;
    }
    HWND h = NewHandle();
    if (!h)
        return 0;
    Window* w = new Window();
    // From here the table owns the window; FreeTree is where it is deleted.
    windowTable[h] = w;
    w->hwnd = h;
    w->cls = c;
    w->proc = c->proc;
    // The show state is left out until ShowWindow applies it at the end, so a window refused in
    // WM_CREATE has not been shown and needs no hiding.
    w->style = style & ~(WS_VISIBLE | WS_MAXIMIZE | WS_MINIMIZE);
    w->exStyle = exStyle;
    w->instance = instance;
    w->extra.assign(size_t(c->wndExtra), 0);
    // A title that is a resource number is not text and must not be read as a string; it still
    // reaches the handlers through cs.lpszName.
    if (title && !IS_INTRESOURCE(title))
        w->text = title;
    // Overlapped windows always have a caption and a border.
    if (!(style & (WS_CHILD | WS_POPUP)))
        w->style |= WS_CAPTION | WS_CLIPSIBLINGS;
    if (style & WS_CHILD) {
        w->parent = parent;
        // For a child the menu argument carries the control id, the value GetDlgCtrlID returns.
        w->id = menu;
    } else {
        w->parent = Desktop();
        Window* ownerWnd = Get(parent);
        // The owner is always a top-level window: a dialog created with a button as its parent
        // belongs to the frame around that button.
        w->owner = ownerWnd ? TopLevelOf(ownerWnd)->hwnd : 0;
        w->menu = menu;
        if (!menu && (c->menuId || !c->menuName.empty()))
            w->menu = LoadMenu(c->instance, c->menuId ? MAKEINTRESOURCE(c->menuId) : c->menuName.c_str());
    }
    int showCmd = SW_SHOW;
    if (!(style & (WS_CHILD | WS_POPUP))) {
        // CW_USEDEFAULT: cascade positions, and y is the show command.
        if (x == CW_USEDEFAULT) {
            int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
            x = y = step * (cascadeStep++ % 8);
            if (y != CW_USEDEFAULT && y != 0)
                showCmd = y;
        }
        // A default width sets the height too, whatever cy says: on a 1024 by 768 screen the
        // window is 768 by 576.
        if (cx == CW_USEDEFAULT) {
            cx = ScreenWidth() * 3 / 4;
            cy = ScreenHeight() * 3 / 4;
        }
    } else {
        if (x == CW_USEDEFAULT)
            x = y = 0;
        if (cx == CW_USEDEFAULT)
            cx = cy = 0;
    }
    if (style & (WS_THICKFRAME | WS_CAPTION)) {
        MINMAXINFO mmi = {};
        mmi.ptMaxSize = POINT{ScreenWidth(), ScreenHeight()};
        mmi.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
        mmi.ptMaxTrackSize = POINT{ScreenWidth() + 8, ScreenHeight() + 8};
        SendMessage(h, WM_GETMINMAXINFO, 0, LPARAM(&mmi));
        // A handler may destroy the window during a send, which frees w; only the handle can show
        // whether it is still there.
        if (!Get(h))
            return 0;
        if (!(style & WS_CHILD)) {
            // std::clamp needs its upper bound not to be below the lower one, hence the inner max:
            // a handler that answers -1 gives a width of 0.
            cx = std::clamp(cx, 0, std::max(0, int(mmi.ptMaxTrackSize.x)));
            cy = std::clamp(cy, 0, std::max(0, int(mmi.ptMaxTrackSize.y)));
        }
    }
    if (cx < 0) cx = 0;
    if (cy < 0) cy = 0;
    w->window = RECT{x, y, x + cx, y + cy};
    w->client = w->window;
    w->normal = w->window;
    // Children are added at the bottom, so their z-order follows the order of creation; a
    // top-level window starts on top.
    LinkIntoParent(w, (style & WS_CHILD) ? HWND_BOTTOM : HWND_TOP);
    if (IsTopLevel(w)) {
        // Done before WM_NCCREATE, so the backend already knows the window when its handlers run.
        plat::CurrentBackend()->createTopLevel(h, w->window, (w->style & (WS_CAPTION | WS_THICKFRAME)) != 0,
                                         w->text.c_str());
        SurfaceFor(w);
    }

    CREATESTRUCT cs = {};
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menu;
    cs.hwndParent = parent;
    cs.cx = cx;
    cs.cy = cy;
    cs.x = x;
    cs.y = y;
    cs.style = LONG(style);
    cs.lpszName = title;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;
    // A zero answer refuses the window. If the handler has already destroyed it, DestroyWindow
    // finds no such handle and does nothing.
    if (!SendMessage(h, WM_NCCREATE, 0, LPARAM(&cs))) {
        DestroyWindow(h);
        return 0;
    }
    if (!Get(h))
        return 0;
    RecalcClient(w);
    if (SendMessage(h, WM_CREATE, 0, LPARAM(&cs)) == -1) {
        DestroyWindow(h);
        return 0;
    }
    if (!Get(h))
        return 0;
    w->createDone = true;
    RECT cr;
    GetClientRect(h, &cr);
    SendMessage(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(cr.right, cr.bottom));
    SendMessage(h, WM_MOVE, 0, MAKELPARAM(w->client.left, w->client.top));
    if (!Get(h))
        return 0;
    if ((style & WS_CHILD) && !(exStyle & WS_EX_NOPARENTNOTIFY))
        SendMessage(parent, WM_PARENTNOTIFY, WM_CREATE, MAKELPARAM(h, w->id));
    if (!Get(h))
        return 0;
    // Minimized wins over maximized, and either one shows the window even without WS_VISIBLE.
    if (style & WS_MINIMIZE)
        ShowWindow(h, SW_SHOWMINIMIZED);
    else if (style & WS_MAXIMIZE)
        ShowWindow(h, SW_SHOWMAXIMIZED);
    else if (style & WS_VISIBLE)
        ShowWindow(h, (style & WS_CHILD) ? SW_SHOWNA : showCmd);
    return Get(h) ? h : 0;
}

// ---------------------------------------------------------------- destruction

static void SendDestroy(Window* w) {
    HWND h = w->hwnd;
    SendMessage(h, WM_DESTROY, 0, 0);
    w = Get(h);
    if (!w)
        return;
    // Copied, because the handlers called in the loop may change the child list.
    std::vector<HWND> kids = w->children;
    for (HWND k : kids)
        if (Window* kw = Get(k)) {
            // Makes a DestroyWindow call on the child from its own handler return at once instead
            // of starting a second teardown.
            kw->destroying = true;
            SendDestroy(kw);
        }
}

// Frees the children first, so a window gets WM_NCDESTROY when its children are gone but while its
// own handle still works.
static void FreeTree(HWND h) {
    Window* w = Get(h);
    if (!w)
        return;
    std::vector<HWND> kids = w->children;
    for (HWND k : kids)
        FreeTree(k);
    SendMessage(h, WM_NCDESTROY, 0, 0);
    w = Get(h);
    if (!w)
        return;
    WindowGone(w);
    CaretWindowGone(h);
    KillTimersOf(h);
    RemoveMessagesFor(h);
    DestroyMenusOf(w);
    // Only the parent's list changes; w->parent keeps its value, which the IsTopLevel test below
    // needs.
    UnlinkFromParent(w);
    if (IsTopLevel(w)) {
        plat::CurrentBackend()->destroyTopLevel(h);
        DropSurface(w);
    }
    // Cleared before the delete, so Get cannot return a freed window.
    windowTable[h] = nullptr;
    delete w;
}

// Returns TRUE for a window already being destroyed, so handlers may call it again, and FALSE for
// the desktop or a dead handle.
BOOL DestroyWindow(HWND hwnd) {
    Window* w = Get(hwnd);
    if (!w || hwnd == Desktop())
        return FALSE;
    if (w->destroying)
        return TRUE;
    w->destroying = true;
    if (w->style & WS_VISIBLE) {
        // Hidden while still whole and linked. For a top-level window SWP_NOACTIVATE is left out,
        // so activation is not held back.
        SetWindowPos(hwnd, 0, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER |
                         (IsTopLevel(w) ? 0 : SWP_NOACTIVATE));
        w = Get(hwnd);
        if (!w)
            return TRUE;
    }
    if ((w->style & WS_CHILD) && !(w->exStyle & WS_EX_NOPARENTNOTIFY))
        SendMessage(w->parent, WM_PARENTNOTIFY, WM_DESTROY, MAKELPARAM(hwnd, w->id));
    // Owned windows go first, but for the drop-down lists of combo boxes:
    // each goes with its combo, so that the owner's WM_DESTROY can still
    // read a combo's choice.
    if (IsTopLevel(w)) {
        // The list is a snapshot and each DestroyWindow may take further windows with it, so every
        // handle is looked up again.
        for (HWND h : AllWindows()) {
            Window* o = Get(h);
            if (o && o->owner == hwnd && IsTopLevel(o) && !IsWindow(plat::dlg::ListBoxComboOwner(h)))
                DestroyWindow(h);
        }
    }
    w = Get(hwnd);
    if (!w)
        return TRUE;
    SendDestroy(w);
    FreeTree(hwnd);
    return TRUE;
}

BOOL IsWindow(HWND hwnd) { return Get(hwnd) != nullptr; }

// ---------------------------------------------------------------- words

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!proc)
        return 0;
    return proc(hwnd, msg, wParam, lParam);
}

WORD GetWindowWord(HWND hwnd, int index) {
    Window* w = Get(hwnd);
    if (!w)
        return 0;
    if (index >= 0) {
        if (!ExtraFits(w->extra, index, 2))
            return 0;
        WORD v;
        std::memcpy(&v, &w->extra[size_t(index)], 2);
        return v;
    }
    switch (index) {
    case GWW_HINSTANCE: return w->instance;
    // Means the parent for a child window and the owner for any other, as in GetParent.
    case GWW_HWNDPARENT: return (w->style & WS_CHILD) ? w->parent : w->owner;
    case GWW_ID: return WORD(w->id);
    }
    return 0;
}

WORD SetWindowWord(HWND hwnd, int index, WORD value) {
    Window* w = Get(hwnd);
    if (!w)
        return 0;
    WORD old = GetWindowWord(hwnd, index);
    if (index >= 0) {
        if (ExtraFits(w->extra, index, 2))
            std::memcpy(&w->extra[size_t(index)], &value, 2);
        return old;
    }
    switch (index) {
    case GWW_HINSTANCE: w->instance = value; break;
    case GWW_ID: w->id = value; break;
    case GWW_HWNDPARENT:
        // For a child nothing is changed: its parent is tied to the parent's child list, and
        // SetParent updates both.
        if (!(w->style & WS_CHILD))
            w->owner = value;
        break;
    default: return 0;
    }
    return old;
}

LONG_PTR GetWindowLong(HWND hwnd, int index) {
    Window* w = Get(hwnd);
    if (!w)
        return 0;
    if (index >= 0) {
        if (!ExtraFits(w->extra, index, 4))
            return 0;
        LONG v;
        std::memcpy(&v, &w->extra[size_t(index)], 4);
        // Only 4 bytes are kept at these indexes and they come back sign-extended, so a pointer
        // that needs 8 bytes belongs in GetWindowLongPtr.
        return v;
    }
    switch (index) {
    case GWL_WNDPROC: return LONG_PTR(w->proc);
    case GWL_STYLE: return LONG(w->style);
    case GWL_EXSTYLE: return LONG(w->exStyle);
    case GWL_USERDATA: return w->userData;
    }
    return GetWindowWord(hwnd, index);
}

LONG_PTR SetWindowLong(HWND hwnd, int index, LONG_PTR value) {
    Window* w = Get(hwnd);
    if (!w)
        return 0;
    LONG_PTR old = GetWindowLong(hwnd, index);
    if (index >= 0) {
        LONG v = LONG(value);
        if (ExtraFits(w->extra, index, 4))
            std::memcpy(&w->extra[size_t(index)], &v, 4);
        return old;
    }
    switch (index) {
    case GWL_WNDPROC:
        // A null procedure is ignored, so the window keeps one that can be called; the old value
        // is returned either way.
        if (value)
            w->proc = WNDPROC(value);
        break;
    case GWL_STYLE: {
        // WS_VISIBLE is ShowWindow's; changing it here keeps the flag only.
        w->style = DWORD(value);
        break;
    }
    case GWL_EXSTYLE: w->exStyle = DWORD(value); break;
    case GWL_USERDATA: w->userData = value; break;
    default: SetWindowWord(hwnd, index, WORD(value)); break;
    }
    return old;
}

LONG_PTR GetWindowLongPtr(HWND hwnd, int index) {
    Window* w = Get(hwnd);
    if (!w)
        return 0;
    if (index < 0)
        return GetWindowLong(hwnd, index);
    // Needs room for a full LONG_PTR: in a 64-bit build a class with 4 extra bytes gets 0 here,
    // though GetWindowLong can read them.
    if (!ExtraFits(w->extra, index, int(sizeof(LONG_PTR))))
        return 0;
    LONG_PTR v;
    std::memcpy(&v, &w->extra[size_t(index)], sizeof v);
    return v;
}

LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value) {
    Window* w = Get(hwnd);
    if (!w)
        return 0;
    if (index < 0)
        return SetWindowLong(hwnd, index, value);
    LONG_PTR old = GetWindowLongPtr(hwnd, index);
    if (ExtraFits(w->extra, index, int(sizeof(LONG_PTR))))
        std::memcpy(&w->extra[size_t(index)], &value, sizeof value);
    return old;
}

// ---------------------------------------------------------------- properties

static Prop* FindProp(Window* w, LPCSTR name) {
    for (Prop& p : w->props) {
        if (IS_INTRESOURCE(name)) {
            if (p.atom && p.atom == ATOM(uintptr_t(name)))
                return &p;
        } else if (!p.atom && NameIs(p.name, name)) {
            return &p;
        }
    }
    return nullptr;
}

BOOL SetProp(HWND hwnd, LPCSTR name, HANDLE data) {
    Window* w = Get(hwnd);
    if (!w || !name)
        return FALSE;
    // An existing property is overwritten, so a name appears at most once in the list.
    if (Prop* p = FindProp(w, name)) {
        p->data = data;
        return TRUE;
    }
    Prop p;
    if (IS_INTRESOURCE(name))
        p.atom = ATOM(uintptr_t(name));
    else
        p.name = name;
    p.data = data;
    w->props.push_back(p);
    return TRUE;
}

HANDLE GetProp(HWND hwnd, LPCSTR name) {
    Window* w = Get(hwnd);
    if (!w || !name)
        return 0;
    Prop* p = FindProp(w, name);
    return p ? p->data : 0;
}

HANDLE RemoveProp(HWND hwnd, LPCSTR name) {
    Window* w = Get(hwnd);
    if (!w || !name)
        return 0;
    Prop* p = FindProp(w, name);
    if (!p)
        return 0;
    HANDLE data = p->data;
    w->props.erase(w->props.begin() + (p - w->props.data()));
    return data;
}

int EnumProps(HWND hwnd, PROPENUMPROC proc) {
    Window* w = Get(hwnd);
    if (!w || !proc)
        return -1;
    // Works on a copy so that the callback may remove properties; one removed on the way is still
    // reported.
    std::vector<Prop> copy = w->props;
    // Stays -1 when the window has no properties; otherwise the callback's last answer is
    // returned, and 0 stops the walk.
    int last = -1;
    for (const Prop& p : copy) {
        last = proc(hwnd, p.atom ? MAKEINTATOM(p.atom) : p.name.c_str(), p.data);
        if (!last)
            break;
    }
    return last;
}

// ---------------------------------------------------------------- text

BOOL SetWindowText(HWND hwnd, LPCSTR text) {
    if (!Get(hwnd))
        return FALSE;
    // Sent as a message so that a class can give text its own meaning, as the icon control does. A
    // null text becomes an empty one.
    SendMessage(hwnd, WM_SETTEXT, 0, LPARAM(text ? text : ""));
    return TRUE;
}

int GetWindowText(HWND hwnd, LPSTR buffer, int size) {
    if (!Get(hwnd) || !buffer || size <= 0)
        return 0;
    // Leaves a valid empty string if the window's procedure does not answer WM_GETTEXT.
    buffer[0] = 0;
    return int(SendMessage(hwnd, WM_GETTEXT, WPARAM(size), LPARAM(buffer)));
}

int GetWindowTextLength(HWND hwnd) {
    if (!Get(hwnd))
        return 0;
    return int(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

// ---------------------------------------------------------------- relations

HWND GetDesktopWindow() { return Desktop(); }

HWND GetWindow(HWND hwnd, UINT cmd) {
    Window* w = Get(hwnd);
    if (!w)
        return 0;
    if (cmd == GW_CHILD)
        return w->children.empty() ? 0 : w->children.front();
    if (cmd == GW_OWNER)
        return w->owner;
    Window* p = Get(w->parent);
    if (!p)
        return 0;
    auto& c = p->children;
    auto it = std::find(c.begin(), c.end(), hwnd);
    if (it == c.end())
        return 0;
    switch (cmd) {
    case GW_HWNDFIRST: return c.front();
    case GW_HWNDLAST: return c.back();
    // Next means one place lower in the z-order, previous one place higher; past either end the
    // result is 0.
    case GW_HWNDNEXT: return (it + 1 == c.end()) ? 0 : *(it + 1);
    case GW_HWNDPREV: return (it == c.begin()) ? 0 : *(it - 1);
    }
    return 0;
}

HWND GetNextWindow(HWND hwnd, UINT cmd) { return GetWindow(hwnd, cmd); }

// With 0 it gives the topmost top-level window.
HWND GetTopWindow(HWND hwnd) { return GetWindow(hwnd ? hwnd : Desktop(), GW_CHILD); }

HWND GetParent(HWND hwnd) {
    Window* w = Get(hwnd);
    if (!w)
        return 0;
    if (w->style & WS_CHILD)
        return w->parent;
    return w->owner;
}

HWND SetParent(HWND child, HWND newParent) {
    Window* w = Get(child);
    if (!w)
        return 0;
    if (!newParent)
        newParent = Desktop();
    Window* np = Get(newParent);
    // Refuses the window itself and any of its descendants as the new parent, since that would
    // close the tree into a loop.
    if (!np || newParent == child || IsChild(child, newParent))
        return 0;
    HWND old = w->parent;
    bool visible = w->style & WS_VISIBLE;
    // Hidden during the move and shown again without activation. Parent and list change together:
    // unlinking needs the old parent, linking the new one.
    if (visible)
        ShowWindow(child, SW_HIDE);
    UnlinkFromParent(w);
    w->parent = newParent;
    LinkIntoParent(w, HWND_TOP);
    if (visible)
        ShowWindow(child, SW_SHOWNA);
    return old;
}

BOOL IsChild(HWND parent, HWND hwnd) {
    Window* w = Get(hwnd);
    // The climb stops at the first window without WS_CHILD, so an owned popup is not a child of
    // its owner, and no window is its own child.
    while (w && (w->style & WS_CHILD)) {
        if (w->parent == parent)
            return TRUE;
        w = Get(w->parent);
    }
    return FALSE;
}

HWND FindWindow(LPCSTR className, LPCSTR title) {
    // Goes from the topmost window down and returns the first match. A null class or title matches
    // anything; the class is compared without regard to case, the title exactly.
    for (HWND h : Get(Desktop())->children) {
        Window* w = Get(h);
        if (!w)
            continue;
        if (className) {
            if (IS_INTRESOURCE(className) ? w->cls->atom != ATOM(uintptr_t(className))
                                          : !NameIs(w->cls->name, className))
                continue;
        }
        if (title && w->text != title)
            continue;
        return h;
    }
    return 0;
}

static BOOL EnumList(const std::vector<HWND>& list, WNDENUMPROC proc, LPARAM lParam) {
    for (HWND h : list)
        if (Get(h) && !proc(h, lParam))
            return FALSE;
    return TRUE;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam) {
    if (!proc)
        return FALSE;
    return EnumList(DesktopWindow()->children, proc, lParam);
}

BOOL EnumTaskWindows(HTASK, WNDENUMPROC proc, LPARAM lParam) { return EnumWindows(proc, lParam); }

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
    Window* p = Get(parent);
    if (!p || !proc)
        return FALSE;
    // Every descendant, each before its own children.
    std::vector<HWND> all;
    // The full list is built before the first callback, so windows created meanwhile are not
    // visited and ones destroyed meanwhile are skipped by EnumList.
    std::vector<HWND> stack(p->children.rbegin(), p->children.rend());
    while (!stack.empty()) {
        HWND h = stack.back();
        stack.pop_back();
        Window* w = Get(h);
        if (!w)
            continue;
        all.push_back(h);
        for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
            stack.push_back(*it);
    }
    return EnumList(all, proc, lParam);
}

int GetDlgCtrlID(HWND hwnd) {
    Window* w = Get(hwnd);
    // Other windows give 0, because only a child's menu argument is stored as an id at creation.
    return (w && (w->style & WS_CHILD)) ? int(w->id) : 0;
}

// Every live window is counted as the current task's; the window's instance plays no part.
HTASK GetWindowTask(HWND hwnd) { return Get(hwnd) ? GetCurrentTask() : 0; }
