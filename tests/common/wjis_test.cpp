// One-character conversion between Shift-JIS and JIS X 0208.
#include <gtest/gtest.h>

#include "common/wjis.h"
#include "common/wstr.h"

// Checks the two conversions against known pairs, then against each other over the whole 94 by 94
// code grid.
TEST(Wjis, Examples)
{
    EXPECT_EQ(SjisToJis(0x88, 0x9F), 0x3021);
    EXPECT_EQ(SjisToJis(0xE0, 0x40), 0x5F21);
    EXPECT_EQ(SjisToJis(0x81, 0x40), 0x2121);
    EXPECT_EQ(SjisToJis(0x95, 0x5C), 0x493D);  // 表
    EXPECT_EQ(JisToSjis(0x30, 0x21), 0x889F);
    EXPECT_EQ(JisToSjis(0x21, 0x21), 0x8140);
    EXPECT_EQ(JisToSjis(0x5F, 0x21), 0xE040);
}

TEST(Wjis, InverseOnEveryValidCode)
{
    for (int h = 0x21; h <= 0x7E; h++)
        for (int l = 0x21; l <= 0x7E; l++) {
            uint16_t s = JisToSjis(uint8_t(h), uint8_t(l));
            uint8_t lead = uint8_t(s >> 8), trail = uint8_t(s);
            // Both bytes must also be valid to the character tables, since a wrong pair could
            // still convert back to the code it came from.
            ASSERT_TRUE(IsLeadByte(lead)) << h << " " << l;
            ASSERT_TRUE(CharClass[trail] & CC_TRAIL) << h << " " << l;
            ASSERT_EQ(SjisToJis(lead, trail), (h << 8) | l);
        }
}
