// The block scan against the line-by-line search it replaced: generated
// patterns (literal pieces cut anywhere, also inside a character, case
// variants, wildcards, anchors, fuzzy forms) over real Japanese prose and
// generated text, in documents larger than the pool so that most blocks are
// in the swap file, with whole words and marked lines stopping.  The
// reference converts and matches every line piece through a line iterator,
// as the engine did before it scanned blocks, with the byte-by-byte
// conversion and a full match attempt at every position (no head check).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "searchfixture.h"
#include "plat/faults.h"
#include "common/wstr.h"
#include "editing/delete.h"
#include "editing/services.h"
#include "search/blockscan.h"
#include "search/pattern.h"
#include "textstore/kanjiconv.h"
#include "textstore/textpool.h"

namespace {

// ---------------------------------------------------------------------------
// The reference: every line of the walk converted and matched.

int RefCharLength(const char* text, int length, int i)
{
    uint8_t c = uint8_t(text[i]);
    if (i + 1 < length && ((c == 0xFF && EscapeSwitchOn() && DoubleByteMode()) || IsLeadByte(c))) return 2;
    return 1;
}

int RefBoundary(const char* text, int length, int offset)
{
    int i = 0;
    while (i < offset && i < length) i += RefCharLength(text, length, i);
    return i;
}

bool RefSingleByteBefore(const char* text, int length, int offset)
{
    int i = 0, last = -1;
    while (i < offset && i < length) {
        last = i;
        i += RefCharLength(text, length, i);
    }
    return last >= 0 && last == offset - 1;
}

bool RefFailsWord(Document* doc, const SearchUnit* pattern, const char* text, int length, int at, int n)
{
    if (!SearchState.Word) return false;
    bool first = IsWordChar(doc, uint8_t(PatternFirstByte(pattern)));
    bool last = IsWordChar(doc, uint8_t(PatternLastByte(pattern)));
    if (first && at > 0 && RefSingleByteBefore(text, length, at) && IsWordChar(doc, uint8_t(text[at - 1])))
        return true;
    return last && at + n < length && IsWordChar(doc, uint8_t(text[at + n]));
}

// The conversion as it was: byte by byte through the rules, the unit of a
// byte alone taken from a one-byte conversion.
void RefConvert(SearchUnit* units, int16_t* offsets, const char* text, int length, int16_t caseSensitive)
{
    const uint8_t* s = reinterpret_cast<const uint8_t*>(text);
    bool aimai = SearchState.Aimai != 0;
    bool escapes = EscapeSwitchOn() && DoubleByteMode();
    int n = 0;
    for (int i = 0; i < length;) {
        offsets[n] = int16_t(i);
        uint8_t c = s[i];
        if (c == 0) {
            units[n++] = UNIT_NUL;
            i++;
        } else if (c == 0xFF && escapes && i + 1 < length) {
            units[n++] = uint16_t(UNIT_ESCAPE_PAIR | s[i + 1]);
            i += 2;
        } else if (IsLeadByte(c) && i + 1 < length) {
            uint16_t code = MapEquivalentChar(uint16_t(c << 8 | s[i + 1]), nullptr);
            units[n++] = aimai ? FoldFuzzyDoubleByte(code) : code;
            i += 2;
        } else {
            SearchUnit one[2];
            int16_t at[2];
            ConvertTextForMatch(one, at, text + i, 1, caseSensitive);
            units[n++] = one[0];
            i++;
        }
    }
    offsets[n] = int16_t(length);
    units[n] = 0;
}

// The leftmost match tried at every position in full, with no head check:
// the pattern anchored with ^ on each suffix of the text.
int16_t RefMatch(const SearchUnit* pattern, const SearchUnit* units, const int16_t* offsets, int16_t* start,
                 int16_t* length)
{
    if (pattern[0] >= UNIT_RESERVED || !units[0]) return MatchPattern(pattern, units, offsets, start, length);
    SearchUnit anchored[PATTERN_CAPACITY + 1];
    anchored[0] = UNIT_LINE_START;
    int p = 0;
    for (; pattern[p] && p < PATTERN_CAPACITY - 1; p++) anchored[p + 1] = pattern[p];
    anchored[p + 1] = 0;
    for (int t = 0; units[t]; t++)
        if (MatchPattern(anchored, units + t, offsets + t, start, length)) return 1;
    *start = -1;
    *length = 0;
    return 0;
}

struct RefResult {
    SearchResult Result = SEARCH_NOT_FOUND;
    int32_t Line = -1;
    int Offset = 0, Length = 0, Slot = 0;
    bool operator==(const RefResult&) const = default;
};

std::ostream& operator<<(std::ostream& os, const RefResult& r)
{
    return os << "result " << r.Result << " line " << r.Line << " offset " << r.Offset << " length " << r.Length
              << " slot " << r.Slot;
}

RefResult ReferenceForward(Document* doc, int slots, int32_t line, int offset, bool exempt)
{
    SearchStateRecord& s = SearchState;
    static SearchUnit units[CONVERTED_ENTRIES];
    static int16_t offsets[CONVERTED_ENTRIES];
    RefResult r;
    bool fromStart = offset == 0;
    LineIter it;
    for (LineRecord* rec = LineIterBegin(doc, line, &it); rec; rec = LineIterNext(&it), line++) {
        const char* text = LineText(rec);
        int length = LineLength(rec);
        bool marked = (rec->Flags & LINE_MARKED) && s.StopMark && fromStart && !exempt;
        int scan = RefBoundary(text, length, offset);
        while (offset <= length) {
            RefConvert(units, offsets, text + scan, length - scan, s.Case);
            int best = -1, bestLength = 0, bestSlot = 0;
            for (int k = 0; k < slots; k++) {
                if (scan != 0 && (s.SlotFlags[k] & PATTERN_HAS_CARET)) continue;
                int16_t at, len;
                if (RefMatch(s.Slots[k], units, offsets, &at, &len) && (best < 0 || at < best)) {
                    best = at;
                    bestLength = len;
                    bestSlot = k;
                }
            }
            if (best < 0) break;
            int at = scan + best;
            if (RefFailsWord(doc, s.Slots[bestSlot], text, length, at, bestLength)) {
                if (at >= length) break;
                scan = at + RefCharLength(text, length, at);
                continue;
            }
            if (marked && (at != 0 || s.Replacing)) break;
            return RefResult{SEARCH_FOUND, line, at, bestLength, bestSlot};
        }
        if (marked) return RefResult{SEARCH_MARK_STOP, line, 0, 0, 0};
        offset = 0;
        fromStart = true;
        exempt = false;
    }
    return r;
}

// ---------------------------------------------------------------------------
// Texts

// Real prose of the kind the editor holds: a manual's sentences with
// katakana words, ASCII names, full-width and half-width forms.
const char* const PROSE[] = {
    "ファイルを開くには、[ファイル]メニューから[開く]を選びます。",
    "設定ファイル /etc/apt/sources.list を編集して、パッケージの取得元を指定します。",
    "このコマンドはディレクトリ内のすべてのファイルを再帰的に検索します。",
    "ｶﾞｲﾄﾞに従ってインストールを進めてください。ガイドは付録にあります。",
    "バイオリンとヴァイオリンは同じ楽器を指す表記の揺れです。",
    "ティーカップ、チーム、ツィター、ディスク、ジェット、シェル、ファン。",
    "ＡＢＣ abc Abc ａｂｃ １２３ 123 ー―‐－",
    "「括弧」と『二重括弧』、（丸括弧）と［角括弧］。",
    "\tタブで始まる行と、末尾に空白がある行 ",
    "",
    "ユーザーはファイルシステムをマウントしてからファイルを読み書きします。",
    "ひらがなのふぁいるとカタカナのファイル、半角のﾌｧｲﾙ。",
    "C:\\temp\\a*b と書くとワイルドカードの * が含まれます。",
    "ソ十表能 は二バイト目が \\ になる文字です。",
    "ｳﾞｧｲｵﾘﾝ ウ゛ァイオリン ヴァイオリン",
    "日本語のテキストです。漢字、ひらがな、カタカナ。",
};

// Lines of generated text: random pieces of the prose and of a small set
// of characters chosen for their bytes (trail bytes equal to ASCII, 0xFF
// escape pairs, single lead bytes at the end).
std::vector<std::string> Generated(std::mt19937& random, int lines)
{
    const char* pieces[] = {"表", "ソ", "\\", "a", "A", "x", " ", "ファイル", "ふぁいる", "ﾌｧｲﾙ", "ｲ", "ガ", "ｶﾞ",
                            "か", "\xFF" "a", "\x95", "ー", "－", "ツィ", "チ", "_", "(", ")"};
    std::vector<std::string> out;
    for (int l = 0; l < lines; l++) {
        std::string line;
        if (random() % 3 == 0) {
            const std::string p = PROSE[random() % std::size(PROSE)];
            line = p.substr(0, random() % (p.size() + 1));
        }
        for (int i = int(random() % 12); i > 0; i--) line += pieces[random() % std::size(pieces)];
        out.push_back(line);
    }
    return out;
}

std::vector<std::string> Prose(int lines)
{
    std::vector<std::string> out;
    for (int l = 0; l < lines; l++) out.push_back(PROSE[l % std::size(PROSE)]);
    return out;
}

// A pattern made from a piece of a line: cut at any byte, escaped so that
// it searches literally, then perhaps given a wildcard or an anchor.
std::string MakePattern(std::mt19937& random, const std::vector<std::string>& lines, int kind)
{
    std::string line;
    for (int tries = 0; tries < 20 && line.empty(); tries++) line = lines[random() % lines.size()];
    if (line.empty()) return "ファイル";
    size_t from = random() % line.size();
    size_t n = 1 + random() % 6;
    std::string piece = line.substr(from, n);
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, "%s", piece.c_str());
    if (!std::strlen(buffer)) return "ファイル";
    if (!EscapeLiteral(buffer, 60)) return "ファイル";
    std::string p = buffer;
    switch (kind) {
    case 1: p.insert(p.size() / 2, "?"); break;
    case 2: p.insert(p.size() / 2, "*"); break;
    case 3: p = "^" + p; break;
    case 4: p += "$"; break;
    default: break;
    }
    return p;
}

