// Painting: update areas (one rectangle per window), WM_PAINT with
// WM_NCPAINT and WM_ERASEBKGND, the DCs of windows, scrolling the pixels of
// a window, presenting surfaces to the backend, and the caret, which the
// layer draws itself and blinks on the layer's clock.
//
// A DC of a window draws into its top-level surface, clipped to the part of
// the window inside all of its parents (and to the update area within
// BeginPaint).  Children and siblings above are cut out where the styles
// ask for it (WS_CLIPCHILDREN, WS_CLIPSIBLINGS) with ExcludeClipRect.
#include "user/wm.h"

#include <algorithm>
#include <cstring>

#include "backend/backend.h"
#include "gdi/surface.h"

namespace plat::wm {
namespace {

// Zero-sized and inverted rectangles both count as empty, so (5,5,5,9) and (20,20,10,10) are
// treated alike.
bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

RECT Intersect(const RECT& a, const RECT& b) {
    RECT r = {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
    // Disjoint inputs give an inverted rectangle: (0,0,10,10) with (20,20,30,30) yields
    // (20,20,10,10). It is replaced by zeros so that later offsets and comparisons start from one
    // plain empty value.
    if (Empty(r))
        r = RECT{0, 0, 0, 0};
    return r;
}

// Bounding box of both, so it can cover ground that neither input did. An empty input is skipped
// rather than merged; otherwise the zero rectangle would drag the result to the origin.
RECT Union(const RECT& a, const RECT& b) {
    if (Empty(a)) return b;
    if (Empty(b)) return a;
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

RECT Offset(RECT r, int dx, int dy) { return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

bool RedrawOffInChain(const Window* w) {
    for (; w && w->hwnd != Desktop(); w = Get(w->parent))
        if (w->redrawOff)
            return true;
    return false;
}

// The screen area of a window (or its client) that is not cut off by its
// parents' client areas; empty for windows that are not shown.
RECT VisibleScreenRect(const Window* w, bool client) {
    if (!IsVisibleChain(w) || RedrawOffInChain(w))
        return RECT{0, 0, 0, 0};
    RECT r = client ? ScreenClientRect(w) : ScreenWindowRect(w);
    // Each parent's client area trims the rectangle further; a child scrolled half out of its
    // parent keeps only the half still inside.
    for (const Window* p = Get(w->parent); p && p->hwnd != Desktop(); p = Get(p->parent))
        r = Intersect(r, ScreenClientRect(p));
    return r;
}

// One entry per live window DC. ReleaseDC finds DCs through this list, and top lets DropSurface
// destroy those that draw into a surface about to go.
struct DcRecord {
    HDC dc;
    HWND hwnd;
    Window* top;
};
std::vector<DcRecord>& Dcs() {
    static std::vector<DcRecord> d;
    return d;
}

// Builds a DC on the surface of the window's top-level parent, creating that surface at first use.
// limitClient, in client coordinates, narrows the clip further; BeginPaint passes the update area
// here. Returns 0 when there is no top-level window or surface, or the GDI gives no DC.
HDC MakeDC(Window* w, bool client, const RECT* limitClient) {
    Window* top = TopLevelOf(w);
    if (!top)
        return 0;
    if (!top->surface)
        SurfaceFor(top);
    if (!top->surface)
        return 0;
    POINT topOrigin = WindowOrigin(top);
    POINT o = client ? ClientOrigin(w) : WindowOrigin(w);
    RECT vis = VisibleScreenRect(w, client);
    if (limitClient) {
        POINT co = ClientOrigin(w);
        vis = Intersect(vis, Offset(*limitClient, co.x, co.y));
    }
    // Screen coordinates become surface coordinates here. With the top-level window at (100,50)
    // and the client origin at (110,80), the DC's origin is (10,30), and a visible area starting
    // at (110,80) clips from (10,30).
    RECT clip = Offset(vis, -topOrigin.x, -topOrigin.y);
    clip = Intersect(clip, RECT{0, 0, top->surface->width, top->surface->height});
    POINT origin = {o.x - topOrigin.x, o.y - topOrigin.y};
    HDC dc = GdiCreateWindowDC(w->hwnd, top->surface, origin, clip);
    if (!dc)
        return 0;
    // Children and the siblings above cut holes where the styles say so.
    auto exclude = [&](const Window* other) {
        if (!other || !(other->style & WS_VISIBLE))
            return;
        // ExcludeClipRect takes coordinates relative to the DC's own origin, so the screen
        // rectangle is shifted by o and not by the top-level origin.
        RECT s = ScreenWindowRect(other);
        ExcludeClipRect(dc, s.left - o.x, s.top - o.y, s.right - o.x, s.bottom - o.y);
    };
    if (client && (w->style & WS_CLIPCHILDREN))
        for (HWND c : w->children)
            exclude(Get(c));
    // Siblings of the parents can cover this window as well, so the walk goes up to the top-level
    // window, applying each level's own WS_CLIPSIBLINGS.
    for (const Window* x = w; x && x->hwnd != Desktop() && !IsTopLevel(x); x = Get(x->parent)) {
        if (!(x->style & WS_CLIPSIBLINGS) && x != w)
            continue;
        if (!(x->style & WS_CLIPSIBLINGS))
            continue;
        const Window* p = Get(x->parent);
        if (!p)
            break;
        for (HWND c : p->children) {
            // The child list runs from the topmost window down, so the windows met before x lie
            // above it and the walk stops at x itself.
            if (c == x->hwnd)
                break;
            exclude(Get(c));
        }
    }
    Dcs().push_back(DcRecord{dc, w->hwnd, top});
    return dc;
}

// Returns false for a DC that is not in the list, so a second release of the same DC does nothing.
bool FreeDC(HDC dc) {
    auto& d = Dcs();
    for (auto it = d.begin(); it != d.end(); ++it)
        if (it->dc == dc) {
            // What the DC drew is noted by the surface itself.
            d.erase(it);
            GdiDestroyWindowDC(dc);
            return true;
        }
    return false;
}

// ---------------------------------------------------------------- caret

struct Caret {
    HWND owner = 0;
    HBITMAP bitmap = 0;
    int width = 0;
    int height = 0;
    POINT pos = {0, 0};
    int hideCount = 0;
    bool drawn = false;
    uint32_t nextToggle = 0;
    UINT blink = 500;
};
Caret caret;

// Inverting twice restores the pixels, so showing and hiding are the same call. It works only if
// position and size are unchanged between the two; caret.drawn records which of the two comes
// next.
void InvertCaret() {
    Window* w = Get(caret.owner);
    if (!w)
        return;
    HDC dc = GetDC(caret.owner);
    if (!dc)
        return;
    // A gray caret (bitmap 1) inverts as the solid one does here.
    PatBlt(dc, caret.pos.x, caret.pos.y, caret.width, caret.height, DSTINVERT);
    ReleaseDC(caret.owner, dc);
}

void CaretOff() {
    if (caret.drawn) {
        InvertCaret();
        caret.drawn = false;
    }
}

void CaretOnNow() {
    if (caret.owner && caret.hideCount == 0 && !caret.drawn) {
        InvertCaret();
        caret.drawn = true;
    }
    // The interval restarts even if the caret was already drawn, so it stays lit for a full blink
    // period after it is shown or moved.
    caret.nextToggle = Now() + caret.blink;
}

}  // namespace

// Forgets the caret without inverting it back, since its window is going away. The blink time
// stays for the next caret; CreateCaret sets the other fields it needs.
void CaretWindowGone(HWND hwnd) {
    if (caret.owner == hwnd) {
        caret.drawn = false;
        caret.owner = 0;
    }
}

void CaretTick() {
    if (!caret.owner || caret.hideCount > 0)
        return;
    uint32_t now = Now();
    // The signed difference keeps the test right when the 32-bit clock wraps: with nextToggle
    // 0xFFFFFFF0 and now 5 the difference is 21, so the toggle is due, although 5 is the smaller
    // number.
    if (int32_t(now - caret.nextToggle) < 0)
        return;
    if (caret.drawn)
        CaretOff();
    else {
        InvertCaret();
        caret.drawn = true;
    }
    caret.nextToggle = now + caret.blink;
}

uint32_t CaretNextTick() {
    if (!caret.owner || caret.hideCount > 0)
        return 0;
    // Zero means that no toggle is waiting, so a toggle time that happens to be 0 is reported as
    // 1.
    return caret.nextToggle ? caret.nextToggle : 1;
}

// Shares the hide count with HideCaret and ShowCaret, so calls must be paired; a caret the program
// hid itself stays hidden after the closing call. It also acts when the caret belongs to a window
// below hwnd, whose pixels the painting or scrolling may touch.
void CaretHideForPaint(HWND hwnd, bool hide) {
    if (!caret.owner || (caret.owner != hwnd && !IsChild(hwnd, caret.owner)))
        return;
    if (hide) {
        ++caret.hideCount;
        CaretOff();
    } else if (caret.hideCount > 0 && --caret.hideCount == 0) {
        CaretOnNow();
    }
}

int CaretHideCount(HWND* owner, bool* drawn, RECT* rect) {
    if (owner) *owner = caret.owner;
    if (drawn) *drawn = caret.drawn;
    if (rect) *rect = RECT{caret.pos.x, caret.pos.y, caret.pos.x + caret.width, caret.pos.y + caret.height};
    return caret.hideCount;
}

// ---------------------------------------------------------------- update areas

// The windows that may wait for WM_PAINT: every window whose update area or
// internal paint is pending is in it (it may also hold windows painted or
// destroyed since, dropped when next looked at), so that finding none costs
// nothing when none waits.
static std::vector<HWND>& PaintWaiting() {
    static std::vector<HWND> waiting;
    return waiting;
}

// Must be called wherever updatePending or internalPaint is set, because FindPaintWindow decides
// from this list whether anything waits. The search keeps a window from being entered twice.
static void NotePaintWaiting(Window* w) {
    auto& s = PaintWaiting();
    if (std::find(s.begin(), s.end(), w->hwnd) == s.end())
        s.push_back(w->hwnd);
}

// Takes rect in client coordinates, null meaning the whole client, and clips it. Hidden windows
// gather no update area; they must be invalidated again when shown.
void InvalidateArea(Window* w, const RECT* rect, bool erase, bool children) {
    if (!w || w->hwnd == Desktop() || !IsVisibleChain(w))
        return;
    RECT client = {0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    RECT r = rect ? Intersect(*rect, client) : client;
    if (Empty(r))
        return;
    // One rectangle holds the whole update area, so (0,0,10,10) followed by (50,50,60,60) becomes
    // (0,0,60,60) and the ground between is repainted too.
    w->update = w->updatePending ? Union(w->update, r) : r;
    w->updatePending = true;
    NotePaintWaiting(w);
    if (erase)
        w->eraseNeeded = true;
    if (!children)
        return;
    for (HWND c : w->children) {
        Window* cw = Get(c);
        if (!cw || !(cw->style & WS_VISIBLE))
            continue;
        // A child's window and client rectangles are in its parent's client coordinates, as r is.
        // For a child window (10,10,60,40) with client (12,12,58,38), r = (0,0,20,20) gives part
        // (10,10,20,20) and inChild (-2,-2,8,8), which the recursive call clips to (0,0,8,8).
        RECT part = Intersect(r, cw->window);
        if (Empty(part))
            continue;
        cw->frameNeeded = true;
        RECT inChild = Offset(part, -cw->client.left, -cw->client.top);
        InvalidateArea(cw, &inChild, erase, true);
        // If the area touches just the child's border, the recursive call finds an empty client
        // part and returns without marking anything.
        if (!cw->updatePending) {
            cw->updatePending = true;   // the frame alone still needs WM_PAINT to draw it
            NotePaintWaiting(cw);
        }
    }
}

void InvalidateFrame(Window* w) {
    if (!w || !IsVisibleChain(w))
        return;
    w->frameNeeded = true;
    // The window waits for WM_PAINT with an empty update area; a later InvalidateArea replaces it,
    // since Union ignores empty rectangles. An update already pending is left as it is.
    if (!w->updatePending) {
        w->updatePending = true;
        w->update = RECT{0, 0, 0, 0};
        NotePaintWaiting(w);
    }
}

void ExposeWindow(Window* w) {
    InvalidateFrame(w);
    InvalidateArea(w, nullptr, true, true);
}

// A window between BeginPaint and EndPaint is passed over, so it is not handed another WM_PAINT
// while still painting. A filter admits that window and those below it.
static bool Paintable(HWND h, const Window* w, HWND filter) {
    if (w->painting || !IsVisibleChain(w) || RedrawOffInChain(w))
        return false;
    return !filter || h == filter || IsChild(filter, h);
}

// The first window in the order of the window tree (parents first) that
// waits for WM_PAINT and can take it.
bool FindPaintWindow(HWND filter, HWND* found) {
    auto& s = PaintWaiting();
    int ready = 0;
    HWND first = 0;
    for (size_t i = 0; i < s.size();) {
        Window* w = Get(s[i]);
        // Entries go stale when a window is painted, validated or destroyed, and are removed here;
        // the index stays put after an erase because the next entry has moved into its place.
        if (!w || !(w->updatePending || w->internalPaint)) {
            s.erase(s.begin() + long(i));
            continue;
        }
        if (Paintable(s[i], w, filter) && !ready++)
            first = s[i];
        ++i;
    }
    // With none or one ready, order does not matter and the answer is at hand. Only with two or
    // more is the full window tree walked, because the waiting list is in order of invalidation
    // and parents must come first.
    if (ready <= 1) {
        *found = first;
        return ready == 1;
    }
    for (HWND h : AllWindows()) {
        Window* w = Get(h);
        if (w && (w->updatePending || w->internalPaint) && Paintable(h, w, filter)) {
            *found = h;
            return true;
        }
    }
    return false;
}

void MarkDirty(Window* top, RECT r) {
    if (!top || Empty(r))
        return;
    top->dirty = Union(top->dirty, r);
}

// Hands the backend what changed of each top-level surface: the pixels
// drawn since the last time and the areas marked dirty (a whole window the
// screen lost), nothing else.
void PresentAll() {
    Backend* b = CurrentBackend();
    for (HWND h : DesktopWindow()->children) {
        Window* w = Get(h);
        if (!w || !w->surface || (Empty(w->dirty) && Empty(w->surface->changed)))
            continue;
        // Both sources are merged into one rectangle, so a window is presented at most once per
        // call.
        RECT d = Union(w->dirty, plat::SurfaceTakeChanged(w->surface));
        w->dirty = RECT{0, 0, 0, 0};
        if (Empty(d))
            continue;
        if (b && b->present && (w->style & WS_VISIBLE))
            b->present(h, w->surface, d);
    }
}

// Creates the surface or fits it to the window's present size. A window with no width or height
// still gets a surface of at least 1 by 1.
void SurfaceFor(Window* top) {
    int width = std::max(1, int(top->window.right - top->window.left));
    int height = std::max(1, int(top->window.bottom - top->window.top));
    if (!top->surface)
        top->surface = SurfaceCreate(width, height);
    else if (top->surface->width != width || top->surface->height != height)
        SurfaceResize(top->surface, width, height);
}

// The DCs are destroyed first because they draw into the surface; one left in the list would refer
// to pixels that no longer exist.
void DropSurface(Window* top) {
    auto& d = Dcs();
    for (auto it = d.begin(); it != d.end();) {
        if (it->top == top) {
            GdiDestroyWindowDC(it->dc);
            it = d.erase(it);
        } else {
            ++it;
        }
    }
    if (top->surface)
        SurfaceDestroy(top->surface);
    top->surface = nullptr;
}

// Drops the caret without drawing and, unlike DestroyCaret, also puts the blink time back to 500.
void ResetPaint() {
    caret = Caret{};
}

HBRUSH SysColorBrush(int index);

}  // namespace plat::wm

using namespace plat::wm;

namespace plat {
// Gives the origin and clip that MakeDC would use, but creates no surface and cuts out no children
// or siblings. The output pointers may each be null and are left untouched on failure; a true
// result can still come with an empty visible area.
bool UserWindowDrawArea(HWND hwnd, bool client, Surface** surface, POINT* origin, RECT* visible) {
    Window* w = Get(hwnd);
    if (!w)
        return false;
    Window* top = TopLevelOf(w);
    if (!top || !top->surface)
        return false;
    POINT t = WindowOrigin(top);
    POINT o = client ? ClientOrigin(w) : WindowOrigin(w);
    RECT vis = VisibleScreenRect(w, client);
    if (surface) *surface = top->surface;
    if (origin) *origin = POINT{o.x - t.x, o.y - t.y};
    if (visible) *visible = Intersect(Offset(vis, -t.x, -t.y), RECT{0, 0, top->surface->width, top->surface->height});
    return true;
}
}  // namespace plat

// ---------------------------------------------------------------- DCs

// The screen's DC answers queries (metrics, fonts) and draws nowhere: the
// screen outside this program's windows is not the program's.
static std::vector<HDC>& ScreenDcs() {
    static std::vector<HDC> d;
    return d;
}

static HDC ScreenDC() {
    HDC dc = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    if (dc)
        ScreenDcs().push_back(dc);
    return dc;
}

HDC GetDC(HWND hwnd) {
    if (!hwnd || hwnd == Desktop())
        return ScreenDC();
    Window* w = Get(hwnd);
    if (!w)
        return 0;
    return MakeDC(w, true, nullptr);
}

HDC GetWindowDC(HWND hwnd) {
    if (!hwnd || hwnd == Desktop())
        return ScreenDC();
    Window* w = Get(hwnd);
    if (!w)
        return 0;
    return MakeDC(w, false, nullptr);
}

int ReleaseDC(HWND, HDC dc) {
    auto& s = ScreenDcs();
    auto it = std::find(s.begin(), s.end(), dc);
    if (it != s.end()) {
        s.erase(it);
        DeleteDC(dc);
        return 1;
    }
    return FreeDC(dc) ? 1 : 0;
}

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps) {
    Window* w = Get(hwnd);
    if (!w || !ps)
        return 0;
    *ps = PAINTSTRUCT{};
    // The caret goes before anything is drawn: if the window painted over a lit caret, the next
    // inversion would leave a mark instead of removing it.
    CaretHideForPaint(hwnd, true);
    w->painting = true;
    if (w->frameNeeded) {
        w->frameNeeded = false;
        SendMessage(hwnd, WM_NCPAINT, 1, 0);
        // The WM_NCPAINT handler may have destroyed the window, so the pointer is looked up again.
        w = Get(hwnd);
        if (!w)
            return 0;
    }
    // The pending state is copied and cleared before WM_ERASEBKGND is sent, so anything the
    // program invalidates from then on counts as new and brings another WM_PAINT.
    RECT rc = w->updatePending ? w->update : RECT{0, 0, 0, 0};
    bool erase = w->eraseNeeded;
    w->updatePending = false;
    w->update = RECT{0, 0, 0, 0};
    w->eraseNeeded = false;
    w->internalPaint = false;
    HDC dc = MakeDC(w, true, &rc);
    ps->hdc = dc;
    ps->rcPaint = rc;
    ps->fErase = FALSE;
    if (erase) {
        // fErase tells the window that it must erase, because no one did.
        ps->fErase = SendMessage(hwnd, WM_ERASEBKGND, dc, 0) ? FALSE : TRUE;
    }
    return dc;
}

void EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
    // The DC is freed before the window is looked up, so it is released even if the window was
    // destroyed while painting.
    if (ps && ps->hdc)
        FreeDC(ps->hdc);
    Window* w = Get(hwnd);
    if (!w)
        return;
    w->painting = false;
    CaretHideForPaint(hwnd, false);
}

// ---------------------------------------------------------------- invalidation

void InvalidateRect(HWND hwnd, LPCRECT rect, BOOL erase) {
    if (!hwnd) {
        // A null window means every top-level window, frames and children included; rect and erase
        // are not used then.
        for (HWND h : DesktopWindow()->children)
            ExposeWindow(Get(h));
        return;
    }
    Window* w = Get(hwnd);
    if (!w)
        return;
    // A window with WS_CLIPCHILDREN does not draw over its children, so they need no repaint on
    // its account.
    InvalidateArea(w, rect, erase, !(w->style & WS_CLIPCHILDREN));
}

void ValidateRect(HWND hwnd, LPCRECT rect) {
    Window* w = Get(hwnd);
    if (!w || !w->updatePending)
        return;
    if (!rect) {
        w->updatePending = false;
        w->update = RECT{0, 0, 0, 0};
        w->eraseNeeded = false;
        w->frameNeeded = false;
        return;
    }
    RECT rest;
    // SubtractRect can only cut off a full strip. From (0,0,100,100), validating (0,0,100,40)
    // leaves (0,40,100,100), while validating (20,20,40,40) leaves the area unchanged. It returns
    // zero when nothing remains.
    if (!SubtractRect(&rest, &w->update, rect)) {
        // Covered entirely.
        RECT both = Intersect(w->update, *rect);
        if (both.left == w->update.left && both.top == w->update.top && both.right == w->update.right &&
            both.bottom == w->update.bottom) {
            // A frame still to be drawn keeps the window waiting, now with an empty update area.
            w->updatePending = w->frameNeeded;
            w->update = RECT{0, 0, 0, 0};
            if (!w->updatePending)
                w->eraseNeeded = false;
        }
        return;
    }
    w->update = rest;
}

// Works on the region's bounding box, so a region that is not a rectangle repaints more than
// itself. No region, or one whose box cannot be had, means the whole client.
void InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase) {
    RECT box;
    if (rgn && GetRgnBox(rgn, &box))
        InvalidateRect(hwnd, &box, erase);
    else
        InvalidateRect(hwnd, nullptr, erase);
}

void ValidateRgn(HWND hwnd, HRGN rgn) {
    RECT box;
    if (rgn && GetRgnBox(rgn, &box))
        ValidateRect(hwnd, &box);
    else
        ValidateRect(hwnd, nullptr);
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase) {
    Window* w = Get(hwnd);
    if (!w)
        return FALSE;
    RECT r = w->updatePending ? w->update : RECT{0, 0, 0, 0};
    if (rect)
        *rect = r;
    if (erase && w->eraseNeeded && !Empty(r)) {
        // Cleared before the message, so that BeginPaint does not erase the same area again. The
        // update area itself stays pending and WM_PAINT still follows.
        w->eraseNeeded = false;
        HDC dc = MakeDC(w, true, &r);
        SendMessage(hwnd, WM_ERASEBKGND, dc, 0);
        if (dc)
            FreeDC(dc);
    }
    return !Empty(r);
}

namespace plat::wm {
// A minimised window whose class has an icon gets no WM_PAINT: the system
// draws its icon and title, as the original platform does.
bool PaintedAsIcon(Window* w) {
    if (!(w->style & WS_MINIMIZE) || !w->cls->icon)
        return false;
    // Every pending mark is cleared, or the window would be found waiting again and again without
    // ever getting a WM_PAINT to end it.
    w->updatePending = false;
    w->update = RECT{0, 0, 0, 0};
    w->eraseNeeded = false;
    w->internalPaint = false;
    w->frameNeeded = false;
    DrawFrame(w);
    return true;
}
}  // namespace plat::wm

// Paints a window before its children, sending the messages directly instead of waiting for the
// message loop. After each message the window is looked up again, as its handler may have
// destroyed it.
static void UpdateTree(HWND hwnd, bool children) {
    Window* w = Get(hwnd);
    if (!w || !IsVisibleChain(w) || RedrawOffInChain(w))
        return;
    if ((w->updatePending || w->internalPaint) && !w->painting && PaintedAsIcon(w))
        return;
    if ((w->updatePending || w->internalPaint) && !w->painting) {
        if (w->frameNeeded) {
            w->frameNeeded = false;
            SendMessage(hwnd, WM_NCPAINT, 1, 0);
            if (!(w = Get(hwnd)))
                return;
        }
        SendMessage(hwnd, WM_PAINT, 0, 0);
        w = Get(hwnd);
        if (!w)
            return;
        // A handler that never calls BeginPaint would otherwise leave the internal paint request
        // standing.
        w->internalPaint = false;
    }
    if (!children)
        return;
    // Copied because the WM_PAINT handlers can create, destroy or reorder children while the loop
    // runs.
    std::vector<HWND> kids = w->children;
    for (HWND c : kids)
        UpdateTree(c, true);
}

void UpdateWindow(HWND hwnd) { UpdateTree(hwnd, true); }

BOOL RedrawWindow(HWND hwnd, LPCRECT rect, HRGN rgn, UINT flags) {
    Window* w = hwnd ? Get(hwnd) : DesktopWindow();
    if (!w)
        return FALSE;
    RECT box;
    // A rectangle takes precedence over a region, which counts by its bounding box. With neither,
    // area stays null and means the whole client.
    LPCRECT area = rect;
    if (!area && rgn && GetRgnBox(rgn, &box))
        area = &box;
    // RDW_ALLCHILDREN wins over RDW_NOCHILDREN; with neither flag the window's own WS_CLIPCHILDREN
    // style decides.
    bool children = (flags & RDW_ALLCHILDREN) || (!(flags & RDW_NOCHILDREN) && !(w->style & WS_CLIPCHILDREN));
    if (w->hwnd == Desktop()) {
        for (HWND h : w->children)
            RedrawWindow(h, nullptr, 0, flags);
        return TRUE;
    }
    if (flags & RDW_INVALIDATE) {
        if (flags & RDW_FRAME)
            InvalidateFrame(w);
        InvalidateArea(w, area, (flags & RDW_ERASE) != 0, children);
        if ((flags & RDW_FRAME) && children) {
            std::vector<HWND> all;
            // InvalidateArea marks the frames of just those children the area touches; RDW_FRAME
            // asks for the frames of all windows below.
            EnumChildWindows(w->hwnd, [](HWND h, LPARAM) -> BOOL {
                InvalidateFrame(Get(h));
                return TRUE;
            }, 0);
        }
    }
    if (flags & RDW_INTERNALPAINT) {
        w->internalPaint = true;
        NotePaintWaiting(w);
    }
    if (flags & RDW_NOINTERNALPAINT)
        w->internalPaint = false;
    if (flags & RDW_VALIDATE) {
        ValidateRect(w->hwnd, area);
        if (flags & RDW_NOFRAME)
            w->frameNeeded = false;
        if (children)
            for (HWND c : std::vector<HWND>(w->children))
                RedrawWindow(c, nullptr, 0, RDW_VALIDATE | (flags & (RDW_NOFRAME | RDW_ALLCHILDREN)));
    }
    if (flags & RDW_NOERASE)
        w->eraseNeeded = false;
    if (flags & RDW_UPDATENOW) {
        UpdateTree(w->hwnd, children || (flags & RDW_ALLCHILDREN));
    } else if ((flags & RDW_ERASENOW) && w->eraseNeeded) {
        RECT r;
        // Called for its side effect: it sends WM_ERASEBKGND now and leaves the painting for
        // later. The rectangle it returns is not used.
        GetUpdateRect(w->hwnd, &r, TRUE);
    }
    return TRUE;
}

BOOL LockWindowUpdate(HWND) { return TRUE; }

BOOL FlashWindow(HWND hwnd, BOOL invert) {
    Window* w = Get(hwnd);
    if (!w)
        return FALSE;
    bool was = w->active;
    if (invert)
        SendMessage(hwnd, WM_NCACTIVATE, !w->active, 0);
    return was;
}

// ---------------------------------------------------------------- scrolling

int ScrollWindowEx(HWND hwnd, int dx, int dy, LPCRECT scroll, LPCRECT clip, HRGN, LPRECT updateRect,
                   UINT flags) {
    Window* w = Get(hwnd);
    if (!w)
        return 0;
    RECT client = {0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    // The bits of the scroll rectangle move; only the clip rectangle is
    // changed, so bits may move out of the scroll rectangle into the clip.
    RECT lim = clip ? Intersect(*clip, client) : client;
    RECT src = scroll ? Intersect(*scroll, client) : client;
    // Covers the place the bits leave and the place they arrive, both within the clip: everything
    // this scroll can change.
    RECT reach = Union(Intersect(src, lim), Intersect(Offset(src, dx, dy), lim));
    // A lit caret would be copied along with the pixels, so it is off until the closing call,
    // after the children have moved.
    CaretHideForPaint(hwnd, true);
    bool moved = false;
    RECT to = {0, 0, 0, 0};
    Window* top = TopLevelOf(w);
    plat::Surface* s = top ? top->surface : nullptr;
    if (IsVisibleChain(w) && !RedrawOffInChain(w) && !Empty(reach) && s && s->pixels) {
        POINT t = WindowOrigin(top);
        POINT o = ClientOrigin(w);
        RECT vis = Offset(VisibleScreenRect(w, true), -o.x, -o.y);
        // Only pixels visible now can be copied, and only to where they are visible afterwards,
        // hence the limit by vis both before and after the shift.
        to = Intersect(Intersect(Offset(Intersect(src, vis), dx, dy), lim), vis);
        RECT toS = Offset(to, o.x - t.x, o.y - t.y);
        RECT sb = {0, 0, s->width, s->height};
        RECT fromS = Offset(toS, -dx, -dy);
        // The copy below does no bounds checks, so source and target must lie wholly within the
        // surface; if either does not, nothing moves and the whole reach is repainted.
        auto inside = [&](const RECT& r) {
            RECT i = Intersect(r, sb);
            return i.left == r.left && i.right == r.right && i.top == r.top && i.bottom == r.bottom;
        };
        if (!Empty(toS) && inside(toS) && inside(fromS)) {
            size_t n = size_t(toS.right - toS.left) * sizeof(uint32_t);
            auto row = [&](int y) {
                std::memmove(&s->pixels[size_t(y) * size_t(s->width) + size_t(toS.left)],
                             &s->pixels[size_t(y - dy) * size_t(s->width) + size_t(toS.left - dx)], n);
            };
            // Rows are taken in the order that reads each before it is overwritten. With dy = 10,
            // row 20 comes from row 10; going downwards, row 10 would already hold the content of
            // row 0. Sideways overlap within a row is left to memmove.
            if (dy > 0)
                for (int y = toS.bottom - 1; y >= toS.top; --y) row(y);
            else
                for (int y = toS.top; y < toS.bottom; ++y) row(y);
            // The pixels were written straight into the buffer and not through a DC, so the area
            // is marked here for PresentAll.
            MarkDirty(top, toS);
            moved = true;
        }
    }
    // What the moved pixels did not fill needs painting; without a move,
    // all that the scroll reaches does.
    RECT inv = reach;
    if (moved) {
        RECT rest;
        // Scrolling a 100 by 100 client up by 10 gives reach (0,0,100,100) and to (0,0,100,90),
        // leaving (0,90,100,100) to paint. A diagonal scroll uncovers an L shape, which one
        // rectangle cannot hold, so the whole reach is repainted.
        if (SubtractRect(&rest, &reach, &to))
            inv = rest;
        else
            inv = RECT{0, 0, 0, 0};
    }
    // The pending update area moves with the pixels.
    if (w->updatePending && !Empty(w->update)) {
        // This must come before InvalidateArea adds the uncovered strip, or the strip would be
        // shifted too. An update area wholly inside the scrolled part simply moves; one that
        // sticks out keeps its old place as well, since part of it did not move.
        RECT in = Intersect(w->update, src);
        if (in.left == w->update.left && in.top == w->update.top && in.right == w->update.right &&
            in.bottom == w->update.bottom)
            w->update = Intersect(Offset(w->update, dx, dy), lim);
        else
            w->update = Union(w->update, Intersect(Offset(w->update, dx, dy), lim));
    }
    if (updateRect)
        *updateRect = inv;
    if ((flags & SW_INVALIDATE) && !Empty(inv))
        InvalidateArea(w, &inv, (flags & SW_ERASE) != 0, !(w->style & WS_CLIPCHILDREN));
    if (!scroll || (flags & SW_SCROLLCHILDREN)) {
        // Children move when the whole client scrolls or when asked for, and then only those
        // touching the scroll rectangle. The list is copied because moving windows may alter it.
        for (HWND c : std::vector<HWND>(w->children)) {
            Window* cw = Get(c);
            if (!cw)
                continue;
            if (scroll && Empty(Intersect(cw->window, *scroll)))
                continue;
            SetWindowPos(c, 0, cw->window.left + dx, cw->window.top + dy, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    CaretHideForPaint(hwnd, false);
    return moved ? 1 : 2;
}

void ScrollWindow(HWND hwnd, int dx, int dy, LPCRECT scroll, LPCRECT clip) {
    // The original's ScrollWindow erases what it uncovers.
    ScrollWindowEx(hwnd, dx, dy, scroll, clip, 0, nullptr, SW_INVALIDATE | SW_ERASE);
}

// ---------------------------------------------------------------- caret

BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height) {
    if (!Get(hwnd))
        return FALSE;
    // Takes the old caret off the screen and keeps its blink time.
    DestroyCaret();
    caret.owner = hwnd;
    caret.bitmap = bitmap;
    caret.width = width ? width : GetSystemMetrics(SM_CXBORDER);
    caret.height = height ? height : GetSystemMetrics(SM_CYBORDER);
    caret.pos = POINT{0, 0};
    // A new caret starts hidden and needs one ShowCaret before it appears.
    caret.hideCount = 1;
    caret.drawn = false;
    return TRUE;
}

BOOL DestroyCaret() {
    if (!caret.owner)
        return FALSE;
    // Must come before the reset, because removing the caret needs its owner, position and size.
    CaretOff();
    UINT blink = caret.blink;
    caret = Caret{};
    caret.blink = blink;
    return TRUE;
}

BOOL SetCaretPos(int x, int y) {
    if (!caret.owner)
        return FALSE;
    // Setting the same position again leaves the blink phase alone.
    if (caret.pos.x == x && caret.pos.y == y)
        return TRUE;
    bool was = caret.drawn;
    // The caret is removed at the old position before pos changes; afterwards the inversion would
    // hit the wrong pixels.
    CaretOff();
    caret.pos = POINT{x, y};
    if (was || caret.hideCount == 0)
        CaretOnNow();
    return TRUE;
}

BOOL GetCaretPos(LPPOINT point) {
    if (!point)
        return FALSE;
    *point = caret.pos;
    return caret.owner != 0;
}

BOOL ShowCaret(HWND hwnd) {
    if (!caret.owner || (hwnd && hwnd != caret.owner))
        return FALSE;
    // The count never drops below zero, so extra calls do not offset a later HideCaret, while two
    // hides need two shows.
    if (caret.hideCount > 0 && --caret.hideCount == 0)
        CaretOnNow();
    return TRUE;
}

BOOL HideCaret(HWND hwnd) {
    if (!caret.owner || (hwnd && hwnd != caret.owner))
        return FALSE;
    ++caret.hideCount;
    CaretOff();
    return TRUE;
}

void SetCaretBlinkTime(UINT ms) {
    // Zero selects the default of 500 milliseconds, which also keeps the caret from toggling on
    // every tick.
    caret.blink = ms ? ms : 500;
    caret.nextToggle = Now() + caret.blink;
}
UINT GetCaretBlinkTime() { return caret.blink; }
