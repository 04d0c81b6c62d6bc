// Second start and remote control: a second start hands its command line
// to the running editor.
#pragma once

#include "win.h"

// Hands the command line to the running frame; 1 when it was handed over
// (start-up then ends), 0 to run as an instance of its own.
int HandOverToRunningInstance(HWND runningFrame);

// The frame's handlers of the messages of other programs and of a second
// start.
// WM_REMOTE_COMMAND: a command string from another program.
LRESULT OnRemoteCommand(LPARAM command);
// WM_EXECUTE_COMMAND_STRING: runs the string, which the message owns; 0
// does nothing.
void OnExecuteCommandString(LPARAM command);
// WM_OPEN_DEFAULT: the default document when none is open.
void OnOpenDefault();
