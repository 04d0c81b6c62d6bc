// Work-buffer pools, allocation helpers and the cut test of line texts.
#include "storefixture.h"

#include "common/wstr.h"
#include "plat/beep.h"

using ScratchTest = TextStoreTest;

TEST_F(ScratchTest, SixthScratchBufferComesFromTheHeap)
{
    char* taken[6];
    for (auto& t : taken) t = TakeScratchBuffer();
    for (int i = 0; i < 6; i++)
        for (int j = 0; j < i; j++) EXPECT_NE(taken[i], taken[j]);
    for (int i = 0; i < SCRATCH_BUFFER_SIZE; i++) ASSERT_EQ(taken[5][i], 0);
    ReleaseScratchBuffer(taken[5]);
    std::strcpy(taken[2], "old contents");
    ReleaseScratchBuffer(taken[2]);
    EXPECT_EQ(TakeScratchBuffer(), taken[2]);
    EXPECT_STREQ(taken[2], "old contents");
    ReleaseScratchBuffer(nullptr);
    for (int i = 0; i < 5; i++) ReleaseScratchBuffer(taken[i]);
    char* small = TakeSmallBuffer();
    ReleaseSmallBuffer(small);
    EXPECT_EQ(TakeSmallBuffer(), small);
    ReleaseSmallBuffer(small);
}

TEST(EndsInLeadByte, Cases)
{
    struct { const char* s; int16_t n; int want; } cases[] = {
        {"", 0, 1},          {"\x82\xA0", 1, 2}, {"\x82\xA0", 2, 1}, {"\x41\x82", 2, 2},
        {"\xFF\x1B", 1, 2},  {"\xFF\x1B", 2, 1}, {"a\xFF\x41", 2, 2}, {"表\\", 2, 1},
        {"\x82\xA0\x82\xA0\xFF\x82", 6, 1}, {"\x82\xA0\x82\xA0\xFF\x82\x82", 7, 2},
    };
    for (auto& c : cases) EXPECT_EQ(EndsInLeadByte(c.s, c.n), c.want) << c.n;
    CharClassSingleByte();
    for (auto& c : cases) EXPECT_EQ(EndsInLeadByte(c.s, c.n), 1);
    CharClassRestore();
}

TEST(BeepUnlessMuted, NoBeepSwitch)
{
    unsigned before = plat::BeepCount();
    BeepUnlessMuted();
    EXPECT_EQ(plat::BeepCount(), before + 1);
    CommonSettings.VJMODE = VJMODE_NO_BEEP;
    BeepUnlessMuted();
    EXPECT_EQ(plat::BeepCount(), before + 1);
    CommonSettings.VJMODE = 0;
}

TEST(GlobalAllocLock, LockedTwiceIsNotFreed)
{
    void* p = GlobalAllocLock(GHND, 100);
    ASSERT_NE(p, nullptr);
    HGLOBAL h = HGLOBAL(GlobalHandle(p) & 0xFFFF);
    GlobalLock(h);
    GlobalUnlockFree(p);
    EXPECT_NE(GlobalSize(h), 0u);
    GlobalUnlockFree(p);
    EXPECT_EQ(GlobalSize(h), 0u);
}
