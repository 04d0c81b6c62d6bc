// The frame window: the top-level window of class "VJWclassframe" with the
// MDI client that holds the document windows, its 300 ms timer and the
// message-filter hook of dialogs and menus.
#pragma once

#include <cstdint>

#include "textstore/document.h"
#include "win.h"
#include "shell/services.h"
#include "display/barwindow.h"

// Timer state.
extern int16_t BarRefreshDelay;      // ticks before the next bar refresh
extern int16_t FilesCheckPending;    // compare the open files with the disk
extern uint16_t TimerTickCount;      // every tick; the about box animates by it
extern uint32_t LastSecondTick;      // tick of the last once-a-second job
extern uint32_t IdleRefresh1Stamp;   // LastInputTime of the last refresh 3
extern uint32_t IdleRefresh3Stamp;   // LastInputTime of the last refresh 7

// "commdlg_help" and "toolbar_command", registered when the frame is shown.
extern UINT CommdlgHelpMessage;
extern UINT ToolbarCommandMessage;

// Set only while the frame closes through "一時常駐解除(&Y)": the program
// ends and resident mode is kept for the next start.
extern int KeepResidentOnExit;

// What a bar sends with "toolbar_command" code -15 when a button was
// pressed: the frame calls Callback(Value, &Rect).
using ToolBarPress = BarCommandRecord;

// "toolbar_command" codes (wParam).
enum : int16_t {
    TBC_NONE = 0,
    TBC_PRESSED = -15,
    TBC_REMEMBER_POSITION = -13,
    TBC_MACRO_BAR_CLOSED = -11,
    TBC_SEARCH_ENTER = -9,
    TBC_TOOLTIP = -7,
    TBC_IS_HELP_KEY = -5,
    TBC_COMMAND_HELP = -3,
    TBC_CONTEXT_HELP = -1,
};

int RegisterFrameClass();
// Creates the frame and its MDI client, the bars and the resident list; 1,
// or 0 after a log entry.
int CreateFrameWindow();
// The last step of start-up: registered messages, the hook, the macro
// menu items, showing the frame and opening the command-line files.
void ShowFrameWindow(int showCommand);
// Removes the hook and destroys the frame when it still exists.
void DestroyFrameWindow();
LRESULT CALLBACK FrameWndProc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam);

void OnFrameTimer();
// Postpones the next bar refresh by that many ticks; answers the value.
int SetBarRefreshDelay(int ticks);

void InstallMessageFilter();
void RemoveMessageFilter();
LRESULT CALLBACK MessageFilterHook(int code, WPARAM wParam, LPARAM lParam);

// WM_MENUSELECT of the frame and the document windows: the help line of
// the highlighted command (flags 0xFFFF: the menu closed).
void MenuSelectHelp(HWND window, HMENU menu, int id, int popupIndex, int flags);
// WM_MENUSELECT of the frame or a document window read into MenuSelectHelp's
// item id (0 for a popup), popup position and flags.
void MenuSelectMessage(HWND window, WPARAM wParam, LPARAM lParam);

// Closes the frame as the commands that end resident mode do: ResidentVJ
// is cleared for the close and put back when the close is refused.
void CloseFrameEndingResident(int keepForNextStart);

