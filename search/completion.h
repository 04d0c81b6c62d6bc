// Word completion: the command handlers.
#pragma once

#include "textstore/document.h"

void CharCompletion1(Document* doc);
void CharCompletion2(Document* doc);
void CharCompletion3(Document* doc);
void CharCompletionDic1(Document* doc);
void CharCompletionDic2(Document* doc);
void CharCompletionDic3(Document* doc);
void CharCompletionDic4(Document* doc);
void CharCompletionDic5(Document* doc);
void CharCompletionMacro(Document* doc);
// Menu id 7051 + index of the completion popup.
int16_t InsertPopupItem(int16_t index);
// Frees the popup's item strings (before every popup and at exit).
void FreePopupItems();
