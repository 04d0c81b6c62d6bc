// The bars of the frame.
#include "display/bars.h"
#include "textstore/settings.h"

#include "shell/services.h"

[[maybe_unused]] static const char Version[] = "@(#)bars.cpp version=1";

HWND ToolBarWindow;
HWND StatusBarWindow;

// Stand-in: creates no bar windows yet.
int CreateBars(HWND) { return 1; }
// Stand-in: there are no bars to free yet.
void FreeBars() {}

// Stand-in: without bars or resident list the MDI client fills the client area.
void LayoutFrameClient(int)
{
    if (!FrameWindow || !MdiClientWindow) return;
    RECT r;
    GetClientRect(FrameWindow, &r);
    MoveWindow(MdiClientWindow, 0, 0, r.right - r.left, r.bottom - r.top, TRUE);
}

// Stand-in: there is no status bar to divide yet.
void SizeStatusPanes(int) {}
// Stand-in: reads no bar definitions yet.
void LoadToolBarDefinitions(Profile*, const char*) {}
// Stand-in: there is no tool-bar combo box yet.
int CloseToolBarComboList() { return 0; }
// Stand-in: there is no tool-bar search box yet.
void ToolBarSearchEnter(LPARAM) {}
// Stand-in: there are no bar items to hit yet.
intptr_t GetBarHitInfo(HWND, int, WPARAM, POINT) { return 0; }
// Stand-in: there are no bar buttons to release yet.
void ReleaseBarButtons(HWND) {}
// Stand-in: there are no bars to recreate yet.
void RecreateBars(const char*, int) {}
// Stand-in: there are no status panes to swap yet; only the setting changes.
int SetStatusPanePosition(int value)
{
    int was = CommonSettings.StatusPosNormal ? 0 : 1;
    if (value >= 0) CommonSettings.StatusPosNormal = uint8_t(value ? 0 : 1);
    return was;
}
// Stand-in: there are no bar buttons to draw yet.
void SetBarGrayDisabled(HWND, int) {}
// Stand-in: there are no bar buttons to draw yet.
void SetBarEmbossDisabled(HWND, int) {}
// Stand-in: there are no bar buttons to size yet.
void ApplyToolBarIconSize() {}
// Stand-in: there is no floating tool bar yet.
void SaveToolBarPosition() {}
