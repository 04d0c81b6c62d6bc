// Keyword files: three slots, each a hash of identifier keywords and
// first-byte buckets of sequence keywords over one pool of the words in
// file order.  A word's group follows from its pool offset and the group
// ends.  The macro keyword table is a second, smaller hash of the macro
// language's words, built while the engine is bound.
//
// Invariants of a loaded slot: every hash entry is 0xFFFF or the offset of
// a NUL-terminated identifier in the pool; every bucket entry's offset and
// length lie inside the pool; group ends never decrease.
#include "display/keywords.h"

#include <cstdlib>
#include <cstring>

#include "textstore/errorlog.h"
#include "textstore/linereader.h"
#include "textstore/settings.h"
#include "textstore/trace.h"

// Turns word lists into tables that can be searched by hash or by first byte. LoadKeywordFile
// empties a slot, then reads its file line by line and sorts each line into a group separator, an
// identifier for the hash or a sequence for a bucket. A word is entered under the pool's current
// length and its text appended afterwards, so the stored offset is where the text lands.
// BuildMacroKeywords fills its own table with the same probing and pool helpers. A lookup has to
// repeat the probe order of FirstKeywordProbe and NextKeywordProbe to find what was entered.
[[maybe_unused]] static const char Version[] = "@(#)keywords.cpp version=1";

KeywordSlot KeywordSlots[KEYWORD_SLOTS];
MacroKeywordTableRecord MacroKeywordTable;

inline constexpr int KEYWORD_LINE_SIZE = 512;
inline constexpr int BUCKET_GROWTH = 50;

// Needs n of at least 1. The 0x20 fold makes the hash ignore letter case: "if" and "IF" both give
// (105 - 64) << 5 = 1312, plus 38 is 1350, rotated left by one bit is 2700.
uint16_t KeywordHash(const char* word, int n)
{
    uint16_t h = uint16_t(((uint8_t(word[0]) | 0x20) - 64) << 5);
    for (int i = 1; i < n; ++i) {
        int c = uint8_t(word[i]) | 0x20;
        // Each fourth byte is subtracted instead of added; the rotation below makes the result
        // depend on byte order.
        h = uint16_t(h + (i % 4 ? c - 64 : 64 - c));
        h = uint16_t((h << 1) | (h >> 15));
    }
    return h;
}

KeywordProbe FirstKeywordProbe(const char* word, int n)
{
    return KeywordProbe{KeywordHash(word, n), int8_t(uint8_t(word[n - 1]) | 0x20), 0};
}

void NextKeywordProbe(KeywordProbe* p)
{
    // The first step adds the word's last byte, so words with equal hashes can part early; later
    // steps add 63. Being odd, 63 does not return to a slot of a power-of-two table within 128
    // probes. "if" probes 2700, 2802, 2865.
    p->H = uint16_t(p->H + (p->Index == 0 ? p->Last : '?'));
    ++p->Index;
}

int KeywordGroupOf(const KeywordSlot* slot, uint16_t offset)
{
    // Group ends are exclusive. With ends 10, 10, 25 the offset 10 belongs to group 3, and the
    // empty group 2 is never chosen.
    for (int k = 0; k < KEYWORD_GROUPS - 1; ++k)
        if (slot->GroupEnds[k] > offset) return k + 1;
    return KEYWORD_GROUPS;
}

