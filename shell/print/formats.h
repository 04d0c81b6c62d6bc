// Print formats: [Print] and [Print1]..[Print9] of VJW.INI.
#pragma once

struct Profile;

// 1, or 0 when the slot block cannot be allocated.
int LoadPrintFormats(Profile* profile);
void SavePrintFormats(Profile* profile);
void FreePrintFormats();
