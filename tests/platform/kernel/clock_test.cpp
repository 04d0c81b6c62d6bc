// The clock that tests drive, the real clock behind it, beeps and the
// kernel's string routines.
#include "win.h"
#include "plat/beep.h"
#include "plat/clock.h"

#include <gtest/gtest.h>

namespace {

uint32_t virtualNow;
uint32_t Virtual() { return virtualNow; }

unsigned lastBeep;
void Beeped(unsigned type) { lastBeep = type; }

TEST(Clock, AnInstalledSourceDrivesEveryReader) {
    plat::SetClockSource(Virtual);
    virtualNow = 1000;
    EXPECT_EQ(GetTickCount(), 1000u);
    EXPECT_EQ(timeGetTime(), 1000u);
    virtualNow = 0xFFFFFFF0u;   // wraps as a 32-bit count does
    EXPECT_EQ(GetCurrentTime(), 0xFFFFFFF0u);
    plat::SetClockSource(nullptr);
    DWORD a = GetTickCount();
    DWORD b = GetTickCount();
    EXPECT_LE(a, b);   // the real clock is monotonic
}

TEST(Clock, LocalDateIsPlausible) {
    _dosdate_t d;
    _dos_getdate(&d);
    EXPECT_GE(d.year, 2024);
    EXPECT_GE(d.month, 1);
    EXPECT_LE(d.month, 12);
    _dostime_t t;
    _dos_gettime(&t);
    EXPECT_LT(t.hour, 24);
}

TEST(System, BeepsReachTheHandler) {
    unsigned before = plat::BeepCount();
    plat::SetBeepHandler(Beeped);
    MessageBeep(0x30);
    EXPECT_EQ(lastBeep, 0x30u);
    plat::SetBeepHandler(nullptr);
    MessageBeep((UINT)-1);
    EXPECT_EQ(plat::BeepCount(), before + 2);
}

TEST(System, KernelStrings) {
    char buf[8];
    lstrcpyn(buf, "abcdefghij", sizeof buf);
    EXPECT_STREQ(buf, "abcdefg");
    EXPECT_EQ(lstrcmpi("Memo.TXT", "memo.txt"), 0);
    EXPECT_LT(lstrcmpi("a", "B"), 0);
    EXPECT_EQ(lstrlen(nullptr), 0);
    EXPECT_TRUE(IsDBCSLeadByte(0x95));
    EXPECT_FALSE(IsDBCSLeadByte(0x5C));
    EXPECT_FALSE(IsDBCSLeadByte(0xA1));   // half-width katakana are single bytes
}

}  // namespace
