// The wildcard matcher and the pattern syntax: tables of pattern, text and
// the match a person would see (byte offset and length), under the
// options that change what counts as equal.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "common/wstr.h"
#include "search/matcher.h"
#include "search/pattern.h"
#include "search/searchset.h"
#include "textstore/kanjiconv.h"
#include "textstore/linereader.h"

namespace {

struct Found {
    int Start;   // -1 none, -2 the pattern was refused
    int Length;
    bool operator==(const Found&) const = default;
};

std::ostream& operator<<(std::ostream& o, const Found& f) { return o << "{" << f.Start << "," << f.Length << "}"; }

Found Find(const std::string& pattern, const std::string& text)
{
    SearchUnit compiled[PATTERN_CAPACITY];
    uint16_t flags = 0;
    if (!CompilePattern(compiled, PATTERN_CAPACITY, pattern.c_str(), &flags, nullptr)) return {-2, 0};
    static SearchUnit units[CONVERTED_ENTRIES];
    static int16_t offsets[CONVERTED_ENTRIES];
    ConvertTextForMatch(units, offsets, text.data(), int16_t(text.size()), SearchState.Case);
    int16_t start = 0, length = 0;
    MatchPattern(compiled, units, offsets, &start, &length);
    return {start, length};
}

class MatcherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SearchState = SearchStateRecord{};
        SetLongestMatch(1);
    }
    void TearDown() override
    {
        SearchState = SearchStateRecord{};
        SetLongestMatch(1);
        FreeEquivalenceTable();
        CharClassRestore();
        SetEscapeSwitch(true);
    }
};

struct Row {
    const char* Pattern;
    std::string Text;
    Found Expected;
};

void RunTable(const std::vector<Row>& rows)
{
    for (const Row& r : rows) EXPECT_EQ(Find(r.Pattern, r.Text), r.Expected) << r.Pattern << " in " << r.Text;
}

TEST_F(MatcherTest, WildcardsAnchorsAndEscapes)
{
    RunTable({
        {"b", "abc", {1, 1}},
        {"a?c", "xabc", {1, 3}},
        {"a?c", "ac", {-1, 0}},
        {"a*c", "abbbc", {0, 5}},
        {"*", "abc", {0, 3}},
        {"*", "", {-1, 0}},           // a lone star needs a character
        {"^a", "aa", {0, 1}},
        {"^a", "ba", {-1, 0}},
        {"a^", "xa^", {1, 2}},         // not first: a literal
        {"c$", "cac", {2, 1}},
        {"a$b", "a$b", {0, 3}},        // not last: a literal
        {"$", "", {0, 0}},
        {"$", "abc", {-1, 0}},
        {"^", "abc", {0, 0}},
        {"^", "", {0, 0}},
        {"^$", "", {0, 0}},
        {"abc$", "abcabc", {3, 3}},
        {"\\^\\$", "x^$", {1, 2}},
        {"\\*\\?\\\\", "a*?\\", {1, 3}},
        {"a\\tb", "a\tb", {0, 3}},
        {"b\\n", "ab", {1, 1}},         // \n is the line-end anchor
        {"\\x41", "zA", {1, 1}},
        {"\\x00", std::string("a\0b", 3), {1, 1}},
        {"b", std::string("\0\0b", 3), {2, 1}},  // a NUL never ends the text early
        {"\\q", "q", {-2, 0}},
        {"\\x4", "x4", {-2, 0}},
        {"\\xZZ", "x", {-2, 0}},
        {"", "a", {-2, 0}},
    });
}

TEST_F(MatcherTest, StarsAreCountedAndBounded)
{
    RunTable({
        {"a**b", "axxb", {0, 4}},        // two stars in a row count as one
        {"*a*a*a*a*", "aaaa", {0, 4}},   // five stars compile
        {"*a*a*a*a*a*", "aaaaa", {-2, 0}},
        {"*a*a*a*a*b", "aaaab", {0, 5}},
    });
    // Every character a unit: a longer line of a's with no b is refused in
    // bounded time (it was exponential in the stars).
    EXPECT_EQ(Find("*a*a*a*a*b", std::string(2000, 'a')), (Found{-1, 0}));
    EXPECT_EQ(Find("*a*a*a*a*b", std::string(2000, 'a') + "b"), (Found{0, 2001}));
}

