// Inside the platform: what the common dialogs share.
#pragma once

#include "win.h"

namespace plat::cdlg {

// The code CommDlgExtendedError reports: set by every common dialog call
// (0 when the user cancelled or all went well).
void SetError(DWORD code);

// The Help button of a common dialog: "commdlg_help" sent to the owner,
// with the dialog in wParam and the caller's record in lParam.
void SendHelp(HWND owner, HWND dialog, const void* record);

}  // namespace plat::cdlg
