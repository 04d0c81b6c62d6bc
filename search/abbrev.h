// Abbreviation input: the command handlers.
#pragma once

#include "textstore/document.h"

void CharShort1(Document* doc);
void CharShort2(Document* doc);
void CharShort3(Document* doc);

// Inserts an abbreviation or binding text at the cursor, expanding its
// escapes; forced 1 inserts in insert mode without recording.  1 when
// handled.
int16_t InsertExpansionText(Document* doc, const char* text, int16_t forced);

// The abbreviation-input palette (a modeless dialog), 0 while none is open.
HWND AbbrevPaletteWindow();
