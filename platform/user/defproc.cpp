// DefWindowProc: what a window does with a message it leaves alone.  Also
// the non-client parts: the frame, the caption with its boxes, hit testing,
// moving and sizing by mouse, and the system keys (Alt, F10, Alt+F4,
// Alt+letter) that lead to the menus.
#include "user/wm.h"

#include <algorithm>
#include <cstring>

#include "backend/backend.h"

namespace plat::wm {
HWND WindowAtForMouse(POINT point);
bool AltPressedAlone();
int CaretHideCount(HWND* owner, bool* drawn, RECT* rect);

namespace {

// Set while the last key message was Alt going down, so that its release opens the menu. Another
// key in between clears it, as do the release itself and a character typed with Alt. It is one
// flag for all windows, since the release may reach a different window than the press did.
bool menuSysKey = false;
bool f10Key = false;

RECT Offset(RECT r, int dx, int dy) { return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }
// Right and bottom edges lie outside, so neighbouring parts never both claim a point, and an empty
// or all-zero rectangle contains nothing. HitTest relies on that for frame parts a window does not
// have.
bool Inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

HWND RootOf(HWND hwnd) {
    Window* w = TopLevelOf(Get(hwnd));
    return w ? w->hwnd : 0;
}

// The window whose menus Alt and F10 open: the nearest ancestor that is
// not a child, or a child with a system menu (an MDI child) for Alt+'-'.
HWND MenuOwnerOf(HWND hwnd, bool childSysMenu) {
    // A child without a match passes the search to its parent. The result is 0 when the chain ends
    // before a window that is not a child, and callers test for that.
    Window* w = Get(hwnd);
    while (w && (w->style & WS_CHILD)) {
        if (childSysMenu && (w->style & WS_SYSMENU))
            return w->hwnd;
        w = Get(w->parent);
    }
    return w ? w->hwnd : 0;
}

void FillSys(HDC dc, RECT r, int color) { FillRect(dc, &r, SysColorBrush(color)); }

// The rectangle comes by value, so callers keep theirs. The brushes belong to SysColorBrush and
// must not be deleted here.
void DrawBox(HDC dc, RECT r, const char* glyph) {
    FillSys(dc, r, COLOR_BTNFACE);
    HBRUSH frame = SysColorBrush(COLOR_WINDOWFRAME);
    FrameRect(dc, &r, frame);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    DrawText(dc, glyph, -1, &r, 0x0001 | 0x0004 | 0x0020);   // centred, one line, vertically centred
}

// Moves or sizes a window by the mouse until the button comes up.
void TrackMoveSize(Window* w, LRESULT ht, POINT start) {
    // The handle is kept because messages handled in the loop may destroy the window. After this
    // point only the handle is used, and the loop condition looks it up again each time round.
    HWND h = w->hwnd;
    // Each mouse step starts again from this rectangle and the whole distance since the press.
    // Steps cut short by the minimum size therefore add up no error, and Escape can put the window
    // back exactly.
    RECT orig = w->window;
    SetCapture(h);
    ModalEnter();
    MSG msg;
    bool cancelled = false;
    // Capture is what keeps the drag alive: if another window takes it, or this one is destroyed,
    // tracking ends and the window stays where it last was.
    while (Get(h) && GetCapture() == h) {
        if (!ModalGetMessage(&msg, &cancelled))
            break;
        if (CallMsgFilter(&msg, ht == HTCAPTION ? MSGF_MOVE : MSGF_SIZE))
            continue;
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
            SetWindowPos(h, 0, orig.left, orig.top, orig.right - orig.left, orig.bottom - orig.top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            break;
        }
        // While dragging, paint and timer messages still go out so that windows keep drawing.
        // Other messages are dropped, apart from mouse moves and the button release, which go on
        // to place the window.
        if (msg.message != WM_MOUSEMOVE && msg.message != WM_LBUTTONUP) {
            if (msg.message == WM_PAINT || msg.message == WM_TIMER)
                DispatchMessage(&msg);
            continue;
        }
        POINT p;
        // The cursor is read in screen coordinates, so the start point must be in screen
        // coordinates too.
        GetCursorPos(&p);
        int dx = p.x - start.x, dy = p.y - start.y;
        RECT r = orig;
        switch (ht) {
        case HTCAPTION: r = Offset(r, dx, dy); break;
        case HTLEFT: r.left += dx; break;
        case HTRIGHT: r.right += dx; break;
        case HTTOP: r.top += dy; break;
        case HTBOTTOM: r.bottom += dy; break;
        case HTTOPLEFT: r.left += dx; r.top += dy; break;
        case HTTOPRIGHT: r.right += dx; r.top += dy; break;
        case HTBOTTOMLEFT: r.left += dx; r.bottom += dy; break;
        case HTBOTTOMRIGHT: r.right += dx; r.bottom += dy; break;
        }
        // A size below the minimum is made up on the edge being dragged, so the opposite edge
        // stays still. With a minimum of 100, dragging the left edge to 250 while the right is at
        // 300 gives left 200, right 300.
        int minW = GetSystemMetrics(SM_CXMINTRACK), minH = GetSystemMetrics(SM_CYMINTRACK);
        if (r.right - r.left < minW) {
            if (ht == HTLEFT || ht == HTTOPLEFT || ht == HTBOTTOMLEFT) r.left = r.right - minW;
            else r.right = r.left + minW;
        }
        if (r.bottom - r.top < minH) {
            if (ht == HTTOP || ht == HTTOPLEFT || ht == HTTOPRIGHT) r.top = r.bottom - minH;
            else r.bottom = r.top + minH;
        }
        SetWindowPos(h, 0, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
        // The release is tested only after the placement above, so the final cursor position
        // counts even if no move message came before it.
        if (msg.message == WM_LBUTTONUP)
            break;
    }
    ModalLeave();
    // Capture is released only if this window still holds it; otherwise it would be taken from
    // whoever has it now.
    if (GetCapture() == h)
        ReleaseCapture();
}

// Presses a caption box: the command goes when the button comes up inside it.
bool TrackBox(Window* w, RECT boxScreen) {
    HWND h = w->hwnd;
    SetCapture(h);
    ModalEnter();
    MSG msg;
    bool inside = true, cancelled = false;
    while (Get(h) && GetCapture() == h) {
        // When no further message can be had, the press counts as abandoned and no command
        // follows.
        if (!ModalGetMessage(&msg, &cancelled)) {
            inside = false;
            break;
        }
        if (msg.message == WM_LBUTTONUP) {
            POINT p;
            GetCursorPos(&p);
            // Only the place of the release decides. The user may leave the box and come back, or
            // cancel by letting go elsewhere. The box must be in screen coordinates to match the
            // cursor.
            inside = Inside(boxScreen, p);
            break;
        }
        if (msg.message == WM_PAINT || msg.message == WM_TIMER)
            DispatchMessage(&msg);
    }
    ModalLeave();
    if (GetCapture() == h)
        ReleaseCapture();
    return inside;
}

}  // namespace

// Hands out one shared brush per system colour, made on first use and replaced when that colour
// has changed. The cache owns the brushes: callers must not delete them, nor keep a handle,
// because a later call may delete it after a colour change.
HBRUSH SysColorBrush(int index) {
    static HBRUSH brushes[COLOR_ENDCOLORS + 1];
    static COLORREF colors[COLOR_ENDCOLORS + 1];
    // The index COLOR_ENDCOLORS itself is allowed, which is why both arrays have one extra place.
    if (index < 0 || index > COLOR_ENDCOLORS)
        return 0;
    COLORREF c = GetSysColor(index);
    if (!brushes[index] || colors[index] != c) {
        if (brushes[index])
            DeleteObject(brushes[index]);
        brushes[index] = CreateSolidBrush(c);
        colors[index] = c;
    }
    return brushes[index];
}

// A class brush may be a system colour number plus one.
static HBRUSH RealBrush(HBRUSH b) {
    // Small values are colour numbers, not handles: COLOR_WINDOW is 5, so a class stores 6 and
    // gets the brush for 5 here. The added one keeps colour 0 apart from a null brush, which
    // passes through unchanged.
    if (b && b <= COLOR_ENDCOLORS + 1)
        return SysColorBrush(b - 1);
    return b;
}

LRESULT HitTest(Window* w, POINT screen) {
    RECT wr = ScreenWindowRect(w);
    if (!Inside(wr, screen))
        return HTNOWHERE;
    // The whole of a minimised window counts as caption, so a press anywhere on the icon or its
    // title starts a move.
    if (w->style & WS_MINIMIZE)
        return HTCAPTION;
    // LayoutFrame measures from the window's own corner, so the screen point is shifted before it
    // is compared.
    POINT p = {screen.x - wr.left, screen.y - wr.top};
    Frame f = LayoutFrame(w);
    if (Inside(f.client, p))
        return HTCLIENT;
    // The boxes are tested before the caption because they sit at its ends; the other way round, a
    // click on a box would start a move.
    if (Inside(f.sysBox, p)) return HTSYSMENU;
    if (Inside(f.minBox, p)) return HTREDUCE;
    if (Inside(f.maxBox, p)) return HTZOOM;
    if (Inside(f.caption, p)) return HTCAPTION;
    if (Inside(f.menuBar, p)) return HTMENU;
    if (Inside(f.vscroll, p)) return HTVSCROLL;
    if (Inside(f.hscroll, p)) return HTHSCROLL;
    if (Inside(f.sizeBox, p)) return (w->style & WS_THICKFRAME) ? HTGROWBOX : HTNOWHERE;
    if (w->style & WS_THICKFRAME) {
        int width = wr.right - wr.left, height = wr.bottom - wr.top;
        // A corner reaches one caption height along each edge, further than the border is thick,
        // so it is easy to catch. With border 4, corner 20 and width 200, the point (10,2) is top
        // left, (100,2) is top, and (2,10) is top left again through the side test.
        int corner = GetSystemMetrics(SM_CYCAPTION);
        bool left = p.x < f.border, right = p.x >= width - f.border;
        bool top = p.y < f.border, bottom = p.y >= height - f.border;
        if (top || bottom) {
            if (p.x < corner) return top ? HTTOPLEFT : HTBOTTOMLEFT;
            if (p.x >= width - corner) return top ? HTTOPRIGHT : HTBOTTOMRIGHT;
            return top ? HTTOP : HTBOTTOM;
        }
        if (left || right) {
            if (p.y < corner) return left ? HTTOPLEFT : HTTOPRIGHT;
            if (p.y >= height - corner) return left ? HTBOTTOMLEFT : HTBOTTOMRIGHT;
            return left ? HTLEFT : HTRIGHT;
        }
    }
    return HTBORDER;
}

// The title of a minimised window in the lines under its icon: as much of
// its end as the lines hold (a document's name ends its path), led by "..."
// when the start is left out.  The active one's lines stand on the caption
// colour.
static void DrawIconTitle(Window* w, HDC dc, RECT area) {
    HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    // Two pixels of the width are set aside for the one-pixel margin on each side of the text
    // band. At least one line is always tried: a height of 34 with lines of 16 gives two, a height
    // of 10 still gives one.
    const int lineHeight = std::max<int>(1, tm.tmHeight), room = area.right - area.left - 2;
    const int lines = std::max(1, (int)(area.bottom - area.top - 2) / lineHeight);
    const std::string& text = w->text;
    std::vector<size_t> starts;   // where each character begins
    // Text is cut only at these positions, so a double-byte character stays whole. A lead byte
    // that ends the text has no partner and counts as one character.
    for (size_t i = 0; i < text.size(); i += IsDBCSLeadByte((BYTE)text[i]) && i + 1 < text.size() ? 2 : 1)
        starts.push_back(i);
    auto widthOf = [&](const std::string& piece) {
        SIZE size{};
        GetTextExtentPoint(dc, piece.c_str(), (int)piece.size(), &size);
        return (int)size.cx;
    };
    // Lines taken from the end, each the longest tail that fits.
    std::vector<std::string> shown;
    // Both begin and end count characters, not bytes. An end equal to the number of characters
    // stands for the end of the text, which has no entry in the list of starts.
    size_t end = starts.size();
    while (end > 0 && (int)shown.size() < lines) {
        size_t begin = end;
        while (begin > 0 && widthOf(text.substr(starts[begin - 1], (end == starts.size() ? text.size() : starts[end]) -
                                                                     starts[begin - 1])) <= room)
            --begin;
        if (begin == end) break;   // not one character fits
        size_t endByte = end == starts.size() ? text.size() : starts[end];
        std::string line = text.substr(starts[begin], endByte - starts[begin]);
        // Suppose all characters are equally wide, two lines of eight fit, and the title is
        // C:\DOCS\REPORT.TXT. The lower line takes PORT.TXT and the upper one \DOCS\RE. Since C:
        // is left over, the upper line loses characters from its front until the mark fits, giving
        // ...CS\RE.
        if ((int)shown.size() == lines - 1 && begin > 0) {
            // The first line shown: room for the mark that the start is left out.
            while (begin < end && widthOf("..." + line) > room) {
                ++begin;
                line = text.substr(starts[begin], endByte - starts[begin]);
            }
            line = "..." + line;
            begin = 0;
        }
        // Lines are found from the bottom up, so each new one goes in front.
        shown.insert(shown.begin(), line);
        end = begin;
    }
    bool active = w->active;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_WINDOWTEXT));
    int y = area.top + 1;
    for (const std::string& line : shown) {
        int lineWidth = widthOf(line);
        RECT band{(area.left + area.right - lineWidth) / 2 - 1, y, (area.left + area.right + lineWidth) / 2 + 1,
                  y + lineHeight};
        if (active) FillSys(dc, band, COLOR_ACTIVECAPTION);
        TextOut(dc, band.left + 1, y, line.c_str(), (int)line.size());
        y += lineHeight;
    }
    SelectObject(dc, old);
}

