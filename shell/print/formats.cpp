// Print formats.
#include "shell/print/formats.h"

[[maybe_unused]] static const char Version[] = "@(#)formats.cpp version=1";

// Stand-in: keeps no print formats yet.
int LoadPrintFormats(Profile*) { return 1; }
void SavePrintFormats(Profile*) {}
void FreePrintFormats() {}
