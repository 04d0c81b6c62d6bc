// Helpers shared by the dialog manager and the standard controls: Shift-JIS
// stepping, notifications to the parent, WM_CTLCOLOR with its defaults, the
// per-control font, mnemonics and the drawing of the era's flat look with
// bevelled buttons.  Also where the control classes are registered with the
// window manager's table of the layer's own classes.
#include "user/dialogctl.h"

#include <cctype>
#include <map>

#include "user/wm.h"

namespace plat::dlg {

namespace {

// Steps through Shift-JIS text, routes control notifications and colour requests, draws edges, and
// matches file patterns. Two maps keyed by control handle hold the shared state: one redirects
// messages away from the real parent, the other keeps fonts. Notify and ControlColor both ask
// NotifyTarget where to send, so one redirection covers both. Entries stay until
// ForgetNotifyTarget erases them. The text routines walk forward from the start of a string, since
// a Shift-JIS byte is only known to be a lead or a trail byte from what precedes it.
std::map<HWND, HWND>& NotifyTargets()
{
    static std::map<HWND, HWND> targets;
    return targets;
}

std::map<HWND, HFONT>& Fonts()
{
    static std::map<HWND, HFONT> fonts;
    return fonts;
}

void RegisterAll()
{
    RegisterDialogClass();
    RegisterButtonClass();
    RegisterStaticClass();
    RegisterEditClass();
    RegisterListBoxClass();
    RegisterComboBoxClass();
}

// The initializer runs during static initialization and hands over RegisterAll; the comma
// expression merely gives the constant a value.
[[maybe_unused]] const bool registered = (wm::AddSystemClassRegistrar(&RegisterAll), true);

}  // namespace

// Remembers the last character start passed before reaching pos. For the bytes 83 83 41 and pos 3
// the walk goes 0, 2, 3 and returns 2; looking back from 41 alone would take the second 83 for a
// lead byte.
size_t PrevChar(const std::string& s, size_t pos)
{
    if (pos == 0) return 0;
    // Walk from the start: a trail byte can look like a lead byte.
    size_t i = 0, last = 0;
    while (i < pos) {
        last = i;
        i = NextChar(s, i);
    }
    return last;
}

size_t NextChar(const std::string& s, size_t pos)
{
    if (pos >= s.size()) return s.size();
    // A lead byte that ends the string has no partner and counts as one byte, so the result never
    // exceeds the size.
    if (IsLead((unsigned char)s[pos]) && pos + 1 < s.size()) return pos + 2;
    return pos + 1;
}

size_t CharStart(const std::string& s, size_t pos)
{
    if (pos >= s.size()) return s.size();
    size_t i = 0;
    while (i < pos) {
        size_t n = NextChar(s, i);
        // The next character starts beyond pos, so pos lies inside this one: with a double-byte
        // character at 0, pos 1 gives n = 2 and returns 0.
        if (n > pos) return i;
        i = n;
    }
    return i;
}

int CompareText(const char* a, const char* b, size_t n)
{
    size_t i = 0;
    while (i < n) {
        unsigned char ca = (unsigned char)a[i], cb = (unsigned char)b[i];
        // The shorter text sorts first, and two texts ending together are equal.
        if (ca == 0 || cb == 0) return ca == cb ? 0 : (ca == 0 ? -1 : 1);
        // Double-byte characters are compared byte by byte without tolower, because a trail byte
        // can have the value of an ASCII letter and folding it would equate different characters.
        if (IsLead(ca) || IsLead(cb)) {
            if (ca != cb) return ca < cb ? -1 : 1;
            // The limit n cuts this character in half; the equal lead bytes are all that may be
            // compared.
            if (i + 1 >= n) return 0;
            unsigned char ta = (unsigned char)a[i + 1], tb = (unsigned char)b[i + 1];
            if (ta != tb) return ta < tb ? -1 : 1;
            if (ta == 0) return 0;
            i += 2;
            continue;
        }
        int la = std::tolower(ca), lb = std::tolower(cb);
        if (la != lb) return la < lb ? -1 : 1;
        ++i;
    }
    return 0;
}

HWND NotifyTarget(HWND control)
{
    auto it = NotifyTargets().find(control);
    if (it != NotifyTargets().end()) return it->second;
    return GetParent(control);
}

void SetNotifyTarget(HWND control, HWND target) { NotifyTargets()[control] = target; }

// Drops the control's font entry as well as its redirection, so a later window with the same
// handle value inherits neither. The font object itself is not deleted.
void ForgetNotifyTarget(HWND control)
{
    NotifyTargets().erase(control);
    Fonts().erase(control);
}

void Notify(HWND control, int code)
{
    HWND target = NotifyTarget(control);
    // The control handle goes in the low word of lParam and the code in the high word, with the
    // control's id alone in wParam.
    if (target) SendMessage(target, WM_COMMAND, (WPARAM)GetDlgCtrlID(control), MAKELPARAM(control, (WORD)code));
}

HBRUSH ControlColor(HWND control, HDC dc, int kind)
{
    HWND parent = NotifyTarget(control);
    HBRUSH brush = 0;
    if (parent) brush = (HBRUSH)SendMessage(parent, WM_CTLCOLOR, (WPARAM)dc, MAKELPARAM(control, kind));
    if (brush) return brush;
    return DefaultControlColor(dc, kind);
}

HBRUSH DefaultControlColor(HDC dc, int kind)
{
    // The flat look: everything on the window colour; scroll bars on theirs.
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    return wm::SysColorBrush(kind == CTLCOLOR_SCROLLBAR ? COLOR_SCROLLBAR : COLOR_WINDOW);
}

HFONT ControlFont(HWND control)
{
    auto it = Fonts().find(control);
    // A stored font of 0, as WM_SETFONT with wParam 0 leaves it, also falls back to the system
    // font.
    if (it != Fonts().end() && it->second) return it->second;
    return (HFONT)GetStockObject(SYSTEM_FONT);
}

void SetControlFont(HWND control, HFONT font) { Fonts()[control] = font; }

void PaintWith(HWND control, void (*paint)(HWND, HDC))
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(control, &ps);
    paint(control, dc);
    EndPaint(control, &ps);
}

