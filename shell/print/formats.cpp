// Print formats.
#include "shell/print/formats.h"

// Stand-in: keeps no print formats yet.
int LoadPrintFormats(Profile*) { return 1; }
void SavePrintFormats(Profile*) {}
void FreePrintFormats() {}
