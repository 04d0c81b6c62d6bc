// The CLIPBOARD selection of the X display as the outside end of the
// layer's clipboard: CF_TEXT (Shift-JIS, lines ended by CR LF) inside,
// UTF-8 with LF outside.
//
// Writing takes ownership of the selection and answers other clients'
// requests (TARGETS, UTF8_STRING, TEXT, and STRING in Latin-1 when the text
// has nothing beyond it) from a copy.  Reading asks the owner for
// UTF8_STRING (STRING when it has none) and waits for the answer at most
// two seconds (and as long again for each piece of a large one).  Large text goes in pieces (INCR)
// both ways.  A character Shift-JIS cannot hold comes in as 〓, and the
// count of them is kept for the program to tell.
#include "backend/x11/x11int.h"
#include <X11/Xatom.h>
#include <poll.h>
#include <time.h>
#include <cstring>
#include <vector>
#include "win.h"
#include "gdi/fonts.h"
#include "plat/unicode.h"

namespace plat::x11 {

static std::string owned;     // UTF-8, while we own the selection
static bool owner = false;
static int replaced = 0;      // characters of the text read last that became 〓

// A second client of the display that tests start; it answers while the
// layer waits for a selection.
static ::Display* peer = nullptr;
static Window peerWindow = 0;
static std::string peerText;
static std::string peerTarget;   // the one target the peer gives its text for
static void PeerServe();
static void ServeOthers(::Display* waiting);

// Shift-JIS with CR LF -> UTF-8 with LF, and back.
static bool ToOutside(const std::string& sjis, std::string* utf8) {
    std::string lf;
    for (size_t i = 0; i < sjis.size(); ++i) {
        if (sjis[i] == '\r' && i + 1 < sjis.size() && sjis[i + 1] == '\n') continue;
        lf += sjis[i];
    }
    return gdi::SjisToUtf8Text(lf, utf8);
}

static int ToInside(const std::string& utf8, std::string* sjis) {
    std::string crlf;
    for (size_t i = 0; i < utf8.size(); ++i) {
        if (utf8[i] == '\n' && (i == 0 || utf8[i - 1] != '\r')) crlf += '\r';
        if (utf8[i] == '\0') break;
        crlf += utf8[i];
    }
    return Utf8ToSjisReplacing(crlf, sjis);
}

// UTF-8 -> Latin-1 for a STRING request; false when a character lies
// beyond U+00FF (or the text is not UTF-8).
static bool ToLatin1(const std::string& utf8, std::string* latin1) {
    latin1->clear();
    for (size_t i = 0; i < utf8.size(); ++i) {
        unsigned char b = (unsigned char)utf8[i];
        if (b < 0x80) {
            *latin1 += (char)b;
        } else if ((b == 0xC2 || b == 0xC3) && i + 1 < utf8.size() && ((unsigned char)utf8[i + 1] & 0xC0) == 0x80) {
            *latin1 += (char)(((b & 0x03) << 6) | ((unsigned char)utf8[++i] & 0x3F));
        } else {
            return false;
        }
    }
    return true;
}

// Transfers in pieces under way: what each requestor still has to get.
struct Transfer {
    Window requestor;
    Atom property;
    Atom type;
    std::string text;
    size_t sent;
};
static std::vector<Transfer> transfers;

// The largest piece one request carries, with room for the request itself.
static size_t Piece() {
    long words = XExtendedMaxRequestSize(X().display);
    if (words == 0) words = XMaxRequestSize(X().display);
    size_t bytes = (size_t)words * 4;
    return std::min<size_t>(bytes > 1024 ? bytes - 1024 : 1024, 256 * 1024);
}

bool ServeTransfer(XPropertyEvent* e) {
    if (e->state != PropertyDelete) return false;
    for (size_t i = 0; i < transfers.size(); ++i) {
        Transfer& t = transfers[i];
        if (t.requestor != e->window || t.property != e->atom) continue;
        size_t n = std::min(Piece(), t.text.size() - t.sent);
        XChangeProperty(X().display, t.requestor, t.property, t.type, 8, PropModeReplace,
                        (const unsigned char*)t.text.data() + t.sent, (int)n);
        t.sent += n;
        if (n == 0) {
            XSelectInput(X().display, t.requestor, NoEventMask);
            transfers.erase(transfers.begin() + (long)i);
        }
        XFlush(X().display);
        return true;
    }
    return false;
}

bool SetClipboardText(const std::string& sjis) {
    Display_& x = X();
    if (!x.display) return false;
    std::string utf8;
    if (!ToOutside(sjis, &utf8)) return false;
    owned = utf8;
    XSetSelectionOwner(x.display, x.clipboard, x.helper, CurrentTime);
    owner = XGetSelectionOwner(x.display, x.clipboard) == x.helper;
    XFlush(x.display);
    return owner;
}

void SelectionCleared() {
    owner = false;
    owned.clear();
}

void AnswerSelectionRequest(XSelectionRequestEvent* r) {
    Display_& x = X();
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = r->display;
    reply.requestor = r->requestor;
    reply.selection = r->selection;
    reply.target = r->target;
    reply.time = r->time;
    reply.property = None;
    Atom property = r->property != None ? r->property : r->target;
    if (owner && r->selection == x.clipboard) {
        if (r->target == x.targets) {
            Atom offered[] = {x.targets, x.utf8, XA_STRING, x.text};
            XChangeProperty(x.display, r->requestor, property, XA_ATOM, 32, PropModeReplace,
                            (const unsigned char*)offered, 4);
            reply.property = property;
        } else if (r->target == x.utf8 || r->target == XA_STRING || r->target == x.text) {
            Atom type = r->target == XA_STRING ? XA_STRING : x.utf8;
            // STRING is Latin-1: text beyond it is refused (UTF8_STRING has it).
            std::string latin1;
            bool refused = type == XA_STRING && !ToLatin1(owned, &latin1);
            const std::string& text = type == XA_STRING ? latin1 : owned;
            if (!refused && text.size() > Piece()) {
                // Too large for one request: handed over in pieces as the
                // requestor deletes each.
                long size = (long)text.size();
                XSelectInput(x.display, r->requestor, PropertyChangeMask);
                XChangeProperty(x.display, r->requestor, property, x.incr, 32, PropModeReplace,
                                (const unsigned char*)&size, 1);
                transfers.push_back(Transfer{r->requestor, property, type, text, 0});
            } else if (!refused) {
                XChangeProperty(x.display, r->requestor, property, type, 8, PropModeReplace,
                                (const unsigned char*)text.data(), (int)text.size());
            }
            if (!refused) reply.property = property;
        }
    }
    XSendEvent(x.display, r->requestor, False, 0, (XEvent*)&reply);
    XFlush(x.display);
}

static long long NowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

// Asks the owner of the selection for UTF-8 text on the given window and
// waits for it; the other events meanwhile stay queued.
static bool ReadSelection(::Display* display, Window window, Atom selection, Atom utf8, Atom property, Atom incr,
                   std::string* out) {
    XConvertSelection(display, selection, utf8, property, window, CurrentTime);
    XFlush(display);
    long long deadline = NowMs() + 2000;
    XEvent e;
    for (;;) {
        if (XCheckTypedWindowEvent(display, window, SelectionNotify, &e)) break;
        // Another client may ask us meanwhile (we may own the selection).
        if (XCheckTypedWindowEvent(display, window, SelectionRequest, &e)) {
            AnswerSelectionRequest(&e.xselectionrequest);
            continue;
        }
        ServeOthers(display);
        long long left = deadline - NowMs();
        if (left <= 0) return false;
        pollfd p{ConnectionNumber(display), POLLIN, 0};
        poll(&p, 1, (int)std::min<long long>(left, 50));
    }
    if (e.xselection.property == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, 0x7FFFFFF, True, AnyPropertyType, &type, &format, &count,
                           &after, &data) != Success)
        return false;
    bool ok = format == 8 && after == 0;
    if (type == incr) {
        // In pieces: each comes as a new value of the property, which we
        // delete to ask for the next; an empty piece ends the text.
        if (data) XFree(data);
        data = nullptr;
        out->clear();
        XFlush(display);
        for (;;) {
            XEvent n;
            if (!XCheckTypedWindowEvent(display, window, PropertyNotify, &n)) {
                ServeOthers(display);
                if (NowMs() > deadline + 8000) return false;
                pollfd p{ConnectionNumber(display), POLLIN, 0};
                poll(&p, 1, 50);
                continue;
            }
            if (n.xproperty.atom != property || n.xproperty.state != PropertyNewValue) continue;
            if (XGetWindowProperty(display, window, property, 0, 0x7FFFFFF, True, AnyPropertyType, &type, &format,
                                   &count, &after, &data) != Success)
                return false;
            // A notice may be stale (the property was already read): no
            // property at all is not the empty piece that ends the text.
            if (type == None) {
                if (data) XFree(data);
                data = nullptr;
                continue;
            }
            if (format != 8 && count) {
                if (data) XFree(data);
                return false;
            }
            if (count == 0) {
                if (data) XFree(data);
                return true;
            }
            out->append((const char*)data, count);
            XFree(data);
            data = nullptr;
            XFlush(display);
            deadline = NowMs();
        }
    }
    if (ok) out->assign((const char*)data, count);
    if (data) XFree(data);
    return ok;
}

