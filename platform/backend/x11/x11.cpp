// The X11 backend: each top-level window of the layer is an X window, its
// surface put on the screen with XPutImage; X input becomes the layer's
// input events.
//
// Child windows never reach X: the layer draws them into their top-level
// surface.  Windows that the original platform draws without a frame
// (popups, menus, tooltips) are override-redirect; framed ones are managed
// by the desktop's window manager, which is asked not to decorate them
// because the layer draws their caption and borders itself.  Pointer
// positions are reported in the layer's screen coordinates: the window's
// place as the layer set it plus the position within the X window.
#include "backend/x11/x11int.h"
#include <unistd.h>
#include <X11/Xatom.h>
#include <X11/XKBlib.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>
#include "win.h"
#include "gdi/fonts.h"
#include "gdi/surface.h"
#include "plat/kernel.h"
#include "plat/remote.h"
#include "user/resources.h"

namespace plat {
void PostInputEvent(const InputEvent& event) __attribute__((weak));
}

namespace plat::x11 {

static Display_ state;
static std::function<void(const InputEvent&)> sink;

Display_& X() {
    return state;
}

HWND WindowOf(Window w) {
    for (auto& [hwnd, top] : state.windows)
        if (top.window == w) return hwnd;
    return 0;
}

static void Post(const InputEvent& e) {
    if (sink) sink(e);
    else if (PostInputEvent) PostInputEvent(e);
}

static int IgnoreErrors(::Display*, XErrorEvent*) {
    // Requests on windows that went away meanwhile are harmless.  Counted,
    // so that a request that must succeed can tell.
    ++state.errors;
    return 0;
}

static bool Open() {
    if (state.display) return true;
    const char* name = getenv("DISPLAY");
    // A server started together with the program may not take clients yet:
    // try for about two seconds before giving up.
    for (int attempt = 0; attempt < 10 && !(state.display = XOpenDisplay(nullptr)); attempt++) usleep(200000);
    if (!state.display) {
        fprintf(stderr, "vjw: cannot open the X display \"%s\"\n", name ? name : "");
        return false;
    }
    ::Display* d = state.display;
    XSetErrorHandler(IgnoreErrors);
    state.screen = DefaultScreen(d);
    state.visual = DefaultVisual(d, state.screen);
    state.depth = DefaultDepth(d, state.screen);
    if (state.depth < 24 || state.visual->c_class != TrueColor) {
        fprintf(stderr, "vjw: the X display \"%s\" is not a true-colour display\n", name ? name : "");
        XCloseDisplay(d);
        state.display = nullptr;
        return false;
    }
    int shmMajor = 0, shmMinor = 0;
    Bool shmPixmaps = False;
    state.shm = XShmQueryVersion(d, &shmMajor, &shmMinor, &shmPixmaps) == True;
    state.gc = XCreateGC(d, RootWindow(d, state.screen), 0, nullptr);
    state.helper = XCreateSimpleWindow(d, RootWindow(d, state.screen), -10, -10, 1, 1, 0, 0, 0);
    XSelectInput(d, state.helper, PropertyChangeMask);
    state.protocols = XInternAtom(d, "WM_PROTOCOLS", False);
    state.deleteWindow = XInternAtom(d, "WM_DELETE_WINDOW", False);
    state.clipboard = XInternAtom(d, "CLIPBOARD", False);
    state.utf8 = XInternAtom(d, "UTF8_STRING", False);
    state.targets = XInternAtom(d, "TARGETS", False);
    state.text = XInternAtom(d, "TEXT", False);
    state.netWmName = XInternAtom(d, "_NET_WM_NAME", False);
    state.property = XInternAtom(d, "VJ_SELECTION", False);
    state.motifHints = XInternAtom(d, "_MOTIF_WM_HINTS", False);
    state.incr = XInternAtom(d, "INCR", False);
    DndInit(d);
    GdiSetScreenSize(DisplayWidth(d, state.screen), DisplayHeight(d, state.screen));
    return true;
}

// ---- Shared-memory pictures

static void DropShared(TopLevel& top) {
    SharedImage& s = top.shared;
    if (s.image) {
        XShmDetach(state.display, s.segment);
        XSync(state.display, False);
        shmdt(s.segment->shmaddr);
        s.image->data = nullptr;
        XDestroyImage(s.image);
    }
    delete s.segment;
    s = SharedImage{};
}

// A shared picture of width x height for the window; false when the server
// will not take one (a display on another machine, no segment to be had).
static bool MakeShared(TopLevel& top, int width, int height) {
    DropShared(top);
    ::Display* d = state.display;
    auto* segment = new XShmSegmentInfo{};
    XImage* image = XShmCreateImage(d, state.visual, (unsigned)state.depth, ZPixmap, nullptr, segment,
                                    (unsigned)width, (unsigned)height);
    if (!image || image->bits_per_pixel != 32) {
        if (image) XDestroyImage(image);
        delete segment;
        return false;
    }
    segment->shmid = shmget(IPC_PRIVATE, (size_t)image->bytes_per_line * (size_t)height, IPC_CREAT | 0600);
    segment->shmaddr = segment->shmid < 0 ? (char*)-1 : (char*)shmat(segment->shmid, nullptr, 0);
    if (segment->shmaddr == (char*)-1) {
        if (segment->shmid >= 0) shmctl(segment->shmid, IPC_RMID, nullptr);
        XDestroyImage(image);
        delete segment;
        return false;
    }
    image->data = segment->shmaddr;
    segment->readOnly = False;
    XSync(d, False);   // errors of earlier requests are not the attach's
    int before = state.errors;
    XShmAttach(d, segment);
    XSync(d, False);
    // The segment goes away by itself once both sides have let go of it.
    shmctl(segment->shmid, IPC_RMID, nullptr);
    if (state.errors != before) {
        shmdt(segment->shmaddr);
        image->data = nullptr;
        XDestroyImage(image);
        delete segment;
        return false;
    }
    top.shared = SharedImage{segment, image};
    return true;
}

// Puts a rectangle of the surface through the window's shared picture.
static bool PutShared(TopLevel& top, Surface* surface, int left, int y0, int width, int height) {
    SharedImage& s = top.shared;
    if ((!s.image || s.image->width != surface->width || s.image->height != surface->height) &&
        !MakeShared(top, surface->width, surface->height))
        return false;
    for (int y = y0; y < y0 + height; ++y)
        memcpy(s.image->data + (size_t)y * (size_t)s.image->bytes_per_line + (size_t)left * 4,
               surface->pixels + (size_t)y * (size_t)surface->width + left, (size_t)width * 4);
    XShmPutImage(state.display, top.window, state.gc, s.image, left, y0, left, y0, (unsigned)width,
                 (unsigned)height, False);
    // The server has read the picture before the next present changes it.
    XSync(state.display, False);
    return true;
}

static bool IsFontCursor(Cursor c) {
    for (const auto& [shape, made] : state.fontCursors)
        if (made == c) return true;
    return false;
}

static void Close() {
    if (!state.display) return;
    ImeClose();
    for (auto& [hwnd, top] : state.windows) {
        DropShared(top);
        XDestroyWindow(state.display, top.window);
    }
    state.windows.clear();
    if (state.cursor && !IsFontCursor(state.cursor)) XFreeCursor(state.display, state.cursor);
    for (auto& [shape, c] : state.fontCursors) XFreeCursor(state.display, c);
    XDestroyWindow(state.display, state.helper);
    XFreeGC(state.display, state.gc);
    XCloseDisplay(state.display);
    state = Display_{};
}

static void SetTitle(HWND hwnd, const char* title) {
    auto it = state.windows.find(hwnd);
    if (it == state.windows.end() || !state.display) return;
    std::string utf8;
    if (!gdi::SjisToUtf8Text(title ? title : "", &utf8)) utf8 = "";
    XChangeProperty(state.display, it->second.window, state.netWmName, state.utf8, 8, PropModeReplace,
                    (const unsigned char*)utf8.data(), (int)utf8.size());
    // The old-style name for window managers that know no other: ASCII.
    std::string ascii;
    for (char c : utf8) ascii += (c & 0x80) ? '?' : c;
    XStoreName(state.display, it->second.window, ascii.c_str());
}

static void CreateTopLevel(HWND hwnd, RECT r, bool framed, const char* title) {
    if (!state.display) return;
    ::Display* d = state.display;
    XSetWindowAttributes a{};
    a.override_redirect = framed ? False : True;
    a.background_pixel = WhitePixel(d, state.screen);
    a.event_mask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                   ExposureMask | StructureNotifyMask | FocusChangeMask;
    a.cursor = state.cursor;
    unsigned w = (unsigned)std::max(1, r.right - r.left), h = (unsigned)std::max(1, r.bottom - r.top);
    Window win = XCreateWindow(d, RootWindow(d, state.screen), r.left, r.top, w, h, 0, state.depth, InputOutput,
                               state.visual, CWOverrideRedirect | CWBackPixel | CWEventMask | (state.cursor ? CWCursor : 0), &a);
    if (framed) {
        XSetWMProtocols(d, win, &state.deleteWindow, 1);
        DndMarkAware(win);
        // No decorations: flags = decorations, decorations = none.
        long hints[5] = {2, 0, 0, 0, 0};
        XChangeProperty(d, win, state.motifHints, state.motifHints, 32, PropModeReplace, (unsigned char*)hints, 5);
        XSizeHints size{};
        size.flags = PPosition | PSize | USPosition;
        size.x = r.left;
        size.y = r.top;
        size.width = (int)w;
        size.height = (int)h;
        XSetWMNormalHints(d, win, &size);
    }
    // An owned window (a dialog, a floating bar) stays with its owner for
    // a window manager.
    if (framed) {
        HWND owner = GetWindow(hwnd, GW_OWNER);
        auto o = owner ? state.windows.find(owner) : state.windows.end();
        if (o != state.windows.end()) XSetTransientForHint(d, win, o->second.window);
    }
    TopLevel top;
    top.window = win;
    top.rect = r;
    top.framed = framed;
    state.windows[hwnd] = top;
    SetTitle(hwnd, title);
    ImeWindowCreated(hwnd, win, framed);
    XFlush(d);
}

static void DestroyTopLevel(HWND hwnd) {
    auto it = state.windows.find(hwnd);
    if (it == state.windows.end()) return;
    if (state.display) {
        ImeWindowDestroyed(hwnd);
        DropShared(it->second);
        XDestroyWindow(state.display, it->second.window);
    }
    state.windows.erase(it);
    if (state.display) XFlush(state.display);
}

static void PlaceTopLevel(HWND hwnd, RECT r) {
    auto it = state.windows.find(hwnd);
    if (it == state.windows.end() || !state.display) return;
    it->second.rect = r;
    it->second.placeSerial = NextRequest(state.display);
    XMoveResizeWindow(state.display, it->second.window, r.left, r.top, (unsigned)std::max(1, r.right - r.left),
                      (unsigned)std::max(1, r.bottom - r.top));
    XFlush(state.display);
}

// Windows stay above their owner, as on the original platform: after a
// window comes up, the shown windows it owns are raised over it.
static void RaiseOwnedWindows(HWND owner) {
    for (auto& [hwnd, top] : state.windows)
        if (top.mapped && hwnd != owner && GetWindow(hwnd, GW_OWNER) == owner) XRaiseWindow(state.display, top.window);
}

static void ShowTopLevel(HWND hwnd, bool visible, bool activate) {
    auto it = state.windows.find(hwnd);
    if (it == state.windows.end() || !state.display) return;
    TopLevel& top = it->second;
    if (visible && !top.mapped) {
        if (top.framed) {
            // A window shown without activation asks a window manager not
            // to give it the keyboard either.
            XWMHints hints{};
            hints.flags = InputHint;
            hints.input = activate ? True : False;
            XSetWMHints(state.display, top.window, &hints);
        }
        XMapRaised(state.display, top.window);
        top.mapped = true;
        RaiseOwnedWindows(hwnd);
        if (top.framed && activate) {
            // Keys go to the window the person is using: wait until it is
            // on the screen, then give it the focus.
            XEvent e;
            for (int i = 0; i < 200; ++i) {
                if (XCheckTypedWindowEvent(state.display, top.window, MapNotify, &e)) break;
                pollfd p{ConnectionNumber(state.display), POLLIN, 0};
                XFlush(state.display);
                poll(&p, 1, 10);
            }
            XSetInputFocus(state.display, top.window, RevertToParent, CurrentTime);
        }
    } else if (!visible && top.mapped) {
        XUnmapWindow(state.display, top.window);
        top.mapped = false;
    }
    XFlush(state.display);
}

static void Present(HWND hwnd, Surface* surface, RECT dirty) {
    auto it = state.windows.find(hwnd);
    if (it == state.windows.end() || !state.display || !surface || !surface->pixels) return;
    int left = std::max(0, dirty.left), top = std::max(0, dirty.top);
    int right = std::min(surface->width, dirty.right), bottom = std::min(surface->height, dirty.bottom);
    if (left >= right || top >= bottom) return;
    // The surface's pixels are 0x00RRGGBB words, as a 24-bit true-colour
    // visual with 32-bit pixels of the machine's byte order stores them.
    // Only the rectangle goes to the server: through shared memory where
    // the server offers it, else through the connection.
    if (state.shm) {
        if (PutShared(it->second, surface, left, top, right - left, bottom - top)) return;
        state.shm = false;
    }
    XImage* image = XCreateImage(state.display, state.visual, (unsigned)state.depth, ZPixmap, 0,
                                 (char*)surface->pixels, (unsigned)surface->width, (unsigned)surface->height, 32,
                                 surface->width * 4);
    if (!image) return;
    XPutImage(state.display, it->second.window, state.gc, image, left, top, left, top, (unsigned)(right - left),
              (unsigned)(bottom - top));
    image->data = nullptr;   // the surface keeps its pixels
    XDestroyImage(image);
    XFlush(state.display);
}

static unsigned ButtonOf(unsigned x) {
    switch (x) {
    case Button1: return 1;
    case Button2: return 3;   // middle
    case Button3: return 2;   // right
    default: return x;        // 4 and 5: the wheel
    }
}

// Caps Lock, Num Lock and Scroll Lock as the server's indicators show
// them: they may have changed while another program had the keyboard.
static void FollowToggles() {
    unsigned indicators = 0;
    if (XkbGetIndicatorState(state.display, XkbUseCoreKbd, &indicators) != Success) return;
    BYTE keys[256];
    GetKeyboardState(keys);
    auto set = [&](int vk, bool on) { keys[vk] = (BYTE)((keys[vk] & ~1) | (on ? 1 : 0)); };
    set(VK_CAPITAL, indicators & 1);
    set(VK_NUMLOCK, indicators & 2);
    set(VK_SCROLL, indicators & 4);
    SetKeyboardState(keys);
}

static bool Handle(XEvent& e) {
    ::Display* d = state.display;
    switch (e.type) {
    case SelectionRequest: AnswerSelectionRequest(&e.xselectionrequest); return false;
    case SelectionClear: SelectionCleared(); return false;
    case PropertyNotify: ServeTransfer(&e.xproperty); return false;
    default: break;
    }
    HWND hwnd = WindowOf(e.xany.window);
    if ((e.type == ClientMessage || e.type == SelectionNotify) && DndHandle(e, hwnd)) return true;
    if (!hwnd) return false;
    const TopLevel& top = state.windows[hwnd];
    InputEvent ev{};
    ev.window = hwnd;
    switch (e.type) {
    case KeyPress:
    case KeyRelease: {
        // A release followed at once by a press of the same key is the
        // server repeating it: the original platform sees only presses.
        if (e.type == KeyRelease && XEventsQueued(d, QueuedAfterReading)) {
            XEvent next;
            XPeekEvent(d, &next);
            if (next.type == KeyPress && next.xkey.keycode == e.xkey.keycode && next.xkey.time == e.xkey.time)
                return false;
        }
        bool extended = false;
        std::string text;
        if (ImeCommitted(&e.xkey, &text)) {
            if (text.empty()) return false;
            ev.kind = InputEvent::ImeString;
            ev.text = text;
            Post(ev);
            return true;
        }
        TranslateKey(&e.xkey, &ev.virtualKey, &extended, &text);
        if (!ev.virtualKey && text.empty()) return false;
        ev.kind = e.type == KeyPress ? InputEvent::KeyDown : InputEvent::KeyUp;
        ev.extended = extended;
        ev.scanCode = e.xkey.keycode >= 8 ? e.xkey.keycode - 8 : 0;
        if (e.type == KeyPress) ev.text = text;
        if (!ev.virtualKey) {
            ev.kind = InputEvent::Char;   // typed by a key the original had not
            if (e.type != KeyPress) return false;
        }
        Post(ev);
        return true;
    }
    case ButtonPress:
    case ButtonRelease: {
        unsigned b = ButtonOf(e.xbutton.button);
        ev.x = top.rect.left + e.xbutton.x;
        ev.y = top.rect.top + e.xbutton.y;
        ev.button = b;
        if (b == 4 || b == 5) {
            if (e.type != ButtonPress) return false;
            ev.kind = InputEvent::Wheel;
        } else if (b <= 3) {
            ev.kind = e.type == ButtonPress ? InputEvent::ButtonDown : InputEvent::ButtonUp;
        } else {
            return false;
        }
        Post(ev);
        return true;
    }
    case MotionNotify: {
        // Only the latest position of a burst matters.
        while (XCheckTypedWindowEvent(d, e.xany.window, MotionNotify, &e)) {}
        ev.kind = InputEvent::MouseMove;
        ev.x = top.rect.left + e.xmotion.x;
        ev.y = top.rect.top + e.xmotion.y;
        Post(ev);
        return true;
    }
    case Expose:
        if (e.xexpose.count != 0) return false;
        ev.kind = ExposeEvent;
        Post(ev);
        return true;
    case ConfigureNotify: {
        // The answer to a size the layer asked for before its latest one
        // is no change by a window manager.
        if (!e.xconfigure.send_event && e.xconfigure.serial < top.placeSerial) return false;
        int w = e.xconfigure.width, h = e.xconfigure.height;
        if (w == top.rect.right - top.rect.left && h == top.rect.bottom - top.rect.top) return false;
        // The window manager changed its size (a maximise, a drag of its
        // edge): the layer follows.
        state.windows[hwnd].rect.right = top.rect.left + w;
        state.windows[hwnd].rect.bottom = top.rect.top + h;
        ev.kind = InputEvent::Resize;
        ev.width = w;
        ev.height = h;
        Post(ev);
        return true;
    }
    case FocusIn:
        if (e.xfocus.mode == NotifyGrab || e.xfocus.mode == NotifyUngrab) return false;
        FollowToggles();
        ImeFocus(hwnd, true);
        ev.kind = InputEvent::Activate;
        Post(ev);
        return true;
    case FocusOut: {
        if (e.xfocus.mode == NotifyGrab || e.xfocus.mode == NotifyUngrab) return false;
        ImeFocus(hwnd, false);
        // Focus moving to another window of this program is no deactivation.
        XEvent next;
        if (XCheckTypedEvent(d, FocusIn, &next)) {
            XPutBackEvent(d, &next);
            if (WindowOf(next.xany.window)) return false;
        }
        ev.kind = InputEvent::Deactivate;
        Post(ev);
        return true;
    }
    case ClientMessage:
        if (e.xclient.message_type == state.protocols && (Atom)e.xclient.data.l[0] == state.deleteWindow) {
            ev.kind = InputEvent::Close;
            Post(ev);
            return true;
        }
        return false;
    default: return false;
    }
}

static uint32_t Now();

// A look that must not wait (PeekMessage, which a running macro calls every
// few dozen lines) asks the connection only when events were read already or
// a little time has passed since it last asked: asking costs a read of the
// socket, more than the lines between two looks.
constexpr uint32_t kLookEveryMs = 2;
static uint32_t lastLook;

static bool WaitEvents(int timeoutMs) {
    if (!state.display) return false;
    ::Display* d = state.display;
    const uint32_t now = Now();
    if (timeoutMs == 0 && now - lastLook < kLookEveryMs && !XQLength(d)) return false;
    lastLook = now;
    XFlush(d);
    if (!XPending(d)) {
        // A request of another program, and a signal that asks the program
        // to end, wake the wait as an event does.
        pollfd p[2 + 17];
        int fds[17];
        size_t n = 1;
        p[0] = pollfd{ConnectionNumber(d), POLLIN, 0};
        if (timeoutMs != 0) {
            if (plat::EndSignalWaitFd() >= 0) p[n++] = pollfd{plat::EndSignalWaitFd(), POLLIN, 0};
            const size_t others = plat::RemoteWaitFds(fds, 17);
            for (size_t i = 0; i < others; i++) p[n++] = pollfd{fds[i], POLLIN, 0};
        }
        if (poll(p, nfds_t(n), timeoutMs < 0 ? -1 : timeoutMs) <= 0 || !p[0].revents) return false;
    }
    bool any = false;
    while (XPending(d)) {
        XEvent e;
        XNextEvent(d, &e);
        if (ImeFilter(&e)) continue;   // the input method took it
        if (Handle(e)) any = true;
    }
    return any;
}

static uint32_t Now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (uint32_t)((uint64_t)t.tv_sec * 1000 + (uint64_t)t.tv_nsec / 1000000);
}

