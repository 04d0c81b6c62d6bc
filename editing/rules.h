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
// Distance from start to the next ruled-line element of a line and its
// length, -1 when there is none or protection is off.
int16_t FindRuledLineElement(const char* text, int length, int start, int* elementLength);
// The Return of a protected table on the cursor row; true when it handled the key.
bool RuledReturn(Document* doc, int32_t row, uint16_t kind);
