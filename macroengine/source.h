// The buffered line reader for macro source files.
#pragma once

#include "win.h"

HFILE OpenMacroSource(const char* fileName, int mode, int removeCr);
int ReadMacroSourceLine(HFILE file, char* buffer, int size);
void CloseMacroSource(HFILE file);