// An X cursor of a program cursor's picture: dark pixels black, light ones
// white, the mask from its transparent pixels.  0 when it has none.
static Cursor PictureCursor(int idc) {
    plat::CursorPicture p{};
    if (!plat::GetCursorPicture(HCURSOR(idc), &p) || p.Width <= 0 || p.Height <= 0) return 0;
    int stride = (p.Width + 7) / 8;
    std::vector<char> source(size_t(stride) * p.Height, 0), mask(size_t(stride) * p.Height, 0);
    for (int y = 0; y < p.Height; ++y)
        for (int x = 0; x < p.Width; ++x) {
            size_t i = size_t(y) * p.Width + x, byte = size_t(y) * stride + x / 8;
            uint32_t c = p.Colour[i];
            int light = ((c >> 16 & 255) + (c >> 8 & 255) + (c & 255)) > 384;
            if (!p.Mask[i]) mask[byte] = char(mask[byte] | (1 << (x % 8)));
            if (!light) source[byte] = char(source[byte] | (1 << (x % 8)));
        }
    Window root = DefaultRootWindow(state.display);
    Pixmap s = XCreateBitmapFromData(state.display, root, source.data(), unsigned(p.Width), unsigned(p.Height));
    Pixmap m = XCreateBitmapFromData(state.display, root, mask.data(), unsigned(p.Width), unsigned(p.Height));
    XColor black{}, white{};
    white.red = white.green = white.blue = 0xFFFF;
    white.flags = black.flags = DoRed | DoGreen | DoBlue;
    Cursor c = XCreatePixmapCursor(state.display, s, m, &black, &white, unsigned(p.HotX), unsigned(p.HotY));
    XFreePixmap(state.display, s);
    XFreePixmap(state.display, m);
    return c;
}

