// The search engine.  A search walks logical lines through a line
// iterator, converts each line piece once and asks the matcher for the
// leftmost match of every active pattern; the whole-word and marked-line
// rules are applied here.  Every 202nd line it shows its progress and
// polls Esc; a long search does not pump messages.
#include "search/searchengine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "common/wstr.h"
#include "display/services.h"
#include "editing/caret.h"
#include "editing/cursor.h"
#include "editing/delete.h"
#include "editing/keymacro.h"
#include "editing/services.h"
#include "search/matcher.h"
#include "search/pattern.h"
#include "search/searchset.h"
#include "search/services.h"
#include "textstore/kanjiconv.h"
#include "textstore/scratch.h"
#include "textstore/settings.h"
#include "textstore/swapfile.h"

[[maybe_unused]] static const char Version[] = "@(#)searchengine.cpp version=1";

static constexpr uint16_t MATCH_GOTO_FLAGS = 0x0015;
static constexpr uint16_t NO_JUMP_RECORD = 0x8000;
static constexpr uint16_t VJMODE_NO_MARK_BEEP = 0x0080;

void FormatLineNumber(Document* doc, int32_t line, char* out)
{
    if (line < 0) {
        std::strcpy(out, "     ");
        return;
    }
    int32_t number = doc && doc->LineScr ? LineToRow(doc, line) : line;
    std::snprintf(out, 16, "%5ld", long(number) + 1);
}

void FormatLastFind(char* out)
{
    out[0] = 0;
    if (!SearchState.LastFind[0]) return;
    // "[%s]" written without the formatter: every find's report holds it.
    size_t n = strnlen(SearchState.LastFind, 93);
    out[0] = '[';
    std::memcpy(out + 1, SearchState.LastFind, n);
    out[n + 1] = ']';
    out[n + 2] = 0;
    StrTruncateDbcs(out, 80);
}

int FormatLastReplace(char* out)
{
    char text[FIND_STRING_SIZE * 2 + 16];
    text[0] = 0;
    int exists = SearchState.LastRFind[0] != 0;
    if (exists) {
        std::snprintf(text, sizeof text, "[%s]→[%s]", SearchState.LastRFind, SearchState.LastRReplace);
        StrTruncateDbcs(text, 128);
    }
    if (out) std::strcpy(out, text);
    return exists;
}

bool ProgressDue(DWORD* shownAt)
{
    DWORD now = GetTickCount();
    if (*shownAt && now - *shownAt < PROGRESS_INTERVAL_MS) return false;
    *shownAt = now ? now : 1;
    return true;
}

void ShowSearchProgress(Document* doc, int32_t line)
{
    SearchState.ProgressLine = line;
    static DWORD shownAt;
    if (!ProgressDue(&shownAt)) return;
    char number[16];
    FormatLineNumber(doc, line, number);
    ShowStatusMessageF("%s(%s行)", "検索中", number);
    UpdateStatusBar();
}

static bool SwapFailureStop() { return SwapSpaceWarning || SwapErrorPending; }

// Bytes of the character at i of a line.
static int CharLength(const char* text, int length, int i)
{
    uint8_t c = uint8_t(text[i]);
    if (i + 1 < length && ((c == 0xFF && EscapeSwitchOn() && DoubleByteMode()) || IsLeadByte(c))) return 2;
    return 1;
}

// The first character boundary at or after an offset.
static int BoundaryAtOrAfter(const char* text, int length, int offset)
{
    int i = 0;
    while (i < offset && i < length) i += CharLength(text, length, i);
    return i;
}

// Whether the byte before an offset is a single-byte character.
static bool SingleByteBefore(const char* text, int length, int offset)
{
    int i = 0, last = -1;
    while (i < offset && i < length) {
        last = i;
        i += CharLength(text, length, i);
    }
    return last >= 0 && last == offset - 1;
}

namespace {

// What a long walk changed about the pointer and the input method.
struct WalkState {
    PollCounter Poll;
    bool Waiting = false;
    int ImeWasOpen = -1;
};

}  // namespace

// The bytes that every match of a plain literal pattern consists of, so
// that a line without them is passed over without being converted; 0 when
// the pattern is not such a literal (wildcards, folding, the table).
static int LiteralBytes(const SearchUnit* pattern, char* out, int size)
{
    if (SearchState.Aimai || (SearchState.Same1 && HasEquivalenceTable())) return 0;
    int n = 0;
    for (; *pattern; pattern++) {
        SearchUnit u = *pattern;
        if (n + 2 > size) return 0;
        if (u == UNIT_NUL) {
            out[n++] = 0;
        } else if (u < 0x100) {
            bool folds = (u >= 'A' && u <= 'Z') || (!DoubleByteMode() && u >= 0xC0 && u <= 0xDE && u != 0xD7);
            if (!SearchState.Case && folds) return 0;
            out[n++] = char(u);
        } else if (u < UNIT_RESERVED && IsLeadByte(uint8_t(u >> 8))) {
            out[n++] = char(u >> 8);
            out[n++] = char(u);
        } else {
            return 0;
        }
    }
    return n;
}

static WordEnds WordEndsOf(Document* doc, const SearchUnit* pattern)
{
    WordEnds w;
    w.First = IsWordChar(doc, uint8_t(PatternFirstByte(pattern)));
    w.Last = IsWordChar(doc, uint8_t(PatternLastByte(pattern)));
    return w;
}

// Whole-word option: whether a match must be passed over.
static bool FailsWordTest(Document* doc, const WordEnds& w, const char* text, int length, int at, int matchLength)
{
    if (!SearchState.Word) return false;
    if (w.First && at > 0 && SingleByteBefore(text, length, at) && IsWordChar(doc, uint8_t(text[at - 1])))
        return true;
    int end = at + matchLength;
    if (w.Last && end < length && IsWordChar(doc, uint8_t(text[end]))) return true;
    return false;
}

// The progress point of a walk; true when Esc ends it.
static bool PollWalk(Document* doc, WalkState& walk, int32_t line)
{
    if (!walk.Poll.Due()) return false;
    ShowSearchProgress(doc, line);
    if (IsEscapePressed()) return true;
    if (!walk.Waiting) {
        walk.Waiting = true;
        if (!SearchState.Replacing) {
            ShowMousePointer(1);
            SetCursor(LoadCursor(0, IDC_WAIT));
        }
        walk.ImeWasOpen = SetDocumentImeOpen(doc, 0);
    }
    return false;
}

static SearchResult RestoreAfterWalk(Document* doc, const WalkState& walk, SearchResult result)
{
    if (walk.ImeWasOpen > 0) SetDocumentImeOpen(doc, 1);
    // While a run leaves the view's upkeep to its end, the wait pointer
    // stays up until then: a loop of finds does not switch it each time.
    if (walk.Waiting && !SearchState.Replacing) {
        if (ViewUpkeepDeferred) DeferPointerRestore(doc);
        else SetDocumentMouseCursor(doc);
    }
    return result;
}

