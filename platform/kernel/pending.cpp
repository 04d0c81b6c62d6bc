// Kernel calls whose implementation is still to come: each fails plainly.
#include "win.h"
#include "plat/beep.h"
#include "plat/clock.h"
#include "plat/faults.h"
#include "plat/kernel.h"
#include "plat/unicode.h"

#include <cstdlib>
#include <cstring>

HTASK GetCurrentTask() { return 1; }
UINT WinExec(LPCSTR, UINT) { return 2; }
BOOL NotifyRegister(HTASK, LPFNNOTIFYCALLBACK, WORD) { return FALSE; }
BOOL NotifyUnRegister(HTASK) { return FALSE; }
BOOL TaskFirst(TASKENTRY*) { return FALSE; }
BOOL TaskNext(TASKENTRY*) { return FALSE; }
HTASK TaskFindHandle(TASKENTRY*, HTASK) { return 0; }

namespace plat {
int PollTaskExits() { return 0; }
}  // namespace plat
