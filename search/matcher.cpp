// The wildcard matcher.  A search compiles its pattern once and converts
// each line piece once; matching then compares units.  Folding happens on
// both sides alike: case (a-z, and the Latin-1 capitals outside Japanese
// mode), the equivalent-character table, and in fuzzy mode width,
// hiragana/katakana and a fixed set of variant katakana spellings.
//
// A * tries every run length of the rest of the line.  The result of the
// rest of the pattern after star k at text position t depends on (t, k)
// alone, so it is memoised per match attempt; with up to five stars a line
// of n units then costs O(5 n) star steps instead of O(n^5).
#include "search/matcher.h"

#include <cstring>

#include "common/wstr.h"
#include "search/pattern.h"
#include "search/searchset.h"
#include "textstore/errorlog.h"
#include "textstore/kanjiconv.h"

[[maybe_unused]] static const char Version[] = "@(#)matcher.cpp version=1";

static int16_t LongestMatch = 1;

void SetLongestMatch(int16_t on) { LongestMatch = on; }
int16_t GetLongestMatch() { return LongestMatch; }

// A double-byte character of a literal as its unit.  The fuzz build's UTF-8
// literals are longer; they give the first katakana, so the tables below
// still build there.
template <size_t N>
static constexpr uint16_t K(const char (&s)[N])
{
    if constexpr (N != 3) return 0x8340;
    else return uint16_t(uint8_t(s[0]) << 8 | uint8_t(s[1]));
}

static const char FULL_WIDTH_ASCII[] =
    "　！”＃＄％＆’（）＊＋，－．／０１２３４５６７８９：；＜＝＞？＠ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯ"
    "ＰＱＲＳＴＵＶＷＸＹＺ［￥］＾＿‘ａｂｃｄｅｆｇｈｉｊｋｌｍｎｏｐｑｒｓｔｕｖｗｘｙｚ｛｜｝￣";
static_assert(!LiteralsAreShiftJis || sizeof FULL_WIDTH_ASCII == 95 * 2 + 1);
static const char FULL_WIDTH_KANA[] =
    "。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨ"
    "ラリルレロワン゛゜";
static_assert(!LiteralsAreShiftJis || sizeof FULL_WIDTH_KANA == 63 * 2 + 1);

enum : uint8_t { KANA_VOICED_NEXT = 0x01, KANA_SEMI_VOICED = 0x02, KANA_HAS_SMALL = 0x04 };
static constexpr uint16_t KANA_FIRST = 0x8340, KANA_LAST = 0x8396;

struct KanaFlags {
    uint8_t Bits[KANA_LAST - KANA_FIRST + 1] = {};
    constexpr KanaFlags()
    {
        constexpr uint16_t voiced[] = {K("カ"), K("キ"), K("ク"), K("ケ"), K("コ"), K("サ"), K("シ"),
                                       K("ス"), K("セ"), K("ソ"), K("タ"), K("チ"), K("ツ"), K("テ"),
                                       K("ト"), K("ハ"), K("ヒ"), K("フ"), K("ヘ"), K("ホ")};
        constexpr uint16_t semi[] = {K("ハ"), K("ヒ"), K("フ"), K("ヘ"), K("ホ")};
        constexpr uint16_t large[] = {K("ア"), K("イ"), K("ウ"), K("エ"), K("ヤ"), K("ユ"), K("ヨ"), K("ワ")};
        for (uint16_t c : voiced) Bits[c - KANA_FIRST] |= KANA_VOICED_NEXT;
        for (uint16_t c : semi) Bits[c - KANA_FIRST] |= KANA_SEMI_VOICED;
        for (uint16_t c : large) Bits[c - KANA_FIRST] |= KANA_HAS_SMALL;
    }
};
static constexpr KanaFlags KANA_FLAGS;

static uint8_t KanaFlag(uint16_t c)
{
    return c >= KANA_FIRST && c <= KANA_LAST ? KANA_FLAGS.Bits[c - KANA_FIRST] : 0;
}