TEST_F(MatcherTest, LongestAndShortestRun)
{
    EXPECT_EQ(Find("a*b", "axbyb"), (Found{0, 5}));
    EXPECT_EQ(Find("*", "abc"), (Found{0, 3}));
    SetLongestMatch(0);
    EXPECT_EQ(Find("a*b", "axbyb"), (Found{0, 3}));
    EXPECT_EQ(Find("*", "abc"), (Found{0, 3}));  // a star at the end still takes the rest
    EXPECT_EQ(Find("｛*｝", "｛a｝text｛b｝"), (Found{0, 5}));
}

TEST_F(MatcherTest, MatchesStayOnCharacterBoundaries)
{
    // 0x5C is the trail byte of 表 and of ソ; 0xFF 0x41 is an escape pair.
    RunTable({
        {"\\\\", "表\\", {2, 1}},
        {"?", "表", {0, 2}},
        {"??", "ソa", {0, 3}},
        {"A", "\xFF" "AA", {2, 1}},
        {"\\x82", "\x82\xA0" "\xFF\x82", {2, 2}},   // only the stored escape pair
        {"\\xFF", "\xFF\xFF", {0, 2}},
        {"示", "表示", {2, 2}},
    });
}

TEST_F(MatcherTest, CaseFolding)
{
    SearchState.Case = 0;
    RunTable({
        {"abc", "xABC", {1, 3}},
        {"ABC", "abc", {0, 3}},
        {"\\x41", "a", {0, 1}},
        {"ａ", "Ａ", {-1, 0}},          // double-byte characters keep their case
        {"\xE9", "\xC9", {-1, 0}},      // Latin-1 folds only outside Japanese mode
    });
    SearchState.Case = 1;
    EXPECT_EQ(Find("abc", "ABC"), (Found{-1, 0}));
    // Option -E: single bytes only, Latin-1 capitals fold, 0xF7 and 0xFF never.
    CharClassSingleByte();
    SetEscapeSwitch(false);
    SearchState.Case = 0;
    RunTable({
        {"\xE9", "\xC9", {0, 1}},
        {"\xC9", "\xE9", {0, 1}},
        {"\xF7", "\xD7", {-1, 0}},
        {"\xFF", "\xDF", {-1, 0}},
        {"\\\\", "\x95\\", {1, 1}},   // no double-byte characters: any byte starts a match
    });
}

TEST_F(MatcherTest, FuzzyFoldsWidthKanaAndCase)
{
    SearchState.Aimai = 1;
    RunTable({
        {"ｶﾞｲﾄﾞ", "ガイド", {0, 6}},
        {"ｶﾞｲﾄﾞ", "がいど", {0, 6}},
        {"ｶﾞｲﾄﾞ", "ｶﾞｲﾄﾞ", {0, 5}},
        {"がいど", "ｶﾞｲﾄﾞ", {0, 5}},
        {"ABC", "ａｂｃ", {0, 6}},
        {"abc", "ABC", {0, 3}},
        {"ｐ", "P", {0, 1}},
        {"ﾊﾟ", "パ", {0, 2}},
        {"ヴ", "ｳﾞ", {0, 2}},
        {"？", "?", {0, 1}},
        {"?", "？", {0, 2}},             // a typed ? stays a wildcard
    });
}