// Any result but a match stops a key macro being played.
static SearchResult EndSearch(SearchResult result)
{
    if (result != SEARCH_FOUND) KeyMacroPlaying = 0;
    return result;
}

static SearchResult EndWalk(Document* doc, const WalkState& walk, SearchResult result)
{
    return EndSearch(RestoreAfterWalk(doc, walk, result));
}

static SearchResult StopAtMarkedLine(Document* doc, int32_t line, bool record)
{
    GotoLineColumn(doc, line, 0, uint16_t(MATCH_GOTO_FLAGS | (record ? 0 : NO_JUMP_RECORD)));
    if (!(GetVjModeMask() & VJMODE_NO_MARK_BEEP)) BeepUnlessMuted();
    return SEARCH_MARK_STOP;
}

// Where a line offset falls among the rows of a line: the row's index in
// the line and the byte in it, an offset at or past the line's end at the
// end of its last row; the rows from the line's first, as GetRowInfo gives
// them.  False when the given rows end before the answer.
static bool OffsetInRows(const RowInfo* rows, int count, int lineOffset, int* rowIndex, int* byte)
{
    int start = 0;
    for (int i = 0; i < count && rows[i].Text; i++) {
        const RowInfo& ri = rows[i];
        if (lineOffset < start + ri.Length || ri.EndType != LINE_END_WRAPPED) {
            *rowIndex = ri.RowInLine;
            int b = lineOffset - start;
            *byte = b > ri.Length ? ri.Length : b;
            return true;
        }
        start += ri.Length;
    }
    return false;
}

static void ShowMatchEnd(Document* doc, const RowInfo* row, int32_t endRow, int endByte, const RowInfo* endInfo,
                         int16_t length);

// Moves the cursor to a match at a line offset and shows it.  The rows of
// the match's line are read once, for both of its ends; a line of more rows
// than that takes the row-by-row road.
static bool GoToMatch(Document* doc, int32_t line, int offset, int16_t length, uint16_t flags)
{
    int32_t lineRow = LineToRow(doc, line);
    constexpr int ROWS = 16;
    RowInfo rows[ROWS];
    int rowIndex = 0, byte = 0, endIndex = 0, endByte = 0;
    bool known = lineRow >= 0 && GetRowInfo(doc, lineRow, ROWS, rows, nullptr) && rows[0].RowInLine == 0 &&
                 OffsetInRows(rows, ROWS, offset, &rowIndex, &byte);
    int start = 0;
    for (int i = 0; known && i < rowIndex; i++) start += rows[i].Length;
    known = known && OffsetInRows(rows, ROWS, start + byte + length, &endIndex, &endByte);
    if (!known) byte = LineOffsetToRowColumn(doc, offset, lineRow, &rowIndex);
    int32_t row = lineRow + rowIndex;
    doc->CursorColumn = -1;
    doc->RememberedColumn = -1;
    LeaveLineSelection(doc);
    GotoRow(doc, row, flags);
    doc->CursorRow = row;
    doc->CursorByte = int16_t(byte);
    if (!known) {
        RowInfo ri;
        if (!GetRowInfo(doc, row, 1, &ri, nullptr) || !ri.Text) return false;
        ShowMatch(doc, &ri, row, length);
        return true;
    }
    int32_t endRow = lineRow + endIndex;
    if (endRow > row + 100) endRow = row + 100;
    // The rows again, from the match's: moving the view may have read text.
    int count = int(endRow - row) + 1;
    if (!GetRowInfo(doc, row, count, rows, nullptr) || !rows[0].Text) return false;
    ShowMatchEnd(doc, &rows[0], endRow, endByte, &rows[count - 1], length);
    return true;
}

static bool FinishedSelection(const Document* doc)
{
    return doc->SelectState == 1 || doc->SelectState == 3 || doc->SelectState == 5;
}

// How often a byte form is met in Japanese text, roughly: a single byte
// that may also be a trail byte most, hiragana and punctuation next.
static int FormWeight(const char* form, int length)
{
    uint8_t a = uint8_t(form[0]), b = uint8_t(form[1]);
    if (length == 1) return (a >= 0x40 && a != 0x7F) ? 16 : 4;
    if (a == 0x82 && b >= 0x9F) return 6;
    if (a == 0x81) return 4;
    if (a == 0x83) return 2;
    return 1;
}

static int FormsWeight(const char (*forms)[2], const uint8_t* lengths, int count)
{
    int weight = 0;
    for (int k = 0; k < count; k++) weight += FormWeight(forms[k], lengths[k]);
    return weight;
}

// The byte forms of the text units that may begin a fuzzy match of the
// pattern's first unit: their count; 0 or less when there are none or too
// many.
static int HeadTextForms(const SearchUnit* pattern, char (*forms)[2], uint8_t* lengths)
{
    SearchUnit heads[SCAN_NEEDLES];
    int units = FuzzyHeadUnits(pattern, heads, SCAN_NEEDLES);
    int count = 0;
    for (int k = 0; k < units; k++) {
        int n = FuzzyTextForms(heads[k], forms + count, lengths + count, SCAN_NEEDLES - count);
        if (n < 0) return -1;
        count += n;
    }
    return units < 0 ? -1 : count;
}

// The byte form sets of fuzzy mode, the rarest first.  A character that a
// fuzzy rule may consume together with the one before it (a small ァ ィ ェ
// ュ) is no sure sign and is left out, as are wildcards.
static void FuzzyForms(const SearchUnit* pattern, ForwardSearch* search)
{
    constexpr int SETS = ForwardSearch::FORM_SETS;
    int weights[SETS];
    search->FormSets = 0;
    for (int i = 0; pattern[i]; i++) {
        SearchUnit u = pattern[i];
        if (u >= UNIT_RESERVED || u == 0x8340 || u == 0x8342 || u == 0x8346 || u == 0x8385) continue;
        char forms[SCAN_NEEDLES][2];
        uint8_t lengths[SCAN_NEEDLES];
        int count = HeadTextForms(pattern + i, forms, lengths);
        if (count <= 0) continue;
        int weight = FormsWeight(forms, lengths, count);
        // Into the table of the lightest sets, kept in order.
        int at = search->FormSets;
        while (at > 0 && weights[at - 1] > weight) at--;
        if (at >= SETS) continue;
        int last = search->FormSets < SETS ? search->FormSets : SETS - 1;
        for (int j = last; j > at; j--) {
            weights[j] = weights[j - 1];
            std::memcpy(search->FormBytes[j], search->FormBytes[j - 1], sizeof search->FormBytes[j]);
            search->Forms[j].Count = search->Forms[j - 1].Count;
            std::memcpy(search->Forms[j].Length, search->Forms[j - 1].Length, sizeof search->Forms[j].Length);
        }
        weights[at] = weight;
        std::memcpy(search->FormBytes[at], forms, sizeof forms);
        search->Forms[at].Count = count;
        for (int k = 0; k < count; k++) search->Forms[at].Length[k] = lengths[k];
        if (search->FormSets < SETS) search->FormSets++;
    }
    if (!search->FormSets) return;
    std::memset(search->FormSingle, 0, sizeof search->FormSingle);
    std::memset(search->FormPair, 0, sizeof search->FormPair);
    for (int j = 0; j < search->FormSets; j++)
        for (int k = 0; k < search->Forms[j].Count; k++) {
            const char* form = search->FormBytes[j][k];
            search->Forms[j].Bytes[k] = form;
            if (search->Forms[j].Length[k] == 1) search->FormSingle[uint8_t(form[0])] |= uint8_t(1 << j);
            else search->FormPair[uint8_t(form[0]) << 8 | uint8_t(form[1])] |= uint8_t(1 << j);
        }
}