void DrawFrame(Window* w) {
    if (!IsVisibleChain(w))
        return;
    // This device context has its origin at the window's corner, the same origin LayoutFrame uses,
    // so its rectangles need no shifting. Both ways out below must release it.
    HDC dc = GetWindowDC(w->hwnd);
    if (!dc)
        return;
    int width = w->window.right - w->window.left, height = w->window.bottom - w->window.top;
    if (w->style & WS_MINIMIZE) {
        // The icon, then the title under it.
        RECT icon = IconicFrame(w);
        RECT r = {0, 0, width, height};
        FillSys(dc, r, COLOR_APPWORKSPACE);
        if (w->cls->icon)
            DrawIcon(dc, icon.left, icon.top, w->cls->icon);
        DrawIconTitle(w, dc, RECT{0, icon.bottom, width, height});
        ReleaseDC(w->hwnd, dc);
        return;
    }
    Frame f = LayoutFrame(w);
    bool active = w->active;
    if (f.border > 0) {
        RECT outer = {0, 0, width, height};
        HBRUSH edge = SysColorBrush(active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER);
        // The frame band, then the thin lines around it.
        RECT r = {0, 0, width, f.border};
        FillRect(dc, &r, edge);
        r = RECT{0, height - f.border, width, height};
        FillRect(dc, &r, edge);
        r = RECT{0, 0, f.border, height};
        FillRect(dc, &r, edge);
        r = RECT{width - f.border, 0, width, height};
        FillRect(dc, &r, edge);
        FrameRect(dc, &outer, SysColorBrush(COLOR_WINDOWFRAME));
        // The inner line runs along the inner edge of the band: with border 4 and width 100 its
        // rectangle goes from 3 to 97. A border of one pixel is already covered by the outer line.
        if (f.border > 1) {
            RECT inner = {f.border - 1, f.border - 1, width - f.border + 1, height - f.border + 1};
            FrameRect(dc, &inner, SysColorBrush(COLOR_WINDOWFRAME));
        }
    }
    if (f.caption.bottom > f.caption.top) {
        FillSys(dc, f.caption, active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
        RECT line = {f.caption.left, f.caption.bottom - 1, f.caption.right, f.caption.bottom};
        FillSys(dc, line, COLOR_WINDOWFRAME);
        // The title is centred in what the boxes leave free, not in the whole caption. A box whose
        // right edge is 0 is absent, so a window with only a maximise box ends its title there.
        RECT text = f.caption;
        if (f.sysBox.right) text.left = f.sysBox.right;
        if (f.minBox.right) text.right = f.minBox.left;
        else if (f.maxBox.right) text.right = f.maxBox.left;
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
        HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
        DrawText(dc, w->text.c_str(), -1, &text, 0x0001 | 0x0004 | 0x0020 | 0x0800);
        SelectObject(dc, old);
        if (f.sysBox.right) {
            RECT b = f.sysBox;
            // Each box is drawn one row shorter to keep clear of the dark line along the bottom of
            // the caption.
            b.bottom -= 1;
            DrawBox(dc, b, "-");
        }
        if (f.minBox.right) {
            RECT b = f.minBox;
            b.bottom -= 1;
            DrawBox(dc, b, "v");
        }
        if (f.maxBox.right) {
            RECT b = f.maxBox;
            b.bottom -= 1;
            DrawBox(dc, b, (w->style & WS_MAXIMIZE) ? "=" : "^");
        }
    }
    if (f.menuBar.bottom > f.menuBar.top)
        DrawMenuBarOf(w, dc, f.menuBar);
    DrawWindowScrollBars(w, dc);
    if (f.sizeBox.right > f.sizeBox.left)
        FillSys(dc, f.sizeBox, COLOR_BTNFACE);
    ReleaseDC(w->hwnd, dc);
}

}  // namespace plat::wm

