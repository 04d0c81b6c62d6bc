// Where windows are: the non-client layout, positions and sizes with
// WM_WINDOWPOSCHANGING/CHANGED, WM_MOVE and WM_SIZE, showing, minimising and
// maximising, coordinate mapping, and the screen's metrics and colours.
#include "user/wm.h"

#include <algorithm>

#include "backend/backend.h"
#include "gdi/surface.h"

// Internal SWP_ bits: the client area did not move / change size.
#define SWP_NOCLIENTSIZE 0x0800
#define SWP_NOCLIENTMOVE 0x1000

namespace plat {
// Both sizes change together and only to positive values; ScreenWidth, ScreenHeight and the screen
// metrics read them live, so a later SetScreenSize shows up at once.
static int screenWidth = 1024;
static int screenHeight = 768;
// Ignores a zero or negative size and keeps the old one. The desktop's window and client rects are
// set to the same area at 0,0. No message is sent, and the other windows keep their rects.
void SetScreenSize(int width, int height) {
    if (width > 0 && height > 0) {
        screenWidth = width;
        screenHeight = height;
        wm::Window* d = wm::DesktopWindow();
        d->window = d->client = RECT{0, 0, width, height};
    }
}
}  // namespace plat

namespace plat::wm {

int ScreenWidth() { return plat::screenWidth; }
int ScreenHeight() { return plat::screenHeight; }

// A child's window rect is in its parent's client coordinates, so the parent's client origin is
// added; a top-level rect is already in screen coordinates. For example, a child at left 10 in a
// top-level parent whose client starts at 104 gives 114.
POINT WindowOrigin(const Window* w) {
    POINT p = {w->window.left, w->window.top};
    const Window* parent = Get(w->parent);
    if (parent && parent->hwnd != Desktop()) {
        POINT o = ClientOrigin(parent);
        p.x += o.x;
        p.y += o.y;
    }
    return p;
}

// The client rect uses the same coordinates as the window rect, those of the parent's client area,
// not offsets from the window's own corner. The recursion adds one ancestor at a time and stops
// below the desktop.
POINT ClientOrigin(const Window* w) {
    if (w->hwnd == Desktop())
        return POINT{0, 0};
    POINT p = {w->client.left, w->client.top};
    const Window* parent = Get(w->parent);
    if (parent && parent->hwnd != Desktop()) {
        POINT o = ClientOrigin(parent);
        p.x += o.x;
        p.y += o.y;
    }
    return p;
}

RECT ScreenWindowRect(const Window* w) {
    POINT o = WindowOrigin(w);
    return RECT{o.x, o.y, o.x + w->window.right - w->window.left, o.y + w->window.bottom - w->window.top};
}

RECT ScreenClientRect(const Window* w) {
    POINT o = ClientOrigin(w);
    return RECT{o.x, o.y, o.x + w->client.right - w->client.left, o.y + w->client.bottom - w->client.top};
}

// The order of the tests decides the width: a thick frame wins over a dialog frame, and that over
// a thin border. WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so the masked comparison
// matches a dialog frame without a border; a plain captioned window falls through to the 1-pixel
// border.
static int BorderOf(DWORD style, DWORD exStyle) {
    if (style & WS_THICKFRAME)
        return GetSystemMetrics(SM_CXFRAME);
    if ((exStyle & WS_EX_DLGMODALFRAME) || ((style & WS_CAPTION) == WS_DLGFRAME))
        return GetSystemMetrics(SM_CXDLGFRAME);
    if (style & WS_BORDER)
        return GetSystemMetrics(SM_CXBORDER);
    return 0;
}

// Works in coordinates relative to the window's top left corner and peels r from the outside in:
// border, caption, menu bar, scroll bars. What is left is the client. A 300 by 200 window with a
// thick frame, caption and menu has border 4, caption 19 and menu 18, so its client is {4, 41,
// 296, 196}. The order must stay, as each part is cut from what the one before left.
void LayoutFrameFor(DWORD style, DWORD exStyle, bool menu, int width, int height, Frame* f) {
    *f = Frame{};
    int b = BorderOf(style, exStyle);
    f->border = b;
    RECT r = {b, b, width - b, height - b};
    if ((style & WS_CAPTION) == WS_CAPTION) {
        int ch = GetSystemMetrics(SM_CYCAPTION) - 1;
        f->caption = RECT{r.left, r.top, r.right, r.top + ch};
        int box = GetSystemMetrics(SM_CXSIZE);
        // This edge moves left once the maximise box is placed, so the minimise box stands beside
        // it, or at the far right when there is no maximise box.
        int right = r.right;
        if (style & WS_SYSMENU)
            f->sysBox = RECT{r.left, r.top, r.left + box, r.top + ch};
        if (style & WS_MAXIMIZEBOX) {
            f->maxBox = RECT{right - box, r.top, right, r.top + ch};
            right -= box;
        }
        if (style & WS_MINIMIZEBOX)
            f->minBox = RECT{right - box, r.top, right, r.top + ch};
        r.top += ch;
    }
    if (menu && !(style & WS_CHILD)) {
        int mh = GetSystemMetrics(SM_CYMENU);
        f->menuBar = RECT{r.left, r.top, r.right, r.top + mh};
        r.top += mh;
    }
    // The vertical bar is cut first, so the horizontal one ends at its left edge. The vertical bar
    // is then shortened, which leaves the corner to the size box. In a 100 by 100 area with
    // 17-pixel bars they are {83, 0, 100, 83} and {0, 83, 83, 100}, with the size box at {83, 83,
    // 100, 100}.
    if (style & WS_VSCROLL) {
        f->vscroll = RECT{r.right - GetSystemMetrics(SM_CXVSCROLL), r.top, r.right, r.bottom};
        r.right = f->vscroll.left;
    }
    if (style & WS_HSCROLL) {
        f->hscroll = RECT{r.left, r.bottom - GetSystemMetrics(SM_CYHSCROLL), r.right, r.bottom};
        r.bottom = f->hscroll.top;
        if (style & WS_VSCROLL) {
            f->vscroll.bottom = r.bottom;
            f->sizeBox = RECT{f->vscroll.left, r.bottom, f->vscroll.right, f->hscroll.bottom};
        }
    }
    // A window smaller than its own frame gets an empty client instead of an inverted one: at
    // width 4 with border 4, r runs from 4 to 0 and right is set back to 4.
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    f->client = r;
}

// Computes the layout of an existing window from its present size and state. Like LayoutFrameFor,
// it gives rects relative to the window's corner.
Frame LayoutFrame(const Window* w) {
    Frame f;
    int width = w->window.right - w->window.left;
    int height = w->window.bottom - w->window.top;
    if (w->style & WS_MINIMIZE) {
        // The client is the icon; the title under it belongs to the frame.
        f = Frame{};
        f.client = IconicFrame(w);
        return f;
    }
    DWORD style = w->style;
    // A bar takes up room only if the style asks for it and it is shown at the moment. The bits
    // are cleared in a local copy, so the window's own style stays as it is.
    if (!w->vscroll.shown) style &= ~WS_VSCROLL;
    if (!w->hscroll.shown) style &= ~WS_HSCROLL;
    LayoutFrameFor(style, w->exStyle, w->menu != 0 && !(w->style & WS_CHILD), width, height, &f);
    if (w->menu && f.menuBar.bottom > f.menuBar.top) {
        // A menu bar too wide for one row takes more rows.
        int extra = MenuBarHeight(const_cast<Window*>(w)) - (f.menuBar.bottom - f.menuBar.top);
        if (extra > 0) {
            f.menuBar.bottom += extra;
            // The client gives up the height of the extra rows but never gets a negative height.
            // If the bar needs 36 pixels where one row gave 18, the client starts 18 lower. The
            // horizontal bar stays put because it is measured from the bottom.
            f.client.top = std::min(f.client.top + extra, f.client.bottom);
            // A nonzero bottom shows that a vertical bar was laid out; its top has to follow the
            // client's.
            if (f.vscroll.bottom)
                f.vscroll.top = f.client.top;
        }
    }
    return f;
}

// With FALSE as wParam the message carries a plain RECT: the window rect goes in and the handler
// replaces it with the client rect in the same coordinates. The handler may destroy the window, so
// the handle is looked up before w is written, and callers must look it up again before they use
// w.
void RecalcClient(Window* w) {
    RECT r = w->window;
    SendMessage(w->hwnd, WM_NCCALCSIZE, FALSE, LPARAM(&r));
    if (Get(w->hwnd))
        w->client = r;
}

// ---------------------------------------------------------------- positions

static void InvalidateInParent(Window* w, RECT r) {
    // The rect is expected in the coordinates of w's own window rect: the screen for a top-level
    // window, the parent's client area for a child. A window without a parent has nothing behind
    // it to repaint.
    Window* p = Get(w->parent);
    if (!p)
        return;
    if (p->hwnd == Desktop()) {
        // Uncovered screen: the top-level windows below repaint what shows.
        for (HWND h : p->children) {
            Window* o = Get(h);
            if (!o || o == w || !(o->style & WS_VISIBLE))
                continue;
            RECT ir, orr = o->window;
            if (IntersectRect(&ir, &orr, &r)) {
                // The overlap is first made relative to the other window's corner, then shifted to
                // its client origin. With window left 100, client left 104 and overlap left 110,
                // it becomes 10 and then 6.
                OffsetRect(&ir, -o->window.left, -o->window.top);
                InvalidateFrame(o);
                RECT cr = ir;
                OffsetRect(&cr, o->window.left - o->client.left, o->window.top - o->client.top);
                InvalidateArea(o, &cr, true, true);
            }
        }
        return;
    }
    InvalidateArea(p, &r, true, true);   // window rects are in the parent's client coordinates
}

// The shared path for moving, sizing, reordering, showing and hiding. WM_WINDOWPOSCHANGING lets
// the window edit the request; then the rects, z-order, visible bit and backend are updated, areas
// are invalidated, and WM_WINDOWPOSCHANGED reports the result before activation is settled.
// Returns false once a handler has destroyed the window, and the caller must then not touch w.
bool SetPosition(Window* w, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    HWND h = w->hwnd;
    WINDOWPOS wp = {h, insertAfter, x, y, cx, cy, flags};
    // Unused arguments are replaced by the current values, so the handler sees the real position
    // and size. The new rect below can then be built from wp without testing these flags.
    if (flags & SWP_NOMOVE) {
        wp.x = w->window.left;
        wp.y = w->window.top;
    }
    if (flags & SWP_NOSIZE) {
        wp.cx = w->window.right - w->window.left;
        wp.cy = w->window.bottom - w->window.top;
    }
    // The visibility before the change is kept for the repaint and activation decisions below.
    // Showing a visible window or hiding a hidden one is dropped from the request, so handlers are
    // told of real changes only.
    bool visible = w->style & WS_VISIBLE;
    if ((flags & SWP_SHOWWINDOW) && visible)
        wp.flags &= ~SWP_SHOWWINDOW;
    if ((flags & SWP_HIDEWINDOW) && !visible)
        wp.flags &= ~SWP_HIDEWINDOW;
    SendMessage(h, WM_WINDOWPOSCHANGING, 0, LPARAM(&wp));
    if (!Get(h))
        return false;
    // The clamp comes after the message because the handler may have written a negative size
    // itself.
    if (wp.cx < 0) wp.cx = 0;
    if (wp.cy < 0) wp.cy = 0;
    // The old rects must be saved before w->window is overwritten; ScreenWindowRect reads that
    // field too.
    RECT oldWindow = w->window;
    RECT oldClient = w->client;
    RECT oldScreen = ScreenWindowRect(w);
    RECT newWindow = {wp.x, wp.y, wp.x + wp.cx, wp.y + wp.cy};
    bool moved = newWindow.left != oldWindow.left || newWindow.top != oldWindow.top;
    bool sized = (newWindow.right - newWindow.left) != (oldWindow.right - oldWindow.left) ||
                 (newWindow.bottom - newWindow.top) != (oldWindow.bottom - oldWindow.top);
    w->window = newWindow;
    // A plain move needs this as well, since the client rect is held in the parent's coordinates
    // and not relative to the window. w->window must already be the new rect.
    if (sized || moved || (wp.flags & SWP_FRAMECHANGED))
        RecalcClient(w);
    if (!Get(h))
        return false;
    if (!(wp.flags & SWP_NOZORDER) && w->parent) {
        HWND after = wp.hwndInsertAfter;
        if (after == HWND_TOPMOST)
            w->exStyle |= WS_EX_TOPMOST;
        else if (after == HWND_NOTOPMOST)
            w->exStyle &= ~WS_EX_TOPMOST;
        // A window cannot be placed behind itself, so that request leaves the order alone.
        if (after != h)
            LinkIntoParent(w, after);
    }
    if (wp.flags & SWP_SHOWWINDOW)
        w->style |= WS_VISIBLE;
    if (wp.flags & SWP_HIDEWINDOW)
        w->style &= ~WS_VISIBLE;
    bool nowVisible = w->style & WS_VISIBLE;
    bool top = IsTopLevel(w);
    // Only top-level windows are passed to the backend; children exist for it just as part of
    // their top-level window's picture. The window rect needs no conversion here because it is
    // already in screen coordinates.
    if (top) {
        if (sized || moved)
            plat::CurrentBackend()->placeTopLevel(h, w->window);
        if (sized)
            SurfaceFor(w);
        if (nowVisible != visible)
            plat::CurrentBackend()->showTopLevel(h, nowVisible, !(flags & SWP_NOACTIVATE));
    }

    bool clientMoved = (w->client.left - oldClient.left) != 0 || (w->client.top - oldClient.top) != 0;
    bool clientSized = (w->client.right - w->client.left) != (oldClient.right - oldClient.left) ||
                       (w->client.bottom - w->client.top) != (oldClient.bottom - oldClient.top);

    if (!(wp.flags & SWP_NOREDRAW)) {
        // A child that was visible leaves its old area to the parent when it moves, changes size
        // or is hidden. For a top-level window this is done only when it is hidden.
        if (visible && (!nowVisible || moved || sized) && !top)
            InvalidateInParent(w, oldWindow);
        if (visible && !nowVisible && top)
            InvalidateInParent(w, oldScreen);
        if (nowVisible && (!visible || moved || (wp.flags & SWP_FRAMECHANGED) || !top || sized)) {
            // A top-level window that only changed size, has no redraw class style and kept its
            // client origin can keep its old contents; the other cases repaint the whole client.
            bool redrawAll = !visible || moved || (w->cls->style & (CS_HREDRAW | CS_VREDRAW)) || !top;
            InvalidateFrame(w);
            if (redrawAll || clientMoved) {
                InvalidateArea(w, nullptr, true, true);
            } else if (clientSized) {
                // Only what the new size uncovered.
                int ow = oldClient.right - oldClient.left, oh = oldClient.bottom - oldClient.top;
                // Growing from 200 by 100 to 250 by 120 gives a right strip {200, 0, 250, 120} and
                // a bottom strip {0, 100, 250, 120}; they overlap in the corner. When a side
                // shrinks, its strip is empty and skipped.
                RECT cr = {0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
                RECT strip = {ow, 0, cr.right, cr.bottom};
                if (strip.right > strip.left) InvalidateArea(w, &strip, true, true);
                strip = RECT{0, oh, cr.right, cr.bottom};
                if (strip.bottom > strip.top) InvalidateArea(w, &strip, true, true);
            }
        } else if (nowVisible && top && sized) {
            InvalidateFrame(w);
        }
        if (!top && nowVisible && !(wp.flags & SWP_NOZORDER)) {
            InvalidateArea(w, nullptr, true, true);
            InvalidateFrame(w);
        }
    }

    // From here wp describes what happened rather than what was asked: flags are added for
    // whatever stayed the same, and the rect is read back from the window. The two internal bits
    // do this for the client area.
    if (!clientMoved && !moved) wp.flags |= SWP_NOCLIENTMOVE;
    if (!clientSized) wp.flags |= SWP_NOCLIENTSIZE;
    if (!sized) wp.flags |= SWP_NOSIZE;
    if (!moved) wp.flags |= SWP_NOMOVE;
    wp.x = w->window.left;
    wp.y = w->window.top;
    wp.cx = w->window.right - w->window.left;
    wp.cy = w->window.bottom - w->window.top;
    SendMessage(h, WM_WINDOWPOSCHANGED, 0, LPARAM(&wp));
    if (!Get(h))
        return false;

    // Activation waits until WM_WINDOWPOSCHANGED has been handled, so the window has its final
    // place and visibility when it becomes active.
    if (top && !(flags & SWP_NOACTIVATE) && nowVisible && !(w->style & WS_CHILD) && !w->destroying)
        ActivateTopLevel(w, WA_ACTIVE);
    // Hiding the active top-level window would leave activation on something unseen. The owner is
    // preferred if it is visible and enabled; otherwise the first usable window in the desktop's
    // list is taken, and if there is none, nullptr is passed.
    if (top && visible && !nowVisible && GetActiveWindow() == h) {
        // The next visible top-level window takes over.
        HWND next = 0;
        if (Window* o = Get(w->owner); o && (o->style & WS_VISIBLE) && !(o->style & WS_DISABLED))
            next = o->hwnd;
        for (HWND c : DesktopWindow()->children) {
            Window* o = Get(c);
            if (next)
                break;
            if (o && o != w && (o->style & WS_VISIBLE) && !(o->style & WS_DISABLED) && !o->destroying)
                next = c;
        }
        ActivateTopLevel(next ? Get(next) : nullptr, WA_ACTIVE);
    }
    return true;
}

}  // namespace plat::wm

using namespace plat::wm;

// Refuses the desktop, whose rects SetScreenSize sets directly.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    Window* w = Get(hwnd);
    if (!w || hwnd == Desktop())
        return FALSE;
    return SetPosition(w, insertAfter, x, y, cx, cy, flags) ? TRUE : FALSE;
}

