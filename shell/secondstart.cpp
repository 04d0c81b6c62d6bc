// Second start and remote control.
#include "shell/secondstart.h"

// Stand-in: hands nothing over yet; every start runs as an instance of its own.
int HandOverToRunningInstance(HWND) { return 0; }