using namespace plat::wm;

static LRESULT SysCommand(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    Window* w = Get(hwnd);
    if (!w)
        return 0;
    // The low four bits may carry a hit code: NcButtonDown sends SC_MOUSEMENU with the code mixed
    // in, so 0xF090 with HTSYSMENU (3) arrives as 0xF093. Without the mask that case would not
    // match.
    switch (wParam & 0xFFF0) {
    case SC_CLOSE:
        if (!(w->cls->style & CS_NOCLOSE))
            SendMessage(hwnd, WM_CLOSE, 0, 0);
        break;
    case SC_MINIMIZE:
        ShowWindow(hwnd, SW_MINIMIZE);
        break;
    case SC_MAXIMIZE:
        ShowWindow(hwnd, SW_SHOWMAXIMIZED);
        break;
    case SC_RESTORE:
        ShowWindow(hwnd, SW_RESTORE);
        break;
    case SC_KEYMENU:
        // The second argument is the character typed with Alt, or 0 when Alt or F10 was pressed
        // alone.
        MenuBarKey(w, UINT(lParam));
        break;
    case SC_MOUSEMENU:
        MenuBarMouse(w, MAKEPOINT(lParam));
        break;
    case SC_NEXTWINDOW:
    case SC_PREVWINDOW: {
        auto& tops = DesktopWindow()->children;
        // Only visible, enabled windows without an owner take part. With A, B and C in the list,
        // SC_NEXTWINDOW activates C, the last, and SC_PREVWINDOW activates B, the second. A single
        // candidate leaves everything as it is.
        std::vector<HWND> cand;
        for (HWND h : tops)
            if (Window* o = Get(h); o && (o->style & WS_VISIBLE) && !(o->style & WS_DISABLED) && !o->owner)
                cand.push_back(h);
        if (cand.size() > 1) {
            HWND target = (wParam & 0xFFF0) == SC_NEXTWINDOW ? cand.back() : cand[1];
            SetActiveWindow(target);
        }
        break;
    }
    case SC_MOVE:
    case SC_SIZE:
    case SC_TASKLIST:
    case SC_ARRANGE:
    case SC_SCREENSAVE:
    case SC_HOTKEY:
    case SC_VSCROLL:
    case SC_HSCROLL:
        // Keyboard moving and sizing and the task list belong to the
        // desktop here; nothing happens.
        break;
    }
    return 0;
}