// Keeps the z-order and activation. With repaint false nothing is invalidated here, but the
// position messages are still sent.
BOOL MoveWindow(HWND hwnd, int x, int y, int cx, int cy, BOOL repaint) {
    return SetWindowPos(hwnd, 0, x, y, cx, cy,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// A top-level window is activated first, which is why the call that raises it passes
// SWP_NOACTIVATE. The second step starts from the handle again, as activation can run window
// procedures.
BOOL BringWindowToTop(HWND hwnd) {
    Window* w = Get(hwnd);
    if (!w)
        return FALSE;
    if (IsTopLevel(w))
        ActivateTopLevel(w, WA_ACTIVE);
    return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// The client rect is returned relative to itself, so left and top are 0 and right and bottom are
// the width and height.
BOOL GetClientRect(HWND hwnd, LPRECT rect) {
    Window* w = Get(hwnd);
    if (!w || !rect)
        return FALSE;
    *rect = RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    return TRUE;
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
    Window* w = Get(hwnd);
    if (!w || !rect)
        return FALSE;
    *rect = ScreenWindowRect(w);
    return TRUE;
}

// If the window is unknown the point is left unchanged, and the caller gets no sign of it.
void ClientToScreen(HWND hwnd, LPPOINT point) {
    Window* w = Get(hwnd);
    if (!w || !point)
        return;
    POINT o = ClientOrigin(w);
    point->x += o.x;
    point->y += o.y;
}

void ScreenToClient(HWND hwnd, LPPOINT point) {
    Window* w = Get(hwnd);
    if (!w || !point)
        return;
    POINT o = ClientOrigin(w);
    point->x -= o.x;
    point->y -= o.y;
}

// A handle that Get does not find counts as the screen, with origin 0,0. With origins 100,50 for
// the source and 30,20 for the target, the point 5,5 becomes 75,35.
void MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
    POINT a = {0, 0}, b = {0, 0};
    if (Window* f = Get(from)) a = ClientOrigin(f);
    if (Window* t = Get(to)) b = ClientOrigin(t);
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += a.x - b.x;
        points[i].y += a.y - b.y;
    }
}

// Walks the children in list order and takes the first that contains the point, so the list has to
// run from the top of the z-order down. It then looks inside that child for a deeper hit. A result
// of 0 means no child was hit, and the level above then answers with its own window.
static HWND ChildAt(Window* p, POINT screen, bool skipDisabled, bool hitTest) {
    for (HWND c : p->children) {
        Window* w = Get(c);
        if (!w || !(w->style & WS_VISIBLE))
            continue;
        RECT r = ScreenWindowRect(w);
        if (!PtInRect(&r, screen))
            continue;
        // A disabled child is looked through: its parent gets the mouse.  A
        // disabled top-level window is still found (its modal popup comes forward).
        if (skipDisabled && (w->style & WS_DISABLED))
            return p->hwnd == Desktop() ? c : 0;
        if (hitTest) {
            // The window itself may say it is transparent at this point; the search then goes on
            // with the siblings behind it. Its handler may also destroy it, which ends the search
            // at this level.
            LRESULT ht = SendMessage(c, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
            if (!Get(c))
                return 0;
            if (ht == HTTRANSPARENT)
                continue;
        }
        // Children lie in the client area, so a point on the frame belongs to the window itself. A
        // minimised window is not searched inside either.
        RECT cr = ScreenClientRect(w);
        if (PtInRect(&cr, screen) && !(w->style & WS_MINIMIZE)) {
            HWND inner = ChildAt(w, screen, skipDisabled, hitTest);
            if (inner)
                return inner;
        }
        return c;
    }
    return 0;
}

HWND WindowFromPoint(POINT point) { return ChildAt(DesktopWindow(), point, true, false); }

namespace plat::wm {
// Unlike WindowFromPoint, this sends WM_NCHITTEST to the windows on the way, so it runs their code
// and honours HTTRANSPARENT.
HWND WindowAtForMouse(POINT point) { return ChildAt(DesktopWindow(), point, true, true); }
}

// The point is in the parent's client coordinates. Only direct children are looked at, and hidden
// or disabled ones count too. Outside the client area the result is 0; inside it, where no child
// lies, it is the parent.
HWND ChildWindowFromPoint(HWND parent, POINT point) {
    Window* p = Get(parent);
    if (!p)
        return 0;
    POINT s = point;
    ClientToScreen(parent, &s);
    RECT cr = ScreenClientRect(p);
    if (!PtInRect(&cr, s))
        return 0;
    for (HWND c : p->children) {
        Window* w = Get(c);
        if (!w)
            continue;
        RECT r = ScreenWindowRect(w);
        if (PtInRect(&r, s))
            return c;
    }
    return parent;
}

// Lays out a trial window of 1000 by 1000, big enough for no part to be clamped, and adds its
// margins to the rect. With a thick frame, caption and menu the trial client is {4, 41, 996, 996},
// so the rect grows by 4 left, 41 above, 4 right and 4 below. Scroll bars are left out, and the
// menu counts as one row.
void AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle) {
    if (!rect)
        return;
    // A style with neither WS_CHILD nor WS_POPUP is an overlapped window, which has a caption even
    // if the caller did not ask for one.
    if (!(style & (WS_CHILD | WS_POPUP)))
        style |= WS_CAPTION;
    Frame f;
    LayoutFrameFor(style & ~(WS_VSCROLL | WS_HSCROLL), exStyle, menu, 1000, 1000, &f);
    rect->left -= f.client.left;
    rect->top -= f.client.top;
    rect->right += 1000 - f.client.right;
    rect->bottom += 1000 - f.client.bottom;
}

void AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu) { AdjustWindowRectEx(rect, style, menu, 0); }