uint16_t FoldFuzzyDoubleByte(uint16_t code)
{
    if (code >= 0x8281 && code <= 0x829A) return uint16_t(code - 0x21);
    if (code >= 0x829F && code <= 0x82DD) return uint16_t(code + 0xA1);
    if (code >= 0x82DE && code <= 0x82F1) return uint16_t(code + 0xA2);
    return code;
}

// The full-width form of a byte; joined 2 when next (a half-width voiced or
// semi-voiced mark) was taken into it, 1 when converted, 0 unchanged.
static uint16_t FullWidthOf(uint8_t c, uint8_t next, int* result)
{
    if (c >= 0x20 && c <= 0x7E) {
        *result = 1;
        return uint16_t(uint8_t(FULL_WIDTH_ASCII[(c - 0x20) * 2]) << 8 | uint8_t(FULL_WIDTH_ASCII[(c - 0x20) * 2 + 1]));
    }
    if (c >= 0xA1 && c <= 0xDF) {
        uint16_t unit =
            uint16_t(uint8_t(FULL_WIDTH_KANA[(c - 0xA1) * 2]) << 8 | uint8_t(FULL_WIDTH_KANA[(c - 0xA1) * 2 + 1]));
        *result = 1;
        if (next == 0xDE && ((c >= 0xB6 && c <= 0xC4) || (c >= 0xCA && c <= 0xCE))) {
            *result = 2;
            return uint16_t(unit + 1);
        }
        if (next == 0xDE && c == 0xB3) {
            *result = 2;
            return K("ヴ");
        }
        if (next == 0xDF && c >= 0xCA && c <= 0xCE) {
            *result = 2;
            return uint16_t(unit + 2);
        }
        return unit;
    }
    *result = 0;
    return c;
}

static uint16_t FuzzySingleByte(uint8_t c, uint8_t next, int* joined)
{
    if (c >= 'a' && c <= 'z') c = uint8_t(c - 0x20);
    int result = 0;
    uint16_t unit = FullWidthOf(c, next, &result);
    *joined = result == 2;
    return unit;
}

int16_t CompilePattern(SearchUnit* units, int16_t capacity, const char* pattern, uint16_t* flags,
                       int16_t* usedEquivalence)
{
    if (usedEquivalence) *usedEquivalence = 0;
    if (!units || !pattern || !flags) return 0;
    *flags = 0;
    if (!*pattern || *pattern == '\n') return 0;
    int n = 0, stars = 0;
    const char* p = pattern;
    while (*p && *p != '\n') {
        uint8_t c = uint8_t(*p);
        int room = c == '*' ? 2 : 1;
        if (n + room + 1 > capacity) return 0;
        if (c == '?') {
            units[n++] = UNIT_ANY;
            *flags |= PATTERN_HAS_ANY;
            p++;
        } else if (c == '^') {
            units[n] = n == 0 ? UNIT_LINE_START : 0x005E;
            n++;
            *flags |= PATTERN_HAS_CARET;
            p++;
        } else if (c == '$') {
            bool last = p[1] == 0 || p[1] == '\n';
            units[n++] = last ? UNIT_LINE_END : 0x0024;
            *flags |= PATTERN_HAS_DOLLAR;
            p++;
        } else if (c == '*') {
            p++;
            if (n >= 2 && units[n - 2] == UNIT_STAR) continue;
            if (++stars > MAX_PATTERN_STARS) return 0;
            units[n++] = UNIT_STAR;
            units[n++] = UNIT_ANY;
            *flags |= PATTERN_HAS_STAR;
        } else {
            uint16_t v = ReadPatternChar(&p);
            if (v == UNIT_BAD_ESCAPE) return 0;
            if (v == 0) {
                units[n++] = UNIT_NUL;
            } else if (v == 0x0A) {
                if (n > 0 && units[n - 1] == UNIT_LINE_END) {
                    units[n++] = 0x000A;
                } else {
                    units[n++] = UNIT_LINE_END;
                    *flags |= PATTERN_HAS_DOLLAR;
                }
            } else {
                int16_t used = 0;
                v = MapEquivalentChar(v, &used);
                if (used && usedEquivalence) *usedEquivalence = 1;
                if (SearchState.Aimai) {
                    if (v < 0x100) {
                        int joined = 0;
                        v = FuzzySingleByte(uint8_t(v), uint8_t(*p), &joined);
                        if (joined) p++;
                    } else {
                        v = FoldFuzzyDoubleByte(v);
                    }
                }
                units[n++] = v;
            }
        }
    }
    units[n] = 0;
    return 1;
}