bool GetClipboardText(std::string* sjis) {
    Display_& x = X();
    if (!x.display || !sjis) return false;
    std::string utf8;
    replaced = 0;
    if (owner) {
        utf8 = owned;
    } else if (!ReadSelection(x.display, x.helper, x.clipboard, x.utf8, x.property, x.incr, &utf8)) {
        // An owner without UTF-8 may still give Latin-1; one that gives no
        // text at all leaves the clipboard without text, never with the
        // text that was there before it.
        std::string latin1;
        if (XGetSelectionOwner(x.display, x.clipboard) == None) return false;
        if (ReadSelection(x.display, x.helper, x.clipboard, XA_STRING, x.property, x.incr, &latin1))
            for (unsigned char c : latin1) {
                if (c >= 0x80) {
                    utf8 += char(0xC0 | (c >> 6));
                    utf8 += char(0x80 | (c & 0x3F));
                } else {
                    utf8 += char(c);
                }
            }
    }
    replaced = ToInside(utf8, sjis);
    return true;
}

int ClipboardReplaced() { return replaced; }

// ---- A second client, for tests ---------------------------------------------------

// While one side of this process waits for a selection, the other answers:
// the layer's display when the peer reads, the peer when the layer reads.
static void ServeOthers(::Display* waiting) {
    Display_& x = X();
    if (waiting != x.display && x.display) {
        XEvent mine;
        while (XCheckTypedEvent(x.display, SelectionRequest, &mine)) AnswerSelectionRequest(&mine.xselectionrequest);
        while (XCheckTypedEvent(x.display, PropertyNotify, &mine)) ServeTransfer(&mine.xproperty);
    }
    if (waiting != peer) PeerServe();
}

