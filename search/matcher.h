// The wildcard matcher: a pattern and a line piece are both turned into
// arrays of 16-bit units (a double-byte character, a byte, a stored escape
// pair and each wildcard are one unit), so that a match never starts or
// ends inside a character.  * any run, ? any one unit, ^ the line's start
// (first pattern character only), $ its end (last only); optional
// equivalent-character mapping (Same1) and fuzzy folding (Aimai).
#pragma once

#include <cstdint>

using SearchUnit = uint16_t;

enum : SearchUnit {
    UNIT_NUL = 0xFD00,         // a NUL byte of text or pattern
    UNIT_LINE_END = 0xFE24,    // $
    UNIT_STAR = 0xFE2A,        // *, always followed by UNIT_ANY
    UNIT_ANY = 0xFE3F,         // ?
    UNIT_LINE_START = 0xFE5E,  // ^
    UNIT_RESERVED = 0xFE00,     // this and above: reserved for the wildcards
    UNIT_ESCAPE_PAIR = 0xFF00, // 0xFF00 + byte: a (0xFF, byte) pair of the text
};

enum : uint16_t {
    PATTERN_HAS_CARET = 0x01,
    PATTERN_HAS_DOLLAR = 0x02,
    PATTERN_HAS_STAR = 0x04,
    PATTERN_HAS_ANY = 0x08,
};

inline constexpr int MAX_PATTERN_STARS = 5;

// 1 compiled; 0 refused (empty, a bad escape, a sixth *, too long for the
// capacity, no buffer).  The used-equivalence word, when given, is cleared
// first and set when the table replaced a character.
int16_t CompilePattern(SearchUnit* units, int16_t capacity, const char* pattern, uint16_t* flags,
                       int16_t* usedEquivalence);

// Converts exactly length bytes of a line piece; offsets receive the byte
// offset of every unit and one more entry past the last.  Always 1.
int16_t ConvertTextForMatch(SearchUnit* units, int16_t* offsets, const char* text, int16_t length,
                            int16_t caseSensitive);

// 1 with the leftmost match's byte offset and byte length; 0 (start -1).
int16_t MatchPattern(const SearchUnit* pattern, const SearchUnit* units, const int16_t* offsets,
                     int16_t* start, int16_t* length);

// A match that begins at the first unit (the pattern's first unit an
// ordinary one): 1 with its byte length; 0 otherwise.
int16_t MatchPatternHere(const SearchUnit* pattern, const SearchUnit* units, const int16_t* offsets,
                         int16_t* length);

int16_t PatternFirstByte(const SearchUnit* pattern);
int16_t PatternLastByte(const SearchUnit* pattern);

void SetLongestMatch(int16_t on);
int16_t GetLongestMatch();

// The folded text units that can begin a match of the pattern's first
// unit in fuzzy mode (given the unit after it): their count, or -1 when
// the first unit is no ordinary unit or they do not fit room.
int FuzzyHeadUnits(const SearchUnit* pattern, SearchUnit* out, int room);

// Whether fuzzy mode always matches the pattern's unit at i (an ordinary
// one) to one text unit by itself, no rule taking it together with the
// unit before or after it: the text matching the unit after it then
// follows at once.
bool FuzzyUnitAlone(const SearchUnit* pattern, int i);

// The bytes of text that fuzzy mode turns into a unit: one or two bytes
// each; their count, or -1 when they do not fit room.
int FuzzyTextForms(SearchUnit unit, char (*forms)[2], uint8_t* lengths, int room);

// The fuzzy folding of a double-byte code: full-width small letters to
// capitals, hiragana to katakana.
uint16_t FoldFuzzyDoubleByte(uint16_t code);
