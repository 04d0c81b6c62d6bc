// Deletion and the deleted-text stack.  Stand-in: the commands are not built yet.
#include "editing/delete.h"

#include "editing/commands.h"

[[maybe_unused]] static const char Version[] = "@(#)delete.cpp version=1";

// Stand-ins: these commands are not built yet; each only sets the error flag.
void Delete1LineEdit(Document*) { CommandErrorFlag = 1; }
void DeleteBack(Document*) { CommandErrorFlag = 1; }
void DeleteChar(Document*) { CommandErrorFlag = 1; }
void DeleteChar2(Document*) { CommandErrorFlag = 1; }
void DeleteCharPop(Document*) { CommandErrorFlag = 1; }
void DeleteCrLine(Document*) { CommandErrorFlag = 1; }
void DeleteCrLine2(Document*) { CommandErrorFlag = 1; }
void DeleteEndLine(Document*) { CommandErrorFlag = 1; }
void DeleteEndLineCr(Document*) { CommandErrorFlag = 1; }
void DeleteLine(Document*) { CommandErrorFlag = 1; }
void DeleteLineCr(Document*) { CommandErrorFlag = 1; }
void DeleteLinePop(Document*) { CommandErrorFlag = 1; }
void DeleteLinePopPush(Document*) { CommandErrorFlag = 1; }
void DeleteStartLine(Document*) { CommandErrorFlag = 1; }
void DeleteWord(Document*) { CommandErrorFlag = 1; }
void DeleteWordLeft(Document*) { CommandErrorFlag = 1; }

// Stand-in: there is no deleted-text stack to free yet.
void FreeDeletedTextStack() {}