static bool Bit(const uint64_t* bits, unsigned v) { return bits[v >> 6] >> (v & 63) & 1; }
static void SetBit(uint64_t* bits, unsigned v) { bits[v >> 6] |= uint64_t(1) << (v & 63); }

// Whether a form of the pair's second unit begins at q: 1 or 2 (its
// length), 0 when none does.
static int SecondFormAt(const ForwardSearch& search, const uint8_t* b, size_t q, size_t length)
{
    if (q >= length) return 0;
    if (search.SecondOne[b[q]]) return 1;
    return q + 1 < length && Bit(search.SecondTwo, unsigned(b[q] << 8 | b[q + 1])) ? 2 : 0;
}

// The length of the form pair that begins at j, 0 when none does.
static int FormPairAt(const ForwardSearch& search, const uint8_t* b, size_t j, size_t length)
{
    unsigned pair = unsigned(b[j] << 8 | b[j + 1]);
    int n;
    if (Bit(search.PairOfTwo, pair) && (n = SecondFormAt(search, b, j + 2, length))) return 2 + n;
    if (Bit(search.PairOfOne, pair) && (n = SecondFormAt(search, b, j + 1, length))) return 1 + n;
    return 0;
}

// The byte vectors of WIDTH places, and the same as 64-bit lanes.
template <int WIDTH>
struct PairVectors;
template <>
struct PairVectors<16> {
    using Bytes = uint8_t __attribute__((vector_size(16)));
    using Lanes = uint64_t __attribute__((vector_size(16)));
};
template <>
struct PairVectors<32> {
    using Bytes = uint8_t __attribute__((vector_size(32)));
    using Lanes = uint64_t __attribute__((vector_size(32)));
};

// The places of a vector whose byte is one of a set of N.
template <int N, class Bytes>
[[gnu::always_inline]] static inline void AnyOf(const Bytes& v, const Bytes* set, Bytes& places)
{
    places = v == set[0];
    for (int k = 1; k < N; k++) places |= v == set[k];
}

// The scan's byte search for the form pair, TRAILS trail bytes of the
// first's two-byte forms and NEXT_TRAILS of the second's, two bytes of each
// other kind: WIDTH places at a time from *from, those whose four bytes may
// begin a pair looked at; *from is left where fewer than that are left.
template <int TRAILS, int NEXT_TRAILS, int WIDTH>
[[gnu::always_inline]] static inline const char* FindFormPairIn(const ForwardSearch& search, const char* text,
                                                                 size_t length, size_t* from, int* found)
{
    const uint8_t* b = reinterpret_cast<const uint8_t*>(text);
    using Bytes = typename PairVectors<WIDTH>::Bytes;
    using Lanes = typename PairVectors<WIDTH>::Lanes;
    const auto& kinds = search.PairBytes;
    Bytes lead[2], trail[TRAILS], one[2], nextLead[2], nextTrail[NEXT_TRAILS], nextOne[2];
    for (int k = 0; k < 2; k++) {
        lead[k] = Bytes{} + kinds[ForwardSearch::PAIR_LEAD][k];
        one[k] = Bytes{} + kinds[ForwardSearch::PAIR_ONE][k];
        nextLead[k] = Bytes{} + kinds[ForwardSearch::PAIR_NEXT_LEAD][k];
        nextOne[k] = Bytes{} + kinds[ForwardSearch::PAIR_NEXT_ONE][k];
    }
    for (int k = 0; k < TRAILS; k++) trail[k] = Bytes{} + kinds[ForwardSearch::PAIR_TRAIL][k];
    for (int k = 0; k < NEXT_TRAILS; k++) nextTrail[k] = Bytes{} + kinds[ForwardSearch::PAIR_NEXT_TRAIL][k];
    size_t i = *from;
    for (; i + WIDTH + 3 <= length; i += WIDTH) {
        Bytes p0, p1, p2, p3;
        std::memcpy(&p0, b + i, WIDTH);
        std::memcpy(&p1, b + i + 1, WIDTH);
        std::memcpy(&p2, b + i + 2, WIDTH);
        std::memcpy(&p3, b + i + 3, WIDTH);
        // A form of the second after a two-byte form of the first, or after
        // a one-byte form.
        Bytes a, t, nl, nt, no, o, nl1, nt1, no1;
        AnyOf<2>(p0, lead, a);
        AnyOf<TRAILS>(p1, trail, t);
        AnyOf<2>(p2, nextLead, nl);
        AnyOf<NEXT_TRAILS>(p3, nextTrail, nt);
        AnyOf<2>(p2, nextOne, no);
        AnyOf<2>(p0, one, o);
        AnyOf<2>(p1, nextLead, nl1);
        AnyOf<NEXT_TRAILS>(p2, nextTrail, nt1);
        AnyOf<2>(p1, nextOne, no1);
        Bytes pair = (a & t & ((nl & nt) | no)) | (o & ((nl1 & nt1) | no1));
        Lanes any = Lanes(pair);
        uint64_t some = 0;
        for (int h = 0; h < WIDTH / 8; h++) some |= any[h];
        if (!some) continue;
        for (int h = 0; h < WIDTH / 8; h++)
            for (uint64_t m = any[h]; m;) {
                int bit = __builtin_ctzll(m);
                size_t j = i + size_t(h) * 8 + size_t(bit / 8);
                if (int n = FormPairAt(search, b, j, length)) {
                    *found = n;
                    return text + j;
                }
                m &= ~(0xFFull << (bit & ~7));
            }
    }
    *from = i;
    return nullptr;
}

