// Word movement and word selection.  Stand-in: the commands are not built yet.
#include "editing/words.h"

#include "editing/commands.h"

[[maybe_unused]] static const char Version[] = "@(#)words.cpp version=1";

// Stand-ins: these commands are not built yet; each only sets the error flag.
void MoveLeftWord(Document*) { CommandErrorFlag = 1; }
void MoveRightWord(Document*) { CommandErrorFlag = 1; }