TEST_F(MatcherTest, FuzzyKatakanaRules)
{
    SearchState.Aimai = 1;
    struct { const char* Pattern; const char* Text; int Length; } rows[] = {
        {"ー", "－", 2},            // 1: the dashes
        {"―", "‐", 2},
        {"ア", "ァ", 2},            // 3: small and large
        {"ュ", "ユ", 2},
        {"オ", "ォ", -1},           // no pair for オ
        {"ワ", "ヮ", -1},
        {"シェ", "セ", 2},          // 4
        {"ファ", "ハ", 2},
        {"セ", "シェ", 4},          // 5
        {"ハ", "ファ", 4},
        {"ティ", "ツィ", 4},        // 6
        {"チ", "ティ", 4},          // 7
        {"ティ", "チ", 2},          // 8
        {"パ", "ハ゜", 4},          // 9: a separate semi-voiced mark
        {"ガ", "カ゛", 4},          // 10: a separate voiced mark
        {"ヴ", "ウ゛", 4},
        {"ヂ", "ジ", 2},            // 11
        {"ズ", "ヅ", 2},
        {"ヴァ", "バ", 2},          // 12
        {"ディ", "ジ", 2},
        {"ジェ", "ゼ", 2},
        {"バ", "ヴァ", 4},          // 13
        {"ジ", "ディ", 4},
        {"ゼ", "ジェ", 4},
        {"バ", "ウ゛ァ", 6},        // the mark and the small letter are taken whole
        {"ヴュ", "ビュ", 4},        // 14
        {"ビュ", "ヴュ", 4},
        {"ヴァイオリン", "バイオリン", 10},
        {"ティ", "チ", 2},
        {"カ", "サ", -1},
    };
    for (auto& r : rows)
        EXPECT_EQ(Find(r.Pattern, r.Text), (Found{r.Length < 0 ? -1 : 0, r.Length < 0 ? 0 : r.Length}))
            << r.Pattern << " in " << r.Text;
    SearchState.Aimai = 0;
    EXPECT_EQ(Find("ア", "ァ"), (Found{-1, 0}));
}

TEST_F(MatcherTest, EquivalenceTable)
{
    char path[] = "/tmp/vjfind1XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const char file[] = "〇零れい コメント\r\n 零禁止\r\n# comment\r\n";
    ASSERT_EQ(write(fd, file, sizeof file - 1), ssize_t(sizeof file - 1));
    close(fd);
    ASSERT_TRUE(AllocReadBuffers());
    ASSERT_EQ(LoadEquivalenceFile(path), 1);
    std::remove(path);
    SearchState.Same1 = 1;
    SearchUnit compiled[PATTERN_CAPACITY];
    uint16_t flags;
    int16_t used = -1;
    ASSERT_EQ(CompilePattern(compiled, PATTERN_CAPACITY, "零", &flags, &used), 1);
    EXPECT_EQ(used, 1);
    ASSERT_EQ(CompilePattern(compiled, PATTERN_CAPACITY, "abc", &flags, &used), 1);
    EXPECT_EQ(used, 0);
    RunTable({
        {"零", "〇", {0, 2}},
        {"〇", "零", {0, 2}},
        {"れ", "い", {0, 2}},
        {"零", "禁", {-1, 0}},        // a line starting with a blank is ignored
    });
    SearchState.Same1 = 0;
    EXPECT_EQ(Find("零", "〇"), (Found{-1, 0}));
}

TEST_F(MatcherTest, PatternFlagsAndWordBytes)
{
    SearchUnit compiled[PATTERN_CAPACITY];
    uint16_t flags = 0;
    ASSERT_EQ(CompilePattern(compiled, PATTERN_CAPACITY, "a^*?\\n", &flags, nullptr), 1);
    EXPECT_EQ(flags, PATTERN_HAS_CARET | PATTERN_HAS_DOLLAR | PATTERN_HAS_STAR | PATTERN_HAS_ANY);
    EXPECT_EQ(PatternFirstByte(compiled), 'a');
    EXPECT_EQ(PatternLastByte(compiled), 255);
    ASSERT_EQ(CompilePattern(compiled, PATTERN_CAPACITY, "表x", &flags, nullptr), 1);
    EXPECT_EQ(PatternFirstByte(compiled), 255);
    EXPECT_EQ(PatternLastByte(compiled), 'x');
    // The capacity holds the units and the terminator.
    EXPECT_EQ(CompilePattern(compiled, 4, "abc", &flags, nullptr), 1);
    EXPECT_EQ(CompilePattern(compiled, 4, "abcd", &flags, nullptr), 0);
    EXPECT_EQ(CompilePattern(compiled, 4, "ab*", &flags, nullptr), 0);
}