class BlockScanTest : public SearchTest {
protected:
    // Every match the way a count walks them: from the top, each one from
    // the start of the line after the last match.
    void CompareCounts(int slots, const char* what)
    {
        ForwardSearch search;
        if (!PrepareForwardSearch(doc, &search)) {
            // Only a cut piece that is no pattern (a lone lead byte at its end).
            ASSERT_EQ(slots, 1) << what;
            ASSERT_NE(std::string(what), "ファイル");
            return;
        }
        int32_t line = 0;
        int offset = 0;
        bool exempt = true;
        BlockScan scan;
        ASSERT_NE(ScanBegin(doc, 0, &scan), nullptr);
        for (int n = 0; n < 5000; n++) {
            RefResult want = ReferenceForward(doc, slots, line, offset, exempt);
            SearchHit hit;
            SearchResult got = FindForward(doc, search, &scan, offset, exempt, &hit);
            RefResult have{got, hit.Line, hit.Offset, hit.Length, hit.Slot};
            if (got != SEARCH_FOUND && got != SEARCH_MARK_STOP) have = RefResult{got};
            ASSERT_EQ(have, want) << what << " from line " << line << " offset " << offset;
            if (got != SEARCH_FOUND && got != SEARCH_MARK_STOP) return;
            ASSERT_EQ(scan.Line, hit.Line);
            // Alternately the next line's start and one character on.
            if (n % 2) {
                line = hit.Line + 1;
                offset = 0;
                if (!ScanNext(&scan)) return;
            } else {
                line = hit.Line;
                offset = hit.Offset + 1;
            }
            exempt = got == SEARCH_MARK_STOP;
        }
    }
};

