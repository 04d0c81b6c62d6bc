// Word completion: the command handlers.
#pragma once

#include "textstore/document.h"
#include "search/services.h"

// Menu id 7051 + index of the completion popup.
int16_t InsertPopupItem(int16_t index);
// Frees the popup's item strings (before every popup and at exit).
void FreePopupItems();
