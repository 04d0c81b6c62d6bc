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

// Looks a word up and shows the dictionary's pop-up at a screen point; 1
// when shown.
int DictionaryLookupPopup(const char* word, int x, int y);
// The word at a point of a document window, the characters of extra
// counted as word characters; its length in out (size bytes), 0 when none.
int WordAtPoint(HWND window, POINT point, const char* extra, char* out, int size);
// The text look-up of completion in dictionary 0..4: lines separated by
// line feeds, freed with FreeDictionaryText; null when nothing was found.
char* DictLookupText(Document* doc, const char* word, int16_t dictionary);
void FreeDictionaryText(char* text);
