// Mouse editing: the document's mouse pointer (what the other Parts call).
#pragma once

#include "textstore/document.h"

void SetDocumentMouseCursor(Document* doc);
void ShowMousePointer();

// 1 while a text drag is in progress.
int IsTextDragActive();
