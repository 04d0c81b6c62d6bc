// Scroll bars: those of windows (WS_VSCROLL, WS_HSCROLL) in the frame, and
// the SCROLLBAR control.  Both keep a range and a position; a mouse press
// on one runs a small tracking loop that sends WM_VSCROLL/WM_HSCROLL with
// the original codes (lines and pages repeat on a timer while held, the
// thumb reports SB_THUMBTRACK while dragged and SB_THUMBPOSITION where it
// is let go, and every action ends with SB_ENDSCROLL).
#include "user/wm.h"

#include <algorithm>
#include <strings.h>

namespace plat::wm {
namespace {

// The timer id shares the id space of the window's own timers. Track swallows WM_TIMER with this
// id and kills the timer when it ends.
constexpr UINT RepeatTimer = 0xFFF0;
// The widest max - min that SetScrollRange stores.
constexpr int MaxRange = 32767;

// A control has one bar, so its direction comes from the style; a frame bar's direction comes from
// the bar code.
bool Vertical(const Window* w, int bar) {
    if (bar == SB_CTL)
        return (w->style & SBS_VERT) != 0;
    return bar == SB_VERT;
}

// The scroll bar's rectangle, in window coordinates (SB_CTL: the client).
RECT BarRect(const Window* w, int bar) {
    if (bar == SB_CTL)
        return RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    Frame f = LayoutFrame(w);
    return bar == SB_VERT ? f.vscroll : f.hscroll;
}

// In the coordinates of BarRect. The thumb is all zero when there is none to show.
struct Parts {
    RECT up, down, thumb, track;
};

// Lays out arrows, track and a square thumb. A vertical bar 16 wide and 200 long from y = 0 has
// arrows of 16 and a track of 168; with range 0 to 100 and position 50 the thumb starts 50 * 152 /
// 100 = 76 into the track, at y = 92.
Parts PartsOf(const Window* w, int bar, const ScrollBar& sb) {
    RECT r = BarRect(w, bar);
    bool vert = Vertical(w, bar);
    int len = vert ? r.bottom - r.top : r.right - r.left;
    int thick = vert ? r.right - r.left : r.bottom - r.top;
    // On a bar too short for two square arrows they share its length: 20 long and 16 thick gives
    // arrows of 10, an empty track and no thumb.
    int arrow = std::min(thick, len / 2);
    Parts p;
    if (vert) {
        p.up = RECT{r.left, r.top, r.right, r.top + arrow};
        p.down = RECT{r.left, r.bottom - arrow, r.right, r.bottom};
        p.track = RECT{r.left, p.up.bottom, r.right, p.down.top};
    } else {
        p.up = RECT{r.left, r.top, r.left + arrow, r.bottom};
        p.down = RECT{r.right - arrow, r.top, r.right, r.bottom};
        p.track = RECT{p.up.right, r.top, p.down.left, r.bottom};
    }
    int trackLen = vert ? p.track.bottom - p.track.top : p.track.right - p.track.left;
    int thumbLen = std::min(thick, trackLen);
    p.thumb = RECT{0, 0, 0, 0};
    // The test on the range also keeps the division below from dividing by zero.
    if (sb.max > sb.min && trackLen > thumbLen && !(sb.disabled == ESB_DISABLE_BOTH)) {
        int off = int(int64_t(sb.pos - sb.min) * (trackLen - thumbLen) / (sb.max - sb.min));
        if (vert)
            p.thumb = RECT{r.left, p.track.top + off, r.right, p.track.top + off + thumbLen};
        else
            p.thumb = RECT{p.track.left + off, r.top, p.track.left + off + thumbLen, r.bottom};
    }
    return p;
}

// The dc must have the origin BarRect uses: a window DC for frame bars, a client DC for the
// control.
void DrawBar(Window* w, int bar, HDC dc) {
    ScrollBar* sb = WindowScrollBar(w, bar);
    if (!sb)
        return;
    RECT r = BarRect(w, bar);
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    Parts p = PartsOf(w, bar, *sb);
    FillRect(dc, &r, SysColorBrush(COLOR_SCROLLBAR));
    HBRUSH frame = SysColorBrush(COLOR_WINDOWFRAME);
    bool vert = Vertical(w, bar);
    for (RECT a : {p.up, p.down}) {
        FillRect(dc, &a, SysColorBrush(COLOR_BTNFACE));
        FrameRect(dc, &a, frame);
    }
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    RECT a = p.up;
    DrawText(dc, vert ? "^" : "<", -1, &a, 0x0001 | 0x0004 | 0x0020);
    a = p.down;
    DrawText(dc, vert ? "v" : ">", -1, &a, 0x0001 | 0x0004 | 0x0020);
    if (p.thumb.right > p.thumb.left) {
        FillRect(dc, &p.thumb, SysColorBrush(COLOR_BTNFACE));
        FrameRect(dc, &p.thumb, frame);
    }
}

// A control is invalidated and painted by its own WM_PAINT. Frame bars lie outside the client
// area, so they are drawn at once through a window DC.
void Redraw(Window* w, int bar) {
    if (!IsVisibleChain(w))
        return;
    if (bar == SB_CTL) {
        InvalidateRect(w->hwnd, nullptr, FALSE);
        return;
    }
    HDC dc = GetWindowDC(w->hwnd);
    if (!dc)
        return;
    DrawBar(w, bar, dc);
    ReleaseDC(w->hwnd, dc);
}

// A control reports to its parent with its handle in the high word; a frame bar reports to its own
// window with 0 there. The message is sent, not posted, so the handler may move the thumb, change
// the range or destroy the window before this returns.
void Notify(Window* w, int bar, UINT code, int pos) {
    UINT msg = Vertical(w, bar) ? WM_VSCROLL : WM_HSCROLL;
    if (bar == SB_CTL)
        SendMessage(w->parent, msg, code, MAKELPARAM(pos, w->hwnd));
    else
        SendMessage(w->hwnd, msg, code, MAKELPARAM(pos, 0));
}

// The reverse of the thumb placement in PartsOf; grab is how far into the thumb the press was.
// With that bar of 200, a pointer at y = 100 and grab 8 give 100 - 16 - 8 = 76, and 76 * 100 / 152
// = 50.
int PosFromPoint(Window* w, int bar, const ScrollBar& sb, POINT inWindow, int grab) {
    Parts p = PartsOf(w, bar, sb);
    bool vert = Vertical(w, bar);
    int trackLen = vert ? p.track.bottom - p.track.top : p.track.right - p.track.left;
    int thumbLen = vert ? p.thumb.bottom - p.thumb.top : p.thumb.right - p.thumb.left;
    int span = trackLen - thumbLen;
    if (span <= 0)
        return sb.pos;
    int at = (vert ? inWindow.y - p.track.top : inWindow.x - p.track.left) - grab;
    // A pointer dragged past either end of the track holds the thumb at min or max.
    at = std::clamp(at, 0, span);
    return sb.min + int(int64_t(at) * (sb.max - sb.min) / span);
}

// Right and bottom edges are outside, so adjoining parts never both claim a pixel and an all-zero
// thumb is never hit.
bool In(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// Runs while the button is down on a scroll bar.
void Track(Window* w, int bar, POINT screen) {
    HWND h = w->hwnd;
    ScrollBar* sb = WindowScrollBar(w, bar);
    if (!sb || sb->max <= sb->min)
        return;
    // The origin must match the coordinates of BarRect, or the hits would be off by the frame.
    POINT org = bar == SB_CTL ? ClientOrigin(w) : WindowOrigin(w);
    POINT p = {screen.x - org.x, screen.y - org.y};
    Parts parts = PartsOf(w, bar, *sb);
    bool vert = Vertical(w, bar);
    UINT code;
    int grab = 0;
    bool thumb = false;
    if (In(parts.up, p)) code = SB_LINEUP;
    else if (In(parts.down, p)) code = SB_LINEDOWN;
    else if (In(parts.thumb, p)) {
        code = SB_THUMBTRACK;
        thumb = true;
        // Keeping this offset stops the thumb from jumping to the pointer when the drag starts.
        grab = vert ? p.y - parts.thumb.top : p.x - parts.thumb.left;
    } else if (vert ? p.y < parts.thumb.top : p.x < parts.thumb.left) code = SB_PAGEUP;
    else code = SB_PAGEDOWN;
    // A disabled side blocks its arrow and its page area; dragging the thumb is still allowed when
    // only one side is disabled.
    if ((code == SB_LINEUP || code == SB_PAGEUP) && (sb->disabled & ESB_DISABLE_LTUP)) return;
    if ((code == SB_LINEDOWN || code == SB_PAGEDOWN) && (sb->disabled & ESB_DISABLE_RTDN)) return;

    SetCapture(h);
    // The first step goes out at once; repeats start after 400 ms and then come every 100 ms. A
    // thumb drag needs no timer.
    if (!thumb) {
        Notify(w, bar, code, 0);
        SetTimer(h, RepeatTimer, 400, nullptr);
    }
    int trackPos = sb->pos;
    ModalEnter();
    MSG msg;
    bool cancelled = false;
    // Handlers run inside this loop, so each round checks that the window still exists and still
    // holds the capture; losing either ends the tracking.
    while (Get(h) && GetCapture() == h) {
        if (!ModalGetMessage(&msg, &cancelled))
            break;
        if (CallMsgFilter(&msg, MSGF_SCROLLBAR))
            continue;
        if (msg.message == WM_TIMER && msg.hwnd == h && msg.wParam == RepeatTimer) {
            POINT c;
            GetCursorPos(&c);
            POINT q = {c.x - org.x, c.y - org.y};
            // Worked out afresh each tick, because the handler may have moved the thumb. Paging
            // stops once the thumb reaches the pointer.
            Parts now = PartsOf(w, bar, *sb);
            bool still = code == SB_LINEUP ? In(now.up, q)
                         : code == SB_LINEDOWN ? In(now.down, q)
                         : code == SB_PAGEUP ? (In(now.track, q) && (vert ? q.y < now.thumb.top : q.x < now.thumb.left))
                         : (In(now.track, q) && (vert ? q.y >= now.thumb.bottom : q.x >= now.thumb.right));
            if (still)
                Notify(w, bar, code, 0);
            // Set again even when the pointer has left the part, so that sliding back onto it
            // resumes the repeats.
            SetTimer(h, RepeatTimer, 100, nullptr);
            continue;
        }
        if (msg.message == WM_MOUSEMOVE && thumb) {
            POINT c;
            GetCursorPos(&c);
            int pos = PosFromPoint(w, bar, *sb, POINT{c.x - org.x, c.y - org.y}, grab);
            // Reports only a changed position. Track never writes sb->pos: the drawn thumb moves
            // only if the handler calls SetScrollPos.
            if (pos != trackPos) {
                trackPos = pos;
                Notify(w, bar, SB_THUMBTRACK, pos);
            }
            continue;
        }
        if (msg.message == WM_LBUTTONUP)
            break;
        // Escape ends the tracking just as letting go does; a drag still reports its last
        // position.
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE)
            break;
        // Painting and other timers go on during the tracking; other messages that get this far
        // are dropped.
        if (msg.message == WM_PAINT || msg.message == WM_TIMER)
            DispatchMessage(&msg);
    }
    ModalLeave();
    if (!Get(h))
        return;
    KillTimer(h, RepeatTimer);
    // If another window has taken the capture meanwhile, it must keep it.
    if (GetCapture() == h)
        ReleaseCapture();
    if (thumb)
        Notify(w, bar, SB_THUMBPOSITION, trackPos);
    Notify(w, bar, SB_ENDSCROLL, 0);
}

LRESULT ScrollBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = Get(hwnd);
    if (!w)
        return 0;
    switch (msg) {
    case WM_CREATE:
        // The range starts empty, so there is no thumb and Track ignores presses until
        // SetScrollRange gives it one.
        w->vscroll = ScrollBar{0, 0, 0, ESB_ENABLE_BOTH, true};
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        if (dc)
            DrawBar(w, SB_CTL, dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    // DrawBar fills the whole client area, so erasing first would only flicker.
    case WM_ERASEBKGND:
        return 1;
    // With CS_DBLCLKS the second of two quick presses arrives as a double click; it must scroll
    // too, or fast clicking would lose steps.
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        if (w->style & WS_TABSTOP)
            SetFocus(hwnd);
        POINT p = MAKEPOINT(lParam);
        ClientToScreen(hwnd, &p);
        Track(w, SB_CTL, p);
        return 0;
    }
    // Each key press is a complete action with its own SB_ENDSCROLL. Both pairs of arrow keys work
    // whichever way the bar lies.
    case WM_KEYDOWN: {
        UINT code;
        bool vert = w->style & SBS_VERT;
        switch (wParam) {
        case VK_UP: code = SB_LINEUP; break;
        case VK_LEFT: code = SB_LINEUP; break;
        case VK_DOWN: code = SB_LINEDOWN; break;
        case VK_RIGHT: code = SB_LINEDOWN; break;
        case VK_PRIOR: code = SB_PAGEUP; break;
        case VK_NEXT: code = SB_PAGEDOWN; break;
        case VK_HOME: code = SB_TOP; break;
        case VK_END: code = SB_BOTTOM; break;
        default: return 0;
        }
        (void)vert;
        Notify(w, SB_CTL, code, 0);
        Notify(w, SB_CTL, SB_ENDSCROLL, 0);
        return 0;
    }
    case WM_GETDLGCODE:
        return 0x0001;   // it wants the arrow keys
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

// Gives null for a null window or any other bar code, SB_BOTH included, so callers may pass the
// result of Get unchecked.
ScrollBar* WindowScrollBar(Window* w, int bar) {
    if (!w)
        return nullptr;
    if (bar == SB_CTL)
        return &w->vscroll;   // a scroll bar control (or a superclass of one) keeps its state here
    if (bar == SB_VERT)
        return &w->vscroll;
    if (bar == SB_HORZ)
        return &w->hscroll;
    return nullptr;
}

void DrawWindowScrollBars(Window* w, HDC dc) {
    if (w->style & WS_VSCROLL)
        DrawBar(w, SB_VERT, dc);
    if (w->style & WS_HSCROLL)
        DrawBar(w, SB_HORZ, dc);
}

void TrackWindowScrollBar(Window* w, int bar, POINT screen) { Track(w, bar, screen); }

void RegisterScrollBarClass() {
    WNDCLASS wc = {};
    // The arrows, track and thumb all depend on the size, so a resize in either direction repaints
    // the whole control.
    wc.style = CS_DBLCLKS | CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = ScrollBarProc;
    wc.hCursor = HCURSOR(32512);
    wc.lpszClassName = "ScrollBar";
    RegisterSystemClass(&wc);
}

}  // namespace plat::wm

using namespace plat::wm;

// Any code other than SB_VERT or SB_HORZ changes both bars.
static void ShowBar(Window* w, int bar, bool show) {
    DWORD bits = bar == SB_VERT ? WS_VSCROLL : bar == SB_HORZ ? WS_HSCROLL : (WS_VSCROLL | WS_HSCROLL);
    DWORD style = show ? (w->style | bits) : (w->style & ~bits);
    if (style == w->style)
        return;
    w->style = style;
    // Size, place and order stay; SWP_FRAMECHANGED has the frame worked out again for the new
    // style.
    SetWindowPos(w->hwnd, 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

// Returns the former position, or 0 when there is no such bar. It sends no scroll message, so a
// scroll handler can call it.
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
    Window* w = Get(hwnd);
    ScrollBar* sb = WindowScrollBar(w, bar);
    if (!sb)
        return 0;
    int old = sb->pos;
    // Out-of-range positions are pulled in: 150 in a range of 0 to 100 is kept as 100.
    sb->pos = std::clamp(pos, sb->min, std::max(sb->min, sb->max));
    if (redraw && sb->pos != old)
        Redraw(w, bar);
    return old;
}

int GetScrollPos(HWND hwnd, int bar) {
    ScrollBar* sb = WindowScrollBar(Get(hwnd), bar);
    return sb ? sb->pos : 0;
}

void SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw) {
    Window* w = Get(hwnd);
    ScrollBar* sb = WindowScrollBar(w, bar);
    if (!sb)
        return;
    if (maxPos < minPos)
        std::swap(minPos, maxPos);
    // The lower end is kept and the upper one gives way: 0 to 40000 becomes 0 to 32767. The
    // difference is taken in 64 bits because it can exceed an int.
    if (int64_t(maxPos) - minPos > MaxRange)
        maxPos = minPos + MaxRange;
    sb->min = minPos;
    sb->max = maxPos;
    sb->pos = std::clamp(sb->pos, minPos, maxPos);
    if (bar != SB_CTL) {
        // An empty range takes a window's scroll bar away; a range brings it back.
        bool show = minPos != maxPos;
        DWORD bit = bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
        // When the bar appears or vanishes, ShowBar has the frame laid out again, and the redraw
        // flag is not consulted.
        if (bool(w->style & bit) != show) {
            ShowBar(w, bar, show);
            return;
        }
    }
    if (redraw)
        Redraw(w, bar);
}

void GetScrollRange(HWND hwnd, int bar, LPINT minPos, LPINT maxPos) {
    ScrollBar* sb = WindowScrollBar(Get(hwnd), bar);
    if (minPos) *minPos = sb ? sb->min : 0;
    if (maxPos) *maxPos = sb ? sb->max : 0;
}

void ShowScrollBar(HWND hwnd, int bar, BOOL show) {
    Window* w = Get(hwnd);
    if (!w)
        return;
    if (bar == SB_CTL) {
        ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE);
        return;
    }
    ShowBar(w, bar, show != 0);
}

BOOL EnableScrollBar(HWND hwnd, int bar, UINT arrows) {
    Window* w = Get(hwnd);
    if (!w)
        return FALSE;
    for (int b : {SB_VERT, SB_HORZ, SB_CTL}) {
        // SB_BOTH means the two frame bars and never the control's state.
        if (!(bar == b || (bar == SB_BOTH && b != SB_CTL)))
            continue;
        if (ScrollBar* sb = WindowScrollBar(w, b)) {
            // Kept as given: Track tests the bits for each side, and PartsOf drops the thumb when
            // both are disabled.
            sb->disabled = arrows;
            Redraw(w, b);
        }
    }
    return TRUE;
}