static uint8_t FoldTextByte(uint8_t c, int16_t caseSensitive)
{
    if (caseSensitive) return c;
    if (c >= 'a' && c <= 'z') return uint8_t(c - 0x20);
    if (!DoubleByteMode() && c >= 0xE0 && c <= 0xFE && c != 0xF7) return uint8_t(c - 0x20);
    return c;
}

// The conversion's tables for one setting of the Japanese mode and the
// escape switch: what each byte is (the first of two, or one unit alone)
// and the unit of a byte alone in each of the three foldings.
enum : uint8_t { BYTE_ALONE = 0, BYTE_FIRST_OF_TWO = 1 };
static struct {
    bool Ready;
    bool DoubleByte, Escapes;
    uint8_t Kind[256];
    SearchUnit Alone[3][256];  // case-sensitive, case-folded, fuzzy
} ConvertTables;

static void PrepareConvertTables(bool escapes)
{
    bool doubleByte = DoubleByteMode();
    if (ConvertTables.Ready && ConvertTables.DoubleByte == doubleByte && ConvertTables.Escapes == escapes) return;
    ConvertTables.Ready = true;
    ConvertTables.DoubleByte = doubleByte;
    ConvertTables.Escapes = escapes;
    for (int c = 0; c < 256; c++) {
        uint8_t b = uint8_t(c);
        ConvertTables.Kind[c] = (b == 0xFF && escapes) || (b != 0 && IsLeadByte(b)) ? BYTE_FIRST_OF_TWO : BYTE_ALONE;
        int joined = 0;
        ConvertTables.Alone[0][c] = c ? FoldTextByte(b, 1) : SearchUnit(UNIT_NUL);
        ConvertTables.Alone[1][c] = c ? FoldTextByte(b, 0) : SearchUnit(UNIT_NUL);
        ConvertTables.Alone[2][c] = c ? FuzzySingleByte(b, 0, &joined) : SearchUnit(UNIT_NUL);
    }
}

int16_t ConvertTextForMatch(SearchUnit* units, int16_t* offsets, const char* text, int16_t length,
                            int16_t caseSensitive)
{
    if (length > CONVERTED_ENTRIES - 1) length = CONVERTED_ENTRIES - 1;
    const uint8_t* s = reinterpret_cast<const uint8_t*>(text);
    bool aimai = SearchState.Aimai != 0;
    bool table = SearchState.Same1 && HasEquivalenceTable();
    PrepareConvertTables(EscapeSwitchOn() && DoubleByteMode());
    const uint8_t* kind = ConvertTables.Kind;
    const SearchUnit* alone = ConvertTables.Alone[aimai ? 2 : caseSensitive ? 0 : 1];
    int n = 0;
    for (int i = 0; i < length;) {
        offsets[n] = int16_t(i);
        uint8_t c = s[i];
        if (kind[c] == BYTE_ALONE || i + 1 == length) {
            units[n++] = alone[c];
            i++;
        } else if (c == 0xFF) {
            units[n++] = uint16_t(UNIT_ESCAPE_PAIR | s[i + 1]);
            i += 2;
        } else {
            uint16_t code = uint16_t(c << 8 | s[i + 1]);
            if (table) code = MapEquivalentChar(code, nullptr);
            units[n++] = aimai ? FoldFuzzyDoubleByte(code) : code;
            i += 2;
        }
    }
    offsets[n] = length;
    units[n] = 0;
    return 1;
}

// ---------------------------------------------------------------------------
// Matching