// An invisible X cursor: the pointer hidden while typing.
static Cursor BlankCursor() {
    static const char none[1] = {0};
    Window root = DefaultRootWindow(state.display);
    Pixmap empty = XCreateBitmapFromData(state.display, root, none, 1, 1);
    XColor black{};
    Cursor c = XCreatePixmapCursor(state.display, empty, empty, &black, &black, 0, 0);
    XFreePixmap(state.display, empty);
    return c;
}

static void SetCursorShape(int idc) {
    if (!state.display) return;
    Cursor made = idc == plat::HIDDEN_CURSOR_SHAPE ? BlankCursor() : PictureCursor(idc);
    if (made) {
        for (auto& [hwnd, top] : state.windows) XDefineCursor(state.display, top.window, made);
        if (state.cursor && !IsFontCursor(state.cursor)) XFreeCursor(state.display, state.cursor);
        state.cursor = made;
        XFlush(state.display);
        return;
    }
    unsigned shape = XC_left_ptr;
    switch (idc) {
    case 32513: shape = XC_xterm; break;                // IDC_IBEAM
    case 32514: shape = XC_watch; break;                // IDC_WAIT
    case 32515: shape = XC_crosshair; break;            // IDC_CROSS
    case 32516: shape = XC_sb_up_arrow; break;          // IDC_UPARROW
    case 32640: case 32646: shape = XC_fleur; break;    // IDC_SIZE, IDC_SIZEALL
    case 32642: shape = XC_bottom_right_corner; break;  // IDC_SIZENWSE
    case 32643: shape = XC_bottom_left_corner; break;   // IDC_SIZENESW
    case 32644: shape = XC_sb_h_double_arrow; break;    // IDC_SIZEWE
    case 32645: shape = XC_sb_v_double_arrow; break;    // IDC_SIZENS
    case 32648: shape = XC_X_cursor; break;             // IDC_NO
    case 32650: shape = XC_watch; break;                // IDC_APPSTARTING
    default: break;
    }
    Cursor& c = state.fontCursors[shape];
    if (!c) c = XCreateFontCursor(state.display, shape);
    if (c == state.cursor) return;
    for (auto& [hwnd, top] : state.windows) XDefineCursor(state.display, top.window, c);
    if (state.cursor && !IsFontCursor(state.cursor)) XFreeCursor(state.display, state.cursor);
    state.cursor = c;
    XFlush(state.display);
}

