// The clipboard: formats and their global blocks while this program owns
// them, and CF_TEXT shared with the outside through the backend.  Text that
// another program put there is taken in as a new block when asked for.
#include "user/wm.h"

#include <cstring>
#include <string>
#include <vector>

#include "backend/backend.h"
#include "plat/clipboard.h"

namespace plat::wm {
namespace {

struct Entry {
    UINT format;
    HANDLE data;
};

struct Clip {
    HWND openBy = 0;
    bool open = false;
    HWND owner = 0;
    std::vector<Entry> entries;
    std::string sent;          // the text last handed to the backend
    int replaced = 0;          // characters of the text taken in last that became 〓
    bool changed = false;      // SetClipboardData since OpenClipboard
    std::vector<std::string> formatNames;
};

Clip& C() {
    static Clip c;
    return c;
}

void FreeEntries() {
    for (Entry& e : C().entries)
        if (e.data && e.format != CF_BITMAP && e.format != CF_PALETTE)
            GlobalFree(e.data);
        else if (e.data)
            DeleteObject(e.data);
    C().entries.clear();
}

Entry* Find(UINT format) {
    for (Entry& e : C().entries)
        if (e.format == format)
            return &e;
    return nullptr;
}

// Takes in text another program put on the clipboard since we last looked.
void Refresh() {
    Clip& c = C();
    std::string outside;
    Backend* b = CurrentBackend();
    if (!b || !b->getClipboardText || !b->getClipboardText(&outside))
        return;
    if (outside == c.sent)
        return;   // what we hold (or handed out) is still what is there
    int replaced = b->clipboardReplaced ? b->clipboardReplaced() : 0;
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, DWORD(outside.size() + 1));
    if (!h)
        return;
    char* p = static_cast<char*>(GlobalLock(h));
    if (!p) {
        GlobalFree(h);
        return;
    }
    std::memcpy(p, outside.c_str(), outside.size() + 1);
    GlobalUnlock(h);
    if (c.owner && Get(c.owner))
        SendMessage(c.owner, WM_DESTROYCLIPBOARD, 0, 0);
    FreeEntries();
    c.owner = 0;
    c.entries.push_back(Entry{CF_TEXT, h});
    c.sent = outside;
    c.replaced = replaced;
}

}  // namespace
}  // namespace plat::wm

using namespace plat::wm;

BOOL OpenClipboard(HWND hwnd) {
    Clip& c = C();
    if (c.open)
        return FALSE;
    c.open = true;
    c.openBy = hwnd;
    c.changed = false;
    return TRUE;
}

BOOL CloseClipboard() {
    Clip& c = C();
    if (!c.open)
        return FALSE;
    c.open = false;
    if (c.changed) {
        c.changed = false;
        Entry* e = Find(CF_TEXT);
        if (e && !e->data && c.owner && Get(c.owner)) {
            // Text promised for later: the outside end needs it now.
            c.open = true;
            SendMessage(c.owner, WM_RENDERFORMAT, CF_TEXT, 0);
            c.open = false;
            e = Find(CF_TEXT);
        }
        std::string text;
        if (e && e->data) {
            const char* p = static_cast<const char*>(GlobalLock(e->data));
            if (p) {
                DWORD size = GlobalSize(e->data);
                text.assign(p, strnlen(p, size));
                GlobalUnlock(e->data);
            }
        }
        plat::Backend* b = plat::CurrentBackend();
        if (b && b->setClipboardText)
            b->setClipboardText(text);
        c.sent = text;
        c.replaced = 0;
    }
    return TRUE;
}

BOOL EmptyClipboard() {
    Clip& c = C();
    if (!c.open)
        return FALSE;
    if (c.owner && Get(c.owner))
        SendMessage(c.owner, WM_DESTROYCLIPBOARD, 0, 0);
    FreeEntries();
    c.owner = c.openBy;
    c.changed = true;
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
    Clip& c = C();
    if (!c.open || !format)
        return 0;
    if (Entry* e = Find(format)) {
        if (e->data && e->data != data)
            GlobalFree(e->data);
        e->data = data;
    } else {
        c.entries.push_back(Entry{format, data});
    }
    c.changed = true;
    return data;
}

HANDLE GetClipboardData(UINT format) {
    Clip& c = C();
    if (!c.open)
        return 0;
    if (format == CF_TEXT || format == CF_OEMTEXT)
        Refresh();
    Entry* e = Find(format == CF_OEMTEXT ? UINT(CF_TEXT) : format);
    if (e && !e->data && c.owner && Get(c.owner)) {
        // Delayed rendering: the owner makes the data now.
        SendMessage(c.owner, WM_RENDERFORMAT, format, 0);
        e = Find(format);
    }
    return e ? e->data : 0;
}

BOOL IsClipboardFormatAvailable(UINT format) {
    if (format == CF_TEXT || format == CF_OEMTEXT) {
        Refresh();
        return Find(CF_TEXT) != nullptr;
    }
    return Find(format) != nullptr;
}

int CountClipboardFormats() {
    Refresh();
    return int(C().entries.size());
}

UINT EnumClipboardFormats(UINT format) {
    Clip& c = C();
    if (!c.open)
        return 0;
    if (format == 0)
        return c.entries.empty() ? 0 : c.entries.front().format;
    for (size_t i = 0; i + 1 < c.entries.size(); ++i)
        if (c.entries[i].format == format)
            return c.entries[i + 1].format;
    return 0;
}

UINT RegisterClipboardFormat(LPCSTR name) {
    // Registered formats share the numbers of registered messages.
    return RegisterWindowMessage(name);
}

HWND GetClipboardOwner() { return Get(C().owner) ? C().owner : 0; }
HWND GetOpenClipboardWindow() { return C().open ? C().openBy : 0; }
HWND SetClipboardViewer(HWND) { return 0; }
BOOL ChangeClipboardChain(HWND, HWND) { return TRUE; }

int plat::ClipboardTextReplaced() { return C().replaced; }
