// The input method as the layer knows it: whether it is enabled for the
// program, and the requests of SendIMEMessageEx (open and close, conversion
// mode, where the conversion window goes, word registration).  Without an
// input method on the display end the state is kept here, so that the
// program reads back what it set; composed strings come from the backend as
// WM_IME_REPORT.
#include "user/wm.h"

#include <cstring>

static_assert(sizeof(IMESTRUCT) == 22, "the IME request block is 22 bytes");

namespace {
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
    return was;
}

BOOL WINNLSGetEnableStatus(HWND hwnd) {
    if (hwnd)
        if (auto* w = plat::wm::Get(hwnd))
            return enabled && !w->imeDisabled;
    return enabled;
}

LRESULT SendIMEMessageEx(HWND, LPARAM imeStruct) {
    HGLOBAL h = HGLOBAL(imeStruct);
    auto* ime = static_cast<IMESTRUCT*>(GlobalLock(h));
    if (!ime)
        return FALSE;
    LRESULT result = TRUE;
    switch (ime->fnc) {
    case IME_GETOPEN:
        result = open;
        break;
    case IME_SETOPEN:
        result = open;
        open = ime->wParam != 0;
        break;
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
        break;
    case IME_GETVERSION:
        result = 0x0A03;   // version 3.1 of the interface
        break;
    case IME_ENTERWORDREGISTERMODE:
        // No dictionary tool on this end: the request is refused.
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

namespace plat::wm {
RECT ImeConversionWindow(UINT* style) {
    if (style)
        *style = conversionStyle;
    return conversionWindow;
}
}  // namespace plat::wm
