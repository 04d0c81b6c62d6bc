// Text insertion: the one road by which text enters a document at the
// cursor (typed characters, IME strings, character commands, key-bound
// strings, macro statements), with the may-edit tests, overwrite, the gap
// beyond a line's end, key-macro recording, the repaint and the cursor move.
#pragma once

#include <cstdint>

#include "textstore/document.h"
#include "editing/services.h"

bool CanEditDocument(Document* doc);
bool CanTypeOverSelection(Document* doc);
int16_t DeleteSelectionBeforeTyping(Document* doc);

int InsertTextCore(Document* doc, const char* text, int16_t length, bool record, bool moveCursor);
int InsertString(Document* doc, const char* text, int16_t length);
int InsertTextAtCursor(Document* doc, const char* text, int16_t length, bool moveCursor);
int InsertStringForced(Document* doc, const char* text, int16_t length, bool moveCursor);
int OverwriteStringForced(Document* doc, const char* text, int16_t length, bool moveCursor);
int InsertChar(Document* doc, uint8_t byte);

// The burst rule of repeated edits: of every three in a row the second is
// not painted at once.  Each operation keeps its own counter.
void CountBurst(Document* doc, uint8_t* counter);