static bool IsDash(uint16_t u) { return u == 0x815B || u == 0x815C || u == 0x815D || u == 0x817C; }
static bool IsKatakana(uint16_t u) { return u >= 0x8340 && u <= 0x8394; }
static bool IsTsuiTei(uint16_t a, uint16_t b) { return (a == K("ツ") || a == K("テ")) && b == K("ィ"); }

// The fuzzy rules for two different units; false when none applies.
static bool FuzzyPairMatch(const SearchUnit* text, const SearchUnit* pattern, int* tn, int* pn)
{
    SearchUnit t[4] = {text[0], 0, 0, 0};
    for (int i = 1; i < 4 && t[i - 1]; i++) t[i] = text[i];
    SearchUnit p0 = pattern[0], p1 = p0 ? pattern[1] : 0;
    int n = 1;
    auto take = [&](int a, int b) {
        *tn = a;
        *pn = b;
        return true;
    };
    if (IsDash(t[0]) && IsDash(p0)) return take(1, 1);
    if (!IsKatakana(t[0]) || !IsKatakana(p0)) return false;
    auto smallOf = [](uint16_t small, uint16_t large) {
        return small + 1 == large && (KanaFlag(large) & KANA_HAS_SMALL) && large <= 0x838E;
    };
    if (smallOf(t[0], p0) || smallOf(p0, t[0])) return take(1, 1);
    if ((t[0] == K("セ") && p0 == K("シ") && p1 == K("ェ")) || (t[0] == K("ハ") && p0 == K("フ") && p1 == K("ァ")))
        return take(1, 2);
    if ((t[0] == K("シ") && t[1] == K("ェ") && p0 == K("セ")) || (t[0] == K("フ") && t[1] == K("ァ") && p0 == K("ハ")))
        return take(2, 1);
    if (IsTsuiTei(t[0], t[1]) && IsTsuiTei(p0, p1)) return take(2, 2);
    if (IsTsuiTei(t[0], t[1]) && p0 == K("チ")) return take(2, 1);
    if (t[0] == K("チ") && IsTsuiTei(p0, p1)) return take(1, 2);
    if (t[1] == K("゜") && (KanaFlag(t[0]) & KANA_SEMI_VOICED)) {
        t[0] = uint16_t(t[0] + 2);
        n = 2;
        t[1] = t[2];
        t[2] = t[3];
        if (p0 == t[0]) return take(n, 1);
    }
    if (t[1] == K("゛") && ((KanaFlag(t[0]) & KANA_VOICED_NEXT) || t[0] == K("ウ"))) {
        t[0] = t[0] == K("ウ") ? K("ヴ") : uint16_t(t[0] + 1);
        n = 2;
        t[1] = t[2];
        t[2] = t[3];
        if (p0 == t[0]) return take(n, 1);
    }
    if ((t[0] == K("ジ") && p0 == K("ヂ")) || (t[0] == K("ヂ") && p0 == K("ジ")) || (t[0] == K("ズ") && p0 == K("ヅ")) ||
        (t[0] == K("ヅ") && p0 == K("ズ")))
        return take(n, 1);
    if ((t[0] == K("バ") && p0 == K("ヴ") && p1 == K("ァ")) ||
        ((t[0] == K("ジ") || t[0] == K("ヂ")) && p0 == K("デ") && p1 == K("ィ")) ||
        (t[0] == K("ゼ") && p0 == K("ジ") && p1 == K("ェ")))
        return take(n, 2);
    if ((t[0] == K("ヴ") && t[1] == K("ァ") && p0 == K("バ")) ||
        (t[0] == K("デ") && t[1] == K("ィ") && (p0 == K("ジ") || p0 == K("ヂ"))) ||
        (t[0] == K("ジ") && t[1] == K("ェ") && p0 == K("ゼ")))
        return take(n + 1, 1);
    if ((t[0] == K("ビ") && t[1] == K("ュ") && p0 == K("ヴ") && p1 == K("ュ")) ||
        (t[0] == K("ヴ") && t[1] == K("ュ") && p0 == K("ビ") && p1 == K("ュ")))
        return take(n + 1, 2);
    return false;
}

