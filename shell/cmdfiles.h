// Opening the files named on the command line or sent by message.
#pragma once

#include <cstdint>

#include "win.h"

// Opens the file arguments ("name", "name,line", "name,line,column", or the
// line and column as arguments of their own), and VJINIERR.LOG in their
// place when the key-file readers wrote it; with none, what LoadLastFile
// says.
void OpenCommandLineFiles();
// WM_OPEN_FILE with a spec "name", "name,line" or "name,line,column".
void OpenFileSpec(HWND window, const char* spec);
// A new untitled document holding the clipboard's text (option -C and
// WM_OPEN_FILE without a spec); 1 when the document was made.
int NewDocumentFromClipboard();
// Cuts a file argument at its first ',' in place: the 0-based line (-1 when none
// or not a number) and the column as written (from 1; -1 when none).
int32_t ParseLineColumnSuffix(char* spec, int32_t* column);
// The 0-based line of a line number as written: its absolute value, 0 and 1
// both line 1; -1 when the text is no number.
int32_t LineNumberOf(const char* text);
// Moves the active document's cursor to a 0-based line and byte column.
void GotoLineInActive(int32_t line, int column);
// The most recent file of the history (skipErrorLog: the one before it when
// that is VJINIERR.LOG).
void OpenLastEditedFile(bool skipErrorLog);