// The same one place at a time from i.
static const char* FindFormPairFrom(const ForwardSearch& search, const char* text, size_t length, size_t i,
                                    int* found)
{
    const uint8_t* b = reinterpret_cast<const uint8_t*>(text);
    for (; i + 1 < length; i++)
        if (int n = FormPairAt(search, b, i, length)) {
            *found = n;
            return text + i;
        }
    return nullptr;
}

template <int TRAILS, int NEXT_TRAILS>
static const char* FindFormPair(const void* context, const char* text, size_t length, int* found)
{
    const ForwardSearch& search = *static_cast<const ForwardSearch*>(context);
    size_t i = 0;
    const char* hit = FindFormPairIn<TRAILS, NEXT_TRAILS, 16>(search, text, length, &i, found);
    return hit ? hit : FindFormPairFrom(search, text, length, i, found);
}

using PairFinder = const char* (*)(const void*, const char*, size_t, int*);
static constexpr PairFinder PAIR_FINDS[3][3] = {
    {FindFormPair<2, 2>, FindFormPair<2, 4>, FindFormPair<2, 8>},
    {FindFormPair<4, 2>, FindFormPair<4, 4>, FindFormPair<4, 8>},
    {FindFormPair<8, 2>, FindFormPair<8, 4>, FindFormPair<8, 8>},
};

#if defined(__x86_64__) && defined(__GNUC__)
// Thirty-two places at a time where the processor has the instructions,
// then sixteen.
template <int TRAILS, int NEXT_TRAILS>
__attribute__((target("avx2"))) static const char* FindFormPairWide(const void* context, const char* text,
                                                                     size_t length, int* found)
{
    const ForwardSearch& search = *static_cast<const ForwardSearch*>(context);
    size_t i = 0;
    const char* hit = FindFormPairIn<TRAILS, NEXT_TRAILS, 32>(search, text, length, &i, found);
    if (!hit) hit = FindFormPairIn<TRAILS, NEXT_TRAILS, 16>(search, text, length, &i, found);
    return hit ? hit : FindFormPairFrom(search, text, length, i, found);
}

static constexpr PairFinder PAIR_FINDS_WIDE[3][3] = {
    {FindFormPairWide<2, 2>, FindFormPairWide<2, 4>, FindFormPairWide<2, 8>},
    {FindFormPairWide<4, 2>, FindFormPairWide<4, 4>, FindFormPairWide<4, 8>},
    {FindFormPairWide<8, 2>, FindFormPairWide<8, 4>, FindFormPairWide<8, 8>},
};
static bool Wide() { return __builtin_cpu_supports("avx2"); }
#else
static constexpr const PairFinder (&PAIR_FINDS_WIDE)[3][3] = PAIR_FINDS;
static bool Wide() { return false; }
#endif

// The form pair of fuzzy mode (see ForwardSearch) of the lightest two
// pattern units next to each other that make one whose bytes of each kind
// fit their room, none when no two do.
static void FuzzyPairs(const SearchUnit* pattern, ForwardSearch* search)
{
    constexpr int KINDS = ForwardSearch::PAIR_KINDS, BYTES = ForwardSearch::PAIR_BYTES;
    struct Plan {
        char First[SCAN_NEEDLES][2], Second[SCAN_NEEDLES][2];
        uint8_t FirstLength[SCAN_NEEDLES], SecondLength[SCAN_NEEDLES];
        int Firsts, Seconds;
        uint8_t Bytes[KINDS][BYTES];
        int Count[KINDS];
        int Weight;
        int Reach;
    } plan{}, best{};
    best.Weight = -1;
    // Two bytes of the lead and one-byte kinds, up to eight trail bytes.
    auto add = [&](int kind, uint8_t b) {
        for (int k = 0; k < plan.Count[kind]; k++)
            if (plan.Bytes[kind][k] == b) return true;
        int room = kind == ForwardSearch::PAIR_TRAIL || kind == ForwardSearch::PAIR_NEXT_TRAIL ? BYTES : 2;
        if (plan.Count[kind] >= room) return false;
        plan.Bytes[kind][plan.Count[kind]++] = b;
        return true;
    };
    for (int i = 0; pattern[i] && pattern[i + 1]; i++) {
        if (pattern[i + 1] >= UNIT_RESERVED || !FuzzyUnitAlone(pattern, i)) continue;
        plan.Firsts = HeadTextForms(pattern + i, plan.First, plan.FirstLength);
        plan.Seconds = HeadTextForms(pattern + i + 1, plan.Second, plan.SecondLength);
        if (plan.Firsts <= 0 || plan.Seconds <= 0) continue;
        std::memset(plan.Count, 0, sizeof plan.Count);
        bool fits = true;
        for (int k = 0; k < plan.Firsts && fits; k++)
            fits = plan.FirstLength[k] == 2 ? add(ForwardSearch::PAIR_LEAD, uint8_t(plan.First[k][0])) &&
                                                  add(ForwardSearch::PAIR_TRAIL, uint8_t(plan.First[k][1]))
                                            : add(ForwardSearch::PAIR_ONE, uint8_t(plan.First[k][0]));
        for (int k = 0; k < plan.Seconds && fits; k++)
            fits = plan.SecondLength[k] == 2 ? add(ForwardSearch::PAIR_NEXT_LEAD, uint8_t(plan.Second[k][0])) &&
                                                   add(ForwardSearch::PAIR_NEXT_TRAIL, uint8_t(plan.Second[k][1]))
                                             : add(ForwardSearch::PAIR_NEXT_ONE, uint8_t(plan.Second[k][0]));
        if (!fits) continue;
        plan.Weight = FormsWeight(plan.First, plan.FirstLength, plan.Firsts) *
                      FormsWeight(plan.Second, plan.SecondLength, plan.Seconds);
        // A character matches at most three text units of two bytes.
        plan.Reach = 6 * i;
        for (int k = 0; k < i; k++)
            if (pattern[k] == UNIT_STAR) plan.Reach = -1;
        if (best.Weight < 0 || plan.Weight < best.Weight) best = plan;
    }
    search->Pairs = best.Weight >= 0;
    search->PairReach = best.Reach;
    if (!search->Pairs) return;
    std::memset(search->PairOfTwo, 0, sizeof search->PairOfTwo);
    std::memset(search->PairOfOne, 0, sizeof search->PairOfOne);
    std::memset(search->SecondTwo, 0, sizeof search->SecondTwo);
    std::memset(search->SecondOne, 0, sizeof search->SecondOne);
    for (int j = 0; j < best.Seconds; j++) {
        uint8_t a = uint8_t(best.Second[j][0]), b = uint8_t(best.Second[j][1]);
        if (best.SecondLength[j] == 1) search->SecondOne[a] = 1;
        else SetBit(search->SecondTwo, unsigned(a << 8 | b));
    }
    for (int k = 0; k < best.Firsts; k++) {
        uint8_t a = uint8_t(best.First[k][0]), b = uint8_t(best.First[k][1]);
        if (best.FirstLength[k] == 2) {
            SetBit(search->PairOfTwo, unsigned(a << 8 | b));
            continue;
        }
        for (int j = 0; j < best.Seconds; j++) SetBit(search->PairOfOne, unsigned(a << 8 | uint8_t(best.Second[j][0])));
    }
    // A kind without bytes takes those of another: places it lets by are
    // looked at and refused.
    for (int kind = 0; kind < KINDS; kind++) {
        int n = best.Count[kind];
        for (int other = 0; !n && other < KINDS; other++)
            if ((n = best.Count[other])) std::memcpy(best.Bytes[kind], best.Bytes[other], BYTES);
        for (int k = n; k < BYTES; k++) search->PairBytes[kind][k] = best.Bytes[kind][k % n];
        for (int k = 0; k < n && k < BYTES; k++) search->PairBytes[kind][k] = best.Bytes[kind][k];
        best.Count[kind] = n;
    }
    auto padded = [](int n) { return n <= 2 ? 0 : n <= 4 ? 1 : 2; };
    int trails = padded(best.Count[ForwardSearch::PAIR_TRAIL]);
    int nextTrails = padded(best.Count[ForwardSearch::PAIR_NEXT_TRAIL]);
    search->PairFind = Wide() ? PAIR_FINDS_WIDE[trails][nextTrails] : PAIR_FINDS[trails][nextTrails];
}

