// Paste.
#pragma once

#include "textstore/document.h"
#include "editing/services.h"

// Command handlers.
void BlockBoxPaste(Document* doc);
// The handlers share one shape: a document in and no result, so a caller cannot tell from the call
// whether text was pasted.
void BlockBoxPaste2(Document* doc);
void BlockClipboardPaste(Document* doc);
void BlockClipboardPasteQ(Document* doc);
void BlockClipboardPasteS(Document* doc);
void BlockClipboardPasteSQ(Document* doc);
void BlockPaste(Document* doc);
void BlockPasteQ(Document* doc);
void BlockPasteS(Document* doc);
void BlockPasteSQ(Document* doc);
