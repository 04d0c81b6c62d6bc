// The X input method: the program's end of an input method server (uim,
// kinput2, fcitx, ibus through XIM).  The method is opened in a UTF-8
// locale that Xlib supports, with the modifiers of XMODIFIERS; every
// top-level window gets one input context, over-the-spot where the server
// offers it (the conversion text drawn at the caret) and root otherwise.
// Keys go through XFilterEvent first, so the keys the method takes never
// reach the program; what it commits comes back as a key event without a
// key code, read with Xutf8LookupString and handed on as one ImeString.
// Without a method named in XMODIFIERS all of this stays off and keys
// arrive as before.
//
// A server that goes away (ends, crashes, is restarted by the desktop) is
// an ordinary event: Xlib frees the method and its contexts and tells us
// through the destroy callback, so they are forgotten without another word
// to the server, keys arrive plainly, and the method is taken again when a
// server comes back (the instantiate callback).  Every request that waits
// for the server's answer is sent only while the server still holds its
// selection, and none is sent once the program is ending by a signal: a
// request to a server that has died is never answered and would hold the
// program for good.
//
// The server can also die while a request waits for its answer (or before
// the X server has noticed that it has gone).  Xlib waits for the answer
// among the events, and what the program hears of the death is the
// server's window being destroyed.  So every call into the method is made
// as one Talk, and while one is under way that notice, as Xlib reads it off
// the connection, is turned into an empty message of the method's protocol
// addressed to the program's own helper window: the wait takes it, finds
// nothing in it and fails, so the call returns.  The notice itself is
// handed to Xlib once the talk is over, and Xlib then frees the method as
// for any server that has gone.
#include "backend/x11/x11int.h"
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "gdi/fonts.h"
#include "plat/kernel.h"

// Xlib's hook for the conversion of an event read off the connection (the
// event as it came is not looked at).
struct _xEvent;
extern "C" {
using WireToEvent = Bool (*)(Display*, XEvent*, _xEvent*);
WireToEvent XESetWireToEvent(Display*, int, WireToEvent);
}