TEST_F(BlockScanTest, GeneratedPatternsFindWhatTheLineSearchFinds)
{
    std::mt19937 random(20261227);
    for (int round = 0; round < 24; round++) {
        std::vector<std::string> lines = round % 3 == 0 ? Prose(1500) : Generated(random, 4000);
        Fresh(lines);
        Active = window;
        // Larger than the pool: most blocks live in the swap file.
        int swapped = 0;
        for (int i = 0; i < doc->BlockCount; i++) swapped += EntrySwapped(doc->BlockTable[i]);
        ASSERT_GT(swapped, doc->BlockCount / 2);
        for (int i = 0; i < 12; i++) {
            LineIter it;
            LineRecord* r = LineIterBegin(doc, int32_t(random() % lines.size()), &it);
            if (r && round % 2) r->Flags |= LINE_MARKED;
        }
        for (int p = 0; p < 10; p++) {
            int kind = int(random() % 8);
            std::string pattern = MakePattern(random, lines, kind > 4 ? 0 : kind);
            SearchState.Case = int16_t(random() % 2);
            SearchState.Aimai = int16_t(random() % 4 == 0);
            SearchState.Word = int16_t(random() % 5 == 0);
            SearchState.StopMark = int16_t(random() % 3 == 0);
            Find(pattern.c_str());
            CompareCounts(1, pattern.c_str());
        }
        SearchState = SearchStateRecord{};
        InitSearch(nullptr);
    }
}