static void Beep(unsigned) {
    if (state.display) {
        XBell(state.display, 0);
        XFlush(state.display);
    }
}

static bool SetClipboard(const std::string& sjis) { return SetClipboardText(sjis); }
static bool GetClipboard(std::string* sjis) { return GetClipboardText(sjis); }

static void RaiseTopLevel(HWND hwnd) {
    auto it = state.windows.find(hwnd);
    if (it == state.windows.end() || !state.display || !it->second.mapped) return;
    XRaiseWindow(state.display, it->second.window);
    RaiseOwnedWindows(hwnd);
    // A window manager decides who has the keyboard: it is asked as a pager
    // asks; without one the focus is set directly.
    ActivateForeign(uint32_t(it->second.window));
    XSetInputFocus(state.display, it->second.window, RevertToParent, CurrentTime);
    XFlush(state.display);
}

static Backend backend = {
    "x11", Open, Close, CreateTopLevel, DestroyTopLevel, PlaceTopLevel, ShowTopLevel, SetTitle, Present,
    WaitEvents, Now, SetClipboard, GetClipboard, SetCursorShape, Beep,
    ForeignWindowsOf, ActivateForeign, SendForeignKeyEvent, RaiseTopLevel,
    ImeSetSpot, ImeSetOpen, ImeGetOpen, ImeEnable, ImeRegisterWord, ClipboardReplaced, KeyScanOfLayout,
    KeyCharOfLayout,
};

}  // namespace plat::x11

