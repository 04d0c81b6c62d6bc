// Common settings and the mode store.  Stand-in: holds the defaults only;
// reading [Mode], the mode file and choosing a mode by file name come later.
#include "textstore/settings.h"

char SwapDir[80] = "";
int TextBufferKB = 2048;
uint16_t VjModeMask = 0;

uint16_t GetVjModeMask() { return VjModeMask; }

int FindModeForFile(const char*) { return -1; }

void CopyModeToDocument(Document*, int) {}
