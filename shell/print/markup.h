// Print markup: the ｛ ｝ tags of a printed line, the numbering counters
// and the named numbers.
#pragma once

#include <cstdint>

#pragma pack(push, 1)
struct MarkupCounter {
    int16_t Value;   // -1: not started
    uint8_t Style;   // 0 "%d", 1 a..z, 2 A..Z, 3 full-width to 9, 4 full-width digits, 5 ａ..ｚ, 6 Ａ..Ｚ
};
#pragma pack(pop)
static_assert(sizeof(MarkupCounter) == 3);

inline constexpr int MARKUP_COUNTERS = 10;
inline constexpr int RUBY_SLOTS = 16;

extern MarkupCounter MarkupCounters[MARKUP_COUNTERS];
// The counters as they were at the start of the last marked line.
extern MarkupCounter MarkupCountersAtLine[MARKUP_COUNTERS];
extern char* RubyTexts[RUBY_SLOTS];

// Copies the line (length bytes) into out and, with the format's markup
// on, expands its numbers and references, sets the attribute bytes
// (255 none, 0..15 ruby slot, 16 emphasis, 17..34 decorations) and removes
// the tags; heading: the level 0..9 of a heading tag, -1 none.  out and
// attrs hold capacity bytes each.
void ApplyPrintMarkup(const char* line, uint16_t* length, char* out, char* attrs, int capacity, int* heading);

// The number a numbering tag's body gives (its counters stepped).
void FormatNumberingTag(const char* body, int length, char* out, int size);
// The first occurrence of pattern in text on a character boundary.
const char* SjisStrStr(const char* text, const char* pattern);

void FreeMarkupReferences();
void FreeRubyTexts();