// ---------------------------------------------------------------- showing

static MINMAXINFO MinMaxOf(Window* w) {
    // The maximised size exceeds the area by the border on each side, so the border falls outside
    // it: with a 4-pixel frame on a 1024 by 768 screen, 1032 by 776 at -4,-4. A child fills its
    // parent's client area instead. The window may change the values in WM_GETMINMAXINFO or be
    // destroyed there, so the caller must look the handle up again.
    MINMAXINFO mmi = {};
    int b = (w->style & WS_THICKFRAME) ? GetSystemMetrics(SM_CXFRAME)
                                       : ((w->style & WS_BORDER) ? 1 : 0);
    RECT area = {0, 0, ScreenWidth(), ScreenHeight()};
    if (w->style & WS_CHILD) {
        Window* p = Get(w->parent);
        if (p)
            area = RECT{0, 0, p->client.right - p->client.left, p->client.bottom - p->client.top};
    }
    mmi.ptMaxSize = POINT{area.right + 2 * b, area.bottom + 2 * b};
    mmi.ptMaxPosition = POINT{-b, -b};
    mmi.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    mmi.ptMaxTrackSize = POINT{mmi.ptMaxSize.x, mmi.ptMaxSize.y};
    SendMessage(w->hwnd, WM_GETMINMAXINFO, 0, LPARAM(&mmi));
    return mmi;
}

