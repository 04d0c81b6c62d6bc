// Second start and remote control.
#include "shell/secondstart.h"

[[maybe_unused]] static const char Version[] = "@(#)secondstart.cpp version=1";

// Stand-in: hands nothing over yet; every start runs as an instance of its own.
int HandOverToRunningInstance(HWND) { return 0; }

// Stand-in: runs no command strings of other programs yet.
LRESULT OnRemoteCommand(LPARAM) { return 0; }
// Stand-in: nothing posts command strings yet, so there is none to run or free.
void OnExecuteCommandString(LPARAM) {}
// Stand-in: opens no default document yet.
void OnOpenDefault() {}
