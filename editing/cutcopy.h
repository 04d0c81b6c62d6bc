// Copy, cut and delete of selections, the box walk the box commands share,
// and the quote mark of quoted copies.
#pragma once

#include "textstore/document.h"
#include "editing/services.h"

// The selection (character or line) into the cut buffer, or the box into
// the box cut buffer; false on an inconsistency or a refused cut.
bool CopySelection(Document* doc, int append, int forCut, int noCopy, int quoted);
// operation: 0 copy, 1 cut, 8 blank, 9 delete, 2-7 conversions.
bool BoxOperation(Document* doc, int operation, int append);
// The quote mark followed by the text, in buffer (4,096 bytes); the length.
int QuoteLine(const char* text, int length, char* buffer);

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
