// The system's code is compiled with Shift-JIS literals.
#include <gtest/gtest.h>
#include <cstring>

TEST(Charset, JapaneseLiteralIsShiftJis)
{
    const char* text = "メモリが足りません";
    const unsigned char expected[] = {0x83, 0x81, 0x83, 0x82, 0x83, 0x8A, 0x82, 0xAA, 0x91, 0xAB,
                                      0x82, 0xE8, 0x82, 0xDC, 0x82, 0xB9, 0x82, 0xF1};
    ASSERT_EQ(std::strlen(text), sizeof expected);
    EXPECT_EQ(std::memcmp(text, expected, sizeof expected), 0);
    // A character whose trail byte is the backslash.
    EXPECT_STREQ("表", "\x95\x5C");
}
