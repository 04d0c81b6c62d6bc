// Word completion: the command handlers.
#pragma once

#include "textstore/document.h"
#include "search/services.h"

// Menu id 7051 + index of the completion popup.
int16_t InsertPopupItem(int16_t index);
// Frees the popup's item strings (before every popup and at exit).
void FreePopupItems();

// The completion state of macros: 1 keeps the choice of the next popup
// for the two words below.
void SetCompletionState(int state);
// The part of the last chosen candidate that completes the typed prefix,
// and the whole candidate as listed ("" when none).
const char* GetLastCompletionWord();
const char* GetLastCompletionFullWord();
