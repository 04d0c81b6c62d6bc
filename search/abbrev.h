// Abbreviation input: the abbreviation files and their palette, and the
// expansion of inserted texts with their escapes.
#pragma once

#include <cstdint>

#include "textstore/document.h"
#include "search/services.h"

// The abbreviation-input palette (a modeless dialog), 0 while none is open.
HWND AbbrevPaletteWindow();
// Opens the palette on list 0..2 (ShortFile1..3), or focuses it when it
// already shows that list.
void OpenShortInputPalette(Document* doc, int list);
// Loads an abbreviation file as the palette's list; the number of entries
// (0 on failure, with a message).
int16_t LoadAbbreviationFile(const char* name);
// InsertExpansionText; an alternative already chosen from the menu keeps
// its value escapes unexpanded and offers no menu again.
int16_t ExpandAndInsert(Document* doc, const char* text, int16_t forced, bool alternative);
// Offers the "\!" alternatives of a text in a popup menu at the caret; 1
// when there were at least two and the menu was shown.
int16_t ShowAlternativesMenu(Document* doc, const char* text);
// Tracks a popup menu 20 pixels below the caret (left of it when writing
// vertically), owned by the frame.
void ShowPopupAtCaret(Document* doc, HMENU menu);
