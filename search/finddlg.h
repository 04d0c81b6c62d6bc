// The Find dialog and the search commands: the command handlers.
#pragma once

#include "textstore/document.h"

void SearchRepeat(Document* doc);
void SearchRepeatDown(Document* doc);
void SearchRepeatUp(Document* doc);
void SearchString(Document* doc);

// 1 when a previous find string exists.
int HasLastFindString();
