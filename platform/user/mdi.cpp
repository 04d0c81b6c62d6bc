// The multiple-document interface: the "MDIClient" class that holds the
// document windows of a frame, DefFrameProc, DefMDIChildProc and
// TranslateMDISysAccel.
//
// The client keeps its children in the order they were made; their ids run
// from the first child id without gaps and name their entries in the window
// menu.  While the active child is maximised, its system menu stands first on
// the frame's menu bar and its restore box last, and the frame's caption
// names the child.
#include "user/menu.h"

#include <algorithm>
#include <cmath>
#include <strings.h>

namespace plat::wm {
namespace {

// The digits 1 to 9 serve as the mnemonics of the window list, so a tenth child gets no entry.
constexpr UINT MaxListed = 9;

// The state of one client window. ClientProc makes it in WM_NCCREATE, hangs it on the window's mdi
// field and deletes it in WM_NCDESTROY. A pointer to it must therefore not be trusted to outlive a
// call that sends messages; look it up again with ClientOf.
struct MdiClient {
    HMENU windowMenu = 0;
    UINT idFirstChild = 0;
    std::vector<HWND> children;   // creation order
    HWND active = 0;
    // This can be 0 while the active child is zoomed: AddBarButtons records nothing when the frame
    // has no menu. IsZoomed tells the window's state, this field tells who owns the buttons.
    HWND maximized = 0;           // the child whose buttons are on the frame's menu bar
    // Remembered because the buttons must come off the menu they were put on, whichever menu the
    // frame has by then.
    HMENU barMenu = 0;            // the frame menu that holds them
    // The frame's own title without the child's name; UpdateFrameText builds the caption from it
    // afresh each time.
    std::string frameTitle;
    // The next slot for a child that leaves its position to the system.
    int cascade = 0;
    bool vertical = false;        // the client may show scroll bars
    bool horizontal = false;
    // Set while CalcScroll runs. Showing or hiding a bar can resize the client, and its WM_SIZE
    // calls CalcScroll again.
    bool calculating = false;
};

// Null means "not an MDI client", and callers use it as that test. It is also null once
// WM_NCDESTROY has cleared the mdi field, so a second lookup shows whether the client survived a
// call.
MdiClient* ClientOf(HWND client) {
    Window* w = Get(client);
    if (!w || strcasecmp(w->cls->name.c_str(), "MDIClient") != 0)
        return nullptr;
    return static_cast<MdiClient*>(w->mdi);
}

// Scroll bars show only while some child lies outside the client area.
void CalcScroll(HWND client) {
    MdiClient* c = ClientOf(client);
    Window* w = Get(client);
    if (!c || !w || c->calculating || (!c->vertical && !c->horizontal))
        return;
    c->calculating = true;
    // The extent starts as the client area and grows by each visible child. The range is the
    // overhang on either side, with the present position as 0: in a view 300 high, a child from 0
    // to 400 gives 0 to 100. After scrolling down by 16 it lies at -16 to 384, and the next
    // calculation gives -16 to 84.
    RECT ext = {0, 0, 0, 0};
    GetClientRect(client, &ext);
    RECT view = ext;
    // A maximised child has its borders outside the client area on purpose, so children are not
    // measured then and the range falls to 0 to 0.
    if (!Get(c->maximized))
        for (HWND h : w->children)
            if (Window* cw = Get(h); cw && (cw->style & WS_VISIBLE))
                UnionRect(&ext, &ext, &cw->window);
    if (c->vertical) {
        int lo = std::min(0, int(ext.top)), hi = std::max(0, int(ext.bottom - view.bottom));
        SetScrollRange(client, SB_VERT, lo, hi, FALSE);
        SetScrollPos(client, SB_VERT, 0, TRUE);
    }
    if (c->horizontal) {
        int lo = std::min(0, int(ext.left)), hi = std::max(0, int(ext.right - view.right));
        SetScrollRange(client, SB_HORZ, lo, hi, FALSE);
        SetScrollPos(client, SB_HORZ, 0, TRUE);
    }
    // The scroll calls can send messages, so the state is looked up again before the flag is
    // cleared.
    if ((c = ClientOf(client)))
        c->calculating = false;
}

// Moves the children by the change in position. The range is left alone while the user scrolls;
// SB_ENDSCROLL makes CalcScroll measure again and set the position back to 0.
void Scroll(HWND client, int bar, UINT code, int thumb) {
    int pos = GetScrollPos(client, bar), lo, hi;
    GetScrollRange(client, bar, &lo, &hi);
    RECT r;
    GetClientRect(client, &r);
    int page = bar == SB_VERT ? r.bottom : r.right;
    int next = pos;
    switch (code) {
    case SB_LINEUP: next -= 16; break;
    case SB_LINEDOWN: next += 16; break;
    case SB_PAGEUP: next -= page; break;
    case SB_PAGEDOWN: next += page; break;
    case SB_TOP: next = lo; break;
    case SB_BOTTOM: next = hi; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: next = thumb; break;
    case SB_ENDSCROLL: CalcScroll(client); return;
    }
    // CalcScroll keeps lo at or below 0 and hi at or above 0, so the bounds are in order as clamp
    // requires.
    next = std::clamp(next, lo, hi);
    if (next == pos)
        return;
    // The contents move against the position: going from 0 to 16 shifts the children by -16.
    SetScrollPos(client, bar, next, TRUE);
    if (bar == SB_VERT)
        ScrollWindow(client, 0, pos - next, nullptr, nullptr);
    else
        ScrollWindow(client, pos - next, 0, nullptr, nullptr);
}

HWND ClientOfChild(HWND child) {
    Window* w = Get(child);
    if (!w || !(w->style & WS_CHILD))
        return 0;
    return ClientOf(w->parent) ? w->parent : 0;
}

HWND FrameOf(HWND client) {
    Window* w = Get(client);
    return w ? w->parent : 0;
}

// Call this after maximized or the child's text changes. With the frame title "Editor" and a
// maximised child "a.txt" the caption becomes "Editor - [a.txt]"; a child without text adds
// nothing.
void UpdateFrameText(HWND client) {
    MdiClient* c = ClientOf(client);
    HWND frame = FrameOf(client);
    Window* f = Get(frame);
    if (!c || !f)
        return;
    std::string text = c->frameTitle;
    if (Window* m = Get(c->maximized); m && !m->text.empty())
        text += " - [" + m->text + "]";
    // The composed caption is the frame's text, as programs read it back.
    DefWindowProc(frame, WM_SETTEXT, 0, LPARAM(text.c_str()));
}

// Rebuilds the list from nothing, so it may be called at any time. It reads ids and texts from the
// windows, which means Renumber has to run first when children come or go.
void UpdateWindowMenu(HWND client) {
    MdiClient* c = ClientOf(client);
    if (!c || !MenuOf(c->windowMenu))
        return;
    Menu* m = MenuOf(c->windowMenu);
    // Take away the old list and its separator.
    auto& items = m->items;
    // The old entries are known only by their ids, so a program's own entries in this menu must
    // stay outside the nine ids from idFirstChild. Popups and the program's own separators are
    // kept.
    items.erase(std::remove_if(items.begin(), items.end(),
                               [c](const MenuItem& it) {
                                   if (it.flags & MF_SEPARATOR)
                                       return it.id == 0xFFFE;
                                   return !(it.flags & MF_POPUP) && it.id >= c->idFirstChild &&
                                          it.id < c->idFirstChild + MaxListed;
                               }),
                items.end());
    std::vector<HWND> shown;
    for (HWND h : c->children)
        if (Window* w = Get(h); w && (w->style & WS_VISIBLE))
            shown.push_back(h);
    if (shown.empty())
        return;
    MenuItem sep;
    sep.flags = MF_SEPARATOR;
    sep.id = 0xFFFE;   // marks the separator as the list's own
    m->items.push_back(sep);
    // The digit counts visible children while the id follows the place among all children. With
    // first id 100 and the second of three children hidden, the list reads 1 with id 100 and 2
    // with id 102.
    for (size_t i = 0; i < shown.size() && i < MaxListed; ++i) {
        Window* w = Get(shown[i]);
        MenuItem it;
        it.id = UINT(w->id);
        it.text = "&" + std::to_string(i + 1) + " " + w->text;
        if (shown[i] == c->active)
            it.flags |= MF_CHECKED;
        m->items.push_back(it);
    }
}

// Keeps each id equal to the first id plus the index in children, which lets DefFrameProc turn a
// command straight into an index. When 101 leaves 100, 101, 102, the last child becomes 101, so
// the window menu has to be rebuilt afterwards.
void Renumber(MdiClient* c) {
    for (size_t i = 0; i < c->children.size(); ++i)
        if (Window* w = Get(c->children[i]))
            w->id = c->idFirstChild + UINT(i);
}

// The maximised child's system menu and restore box on the frame's menu bar.
void AddBarButtons(HWND client, HWND child) {
    MdiClient* c = ClientOf(client);
    HMENU bar = GetMenu(FrameOf(client));
    // A second call for the same child must not add a second pair. Another child's buttons have to
    // be removed by the caller first, since its record would be overwritten here.
    if (!c || !bar || c->maximized == child)
        return;
    HMENU sys = GetSystemMenu(child, FALSE);
    // Inserting at the front moves the program's own menus one position up while a child is
    // maximised.
    InsertMenu(bar, 0, MF_BYPOSITION | MF_POPUP | MF_BITMAP, sys, nullptr);
    AppendMenu(bar, MF_HELP | MF_BITMAP, SC_RESTORE, nullptr);
    c->maximized = child;
    c->barMenu = bar;
    DrawMenuBar(FrameOf(client));
}

// Looks for the buttons by their contents, since the program may have changed the bar in the
// meantime. The caption is not touched; callers that need it follow with UpdateFrameText.
void RemoveBarButtons(HWND client) {
    MdiClient* c = ClientOf(client);
    if (!c || !c->maximized)
        return;
    Menu* bar = MenuOf(c->barMenu);
    if (bar) {
        Window* mw = Get(c->maximized);
        // The child may be gone already. Then sys is 0, and the entry is found as a popup whose
        // menu no longer exists or is marked as a system menu.
        HMENU sys = mw ? mw->sysMenu : 0;
        for (size_t i = 0; i < bar->items.size(); ++i)
            if ((bar->items[i].flags & MF_POPUP) && (bar->items[i].popup == sys || !MenuOf(bar->items[i].popup) ||
                                                   MenuOf(bar->items[i].popup)->system)) {
                bar->items.erase(bar->items.begin() + long(i));
                break;
            }
        // Searched from the end, where AddBarButtons appended it.
        for (size_t i = bar->items.size(); i-- > 0;)
            if ((bar->items[i].flags & MF_HELP) && (bar->items[i].flags & MF_BITMAP) && bar->items[i].id == SC_RESTORE) {
                bar->items.erase(bar->items.begin() + long(i));
                break;
            }
    }
    c->maximized = 0;
    c->barMenu = 0;
    if (GetMenu(FrameOf(client)))
        DrawMenuBar(FrameOf(client));
}

// Makes child the active one, or leaves none active when child is 0 or no longer a window. The old
// child is told first, then the new one, and both receive the two handles packed in lParam.
void Activate(HWND client, HWND child) {
    MdiClient* c = ClientOf(client);
    if (!c)
        return;
    HWND old = c->active;
    // This also ends recursion: SetFocus below reaches DefMDIChildProc, which may call back here
    // for a child that is active by then. Only the focus is put right, and only if it is not
    // already inside the child.
    if (child == old) {
        if (child && GetActiveWindow() == FrameOf(client) && GetFocus() != child && !IsChild(child, GetFocus()))
            SetFocus(child);
        return;
    }
    // Must be read before the messages below, whose handlers can change or destroy the old child.
    bool wasMax = old && IsZoomed(old);
    if (Get(old)) {
        SendMessage(old, WM_NCACTIVATE, FALSE, 0);
        SendMessage(old, WM_MDIACTIVATE, FALSE, MAKELPARAM(child, old));
    }
    // Recorded before the child is shown, raised or focused, because those calls send messages
    // that look at active.
    c->active = child;
    if (!Get(child)) {
        c->active = 0;
        UpdateWindowMenu(client);
        // The focus must not stay in a child that is no longer active, so the client takes it.
        if (GetFocus() && IsChild(client, GetFocus()))
            SetFocus(client);
        return;
    }
    // A maximised child hands its state to the one that takes over.
    if (wasMax && Get(old) && !IsZoomed(child)) {
        // The new child is maximised before the old one is restored. Its WM_SIZE moves the bar
        // buttons over, so the old child's WM_SIZE finds another owner in maximized and leaves the
        // bar alone.
        ShowWindow(child, SW_SHOWMAXIMIZED);
        if (Get(old))
            ShowWindow(old, SW_SHOWNOACTIVATE);
    }
    SetWindowPos(child, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // The caption is drawn as active only if the frame is the active window; otherwise
    // DefFrameProc passes WM_NCACTIVATE on when the frame becomes active.
    SendMessage(child, WM_NCACTIVATE, GetActiveWindow() == FrameOf(client), 0);
    SendMessage(child, WM_MDIACTIVATE, TRUE, MAKELPARAM(child, old));
    UpdateWindowMenu(client);
    // Without the test for the frame, a program working in the background would pull the focus
    // away from another window.
    if (Get(child) && GetActiveWindow() == FrameOf(client))
        SetFocus(child);
}

// Works on the z-order, topmost first, and skips hidden and disabled children. It returns 0 when
// fewer than two remain, and the topmost one when from is not among them.
HWND NextChild(HWND client, MdiClient* c, HWND from, bool previous) {
    std::vector<HWND> order;
    Window* p = Get(client);
    if (!p)
        return 0;
    for (HWND h : p->children)
        if (Window* w = Get(h); w && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED) &&
                                std::find(c->children.begin(), c->children.end(), h) != c->children.end())
            order.push_back(h);
    if (order.size() < 2)
        return 0;
    auto it = std::find(order.begin(), order.end(), from);
    if (it == order.end())
        return order.front();
    // The bottom child is the one last left by WM_MDINEXT. From A, B, C a step forward activates B
    // and sends A to the bottom, giving B, C, A; a step back takes A from the end and raises it
    // again.
    if (previous)
        return order.back();
    return (it + 1 == order.end()) ? order.front() : *(it + 1);
}

void Tile(HWND client, UINT how) {
    MdiClient* c = ClientOf(client);
    if (!c)
        return;
    // The child's WM_SIZE then takes the buttons off the frame's bar through DefMDIChildProc.
    if (c->maximized)
        ShowWindow(c->maximized, SW_SHOWNORMAL);
    std::vector<HWND> list;
    bool icons = false;
    for (HWND h : c->children) {
        Window* w = Get(h);
        if (!w || !(w->style & WS_VISIBLE))
            continue;
        if (w->style & WS_MINIMIZE) {
            icons = true;
            continue;
        }
        if ((how & MDITILE_SKIPDISABLED) && (w->style & WS_DISABLED))
            continue;
        list.push_back(h);
    }
    // Zero windows would give zero rows or columns and a division by zero below.
    if (list.empty())
        return;
    RECT r;
    GetClientRect(client, &r);
    // Leaves a strip at the bottom free for the minimised children.
    if (icons)
        r.bottom -= GetSystemMetrics(SM_CYICONSPACING);
    // The grid is near square, with the larger count in rows for MDITILE_HORIZONTAL and in columns
    // otherwise. Five windows side by side give 3 columns of up to 2 rows, filled 2, 2, 1; the
    // horizontal way gives 2 columns filled 3, 2. Up to three windows share a single row or
    // column.
    int n = int(list.size());
    int cols, rows;
    if (how & MDITILE_HORIZONTAL) {
        rows = int(std::ceil(std::sqrt(double(n))));
        cols = (n + rows - 1) / rows;
        if (n <= 3) { rows = n; cols = 1; }
    } else {
        cols = int(std::ceil(std::sqrt(double(n))));
        rows = (n + cols - 1) / cols;
        if (n <= 3) { cols = n; rows = 1; }
    }
    int width = r.right - r.left, height = r.bottom - r.top;
    int i = 0;
    for (int col = 0; col < cols && i < n; ++col) {
        // The last columns take the windows left over.
        int inCol = (how & MDITILE_HORIZONTAL) ? std::min(rows, n - i) : std::min(rows, n - i);
        // Multiplying before dividing lets neighbours share an edge and the last one reach the
        // border: a width of 100 in three columns has its edges at 0, 33, 66 and 100.
        int left = r.left + width * col / cols, right = r.left + width * (col + 1) / cols;
        for (int row = 0; row < inCol; ++row, ++i) {
            int top = r.top + height * row / inCol, bottom = r.top + height * (row + 1) / inCol;
            if (how & MDITILE_HORIZONTAL)
                SetWindowPos(list[size_t(i)], 0, left, top, right - left, bottom - top, SWP_NOZORDER | SWP_NOACTIVATE);
            else
                SetWindowPos(list[size_t(i)], 0, left, top, right - left, bottom - top, SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    if (icons)
        ArrangeIcons(Get(client));
}

void Cascade(HWND client) {
    MdiClient* c = ClientOf(client);
    if (!c)
        return;
    if (c->maximized)
        ShowWindow(c->maximized, SW_SHOWNORMAL);
    Window* p = Get(client);
    std::vector<HWND> list;   // bottom of the z-order first, so the active ends on top
    for (auto it = p->children.rbegin(); it != p->children.rend(); ++it) {
        Window* w = Get(*it);
        if (w && (w->style & WS_VISIBLE) && !(w->style & WS_MINIMIZE) &&
            std::find(c->children.begin(), c->children.end(), *it) != c->children.end())
            list.push_back(*it);
    }
    RECT r;
    GetClientRect(client, &r);
    int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME) - 1;
    int n = int(list.size());
    // Each window gives up room for the steps of the others, but keeps two thirds of the client.
    // With a width of 600 and a step of 22, four windows are 534 wide. Eleven would get 380 and
    // are held at 400, so the last, at 220, passes the right edge.
    int width = std::max(GetSystemMetrics(SM_CXMINTRACK), r.right - step * (n - 1));
    int height = std::max(GetSystemMetrics(SM_CYMINTRACK), r.bottom - step * (n - 1));
    width = std::max(width, r.right * 2 / 3);
    height = std::max(height, r.bottom * 2 / 3);
    for (int i = 0; i < n; ++i)
        SetWindowPos(list[size_t(i)], 0, step * i, step * i, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    ArrangeIcons(p);
}

// Creates the window, enters it in children and activates it if visible. The client's state is
// looked up again after creation, as the child's own WM_CREATE code may do anything, even destroy
// the client.
HWND CreateChild(HWND client, const MDICREATESTRUCT* mcs) {
    MdiClient* c = ClientOf(client);
    Window* cw = Get(client);
    if (!c || !mcs)
        return 0;
    DWORD style = DWORD(mcs->style);
    // Unless the client has MDIS_ALLCHILDSTYLES, the caller's style can add to the usual document
    // frame but not take from it.
    if (!(cw->style & MDIS_ALLCHILDSTYLES))
        style |= WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    style |= WS_CHILD | WS_CLIPSIBLINGS | WS_VISIBLE;
    style &= ~WS_POPUP;
    RECT r;
    GetClientRect(client, &r);
    int x = mcs->x, y = mcs->y, cx = mcs->cx, cy = mcs->cy;
    if (x == CW_USEDEFAULT) {
        int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME) - 1;
        // With a step of 22 in a client 600 by 300, slots 0 to 4 are used; slot 5 would be at 110,
        // beyond 100, so the child goes back to 0 and the next one takes slot 1.
        int slot = c->cascade++;
        if (step * slot > r.bottom / 3 || step * slot > r.right / 3) {
            c->cascade = 1;
            slot = 0;
        }
        x = y = step * slot;
    }
    if (cx == CW_USEDEFAULT || cx <= 0) {
        cx = r.right * 3 / 4;
        cy = r.bottom * 3 / 4;
    }
    // A new child also starts maximised if the active one is. It is created hidden at its normal
    // size and shown only by the maximising call below, so it does not appear at the small size
    // first.
    bool maximize = (c->active && IsZoomed(c->active)) || (style & WS_MAXIMIZE);
    style &= ~WS_MAXIMIZE;
    UINT id = c->idFirstChild + UINT(c->children.size());
    HWND old = c->active;
    bool hide = maximize;
    HWND h = CreateWindowEx(0, mcs->szClass, mcs->szTitle, hide ? (style & ~WS_VISIBLE) : style, x, y, cx, cy,
                            client, HMENU(id), mcs->hOwner, const_cast<MDICREATESTRUCT*>(mcs));
    if (!h)
        return 0;
    c = ClientOf(client);
    if (!c)
        return h;
    if (std::find(c->children.begin(), c->children.end(), h) == c->children.end())
        c->children.push_back(h);
    // A child that creates another during its own creation has the same id as that one, since
    // neither was counted yet. Numbering by position settles it.
    Renumber(c);
    if (maximize) {
        // Restored before the new child is activated, so Activate finds no maximised state left to
        // hand over.
        if (old && IsZoomed(old))
            ShowWindow(old, SW_SHOWNOACTIVATE);
        ShowWindow(h, SW_SHOWMAXIMIZED);
    }
    if (Get(h) && (Get(h)->style & WS_VISIBLE))
        Activate(client, h);
    // Needed even after Activate, which returns early without rebuilding the menu if the child is
    // active already.
    UpdateWindowMenu(client);
    CalcScroll(client);
    return h;
}

void DestroyChild(HWND client, HWND child) {
    MdiClient* c = ClientOf(client);
    if (!c || !Get(child))
        return;
    if (c->active == child) {
        // The successor is chosen while the child is still in the z-order, because NextChild
        // counts from its place there. Activating it also hands over a maximised state.
        HWND next = NextChild(client, c, child, false);
        if (next && next != child)
            Activate(client, next);
        else
            Activate(client, 0);
    }
    if (c->maximized == child)
        RemoveBarButtons(client);
    // Taken off the list before the window is destroyed, so a menu rebuilt by messages during
    // destruction no longer names it.
    c->children.erase(std::remove(c->children.begin(), c->children.end(), child), c->children.end());
    DestroyWindow(child);
    c = ClientOf(client);
    if (!c)
        return;
    if (c->active == child)
        c->active = 0;
    // The order matters: the menu entries copy their ids from the windows.
    Renumber(c);
    UpdateWindowMenu(client);
    UpdateFrameText(client);
    CalcScroll(client);
}

// The first switch covers creation and destruction, where the state may not exist; the second one
// runs only with a state.
LRESULT ClientProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = Get(hwnd);
    if (!w)
        return 0;
    MdiClient* c = static_cast<MdiClient*>(w->mdi);
    switch (msg) {
    case WM_NCCREATE: {
        auto* mc = new MdiClient;
        w->mdi = mc;
        auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
        if (cs && cs->lpCreateParams) {
            auto* ccs = static_cast<CLIENTCREATESTRUCT*>(cs->lpCreateParams);
            mc->windowMenu = ccs->hWindowMenu;
            mc->idFirstChild = ccs->idFirstChild;
        }
        char title[256];
        GetWindowText(w->parent, title, sizeof title);
        mc->frameTitle = title;
        // The scroll styles are noted here as permission to scroll and then cleared below, so the
        // client starts without bars and CalcScroll brings them up when needed.
        mc->vertical = w->style & WS_VSCROLL;
        mc->horizontal = w->style & WS_HSCROLL;
        LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
        w->style &= ~(WS_VSCROLL | WS_HSCROLL);   // shown when children go outside
        return r;
    }
    // From here on ClientOf gives null for this window, and the frame and child procedures fall
    // back to DefWindowProc.
    case WM_NCDESTROY:
        delete c;
        w->mdi = nullptr;
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_DESTROY:
        if (c)
            RemoveBarButtons(hwnd);
        return 0;
    }
    if (!c)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_MDICREATE:
        return LRESULT(CreateChild(hwnd, reinterpret_cast<const MDICREATESTRUCT*>(lParam)));
    case WM_MDIDESTROY:
        DestroyChild(hwnd, HWND(wParam));
        return 0;
    case WM_MDIACTIVATE:
        if (Window* cw = Get(HWND(wParam)); cw && cw->parent == hwnd)
            Activate(hwnd, HWND(wParam));
        return 0;
    case WM_MDIGETACTIVE:
        // The low word is the active child, the high word 1 if it is maximised.
        return MAKELRESULT(c->active, c->active && IsZoomed(c->active));
    case WM_MDINEXT: {
        HWND from = wParam ? HWND(wParam) : c->active;
        HWND next = NextChild(hwnd, c, from, lParam != 0);
        if (next && next != from) {
            Activate(hwnd, next);
            // The one left goes behind the others.
            if (!lParam && Get(from))
                SetWindowPos(from, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        }
        return 0;
    }
    case WM_MDIMAXIMIZE:
        if (Get(HWND(wParam)))
            ShowWindow(HWND(wParam), SW_SHOWMAXIMIZED);
        return 0;
    case WM_MDIRESTORE:
        if (Get(HWND(wParam)))
            ShowWindow(HWND(wParam), SW_RESTORE);
        return 0;
    case WM_MDITILE:
        Tile(hwnd, UINT(wParam));
        CalcScroll(hwnd);
        return TRUE;
    case WM_MDICASCADE:
        Cascade(hwnd);
        CalcScroll(hwnd);
        return TRUE;
    case WM_MDIICONARRANGE:
        ArrangeIcons(w);
        return 0;
    // The low word of lParam is the new frame menu, the high word the new window menu; 0 leaves
    // either as it is. The previous frame menu is returned.
    case WM_MDISETMENU: {
        HMENU frameMenu = HMENU(LOWORD(lParam));
        HMENU windowMenu = HMENU(HIWORD(lParam));
        HWND frame = FrameOf(hwnd);
        HMENU old = GetMenu(frame);
        // Kept aside because RemoveBarButtons clears the field. The buttons come off before
        // SetMenu, so the old menu goes back to the program without them.
        HWND max = c->maximized;
        if (frameMenu && frameMenu != old) {
            if (max)
                RemoveBarButtons(hwnd);
            SetMenu(frame, frameMenu);
            if (max)
                AddBarButtons(hwnd, max);
        }
        if (windowMenu && windowMenu != c->windowMenu) {
            HMENU prev = c->windowMenu;
            // With children empty for a moment, UpdateWindowMenu only erases. This has to happen
            // while windowMenu still names the old menu.
            std::vector<HWND> keep = c->children;
            c->children.clear();
            UpdateWindowMenu(hwnd);   // clears the list from the old menu
            c->children = keep;
            c->windowMenu = windowMenu;
            (void)prev;
        }
        UpdateWindowMenu(hwnd);
        if (wParam)
            DrawMenuBar(frame);
        return LRESULT(old);
    }
    case WM_SETFOCUS:
        // Focus comes down from the frame through the client to the active child. A minimised
        // child does not get it, so it stays with the client.
        if (Get(c->active) && !IsIconic(c->active))
            SetFocus(c->active);
        return 0;
    case WM_SIZE:
        if (Get(c->maximized)) {
            MINMAXINFO mmi = {};
            // The child's client area is to fill this one, so its frame hangs outside. With
            // borders of 4 and a caption of 20, a size of 600 by 400 becomes the rectangle -4,
            // -24, 604, 404.
            RECT r = {0, 0, LOWORD(lParam), HIWORD(lParam)};
            Window* m = Get(c->maximized);
            AdjustWindowRectEx(&r, m->style & ~(WS_VSCROLL | WS_HSCROLL), FALSE, m->exStyle);
            (void)mmi;
            SetWindowPos(c->maximized, 0, r.left, r.top, r.right - r.left, r.bottom - r.top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
        }
        CalcScroll(hwnd);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_VSCROLL:
    case WM_HSCROLL:
        // The thumb position is read as signed, because the range starts below zero when a child
        // lies above or left of the view.
        Scroll(hwnd, msg == WM_VSCROLL ? SB_VERT : SB_HORZ, UINT(wParam), int16_t(LOWORD(lParam)));
        return 0;
    case WM_PARENTNOTIFY:
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

void RegisterMdiClientClass() {
    WNDCLASS wc = {};
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = ClientProc;
    wc.hbrBackground = HBRUSH(COLOR_APPWORKSPACE + 1);
    wc.hCursor = HCURSOR(32512);
    // ClientOf recognises clients by this name, so the two must agree.
    wc.lpszClassName = "MDIClient";
    RegisterSystemClass(&wc);
}

bool IsMdiChild(const Window* w) { return w && (w->style & WS_CHILD) && ClientOf(w->parent); }

// Climbs from the window clicked to the child that holds it, so a click on a control inside a
// document activates the document. The nearest client wins, and the climb ends at a window that is
// not WS_CHILD.
void MdiChildClicked(HWND hwnd) {
    for (Window* w = Get(hwnd); w && (w->style & WS_CHILD); w = Get(w->parent)) {
        if (MdiClient* c = ClientOf(w->parent)) {
            if (c->active != w->hwnd)
                Activate(w->parent, w->hwnd);
            return;
        }
    }
}

}  // namespace plat::wm

using namespace plat::wm;

LRESULT DefFrameProc(HWND frame, HWND client, UINT msg, WPARAM wParam, LPARAM lParam) {
    MdiClient* c = ClientOf(client);
    if (!c)
        return DefWindowProc(frame, msg, wParam, lParam);
    switch (msg) {
    case WM_COMMAND: {
        UINT id = UINT(wParam & 0xFFFF);
        // All children count here, not just the nine listed. With first id 100 and three children,
        // 101 picks children[1].
        if (id >= c->idFirstChild && id < c->idFirstChild + c->children.size()) {
            HWND child = c->children[id - c->idFirstChild];
            if (IsIconic(child))
                ShowWindow(child, SW_RESTORE);
            Activate(client, child);
            return 0;
        }
        // The maximised child's system menu on the frame's bar.
        if (id >= 0xF000 && Get(c->active))
            SendMessage(c->active, WM_SYSCOMMAND, wParam, lParam);
        return 0;
    }
    case WM_SYSCOMMAND:
        // The low four bits of a system command are not part of its number. A minimised frame is
        // excluded, because there the command means the frame itself.
        if ((wParam & 0xFFF0) == SC_RESTORE && Get(c->maximized) && !IsIconic(frame) && lParam == 0 &&
            GetMenu(frame) == c->barMenu) {
            // The restore box on the bar restores the child, not the frame.
            ShowWindow(c->maximized, SW_RESTORE);
            return 0;
        }
        return DefWindowProc(frame, msg, wParam, lParam);
    case WM_NCACTIVATE:
        if (Get(c->active))
            SendMessage(c->active, WM_NCACTIVATE, wParam, 0);
        return DefWindowProc(frame, msg, wParam, lParam);
    case WM_SETTEXT:
        // Only the base title is stored; UpdateFrameText then sets the window text, so a maximised
        // child's name survives a change of title.
        c->frameTitle = lParam ? reinterpret_cast<const char*>(lParam) : "";
        UpdateFrameText(client);
        return TRUE;
    case WM_SETFOCUS:
        SetFocus(client);
        return 0;
    case WM_SIZE: {
        RECT r;
        GetClientRect(frame, &r);
        // The client fills the whole frame. A frame that needs room for bars of its own must place
        // the client itself and not pass WM_SIZE here.
        MoveWindow(client, 0, 0, r.right, r.bottom, TRUE);
        return 0;
    }
    case WM_MENUCHAR:
        if (wParam == '-' && Get(c->active)) {
            // Posted rather than sent, so the child gets it after MNC_CLOSE has ended the present
            // menu loop. It arrives in DefMDIChildProc as SC_KEYMENU.
            PostMessage(c->active, WM_SYSCOMMAND, SC_KEYMENU, '-');
            return MAKELRESULT(0, MNC_CLOSE);
        }
        return 0;
    }
    return DefWindowProc(frame, msg, wParam, lParam);
}

// A child's window procedure must pass on WM_SIZE, WM_MOVE, WM_SETTEXT and the like even if it
// handles them, or the bar buttons, scroll range and window list fall behind.
LRESULT DefMDIChildProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND client = ClientOfChild(hwnd);
    MdiClient* c = ClientOf(client);
    if (!c)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_SETTEXT: {
        // The text has to be stored first, since the menu and the caption read it from the window.
        LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
        UpdateWindowMenu(client);
        if (c->maximized == hwnd)
            UpdateFrameText(client);
        return r;
    }
    case WM_CLOSE:
        // Closing goes through the client, so DestroyChild can pick a successor and renumber the
        // rest.
        SendMessage(client, WM_MDIDESTROY, hwnd, 0);
        return 0;
    case WM_SETFOCUS:
        if (c->active != hwnd)
            Activate(client, hwnd);
        return 0;
    case WM_CHILDACTIVATE:
        Activate(client, hwnd);
        return 0;
    case WM_MOUSEACTIVATE:
        return MA_ACTIVATE;
    case WM_SYSCOMMAND:
        switch (wParam & 0xFFF0) {
        case SC_NEXTWINDOW:
            SendMessage(client, WM_MDINEXT, hwnd, 0);
            return 0;
        case SC_PREVWINDOW:
            SendMessage(client, WM_MDINEXT, hwnd, 1);
            return 0;
        case SC_KEYMENU:
            // Alt+'-' opens this window's system menu; other keys belong to the frame.
            if (lParam == '-' && !IsZoomed(hwnd))
                return DefWindowProc(hwnd, msg, wParam, lParam);
            // A maximised child's system menu is the first entry on the frame's bar, so it is
            // opened from there.
            if (lParam == '-' && IsZoomed(hwnd)) {
                HWND frame = FrameOf(client);
                if (Window* f = Get(frame); f && f->menu)
                    TrackMenu(frame, f->menu, true, 0, true, POINT{0, 0}, false, true);
                return 0;
            }
            return SendMessage(FrameOf(client), msg, wParam, lParam);
        case SC_MAXIMIZE:
            if (IsZoomed(hwnd))
                return 0;
            break;
        }
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_GETMINMAXINFO: {
        auto* mmi = reinterpret_cast<MINMAXINFO*>(lParam);
        RECT r;
        GetClientRect(client, &r);
        Window* w = Get(hwnd);
        // The same reckoning as in the client's WM_SIZE. The track size is set as well, because
        // the maximised window is larger than the client area.
        AdjustWindowRectEx(&r, w->style & ~(WS_VSCROLL | WS_HSCROLL), FALSE, w->exStyle);
        mmi->ptMaxPosition = POINT{r.left, r.top};
        mmi->ptMaxSize = POINT{r.right - r.left, r.bottom - r.top};
        mmi->ptMaxTrackSize = mmi->ptMaxSize;
        return 0;
    }
    case WM_SIZE:
        if (wParam == SIZE_MAXIMIZED) {
            // The former owner's buttons go first: AddBarButtons would otherwise leave them on the
            // bar and forget whose they were.
            if (c->maximized && c->maximized != hwnd)
                RemoveBarButtons(client);
            AddBarButtons(client, hwnd);
            UpdateFrameText(client);
        } else if (c->maximized == hwnd) {
            RemoveBarButtons(client);
            UpdateFrameText(client);
        }
        CalcScroll(client);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_MOVE:
        CalcScroll(client);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_DESTROY:
        // DestroyChild has already cleared maximized when it comes here. For a child destroyed
        // directly, the buttons are removed now, while its system menu can still be looked up.
        if (c->maximized == hwnd) {
            RemoveBarButtons(client);
            UpdateFrameText(client);
        }
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_MENUCHAR:
        return SendMessage(FrameOf(client), msg, wParam, lParam);
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Belongs in the message loop before TranslateMessage; TRUE means the key is used up. The command
// goes to the active child as WM_SYSCOMMAND, so the child can act on it before DefMDIChildProc
// does.
BOOL TranslateMDISysAccel(HWND client, LPMSG msg) {
    MdiClient* c = ClientOf(client);
    if (!c || !msg || !Get(c->active))
        return FALSE;
    if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)
        return FALSE;
    // A negative key state means the key is down: Ctrl must be held and Alt must not.
    if (GetKeyState(VK_CONTROL) >= 0 || GetKeyState(VK_MENU) < 0)
        return FALSE;
    UINT cmd;
    switch (msg->wParam) {
    case VK_F4:
        cmd = SC_CLOSE;
        break;
    case VK_F6:
    case VK_TAB:
        cmd = GetKeyState(VK_SHIFT) < 0 ? SC_PREVWINDOW : SC_NEXTWINDOW;
        break;
    default:
        return FALSE;
    }
    SendMessage(c->active, WM_SYSCOMMAND, cmd, LPARAM(msg->wParam));
    return TRUE;
}