static bool IsIdentifierWord(const char* w, int n)
{
    // Plain ASCII ranges keep the test independent of the locale; a word with a byte from 0x80 up
    // goes to the sequence buckets.
    auto letter = [](uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    if (!letter(uint8_t(w[0]))) return false;
    for (int i = 1; i < n; ++i) {
        uint8_t c = uint8_t(w[i]);
        if (!letter(c) && !(c >= '0' && c <= '9')) return false;
    }
    return true;
}

static uint8_t Upper(uint8_t c) { return c >= 'a' && c <= 'z' ? uint8_t(c - 32) : c; }

// Enters the word at pool offset into a hash of mask + 1 slots; 0 when all
// 128 probes collide.
static int EnterInHash(uint16_t* hash, uint16_t mask, const char* word, int n, uint16_t offset)
{
    KeywordProbe p = FirstKeywordProbe(word, n);
    for (; p.Index < KEYWORD_MAX_PROBES; NextKeywordProbe(&p)) {
        // H keeps its full 16 bits between probes; the mask applies to the index alone, so one
        // sequence serves both table sizes.
        uint16_t& entry = hash[p.H & mask];
        // Words are not compared, so a duplicate takes a later free slot and the earlier entry
        // comes first in probe order.
        if (entry == KEYWORD_EMPTY) {
            entry = offset;
            if (p.Index >= 4 && SetDebugLevel(-1) > 0) DebugPrintf("keyword %.*s: %d probes\n", n, word, p.Index + 1);
            return 1;
        }
    }
    return 0;
}

// The caller guarantees room. Words are added while the length is at most 63487, and a word takes
// at most 511 bytes plus its NUL, so the length stays within 63999 of 64512.
static void AppendToPool(char* pool, uint16_t* length, const char* word, int n)
{
    std::memcpy(pool + *length, word, size_t(n));
    pool[*length + n] = 0;
    *length = uint16_t(*length + n + 1);
}

void FreeKeywordFile(int index)
{
    if (index < 0 || index >= KEYWORD_SLOTS) return;
    KeywordSlot& s = KeywordSlots[index];
    std::free(s.Hash);
    std::free(s.Pool);
    for (int i = 0; i < s.BucketCount; ++i) std::free(s.Buckets[i].Entries);
    std::free(s.Buckets);
    // Clearing the pointers and counts makes a second call on the same slot harmless.
    s = KeywordSlot{};
    // Zero would name bucket 0, so an empty slot needs 255 here.
    std::memset(s.FirstIndex, 255, sizeof s.FirstIndex);
}

void FreeKeywordFiles()
{
    for (int i = 0; i < KEYWORD_SLOTS; ++i) FreeKeywordFile(i);
}

// Adds a sequence keyword at pool offset to its bucket; 0 when memory ran out.
static int AddSequenceWord(KeywordSlot& s, const char* word, int n, uint16_t offset)
{
    uint8_t first = Upper(uint8_t(word[0]));
    uint8_t b = s.FirstIndex[first];
    if (b == 255) {
        // The number cannot reach the marker 255: words start at 0x20 or above, and with lower
        // case folded away 198 first bytes remain.
        b = uint8_t(s.BucketCount++);
        s.FirstIndex[first] = b;
        KeywordBucket& nb = s.Buckets[b];
        nb = KeywordBucket{};
        nb.Entries = static_cast<KeywordEntry*>(std::malloc(BUCKET_GROWTH * sizeof(KeywordEntry)));
        if (!nb.Entries) return 0;
        nb.Capacity = BUCKET_GROWTH;
    }
    KeywordBucket& k = s.Buckets[b];
    if (n == 1) {
        // A one-byte keyword has no second byte, so all bits are set and the filter lets any
        // following byte through.
        std::memset(k.SecondBytes, 0xFF, sizeof k.SecondBytes);
    } else {
        uint8_t second = Upper(uint8_t(word[1]));
        // 'E' is 69, which sets bit 5 of byte 8.
        k.SecondBytes[second / 8] = uint8_t(k.SecondBytes[second / 8] | (1 << (second % 8)));
    }
    if (k.Count == k.Capacity) {
        auto* grown = static_cast<KeywordEntry*>(
            std::realloc(k.Entries, size_t(k.Capacity + BUCKET_GROWTH) * sizeof(KeywordEntry)));
        // The old array still belongs to the bucket, and the caller frees the whole slot.
        if (!grown) return 0;
        k.Entries = grown;
        k.Capacity = uint16_t(k.Capacity + BUCKET_GROWTH);
    }
    KeywordEntry& e = k.Entries[k.Count++];
    e = KeywordEntry{};
    e.Offset = offset;
    e.Length = uint16_t(n);
    // The head and the last byte keep the file's letter case, unlike the bucket index and the
    // second-byte bits.
    std::memcpy(e.Head, word, size_t(n < 4 ? n : 4));
    e.Last = uint8_t(word[n - 1]);
    s.HasSequenceWords = 1;
    return 1;
}

// Shrinks the tables of a slot read to its end.
static void ShrinkSlot(KeywordSlot& s)
{
    if (char* p = static_cast<char*>(std::realloc(s.Pool, size_t(s.PoolLength) + 10))) s.Pool = p;
    // Handled apart because realloc to zero bytes is not dependable. Buckets that exist hold at
    // least one entry, so the sizes below are never zero.
    if (s.BucketCount == 0) {
        std::free(s.Buckets);
        s.Buckets = nullptr;
        return;
    }
    if (auto* b = static_cast<KeywordBucket*>(std::realloc(s.Buckets, s.BucketCount * sizeof(KeywordBucket))))
        s.Buckets = b;
    for (int i = 0; i < s.BucketCount; ++i) {
        KeywordBucket& k = s.Buckets[i];
        if (auto* e = static_cast<KeywordEntry*>(std::realloc(k.Entries, k.Count * sizeof(KeywordEntry)))) {
            k.Entries = e;
            k.Capacity = k.Count;
        }
    }
}

// Returns 1 for a null or empty path too, leaving the slot empty with Loaded at 0. The old
// contents are gone even when the open or an allocation fails.
int LoadKeywordFile(int index, const char* path)
{
    if (index < 0 || index >= KEYWORD_SLOTS) return 0;
    FreeKeywordFile(index);
    if (!path || !path[0]) return 1;
    OFSTRUCT of;
    HFILE file = OpenFile(path, &of, OF_READ);
    if (file == HFILE_ERROR) return 0;
    ResetLineReader();
    KeywordSlot& s = KeywordSlots[index];
    s.Hash = static_cast<uint16_t*>(std::malloc(KEYWORD_HASH_SLOTS * sizeof(uint16_t)));
    s.Pool = static_cast<char*>(std::malloc(KEYWORD_POOL_SIZE));
    s.Buckets = static_cast<KeywordBucket*>(std::calloc(256, sizeof(KeywordBucket)));
    if (!s.Hash || !s.Pool || !s.Buckets) {
        LOG_ERROR0();
        _lclose(file);
        FreeKeywordFile(index);
        return 0;
    }
    std::memset(s.Hash, 0xFF, KEYWORD_HASH_SLOTS * sizeof(uint16_t));
    int group = 0;            // 0-based index of the group being read
    bool sequenceOnly = false;  // the group's 'Z' option
    bool continuation = false;
    char line[KEYWORD_LINE_SIZE];
    for (;;) {
        int got = ReadRawLine(int(file), reinterpret_cast<uint8_t*>(line), KEYWORD_LINE_SIZE - 1);
        if (got <= 0) break;
        // An overlong line arrives in pieces. The flag of the previous piece is taken before it is
        // renewed, so the first piece counts as the word and the rest are passed over.
        bool skip = continuation;
        continuation = LastPieceWasCut();
        if (skip) continue;
        int n = 0;
        if (line[0] == '\t' && got > 1 && line[1] == '-') {
            // A separator after the sixth group ends the reading. The first group needs no
            // separator and keeps the plain option.
            if (group == KEYWORD_GROUPS - 1) break;
            s.GroupEnds[group] = s.PoolLength;
            ++group;
            int i = 2;
            uint8_t option = GROUP_PLAIN;
            // The letters are read in the order C, D, Z: "CZ" gives a group also valid in comments
            // whose words all go to buckets, and in "CD" the D wins.
            if (i < got && (line[i] == 'C' || line[i] == 'c')) option = GROUP_ALSO_IN_COMMENT, ++i;
            if (i < got && (line[i] == 'D' || line[i] == 'd')) option = GROUP_ONLY_IN_COMMENT, ++i;
            sequenceOnly = i < got && (line[i] == 'Z' || line[i] == 'z');
            s.GroupOptions[group] = option;
            continue;
        }
        while (n < got && uint8_t(line[n]) >= 0x20) ++n;
        // A word ends at the first control byte, so blanks belong to it; "end if" is therefore a
        // sequence keyword.
        if (n == 0) continue;
        uint16_t offset = s.PoolLength;
        if (!sequenceOnly && IsIdentifierWord(line, n)) {
            // A word that finds no free slot is dropped before its text reaches the pool.
            if (!EnterInHash(s.Hash, KEYWORD_HASH_SLOTS - 1, line, n, offset)) continue;
        } else if (!AddSequenceWord(s, line, n, offset)) {
            LOG_ERROR("%d", index);
            _lclose(file);
            FreeKeywordFile(index);
            return 0;
        }
        AppendToPool(s.Pool, &s.PoolLength, line, n);
        if (s.PoolLength > KEYWORD_POOL_LIMIT) break;
    }
    // Ends of groups the file lacks stay 0, which does not disturb KeywordGroupOf because a word's
    // own group end matches first.
    s.GroupEnds[group] = s.PoolLength;
    _lclose(file);
    ShrinkSlot(s);
    s.Loaded = 1;
    return 1;
}

static const char* KeywordSetting(int index)
{
    switch (index) {
    case 0: return CommonSettings.KeyWordFile;
    case 1: return CommonSettings.KeyWordFile2;
    default: return CommonSettings.KeyWordFile3;
    }
}

void LoadKeywordFiles()
{
    for (int i = 0; i < KEYWORD_SLOTS; ++i) LoadKeywordFile(i, KeywordSetting(i));
}

int ReloadKeywordFile(int index)
{
    if (index < 0 || index >= KEYWORD_SLOTS) return 0;
    return LoadKeywordFile(index, KeywordSetting(index));
}

void FreeMacroKeywords()
{
    std::free(MacroKeywordTable.Hash);
    std::free(MacroKeywordTable.Pool);
    MacroKeywordTable = MacroKeywordTableRecord{};
}

int BuildMacroKeywords(const MacroKeywordRow* keywords, int keywordCount, const MacroConstantRow* constants,
                       int constantCount, const MacroPropertyEntry* members)
{
    FreeMacroKeywords();
    MacroKeywordTableRecord& t = MacroKeywordTable;
    t.Hash = static_cast<uint16_t*>(std::malloc(MACRO_KEYWORD_HASH_SLOTS * sizeof(uint16_t)));
    t.Pool = static_cast<char*>(std::malloc(KEYWORD_POOL_SIZE));
    if (!t.Hash || !t.Pool) {
        LOG_ERROR0();
        FreeMacroKeywords();
        return 0;
    }
    std::memset(t.Hash, 0xFF, MACRO_KEYWORD_HASH_SLOTS * sizeof(uint16_t));
    char word[KEYWORD_LINE_SIZE];
    // Enters one name, '@' in front for members; false once the pool is full.
    auto enter = [&](const char* name, bool member) {
        if (!name || !name[0]) return true;
        int n = 0;
        // The '@' keeps a member apart from a keyword or constant of the same name.
        if (member) word[n++] = '@';
        for (const char* p = name; *p && n < KEYWORD_LINE_SIZE - 1; ++p) word[n++] = *p;
        if (EnterInHash(t.Hash, MACRO_KEYWORD_HASH_SLOTS - 1, word, n, t.PoolLength))
            AppendToPool(t.Pool, &t.PoolLength, word, n);
        // Once this is false the remaining loops do nothing, and the later group ends equal the
        // pool length.
        return t.PoolLength <= KEYWORD_POOL_LIMIT;
    };
    bool room = true;
    for (int i = 0; room && keywords && i < keywordCount; ++i) room = enter(keywords[i].Name, false);
    t.GroupEnds[0] = t.PoolLength;
    for (int i = 0; room && constants && i < constantCount; ++i) room = enter(constants[i].Name, false);
    t.GroupEnds[1] = t.PoolLength;
    // The member table has no count; a row with a null Name ends it.
    for (const MacroPropertyEntry* m = members; room && m && m->Name; ++m) room = enter(m->Name, true);
    t.GroupEnds[2] = t.PoolLength;
    if (char* p = static_cast<char*>(std::realloc(t.Pool, size_t(t.PoolLength) + 10))) t.Pool = p;
    t.Built = 1;
    return 1;
}
