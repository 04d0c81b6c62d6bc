// Dictionary look-up: the command handlers.
#pragma once

#include "textstore/document.h"
#include "search/services.h"

// Hides the hover pop-up; ticks of 0 or more also re-arm the countdown.
void HideDictionaryPopup(int ticks);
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
// The text look-up of completion in dictionary 0..4: lines separated by
// line feeds, freed with FreeDictionaryText; null when nothing was found.
char* DictLookupText(Document* doc, const char* word, int16_t dictionary);
void FreeDictionaryText(char* text);