static void PeerServe() {
    // Answers requests until none is pending.
    while (peer && XPending(peer)) {
        XEvent e;
        XNextEvent(peer, &e);
        if (e.type != SelectionRequest) continue;
        XSelectionRequestEvent* r = &e.xselectionrequest;
        XSelectionEvent reply{};
        reply.type = SelectionNotify;
        reply.requestor = r->requestor;
        reply.selection = r->selection;
        reply.target = r->target;
        reply.time = r->time;
        reply.property = None;
        Atom target = XInternAtom(peer, peerTarget.c_str(), False);
        if (r->target == target) {
            XChangeProperty(peer, r->requestor, r->property, target, 8, PropModeReplace,
                            (const unsigned char*)peerText.data(), (int)peerText.size());
            reply.property = r->property;
        }
        XSendEvent(peer, r->requestor, False, 0, (XEvent*)&reply);
        XFlush(peer);
    }
}

}  // namespace plat::x11

namespace plat {

using namespace x11;

bool X11ClipboardPeerStart(const char* utf8, const char* target) {
    if (!peer) {
        peer = XOpenDisplay(nullptr);
        if (!peer) return false;
        peerWindow = XCreateSimpleWindow(peer, DefaultRootWindow(peer), 0, 0, 1, 1, 0, 0, 0);
    }
    peerText = utf8 ? utf8 : "";
    peerTarget = target;
    XSetSelectionOwner(peer, XInternAtom(peer, "CLIPBOARD", False), peerWindow, CurrentTime);
    XSync(peer, False);
    return true;
}

bool X11ClipboardPeerRead(std::string* utf8, const char* target) {
    if (!peer) {
        peer = XOpenDisplay(nullptr);
        if (!peer) return false;
        peerWindow = XCreateSimpleWindow(peer, DefaultRootWindow(peer), 0, 0, 1, 1, 0, 0, 0);
    }
    XSelectInput(peer, peerWindow, PropertyChangeMask);
    return ReadSelection(peer, peerWindow, XInternAtom(peer, "CLIPBOARD", False), XInternAtom(peer, target, False),
                         XInternAtom(peer, "VJ_PEER", False), XInternAtom(peer, "INCR", False), utf8);
}

void X11ClipboardPeerStop() {
    if (!peer) return;
    XDestroyWindow(peer, peerWindow);
    XCloseDisplay(peer);
    peer = nullptr;
    peerWindow = 0;
}

}  // namespace plat
