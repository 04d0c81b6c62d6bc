// Key list and function list: the command handlers.
#pragma once

#include "textstore/document.h"

void ListEdit(Document* doc);
void ListKey(Document* doc);

// Opens the function list with the command of that name selected.
void ShowFunctionListFor(const char* name);
