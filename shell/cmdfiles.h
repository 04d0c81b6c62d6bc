// Opening the files named on the command line or sent by message.
#pragma once

#include "win.h"

// Opens the file arguments ("name", "name,line" or "name,line,column"),
// and VJINIERR.LOG in their place when the key-file readers wrote it.
void OpenCommandLineFiles();
// WM_OPEN_FILE with a spec "name", "name,line" or "name,line,column".
void OpenFileSpec(HWND window, const char* spec);
// A new untitled document holding the clipboard's text (option -C and
// WM_OPEN_FILE without a spec); 1 when the document was made.
int NewDocumentFromClipboard();
// Splits "name,line,column" (line and column from 1; 0 when not given).
void SplitFileArgument(const char* argument, char* name, int size, int32_t* line, int32_t* column);
