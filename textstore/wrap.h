// Line wrapping: where the display rows of a line break, by columns (fixed
// pitch) or pixels (proportional), with the Japanese line-breaking rules,
// word wrap, mail and itemised-line widths and stepped widths.  Counting
// rows and cutting the next row run the same loop, so stored row counts
// always agree with the rows shown.
#pragma once

#include <cstdint>

#include "textstore/document.h"

// Defaults of the two line-breaking sets (characters that may not start a
// row, characters that may not end one).
extern const char DEFAULT_TOP_KINSOKU[];
extern const char DEFAULT_BOTTOM_KINSOKU[];

// WrapLine's line argument for a text that is itself a whole line.
inline const LineRecord* const WRAP_WHOLE_LINE = reinterpret_cast<const LineRecord*>(uintptr_t(1));

enum : int { WRAP_COUNT_ROWS = 0, WRAP_ROW_LENGTH = 1 };

void SetKinsokuChars(const char* lineStart, const char* lineEnd);
void FreeKinsokuChars();

// The character at p (at least two readable bytes, or a NUL after one).
int IsLineStartForbidden(const char* p);
int IsLineEndForbidden(const char* p);
int IsMailHeaderLine(const char* text, int length);
int IsQuoteOrHeaderLine(const Document* doc, const char* text, int length, int checkHeaders);

int CountLineRows(Document* doc, const char* text, int length, int32_t firstRow);
int NextRowLength(Document* doc, const char* text, int length, const LineRecord* line,
                  int32_t row);
int NextRowLengthKinsoku(Document* doc, const char* text, int length, const char* lineStart,
                         const char* lineEnd, int32_t row);
int WrapLine(Document* doc, const char* text, int length, int mode, const LineRecord* line,
             int32_t row);