bool FontMessage(HWND control, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (msg == WM_GETFONT) {
        *result = (LRESULT)ControlFont(control);
        return true;
    }
    if (msg != WM_SETFONT) return false;
    SetControlFont(control, (HFONT)wParam);
    if (LOWORD(lParam)) InvalidateRect(control, nullptr, TRUE);
    *result = 0;
    return true;
}

void RegisterControl(const char* name, WNDPROC proc, LPCSTR cursor, UINT moreStyle)
{
    WNDCLASS wc{};
    wc.style = CS_GLOBALCLASS | CS_DBLCLKS | moreStyle;
    wc.lpfnWndProc = proc;
    wc.hCursor = LoadCursor(0, cursor);
    wc.lpszClassName = name;
    wm::RegisterSystemClass(&wc);
}

// The brush lives only for this call, so callers have nothing to release.
void FillSolid(HDC dc, const RECT& r, COLORREF color)
{
    HBRUSH b = CreateSolidBrush(color);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

void DrawBevel(HDC dc, RECT r, bool pressed)
{
    // A black outline, then a light top-left and a shadow bottom-right edge.
    HBRUSH frame = (HBRUSH)GetStockObject(BLACK_BRUSH);
    FrameRect(dc, &r, frame);
    // r is a copy, so shrinking it past the outline leaves the caller's rectangle alone.
    InflateRect(&r, -1, -1);
    COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), shadow = GetSysColor(COLOR_BTNSHADOW);
    if (pressed) {
        FillSolid(dc, RECT{r.left, r.top, r.right, r.top + 1}, shadow);
        FillSolid(dc, RECT{r.left, r.top, r.left + 1, r.bottom}, shadow);
        return;
    }
    // The light edges stop one pixel short so that the shadow owns the top-right and bottom-left
    // corners. The last two fills make the shadow two pixels thick, against one for the light.
    FillSolid(dc, RECT{r.left, r.top, r.right - 1, r.top + 1}, light);
    FillSolid(dc, RECT{r.left, r.top, r.left + 1, r.bottom - 1}, light);
    FillSolid(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, shadow);
    FillSolid(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, shadow);
    FillSolid(dc, RECT{r.left + 1, r.bottom - 2, r.right - 1, r.bottom - 1}, shadow);
    FillSolid(dc, RECT{r.right - 2, r.top + 1, r.right - 1, r.bottom - 1}, shadow);
}

