// Search settings and histories: the search module's one state record, the
// [SEARCH] section of VJW.INI that keeps the options, the last strings and
// the two histories between runs.
#pragma once

#include <cstdint>

struct Profile;

inline constexpr int FIND_STRING_SIZE = 69;      // a find or replacement string
inline constexpr int FIND_STRING_MAX = 64;       // bytes the dialogs accept
inline constexpr int HISTORY_COUNT = 20;
inline constexpr int PATTERN_SLOTS = 10;
inline constexpr int PATTERN_CAPACITY = 256;     // units of one compiled pattern
inline constexpr int CONVERTED_ENTRIES = 2098;   // units and offsets of one whole line
inline constexpr int INITIAL_TEXT_SIZE = 128;

struct SearchStateRecord {
    int16_t Case = 1;
    int16_t Word = 0;
    int16_t FromTop = 0;
    int16_t GoBack = 0;
    int16_t StopMark = 0;
    int16_t Aimai = 0;
    int16_t Same1 = 0;        // never saved
    int16_t Incremental = 0;  // never saved
    char LastFind[FIND_STRING_SIZE] = {};
    char LastRFind[FIND_STRING_SIZE] = {};
    char LastRReplace[FIND_STRING_SIZE] = {};  // raw, with escapes
    // Most recent first; an empty entry ends a list.  The pointers rotate
    // over fixed 69-byte buffers.
    char* FindHistory[HISTORY_COUNT] = {};
    char* ReplaceHistory[HISTORY_COUNT] = {};
    char InitialText[INITIAL_TEXT_SIZE] = {};  // offered to the next find or replace dialog
    uint16_t Slots[PATTERN_SLOTS][PATTERN_CAPACITY] = {};
    uint16_t SlotFlags[PATTERN_SLOTS] = {};
    int16_t UsedEquivalence = 0;
    int16_t MultiPatternMode = 0;
    // Converted text of one line piece (ConvertTextForMatch).
    uint16_t Units[CONVERTED_ENTRIES] = {};
    int16_t Offsets[CONVERTED_ENTRIES] = {};
    int16_t LastSearchKind = -1;  // 0 forward, 1 backward, 2 replacement, -1 none yet
    int16_t SearchFound = 0;
    int16_t Replacing = 0;
    int32_t ProgressLine = 0;
    int16_t SearchChanged = 0;    // write [SEARCH] at exit
};

extern SearchStateRecord SearchState;

// Reads [SEARCH] (a null profile gives the defaults) and loads the
// equivalent-character table; 1.
int16_t InitSearch(Profile* profile);
// Writes [SEARCH] when a search ran since start.
void SaveSearchSettings(Profile* profile);
void FreeSearch();

// Puts a text at the front of a history; an empty text changes nothing.
void PushFindHistory(const char* text);
void PushReplaceHistory(const char* text);
// Copies a text into a find-string buffer, cut to limit bytes (at most 68)
// on a character boundary.
void SetFindString(char* target, const char* text, int limit = FIND_STRING_MAX);
