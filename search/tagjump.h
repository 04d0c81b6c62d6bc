// Tag jumps: message lines, #include names and tag-file lines opened at
// their line, and the stack of ten places the jumps started from.
#pragma once

#include <cstdint>

#include "textstore/document.h"
#include "search/services.h"

inline constexpr int TAG_BACK_COUNT = 10;
inline constexpr int TAG_FILE_NAME_SIZE = 21;
// The tag file's name in the tag directory (up to 20 bytes, as macros may
// set it); empty: "TAGS" at the first use.
extern char TagFileName[TAG_FILE_NAME_SIZE];

// The line number of a message line (-1 when it has none), with the file
// name moved to the text's start.
int32_t ParseFileLine(char* text);
// A bare file name (quoted, or the first word without trailing colons)
// left in the text: 1, else 0.
int16_t ExtractFileName(char* text);
// Opens the file of a message line (mode 0), an #include name (1, also
// searched in IncludeDir) or a tag-file line (2) at its line; 1 when opened.
int16_t TagJumpCore(Document* doc, const char* text, int mode);
// The tag-file line for the word with before and after around it, chosen
// in a dialog when there are several; result holds 256 bytes.
int16_t FindTagCandidates(Document* doc, const char* word, char before, char after, char* result);
void PushTagJumpBack(Document* doc);
// Returns to back-stack entry index; entry 0 is then taken off.
void JumpBack(int index);
// Frees the tag-jump back stack at exit.
void FreeTagJumpBackStack();
