// Tag jumps.  Stand-in: the commands are not built yet.
#include "search/tagjump.h"

#include "editing/commands.h"

[[maybe_unused]] static const char Version[] = "@(#)tagjump.cpp version=1";

// Stand-ins: these commands are not built yet; each only sets the error flag.
void TagJump(Document*) { CommandErrorFlag = 1; }
void TagJumpBack(Document*) { CommandErrorFlag = 1; }
void TagJumpBack1(Document*) { CommandErrorFlag = 1; }
void TagJumpDirect(Document*) { CommandErrorFlag = 1; }
void TagJumpMark(Document*) { CommandErrorFlag = 1; }

// Stand-in: there is no tag-jump back stack yet.
int CanTagJumpBack() { return 0; }

// Stand-in: there is no back stack to free yet.
void FreeTagJumpBackStack() {}

// Stand-in: tag jumps do not read tag files yet; the name is only kept.
char TagFileName[TAG_FILE_NAME_SIZE];
