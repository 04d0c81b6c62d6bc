// The Esc poll of long operations.  A pending swap-file problem counts as
// Esc, so that whole-document loops stop while text may be at risk.
#include "search/services.h"

#include "shell/services.h"
#include "textstore/swapfile.h"
#include "win.h"

[[maybe_unused]] static const char Version[] = "@(#)escape.cpp version=1";

int IsEscapePressed()
{
    if (SwapSpaceWarning || SwapErrorPending) return 1;
    if (!MdiClientWindow) return 0;
    HWND active = HWND(SendMessage(MdiClientWindow, WM_MDIGETACTIVE, 0, 0));
    if (!active) return 0;
    MSG msg{};
    PeekMessage(&msg, active, WM_KEYUP, WM_KEYUP, PM_REMOVE);
    if (!PeekMessage(&msg, active, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE)) return 0;
    return msg.wParam == 27 ? 1 : 0;
}

int IsEscapeFirstKey()
{
    if (SwapSpaceWarning || SwapErrorPending) return 1;
    if (!MdiClientWindow) return 0;
    HWND active = HWND(SendMessage(MdiClientWindow, WM_MDIGETACTIVE, 0, 0));
    if (!active) return 0;
    MSG msg{};
    if (!PeekMessage(&msg, active, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE) || msg.wParam != 27) return 0;
    PeekMessage(&msg, active, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE);
    return 1;
}
