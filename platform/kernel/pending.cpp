// Kernel calls whose implementation is still to come: each fails plainly.
#include "win.h"
#include "plat/beep.h"
#include "plat/clock.h"
#include "plat/faults.h"
#include "plat/kernel.h"
#include "plat/unicode.h"

#include <cstdlib>
#include <cstring>

HINSTANCE LoadLibrary(LPCSTR) { return 2; }
BOOL FreeLibrary(HINSTANCE) { return FALSE; }
FARPROC GetProcAddress(HINSTANCE, LPCSTR) { return nullptr; }
int GetModuleFileName(HINSTANCE, LPSTR, int) { return 0; }
HMODULE GetModuleHandle(LPCSTR) { return 0; }
int GetModuleUsage(HINSTANCE) { return 0; }
FARPROC MakeProcInstance(FARPROC p, HINSTANCE) { return p; }
void FreeProcInstance(FARPROC) {}
HTASK GetCurrentTask() { return 1; }
UINT WinExec(LPCSTR, UINT) { return 2; }
int GetProfileInt(LPCSTR, LPCSTR, int d) { return d; }
int GetProfileString(LPCSTR, LPCSTR, LPCSTR, LPSTR b, int n) { if (b && n > 0) *b = 0; return 0; }
BOOL WriteProfileString(LPCSTR, LPCSTR, LPCSTR) { return FALSE; }
UINT GetPrivateProfileInt(LPCSTR, LPCSTR, int d, LPCSTR) { return (UINT)d; }
int GetPrivateProfileString(LPCSTR, LPCSTR, LPCSTR, LPSTR b, int n, LPCSTR) { if (b && n > 0) *b = 0; return 0; }
BOOL WritePrivateProfileString(LPCSTR, LPCSTR, LPCSTR, LPCSTR) { return FALSE; }
BOOL NotifyRegister(HTASK, LPFNNOTIFYCALLBACK, WORD) { return FALSE; }
BOOL NotifyUnRegister(HTASK) { return FALSE; }
BOOL TaskFirst(TASKENTRY*) { return FALSE; }
BOOL TaskNext(TASKENTRY*) { return FALSE; }
HTASK TaskFindHandle(TASKENTRY*, HTASK) { return 0; }

namespace plat {
void SetWinIniPath(const char*) {}
const char* WinIniPath() { return ""; }
HINSTANCE ProgramInstance() { return 1; }
int PollTaskExits() { return 0; }
}  // namespace plat
