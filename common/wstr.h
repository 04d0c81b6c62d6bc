// Shift-JIS string routines that never split a double-byte character, and
// the character-class table they consult.  Built into both the editor and
// the macro engine library, each with a class table of its own.
#pragma once

#include <array>
#include <cstdint>

// True where string literals are compiled into Shift-JIS, as in the editor's
// own build.  The fuzz build's compiler keeps them in UTF-8: a check on the
// byte length of a Japanese literal holds only where this is true
// (static_assert(!LiteralsAreShiftJis || sizeof X == N)).
inline constexpr bool LiteralsAreShiftJis = sizeof("あ") == 3;

// Bits of a CharClass entry.
enum : uint8_t {
    CC_KANA  = 0x01,  // half-width katakana
    CC_PUNCT = 0x02,  // half-width punctuation
    CC_LEAD  = 0x04,  // lead byte of a double-byte character
    CC_TRAIL = 0x08,  // may stand second in a double-byte character
};

// The table of 256 byte classes, preceded by one entry for end-of-file
// (CharClass[-1]).  A byte with CC_LEAD starts a two-byte character and
// the next byte belongs to it.
extern std::array<uint8_t, 257> CharClassWithEof;
inline constexpr uint8_t* CharClass = CharClassWithEof.data() + 1;

inline bool IsLeadByte(uint8_t c) { return (CharClass[c] & CC_LEAD) != 0; }
inline bool IsTrailByte(uint8_t c) { return (CharClass[c] & CC_TRAIL) != 0; }

// Option -E: clears the four low bits of every entry, after which all text
// is single-byte.
void CharClassSingleByte();
// False after option -E: no double-byte characters and no 0xFF escape.
bool DoubleByteMode();
// Puts the table back to its contents at start (used by tests after -E).
void CharClassRestore();

struct DosDate {
    uint8_t day;
    uint8_t month;
    uint16_t year;
};

struct DosTime {
    uint8_t hour;
    uint8_t minute;
    uint8_t second;
    uint8_t hundredths;
};

char* StrChrDbcs(const char* s, int c);
char* StrRChrDbcs(const char* s, int c);
char* StrUprDbcs(char* s);
char* StrLwrDbcs(char* s);
int8_t StrLastChar(const char* s);
int16_t StrSetLastChar(char* s, int c);
char* StrTruncateDbcs(char* s, uint16_t n);
char* StrPrepend(char* dst, const char* src);
int StrEndsInLeadByte(const char* s, uint16_t n);
int SetLeadByteCheck(int flag);
const char* FormatThousands(int32_t value);
void GetDateTime(DosDate* date, DosTime* time);
char* StrTrim(char* s);
char* StrTrimLeft(char* s);
int8_t StrTrimRight(char* s);
