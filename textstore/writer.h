// The text writer: a document's loaded lines back into the bytes of a file,
// with the save-time conversions, the character code and the line ends.
#pragma once

#include <cstdint>

#include "textstore/document.h"
#include "win.h"

inline constexpr int WRITE_BUFFER_SIZE = 65408;
inline constexpr int WRITE_PIECE = 32768;
inline constexpr int TAB_BUFFER_SIZE = 16384;
inline constexpr int SAVE_MARK_COUNT = 30;

// Writes all loaded lines to file; 1 on success, 0 when memory, a block or a
// write failed.  name: shown in the progress (null: the document's title).
// marks: 30 marked line numbers (-1 none), filled on success only.
int WriteDocumentText(Document* doc, HFILE file, const char* name, int32_t* marks);

int RemoveMemoText(char* buffer, int length, int capacity);

// Converts n bytes of internal text in place into a file's code (text must
// hold 3 * n + 3 bytes, scratch n); answers the new length.
int ConvertToFileCode(int code, uint8_t* text, uint8_t* scratch, int n);
// Characters the file's code has no form for, written as the geta mark
// since the last WriteDocumentText began.
int ReplacedCharacters();

// Hard line breaks at the row ends of a wrapped line (with the hanging
// indent at the start of each continuation row); scratch holds a record of
// the line.  Answers the new length.
int BreakWrappedLine(Document* doc, char* text, int length, const LineRecord* line, LineRecord* scratch);

// Trailing blanks, full-width blanks and tabs removed by the switches,
// repeated until nothing more goes; answers the new length.
int TrimLineEnd(const char* text, int length, bool blanks, bool fullWidth, bool tabs);
