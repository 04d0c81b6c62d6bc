// Word completion: completion files, dictionaries and the macro
// vocabulary offered in a popup menu at the caret; the popup's item store,
// shared with the alternatives menu of abbreviations.
#pragma once

#include <cstdint>

#include "textstore/document.h"
#include "search/services.h"

inline constexpr int POPUP_ITEM_COUNT = 50;

// Set by a macro that wants the next choice recorded instead of inserted.
extern int16_t CompletionChoiceForMacro;

// Completes the word fragment before the cursor from a file, else the
// macro vocabulary (macro 1), else dictionary 0..4.
void CompleteWord(Document* doc, const char* file, int dictionary, int macro);
void CompleteFromFile(Document* doc, const char* file, const char* fragment);
void CompleteFromDictionary(Document* doc, int dictionary, const char* fragment);
void CompleteFromMacroVocabulary(Document* doc, const char* fragment);

// Menu id 7051 + index of the completion or alternatives popup; 1 when
// something was inserted or recorded.
int16_t InsertPopupItem(int16_t index);
// Clears the alternatives mode and frees the item strings (before every
// popup and at exit).
void FreePopupItems();
// The text item index inserts and the whole candidate; 0 when out of room.
int StorePopupItem(int index, const char* insert, const char* whole);
// The open popup offers the alternatives of an abbreviation text.
void SetAlternativesMode();
// The inserted part and the whole candidate of the last choice recorded
// for a macro ("" when none); both end the macro's request.
const char* GetLastCompletionWord();
const char* GetLastCompletionFullWord();
