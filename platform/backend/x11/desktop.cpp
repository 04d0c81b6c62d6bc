// Other programs' top-level windows on the X display: the window manager's
// client list (EWMH) in stacking order, activation by the active-window
// request, and keys through the XTEST extension.
#include "backend/x11/x11int.h"
#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>
#include "plat/desktop.h"
#include "plat/unicode.h"

namespace plat::x11 {

// The window manager's list names the layer's windows too. This check keeps them, and the helper
// window, out of the foreign list.
static bool OwnWindow(Window w) {
    for (const auto& entry : X().windows)
        if (entry.second.window == w) return true;
    return w == X().helper;
}

// Reads a list of window ids from a property of the root window. A missing or unreadable property
// gives an empty list, which the caller takes as the sign to try another property.
static std::vector<Window> ClientList(::Display* d, Window root, const char* name) {
    std::vector<Window> out;
    Atom property = XInternAtom(d, name, True);
    if (!property) return out;
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, root, property, 0, 4096, False, XA_WINDOW, &type, &format, &count, &after, &data) !=
            Success || !data)
        return out;
    // Xlib hands over format 32 items as longs, 8 bytes each on a 64-bit system, so the data must
    // not be read as 32-bit integers.
    if (format == 32) {
        const long* ids = (const long*)data;
        for (unsigned long i = 0; i < count; i++) out.push_back((Window)ids[i]);
    }
    XFree(data);
    return out;
}

static std::string TitleOf(::Display* d, Window w) {
    std::string utf8;
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    // The length counts 4-byte units, so at most 4096 bytes of the title are read.
    if (XGetWindowProperty(d, w, X().netWmName, 0, 1024, False, X().utf8, &type, &format, &count, &after, &data) ==
            Success && data) {
        utf8.assign((const char*)data, count);
        XFree(data);
    }
    // Programs that set no UTF-8 title may still have the older WM_NAME.
    if (utf8.empty()) {
        char* name = nullptr;
        if (XFetchName(d, w, &name) && name) {
            utf8 = name;
            XFree(name);
        }
    }
    std::string sjis;
    // A title that does not convert becomes empty, and its window is still listed.
    if (!plat::Utf8ToSjis(utf8, &sjis)) sjis.clear();
    return sjis;
}

void ForeignWindowsOf(std::vector<ForeignWindow>* out) {
    ::Display* d = X().display;
    if (!d) return;
    Window root = RootWindow(d, X().screen);
    std::vector<Window> list = ClientList(d, root, "_NET_CLIENT_LIST_STACKING");
    if (list.empty()) list = ClientList(d, root, "_NET_CLIENT_LIST");
    // The stacking list runs from bottom to top, so walking it backwards puts the topmost window
    // first. Entries are appended; what the caller already has in the vector stays.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (!OwnWindow(*it)) out->push_back(ForeignWindow{(uint32_t)*it, TitleOf(d, *it)});
}

// True means only that the request went out. The window manager listens on the root window and
// decides whether to follow it.
bool ActivateForeign(uint32_t id) {
    ::Display* d = X().display;
    if (!d) return false;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = (Window)id;
    e.xclient.message_type = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = 1;  // a request of an application
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, RootWindow(d, X().screen), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XFlush(d);
    return true;
}

// One call is one press or one release, so a full keystroke takes two. The key goes to whatever
// has the focus, so the target has to be active beforehand.
bool SendForeignKeyEvent(unsigned virtualKey, bool down) {
    ::Display* d = X().display;
    if (!d) return false;
    int event, error, major, minor;
    if (!XTestQueryExtension(d, &event, &error, &major, &minor)) return false;
    KeyCode code = (KeyCode)KeycodeOfVirtualKey(virtualKey);
    // X keycodes start at 8, so 0 can stand for "not found"; the keysym is then looked up in the
    // server's keyboard map.
    if (!code) {
        KeySym k = KeysymOfVirtualKey(virtualKey);
        code = k ? XKeysymToKeycode(d, k) : 0;
    }
    if (!code) return false;
    XTestFakeKeyEvent(d, code, down ? True : False, CurrentTime);
    XFlush(d);
    return true;
}

}  // namespace plat::x11
