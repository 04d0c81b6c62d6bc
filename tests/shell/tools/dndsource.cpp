// dndsource: drops files on an X window as another program's drag does
// (XDND version 5, text/uri-list), for the tests of drops.
//   dndsource <window id> <path>...
// The drop goes to the middle of the window.  Exit status 0 when the target
// took the drop, 1 when it refused it or did not answer.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Plays the source side of one drag in a single run. main builds the URI list, owns the selection,
// sends enter and position, and goes on to drop only after a status that accepts; it then serves
// the list on request until finished arrives. Send and Next share the connection d, so main opens
// it before calling either.
static Display* d;

static void Send(Window to, Atom type, long l0, long l1, long l2, long l3, long l4)
{
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = to;
    e.xclient.message_type = type;
    e.xclient.format = 32;
    e.xclient.data.l[0] = l0;
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[3] = l3;
    e.xclient.data.l[4] = l4;
    XSendEvent(d, to, False, NoEventMask, &e);
    XFlush(d);
}

// Counts 20 ms for each empty turn instead of reading a clock, so ms is approximate: 5000 gives up
// after 250 turns. XPending comes before poll because events Xlib has already queued no longer
// show on the socket.
static bool Next(XEvent* e, int ms)
{
    for (int waited = 0; waited < ms; waited += 20) {
        if (XPending(d)) {
            XNextEvent(d, e);
            return true;
        }
        pollfd p{ConnectionNumber(d), POLLIN, 0};
        poll(&p, 1, 20);
    }
    return false;
}

int main(int argc, char** argv)
{
    // Status 2 keeps a bad call or an unreachable display apart from a refused drop.
    if (argc < 3 || !(d = XOpenDisplay(nullptr))) return 2;
    Window target = Window(std::strtoul(argv[1], nullptr, 0));
    std::string list;
    for (int i = 2; i < argc; i++) {
        list += "file://";
        for (const char* p = argv[i]; *p; p++) {
            // Unsigned, since with a signed char bytes from 0x80 up would be negative and miss the
            // test below. A space becomes %20, the byte 0xE6 becomes %E6.
            unsigned char c = static_cast<unsigned char>(*p);
            if (c >= 0x80 || c == ' ' || c == '%') {
                char hex[4];
                std::snprintf(hex, sizeof hex, "%%%02X", c);
                list += hex;
            } else {
                list += char(c);
            }
        }
        list += "\r\n";
    }
    Window root = DefaultRootWindow(d);
    Window source = XCreateSimpleWindow(d, root, 0, 0, 1, 1, 0, 0, 0);
    Atom selection = XInternAtom(d, "XdndSelection", False), uri = XInternAtom(d, "text/uri-list", False);
    Atom enter = XInternAtom(d, "XdndEnter", False), position = XInternAtom(d, "XdndPosition", False);
    Atom status = XInternAtom(d, "XdndStatus", False), drop = XInternAtom(d, "XdndDrop", False);
    Atom finished = XInternAtom(d, "XdndFinished", False), copy = XInternAtom(d, "XdndActionCopy", False);
    // Owned before the drag is announced, so the target's later request for the data comes to this
    // window.
    XSetSelectionOwner(d, selection, source, CurrentTime);
    XWindowAttributes a{};
    XGetWindowAttributes(d, target, &a);
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(d, target, root, a.width / 2, a.height / 2, &x, &y, &child);
    Send(target, enter, long(source), 5L << 24, long(uri), 0, 0);
    // The point is in root coordinates, x in the high 16 bits: (100, 50) is sent as 6553650.
    Send(target, position, long(source), 0, long(x) << 16 | long(y), CurrentTime, long(copy));
    XEvent e;
    bool accepted = false;
    while (Next(&e, 5000)) {
        if (e.type == ClientMessage && e.xclient.message_type == status) {
            // Bit 0 tells whether the target would take the drop; the first status decides.
            accepted = e.xclient.data.l[1] & 1;
            break;
        }
    }
    if (!accepted) return 1;
    Send(target, drop, long(source), 0, CurrentTime, 0, 0);
    while (Next(&e, 10000)) {
        if (e.type == SelectionRequest) {
            XSelectionRequestEvent& r = e.xselectionrequest;
            XEvent reply{};
            reply.xselection.type = SelectionNotify;
            reply.xselection.requestor = r.requestor;
            reply.xselection.selection = r.selection;
            reply.xselection.target = r.target;
            reply.xselection.time = r.time;
            // None tells the requestor that the conversion failed; it stays for a target type
            // other than uri.
            reply.xselection.property = None;
            if (r.target == uri) {
                XChangeProperty(d, r.requestor, r.property, uri, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(list.data()), int(list.size()));
                reply.xselection.property = r.property;
            }
            // Sent after the property is written, because the requestor reads it on this event.
            XSendEvent(d, r.requestor, False, NoEventMask, &reply);
            XFlush(d);
        } else if (e.type == ClientMessage && e.xclient.message_type == finished) {
            return e.xclient.data.l[1] & 1 ? 0 : 1;
        }
    }
    return 1;
}
