// Dictionary look-up: the command handlers.
#pragma once

#include "textstore/document.h"

void Dictionary(Document* doc);
void DictionaryOnCursor(Document* doc);

// 1 when the dictionary library is loaded and initialised.
int IsDictionaryAvailable();
