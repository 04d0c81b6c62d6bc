// The Esc poll and the double-byte-aware range search.
#include <gtest/gtest.h>
#include <cstring>

#include "common/wstr.h"
#include "search/services.h"
#include "textstore/swapfile.h"

TEST(FindTextInRange, StepsByCharacters)
{
    const char* text = "表示\\ソ|x\xFF\\y";
    int len = int(std::strlen(text));
    struct { const char* pattern; int at; } cases[] = {
        {"\\", 4},     // the trail bytes of 表 and ソ are passed over
        {"|", 7},
        {"示", 2},
        {"x", 8},
        {"y", 11},     // the escaped byte after 0xFF is not a start
        {"\x5C\x8E", -1},
        {"zz", -1},
    };
    for (auto& c : cases) {
        const char* hit = FindTextInRange(text, len, c.pattern);
        EXPECT_EQ(hit ? int(hit - text) : -1, c.at) << c.pattern;
    }
    EXPECT_EQ(FindTextInRange(text, 7, "|x"), nullptr);  // must lie wholly inside
    CharClassSingleByte();
    EXPECT_EQ(FindTextInRange(text, len, "\\"), text + 1);
    CharClassRestore();
}

TEST(IsEscapePressed, PendingSwapProblemCountsAsEsc)
{
    EXPECT_EQ(IsEscapePressed(), 0);
    SwapSpaceWarning = 1;
    EXPECT_EQ(IsEscapePressed(), 1);
    SwapSpaceWarning = 0;
    SwapErrorPending = 1;
    EXPECT_EQ(IsEscapePressed(), 1);
    SwapErrorPending = 0;
}
