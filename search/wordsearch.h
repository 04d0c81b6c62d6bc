// Word and bracket search: the command handlers.
#pragma once

#include "textstore/document.h"

void SearchPair(Document* doc);
void SearchWordDown(Document* doc);
void SearchWordUp(Document* doc);
