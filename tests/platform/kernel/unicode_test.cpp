// CP932 <-> Unicode: single and double bytes, the trail byte 0x5C, the
// vendor extensions, and strict refusal of what has no counterpart.
#include "plat/unicode.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Mapping {
    const char* sjis;   // bytes
    char32_t cp;
};

const Mapping kMappings[] = {
    {"\x41", U'A'},
    {"\x5C", U'\\'},           // CP932 keeps the backslash (not the yen sign)
    {"\x7E", U'~'},
    {"\xB1", U'\uFF71'},       // half-width katakana
    {"\x83\x5C", U'\u30BD'},   // ソ: trail byte 0x5C
    {"\x95\x5C", U'\u8868'},   // 表
    {"\x94\x5C", U'\u80FD'},   // 能
    {"\x8F\x5C", U'\u5341'},   // 十
    {"\x81\x5C", U'\u2015'},   // ―
    {"\x81\x60", U'\uFF5E'},   // ～ as CP932 maps it
    {"\x82\xA0", U'\u3042'},   // あ
    {"\x88\x9F", U'\u4E9C'},   // 亜: first level-1 kanji
    {"\x87\x40", U'\u2460'},   // ① (NEC row 13)
    {"\xFA\x40", U'\u2170'},   // ⅰ (IBM extension)
    {"\xEA\xA4", U'\u7199'},   // 熙: last JIS X 0208 kanji
};

TEST(Cp932, DecodesAndEncodesTable) {
    for (const Mapping& m : kMappings) {
        SCOPED_TRACE(testing::Message() << std::hex << (unsigned)m.cp);
        std::string bytes = m.sjis;
        char32_t cp = 0;
        ASSERT_EQ(plat::SjisDecode(reinterpret_cast<const unsigned char*>(bytes.data()),
                                   bytes.size(), &cp),
                  (int)bytes.size());
        EXPECT_EQ(cp, m.cp);
        unsigned char out[2] = {0, 0};
        ASSERT_EQ(plat::SjisEncode(m.cp, out), (int)bytes.size());
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out), bytes.size()), bytes);
    }
}

TEST(Cp932, DuplicatesEncodeToThePreferredCode) {
    // ≒ exists as 81E0 and as NEC 8790; ￢ as 81CA and as EEF9/FA54.
    unsigned char out[2];
    ASSERT_EQ(plat::SjisEncode(U'\u2252', out), 2);
    EXPECT_EQ(out[0], 0x81);
    EXPECT_EQ(out[1], 0xE0);
    ASSERT_EQ(plat::SjisEncode(U'\uFFE2', out), 2);
    EXPECT_EQ(out[0], 0x81);
    EXPECT_EQ(out[1], 0xCA);
    char32_t cp;
    const unsigned char nec[2] = {0x87, 0x90};
    ASSERT_EQ(plat::SjisDecode(nec, 2, &cp), 2);
    EXPECT_EQ(cp, U'\u2252');
}

TEST(Cp932, RefusesInvalidBytes) {
    const char* invalid[] = {"\x80", "\xA0", "\xFD", "\xFF", "\x81", "\x81\x7F", "\x81\x20", "\x85\x40"};
    for (const char* s : invalid) {
        std::string bytes = s;
        SCOPED_TRACE(testing::Message() << std::hex << (unsigned)(unsigned char)bytes[0]);
        char32_t cp;
        EXPECT_EQ(plat::SjisDecode(reinterpret_cast<const unsigned char*>(bytes.data()),
                                   bytes.size(), &cp), 0);
    }
    unsigned char out[2];
    EXPECT_EQ(plat::SjisEncode(U'\u00E9', out), 0);      // é is not in CP932
    EXPECT_EQ(plat::SjisEncode(U'\U0001F600', out), 0);
}

TEST(Cp932, WholeStringsReportTheFirstBadOffset) {
    std::string utf8;
    ASSERT_TRUE(plat::SjisToUtf8("\x95\x5C\x8E\xA6 a\\b", &utf8));
    EXPECT_EQ(utf8, std::string(reinterpret_cast<const char*>(u8"表示 a\\b")));
    std::string sjis;
    ASSERT_TRUE(plat::Utf8ToSjis(utf8, &sjis));
    EXPECT_EQ(sjis, "\x95\x5C\x8E\xA6 a\\b");

    size_t bad = 99;
    utf8 = "kept";
    EXPECT_FALSE(plat::SjisToUtf8("ab\x80" "cd", &utf8, &bad));
    EXPECT_EQ(bad, 2u);
    EXPECT_EQ(utf8, "kept");   // untouched on failure
    EXPECT_FALSE(plat::SjisToUtf8("ab\x95", &utf8, &bad));   // a lead byte at the end
    EXPECT_EQ(bad, 2u);

    EXPECT_FALSE(plat::Utf8ToSjis("x\xC3\xA9y", &sjis, &bad));   // é
    EXPECT_EQ(bad, 1u);
    EXPECT_FALSE(plat::Utf8ToSjis("\xC0\xAF", &sjis, &bad));     // overlong '/'
    EXPECT_EQ(bad, 0u);
    EXPECT_FALSE(plat::Utf8ToSjis("ab\xED\xA0\x80", &sjis, &bad));   // a surrogate
    EXPECT_EQ(bad, 2u);
}

}  // namespace

// Characters that Shift-JIS holds only as a sibling are converted to it, and
// the sibling converts to the same bytes again.
TEST(Unicode, OneWayCharactersSettleOnTheirShiftJisForm) {
    std::string sjis, back, again;
    ASSERT_TRUE(plat::Utf8ToSjis("\xC2\xA3", &sjis));   // U+00A3 POUND SIGN
    EXPECT_EQ(sjis, "\x81\x92");
    ASSERT_TRUE(plat::SjisToUtf8(sjis, &back));
    ASSERT_TRUE(plat::Utf8ToSjis(back, &again));
    EXPECT_EQ(again, sjis);
}