namespace plat::wm {
// A minimised window: its icon with two lines of its title under it, in a
// cell of the icon spacing.
SIZE IconicSize() {
    // The line height is measured on the first call and kept. The minimum of 8 makes sure the
    // stored value is not 0, which stands for not yet measured.
    static int line = 0;
    if (!line) {
        HDC dc = GetDC(0);
        HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
        TEXTMETRIC tm{};
        GetTextMetrics(dc, &tm);
        SelectObject(dc, old);
        ReleaseDC(0, dc);
        line = std::max<int>(8, tm.tmHeight);
    }
    return SIZE{GetSystemMetrics(SM_CXICONSPACING) - 4, GetSystemMetrics(SM_CYICON) + 4 + 2 * line};
}

// Centres the icon in the window's width, at the top: a width of 71 gives (71 - 32) / 2 = 19, so
// the rect is {19, 0, 51, 32}.
RECT IconicFrame(const Window* w) {
    int width = w->window.right - w->window.left, icon = GetSystemMetrics(SM_CXICON);
    return RECT{(width - icon) / 2, 0, (width - icon) / 2 + icon, GetSystemMetrics(SM_CYICON)};
}
}  // namespace plat::wm

// Where the slot's minimised window stands in its cell.
static POINT SlotPlace(int slot, int perRow, int areaH) {
    // Slots run from left to right and rows from the bottom up. With 13 per row, a height of 768
    // and a line height of 16, windows are 71 by 68; slot 14 is column 1 of the second row, at x =
    // 75 + 2 = 77 and y = 768 - 150 + 3 = 621. perRow must not be 0.
    int sx = GetSystemMetrics(SM_CXICONSPACING), sy = GetSystemMetrics(SM_CYICONSPACING);
    SIZE size = IconicSize();
    return POINT{(slot % perRow) * sx + (sx - size.cx) / 2, areaH - (slot / perRow + 1) * sy + (sy - size.cy) / 2};
}

