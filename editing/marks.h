// Marks and changed-line marks: the command handlers.
#pragma once

#include <cstdint>

#include "textstore/document.h"

// "%5ld" of the number shown for a display row (five blanks for -1);
// without a buffer the module's own, overwritten by the next call.
const char* FormatRowNumber(Document* doc, int32_t row, char* buffer);
// In place: a tab becomes a blank, other control bytes their letter
// (0x01 "A"), an escape pair two blanks.
void MakeControlCharsVisible(char* text, int count);

void MarkReset(Document* doc);
void MarkResetAll(Document* doc);
void MarkSearchDown(Document* doc);
void MarkSearchUp(Document* doc);
void MarkSet(Document* doc);
void MarkToggle(Document* doc);
void Modify2SearchDown(Document* doc);
void Modify2SearchUp(Document* doc);
void ModifyResetAll(Document* doc);
void ModifySearchDown(Document* doc);
void ModifySearchUp(Document* doc);
