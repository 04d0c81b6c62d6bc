// Global blocks: zero fill, growing, lock counts, handles from pointers,
// discarding, and the far heap.
#include "win.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Stops at the first byte that isn't zero; with n of 0 it reads nothing and returns true.
bool AllZero(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; i++)
        if (b[i]) return false;
    return true;
}

TEST(GlobalMemory, GrowsKeepingContentsAndZeroFillingTheRest) {
    HGLOBAL h = GlobalAlloc(GHND, 100);
    ASSERT_NE(h, 0);
    EXPECT_GE(GlobalSize(h), 100u);
    auto* p = static_cast<char*>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(AllZero(p, 100));
    std::memset(p, 'x', 100);
    GlobalUnlock(h);

    // The block must be unlocked to grow this far. The handle stays the same but the address may
    // not, so p is fetched again by a new lock before use.
    ASSERT_EQ(GlobalReAlloc(h, 100000, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
    EXPECT_GE(GlobalSize(h), 100000u);
    p = static_cast<char*>(GlobalLock(h));
    EXPECT_EQ(std::string(p, 100), std::string(100, 'x'));
    // Bytes 0 to 99 still hold the x fill, so the zero check starts at offset 100 and covers the
    // remaining 99,900.
    EXPECT_TRUE(AllZero(p + 100, 100000 - 100));
    GlobalUnlock(h);
    EXPECT_EQ(GlobalFree(h), 0);
}

TEST(GlobalMemory, CountsLocksAndNeverMovesALockedBlock) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 64);
    ASSERT_NE(h, 0);
    void* first = GlobalLock(h);
    void* second = GlobalLock(h);
    EXPECT_EQ(first, second);
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 2u);
    // A pointer into the middle of a block leads to its handle too, not just the start address.
    EXPECT_EQ(GlobalHandle(static_cast<char*>(first) + 10), (DWORD)h);

    // Growing past the allocation would move it: refused while locked.
    EXPECT_EQ(GlobalReAlloc(h, 1 << 20, GMEM_MOVEABLE), 0);
    // The refusal leaves block and address as they were. This lock is the third, so three unlocks
    // must follow.
    EXPECT_EQ(GlobalLock(h), first);
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 3u);

    // The result tells whether locks remain: the count goes 3, 2, 1, 0, and only the last call
    // returns false.
    EXPECT_TRUE(GlobalUnlock(h));
    EXPECT_TRUE(GlobalUnlock(h));
    EXPECT_FALSE(GlobalUnlock(h));   // now unlocked
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 0u);
    // The same request that was refused above succeeds once the count is zero.
    EXPECT_EQ(GlobalReAlloc(h, 1 << 20, GMEM_MOVEABLE), h);
    EXPECT_EQ(GlobalFree(h), 0);
}

TEST(GlobalMemory, DiscardsAndRejectsUnknownHandles) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DISCARDABLE, 32);
    ASSERT_NE(h, 0);
    EXPECT_TRUE(GlobalFlags(h) & GMEM_DISCARDABLE);
    // Size 0 on an unlocked discardable block drops its contents but keeps the handle, which can't
    // be locked until it is given a size again.
    EXPECT_EQ(GlobalReAlloc(h, 0, GMEM_MOVEABLE), h);
    EXPECT_TRUE(GlobalFlags(h) & GMEM_DISCARDED);
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_EQ(GlobalReAlloc(h, 48, GMEM_MOVEABLE), h);   // brought back, zero
    auto* p = static_cast<char*>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(AllZero(p, 48));
    GlobalUnlock(h);
    EXPECT_EQ(GlobalFree(h), 0);

    // GlobalFree returns 0 on success and the handle itself on failure.
    EXPECT_EQ(GlobalFree(h), h);          // already freed
    EXPECT_EQ(GlobalLock(0), nullptr);
    EXPECT_EQ(GlobalLock(7), nullptr);
    EXPECT_EQ(GlobalSize(h), 0u);
    int stack = 0;
    EXPECT_EQ(GlobalHandle(&stack), 0u);
    EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, 0x7FFFFFFF), 0);   // refused, not a crash
}

TEST(GlobalMemory, FarHeapAndFigures) {
    auto* p = static_cast<char*>(_fcalloc(10, 30));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(AllZero(p, 300));
    // 10 items of 30 bytes; the far heap reports the exact size asked for, where GlobalSize is
    // only held to a minimum.
    EXPECT_EQ(_fmsize(p), 300u);
    p = static_cast<char*>(_frealloc(p, 5000));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(_fmsize(p), 5000u);
    _ffree(p);
    _ffree(nullptr);
    EXPECT_GT(GetFreeSpace(0), 0u);
    // The upper bound keeps the figure positive when read as a signed 32-bit number.
    EXPECT_LE(GetFreeSpace(0), 0x7FFFFFFFu);

    HLOCAL l = LocalAlloc(LHND, 10);
    ASSERT_NE(l, 0);
    EXPECT_TRUE(AllZero(LocalLock(l), 10));
    LocalUnlock(l);
    EXPECT_EQ(LocalFree(l), 0);
}

}  // namespace
