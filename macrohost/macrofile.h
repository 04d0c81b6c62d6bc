// Reading the small text files of macros (macro-menu files, the header
// lines of macro files) through the platform's file routines, so that their
// names are found as every other file of the editor is.
#pragma once

#include <cstdint>

// 1 when the file exists and can be read.
int MacroFileReadable(const char* path);
// The first limit bytes of a file as a NUL-terminated block (free it);
// null when it cannot be read.
char* ReadMacroTextFile(const char* path, uint32_t limit);
// The next line of a text block: its start, with the line end replaced by
// NUL, *cursor moved past it; null at the end.
char* NextMacroTextLine(char** cursor);
