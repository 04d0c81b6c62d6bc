// Second start and remote control: a second start hands its command line
// to the running editor; other programs send it command strings.
#pragma once

#include "win.h"

// The running editor as a second start sees it through the remote channel.
inline constexpr HWND REMOTE_FRAME = HWND(0xFFF0);

// The frame of an editor already running: this process's own, else
// REMOTE_FRAME when one answers on the channel, else 0.
HWND FindRunningFrame();
// What became of a second start's command line.
enum : int {
    HANDOVER_RUN_OWN = 0,       // run as an instance of its own
    HANDOVER_ALL_TAKEN = 1,     // the running editor took everything: start-up ends
    HANDOVER_PART_REFUSED = 2,  // start-up ends, and what was refused was said on standard error
};
// Hands the command line to the running frame.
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

// The running frame's answer to WM_OPEN_FILE and WM_RUN_MACRO (and the
// result of WM_OPEN_DEFAULT).
enum : LRESULT {
    HANDOVER_REFUSED = 0,
    HANDOVER_TAKEN = 1,  // opened or run now
    HANDOVER_KEPT = 2,   // the editor is busy (a box up, a macro running): done once it is free
};
// WM_OPEN_FILE, WM_RUN_MACRO and WM_OPEN_DEFAULT: done now, or kept while
// the editor is busy.
LRESULT OnHandOver(UINT message, LPARAM lParam);
// Does what was kept, in its order, while the editor is free; the main
// loop calls it after each message.
void TakeWaitingHandOvers();