TEST_F(BlockScanTest, FuzzyAndCaseFormsOfAWord)
{
    std::mt19937 random(7);
    Fresh(Generated(random, 4000));
    Active = window;
    const char* patterns[] = {"ファイル", "ふぁいる", "ﾌｧｲﾙ", "ﾌｧｲﾙ*ｲ", "ガ", "ｶﾞ", "ヴァ", "チ", "ツィ", "ー", "a",
                              "A", "ａ", "ソ", "\\\\", "表\\\\", "x?x", "^ソ", "ル$"};
    for (int aimai = 0; aimai < 2; aimai++)
        for (int c = 0; c < 2; c++)
            for (const char* p : patterns) {
                SearchState.Aimai = int16_t(aimai);
                SearchState.Case = int16_t(c);
                Find(p);
                CompareCounts(1, p);
            }
}

// Fuzzy mode converts and matches only at the places that begin with a
// form of the pattern's first character: such a form as a trail byte (じ
// ends in the byte of ｶ, ガ in K, ソ in \), a half-width kana whose voiced
// mark joins it, a match that ends where the converted piece is cut or at
// a line's end, over many blocks.
TEST_F(BlockScanTest, FuzzyMatchesOnlyAtHeadPlacesFindWhatTheLineSearchFinds)
{
    const char* pieces[] = {"じ", "ガ", "ｶ", "ﾞ", "ｶﾞ", "か゛", "が", "イ", "ｲ", "ド", "ﾄﾞ", "ト", "K", "k", "ソ",
                            "\\", "パ", "ﾊﾟ", "ハ", "ﾟ", "ヴ", "ｳﾞｧ", "バ", " ", "a"};
    std::mt19937 random(43);
    std::vector<std::string> lines;
    for (int l = 0; l < 4000; l++) {
        std::string line;
        for (int i = int(random() % 14); i > 0; i--) line += pieces[random() % std::size(pieces)];
        lines.push_back(line);
    }
    Fresh(lines);
    Active = window;
    const char* patterns[] = {"ガイ", "ｶﾞｲ", "がいど", "Kイ", "ｋい", "k", "パ", "ﾊﾟハ", "\\ソ", "ガ*ド", "ガ?$",
                              "ﾄﾞ", "ド$", "バイ", "ｳﾞｧ", "じが"};
    for (int word = 0; word < 2; word++)
        for (int c = 0; c < 2; c++)
            for (const char* p : patterns) {
                SearchState.Aimai = 1;
                SearchState.Case = int16_t(c);
                SearchState.Word = int16_t(word);
                Find(p);
                CompareCounts(1, p);
            }
}

// Fuzzy mode passes over lines without a form of a pattern character that
// every match takes by itself followed at once by a form of the next one:
// the forms of both in every width and kana (one-byte forms before one-
// and two-byte ones), next to characters whose trail bytes are such a form
// (韻 ends in C, 梓 in ｲ, 葵 in ｨ, 異 in ﾙ, 宴 in the lead byte of ル, 奄 in
// that of る, 表 in \), lone lead bytes at line ends, and pairs cut by a
// line's end; also patterns whose characters a rule joins (ファ, ガ from
// ｶﾞ, ツィ, ジェ, ヴァ), where no such pair is sure, and wildcards before a
// pair.
TEST_F(BlockScanTest, FuzzyFormPairsFindWhatTheLineSearchFinds)
{
    const char* pieces[] = {"イ", "い", "ｲ", "ィ", "ぃ", "ｨ", "ル", "る", "ﾙ", "フ", "ふ", "ﾌ", "ハ", "は", "ﾊ", "ァ",
                            "ｧ", "あ", "韻", "梓", "葵", "異", "宴", "奄", "表", "C", "c", "Ｃ", "ガ", "ｶﾞ", "カ",
                            "゛", "ー", "ｰ", "-", "ャ", "ヤ", "モ", "ツ", "チ", "シ", "ジ", "ェ", "ゼ", "ヴ", "バ",
                            "ウ゛ァイ", "ｳﾞｧｲ", " ", "\x83", "\x82"};
    std::mt19937 random(4303);
    std::vector<std::string> lines;
    for (int l = 0; l < 4000; l++) {
        std::string line;
        for (int i = int(random() % 12); i > 0; i--) line += pieces[random() % std::size(pieces)];
        lines.push_back(line);
    }
    Fresh(lines);
    Active = window;
    for (int i = 0; i < 12; i++) {
        LineIter it;
        if (LineRecord* r = LineIterBegin(doc, int32_t(random() % lines.size()), &it)) r->Flags |= LINE_MARKED;
    }
    const char* patterns[] = {"イル", "ファイル", "ｲﾙ", "いる", "ルイ", "イハ", "イファ", "ルガ", "ガイ", "イー",
                              "ー-", "Cル", "ｃい", "韻ル", "異イ", "宴る", "梓ｨ", "ャル", "ヤモ", "表\\\\", "チル",
                              "ツィル", "シェル", "ジェイ", "ゼイ", "ヴァイ", "バイ", "イ?ル", "イル$", "^るイ",
                              "フ*イル", "?イル", "ガ?イル", "バイル", "ヴァイル"};
    for (int word = 0; word < 2; word++)
        for (const char* p : patterns) {
            SearchState.Aimai = 1;
            SearchState.Case = int16_t(word);
            SearchState.Word = int16_t(word);
            SearchState.StopMark = int16_t(word);
            Find(p);
            CompareCounts(1, p);
        }
}

