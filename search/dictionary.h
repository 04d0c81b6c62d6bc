// Dictionary look-up through the dictionary library: the hover and caret
// pop-ups, the look-up dialog, the text look-up of completion, index files.
#pragma once

#include <cstdint>

#include "textstore/document.h"
#include "search/services.h"

// Hides the hover pop-up; ticks of 0 or more also re-arm the countdown.
void HideDictionaryPopup(int ticks);
// Arms the hover look-up after a mouse move (ticks until it looks).
void ArmDictionaryHover(int ticks);
// One step of the hover look-up (the frame timer).
int DictionaryHoverTick();
// 1 when the dictionary library is loaded and initialised.
int LoadDictionaryLibrary();
int UnloadDictionaryLibrary();
// Builds the index (.VJI) of a dictionary file in the format of the
// letter; 0 when nothing was built.
int16_t MakeDictionaryIndex(const char* source, int16_t format);
// The dictionary library's version text into text ("" and 0 while no
// library is loaded).
int16_t GetDictionaryVersion(char* text);
// Shows the entry of a word in the library's pop-up at a screen point;
// non-zero when one is shown.
int16_t DictionaryLookupPopup(Document* doc, const char* word, const char* context, int x, int y, int hover);
// The text look-up of completion in dictionary 0..4: candidates separated
// by line feeds, freed with FreeDictionaryText; null when nothing was found.
char* DictLookupText(Document* doc, const char* word, int16_t dictionary);
void FreeDictionaryText(char* text);
