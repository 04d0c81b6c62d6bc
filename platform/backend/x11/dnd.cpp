// Files dropped from other X programs: the drag-and-drop protocol XDND
// (version 5) as a target.  The framed windows say they are aware; a drop
// asks the source for its text/uri-list, and the local file: URIs in it,
// percent-decoded and turned from UTF-8 into Shift-JIS, become one
// DropFiles event at the point of the drop (the layer gives it to the
// nearest window there that takes files).  A name Shift-JIS cannot hold,
// or of 256 bytes or more, is left out and named in a message.
#include "backend/x11/x11int.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <X11/Xatom.h>

#include "plat/unicode.h"

namespace plat::x11 {

namespace {

constexpr long XDND_VERSION = 5;
constexpr size_t NAME_LIMIT = 256;

// The atoms, and the state of the one drag followed at a time. A source of 0 means no drag is
// under way: the enter message sets it, and leaving or finishing clears it.
struct Dnd {
    Atom aware = 0, enter = 0, position = 0, status = 0, leave = 0, drop = 0, finished = 0, selection = 0,
         actionCopy = 0, uriList = 0, property = 0, typeList = 0;
    Window source = 0;
    Window target = 0;
    // Settled once at the enter message and used for every position and the drop that follow.
    bool offersUris = false;
    // Kept because the drop message itself carries no position.
    int x = 0, y = 0;  // the last position, root coordinates
};

Dnd& D()
{
    static Dnd d;
    return d;
}

// The meaning of the five values depends on the message type. With an empty event mask the server
// delivers the event to the client that created the window.
void SendClient(Window to, Atom type, long l0, long l1, long l2, long l3, long l4)
{
    ::Display* d = X().display;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.display = d;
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

int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The local path of a file: URI, percent-decoded; false for other URIs.
bool PathOfUri(const std::string& uri, std::string* path)
{
    if (uri.compare(0, 5, "file:") != 0) return false;
    std::string rest = uri.substr(5);
    if (rest.compare(0, 2, "//") == 0) {
        size_t slash = rest.find('/', 2);
        if (slash == std::string::npos) return false;
        std::string host = rest.substr(2, slash - 2);
        if (!host.empty() && host != "localhost") return false;
        rest = rest.substr(slash);
    }
    if (rest.empty() || rest[0] != '/') return false;
    path->clear();
    for (size_t i = 0; i < rest.size(); i++) {
        // A percent sign without two hex digits after it is kept as it stands, so "100%" passes
        // unchanged.
        if (rest[i] == '%' && i + 2 < rest.size() + 0 && HexValue(rest[i + 1]) >= 0 && HexValue(rest[i + 2]) >= 0) {
            // For example %E3 gives 14 * 16 + 3 = 227, one byte of a UTF-8 character.
            char c = char(HexValue(rest[i + 1]) * 16 + HexValue(rest[i + 2]));
            // A zero byte would split the name in the list Deliver builds, where zero ends each
            // name.
            if (c == 0) return false;
            *path += c;
            i += 2;
        } else {
            *path += rest[i];
        }
    }
    return true;
}

bool OffersUris(Window source, const XClientMessageEvent& enter)
{
    Dnd& s = D();
    // Bit 0 clear means the message itself holds all the types, at most three. Unused places are 0
    // and cannot match, since the atom is not 0.
    if (!(enter.data.l[1] & 1)) {
        for (int i = 2; i <= 4; i++)
            if (Atom(enter.data.l[i]) == s.uriList) return true;
        return false;
    }
    // More than three types: the list is on the source.
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(X().display, source, s.typeList, 0, 64, False, XA_ATOM, &type, &format, &count, &after,
                           &data) == Success && data && format == 32) {
        // Atom is an unsigned long, which fits the long-sized items Xlib returns for format 32.
        Atom* atoms = reinterpret_cast<Atom*>(data);
        for (unsigned long i = 0; i < count; i++) found = found || atoms[i] == s.uriList;
    }
    if (data) XFree(data);
    return found;
}

// Turns the URI list into names that each end in a zero byte, so two files give "/a", 0, "/b", 0
// in one event.
void Deliver(HWND hwnd, const std::string& list)
{
    Dnd& s = D();
    std::string names;
    size_t start = 0;
    while (start < list.size()) {
        size_t end = list.find('\n', start);
        // The last line may lack its line end; start then passes the size and the loop stops.
        if (end == std::string::npos) end = list.size();
        std::string line = list.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Lines beginning with # are comments in text/uri-list.
        if (line.empty() || line[0] == '#') continue;
        std::string path, sjis;
        if (!PathOfUri(line, &path)) continue;
        // The limit counts Shift-JIS bytes, not characters, so it is checked after the conversion.
        if (!Utf8ToSjis(path, &sjis) || sjis.size() >= NAME_LIMIT) {
            // Marked: the layer names it in a message when the drop is done.
            names += '\x01' + path;
            names += '\0';
            continue;
        }
        names += sjis;
        names += '\0';
    }
    // Without any local file no event is posted. A drop of nothing but refused names still posts
    // one, since the marked names are in the list.
    if (names.empty()) return;
    InputEvent ev{};
    ev.kind = InputEvent::DropFiles;
    ev.window = hwnd;
    ev.x = s.x;
    ev.y = s.y;
    ev.text = names;
    PostInputEvent(ev);
}

}  // namespace

// Has to run before DndMarkAware and DndHandle, which use these atoms. Atoms belong to a server,
// so a new display needs a new call; the reset also forgets any drag under way.
void DndInit(::Display* d)
{
    Dnd& s = D();
    s = Dnd{};
    s.aware = XInternAtom(d, "XdndAware", False);
    s.enter = XInternAtom(d, "XdndEnter", False);
    s.position = XInternAtom(d, "XdndPosition", False);
    s.status = XInternAtom(d, "XdndStatus", False);
    s.leave = XInternAtom(d, "XdndLeave", False);
    s.drop = XInternAtom(d, "XdndDrop", False);
    s.finished = XInternAtom(d, "XdndFinished", False);
    s.selection = XInternAtom(d, "XdndSelection", False);
    s.actionCopy = XInternAtom(d, "XdndActionCopy", False);
    s.uriList = XInternAtom(d, "text/uri-list", False);
    s.property = XInternAtom(d, "VJ_DROP", False);
    s.typeList = XInternAtom(d, "XdndTypeList", False);
}

void DndMarkAware(Window w)
{
    // A long, because Xlib reads format 32 data in units of long.
    long version = XDND_VERSION;
    XChangeProperty(X().display, w, D().aware, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&version), 1);
}

