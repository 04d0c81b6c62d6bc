// Copy, cut and delete of selections.
#include "editing/cutcopy.h"

#include "editing/commands.h"

[[maybe_unused]] static const char Version[] = "@(#)cutcopy.cpp version=1";

// Stand-in: cuts nothing yet.
int CutSelection(Document*, int, int, int) { return 0; }

// Stand-ins: these commands are not built yet; each only sets the error flag.
void BlockBoxSpace(Document*) { CommandErrorFlag = 1; }
void BlockClipboardCopy(Document*) { CommandErrorFlag = 1; }
void BlockClipboardCopyQ(Document*) { CommandErrorFlag = 1; }
void BlockClipboardCut(Document*) { CommandErrorFlag = 1; }
void BlockCopy(Document*) { CommandErrorFlag = 1; }
void BlockCopyAppend(Document*) { CommandErrorFlag = 1; }
void BlockCopyQ(Document*) { CommandErrorFlag = 1; }
void BlockCut(Document*) { CommandErrorFlag = 1; }
void BlockCutAppend(Document*) { CommandErrorFlag = 1; }
void BlockDelete(Document*) { CommandErrorFlag = 1; }
