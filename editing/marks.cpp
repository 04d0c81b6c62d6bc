// Marks and changed-line marks.  Stand-in: the commands are not built yet.
#include "editing/marks.h"

#include "editing/commands.h"

[[maybe_unused]] static const char Version[] = "@(#)marks.cpp version=1";

// Stand-ins: these commands are not built yet; each only sets the error flag.
void MarkReset(Document*) { CommandErrorFlag = 1; }
void MarkResetAll(Document*) { CommandErrorFlag = 1; }
void MarkSearchDown(Document*) { CommandErrorFlag = 1; }
void MarkSearchUp(Document*) { CommandErrorFlag = 1; }
void MarkSet(Document*) { CommandErrorFlag = 1; }
void MarkToggle(Document*) { CommandErrorFlag = 1; }
void Modify2SearchDown(Document*) { CommandErrorFlag = 1; }
void Modify2SearchUp(Document*) { CommandErrorFlag = 1; }
void ModifyResetAll(Document*) { CommandErrorFlag = 1; }
void ModifySearchDown(Document*) { CommandErrorFlag = 1; }
void ModifySearchUp(Document*) { CommandErrorFlag = 1; }
