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

// The local date and time behind _dos_getdate and _dos_gettime.  Without a
// source it is the machine's; tests install one that answers a set moment.
struct LocalMoment {
    int year, month, day, dayOfWeek;  // dayOfWeek 0 = Sunday
    int hour, minute, second, hundredths;
};
typedef void (*MomentSource)(LocalMoment* out);
void SetMomentSource(MomentSource source);

// Waits ms milliseconds without taking any message: a real sleep, or, while
// a clock source is installed that can be advanced (the headless backend's),
// that clock moved on by ms.
typedef void (*ClockAdvance)(uint32_t ms);
void SetClockAdvance(ClockAdvance advance);
void SleepMilliseconds(uint32_t ms);

}  // namespace plat
