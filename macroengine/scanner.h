// The word scanner and the keyword and editor-member look-ups.
#pragma once

#include "macroengine/macroapi.h"

constexpr int KEYWORD_COUNT = 156;
constexpr int MAX_NAME = 32;  // longer names are cut to their first 32 bytes

const MacroKeywordRow* KeywordTable();
// Copies the word at the cursor (at most 32 bytes) and moves past it and the
// blanks after it.
const char* ScanWord(const char** cursor, char* buffer);
int FindKeyword(const char* word);
// Words compared without regard to the case of ASCII letters.
bool SameFolded(const char* a, const char* b);
int FindEditorProperty(const char* word);
void BuildScannerTables();
