// The input method as the layer knows it: whether it is enabled for the
// program, and the requests of SendIMEMessageEx (open and close, conversion
// mode, where the conversion window goes, word registration).  The state is
// kept here, so that the program reads back what it set; where the backend
// has an input method (the X input method), the conversion point, the open
// state and the enabling go on to it.  Composed strings come from the
// backend as WM_IME_REPORT.
#include "user/wm.h"

#include <cstring>
#include "backend/backend.h"

static_assert(sizeof(IMESTRUCT) == 22, "the IME request block is 22 bytes");

namespace {
using plat::wm::Window;

// The X window's point (the top-level window's own pixels) of a client point.
bool SpotOf(HWND hwnd, POINT client, HWND* top, POINT* spot) {
    Window* w = plat::wm::Get(hwnd);
    Window* t = w ? plat::wm::TopLevelOf(w) : nullptr;
    if (!t) return false;
    POINT origin = plat::wm::ClientOrigin(w), topOrigin = plat::wm::WindowOrigin(t);
    *top = t->hwnd;
    *spot = POINT{origin.x + client.x - topOrigin.x, origin.y + client.y - topOrigin.y};
    return true;
}

HWND TopOf(HWND hwnd) {
    Window* w = hwnd ? plat::wm::Get(hwnd) : nullptr;
    Window* t = w ? plat::wm::TopLevelOf(w) : nullptr;
    return t ? t->hwnd : 0;
}

// Hands the conversion point on to the backend with the area the
// method's text may take, both in the top-level window's pixels.  The
// method draws its text in rows from the spot, each row wrapped at the
// area's right edge.  In horizontal writing the spot is the caret and the
// area the client area.  In vertical writing the point is the right edge
// of the caret's column at the caret's top: the spot goes to the column's
// left edge and the area is the column from the caret down to the client
// area's bottom, one character wide, so that the text stands down the
// caret's own column, inside the window, over no other line.
void PlaceConversion(HWND hwnd, UINT style, POINT point)
{
    HWND top = 0;
    POINT spot{}, origin{};
    if (!SpotOf(hwnd, point, &top, &spot) || !SpotOf(hwnd, POINT{0, 0}, &top, &origin)) return;
    plat::Backend* backend = plat::CurrentBackend();
    if (!(style & MCW_WINDOW)) {
        backend->imeSetSpot(top, false, spot.x, spot.y, nullptr, 0);
        return;
    }
    RECT client{};
    GetClientRect(hwnd, &client);
    RECT area{origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
    int lineHeight = 0;
    HWND owner = 0;
    RECT caret{};
    plat::wm::CaretHideCount(&owner, nullptr, &caret);
    if ((style & MCW_VERTICAL) && owner == hwnd && caret.left < point.x) {
        // The caret lies across its column: from its left edge to the point.
        int width = point.x - caret.left;
        area.left = origin.x + caret.left;
        area.right = area.left + width;
        area.top = spot.y;
        spot.x = area.left;
        lineHeight = width;
    }
    if (area.right <= area.left || area.bottom <= area.top) {
        backend->imeSetSpot(top, true, spot.x, spot.y, nullptr, 0);
        return;
    }
    backend->imeSetSpot(top, true, spot.x, spot.y, &area, lineHeight);
}

bool enabled = true;
bool open = false;
UINT mode = IME_MODE_ALPHANUMERIC | IME_MODE_SBCSCHAR | IME_MODE_ROMAN;
RECT conversionWindow = {0, 0, 0, 0};
UINT conversionStyle = MCW_DEFAULT;
}  // namespace

BOOL WINNLSEnableIME(HWND hwnd, BOOL enable) {
    BOOL was = enabled;
    if (hwnd) {
        if (auto* w = plat::wm::Get(hwnd))
            w->imeDisabled = !enable;
        return was;
    }
    enabled = enable != 0;
    if (plat::CurrentBackend()->imeEnable)
        plat::CurrentBackend()->imeEnable(enabled);
    return was;
}

BOOL WINNLSGetEnableStatus(HWND hwnd) {
    if (hwnd)
        if (auto* w = plat::wm::Get(hwnd))
            return enabled && !w->imeDisabled;
    return enabled;
}

LRESULT SendIMEMessageEx(HWND hwnd, LPARAM imeStruct) {
    HGLOBAL h = HGLOBAL(imeStruct);
    auto* ime = static_cast<IMESTRUCT*>(GlobalLock(h));
    if (!ime)
        return FALSE;
    LRESULT result = TRUE;
    plat::Backend* backend = plat::CurrentBackend();
    switch (ime->fnc) {
    case IME_GETOPEN: {
        HWND top = TopOf(hwnd);
        int server = top && backend->imeGetOpen ? backend->imeGetOpen(top) : -1;
        if (server >= 0)
            open = server != 0;
        result = open;
        break;
    }
    case IME_SETOPEN: {
        HWND top = TopOf(hwnd);
        int server = top && backend->imeGetOpen ? backend->imeGetOpen(top) : -1;
        result = server >= 0 ? server : open;
        open = ime->wParam != 0;
        if (top && backend->imeSetOpen)
            backend->imeSetOpen(top, open);
        break;
    }
    case IME_GETCONVERSIONMODE:
        result = LRESULT(mode);
        break;
    case IME_SETCONVERSIONMODE:
        result = LRESULT(mode);
        mode = ime->wParam;
        break;
    case IME_SETCONVERSIONWINDOW:
        conversionStyle = ime->wParam;
        conversionWindow = RECT{int16_t(LOWORD(ime->lParam1)), int16_t(HIWORD(ime->lParam1)),
                                int16_t(LOWORD(ime->lParam3)), int16_t(HIWORD(ime->lParam3))};
        if (backend->imeSetSpot) PlaceConversion(hwnd, ime->wParam, POINT{conversionWindow.left, conversionWindow.top});
        break;
    case IME_GETVERSION:
        result = 0x0A03;   // version 3.1 of the interface
        break;
    case IME_ENTERWORDREGISTERMODE:
        // The word cannot be handed over; the tool opens empty.  Without a
        // tool the request is refused.
        if (backend->imeRegisterWord && backend->imeRegisterWord())
            break;
        ime->wParam = IME_RS_ERROR;
        result = FALSE;
        break;
    default:
        ime->wParam = IME_RS_INVALID;
        result = FALSE;
        break;
    }
    GlobalUnlock(h);
    return result;
}

namespace plat {
POINT HeadlessImeConversionPoint(UINT* style) {
    if (style)
        *style = conversionStyle;
    return POINT{conversionWindow.left, conversionWindow.top};
}
}  // namespace plat

namespace plat::wm {
RECT ImeConversionWindow(UINT* style) {
    if (style)
        *style = conversionStyle;
    return conversionWindow;
}
}  // namespace plat::wm