TEST(SearchPatterns, DecodeAndEscape)
{
    SearchState = SearchStateRecord{};
    SearchState.Case = 0;
    char out[64];
    struct { const char* Source; std::string Bytes; } rows[] = {
        {"a\\tb", "a\tb"}, {"\\\\", "\\"}, {"\\x41a", "Aa"},  // no folding in replacements
        {"\\x82", "\xFF\x82"}, {"表\\n", "表\n"}, {"\\x00", std::string(1, '\0')},
    };
    for (auto& r : rows) {
        int16_t n = DecodeEscapes(out, r.Source);
        EXPECT_EQ(std::string(out, size_t(n < 0 ? 0 : n)), r.Bytes) << r.Source;
    }
    EXPECT_EQ(DecodeEscapes(out, "a\\q"), -1);
    EXPECT_EQ(SearchState.Case, 0);

    char text[128];
    std::strcpy(text, "C:\\temp\ta*b");
    EXPECT_EQ(EscapeLiteral(text, 74), 1);
    EXPECT_STREQ(text, "C:\\\\temp\\ta\\*b");  // a real backslash is never read as \t
    std::strcpy(text, "^表$?");
    EXPECT_EQ(EscapeLiteral(text, 74), 1);
    EXPECT_STREQ(text, "\\^表\\$\\?");
    std::string stars(40, '*');
    std::strcpy(text, stars.c_str());
    EXPECT_EQ(EscapeLiteral(text, 74), 0);     // 80 bytes escaped: refused, text kept
    EXPECT_EQ(std::string(text), stars);
    SearchState = SearchStateRecord{};
}

// A plain backtracking matcher on the same units: what a match is, without
// the memo or the head scan.
int ReferenceAt(const SearchUnit* p, const SearchUnit* t, int n, int i, bool longest)
{
    if (!*p) return i;
    if (*p == UNIT_STAR) {
        p += 2;
        if (!*p) return n;
        int found = -1;
        for (int s = longest ? n : i; longest ? s >= i : s <= n; s += longest ? -1 : 1) {
            int r = ReferenceAt(p, t, n, s, longest);
            if (r >= 0) {
                found = r;
                break;
            }
        }
        return found;
    }
    if (*p == UNIT_LINE_END) return i == n ? ReferenceAt(p + 1, t, n, i, longest) : -1;
    if (*p == UNIT_LINE_START) return i == 0 ? ReferenceAt(p + 1, t, n, i, longest) : -1;
    if (i >= n) return -1;
    if (*p != UNIT_ANY && *p != t[i]) return -1;
    return ReferenceAt(p + 1, t, n, i + 1, longest);
}

TEST_F(MatcherTest, AgreesWithPlainBacktracking)
{
    std::mt19937 random(20261227);
    const char* pieces[] = {"a", "b", "*", "?", "表", "\\*"};
    for (int round = 0; round < 4000; round++) {
        std::string pattern;
        if (random() % 4 == 0) pattern += "^";
        int len = 1 + int(random() % 6);
        for (int i = 0; i < len; i++) pattern += pieces[random() % 6];
        if (random() % 4 == 0) pattern += "$";
        std::string text;
        int tlen = int(random() % 12);
        for (int i = 0; i < tlen; i++) {
            int c = int(random() % 5);
            text += c == 0 ? "表" : c == 1 ? "*" : c % 2 ? "a" : "b";
        }
        bool longest = random() % 2;
        SetLongestMatch(longest);
        SearchUnit compiled[PATTERN_CAPACITY];
        uint16_t flags;
        if (!CompilePattern(compiled, PATTERN_CAPACITY, pattern.c_str(), &flags, nullptr)) continue;
        SearchUnit units[64];
        int16_t offsets[64];
        ConvertTextForMatch(units, offsets, text.data(), int16_t(text.size()), 1);
        int n = 0;
        while (units[n]) n++;
        Found expected{-1, 0};
        bool caretAlone = compiled[0] == UNIT_LINE_START && !compiled[1];
        if (n == 0 || caretAlone) {
            // Empty texts and a lone ^ follow their own rule.
            continue;
        }
        for (int i = 0; i < n; i++) {
            int end = ReferenceAt(compiled, units, n, i, longest);
            if (end >= 0) {
                expected = {offsets[i], offsets[end] - offsets[i]};
                break;
            }
        }
        ASSERT_EQ(Find(pattern, text), expected) << pattern << " in " << text << (longest ? " longest" : " shortest");
    }
}

}  // namespace
