// Word movement and word selection.  Stand-in: the commands are not built yet.
#include "editing/words.h"

#include "editing/commands.h"

// Stand-ins: these commands are not built yet; each only sets the error flag.
void MoveLeftWord(Document*) { CommandErrorFlag = 1; }
void MoveRightWord(Document*) { CommandErrorFlag = 1; }