// The byte forms of the characters that may begin a fuzzy match of the
// pattern, and how much text a match from one of them can look at: a
// pattern unit takes at most three text units and the rules look three
// units ahead.
static void FuzzyHeadForms(const SearchUnit* pattern, uint16_t flags, ForwardSearch* search)
{
    search->HeadForms = 0;
    char forms[SCAN_NEEDLES][2];
    uint8_t lengths[SCAN_NEEDLES];
    int count = HeadTextForms(pattern, forms, lengths);
    if (count <= 0) return;
    for (int k = 0; k < count; k++) {
        search->HeadFirst[k] = uint8_t(forms[k][0]);
        search->HeadSecond[k] = uint8_t(forms[k][1]);
        search->HeadLength[k] = lengths[k];
        std::memset(search->HeadFirst16[k], forms[k][0], 16);
        std::memset(search->HeadSecond16[k], forms[k][1], 16);
        std::memset(search->HeadAnyNext16[k], lengths[k] == 1 ? 0xFF : 0, 16);
    }
    int n = 0;
    while (pattern[n]) n++;
    search->HeadWindow = flags & (PATTERN_HAS_STAR | PATTERN_HAS_DOLLAR) ? 0 : 3 * n + 4;
    for (int c = 0; c < 256; c++) search->CharBytes[c] = uint8_t(CharLength(reinterpret_cast<const char*>(&c), 2, 0));
    search->HeadForms = count;
}

// The first place at or after from where a line's bytes are one of the
// head forms (not yet known to be a character boundary); -1 none.
// Sixteen places at a time.
static int NextHeadPlace(const ForwardSearch& search, const uint8_t* b, int from, int length)
{
    using Bytes16 = uint8_t __attribute__((vector_size(16)));
    int i = from;
    for (; i + 17 <= length; i += 16) {
        Bytes16 here, next, any = {};
        std::memcpy(&here, b + i, 16);
        std::memcpy(&next, b + i + 1, 16);
        for (int k = 0; k < search.HeadForms; k++) {
            Bytes16 first, second, anyNext;
            std::memcpy(&first, search.HeadFirst16[k], 16);
            std::memcpy(&second, search.HeadSecond16[k], 16);
            std::memcpy(&anyNext, search.HeadAnyNext16[k], 16);
            any |= (here == first) & ((next == second) | anyNext);
        }
        // Read as lanes in a register: a copy through memory waits on the
        // store.
        using Lanes = PairVectors<16>::Lanes;
        Lanes lanes = Lanes(any);
        if (lanes[0]) return i + __builtin_ctzll(lanes[0]) / 8;
        if (lanes[1]) return i + 8 + __builtin_ctzll(lanes[1]) / 8;
    }
    for (; i < length; i++)
        for (int k = 0; k < search.HeadForms; k++)
            if (b[i] == search.HeadFirst[k] &&
                (search.HeadLength[k] == 1 || (i + 1 < length && b[i + 1] == search.HeadSecond[k])))
                return i;
    return -1;
}

// The leftmost fuzzy match from a boundary of a line that the whole-word
// test takes, tried only at the places that begin with a head form (the
// first at or after from given), each converted over the window a match
// can look at; -1 when none.
static int FuzzyHeadMatch(Document* doc, const ForwardSearch& search, const char* text, int length, int from,
                          int first, int* matchLength)
{
    SearchStateRecord& s = SearchState;
    const uint8_t* b = reinterpret_cast<const uint8_t*>(text);
    auto charAt = [&](int i) { return i + 1 < length ? int(search.CharBytes[b[i]]) : 1; };
    int boundary = from;
    for (int place = first; place >= 0;
         place = NextHeadPlace(search, b, place + 1, length)) {
        // A byte that begins no two-byte character ends a character: the
        // walk to the place starts after the last such byte before it.
        int back = place;
        while (back > boundary && search.CharBytes[b[back - 1]] == 2) back--;
        if (back > boundary) boundary = back;
        while (boundary < place) boundary += charAt(boundary);
        if (boundary != place) continue;
        // A window of twice as many bytes as characters holds that many
        // whole characters from the place, whatever their widths.
        int end = search.HeadWindow && length - place > 2 * search.HeadWindow ? place + 2 * search.HeadWindow : length;
        ConvertTextForMatch(s.Units, s.Offsets, text + place, int16_t(end - place), s.Case);
        int16_t len;
        if (MatchPatternHere(s.Slots[0], s.Units, s.Offsets, &len) &&
            !FailsWordTest(doc, search.Words[0], text, length, place, len)) {
            *matchLength = len;
            return place;
        }
    }
    return -1;
}

// Where in the scan's line a match may begin at the earliest when the pair
// scan has found the line's first pair (from the line's start on): the
// reach before it; past the line's end when it holds none; 0 when not known.
static int FirstPairReach(const ForwardSearch& search, const BlockScan* scan, int length)
{
    if (!search.Pairs || search.PairReach < 0 || !search.Needles.Find) return 0;
    int32_t start = int32_t(scan->Offset + LINE_HEADER_SIZE), searched = scan->HitFrom[0], hit = scan->Hit[0];
    if (searched < 0 || searched > start || (hit >= 0 && hit < start)) return 0;
    if (hit < 0 || hit - start >= length) return length + 1;
    return hit - start - search.PairReach;
}