void DrawSunken(HDC dc, RECT r)
{
    COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), shadow = GetSysColor(COLOR_BTNSHADOW);
    FillSolid(dc, RECT{r.left, r.top, r.right, r.top + 1}, shadow);
    FillSolid(dc, RECT{r.left, r.top, r.left + 1, r.bottom}, shadow);
    FillSolid(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, light);
    FillSolid(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, light);
}

void DrawFocus(HDC dc, RECT r) { DrawFocusRect(dc, &r); }

namespace {

// Matches recursively: at '*' the rest of the pattern is tried at each position of the name, its
// end included. "*.c" on "a.b.c" fails at "a.b.c" and ".b.c", and succeeds at ".c".
bool MatchOne(const char* p, const char* n)
{
    for (;; ++p) {
        if (*p == '\0') return *n == '\0';
        if (*p == '*') {
            // "*." at the end, as in "*.*" and "name.*", also matches no extension.
            if (p[1] == '.' && p[2] == '*' && p[3] == '\0') return true;
            for (const char* t = n;; ++t) {
                if (MatchOne(p + 1, t)) return true;
                if (*t == '\0') return false;
            }
        }
        if (*n == '\0') {
            // "name.*" matches "name"; a trailing '.' matches no extension.
            return (p[0] == '.' && (p[1] == '\0' || (p[1] == '*' && p[2] == '\0')));
        }
        if (*p == '?') {
            // '?' takes a double-byte character whole, so the next pattern character is not
            // compared with a trail byte.
            n += (IsLead((unsigned char)*n) && n[1]) ? 2 : 1;
            continue;
        }
        if (std::tolower((unsigned char)*p) != std::tolower((unsigned char)*n)) return false;
        ++n;
    }
}

}  // namespace

bool MatchSpec(const char* patterns, const char* name)
{
    std::string list = patterns ? patterns : "";
    size_t start = 0;
    // After the last pattern end equals the size, so start becomes size + 1 and the loop ends.
    // "*.C; *.H" gives "*.C", then " *.H" with its space trimmed; empty entries match nothing.
    while (start <= list.size()) {
        size_t end = list.find(';', start);
        if (end == std::string::npos) end = list.size();
        std::string one = list.substr(start, end - start);
        while (!one.empty() && one[0] == ' ') one.erase(0, 1);
        while (!one.empty() && one.back() == ' ') one.pop_back();
        if (!one.empty() && MatchOne(one.c_str(), name)) return true;
        start = end + 1;
    }
    return false;
}

unsigned char Mnemonic(const char* text)
{
    if (text == nullptr) return 0;
    for (size_t i = 0; text[i]; ++i) {
        unsigned char c = (unsigned char)text[i];
        // Steps over the trail byte, so only whole characters are tested for '&'.
        if (IsLead(c) && text[i + 1]) { ++i; continue; }
        if (c != '&') continue;
        unsigned char m = (unsigned char)text[i + 1];
        // Passes over both bytes of a literal "&&", so "A && &B" goes on to find 'b'.
        if (m == '&') { ++i; continue; }
        // The search ends here: an '&' at the end or before a double-byte character yields no
        // mnemonic, even if another '&' follows.
        if (m == 0 || IsLead(m)) return 0;
        return (unsigned char)std::tolower(m);
    }
    return 0;
}

}  // namespace plat::dlg
