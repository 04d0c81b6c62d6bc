// The tool bar and the status bar in the frame: their windows, their
// layout in the frame's client area and their definitions from the
// key-definition file.
#pragma once

#include "textstore/profile.h"
#include "win.h"
#include "display/services.h"

// Creates both bar windows and their items; 1, or 0 after a log entry.
int CreateBars(HWND frame);
void FreeBars();
// Places the bars, the docked resident list and the MDI client in the
// frame's client area.
void LayoutFrameClient(int showAndMove);
void SizeStatusPanes(int width);
// [StatusBar], [ToolBar], [ToolBar2]..[ToolBar4] of the key-definition file.
void LoadToolBarDefinitions(Profile* profile, const char* path);
// Closes the drop-down list of a tool-bar combo box; 1 when it did.
int CloseToolBarComboList();
// Enter in the tool bar's search box.
void ToolBarSearchEnter(LPARAM record);
// The bar item at a point: kind 0 its command id, kind 1 its status text
// (a const char*); 0 when there is none.
intptr_t GetBarHitInfo(HWND bar, int kind, WPARAM keyFlags, POINT point);
// Clears the pressed state of the bar's non-toggle buttons.
void ReleaseBarButtons(HWND bar);
// Destroys and recreates the tool bar and the status bar; with a face the
// new bar font is made and stored first.
void RecreateBars(const char* face, int size);
// -1 queries; otherwise StatusPosNormal := !value, swapping the panes.
int SetStatusPanePosition(int value);
void SetBarGrayDisabled(HWND bar, int flag);
void SetBarEmbossDisabled(HWND bar, int flag);
// Button height from ToolBarIconName.
void ApplyToolBarIconSize();
// Keeps the floating tool bar's position in FToolBarx / FToolBary.
void SaveToolBarPosition();
