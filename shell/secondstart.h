// Second start and remote control: a second start hands its command line
// to the running editor; other programs send it command strings.
#pragma once

#include "win.h"

// The running editor as a second start sees it through the remote channel.
inline constexpr HWND REMOTE_FRAME = HWND(0xFFF0);

// The frame of an editor already running: this process's own, else
// REMOTE_FRAME when one answers on the channel, else 0.
HWND FindRunningFrame();
// Hands the command line to the running frame; 1 when it was handed over
// (start-up then ends), 0 to run as an instance of its own.
int HandOverToRunningInstance(HWND runningFrame);
// Starts taking the requests of second starts and other programs for the
// frame; 1 when listening.
int StartRemoteControl();
// 1 when the frame is free (or was freed), 0 when a modal popup refused to
// close.
int CancelModalPopups();
void ExecuteCommandIfEnabled(unsigned id);
void RunMacroIfEnabled(const char* spec);

// The frame's handlers of the messages of other programs and of a second
// start.
// WM_REMOTE_COMMAND: a command string from another program.
LRESULT OnRemoteCommand(LPARAM command);
// WM_EXECUTE_COMMAND_STRING: runs the string, which the message owns; 0
// does nothing.
void OnExecuteCommandString(LPARAM command);
// WM_OPEN_DEFAULT: the default document when none is open.
void OnOpenDefault();