static POINT IconSlot(Window* w) {
    Window* p = Get(w->parent);
    int areaW = ScreenWidth(), areaH = ScreenHeight();
    if (p && p->hwnd != Desktop()) {
        areaW = p->client.right - p->client.left;
        areaH = p->client.bottom - p->client.top;
    }
    // At least one per row, even when the parent is narrower than a cell, because SlotPlace
    // divides by this.
    int perRow = std::max(1, areaW / GetSystemMetrics(SM_CXICONSPACING));
    for (int slot = 0; slot < 256; ++slot) {
        POINT pt = SlotPlace(slot, perRow, areaH);
        bool used = false;
        if (p)
            for (HWND c : p->children) {
                Window* o = Get(c);
                // A slot counts as taken only if a minimised sibling stands exactly on it, so an
                // icon that was moved away frees its slot. After 256 taken slots the result is
                // 0,0.
                if (o && o != w && (o->style & WS_MINIMIZE) && o->window.left == pt.x && o->window.top == pt.y)
                    used = true;
            }
        if (!used)
            return pt;
    }
    return POINT{0, 0};
}

namespace plat::wm {
void ArrangeIcons(Window* p) {
    int areaW = p->client.right - p->client.left, areaH = p->client.bottom - p->client.top;
    if (p->hwnd == Desktop()) {
        areaW = ScreenWidth();
        areaH = ScreenHeight();
    }
    int perRow = std::max(1, areaW / GetSystemMetrics(SM_CXICONSPACING));
    int slot = 0;
    // Works on a copy, since SetWindowPos sends messages that may change the list, and each handle
    // is looked up again for the same reason. The order is reversed, so the window at the back of
    // the list gets the first slot.
    std::vector<HWND> kids(p->children.rbegin(), p->children.rend());
    for (HWND c : kids) {
        Window* o = Get(c);
        if (!o || !(o->style & WS_MINIMIZE) || !(o->style & WS_VISIBLE))
            continue;
        POINT pt = SlotPlace(slot, perRow, areaH);
        ++slot;
        // The place is also remembered, so that minimising the window again later puts it back
        // here.
        o->iconPos = pt;
        o->hasIconPos = true;
        SetWindowPos(c, 0, pt.x, pt.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}
}  // namespace plat::wm

void ArrangeIconicWindows(HWND parent) {
    if (Window* p = Get(parent))
        ArrangeIcons(p);
}

// The switch turns the command into SetPosition flags and, for a change of state, new style bits
// and a target rect; the shared part below does the rest. Returns whether the window was visible
// before, not whether the call worked.
BOOL ShowWindow(HWND hwnd, int cmd) {
    Window* w = Get(hwnd);
    if (!w || hwnd == Desktop())
        return FALSE;
    bool wasVisible = w->style & WS_VISIBLE;
    UINT flags = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER;
    bool child = w->style & WS_CHILD;
    RECT target = w->window;
    bool place = false;
    DWORD sizeCode = SIZE_RESTORED;
    switch (cmd) {
    case SW_HIDE:
        if (!wasVisible)
            return FALSE;
        flags |= SWP_HIDEWINDOW | SWP_NOACTIVATE;
        if (!child && GetActiveWindow() == hwnd)
            flags &= ~SWP_NOACTIVATE;
        break;
    case SW_SHOWMINNOACTIVE:
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
        flags |= SWP_SHOWWINDOW;
        if (cmd != SW_SHOWMINIMIZED)
            flags |= SWP_NOACTIVATE;
        if (!(w->style & WS_MINIMIZE)) {
            // The normal rect is saved only from the normal state. A window that is maximised,
            // then minimised, keeps the rect it had before maximising, and restoring goes back to
            // that.
            if (!(w->style & WS_MAXIMIZE))
                w->normal = w->window;
            // The style has to change before SetPosition runs, because LayoutFrame chooses the
            // icon layout by WS_MINIMIZE.
            w->style = (w->style | WS_MINIMIZE) & ~WS_MAXIMIZE;
            POINT pt = w->hasIconPos ? w->iconPos : IconSlot(w);
            w->iconPos = pt;
            w->hasIconPos = true;
            SIZE size = IconicSize();
            target = RECT{pt.x, pt.y, pt.x + size.cx, pt.y + size.cy};
            place = true;
            sizeCode = SIZE_MINIMIZED;
        }
        break;
    case SW_SHOWMAXIMIZED: {
        flags |= SWP_SHOWWINDOW;
        if (!(w->style & WS_MAXIMIZE)) {
            if (!(w->style & WS_MINIMIZE))
                w->normal = w->window;
            w->style = (w->style | WS_MAXIMIZE) & ~WS_MINIMIZE;
            // The message sent inside may destroy the window, so the handle is checked before the
            // new size is used.
            MINMAXINFO mmi = MinMaxOf(w);
            if (!Get(hwnd))
                return FALSE;
            target = RECT{mmi.ptMaxPosition.x, mmi.ptMaxPosition.y, mmi.ptMaxPosition.x + mmi.ptMaxSize.x,
                          mmi.ptMaxPosition.y + mmi.ptMaxSize.y};
            place = true;
            sizeCode = SIZE_MAXIMIZED;
        }
        break;
    }
    case SW_SHOWNORMAL:
    case SW_RESTORE:
    case SW_SHOWNOACTIVATE:
        flags |= SWP_SHOWWINDOW;
        if (cmd == SW_SHOWNOACTIVATE)
            flags |= SWP_NOACTIVATE;
        if (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) {
            // A minimised window may refuse to open by answering 0 to WM_QUERYOPEN; then its state
            // and position stay as they are. Restoring from the maximised state does not ask.
            if ((w->style & WS_MINIMIZE) && !SendMessage(hwnd, WM_QUERYOPEN, 0, 0))
                return wasVisible;
            if (!Get(hwnd))
                return FALSE;
            if (w->style & WS_MINIMIZE) {
                // Wherever the icon stands now is kept, so the next minimise returns to that spot
                // even if it was moved.
                w->iconPos = POINT{w->window.left, w->window.top};
                w->hasIconPos = true;
            }
            w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
            target = w->normal;
            place = true;
        }
        break;
    case SW_SHOW:
        flags |= SWP_SHOWWINDOW;
        break;
    case SW_SHOWNA:
        flags |= SWP_SHOWWINDOW | SWP_NOACTIVATE;
        break;
    default:
        return wasVisible;
    }
    if (child)
        flags |= SWP_NOACTIVATE;
    bool show = flags & SWP_SHOWWINDOW;
    // Sent only when visibility changes, and before SetPosition touches the visible bit, so the
    // handler still finds the old state.
    if (show != wasVisible) {
        SendMessage(hwnd, WM_SHOWWINDOW, show, 0);
        if (!Get(hwnd))
            return FALSE;
    }
    // Focus must not stay in a hidden child: if it or a window inside it has the focus, the parent
    // gets it before the child disappears.
    if (!show && child) {
        HWND f = GetFocus();
        if (f == hwnd || IsChild(hwnd, f))
            SetFocus(w->parent);
    }
    if (place) {
        // The target rect now counts, so the flags that would ignore it are removed.
        // SWP_FRAMECHANGED makes the client area be computed again even when the target equals the
        // current rect, since the frame depends on the new state.
        flags &= ~(SWP_NOSIZE | SWP_NOMOVE);
        flags |= SWP_FRAMECHANGED;
        if (!SetPosition(w, 0, target.left, target.top, target.right - target.left,
                         target.bottom - target.top, flags))
            return wasVisible;
        (void)sizeCode;
    } else {
        SetPosition(w, 0, 0, 0, 0, 0, flags);
    }
    if (Get(hwnd) && (cmd == SW_MINIMIZE) && GetActiveWindow() == hwnd && !child) {
        // Minimising hands activation on, as the original platform does.
        for (HWND c : DesktopWindow()->children) {
            Window* o = Get(c);
            if (o && o != w && (o->style & WS_VISIBLE) && !(o->style & WS_MINIMIZE)) {
                ActivateTopLevel(o, WA_ACTIVE);
                break;
            }
        }
    }
    return wasVisible;
}

BOOL CloseWindow(HWND hwnd) {
    ShowWindow(hwnd, SW_MINIMIZE);
    return TRUE;
}

// SW_SHOWNORMAL clears both state bits, so this restores a maximised window as well as an icon.
BOOL OpenIcon(HWND hwnd) {
    ShowWindow(hwnd, SW_SHOWNORMAL);
    return TRUE;
}

BOOL IsIconic(HWND hwnd) {
    Window* w = Get(hwnd);
    return w && (w->style & WS_MINIMIZE);
}

BOOL IsZoomed(HWND hwnd) {
    Window* w = Get(hwnd);
    return w && (w->style & WS_MAXIMIZE);
}

BOOL IsWindowVisible(HWND hwnd) {
    Window* w = Get(hwnd);
    return w && IsVisibleChain(w);
}

// Returns whether the window was disabled before, not whether the call worked. Asking for the
// state it already has sends no messages.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
    Window* w = Get(hwnd);
    if (!w)
        return FALSE;
    bool wasDisabled = w->style & WS_DISABLED;
    if (enable && wasDisabled) {
        w->style &= ~WS_DISABLED;
        SendMessage(hwnd, WM_ENABLE, TRUE, 0);
    } else if (!enable && !wasDisabled) {
        // Comes while the window is still enabled, so it can end a mode such as tracking before
        // input is cut off.
        SendMessage(hwnd, WM_CANCELMODE, 0, 0);
        if (!Get(hwnd))
            return TRUE;
        // The bit is set before focus and capture are taken away, so code run by those changes
        // already sees a disabled window. Focus is dropped from descendants too, capture only from
        // the window itself.
        w->style |= WS_DISABLED;
        HWND f = GetFocus();
        if (f == hwnd || IsChild(hwnd, f))
            SetFocus(0);
        if (GetCapture() == hwnd)
            ReleaseCapture();
        SendMessage(hwnd, WM_ENABLE, FALSE, 0);
    }
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
    Window* w = Get(hwnd);
    return w && !(w->style & WS_DISABLED);
}

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* pl) {
    Window* w = Get(hwnd);
    if (!w || !pl)
        return FALSE;
    pl->length = sizeof *pl;
    pl->flags = 0;
    // The state bits are tested before visibility, so a hidden minimised window reports
    // SW_SHOWMINIMIZED and not SW_HIDE.
    pl->showCmd = (w->style & WS_MINIMIZE) ? SW_SHOWMINIMIZED
                  : (w->style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED
                  : (w->style & WS_VISIBLE) ? SW_SHOWNORMAL : SW_HIDE;
    pl->ptMinPosition = w->hasIconPos ? w->iconPos : POINT{-1, -1};
    pl->ptMaxPosition = POINT{-1, -1};
    // While minimised or maximised, the window rect is that of the icon or the enlarged window, so
    // the saved normal rect is given instead.
    pl->rcNormalPosition = (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) ? w->normal : w->window;
    return TRUE;
}

BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* pl) {
    Window* w = Get(hwnd);
    if (!w || !pl)
        return FALSE;
    // Must come before ShowWindow, which uses the stored icon position when it minimises.
    if (pl->flags & WPF_SETMINPOSITION) {
        w->iconPos = pl->ptMinPosition;
        w->hasIconPos = true;
    }
    RECT r = pl->rcNormalPosition;
    // In a special state the rect is only stored, for ShowWindow to use when it restores. A normal
    // window is moved at once, and if showCmd then minimises or maximises it, ShowWindow saves the
    // rect just set as the normal one.
    if (w->style & (WS_MINIMIZE | WS_MAXIMIZE))
        w->normal = r;
    else
        MoveWindow(hwnd, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    ShowWindow(hwnd, int(pl->showCmd));
    return TRUE;
}

// ---------------------------------------------------------------- metrics

int GetSystemMetrics(int index) {
    // Apart from the screen sizes these are constants, and an unlisted index gives 0. The frame
    // layout and AdjustWindowRectEx both take their sizes from here, so a changed border, caption
    // or menu height alters them together.
    switch (index) {
    case SM_CXSCREEN: return ScreenWidth();
    case SM_CYSCREEN: return ScreenHeight();
    case SM_CXVSCROLL: return 17;
    case SM_CYHSCROLL: return 17;
    case SM_CYCAPTION: return 20;
    case SM_CXBORDER: return 1;
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME: return 4;
    case SM_CYDLGFRAME: return 4;
    case SM_CYVTHUMB: return 17;
    case SM_CXHTHUMB: return 17;
    case SM_CXICON: return 32;
    case SM_CYICON: return 32;
    case SM_CXCURSOR: return 32;
    case SM_CYCURSOR: return 32;
    case SM_CYMENU: return 18;
    case SM_CXFULLSCREEN: return ScreenWidth();
    // The screen height less the 20 of SM_CYCAPTION, which has to be changed along with it: 768
    // gives 748.
    case SM_CYFULLSCREEN: return ScreenHeight() - 20;
    case SM_CYKANJIWINDOW: return 0;
    case SM_MOUSEPRESENT: return 1;
    case SM_CYVSCROLL: return 17;
    case SM_CXHSCROLL: return 17;
    case SM_DEBUG: return 0;
    case SM_SWAPBUTTON: return 0;
    case SM_CXMIN: return 100;
    case SM_CYMIN: return 27;
    case SM_CXSIZE: return 18;
    case SM_CYSIZE: return 18;
    case SM_CXFRAME: return 4;
    case SM_CYFRAME: return 4;
    case SM_CXMINTRACK: return 100;
    case SM_CYMINTRACK: return 27;
    case SM_CXDOUBLECLK: return 4;
    case SM_CYDOUBLECLK: return 4;
    case SM_CXICONSPACING: return 75;
    case SM_CYICONSPACING: return 75;
    case SM_MENUDROPALIGNMENT: return 0;
    case SM_PENWINDOWS: return 0;
    case SM_DBCSENABLED: return 1;
    }
    return 0;
}

// The colours of the standard scheme of the original platform.
static COLORREF sysColors[COLOR_ENDCOLORS + 1] = {
    RGB(192, 192, 192),  // scroll bar
    RGB(192, 192, 192),  // background
    RGB(0, 0, 128),      // active caption
    RGB(255, 255, 255),  // inactive caption
    RGB(255, 255, 255),  // menu
    RGB(255, 255, 255),  // window
    RGB(0, 0, 0),        // window frame
    RGB(0, 0, 0),        // menu text
    RGB(0, 0, 0),        // window text
    RGB(255, 255, 255),  // caption text
    RGB(192, 192, 192),  // active border
    RGB(192, 192, 192),  // inactive border
    RGB(255, 255, 255),  // application workspace
    RGB(0, 0, 128),      // highlight
    RGB(255, 255, 255),  // highlight text
    RGB(192, 192, 192),  // button face
    RGB(128, 128, 128),  // button shadow
    RGB(128, 128, 128),  // gray text
    RGB(0, 0, 0),        // button text
    RGB(0, 0, 0),        // inactive caption text
    RGB(255, 255, 255),  // button highlight
};

// The table has COLOR_ENDCOLORS + 1 entries, so COLOR_ENDCOLORS itself is a valid index. Outside
// the range the result is 0, which is also black.
COLORREF GetSysColor(int index) {
    if (index < 0 || index > COLOR_ENDCOLORS)
        return 0;
    return sysColors[index];
}

void SetSysColors(int count, const int* indices, const COLORREF* colors) {
    // An index out of range is skipped and the others still apply. With a null array nothing is
    // stored, but the windows are still notified and repainted.
    for (int i = 0; i < count && indices && colors; ++i)
        if (indices[i] >= 0 && indices[i] <= COLOR_ENDCOLORS)
            sysColors[indices[i]] = colors[i];
    // Starts after the last colour is stored, so a handler that calls GetSysColor sees the
    // complete new set. Only top-level windows get the message; their children are covered by the
    // repaint.
    for (HWND h : DesktopWindow()->children) {
        SendMessage(h, WM_SYSCOLORCHANGE, 0, 0);
        RedrawWindow(h, nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    }
}
