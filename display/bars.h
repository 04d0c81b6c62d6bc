// The tool bar and the status bar in the frame: their windows, their
// layout in the frame's client area and their definitions from the
// key-definition file.
#pragma once

#include "textstore/profile.h"
#include "win.h"
#include "display/services.h"
#include "display/barwindow.h"

inline constexpr uint16_t SEARCH_COMBO_ID = 209;
inline constexpr uint16_t PANE_KEYS_ID = 7600;
inline constexpr uint16_t PANE_COUNTS_ID = 7601;
inline constexpr uint16_t PANE_POSITION_ID = 7602;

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
// Destroys and recreates the tool bar and the status bar; with a face the
// new bar font is made and stored first.
void RecreateBars(const char* face, int size);
// -1 queries; otherwise StatusPosNormal := !value, swapping the panes.
int SetStatusPanePosition(int value);
// Button height from ToolBarIconName.
void ApplyToolBarIconSize();
// Keeps the floating tool bar's position in FToolBarx / FToolBary.
void SaveToolBarPosition();

// The geometry step of LayoutFrameClient.
void LayoutFrameBars(int toolbarWidth, SIZE client, HWND mdiClient, HWND toolbar, int toolbarShown,
                     int toolbarFloating, HWND statusbar, int statusShown, RECT insets);
// Row height of the tool bar.
int ToolBarItemHeight();
// The function-key number (1..20) of a tool-bar or status-bar item, else 0;
// status-bar indexes count the four panes first.
int GetBarItemImage(int index, int ofToolBar);
// In one-line mode: shows the next tool-bar row.
void CycleToolBarRow();
int GetShownToolBarRow();
void ToolBarButtonCallback(uint16_t value, RECT* rect);
void StatusBarButtonCallback(uint16_t value, RECT* rect);
// The message pane shows text (which stays valid); repainted with the next paint.
void SetMessagePaneText(const char* text);
// The position pane shows text (which stays valid).
void SetPositionPaneItemText(const char* text);
// Pane 0 (keys) or 1 (document counts).
void SetStatusPaneText(int pane, const char* text);
BarItem* GetToolBarItems();
BarItem* GetStatusBarItems();
// The text the message pane points at.
const char* StatusMessagePaneText();