TEST_F(BlockScanTest, MultiplePatternsAtOnce)
{
    std::mt19937 random(11);
    Fresh(Generated(random, 4000));
    Active = window;
    SearchState.MultiPatternMode = 1;
    const char* patterns[] = {"ファイル", "a?", "表", "ガ"};
    for (int k = 0; k < 4; k++)
        ASSERT_EQ(CompilePattern(SearchState.Slots[k], PATTERN_CAPACITY, patterns[k], &SearchState.SlotFlags[k], nullptr), 1);
    SearchState.Slots[4][0] = 0;
    CompareCounts(4, "multi");
    SearchState.MultiPatternMode = 0;
}

// The program's road: the cursor lands where the reference says, from
// wherever it stood, and a whole scan over swapped blocks writes none back.
TEST_F(BlockScanTest, SearchForwardLandsWhereTheReferenceDoes)
{
    std::mt19937 random(5);
    std::vector<std::string> lines = Generated(random, 4000);
    Fresh(lines);
    Active = window;
    for (int p = 0; p < 20; p++) {
        std::string pattern = MakePattern(random, lines, int(random() % 3));
        Find(pattern.c_str());
        PutAt(int32_t(random() % lines.size()), 0);
        auto [line, offset] = At();
        ForwardSearch search;
        if (!PrepareForwardSearch(doc, &search)) continue;
        RefResult want = ReferenceForward(doc, 1, line, offset + 1, false);
        int16_t length = 0;
        SearchResult got = SearchForward(doc, &length, 1, nullptr);
        ASSERT_EQ(got, want.Result) << pattern;
        if (got == SEARCH_FOUND) {
            EXPECT_EQ(At(), (std::pair<int32_t, int>{want.Line, want.Offset})) << pattern;
            EXPECT_EQ(length, want.Length) << pattern;
        }
    }
}

// A swapped block that cannot be read back, retry refused: the search
// ends in error after one question, and the text stays in the swap file
// (nothing is given up as lost while only reading).
TEST_F(BlockScanTest, AFailedReadEndsTheSearchAndKeepsTheText)
{
    std::vector<std::string> lines(4000, "ファイルのない行");
    lines.back() = "needle";
    Fresh(lines);
    Active = window;
    Find("needle");
    PutAt(0, 0);
    size_t asked = answers.shown.size();
    plat::InjectFileFault({plat::FaultOp::Read, "", 1, 30, 5});
    answers.Queue(IDNO);
    answers.Queue(IDNO);
    int16_t length;
    EXPECT_EQ(SearchForward(doc, &length, 0, nullptr), SEARCH_ERROR);
    plat::ClearFileFaults();
    EXPECT_EQ(answers.shown.size(), asked + 1);
    EXPECT_EQ(doc->TextLost, 0);
    SwapErrorPending = 0;
    EXPECT_EQ(SearchForward(doc, &length, 0, nullptr), SEARCH_FOUND);
    EXPECT_EQ(At(), (std::pair<int32_t, int>{3999, 0}));
}

// The byte search finds the first place memmem finds, wherever the text's
// length and the hit fall against its sixteen-byte steps.
TEST(FindBytes, FindsTheFirstPlaceAsMemmemDoes)
{
    std::mt19937 random(9);
    for (int round = 0; round < 4000; round++) {
        std::string text(random() % 70, 'a');
        for (char& c : text) c = char("ab\x83\x74"[random() % 4]);
        std::string bytes(1 + random() % 5, 'a');
        for (char& c : bytes) c = char("ab\x83\x74"[random() % 4]);
        const char* want = static_cast<const char*>(memmem(text.data(), text.size(), bytes.data(), bytes.size()));
        EXPECT_EQ(FindBytes(text.data(), text.size(), bytes.data(), bytes.size()), want) << round;
    }
}

