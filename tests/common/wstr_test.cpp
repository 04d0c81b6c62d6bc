// Shift-JIS string routines: trail bytes that look like ASCII ('\\', '|',
// letters), buffers that end inside a double-byte character, option -E.
#include <gtest/gtest.h>
#include <cstring>
#include <string>

#include "common/wstr.h"

namespace {

struct SingleByteMode {
    SingleByteMode() { CharClassSingleByte(); }
    ~SingleByteMode() { CharClassRestore(); }
};

TEST(CharClassTable, InitialContents)
{
    struct { int from, to; uint8_t value; } rows[] = {
        {0x00, 0x3F, 0x00}, {0x40, 0x7E, 0x08}, {0x7F, 0x7F, 0x00}, {0x80, 0x80, 0x08},
        {0x81, 0x9F, 0x0C}, {0xA0, 0xA0, 0x08}, {0xA1, 0xA5, 0x0A}, {0xA6, 0xDF, 0x09},
        {0xE0, 0xFC, 0x0C}, {0xFD, 0xFF, 0x00},
    };
    for (auto& r : rows)
        for (int b = r.from; b <= r.to; b++) EXPECT_EQ(CharClass[b], r.value) << std::hex << b;
    EXPECT_EQ(CharClass[-1], 0);
}

TEST(CharClassTable, SingleByteModeClearsLowBits)
{
    SingleByteMode e;
    for (int b = -1; b < 256; b++) EXPECT_EQ(CharClass[b] & 0x0F, 0) << b;
}

TEST(StrChrDbcs, TrailByteNeverMatches)
{
    // 表 is 0x95 0x5C and ソ is 0x83 0x5C; 0x83 0x7C would be a '|' trail.
    EXPECT_EQ(StrChrDbcs("表", '\\'), nullptr);
    EXPECT_EQ(StrChrDbcs("\x83\x7C", '|'), nullptr);
    const char* s = "表\\ソ\\";
    EXPECT_EQ(StrChrDbcs(s, '\\'), s + 2);
    EXPECT_EQ(StrRChrDbcs(s, '\\'), s + 5);
    EXPECT_EQ(StrRChrDbcs("表ソ", '\\'), nullptr);
    EXPECT_EQ(StrChrDbcs("abc", 0), nullptr);
    // A lead byte at the very end does not run past the terminator.
    EXPECT_EQ(StrChrDbcs("a\x82", 'x'), nullptr);
    SingleByteMode e;
    EXPECT_EQ(StrChrDbcs(s, '\\'), s + 1);
}

TEST(StrCase, LettersOnlyOutsideDoubleByteCharacters)
{
    char s[] = "ab\x82\x61z|\x82";
    StrUprDbcs(s);
    EXPECT_STREQ(s, "AB\x82\x61Z|\x82");
    char t[] = "AB\x82\x41Z";
    StrLwrDbcs(t);
    EXPECT_STREQ(t, "ab\x82\x41z");
}

TEST(StrLastChar, AndSetLastChar)
{
    EXPECT_EQ(StrLastChar(""), 0);
    EXPECT_EQ(StrLastChar("a\x95"), int8_t(0x95));
    char empty[4] = "";
    EXPECT_EQ(StrSetLastChar(empty, 'x'), -1);
    EXPECT_STREQ(empty, "");
    char s[] = "abc/";
    EXPECT_EQ(StrSetLastChar(s, 0), 3);
    EXPECT_STREQ(s, "abc");
}

TEST(StrTruncateDbcs, NeverSplitsACharacter)
{
    struct { const char* in; uint16_t n; const char* out; } cases[] = {
        {"表示", 3, "表"},       // n inside the second character: n-1 bytes left
        {"表示", 4, "表示"},
        {"表示", 1, ""},
        {"ab表", 3, "ab"},
        {"abcdef", 3, "abc"},
        {"abc", 10, "abc"},     // n beyond the string: unchanged
        {"a\x95\x5C" "b", 3, "a表"},
    };
    for (auto& c : cases) {
        char buf[32] = {};
        std::strcpy(buf, c.in);
        StrTruncateDbcs(buf, c.n);
        EXPECT_STREQ(buf, c.out) << c.in << " " << c.n;
    }
}

TEST(StrPrepend, InsertsInFront)
{
    char buf[32] = "name.txt";
    EXPECT_EQ(StrPrepend(buf, "/tmp/"), buf);
    EXPECT_STREQ(buf, "/tmp/name.txt");
}

TEST(StrEndsInLeadByte, Cases)
{
    struct { const char* s; uint16_t n; int want; } cases[] = {
        {"", 0, 1},
        {"\x82", 1, 2},
        {"\x82\xA0", 1, 2},
        {"\x82\xA0", 2, 1},
        {"ab\x82\xA0\x82", 5, 2},
        {"ab\x82\xA0\x82\xA0", 5, 2},
        {"ab\x82\xA0\x82\xA0", 6, 1},
        {"表\\", 2, 1},              // trail 0x5C ends the character
        {"ab\x95", 3, 2},
        {"\x82\xA0\x82\xA0\x82\xA0\x82", 7, 2},  // long run of double-byte characters
        {"\x82\xA0\x82\xA0\x82\xA0", 6, 1},
        {"\xB1\x82\xA0\x82", 4, 2},            // half-width kana then kanji
        {"\xB1\xB2\xB3\x82", 4, 1},            // half-width kana: 0x82 at 3 is lead only if...
    };
    // The last row: 0xB1..0xB3 are single bytes, so 0x82 at index 3 starts a
    // character and cutting after it splits it.
    cases[12].want = 2;
    for (auto& c : cases) EXPECT_EQ(StrEndsInLeadByte(c.s, c.n), c.want) << c.n;
    // A NUL met by the scan answers 1.
    EXPECT_EQ(StrEndsInLeadByte("\x82\x82\0\x82\x82\x82\x82\x82", 8), 1);
    {
        SingleByteMode e;
        EXPECT_EQ(StrEndsInLeadByte("\x82", 1), 1);
        EXPECT_EQ(StrEndsInLeadByte("ab\x82\xA0\x82", 5), 1);
    }
    SetLeadByteCheck(0);
    EXPECT_EQ(StrEndsInLeadByte("\x82", 1), 1);
    SetLeadByteCheck(1);
}

TEST(StrEndsInLeadByte, AgreesWithPlainScan)
{
    // Every cut of strings mixing the byte kinds: the narrowing of the
    // scan must not change the answer of a scan from the start.
    const char* alphabet[] = {"a", "\\", "\xB1", "表", "\x82\xA0", "\x88\x9F", "\x83|"};
    for (int seed = 0; seed < 3000; seed++) {
        std::string s;
        unsigned x = unsigned(seed) * 2654435761u;
        for (int i = 0; i < 9; i++, x = x * 1103515245u + 12345u) s += alphabet[(x >> 16) % 7];
        for (uint16_t n = 0; n <= s.size(); n++) {
            unsigned i = 0;
            while (i < n) i += IsLeadByte(uint8_t(s[i])) ? 2 : 1;
            EXPECT_EQ(StrEndsInLeadByte(s.c_str(), n), i == n + 1u ? 2 : 1) << s << " " << n;
        }
    }
}

TEST(FormatThousands, Groups)
{
    struct { int32_t v; const char* s; } cases[] = {
        {0, "0"}, {999, "999"}, {1000, "1,000"}, {1234567, "1,234,567"},
        {100000, "100,000"}, {2147483647, "2,147,483,647"},
    };
    for (auto& c : cases) EXPECT_STREQ(FormatThousands(c.v), c.s);
}

TEST(StrTrim, BlanksAndTabs)
{
    struct { const char* in; const char* both; const char* left; const char* right; } cases[] = {
        {" \t a b \t", "a b", "a b \t", " \t a b"},
        {"", "", "", ""},
        {" \t ", "", "", ""},
        {"x", "x", "x", "x"},
        {"　x ", "　x", "　x ", "　x"},   // a full-width space is not trimmed
    };
    for (auto& c : cases) {
        char a[32], b[32], d[32];
        std::strcpy(a, c.in);
        std::strcpy(b, c.in);
        std::strcpy(d, c.in);
        EXPECT_STREQ(StrTrim(a), c.both);
        EXPECT_STREQ(StrTrimLeft(b), c.left);
        StrTrimRight(d);
        EXPECT_STREQ(d, c.right);
    }
}

TEST(GetDateTime, FillsPlausibleValues)
{
    DosDate d{};
    DosTime t{};
    GetDateTime(&d, &t);
    EXPECT_GE(d.year, 2000);
    EXPECT_GE(d.month, 1);
    EXPECT_LE(d.month, 12);
    EXPECT_LE(t.hour, 23);
    EXPECT_LT(t.hundredths, 100);
    GetDateTime(nullptr, nullptr);
}

}  // namespace
