// Deletion and the deleted-text stack: the command handlers.
#pragma once

#include "textstore/document.h"

void Delete1LineEdit(Document* doc);
void DeleteBack(Document* doc);
void DeleteChar(Document* doc);
void DeleteChar2(Document* doc);
void DeleteCharPop(Document* doc);
void DeleteCrLine(Document* doc);
void DeleteCrLine2(Document* doc);
void DeleteEndLine(Document* doc);
void DeleteEndLineCr(Document* doc);
void DeleteLine(Document* doc);
void DeleteLineCr(Document* doc);
void DeleteLinePop(Document* doc);
void DeleteLinePopPush(Document* doc);
void DeleteStartLine(Document* doc);
void DeleteWord(Document* doc);
void DeleteWordLeft(Document* doc);

// Frees the deleted-text stack at exit.
void FreeDeletedTextStack();
