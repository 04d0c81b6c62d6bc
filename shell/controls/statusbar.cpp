// The dialog status-bar control.
#include "shell/controls/statusbar.h"

// Stand-in: registers no "VJDlgStatusBar" class yet.
int RegisterDlgStatusBar(HINSTANCE, UINT) { return 1; }
