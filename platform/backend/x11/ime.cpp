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
#include "backend/x11/x11int.h"
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include "gdi/fonts.h"
#include "plat/kernel.h"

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
    std::map<HWND, Context> contexts;   // every framed window, with or without a context
    HWND focus = 0;
};

InputMethod method;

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
    method.style = 0;
}

void OnServerCame(Display*, XPointer, XPointer);

void Watch()
{
    if (method.watching || Ending()) return;
    method.watching = XRegisterIMInstantiateCallback(X().display, nullptr, nullptr, nullptr, OnServerCame, nullptr);
}

// Xlib has freed the method and its contexts: its server went away.
void OnServerGone(XIM im, XPointer, XPointer)
{
    if (im != method.im) return;
    Forget();
    Watch();
}

// Whether the server of the method still runs; one that has gone is
// forgotten and waited for.
bool ServerAlive()
{
    if (!method.im) return false;
    if (!Ending() && XGetSelectionOwner(X().display, method.server) != None) return true;
    Forget();
    Watch();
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
    if (!c.ic) return;
    // The server may want events of its own on the window.
    long mask = 0;
    if (!XGetICValues(c.ic, XNFilterEvents, &mask, nullptr) && mask) {
        XWindowAttributes a{};
        XGetWindowAttributes(X().display, c.window, &a);
        XSelectInput(X().display, c.window, a.your_event_mask | mask);
    }
    if (c.spotSet && MoveSpot(c)) c.taken = c.spot;
    if (hwnd == method.focus && method.enabled) XSetICFocus(c.ic);
}

// Opens the input method in a UTF-8 character type that both Xlib and the
// server take: the user's own when it is one, else a Japanese, the C or an
// English UTF-8 locale (servers for Japanese often serve only Japanese
// locales), and gives every window its context.  Only while the server
// holds its selection: an entry that a server which has ended left in the
// list of servers is not asked.
bool Take()
{
    if (method.im || Ending() || XGetSelectionOwner(X().display, method.server) == None) return false;
    std::string before = setlocale(LC_CTYPE, nullptr) ? setlocale(LC_CTYPE, nullptr) : "C";
    const char* wanted[] = {"", "ja_JP.UTF-8", "C.UTF-8", "en_US.UTF-8"};
    for (const char* name : wanted) {
        const char* got = setlocale(LC_CTYPE, name);
        if (!got || !IsUtf8Locale(got) || !XSupportsLocale()) continue;
        if (!XSetLocaleModifiers("")) continue;
        method.im = XOpenIM(X().display, nullptr, nullptr, nullptr);
        if (method.im) break;
    }
    if (!method.im) {
        setlocale(LC_CTYPE, before.c_str());
        return false;
    }
    method.style = ChooseStyle(method.im);
    if ((method.style & XIMPreeditPosition) && !method.fontSet) {
        method.fontSet = MakeFontSet();
        XFontSetExtents* e = method.fontSet ? XExtentsOfFontSet(method.fontSet) : nullptr;
        method.ascent = e ? -e->max_logical_extent.y : 0;
    }
    if ((method.style & XIMPreeditPosition) && !method.fontSet) method.style = XIMPreeditNothing | XIMStatusNothing;
    if (!method.style) {
        XCloseIM(method.im);
        method.im = nullptr;
        return false;
    }
    XIMCallback gone{nullptr, OnServerGone};
    XSetIMValues(method.im, XNDestroyCallback, &gone, nullptr);
    for (auto& [hwnd, c] : method.contexts) MakeContext(hwnd, c);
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
    if (ServerAlive()) MakeContext(hwnd, c);
}

void ImeWindowDestroyed(HWND hwnd)
{
    Context* c = ContextOf(hwnd);
    if (!c) return;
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
    if ((e->type == KeyPress || e->type == KeyRelease) && !ServerAlive()) return false;
    return XFilterEvent(e, None) == True;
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
    if (ServerAlive()) {
        for (auto& [hwnd, c] : method.contexts)
            if (c.ic) XDestroyIC(c.ic);
        XCloseIM(method.im);
    }
    if (method.watching) XUnregisterIMInstantiateCallback(X().display, nullptr, nullptr, nullptr, OnServerCame, nullptr);
    if (method.fontSet) XFreeFontSet(X().display, method.fontSet);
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
    if (MoveSpot(*c)) c->taken = c->spot;
    XFlush(X().display);
}

int ImeSetOpen(HWND topLevel, bool open)
{
    Context* c = ContextOf(topLevel);
    if (!c || !c->ic || !ServerAlive()) return -1;
    if (XSetICValues(c->ic, XNPreeditState, open ? XIMPreeditEnable : XIMPreeditDisable, nullptr)) return -1;
    XFlush(X().display);
    return 1;
}

int ImeGetOpen(HWND topLevel)
{
    Context* c = ContextOf(topLevel);
    if (!c || !c->ic || !ServerAlive()) return -1;
    XIMPreeditState state = XIMPreeditUnKnown;
    if (XGetICValues(c->ic, XNPreeditState, &state, nullptr) || state == XIMPreeditUnKnown) return -1;
    return state == XIMPreeditEnable ? 1 : 0;
}

void ImeEnable(bool enabled)
{
    method.enabled = enabled;
    if (!ServerAlive()) return;
    for (auto& [hwnd, c] : method.contexts) {
        if (!c.ic) continue;
        if (!enabled) XUnsetICFocus(c.ic);
        else if (hwnd == method.focus) XSetICFocus(c.ic);
    }
}

// The spot as the context holds it: asked of the context where the server
// answers, else the last one the context took.
bool ImeSpotOf(HWND topLevel, int* x, int* y)
{
    Context* c = ContextOf(topLevel);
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
