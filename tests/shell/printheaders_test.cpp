// Header and footer escapes on a fixed clock.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "shell/print/headers.h"

namespace {

// Pins the date, time, page count and line range that header and footer escapes read from globals,
// then compares the expanded text with fixed strings. SetUp sets those globals before each test,
// and a test that changes one does so only after the checks that need the first value. Expand
// covers whole header texts, while the other tests call the expansion of a single escape, of a
// list line in place, and of a menu row directly.
class PrintHeadersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EscapeDate = {10, 5, 1997, 6};  // Saturday 10 May 1997
        EscapeTime = {0, 7, 3, 0};
        EscapeDocument = nullptr;
        PrintPageCount = -1;
        PageFirstLineNumber = 120;
        PageLastLineNumber = 169;
    }
    static std::string Expand(const char* text, unsigned page = 3)
    {
        // The returned std::string is a copy, so the next call may overwrite this buffer.
        static char out[HEADER_TEXT_SIZE];
        ExpandEscapes(out, text, page);
        return out;
    }
};

TEST_F(PrintHeadersTest, EscapesExpand)
{
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"%%P", "%P"},
        {"%q", "q"},
        {"%x", "97/ 5/10"},
        {"%0x", "97/05/10"},
        {"%0d", "10"},
        {"%m/%0m", " 5/05"},
        {"%Y %y %b %B", "1997 97 May May"},
        {"%a %A %w", "Sat Saturday 土"},
        {"%X %r %H %I %p", "00:07:03 12:07:03 AM 00 12 AM"},
        {"%M:%S", "07:03"},
        {"%P/%Q 頁", "3/??? 頁"},
        {"%l-%L", "120-169"},
        {"%z%Z", ""},  // no file: no file date
        {"見出し%", "見出し%"},
        {"%表", "表"},
    };
    for (const Case& c : cases) EXPECT_EQ(Expand(c.text), c.expected) << c.text;
    PrintPageCount = 12;
    EXPECT_EQ(Expand("%P/%Q"), "3/12");
    EscapeTime.Hour = 13;
    EXPECT_EQ(Expand("%I %p %r"), "01 PM 01:07:03 PM");
}

TEST_F(PrintHeadersTest, WithoutPageContextPageEscapesAreText)
{
    char out[ESCAPE_TEXT_SIZE];
    for (char c : {'%', 'P', 'Q', 'l', 'L', 'q'}) {
        EXPECT_EQ(ExpandEscapeChar(nullptr, out, c, 0, nullptr, 1, 0), 0) << c;
        EXPECT_STREQ(out, "");
    }
    EXPECT_EQ(ExpandEscapeChar(nullptr, out, 'd', 0, nullptr, 1, 1), 1);
    EXPECT_STREQ(out, "10");
    // Packed DOS time and date: seconds are stored halved, so 15 reads back as 30, and years count
    // from 1980, so 17 is 1997.
    FileDateTimeRecord file = {uint16_t(23 << 11 | 59 << 5 | 15), uint16_t(17 << 9 | 5 << 5 | 9)};
    EXPECT_EQ(ExpandEscapeChar(nullptr, out, 'z', 0, &file, 1, 1), 1);
    EXPECT_STREQ(out, "97/05/09");
    EXPECT_EQ(ExpandEscapeChar(nullptr, out, 'Z', 0, &file, 1, 0), 1);
    EXPECT_STREQ(out, "23:59:30");
}

TEST_F(PrintHeadersTest, LongTextsStopWithinTheirRoom)
{
    // 600 two-byte characters and escapes that would run past the stop.
    std::string text;
    for (int i = 0; i < 300; ++i) text += "漢字%A";
    std::string out = Expand(text.c_str());
    EXPECT_LE(out.size(), size_t(HEADER_STOP));
    // The longest piece is Saturday with 8 bytes, so stopping before a piece that does not fit
    // loses fewer than 10.
    EXPECT_GT(out.size(), size_t(HEADER_STOP - 10));
    EXPECT_EQ(out.substr(0, 12), "漢字Saturday");

    // A list line is cut to 128 bytes, never inside a character.
    char line[129];
    std::string text2 = "%Aa";
    for (int i = 0; i < 60; ++i) text2 += "字";
    std::strcpy(line, text2.c_str());
    ExpandEscapeLine(nullptr, line);
    // Saturdaya takes 9 bytes and 59 characters 118 more, making 127; a 60th would end at 129,
    // past the 128 allowed.
    EXPECT_EQ(std::strlen(line), 127u);
    EXPECT_EQ(std::string(line).substr(0, 9), "Saturdaya");
}

TEST_F(PrintHeadersTest, MenuRowsGiveTheirCharacters)
{
    EXPECT_EQ(EscapeCharOfMenuIndex(0), 'x');
    EXPECT_EQ(EscapeCharOfMenuIndex(22), 'L');
    EXPECT_EQ(EscapeCharOfMenuIndex(28), '!');
    EXPECT_EQ(EscapeCharOfMenuIndex(29), 0);
    EXPECT_EQ(EscapeCharOfMenuIndex(-1), 0);
}

}  // namespace
