// The clock behind GetTickCount, timeGetTime and message times.  Without a
// source it is the machine's monotonic clock, counted from the first call;
// the headless backend installs a virtual source that tests advance.
#pragma once

#include <cstdint>

namespace plat {

typedef uint32_t (*ClockSource)();

// Installs a source of milliseconds; null restores the real clock.
void SetClockSource(ClockSource now);

// Milliseconds of the current source.
uint32_t ClockNow();

}  // namespace plat