// The text units a fuzzy pair rule may look at besides the first: the
// rules look at most three text units and only at dashes, katakana, small
// kana and the two marks after the first, so trying those is enough.
static constexpr SearchUnit FOLLOWERS[] = {0, K("ァ"), K("ィ"), K("ェ"), K("ュ"), K("゛"), K("゜")};
static constexpr SearchUnit DASHES[] = {0x815B, 0x815C, 0x815D, 0x817C};

// Calls taken(t0, tn, pn) for every first text unit other than the
// pattern's own first unit that a fuzzy pair rule matches to the pattern's
// start, with what the rule consumes, until it answers true; true then.
template <class Taken>
static bool AnyFuzzyRule(const SearchUnit* pattern, Taken taken)
{
    SearchUnit p0 = pattern[0];
    if (!IsKatakana(p0) && !IsDash(p0)) return false;
    auto tryFirst = [&](SearchUnit t0) {
        if (t0 == p0) return false;
        for (SearchUnit t1 : FOLLOWERS)
            for (SearchUnit t2 : FOLLOWERS) {
                if (!t1 && t2) break;
                SearchUnit text[4] = {t0, t1, t2, 0};
                int tn, pn;
                if (FuzzyPairMatch(text, pattern, &tn, &pn) && taken(t0, tn, pn)) return true;
            }
        return false;
    };
    for (SearchUnit d : DASHES)
        if (tryFirst(d)) return true;
    for (SearchUnit k = 0x8340; k <= 0x8394; k++)
        if (tryFirst(k)) return true;
    return false;
}

// Folded text units that can begin text the pattern's first unit matches
// (with the unit after it) in fuzzy mode: the unit itself and the first
// units of every fuzzy pair rule that takes it.
int FuzzyHeadUnits(const SearchUnit* pattern, SearchUnit* out, int room)
{
    SearchUnit p0 = pattern[0];
    if (!p0 || p0 >= UNIT_RESERVED || room < 1) return -1;
    int n = 0;
    out[n++] = p0;
    bool full = AnyFuzzyRule(pattern, [&](SearchUnit t0, int, int) {
        if (t0 == out[n - 1]) return false;
        if (n >= room) return true;
        out[n++] = t0;
        return false;
    });
    return full ? -1 : n;
}

bool FuzzyUnitAlone(const SearchUnit* pattern, int i)
{
    SearchUnit u = pattern[i];
    if (!u || u >= UNIT_RESERVED) return false;
    if (AnyFuzzyRule(pattern + i, [](SearchUnit, int tn, int pn) { return tn != 1 || pn != 1; })) return false;
    SearchUnit before = i > 0 ? pattern[i - 1] : 0;
    return !before || before >= UNIT_RESERVED ||
           !AnyFuzzyRule(pattern + i - 1, [](SearchUnit, int, int pn) { return pn > 1; });
}

int FuzzyTextForms(SearchUnit unit, char (*forms)[2], uint8_t* lengths, int room)
{
    int n = 0;
    auto add = [&](int length, uint8_t a, uint8_t b) {
        if (n < room) {
            forms[n][0] = char(a);
            forms[n][1] = char(b);
            lengths[n] = uint8_t(length);
        }
        n++;
    };
    if (unit == UNIT_NUL) {
        add(1, 0, 0);
    } else if (unit >= UNIT_ESCAPE_PAIR) {
        add(2, 0xFF, uint8_t(unit));
    } else if (unit >= 0x100) {
        add(2, uint8_t(unit >> 8), uint8_t(unit));
        for (uint16_t code : {uint16_t(unit + 0x21), uint16_t(unit - 0xA1), uint16_t(unit - 0xA2)})
            if (code != unit && FoldFuzzyDoubleByte(code) == unit) add(2, uint8_t(code >> 8), uint8_t(code));
    }
    for (int c = 1; c < 256; c++) {
        int joined = 0;
        if (FuzzySingleByte(uint8_t(c), 0, &joined) == unit) add(1, uint8_t(c), 0);
    }
    return n > room ? -1 : n;
}

