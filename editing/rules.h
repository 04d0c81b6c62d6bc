// Ruled lines: the command handlers.
#pragma once

#include "textstore/document.h"

void CharRuleDown(Document* doc);
void CharRuleLeft(Document* doc);
void CharRuleRight(Document* doc);
void CharRuleUp(Document* doc);

// Ruled-line protection of an insertion at the cursor: the bytes inserted
// (the text may be shortened), or -1 when protection does not apply.
int ProtectedInsert(Document* doc, const char* text, int length);
// Ruled-line protection of a removal of count bytes at offset of the
// cursor's line: the bytes removed, or -1 when protection does not apply.
int ProtectedDelete(Document* doc, int offset, int count);
// Bytes from offset to the next ruled-line element in the cursor's line,
// -1 when there is none.
int FindRuledLineElement(Document* doc, int offset);
