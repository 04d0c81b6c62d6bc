// IME input: opening and closing the input method of a document window.
#pragma once

#include "textstore/document.h"

// Opens (1) or closes (0) the IME of the document's window; answers whether
// it was open before.
int SetDocumentImeOpen(Document* doc, int open);

// Command handlers.
void IMECompositionList(Document* doc);
void IMECompositionSet(Document* doc);
void IMERegisterWord(Document* doc);

// Asks for the input method's composition window to follow the caret.
void RequestImeWindowPosition(Document* doc);