// Whether a line piece holds a form of every set: one pass over its bytes.
static bool HoldsForms(const ForwardSearch& search, const char* text, int length)
{
    const unsigned all = (1u << search.FormSets) - 1;
    const uint8_t* b = reinterpret_cast<const uint8_t*>(text);
    unsigned found = 0;
    int i = 0;
    for (; i + 1 < length; i++) {
        found |= search.FormSingle[b[i]] | search.FormPair[b[i] << 8 | b[i + 1]];
        if (found == all) return true;
    }
    if (i < length) found |= search.FormSingle[b[i]];
    return found == all;
}

int PrepareForwardSearch(Document* doc, ForwardSearch* search)
{
    SearchStateRecord& s = SearchState;
    search->Slots = 0;
    search->Needles = ScanNeedles{};
    if (s.MultiPatternMode) {
        while (search->Slots < PATTERN_SLOTS && s.Slots[search->Slots][0]) search->Slots++;
    } else {
        if (!CompilePattern(s.Slots[0], PATTERN_CAPACITY, s.LastFind, &s.SlotFlags[0], &s.UsedEquivalence))
            return 0;
        s.Slots[1][0] = 0;
        search->Slots = 1;
    }
    if (!search->Slots) return 0;
    for (int k = 0; k < search->Slots; k++) search->Words[k] = WordEndsOf(doc, s.Slots[k]);
    // The sets of a fuzzy pattern are made once for repeated searches.
    if (search->Slots == 1 && s.Aimai && !(s.Same1 && HasEquivalenceTable())) {
        int n = 0;
        while (s.Slots[0][n]) n++;
        if (std::memcmp(search->FormsOf, s.Slots[0], size_t(n + 1) * sizeof(SearchUnit)) != 0) {
            FuzzyForms(s.Slots[0], search);
            FuzzyPairs(s.Slots[0], search);
            std::memcpy(search->FormsOf, s.Slots[0], size_t(n + 1) * sizeof(SearchUnit));
        }
        if (search->FormSets) search->Needles = search->Forms[0];
        if (search->Pairs) {
            search->Needles.Count = 1;
            search->Needles.Find = search->PairFind;
            search->Needles.Context = search;
        }
        FuzzyHeadForms(s.Slots[0], s.SlotFlags[0], search);
    } else {
        search->FormSets = 0;
        search->Pairs = false;
        search->FormsOf[0] = 0;
        search->HeadForms = 0;
    }
    int n = search->Slots == 1 ? LiteralBytes(s.Slots[0], search->Bytes, sizeof search->Bytes) : 0;
    search->Plain = n > 0;
    search->ByteCount = n;
    if (n) {
        search->Needles.Bytes[0] = search->Bytes;
        search->Needles.Length[0] = n;
        search->Needles.Count = 1;
    }
    return 1;
}

// Whether the characters from a boundary of a line are the units of a
// plain pattern whose bytes they equal: each unit as long as the pattern's.
static bool UnitsAlign(const SearchUnit* pattern, const char* text, int length, int at)
{
    for (; *pattern; pattern++) {
        if (at >= length) return false;
        int n = *pattern == UNIT_NUL || *pattern < 0x100 ? 1 : 2;
        if (CharLength(text, length, at) != n) return false;
        at += n;
    }
    return true;
}

// The leftmost match of a plain pattern from a boundary of a line that
// the whole-word test takes; -1 when none.
static int PlainMatch(Document* doc, const ForwardSearch& search, const char* text, int length, int from)
{
    const SearchUnit* pattern = SearchState.Slots[0];
    size_t n = size_t(search.ByteCount);
    int boundary = from;
    while (from <= length && size_t(length - from) >= n) {
        const char* hit = FindBytes(text + from, size_t(length - from), search.Bytes, n);
        if (!hit) return -1;
        int at = int(hit - text);
        while (boundary < at) boundary += CharLength(text, length, boundary);
        if (boundary != at || !UnitsAlign(pattern, text, length, at)) {
            from = at + 1;
            continue;
        }
        if (!FailsWordTest(doc, search.Words[0], text, length, at, int(n))) return at;
        from = boundary = at + CharLength(text, length, at);
    }
    return -1;
}

SearchResult FindForward(Document* doc, const ForwardSearch& search, BlockScan* scan, int offset, bool exempt,
                         SearchHit* hit)
{
    SearchStateRecord& s = SearchState;
    WalkState walk;
    bool fromStart = offset == 0;
    const LineRecord* rec = ScanRefresh(scan);
    int32_t line = scan->Line;
    // The byte search passes over lines that hold none of the needles (the
    // first one too: the line after a match is most often such a line);
    // lines passed over are counted by the poll as if walked.
    auto skip = [&] {
        if (!rec || !search.Needles.Count) return 0;
        int passed = ScanSkipLines(scan, search.Needles, SEARCH_POLL_COUNT + 1 - walk.Poll.Count, s.StopMark != 0,
                                   &rec);
        walk.Poll.Count += passed;
        line += passed;
        return passed;
    };
    if (skip()) {
        offset = 0;
        fromStart = true;
        exempt = false;
    }
    for (;;) {
        if (SwapFailureStop()) return RestoreAfterWalk(doc, walk, SEARCH_ERROR);
        if (!rec) return RestoreAfterWalk(doc, walk, SEARCH_NOT_FOUND);
        if (PollWalk(doc, walk, line)) return RestoreAfterWalk(doc, walk, SEARCH_CANCELLED);
        if (walk.Poll.Count == 0 && !(rec = ScanRefresh(scan))) return RestoreAfterWalk(doc, walk, SEARCH_ERROR);
        const char* text = LineText(rec);
        int length = LineLength(rec);
        bool marked = (rec->Flags & LINE_MARKED) && s.StopMark && fromStart && !exempt;
        int scanAt = BoundaryAtOrAfter(text, length, offset);
        if (search.Plain && offset <= length) {
            int at = PlainMatch(doc, search, text, length, scanAt);
            if (at >= 0 && !(marked && (at != 0 || s.Replacing))) {
                *hit = SearchHit{line, at, search.ByteCount, 0};
                return RestoreAfterWalk(doc, walk, SEARCH_FOUND);
            }
        }
        // The matcher confirms a candidate.
        bool candidate = !search.FormSets || search.HeadForms ||
                         (scanAt <= length && HoldsForms(search, text + scanAt, length - scanAt));
        if (search.HeadForms && offset <= length && scanAt <= length) {
            // A match holds a form of every set after its first place (a
            // line the pair scan stopped at most often holds a match: its
            // sets are not looked for first).
            int first = NextHeadPlace(search, reinterpret_cast<const uint8_t*>(text),
                                      std::max(scanAt, FirstPairReach(search, scan, length)), length);
            int len = 0;
            bool sets = first >= 0 &&
                        (!search.FormSets || search.Pairs || HoldsForms(search, text + first, length - first));
            int at = sets ? FuzzyHeadMatch(doc, search, text, length, scanAt, first, &len) : -1;
            if (at >= 0 && !(marked && (at != 0 || s.Replacing))) {
                *hit = SearchHit{line, at, len, 0};
                return RestoreAfterWalk(doc, walk, SEARCH_FOUND);
            }
            candidate = false;
        }
        while (candidate && !search.Plain && offset <= length) {
            ConvertTextForMatch(s.Units, s.Offsets, text + scanAt, int16_t(length - scanAt), s.Case);
            int best = -1, bestLength = 0, bestSlot = 0;
            for (int k = 0; k < search.Slots; k++) {
                if (scanAt != 0 && (s.SlotFlags[k] & PATTERN_HAS_CARET)) continue;
                int16_t at, len;
                if (MatchPattern(s.Slots[k], s.Units, s.Offsets, &at, &len) && (best < 0 || at < best)) {
                    best = at;
                    bestLength = len;
                    bestSlot = k;
                }
            }
            if (best < 0) break;
            int at = scanAt + best;
            if (FailsWordTest(doc, search.Words[bestSlot], text, length, at, bestLength)) {
                if (at >= length) break;
                scanAt = at + CharLength(text, length, at);
                continue;
            }
            if (marked && (at != 0 || s.Replacing)) break;
            hit->Line = line;
            hit->Offset = at;
            hit->Length = bestLength;
            hit->Slot = bestSlot;
            return RestoreAfterWalk(doc, walk, SEARCH_FOUND);
        }
        if (marked) {
            hit->Line = line;
            hit->Offset = hit->Length = hit->Slot = 0;
            return RestoreAfterWalk(doc, walk, SEARCH_MARK_STOP);
        }
        offset = 0;
        fromStart = true;
        exempt = false;
        rec = ScanNext(scan);
        line++;
        skip();
    }
}

