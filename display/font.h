// Fonts of documents (what the other Parts call).
#pragma once

#include "textstore/document.h"

void ApplyDocumentFont(Document* doc);

// Makes the document's font from its face and size, with and without
// repainting its windows.
void SetDocumentFont(Document* doc);
void SetDocumentFontNoRedraw(Document* doc);

// Command handlers.
void Font(Document* doc);