namespace plat::x11 {

namespace {

struct Context {
    Window window = 0;
    XIC ic = nullptr;        // none while there is no method
    XPoint spot = {0, 0};
    bool spotSet = false;
    XPoint taken = {0, 0};   // the last spot the context took (window pixels, caret top)
    XRectangle area = {0, 0, 0, 0};   // where the text may go; empty: the whole window
    int lineHeight = 0;               // 0: the server's own spacing, until one is given
};

struct InputMethod {
    XIM im = nullptr;
    XIMStyle style = 0;
    XFontSet fontSet = nullptr;
    int ascent = 0;
    bool enabled = true;
    bool tried = false;
    bool watching = false;    // waiting for a server to appear
    Atom server = None;       // the selection the named server holds while it runs
    Window owner = None;      // the window that held it when last asked
    Window imOwner = None;    // the window of the server the method was taken from
    Atom protocol = None;     // the type of the method's messages
    std::map<HWND, Context> contexts;   // every framed window, with or without a context
    HWND focus = 0;
};

InputMethod method;

// The talk under way with the method: how deep, the notices of the server's
// window going away that were turned into wake-ups meanwhile, and Xlib's
// own conversion of such a notice.
int talking = 0;
std::vector<XEvent> heard;
WireToEvent readDestroy = nullptr;

Bool ReadDestroy(::Display* d, XEvent* event, _xEvent* wire)
{
    Bool keep = readDestroy(d, event, wire);
    if (!keep || !talking || event->type != DestroyNotify) return keep;
    const Window w = event->xdestroywindow.window;
    if (w == None || event->xdestroywindow.event != w || (w != method.owner && w != method.imOwner)) return keep;
    heard.push_back(*event);
    XEvent wake{};
    wake.xclient.type = ClientMessage;
    wake.xclient.serial = event->xany.serial;
    wake.xclient.display = d;
    wake.xclient.window = X().helper;
    wake.xclient.message_type = method.protocol;
    wake.xclient.format = 32;   // data names no property: the read fails
    *event = wake;
    return True;
}

Bool IsWake(::Display*, XEvent* e, XPointer)
{
    return e->type == ClientMessage && e->xclient.window == X().helper && e->xclient.message_type == method.protocol;
}

// One call, or a few, into the method.  At the end of the outermost one the
// wake-ups nobody took are dropped and Xlib hears of the server's end.
struct Talk {
    Talk() { ++talking; }
    ~Talk()
    {
        if (--talking) return;
        ++talking;
        for (;;) {
            XEvent e;
            while (XCheckIfEvent(X().display, &e, IsWake, nullptr)) {}
            if (heard.empty()) break;
            XEvent notice = heard.back();
            heard.pop_back();
            XFilterEvent(&notice, None);
        }
        --talking;
    }
};

// The window that holds the named server's selection (a round trip: every
// event the X server sent before it is in the queue after it).
Window OwnerNow()
{
    method.owner = XGetSelectionOwner(X().display, method.server);
    return method.owner;
}

bool IsUtf8Locale(const char* name)
{
    if (!name) return false;
    std::string n = name;
    for (char& c : n) c = char(tolower((unsigned char)c));
    return n.find("utf-8") != std::string::npos || n.find("utf8") != std::string::npos;
}

XIMStyle ChooseStyle(XIM im)
{
    XIMStyles* styles = nullptr;
    if (XGetIMValues(im, XNQueryInputStyle, &styles, nullptr) || !styles) return 0;
    XIMStyle over = 0, root = 0;
    for (unsigned short i = 0; i < styles->count_styles; i++) {
        XIMStyle s = styles->supported_styles[i];
        if (s == (XIMPreeditPosition | XIMStatusNothing)) over = s;
        if (s == (XIMPreeditNothing | XIMStatusNothing)) root = s;
        if (!root && s == (XIMPreeditNone | XIMStatusNone)) root = s;
    }
    XFree(styles);
    return over ? over : root;
}

// Over-the-spot needs a font set; any that Xlib can make will do for
// servers that draw with their own fonts.
XFontSet MakeFontSet()
{
    const char* patterns[] = {"-*-*-medium-r-normal--16-*-*-*-*-*-*-*,*", "*"};
    for (const char* p : patterns) {
        char** missing = nullptr;
        int count = 0;
        char* def = nullptr;
        XFontSet fs = XCreateFontSet(X().display, p, &missing, &count, &def);
        if (missing) XFreeStringList(missing);
        if (fs) return fs;
    }
    return nullptr;
}

// The program is ending by a signal: the server hears nothing more (closing
// the display tells it all it needs).
bool Ending() { return plat::EndSignalTaken(); }

// Forgets the method without a word to the server: Xlib has freed it, or
// its server is gone and would not answer.
void Forget()
{
    for (auto& [hwnd, c] : method.contexts) c.ic = nullptr;
    method.im = nullptr;
    method.imOwner = None;
    method.style = 0;
}

void OnServerCame(Display*, XPointer, XPointer);

void Watch()
{
    if (method.watching || Ending()) return;
    Talk talk;
    OwnerNow();
    method.watching = XRegisterIMInstantiateCallback(X().display, nullptr, nullptr, nullptr, OnServerCame, nullptr);
}

// Xlib has freed the method and its contexts: its server went away.
void OnServerGone(XIM im, XPointer, XPointer)
{
    if (im != method.im) return;
    Forget();
    Watch();
}

Bool IsNoticeOfEnd(::Display*, XEvent* e, XPointer window)
{
    return e->type == DestroyNotify && e->xdestroywindow.window == *reinterpret_cast<Window*>(window);
}

// Whether the server of the method still runs; one that has gone is
// forgotten and waited for.  Asked within a talk before each request: a
// server that dies from here on wakes the request that waits for it.  The
// X server sent the notice of the server's window's end before it gave up
// the selection, so the notice is in the queue: Xlib hears it now and frees
// the method before anything else could reach it.
bool ServerAlive()
{
    if (!method.im || !heard.empty()) return false;   // gone: a wait was woken
    if (!Ending() && OwnerNow() == method.imOwner) return true;
    XEvent notice;
    Window was = method.imOwner;
    if (!Ending() && XCheckIfEvent(X().display, &notice, IsNoticeOfEnd, reinterpret_cast<XPointer>(&was)))
        XFilterEvent(&notice, None);   // OnServerGone
    if (method.im) {
        Forget();
        Watch();
    }
    return false;
}

bool MoveSpot(Context& c);

void MakeContext(HWND hwnd, Context& c)
{
    if (method.style & XIMPreeditPosition) {
        XPoint spot = {0, 0};
        XVaNestedList list = XVaCreateNestedList(0, XNSpotLocation, &spot, XNFontSet, method.fontSet, nullptr);
        c.ic = XCreateIC(method.im, XNInputStyle, method.style, XNClientWindow, c.window, XNFocusWindow, c.window,
                         XNPreeditAttributes, list, nullptr);
        XFree(list);
    } else {
        c.ic = XCreateIC(method.im, XNInputStyle, method.style, XNClientWindow, c.window, XNFocusWindow, c.window,
                         nullptr);
    }
    if (!c.ic || !ServerAlive()) return;
    // The server may want events of its own on the window.
    long mask = 0;
    if (!XGetICValues(c.ic, XNFilterEvents, &mask, nullptr) && mask) {
        XWindowAttributes a{};
        XGetWindowAttributes(X().display, c.window, &a);
        XSelectInput(X().display, c.window, a.your_event_mask | mask);
    }
    if (c.spotSet && MoveSpot(c)) c.taken = c.spot;
    if (hwnd == method.focus && method.enabled && c.ic && ServerAlive()) XSetICFocus(c.ic);
}

// Opens the input method in a UTF-8 character type that both Xlib and the
// server take: the user's own when it is one, else a Japanese, the C or an
// English UTF-8 locale (servers for Japanese often serve only Japanese
// locales), and gives every window its context.  Only while the server
// holds its selection: an entry that a server which has ended left in the
// list of servers is not asked.
bool Take()
{
    Talk talk;
    if (method.im || Ending() || OwnerNow() == None) return false;
    std::string before = setlocale(LC_CTYPE, nullptr) ? setlocale(LC_CTYPE, nullptr) : "C";
    const char* wanted[] = {"", "ja_JP.UTF-8", "C.UTF-8", "en_US.UTF-8"};
    for (const char* name : wanted) {
        const char* got = setlocale(LC_CTYPE, name);
        if (!got || !IsUtf8Locale(got) || !XSupportsLocale()) continue;
        if (!XSetLocaleModifiers("")) continue;
        method.imOwner = method.owner;
        method.im = XOpenIM(X().display, nullptr, nullptr, nullptr);
        if (method.im) break;
    }
    if (!method.im) {
        method.imOwner = None;
        setlocale(LC_CTYPE, before.c_str());
        return false;
    }
    method.style = ServerAlive() ? ChooseStyle(method.im) : 0;
    if ((method.style & XIMPreeditPosition) && !method.fontSet) {
        method.fontSet = MakeFontSet();
        XFontSetExtents* e = method.fontSet ? XExtentsOfFontSet(method.fontSet) : nullptr;
        method.ascent = e ? -e->max_logical_extent.y : 0;
    }
    if ((method.style & XIMPreeditPosition) && !method.fontSet) method.style = XIMPreeditNothing | XIMStatusNothing;
    if (!method.style) {
        if (ServerAlive()) XCloseIM(method.im);
        Forget();
        return false;
    }
    XIMCallback gone{nullptr, OnServerGone};
    XSetIMValues(method.im, XNDestroyCallback, &gone, nullptr);
    for (auto& [hwnd, c] : method.contexts)
        if (ServerAlive()) MakeContext(hwnd, c);
    return true;
}

// A server has put itself in the list of servers: the method is taken
// again if it is the one named.
void OnServerCame(Display*, XPointer, XPointer) { Take(); }

// The first window: the method named in XMODIFIERS is taken, or waited for
// while its server is not running.
void Open()
{
    if (method.tried) return;
    method.tried = true;
    // Only a method the user named: without one keys arrive as they always did.
    const char* modifiers = getenv("XMODIFIERS");
    const char* at = modifiers ? strstr(modifiers, "@im=") : nullptr;
    if (!at || strstr(modifiers, "@im=none")) return;
    std::string name = at + 4;
    name = name.substr(0, name.find('@'));
    if (name.empty()) return;
    method.server = XInternAtom(X().display, ("@server=" + name).c_str(), False);
    method.protocol = XInternAtom(X().display, "_XIM_PROTOCOL", False);
    if (!readDestroy) readDestroy = XESetWireToEvent(X().display, DestroyNotify, ReadDestroy);
    if (!Take()) {
        // Xlib's character type for the wait: the first UTF-8 one it takes.
        for (const char* locale : {"", "ja_JP.UTF-8", "C.UTF-8", "en_US.UTF-8"}) {
            const char* got = setlocale(LC_CTYPE, locale);
            if (got && IsUtf8Locale(got) && XSupportsLocale() && XSetLocaleModifiers("")) break;
        }
        Watch();
    }
}

Context* ContextOf(HWND hwnd)
{
    auto it = method.contexts.find(hwnd);
    return it == method.contexts.end() ? nullptr : &it->second;
}

// Tells the input context the spot; whether it took it.
bool MoveSpot(Context& c)
{
    if (!c.ic || !(method.style & XIMPreeditPosition) || !ServerAlive()) return false;
    XPoint p = c.spot;
    p.y = short(p.y + method.ascent);   // the spot is the baseline of the text
    XRectangle area = c.area;
    if (!area.width || !area.height) {
        // The whole window: a server keeps the last area it was given.
        XWindowAttributes a{};
        if (XGetWindowAttributes(X().display, c.window, &a))
            area = XRectangle{0, 0, (unsigned short)a.width, (unsigned short)a.height};
    }
    XVaNestedList list = c.lineHeight > 0
        ? XVaCreateNestedList(0, XNSpotLocation, &p, XNArea, &area, XNLineSpace, c.lineHeight, nullptr)
        : XVaCreateNestedList(0, XNSpotLocation, &p, XNArea, &area, nullptr);
    bool ok = XSetICValues(c.ic, XNPreeditAttributes, list, nullptr) == nullptr;
    XFree(list);
    return ok;
}

}  // namespace

void ImeWindowCreated(HWND hwnd, Window window, bool framed)
{
    if (!framed) return;   // popups, menus and tooltips take no typing
    Open();
    if (method.server == None) return;
    Context& c = method.contexts[hwnd];
    c = Context{};
    c.window = window;
    Talk talk;
    if (ServerAlive()) MakeContext(hwnd, c);
}

void ImeWindowDestroyed(HWND hwnd)
{
    Context* c = ContextOf(hwnd);
    if (!c) return;
    Talk talk;
    if (c->ic && ServerAlive()) XDestroyIC(c->ic);
    method.contexts.erase(hwnd);
    if (method.focus == hwnd) method.focus = 0;
}

void ImeFocus(HWND hwnd, bool in)
{
    Context* c = ContextOf(hwnd);
    if (!c) return;
    if (in) method.focus = hwnd;
    else if (method.focus == hwnd) method.focus = 0;
    Talk talk;
    if (!c->ic || !ServerAlive()) return;
    if (!in) XUnsetICFocus(c->ic);
    else if (method.enabled) XSetICFocus(c->ic);
}

bool ImeFilter(XEvent* e)
{
    // Xlib's own filters hear of servers coming and going even while there
    // is no method.
    // Keys go to the server only while it runs: a context forgotten without
    // Xlib's knowing still has its filters.
    if (method.server == None) return false;
    Talk talk;
    if ((e->type == KeyPress || e->type == KeyRelease) && !ServerAlive()) return false;
    // A server that puts itself in the list is asked by Xlib at once.
    if (e->type == PropertyNotify && e->xproperty.window == DefaultRootWindow(X().display)) OwnerNow();
    const bool taken = XFilterEvent(e, None) == True;
    // A key handed to a server that died with it is the program's own.
    return taken && heard.empty();
}

bool ImeCommitted(XKeyEvent* key, std::string* sjis)
{
    if (key->type != KeyPress || key->keycode != 0) return false;
    HWND hwnd = WindowOf(key->window);
    Context* c = hwnd ? ContextOf(hwnd) : nullptr;
    if (!c || !c->ic) return false;
    char small[256];
    std::string big;
    char* buffer = small;
    KeySym sym = 0;
    Status status = 0;
    int n = Xutf8LookupString(c->ic, key, small, int(sizeof small) - 1, &sym, &status);
    if (status == XBufferOverflow) {
        big.resize(size_t(n) + 1);
        buffer = big.data();
        n = Xutf8LookupString(c->ic, key, buffer, n, &sym, &status);
    }
    if ((status != XLookupChars && status != XLookupBoth) || n <= 0) return true;
    sjis->clear();
    gdi::Utf8ToSjisText(std::string(buffer, size_t(n)), sjis);
    return true;
}

void ImeClose()
{
    {
        Talk talk;
        for (auto& [hwnd, c] : method.contexts)
            if (c.ic && ServerAlive()) XDestroyIC(c.ic);
        if (ServerAlive()) XCloseIM(method.im);
        if (method.watching) XUnregisterIMInstantiateCallback(X().display, nullptr, nullptr, nullptr, OnServerCame, nullptr);
    }
    if (method.fontSet) XFreeFontSet(X().display, method.fontSet);
    if (readDestroy) XESetWireToEvent(X().display, DestroyNotify, readDestroy);
    readDestroy = nullptr;
    heard.clear();
    method = InputMethod{};
}

// ---- The backend's input-method end

void ImeSetSpot(HWND topLevel, bool set, int x, int y, const RECT* area, int lineHeight)
{
    Context* c = ContextOf(topLevel);
    if (!c) return;
    c->spotSet = set;
    c->spot = set ? XPoint{short(x), short(y)} : XPoint{0, 0};
    c->area = XRectangle{0, 0, 0, 0};
    if (set && area && area->right > area->left && area->bottom > area->top)
        c->area = XRectangle{short(area->left), short(area->top), (unsigned short)(area->right - area->left),
                             (unsigned short)(area->bottom - area->top)};
    if (lineHeight > 0) c->lineHeight = lineHeight;
    Talk talk;
    if (MoveSpot(*c)) c->taken = c->spot;
    XFlush(X().display);
}

int ImeSetOpen(HWND topLevel, bool open)
{
    Context* c = ContextOf(topLevel);
    Talk talk;
    if (!c || !c->ic || !ServerAlive()) return -1;
    if (XSetICValues(c->ic, XNPreeditState, open ? XIMPreeditEnable : XIMPreeditDisable, nullptr)) return -1;
    XFlush(X().display);
    return 1;
}

int ImeGetOpen(HWND topLevel)
{
    Context* c = ContextOf(topLevel);
    Talk talk;
    if (!c || !c->ic || !ServerAlive()) return -1;
    XIMPreeditState state = XIMPreeditUnKnown;
    if (XGetICValues(c->ic, XNPreeditState, &state, nullptr) || state == XIMPreeditUnKnown) return -1;
    return state == XIMPreeditEnable ? 1 : 0;
}

void ImeEnable(bool enabled)
{
    method.enabled = enabled;
    Talk talk;
    if (!ServerAlive()) return;
    for (auto& [hwnd, c] : method.contexts) {
        if (!c.ic || !ServerAlive()) continue;
        if (!enabled) XUnsetICFocus(c.ic);
        else if (hwnd == method.focus) XSetICFocus(c.ic);
    }
}

// The spot as the context holds it: asked of the context where the server
// answers, else the last one the context took.
bool ImeSpotOf(HWND topLevel, int* x, int* y)
{
    Context* c = ContextOf(topLevel);
    Talk talk;
    if (!c || !c->ic || !(method.style & XIMPreeditPosition) || !ServerAlive()) return false;
    XPoint* p = nullptr;
    XVaNestedList list = XVaCreateNestedList(0, XNSpotLocation, &p, nullptr);
    bool asked = XGetICValues(c->ic, XNPreeditAttributes, list, nullptr) == nullptr && p;
    XFree(list);
    *x = asked ? p->x : c->taken.x;
    *y = asked ? p->y - method.ascent : c->taken.y;
    if (p) XFree(p);
    return true;
}

bool ImeActive() { return method.im != nullptr; }

// X input methods have no request for registering a word: uim's own
// dictionary tool opens instead, where the server is uim and the tool is
// installed.
bool ImeRegisterWord()
{
    const char* modifiers = getenv("XMODIFIERS");
    if (!method.im || !modifiers || !strstr(modifiers, "uim")) return false;
    const char* tools[] = {"uim-dict-gtk3", "uim-dict-gtk"};
    for (const char* tool : tools) {
        std::string command = std::string("command -v ") + tool + " >/dev/null 2>&1 && (" + tool + " >/dev/null 2>&1 &)";
        if (std::system(command.c_str()) == 0) return true;
    }
    return false;
}

}  // namespace plat::x11

namespace plat {

bool X11ImeSpot(HWND hwnd, int* x, int* y) { return x11::ImeSpotOf(hwnd, x, y); }

bool X11ImeActive() { return x11::ImeActive(); }

}  // namespace plat