static LRESULT NcButtonDown(HWND hwnd, WPARAM ht, LPARAM lParam) {
    Window* w = Get(hwnd);
    if (!w)
        return 0;
    POINT pt = MAKEPOINT(lParam);
    switch (ht) {
    case HTCAPTION:
        // A maximised window can be neither moved by its caption nor sized by its edges; the same
        // test guards the edge cases below.
        if (!(w->style & WS_MAXIMIZE))
            TrackMoveSize(w, HTCAPTION, pt);
        break;
    case HTSYSMENU:
    case HTMENU:
        SendMessage(hwnd, WM_SYSCOMMAND, SC_MOUSEMENU | ht, lParam);
        break;
    case HTREDUCE:
    case HTZOOM: {
        Frame f = LayoutFrame(w);
        RECT wr = ScreenWindowRect(w);
        // The layout is relative to the window, but TrackBox compares with the cursor on the
        // screen, so the box is shifted first.
        RECT box = Offset(ht == HTREDUCE ? f.minBox : f.maxBox, wr.left, wr.top);
        if (TrackBox(w, box))
            SendMessage(hwnd, WM_SYSCOMMAND,
                        ht == HTREDUCE ? SC_MINIMIZE : ((w->style & WS_MAXIMIZE) ? SC_RESTORE : SC_MAXIMIZE),
                        lParam);
        break;
    }
    case HTVSCROLL:
    case HTHSCROLL:
        TrackWindowScrollBar(w, ht == HTVSCROLL ? SB_VERT : SB_HORZ, pt);
        break;
    case HTLEFT: case HTRIGHT: case HTTOP: case HTBOTTOM:
    case HTTOPLEFT: case HTTOPRIGHT: case HTBOTTOMLEFT: case HTBOTTOMRIGHT:
        if (!(w->style & WS_MAXIMIZE))
            TrackMoveSize(w, LRESULT(ht), pt);
        break;
    }
    return 0;
}

