// The millisecond clock and the local date and time.  The clock is the
// machine's monotonic clock counted from its first reading, unless a source
// is installed (the headless backend's virtual clock).
#include "win.h"
#include "plat/clock.h"

#include <cerrno>
#include <ctime>

namespace {

// Tick queries go through ClockNow, while sleeping and date queries make their own choice between
// an installed hook and the system. All three hooks start empty, which selects the system. A sleep
// is simulated only when both the tick source and the advance function are set; with either
// missing, the thread really waits. The moment source is independent, so replacing the ticks alone
// leaves the calendar on system time.
plat::ClockSource source;
plat::MomentSource momentSource;
plat::ClockAdvance clockAdvance;

uint32_t Monotonic() {
    static bool started;
    static timespec start;
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (!started) {
        start = now;
        started = true;
    }
    // The nanosecond difference may be negative and then corrects the whole seconds: from 1.9 s to
    // 3.1 s gives 2000 - 800 = 1200 ms.
    int64_t ms = (int64_t)(now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
    return (uint32_t)ms;   // wraps after 49.7 days, as the original's did
}

}  // namespace

namespace plat {

void SetClockSource(ClockSource now) { source = now; }

uint32_t ClockNow() { return source ? source() : Monotonic(); }

void SetMomentSource(MomentSource m) { momentSource = m; }
void SetClockAdvance(ClockAdvance advance) { clockAdvance = advance; }

void SleepMilliseconds(uint32_t ms) {
    if (source && clockAdvance) {
        clockAdvance(ms);
        return;
    }
    // nanosleep rejects a nanosecond part of a full second or more, hence the split: 1500 ms
    // becomes 1 s and 500,000,000 ns.
    timespec wait{(time_t)(ms / 1000), (long)(ms % 1000) * 1000000L};
    // An interrupting signal leaves the unslept remainder in wait, so the retry does not start the
    // full delay again.
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}

}  // namespace plat

DWORD GetTickCount() { return plat::ClockNow(); }
DWORD GetCurrentTime() { return plat::ClockNow(); }
DWORD timeGetTime() { return plat::ClockNow(); }

void _dos_getdate(_dosdate_t* date) {
    if (momentSource) {
        plat::LocalMoment m{};
        momentSource(&m);
        date->day = (BYTE)m.day;
        date->month = (BYTE)m.month;
        date->year = (WORD)m.year;
        date->dayofweek = (BYTE)m.dayOfWeek;
        return;
    }
    time_t t = time(nullptr);
    tm local;
    localtime_r(&t, &local);
    date->day = (BYTE)local.tm_mday;
    date->month = (BYTE)(local.tm_mon + 1);
    date->year = (WORD)(local.tm_year + 1900);
    date->dayofweek = (BYTE)local.tm_wday;
}

void _dos_gettime(_dostime_t* out) {
    if (momentSource) {
        plat::LocalMoment m{};
        momentSource(&m);
        out->hour = (BYTE)m.hour;
        out->minute = (BYTE)m.minute;
        out->second = (BYTE)m.second;
        out->hsecond = (BYTE)m.hundredths;
        return;
    }
    timespec now;
    // Seconds and hundredths come from one reading, so they cannot straddle a second boundary.
    clock_gettime(CLOCK_REALTIME, &now);
    tm local;
    localtime_r(&now.tv_sec, &local);
    out->hour = (BYTE)local.tm_hour;
    out->minute = (BYTE)local.tm_min;
    out->second = (BYTE)local.tm_sec;
    out->hsecond = (BYTE)(now.tv_nsec / 10000000);
}
