// Opening the files named on the command line or dropped on the frame.
#pragma once

#include "win.h"

// Opens the file arguments ("name", "name,line" or "name,line,column"),
// and VJINIERR.LOG in their place when the key-file readers wrote it.
void OpenCommandLineFiles();
void OpenDroppedFileList(HDROP drop);
// Splits "name,line,column" (line and column from 1; 0 when not given).
void SplitFileArgument(const char* argument, char* name, int size, int32_t* line, int32_t* column);
