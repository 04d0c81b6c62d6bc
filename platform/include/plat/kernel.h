// Settings of the kernel services that the program, the backends and tests
// reach outside the original calls.
#pragma once

#include "win/types.h"

namespace plat {

// The WIN.INI that GetProfileString and WriteProfileString use.  Default:
// $VJ_WININI, else $XDG_CONFIG_HOME/vj/win.ini, else ~/.config/vj/win.ini.
// An empty path restores the default.
void SetWinIniPath(const char* path);
const char* WinIniPath();

// The directory of the running program, with a trailing '/'.
const char* ProgramDirectory();

// The instance handle of the program itself (GetModuleHandle(nullptr)).
HINSTANCE ProgramInstance();

// Delivers the NFY_EXITTASK notifications of started programs that have
// ended; the message loop calls it.  Returns the number delivered.
int PollTaskExits();

// True while a started program has not been seen to end: the message loop
// then waits in short steps so that the end is noticed.
bool TasksRunning();

// Parses a name the way OpenFile's OF_PARSE does (absolute, '/' separators,
// "." and ".." folded, the spelling on disk for the parts that exist).
// 0, or a DOS error code (3 for a path that does not fit in size bytes).
unsigned CanonicalName(const char* name, char* out, size_t size);

// Watches the main thread's stack: a fault in the guard zone below it is an
// overflow, and onOverflow is called (on a stack of its own) with the
// address of the failing code; it is not expected to return.  Other faults
// go to the handler that was there before.  Installed once per process;
// false when it cannot be (or under the address sanitizer, which reports
// overflows itself).
bool WatchStackOverflow(void (*onOverflow)(uintptr_t codeAddress));

}  // namespace plat