SearchResult FindForwardFrom(Document* doc, const ForwardSearch& search, const SearchStart& from, SearchHit* hit)
{
    BlockScan scan;
    int32_t line = from.Line;
    int offset = from.Offset;
    bool exempt = from.Exempt;
    return ScanBegin(doc, line, &scan) ? FindForward(doc, search, &scan, offset, exempt, hit) : SEARCH_NOT_FOUND;
}

SearchResult GoToHit(Document* doc, SearchResult result, const SearchHit& hit)
{
    SearchStateRecord& s = SearchState;
    if (result == SEARCH_MARK_STOP) return EndSearch(StopAtMarkedLine(doc, hit.Line, !s.Replacing));
    if (result != SEARCH_FOUND) return EndSearch(result);
    s.ProgressLine = hit.Line;
    uint16_t flags = uint16_t(MATCH_GOTO_FLAGS | (s.Replacing ? NO_JUMP_RECORD : 0));
    if (!GoToMatch(doc, hit.Line, hit.Offset, int16_t(hit.Length), flags)) return EndSearch(SEARCH_ERROR);
    return SEARCH_FOUND;
}

void PlaceCursorAfterHits(Document* doc, const SearchHit& hit, int32_t row, int byte)
{
    int32_t lineRow = LineToRow(doc, hit.Line);
    int rowIndex = 0;
    LineOffsetToRowColumn(doc, hit.Offset, lineRow, &rowIndex);
    doc->RememberedColumn = -1;
    LeaveLineSelection(doc);
    GotoRow(doc, lineRow + rowIndex, uint16_t(MATCH_GOTO_FLAGS | NO_JUMP_RECORD));
    doc->CursorRow = row;
    doc->CursorByte = int16_t(byte);
    doc->CursorColumn = -1;
}

int StartForwardSearch(Document* doc, ForwardSearch* search, int16_t startOffset, SearchStart* from)
{
    if (!doc || !PrepareForwardSearch(doc, search)) return 0;
    SearchState.LastSearchKind = 0;
    if (FinishedSelection(doc)) CancelSelection(doc);
    RowInfo ri;
    if (!GetRowInfo(doc, doc->CursorRow, 1, &ri, nullptr) || !ri.Text) return 0;
    from->Line = ri.LineNumber;
    from->Exempt = startOffset < 0;
    from->Offset = int(ri.Text - LineText(ri.Line)) + doc->CursorByte + (startOffset < 0 ? 0 : startOffset);
    return 1;
}

SearchResult SearchForward(Document* doc, int16_t* matchLength, int16_t startOffset, int16_t* patternIndex)
{
    if (matchLength) *matchLength = 0;
    if (patternIndex) *patternIndex = 0;
    static ForwardSearch search;
    SearchStart from;
    if (!StartForwardSearch(doc, &search, startOffset, &from)) return EndSearch(SEARCH_ERROR);
    SearchHit hit;
    SearchResult r = GoToHit(doc, FindForwardFrom(doc, search, from, &hit), hit);
    if (r != SEARCH_FOUND) return r;
    if (matchLength) *matchLength = int16_t(hit.Length);
    if (patternIndex) *patternIndex = int16_t(hit.Slot);
    return SEARCH_FOUND;
}

