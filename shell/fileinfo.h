// File information: counts of a document's characters by class.
#pragma once

#include <cstdint>

// The counters of the report: A full-width symbols, B other full-width
// characters, C full- and half-width spaces, D line ends, E tabs, F control
// codes, G other half-width characters, H words (runs of G in one line).
struct TextClassCounts {
    int32_t Symbols, FullWidth, Spaces, LineEnds, Tabs, Controls, HalfWidth, Words;
};

// Adds the counts of one line's text (length bytes, no line end); the line
// end is counted by the caller.
void CountLineClasses(const char* text, int length, TextClassCounts* counts);
// Writes the nine report lines into out (size bytes).
void FormatTextClassReport(const TextClassCounts& counts, char* out, int size);
