// Files dropped from the desktop: a drop becomes WM_DROPFILES to the
// nearest window that accepts files, with a handle that lists the names.
#include "user/wm.h"

#include <cstring>
#include <string>
#include <vector>

#include "backend/backend.h"
#include "plat/unicode.h"

namespace plat::wm {
namespace {

struct Drop {
    HDROP handle;
    HWND window;
    std::vector<std::string> files;
    std::vector<std::string> refused;  // names no program could open (UTF-8)
    POINT point;       // client coordinates of the window it went to
    bool inClient;
};

std::vector<Drop>& Drops() {
    static std::vector<Drop> d;
    return d;
}
HDROP nextDrop = 0x3000;

Drop* Find(HDROP h) {
    for (Drop& d : Drops())
        if (d.handle == h)
            return &d;
    return nullptr;
}

}  // namespace

void DropEvent(const InputEvent& e) {
    POINT pt = {e.x, e.y};
    HWND h = WindowFromPoint(pt);
    Window* w = Get(h);
    while (w && !w->acceptFiles && !(w->exStyle & WS_EX_ACCEPTFILES))
        w = (w->style & WS_CHILD) ? Get(w->parent) : nullptr;
    if (!w)
        return;
    Drop d;
    d.handle = nextDrop++;
    if (nextDrop >= 0x3F00)
        nextDrop = 0x3000;
    size_t start = 0;
    const std::string& t = e.text;
    while (start < t.size()) {
        size_t end = t.find('\0', start);
        if (end == std::string::npos)
            end = t.size();
        // A name marked 0x01 came from the desktop but cannot be a name
        // here (too long, or not in Shift-JIS): DragFinish reports it.
        if (end > start + 1 && t[start] == '\x01')
            d.refused.push_back(t.substr(start + 1, end - start - 1));
        else if (end > start)
            d.files.push_back(t.substr(start, end - start));
        start = end + 1;
    }
    if (d.files.empty() && d.refused.empty())
        return;
    d.window = w->hwnd;
    RECT cr = ScreenClientRect(w);
    d.point = POINT{pt.x - cr.left, pt.y - cr.top};
    d.inClient = PtInRect(&cr, pt);
    Drops().push_back(d);
    PostMessage(w->hwnd, WM_DROPFILES, d.handle, 0);
}

}  // namespace plat::wm

using namespace plat::wm;

void DragAcceptFiles(HWND hwnd, BOOL accept) {
    if (Window* w = Get(hwnd)) {
        w->acceptFiles = accept != 0;
        if (accept)
            w->exStyle |= WS_EX_ACCEPTFILES;
        else
            w->exStyle &= ~WS_EX_ACCEPTFILES;
    }
}

UINT DragQueryFile(HDROP drop, UINT index, LPSTR buffer, UINT size) {
    Drop* d = Find(drop);
    if (!d)
        return 0;
    if (index == 0xFFFF || index == 0xFFFFFFFF)
        return UINT(d->files.size());
    if (index >= d->files.size())
        return 0;
    const std::string& f = d->files[index];
    if (!buffer)
        return UINT(f.size());
    if (size == 0)
        return 0;
    // A name that does not fit is not cut: a shortened path would name
    // another file.  The caller gets an empty name.
    if (f.size() + 1 > size) {
        buffer[0] = 0;
        return 0;
    }
    std::memcpy(buffer, f.c_str(), f.size() + 1);
    return UINT(f.size());
}

BOOL DragQueryPoint(HDROP drop, LPPOINT point) {
    Drop* d = Find(drop);
    if (!d || !point)
        return FALSE;
    *point = d->point;
    return d->inClient;
}

void DragFinish(HDROP drop) {
    auto& v = Drops();
    for (auto it = v.begin(); it != v.end(); ++it)
        if (it->handle == drop) {
            std::vector<std::string> refused = it->refused;
            HWND window = it->window;
            v.erase(it);
            if (refused.empty())
                return;
            // The names as the desktop gave them, with '?' for what Shift-JIS
            // lacks.
            std::string text = "次のファイルは名前が長すぎるか、使えない文字を含むため開けません:";
            for (const std::string& name : refused) {
                std::string sjis;
                for (size_t i = 0; i < name.size();) {
                    size_t n = 1;
                    while (i + n < name.size() && (uint8_t(name[i + n]) & 0xC0) == 0x80) n++;
                    std::string one;
                    sjis += plat::Utf8ToSjis(name.substr(i, n), &one) ? one : "?";
                    i += n;
                }
                text += "\n" + sjis.substr(0, 300);
            }
            HWND owner = window;
            while (owner && (GetWindowLong(owner, GWL_STYLE) & WS_CHILD))
                owner = GetParent(owner);
            char caption[128] = "";
            if (owner)
                GetWindowText(owner, caption, sizeof caption);
            MessageBox(owner, text.c_str(), caption, MB_OK | MB_ICONEXCLAMATION);
            return;
        }
}