SearchResult SearchBackward(Document* doc, int16_t offset)
{
    SearchStateRecord& s = SearchState;
    static SearchUnit pattern[PATTERN_CAPACITY];
    uint16_t patternFlags = 0;
    WalkState walk;
    if (!doc) return EndWalk(doc, walk, SEARCH_ERROR);
    if (!CompilePattern(pattern, PATTERN_CAPACITY, s.LastFind, &patternFlags, &s.UsedEquivalence))
        return EndWalk(doc, walk, SEARCH_ERROR);
    WordEnds words = WordEndsOf(doc, pattern);
    s.LastSearchKind = 1;
    if (FinishedSelection(doc)) CancelSelection(doc);

    RowInfo ri;
    if (!GetRowInfo(doc, doc->CursorRow, 1, &ri, nullptr) || !ri.Text) return EndWalk(doc, walk, SEARCH_ERROR);
    int32_t line = ri.LineNumber;
    int rowStart = int(ri.Text - LineText(ri.Line));
    int column = doc->CursorByte - offset;
    int limit = rowStart + column;
    bool whole = false;
    if (column < 0) {
        if (doc->CursorRow == 0) return EndWalk(doc, walk, SEARCH_NOT_FOUND);
        if (ri.RowInLine == 0) {
            if (line == 0) return EndWalk(doc, walk, SEARCH_NOT_FOUND);
            line--;
            whole = true;
        }
    }
    bool exempt = true;
    LineIter it;
    for (LineRecord* rec = LineIterBeginBack(doc, line, &it);; rec = LineIterPrev(&it), line--) {
        if (SwapFailureStop()) return EndWalk(doc, walk, SEARCH_ERROR);
        if (!rec) return EndWalk(doc, walk, SEARCH_NOT_FOUND);
        if (PollWalk(doc, walk, line)) return EndWalk(doc, walk, SEARCH_CANCELLED);
        const char* text = LineText(rec);
        int length = LineLength(rec);
        if (whole) limit = length;
        int found = -1, foundLength = 0;
        for (int scan = 0; scan <= length && scan <= limit;) {
            if (scan > 0 && (patternFlags & PATTERN_HAS_CARET)) break;
            ConvertTextForMatch(s.Units, s.Offsets, text + scan, int16_t(length - scan), s.Case);
            int16_t start, len;
            if (!MatchPattern(pattern, s.Units, s.Offsets, &start, &len)) break;
            int at = scan + start;
            if (at > limit) break;
            if (whole && at == length && !(patternFlags & PATTERN_HAS_DOLLAR)) break;
            if (!FailsWordTest(doc, words, text, length, at, len)) {
                found = at;
                foundLength = len;
                if (len == 0) break;
            }
            if (at >= length) break;
            scan = at + CharLength(text, length, at);
        }
        if (found >= 0) {
            s.ProgressLine = line;
            if (!GoToMatch(doc, line, found, int16_t(foundLength), MATCH_GOTO_FLAGS))
                return EndWalk(doc, walk, SEARCH_NOT_FOUND);
            return EndWalk(doc, walk, SEARCH_FOUND);
        }
        if (line == 0) return EndWalk(doc, walk, SEARCH_NOT_FOUND);
        if (s.StopMark && !exempt && (rec->Flags & LINE_MARKED))
            return EndWalk(doc, walk, StopAtMarkedLine(doc, line, true));
        exempt = false;
        whole = true;
    }
}

void ShowMatch(Document* doc, const RowInfo* row, int32_t displayRow, int16_t length)
{
    int start = int(row->Text - LineText(row->Line)) + doc->CursorByte;
    int32_t first = displayRow - row->RowInLine;
    int rowIndex = 0;
    int endByte = LineOffsetToRowColumn(doc, start + length, displayRow, &rowIndex);
    int32_t endRow = first + rowIndex;
    if (endRow > displayRow + 100) endRow = displayRow + 100;
    if (doc->SelectState) return;
    RowInfo endInfo;
    if (!GetRowInfo(doc, endRow, 1, &endInfo, nullptr)) endInfo.Text = nullptr;
    ShowMatchEnd(doc, row, endRow, endByte, &endInfo, length);
}

// The match shown from the cursor to its end (a row, the byte in it and
// that row's record, without text when it could not be read).
static void ShowMatchEnd(Document* doc, const RowInfo* row, int32_t endRow, int endByte, const RowInfo* endInfo,
                         int16_t length)
{
    if (doc->SelectState) return;
    int endColumn = 0;
    if (endInfo->Text) {
        int16_t savedByte = doc->CursorByte;
        doc->CursorByte = int16_t(endByte);
        endColumn = CursorByteToColumn(doc, endInfo);
        doc->CursorByte = savedByte;
    }
    doc->SelectAnchor = SelectionAnchor{endRow, int16_t(endByte), int16_t(endColumn)};
    doc->SearchHighlight = 1;
    doc->CursorColumn = int16_t(CursorByteToColumn(doc, row));
    if (length > 0) {
        RedrawCursorLine(doc);
        return;
    }
    // A zero-length match shows as an inverted cell until the next repaint.
    if (!doc->Window || !IsWindowVisible(doc->Window)) return;
    UpdateWindow(doc->Window);
    UpdateCaret(doc, row);
    HDC dc = GetDC(doc->Window);
    int width = doc->CharWidth ? doc->CharWidth : 8;
    RECT cell{doc->CaretX, doc->CaretY, doc->CaretX + width, doc->CaretY + (doc->RowPitch ? doc->RowPitch : 16)};
    InvertRect(dc, &cell);
    ReleaseDC(doc->Window, dc);
}

// Texts joined, each followed by a space but the last, cut at 255 bytes
// as a formatted message would be.
static void JoinMessage(char (&out)[256], std::initializer_list<const char*> parts)
{
    size_t n = 0;
    size_t left = parts.size();
    for (const char* part : parts) {
        left--;
        size_t k = strnlen(part, sizeof out - 1 - n);
        std::memcpy(out + n, part, k);
        n += k;
        if (left && n < sizeof out - 1) out[n++] = ' ';
    }
    out[n] = 0;
}

SearchResult SearchAndReport(Document* doc, int16_t forward, int16_t offset)
{
    SearchStateRecord& s = SearchState;
    // The pending message as it was before the search: progress messages
    // shown meanwhile are no part of it, nor is the message still shown
    // from an earlier command (the previous report of a find-next).
    char pending[256];
    const char* before = GetPendingStatusBuffer();
    size_t kept = strnlen(before, sizeof pending - 1);
    std::memcpy(pending, before, kept);
    pending[kept] = 0;
    int16_t length = 0, index = 0;
    SearchResult r = forward ? SearchForward(doc, &length, offset, &index) : SearchBackward(doc, offset);
    s.SearchFound = r == SEARCH_FOUND;
    char last[96];
    FormatLastFind(last);
    switch (r) {
    case SEARCH_FOUND: {
        // Joined by hand: a loop of finds reports every match.
        char text[256];
        const char* equivalence = s.UsedEquivalence ? "※" : "";
        if (s.Incremental) JoinMessage(text, {"発見", equivalence, last});
        else JoinMessage(text, {pending, "発見", equivalence, last});
        SetStatusMessage(text);
        break;
    }
    case SEARCH_NOT_FOUND:
        SetStatusMessageF("%s%s%s", "文字列が見つかりません", forward ? "↓" : "↑", last);
        if (s.Incremental) BeepUnlessMuted();
        break;
    case SEARCH_ERROR:
        if (!s.Incremental) SetStatusMessageF("%s", "エラー発生");
        break;
    case SEARCH_CANCELLED:
    case SEARCH_MARK_STOP:
        ReportStoppedSearch(doc, r);
        break;
    }
    return r;
}

void ReportStoppedSearch(Document* doc, SearchResult result)
{
    if (result == SEARCH_MARK_STOP) {
        SetStatusMessageF("%s", "マーク行で停止");
        return;
    }
    char number[16];
    FormatLineNumber(doc, SearchState.ProgressLine, number);
    SetStatusMessageF("%s(%s行)", "検索中止", number);
}
