// Copy, cut and delete of selections.
#pragma once

#include "textstore/document.h"
#include "editing/services.h"

// Command handlers.
void BlockBoxSpace(Document* doc);
void BlockClipboardCopy(Document* doc);
void BlockClipboardCopyQ(Document* doc);
void BlockClipboardCut(Document* doc);
void BlockCopy(Document* doc);
void BlockCopyAppend(Document* doc);
void BlockCopyQ(Document* doc);
void BlockCut(Document* doc);
void BlockCutAppend(Document* doc);
void BlockDelete(Document* doc);