static int CopyText(const std::string& text, WPARAM size, LPARAM buffer) {
    char* out = reinterpret_cast<char*>(buffer);
    if (!out || size == 0)
        return 0;
    // The size counts the closing zero, so one byte less is left for text. With size 5 and a text
    // of ABC plus one double-byte character, four bytes are free. The last character would need
    // bytes four and five, so only ABC is copied and 3 is returned.
    size_t n = std::min(text.size(), size_t(size) - 1);
    // A double-byte character is never cut in half.
    size_t cut = 0;
    while (cut < n) {
        size_t step = IsDBCSLeadByte(BYTE(text[cut])) ? 2 : 1;
        if (cut + step > n)
            break;
        cut += step;
    }
    std::memcpy(out, text.data(), cut);
    out[cut] = 0;
    return int(cut);
}

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = Get(hwnd);
    if (!w)
        return 0;
    switch (msg) {
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
        // The name may be a resource number in place of a pointer, and reading that as a string
        // would fail.
        if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName))
            w->text = cs->lpszName;
        if (w->style & (WS_VSCROLL | WS_HSCROLL)) {
            w->vscroll = ScrollBar{};
            w->hscroll = ScrollBar{};
        }
        return TRUE;
    }
    case WM_NCCALCSIZE: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!r)
            return 0;
        // The rectangle comes in as the proposed window and goes out as its client area, in the
        // same coordinates. Hence the window's corner is saved and added back to the layout.
        Frame f = LayoutFrame(w);
        RECT win = *r;
        *r = Offset(f.client, win.left, win.top);
        return 0;
    }
    case WM_NCHITTEST:
        return HitTest(w, MAKEPOINT(lParam));
    case WM_NCPAINT:
        DrawFrame(w);
        return 0;
    case WM_NCACTIVATE:
        // The state is stored before drawing because DrawFrame picks its colours from it. It is
        // stored for hidden windows too, so they come up right when next drawn.
        w->active = wParam != 0;
        if (IsVisibleChain(w))
            DrawFrame(w);
        return TRUE;
    case WM_NCLBUTTONDOWN:
        return NcButtonDown(hwnd, wParam, lParam);
    case WM_NCLBUTTONDBLCLK:
        // HitTest reports a minimised window as caption, so a double click on an icon also arrives
        // here and restores it, provided the window has a maximise box.
        if (wParam == HTCAPTION && (w->style & WS_MAXIMIZEBOX))
            SendMessage(hwnd, WM_SYSCOMMAND, (w->style & (WS_MAXIMIZE | WS_MINIMIZE)) ? SC_RESTORE : SC_MAXIMIZE, lParam);
        else if (wParam == HTSYSMENU)
            SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, lParam);
        else if (wParam == HTVSCROLL || wParam == HTHSCROLL)
            NcButtonDown(hwnd, wParam, lParam);
        return 0;
    case WM_NCDESTROY:
        w->text.clear();
        return 0;
    case WM_PAINT: {
        // Nothing is drawn, but the pair must run: BeginPaint marks the area as valid, and without
        // it WM_PAINT would keep coming back.
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
    case WM_ICONERASEBKGND: {
        HBRUSH b = RealBrush(w->cls->background);
        // Zero tells the caller that the background has not been erased; 1 below says that it has.
        if (!b)
            return 0;
        RECT r;
        // A result of 0 is an error and 1 an empty region. In either case the clip box is of no
        // use, and the whole client area is filled.
        if (GetClipBox(HDC(wParam), &r) <= 1 || IsRectEmpty(&r))
            GetClientRect(hwnd, &r);
        FillRect(HDC(wParam), &r, b);
        return 1;
    }
    case WM_SETREDRAW:
        w->redrawOff = !wParam;
        return 0;
    case WM_SETTEXT:
        w->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        if (IsTopLevel(w))
            plat::CurrentBackend()->setTitle(hwnd, w->text.c_str());
        // WS_CAPTION consists of two bits, one of which is WS_BORDER, so the whole mask is
        // compared. A window with only a thin border has no title to redraw.
        if ((w->style & WS_CAPTION) == WS_CAPTION)
            DrawFrame(w);
        return TRUE;
    case WM_GETTEXT:
        return CopyText(w->text, wParam, lParam);
    case WM_GETTEXTLENGTH:
        return LRESULT(w->text.size());
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_QUERYENDSESSION:
    case WM_QUERYOPEN:
        return TRUE;
    case WM_WINDOWPOSCHANGED: {
        auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
        if (!wp)
            return 0;
        // WM_MOVE and WM_SIZE are produced here, so a window that handles this message without
        // passing it on does not get them from this code.
        if (!(wp->flags & 0x1000))   // the client moved
            SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(w->client.left, w->client.top));
        // The handler of WM_MOVE may have destroyed the window, so it is looked up again before
        // its size is read.
        if (!(wp->flags & 0x0800) && Get(hwnd)) {   // the client changed size
            WPARAM code = (w->style & WS_MINIMIZE) ? SIZE_MINIMIZED
                          : (w->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED;
            SendMessage(hwnd, WM_SIZE, code,
                        MAKELPARAM(w->client.right - w->client.left, w->client.bottom - w->client.top));
        }
        return 0;
    }
    case WM_ACTIVATE:
        // Only the low word holds the activation state. A minimised window is activated without
        // being given the focus.
        if (LOWORD(wParam) != WA_INACTIVE && !IsIconic(hwnd))
            SetFocus(hwnd);
        return 0;
    case WM_MOUSEACTIVATE:
        // The parent is asked first, and through it the ancestors above while they are children
        // too. Any answer but 0 is final.
        if (w->style & WS_CHILD) {
            LRESULT r = SendMessage(w->parent, WM_MOUSEACTIVATE, wParam, lParam);
            if (r)
                return r;
        }
        return MA_ACTIVATE;
    case WM_SETCURSOR: {
        if (w->style & WS_CHILD) {
            // A parent that returns TRUE has settled the cursor. On FALSE the child goes on and
            // may replace whatever the parent set on the way.
            if (SendMessage(w->parent, WM_SETCURSOR, wParam, lParam))
                return TRUE;
        }
        // Hit codes can be negative: HTERROR is -2 and arrives as 0xFFFE, so the word has to be
        // read as signed for the comparison to hold.
        int ht = int16_t(LOWORD(lParam));
        if (ht == HTERROR) {
            UINT mouse = HIWORD(lParam);
            if (mouse == WM_LBUTTONDOWN || mouse == WM_RBUTTONDOWN || mouse == WM_MBUTTONDOWN)
                MessageBeep(0);
            return FALSE;
        }
        if (ht == HTCLIENT) {
            // A class without a cursor leaves the current one alone, so a program can set its own.
            if (w->cls->cursor)
                SetCursor(w->cls->cursor);
            return FALSE;
        }
        switch (ht) {
        case HTLEFT: case HTRIGHT: SetCursor(LoadCursor(0, IDC_SIZEWE)); break;
        case HTTOP: case HTBOTTOM: SetCursor(LoadCursor(0, IDC_SIZENS)); break;
        case HTTOPLEFT: case HTBOTTOMRIGHT: SetCursor(LoadCursor(0, IDC_SIZENWSE)); break;
        case HTTOPRIGHT: case HTBOTTOMLEFT: SetCursor(LoadCursor(0, IDC_SIZENESW)); break;
        default: SetCursor(LoadCursor(0, IDC_ARROW)); break;
        }
        return FALSE;
    }
    case WM_SYSCOMMAND:
        return SysCommand(hwnd, wParam, lParam);
    case WM_SYSKEYDOWN:
        if (HIWORD(lParam) & 0x2000) {   // Alt is down
            // A second key pressed with Alt clears the flag, so releasing Alt after Alt+F4 opens
            // no menu.
            menuSysKey = wParam == VK_MENU;
            if (wParam == VK_F4) {
                // The focus may be in a child, but Alt+F4 closes the top-level window around it.
                // The command is posted, not sent, so this key message is finished before the
                // window goes away.
                HWND top = RootOf(hwnd);
                if (Window* t = Get(top); t && !(t->cls->style & CS_NOCLOSE))
                    PostMessage(top, WM_SYSCOMMAND, SC_CLOSE, 0);
            }
        } else if (wParam == VK_F10) {
            f10Key = true;
        }
        return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        // Alt alone enters the menu, not Alt that went with a key the
        // program took before it reached a window.
        if ((wParam == VK_MENU && menuSysKey && AltPressedAlone()) || (wParam == VK_F10 && f10Key)) {
            // The press only set a flag; the menu is entered on release, when it is known that no
            // other key came between.
            HWND owner = MenuOwnerOf(hwnd, false);
            if (owner)
                SendMessage(owner, WM_SYSCOMMAND, SC_KEYMENU, 0);
        }
        // Any key release clears both flags, whether or not a menu was opened, so an old press
        // cannot take effect later.
        menuSysKey = f10Key = false;
        return 0;
    case WM_KEYDOWN:
        menuSysKey = false;
        return 0;
    case WM_SYSCHAR:
        menuSysKey = false;
        if (wParam == '\r' && IsIconic(hwnd)) {
            PostMessage(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
            return 0;
        }
        if ((HIWORD(lParam) & 0x2000) && wParam) {
            // Alt+Tab and Alt+Escape are not menu letters and are dropped without a beep.
            if (wParam == '\t' || wParam == 0x1B)
                return 0;
            // Alt+Space climbs from child to parent until it reaches a window that is not a child,
            // and that window's own handling then opens its menu.
            if (wParam == ' ' && (w->style & WS_CHILD)) {
                SendMessage(w->parent, msg, wParam, lParam);
                return 0;
            }
            // Only the minus sign may stop at a child with a system menu. Other letters go on to
            // the window that holds the menu bar.
            HWND owner = MenuOwnerOf(hwnd, wParam == '-');
            if (wParam == ' ')
                owner = hwnd;
            if (owner)
                SendMessage(owner, WM_SYSCOMMAND, SC_KEYMENU, LPARAM(wParam));
        } else if (wParam != 0x1B) {
            MessageBeep(0);
        }
        return 0;
    case WM_CTLCOLOR: {
        HDC dc = HDC(wParam);
        int type = HIWORD(lParam);
        if (type == 5) {   // scroll bar
            SetBkColor(dc, GetSysColor(COLOR_WINDOW));
            SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
            // The caller gets a brush from the shared cache and must not delete it.
            return LRESULT(SysColorBrush(COLOR_SCROLLBAR));
        }
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        // The text background set above matches this brush, so the cells behind the letters do not
        // stand out from the rest of the control.
        return LRESULT(SysColorBrush(COLOR_WINDOW));
    }
    case WM_CANCELMODE:
        if (GetCapture() == hwnd)
            ReleaseCapture();
        return 0;
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
        // In a list box, -1 means that the program made no choice and the control should do its
        // usual action for the key.
        return -1;
    case WM_QUERYDRAGICON:
        return LRESULT(w->cls->icon);
    case WM_SHOWWINDOW:
        return 0;
    case WM_PARENTNOTIFY:
    case WM_IME_REPORT:
    case WM_GETDLGCODE:
        return 0;
    }
    return 0;
}