TEST_F(BlockScanTest, AScanReadsSwappedBlocksWithoutWritingAny)
{
    std::mt19937 random(3);
    Fresh(Generated(random, 4000));
    std::vector<uint32_t> before;
    for (int i = 0; i < doc->BlockCount; i++) before.push_back(doc->BlockTable[i].Location);
    int used = SwapBlockCount();
    ScanNeedles needles;
    needles.Bytes[0] = "\x01";  // no line holds it
    needles.Length[0] = 1;
    needles.Count = 1;
    BlockScan scan;
    const LineRecord* rec = ScanBegin(doc, 0, &scan);
    int passed = 0;
    while (rec) passed += ScanSkipLines(&scan, needles, 1000, false, &rec);
    EXPECT_EQ(passed, 4000);
    EXPECT_EQ(SwapBlockCount(), used);
    for (int i = 0; i < doc->BlockCount; i++) EXPECT_EQ(doc->BlockTable[i].Location, before[size_t(i)]) << i;
}

}  // namespace

// A macro's count of matches by repeated find-next, with the text changed
// and blocks pushed out now and then between the finds: every find lands
// where the reference does, reports as the format gives it and records the
// line it left, and the whole run is, step by step, the run in which no
// place found by one find serves the next.
TEST_F(BlockScanTest, AFindLoopAnswersAsWhenEveryFindStartsAfresh)
{
    std::mt19937 random(43);
    std::vector<std::string> lines = Generated(random, 3000);
    struct Step {
        SearchResult Result;
        int32_t Row;
        int Byte, Column;
        std::vector<int32_t> History;
        std::string Pending, Echo;
        int32_t AnchorRow;
        int AnchorByte;
        bool operator==(const Step&) const = default;
    };
    auto run = [&](bool afresh) -> std::vector<Step> {
        std::vector<Step> steps;
        Fresh(lines, 30);
        Active = window;
        Find("の");
        ClearStatusMessage();
        for (int n = 0; n < 400; n++) {
            SCOPED_TRACE(n);
            if (HasFailure()) break;
            if (n % 5 == 4) {
                // A line before the cursor made longer, in its block mostly.
                int32_t line = At().first;
                if (line > 0) EXPECT_EQ(ReplaceInLine(doc, LineToRow(doc, line - 1), 0, 0, "xx", 2, -1), 1);
            }
            if (n % 11 == 10)
                for (int k = 0; k < doc->BlockCount; k++) TouchBlock(doc, &doc->BlockTable[k]);
            if (afresh) ForgetBlockLookups();
            auto [line, offset] = At();
            const std::string before = GetPendingStatusBuffer();
            ForwardSearch search;
            EXPECT_EQ(PrepareForwardSearch(doc, &search), 1);
            RefResult want = ReferenceForward(doc, 1, line, offset + 1, false);
            SearchResult r = SearchAndReport(doc, 1, 1);
            EXPECT_EQ(r, want.Result);
            if (r != SEARCH_FOUND) break;
            EXPECT_EQ(At(), (std::pair<int32_t, int>{want.Line, want.Offset}));
            if (want.Line != line) EXPECT_EQ(doc->JumpHistory[0], line);
            // The report as the format makes it.
            const std::string got = GetPendingStatusBuffer();
            char last[96];
            FormatLastFind(last);
            SetStatusMessageF("%s 発見 %s %s", before.c_str(), SearchState.UsedEquivalence ? "※" : "", last);
            EXPECT_EQ(got, GetPendingStatusBuffer());
            SetStatusMessage(got.c_str());
            steps.push_back({r, doc->CursorRow, doc->CursorByte, doc->CursorColumn,
                             std::vector<int32_t>(doc->JumpHistory, doc->JumpHistory + JUMP_HISTORY_SIZE), got,
                             GetStatusEchoBuffer(), doc->SelectAnchor.Row, doc->SelectAnchor.Byte});
        }
        return steps;
    };
    const std::vector<Step> kept = run(false);
    ASSERT_GT(kept.size(), 300u);
    const std::vector<Step> afresh = run(true);
    ASSERT_EQ(kept.size(), afresh.size());
    for (size_t i = 0; i < kept.size(); i++) ASSERT_TRUE(kept[i] == afresh[i]) << "find " << i;
}