// The head check of fuzzy mode: a bit for every unit that may begin a
// match of the pattern's first unit, kept for the last head asked about.
static struct {
    bool Ready;
    SearchUnit Head[2];
    bool Any;  // the head is not an ordinary unit, or its set is too large
    uint64_t Bits[65536 / 64];
} FuzzyHead;

static void PrepareFuzzyHead(const SearchUnit* pattern)
{
    SearchUnit p1 = pattern[0] ? pattern[1] : 0;
    if (FuzzyHead.Ready && FuzzyHead.Head[0] == pattern[0] && FuzzyHead.Head[1] == p1) return;
    FuzzyHead.Ready = true;
    std::memset(FuzzyHead.Bits, 0, sizeof FuzzyHead.Bits);
    FuzzyHead.Head[0] = pattern[0];
    FuzzyHead.Head[1] = p1;
    SearchUnit units[64];
    int n = FuzzyHeadUnits(pattern, units, 64);
    FuzzyHead.Any = n < 0;
    for (int i = 0; i < n; i++) FuzzyHead.Bits[units[i] >> 6] |= uint64_t(1) << (units[i] & 63);
}

namespace {

// One match attempt over one converted text.
struct Matcher {
    const SearchUnit* Pattern;
    const SearchUnit* Text;
    int Length;  // units of the text
    bool Fuzzy;
    int8_t StarIndex[PATTERN_CAPACITY];  // star number of the unit after each star's UNIT_ANY

    int MatchAt(int t, int p);
    int AfterStar(int t, int k, int p);
    bool MatchUnit(int t, int p, int* tn, int* pn) const;
};

// The end of the rest of the pattern after star k when the star's run
// begins at text position t; -1 when there is none.  Entries stay valid
// for one MatchPattern call (StarStamp).
int16_t StarMemo[MAX_PATTERN_STARS][CONVERTED_ENTRIES + 1];
uint32_t StarMemoStamp[MAX_PATTERN_STARS][CONVERTED_ENTRIES + 1];
uint32_t StarStamp;

}  // namespace

bool Matcher::MatchUnit(int t, int p, int* tn, int* pn) const
{
    SearchUnit u = Pattern[p];
    SearchUnit c = Text[t];
    *tn = *pn = 1;
    switch (u) {
    case UNIT_LINE_END:
        *tn = 0;
        return t >= Length || c == 0x000A;
    case UNIT_ANY:
        return t < Length;
    case UNIT_LINE_START:
        *tn = 0;
        return t == 0;
    default:
        if (t >= Length) return false;
        if (c == u) return true;
        // Every fuzzy rule pairs two katakana or two dashes.
        if (!Fuzzy || !((IsKatakana(c) && IsKatakana(u)) || (IsDash(c) && IsDash(u)))) return false;
        return FuzzyPairMatch(Text + t, Pattern + p, tn, pn);
    }
}

int Matcher::MatchAt(int t, int p)
{
    while (Pattern[p]) {
        if (Pattern[p] == UNIT_STAR) {
            p += 2;
            if (!Pattern[p]) return Length;
            return AfterStar(t, StarIndex[p], p);
        }
        int tn, pn;
        if (!MatchUnit(t, p, &tn, &pn)) return -1;
        t += tn;
        p += pn;
    }
    return t;
}

int Matcher::AfterStar(int t, int k, int p)
{
    auto known = [&](int s) { return StarMemoStamp[k][s] == StarStamp; };
    if (known(t)) return StarMemo[k][t];
    // The star's run may end anywhere from t to the text's end.  Longest:
    // the last position that succeeds; shortest: the first.  Filled from
    // the highest unknown position down, each from the one above it.
    int s = t;
    while (s <= Length && !known(s)) s++;
    for (int r = s - 1; r >= t; r--) {
        int above = r + 1 <= Length ? StarMemo[k][r + 1] : -1;
        int result;
        if (LongestMatch) {
            result = above >= 0 ? above : MatchAt(r, p);
        } else {
            int here = MatchAt(r, p);
            result = here >= 0 ? here : above;
        }
        StarMemo[k][r] = int16_t(result);
        StarMemoStamp[k][r] = StarStamp;
    }
    return StarMemo[k][t];
}

