// Marks and changed-line marks: the command handlers.
#pragma once

#include "textstore/document.h"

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
