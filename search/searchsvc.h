// Search services, the search box and memos: the command handlers.
#pragma once

#include "textstore/document.h"

void ReplaceMemo(Document* doc);
void SearchComboDown(Document* doc);
void SearchComboUp(Document* doc);
void SearchMemoDown(Document* doc);
void SearchMemoUp(Document* doc);
