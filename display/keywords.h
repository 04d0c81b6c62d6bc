// Keyword files and the keyword table of macro source: compact lookup
// tables of the words that syntax colouring colours in six groups.
#pragma once

#include <cstdint>

#include "macroengine/macroapi.h"

inline constexpr int KEYWORD_SLOTS = 3;
inline constexpr int KEYWORD_GROUPS = 6;
inline constexpr int KEYWORD_HASH_SLOTS = 4096;
inline constexpr int MACRO_KEYWORD_HASH_SLOTS = 2048;
inline constexpr uint16_t KEYWORD_EMPTY = 0xFFFF;
inline constexpr int KEYWORD_POOL_SIZE = 64512;
// Reading stops once the pool holds more than this.
inline constexpr int KEYWORD_POOL_LIMIT = 63487;
inline constexpr int KEYWORD_MAX_PROBES = 128;

enum : uint8_t { GROUP_PLAIN = 0, GROUP_ALSO_IN_COMMENT = 1, GROUP_ONLY_IN_COMMENT = 2 };

// A sequence keyword.  Length is 16-bit: a keyword line may hold up to 510
// bytes, more than a byte can count.
struct KeywordEntry {
    uint16_t Offset;   // in the pool
    uint16_t Length;
    uint8_t Head[4];   // first four bytes, zero-padded
    uint8_t Last;
};

struct KeywordBucket {
    uint8_t SecondBytes[32];  // bit b: a keyword's upper-cased second byte is b
    KeywordEntry* Entries;
    uint16_t Count;
    uint16_t Capacity;
};

struct KeywordSlot {
    uint16_t Loaded;
    uint16_t* Hash;                  // KEYWORD_HASH_SLOTS pool offsets
    char* Pool;                      // NUL-terminated keywords in file order
    uint16_t PoolLength;
    uint16_t GroupEnds[KEYWORD_GROUPS];
    uint8_t GroupOptions[KEYWORD_GROUPS];
    uint16_t HasSequenceWords;
    uint8_t FirstIndex[256];         // bucket of an upper-cased first byte, 255 none
    KeywordBucket* Buckets;
    uint16_t BucketCount;
};

struct MacroKeywordTableRecord {
    uint16_t* Hash;                  // MACRO_KEYWORD_HASH_SLOTS pool offsets
    char* Pool;
    uint16_t PoolLength;
    uint16_t GroupEnds[3];           // keywords, constants, members
    uint16_t Built;
};

extern KeywordSlot KeywordSlots[KEYWORD_SLOTS];
extern MacroKeywordTableRecord MacroKeywordTable;

uint16_t KeywordHash(const char* word, int n);
// The probe sequence of a hash: slot i (0-based) of at most 128.
struct KeywordProbe {
    uint16_t H;
    int8_t Last;  // the word's last byte folded with 0x20
    int Index;
};
KeywordProbe FirstKeywordProbe(const char* word, int n);
void NextKeywordProbe(KeywordProbe* p);

// Group 1..6 of a pool offset.
int KeywordGroupOf(const KeywordSlot* slot, uint16_t offset);

void LoadKeywordFiles();
int LoadKeywordFile(int slot, const char* path);
void FreeKeywordFile(int slot);
void FreeKeywordFiles();
// The slot named by the current setting, freed and read again.
int ReloadKeywordFile(int slot);

int BuildMacroKeywords(const MacroKeywordRow* keywords, int keywordCount, const MacroConstantRow* constants,
                       int constantCount, const MacroPropertyEntry* members);
void FreeMacroKeywords();
