// Xlib calls for the bench's finer measures (kept apart from the programs
// whose helpers name a variable Display, as Xlib names its type).
#include "xgrab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace xgrab {

// The one connection the functions here share; while it is null, PressKey does nothing and
// Viewable and Picture return empty results.
static ::Display* Connection = nullptr;

bool Open(const std::string& name)
{
    // Opening again closes the earlier connection first, so repeated calls never hold two.
    Close();
    Connection = XOpenDisplay(name.c_str());
    return Connection != nullptr;
}

void Close()
{
    if (Connection) XCloseDisplay(Connection);
    Connection = nullptr;
}

void PressKey(const std::string& modifier, const std::string& key)
{
    if (!Connection) return;
    // An empty modifier becomes keycode 0, which no X key has, so the modifier's press and release
    // are both skipped.
    KeyCode mod = modifier.empty() ? 0 : XKeysymToKeycode(Connection, XStringToKeysym(modifier.c_str()));
    KeyCode code = XKeysymToKeycode(Connection, XStringToKeysym(key.c_str()));
    if (mod) XTestFakeKeyEvent(Connection, mod, True, 0);
    XTestFakeKeyEvent(Connection, code, True, 0);
    XTestFakeKeyEvent(Connection, code, False, 0);
    if (mod) XTestFakeKeyEvent(Connection, mod, False, 0);
    // Xlib buffers requests; without the flush the key events could wait until a later call.
    XFlush(Connection);
}

std::vector<unsigned long> Viewable()
{
    std::vector<unsigned long> out;
    if (!Connection) return out;
    Window root = DefaultRootWindow(Connection), parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(Connection, root, &root, &parent, &children, &count)) return out;
    for (unsigned i = 0; i < count; i++) {
        XWindowAttributes a;
        if (XGetWindowAttributes(Connection, children[i], &a) && a.map_state == IsViewable && a.width > 50)
            out.push_back(children[i]);
    }
    // Xlib allocated the list, so it must be freed with XFree; the ids in the result are copies.
    if (children) XFree(children);
    return out;
}

// A window that went away answers with an error, which must not end the bench.
static int Ignore(::Display*, XErrorEvent*) { return 0; }

std::string Picture(unsigned long window)
{
    std::string out;
    if (!Connection) return out;
    XErrorHandler old = XSetErrorHandler(Ignore);
    XWindowAttributes a;
    if (XGetWindowAttributes(Connection, window, &a) && a.map_state == IsViewable) {
        if (XImage* image = XGetImage(Connection, window, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes,
                                      ZPixmap)) {
            // Whole rows are copied, padding included: 100 pixels at 4 bytes over 50 rows give
            // 20,000 bytes.
            out.assign(image->data, size_t(image->bytes_per_line) * size_t(image->height));
            XDestroyImage(image);
        }
    }
    // Waits until the server has handled every request, so a late error still meets Ignore and not
    // the restored handler.
    XSync(Connection, False);
    XSetErrorHandler(old);
    return out;
}

}  // namespace xgrab