static void PrepareMatcher(Matcher* m, const SearchUnit* pattern, const SearchUnit* units, int n)
{
    m->Pattern = pattern;
    m->Text = units;
    m->Length = n;
    m->Fuzzy = SearchState.Aimai != 0;
    int k = 0;
    for (int p = 0; pattern[p] && p < PATTERN_CAPACITY - 2; p++) {
        if (pattern[p] == UNIT_STAR) {
            m->StarIndex[p + 2] = int8_t(k < MAX_PATTERN_STARS - 1 ? k : MAX_PATTERN_STARS - 1);
            k++;
            p++;
        }
    }
    if (++StarStamp == 0) {
        std::memset(StarMemoStamp, 0, sizeof StarMemoStamp);
        StarStamp = 1;
    }
}

int16_t MatchPatternHere(const SearchUnit* pattern, const SearchUnit* units, const int16_t* offsets,
                         int16_t* length)
{
    *length = 0;
    if (!pattern || !pattern[0] || pattern[0] >= UNIT_RESERVED || !units[0]) return 0;
    int n = 0;
    while (units[n]) n++;
    Matcher m;
    PrepareMatcher(&m, pattern, units, n);
    int end = m.MatchAt(0, 0);
    if (end < 0) return 0;
    *length = int16_t(offsets[end] - offsets[0]);
    return 1;
}

int16_t MatchPattern(const SearchUnit* pattern, const SearchUnit* units, const int16_t* offsets,
                     int16_t* start, int16_t* length)
{
    *start = -1;
    *length = 0;
    if (!pattern || !pattern[0]) return 0;
    int n = 0;
    while (units[n]) n++;
    bool caretAlone = pattern[0] == UNIT_LINE_START && !pattern[1];
    if (n == 0) {
        bool anchors = (pattern[0] == UNIT_LINE_END && !pattern[1]) || caretAlone ||
                       (pattern[0] == UNIT_LINE_START && pattern[1] == UNIT_LINE_END && !pattern[2]);
        if (!anchors) return 0;
        *start = 0;
        return 1;
    }
    if (caretAlone) {
        *start = 0;
        return 1;
    }
    Matcher m;
    PrepareMatcher(&m, pattern, units, n);
    SearchUnit head = pattern[0];
    bool plainHead = head < UNIT_RESERVED && !m.Fuzzy;
    bool fuzzyHead = head < UNIT_RESERVED && m.Fuzzy;
    if (fuzzyHead) {
        PrepareFuzzyHead(pattern);
        fuzzyHead = !FuzzyHead.Any;
    }
    for (int t = 0; t < n; t++) {
        if (plainHead && units[t] != head) continue;
        if (fuzzyHead && !(FuzzyHead.Bits[units[t] >> 6] >> (units[t] & 63) & 1)) continue;
        int end = m.MatchAt(t, 0);
        if (end < 0) continue;
        int len = offsets[end] - offsets[t];
        if (len < 0) {
            LOG_ERROR("%d %x %x %x", len, 0u, unsigned(t), unsigned(end));
            len = 0;
        }
        *start = offsets[t];
        *length = int16_t(len);
        return 1;
    }
    return 0;
}

int16_t PatternFirstByte(const SearchUnit* pattern)
{
    return pattern && pattern[0] && pattern[0] < 0x100 ? int16_t(pattern[0]) : 255;
}

int16_t PatternLastByte(const SearchUnit* pattern)
{
    if (!pattern || !pattern[0]) return 0;
    int n = 0;
    while (pattern[n]) n++;
    return pattern[n - 1] < 0x100 ? int16_t(pattern[n - 1]) : 255;
}
