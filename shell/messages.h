// The private window messages of the editor.  The numbers are the message
// numbers themselves (WM_USER 0x0400 plus an offset); other programs send
// some of them, so they never change.
#pragma once

#include "win.h"

inline constexpr UINT WM_DIALOG_IDLE = 3024;              // posted to a dialog that waits
inline constexpr UINT WM_APP_ACTIVATED = 3026;            // the frame to itself on activation
inline constexpr UINT WM_EXTERNAL_COMMAND_EXITED = 3028;  // wParam: the task that ended
inline constexpr UINT WM_DESTROY_DIALOG = 3031;           // wParam: the dialog to destroy
inline constexpr UINT WM_OPEN_FILE = 3032;                // lParam: file spec, 0 = from the clipboard
inline constexpr UINT WM_RUN_MACRO = 3034;                // lParam: macro spec
inline constexpr UINT WM_REMOTE_COMMAND = 3035;           // lParam: command string
inline constexpr UINT WM_TOOLLIST_REFRESH = 3036;         // wParam: reason
inline constexpr UINT WM_OPEN_DEFAULT = 3042;
inline constexpr UINT WM_QUERY_CANCEL = 3043;             // sent to modal popups
inline constexpr UINT WM_EXECUTE_COMMAND_STRING = 3044;   // lParam: string owned by the message

// Menu ids of the resident frame's system menu.
inline constexpr unsigned ID_END_RESIDENT = 1033;
inline constexpr unsigned ID_END_RESIDENT_ONCE = 1047;
