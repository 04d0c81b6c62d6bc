// Editor-wide handles and switches kept by the application shell.
#pragma once

#include <cstdint>

#include "win.h"

extern HWND FrameWindow;         // 0 until the frame exists
extern HWND MdiClientWindow;     // 0 until the frame exists
extern HWND ActiveDocumentWindow;  // the active document window, 0 none
extern HWND ResidentListWindow;  // the docked resident list, 0 none
extern char ProgramDirectory[256];  // without a trailing '/'; empty: the program's own
extern char WorkDirectory[256];
extern int DebugMode;            // option -D, command ModeDebug
extern int ReadOnlyStartSwitch;  // option -R
extern uint16_t CommonDialogHelpId;  // help context of a common dialog, 0 none
extern uint16_t LastDialogResult;         // id or code that ended the last dialog
extern int SystemFontWidth;      // the system fixed font, measured at start-up
extern int SystemFontHeight;

// The program directory as the file routines use it: ProgramDirectory, or
// the directory of the running program while the shell has set none.
const char* GetProgramDirectory();

// Opens the program's help at a context id; 0 does nothing.
void OpenContextHelp(uint16_t context);
