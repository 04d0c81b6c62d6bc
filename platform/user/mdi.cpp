// The multiple-document interface: the "MDIClient" class, DefFrameProc,
// DefMDIChildProc and TranslateMDISysAccel.
#include "user/wm.h"

namespace plat::wm {
void RegisterMdiClientClass() {}
void MdiChildClicked(HWND) {}
}  // namespace plat::wm

LRESULT DefFrameProc(HWND frame, HWND, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(frame, msg, wParam, lParam);
}

LRESULT DefMDIChildProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

BOOL TranslateMDISysAccel(HWND, LPMSG) { return FALSE; }
