// Search patterns: reading one pattern character with its backslash
// escapes, decoding replacement strings, turning document text into a
// literal pattern, and the equivalent-character table of VJFIND1.TXT.
#pragma once

#include <cstdint>

inline constexpr uint16_t UNIT_BAD_ESCAPE = 0xFEFF;
inline constexpr int EQUIVALENCE_ENTRIES = 12288;

// Reads one character at *position and advances past it: an escape, a
// double-byte character (lead * 256 + trail), or a single byte folded for
// case unless Case is on.  A bad escape beeps and gives UNIT_BAD_ESCAPE.
uint16_t ReadPatternChar(const char** position);

// Decodes a replacement string into the bytes it inserts (not terminated;
// at most 2 * strlen(source) bytes); the count, or -1 at a bad escape.
int16_t DecodeEscapes(char* destination, const char* source);

// Turns raw document text into a pattern that finds it literally: a
// backslash before every single-byte $ ^ \ ? *, tabs written as \t.  The
// text is replaced and 1 answered when the result is shorter than limit;
// otherwise the text stays and 0 is answered.
int EscapeLiteral(char* text, int limit);

// Row-major index of a double-byte code in the JIS-ordered table; codes
// below 0x100 unchanged.
uint16_t JisCharIndex(uint16_t code);

// The representative of a double-byte code while Same1 is on and the table
// exists; the flag (when given) tells whether the code was replaced.
uint16_t MapEquivalentChar(uint16_t code, int16_t* used);

// 1 when VJFIND1.TXT was loaded (the Same1 check boxes are enabled).
int HasEquivalenceTable();
void LoadEquivalenceTable();
void FreeEquivalenceTable();
// The table from a file of the VJFIND1.TXT form (tests and start-up).
int LoadEquivalenceFile(const char* path);
