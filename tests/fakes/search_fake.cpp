// A fake of the services of search: the Esc poll answers as the real one
// while a swap problem is pending, else as the test says.
#include "fakes/fakes.h"

#include "search/services.h"
#include "textstore/swapfile.h"

// As the real poll: at once while a swap problem is pending.
int IsEscapePressed() { return SwapErrorPending || SwapSpaceWarning || FakeCalls.escapePressed; }
int IsEscapeFirstKey() { return IsEscapePressed(); }
void PostToolListRefresh(int) { FakeCalls.listRefreshes++; }
void InvalidateOutline() {}
void ForceRecentListRefresh() {}