namespace plat {

using namespace x11;

Backend* X11Backend() {
    return &backend;
}

// The name the layer looks up when it loads this library.
extern "C" Backend* VjX11Backend() { return X11Backend(); }

bool X11SharedMemory() {
    return state.shm;
}

void X11SetSharedMemory(bool on) {
    state.shm = on && state.display;
}

void X11SetEventSink(std::function<void(const InputEvent&)> s) {
    sink = std::move(s);
}

Surface* X11CaptureWindow(HWND hwnd) {
    auto it = state.windows.find(hwnd);
    if (it == state.windows.end() || !state.display || !it->second.mapped) return nullptr;
    XSync(state.display, False);
    XWindowAttributes a{};
    if (!XGetWindowAttributes(state.display, it->second.window, &a) || a.map_state != IsViewable) return nullptr;
    XImage* image = XGetImage(state.display, it->second.window, 0, 0, (unsigned)a.width, (unsigned)a.height,
                              AllPlanes, ZPixmap);
    if (!image) return nullptr;
    Surface* s = SurfaceCreate(a.width, a.height);
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) s->pixels[(size_t)y * a.width + x] = (uint32_t)XGetPixel(image, x, y) & 0xFFFFFF;
    XDestroyImage(image);
    return s;
}

bool X11SendKey(HWND hwnd, unsigned long keysym, unsigned modifiers) {
    auto it = state.windows.find(hwnd);
    if (it == state.windows.end() || !state.display) return false;
    KeyCode code = XKeysymToKeycode(state.display, (KeySym)keysym);
    if (!code) return false;
    XKeyEvent k{};
    k.display = state.display;
    k.window = it->second.window;
    k.root = RootWindow(state.display, state.screen);
    k.time = CurrentTime;
    k.same_screen = True;
    k.keycode = code;
    k.state = modifiers;
    k.type = KeyPress;
    XSendEvent(state.display, k.window, True, KeyPressMask, (XEvent*)&k);
    k.type = KeyRelease;
    k.time = 1;
    XSendEvent(state.display, k.window, True, KeyReleaseMask, (XEvent*)&k);
    XSync(state.display, False);
    return true;
}

bool X11SendClick(HWND hwnd, int x, int y, unsigned button) {
    auto it = state.windows.find(hwnd);
    if (it == state.windows.end() || !state.display) return false;
    XButtonEvent b{};
    b.display = state.display;
    b.window = it->second.window;
    b.root = RootWindow(state.display, state.screen);
    b.same_screen = True;
    b.x = x;
    b.y = y;
    b.button = button == 2 ? Button3 : button == 3 ? Button2 : Button1;
    b.type = ButtonPress;
    XSendEvent(state.display, b.window, True, ButtonPressMask, (XEvent*)&b);
    b.type = ButtonRelease;
    b.state = Button1Mask;
    XSendEvent(state.display, b.window, True, ButtonReleaseMask, (XEvent*)&b);
    XSync(state.display, False);
    return true;
}

}  // namespace plat
