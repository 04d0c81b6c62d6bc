// Common settings of [Mode] that the text store reads, and the mode
// choice of a document.
#pragma once

#include <cstdint>

#include "textstore/document.h"

extern char SwapDir[80];       // SwapDir: directory of the swap file, empty: the temporary one
extern int TextBufferKB;       // TextBuffer: pool size in KB
extern uint16_t VjModeMask;    // VJMODE option mask

uint16_t GetVjModeMask();
int FindModeForFile(const char* path);
void CopyModeToDocument(Document* doc, int mode);