// True means the event belonged to the drag and is used up, even when it was ignored; false leaves
// it to other handlers. A null hwnd still gets the source its answer, but no files are delivered.
bool DndHandle(XEvent& e, HWND hwnd)
{
    Dnd& s = D();
    ::Display* d = X().display;
    if (e.type == SelectionNotify) {
        // Answers to clipboard reads are SelectionNotify events as well; the property and
        // selection tell them apart.
        if (e.xselection.property != s.property || e.xselection.selection != s.selection) return false;
        std::string list;
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        // Reads up to 4 MiB (1 << 20 units of 4 bytes) and deletes the property once it has been
        // read to the end.
        if (XGetWindowProperty(d, e.xselection.requestor, s.property, 0, 1 << 20, True, AnyPropertyType, &type, &format,
                               &count, &after, &data) == Success && data && format == 8)
            list.assign(reinterpret_cast<char*>(data), count);
        if (data) XFree(data);
        // Sent only after the data is read, because the source may then let go of it. An empty
        // list is reported as a failed drop with no action.
        if (s.source) SendClient(s.source, s.finished, long(e.xselection.requestor), list.empty() ? 0 : 1,
                                 list.empty() ? 0 : long(s.actionCopy), 0, 0);
        s.source = 0;
        if (hwnd) Deliver(hwnd, list);
        return true;
    }
    if (e.type != ClientMessage) return false;
    const XClientMessageEvent& c = e.xclient;
    if (c.message_type == s.enter) {
        s.source = Window(c.data.l[0]);
        s.target = c.window;
        // The top byte holds the source's protocol version: 0x05000000 gives 5. A source below
        // version 3 is still recorded, so that its positions get a refusal.
        s.offersUris = (c.data.l[1] >> 24) >= 3 && OffersUris(s.source, c);
        return true;
    }
    if (c.message_type == s.position) {
        if (Window(c.data.l[0]) != s.source) return true;
        // Both coordinates share one value, x in the upper 16 bits: 0x012C00C8 is x 300, y 200.
        s.x = int((c.data.l[2] >> 16) & 0xFFFF);
        s.y = int(c.data.l[2] & 0xFFFF);
        // The source waits for this status after a position, so a refusal is sent too.
        SendClient(s.source, s.status, long(c.window), s.offersUris ? 1 : 0, 0, 0, s.offersUris ? long(s.actionCopy) : 0);
        return true;
    }
    if (c.message_type == s.leave) {
        s.source = 0;
        return true;
    }
    if (c.message_type == s.drop) {
        if (Window(c.data.l[0]) != s.source) return true;
        // With nothing to fetch, the drop is ended here as not accepted.
        if (!s.offersUris) {
            SendClient(s.source, s.finished, long(c.window), 0, 0, 0, 0);
            s.source = 0;
            return true;
        }
        // Only asks for the data; it arrives later as the SelectionNotify handled above. The
        // source stays set until then, as the finished message needs it. The time comes from the
        // drop message, which lets the source match the request to this drop.
        XConvertSelection(d, s.selection, s.uriList, s.property, c.window, Time(c.data.l[2]));
        XFlush(d);
        return true;
    }
    return false;
}

}  // namespace plat::x11
