// Replace.  Stand-in: the commands are not built yet.
#include "search/replace.h"

#include "editing/commands.h"

[[maybe_unused]] static const char Version[] = "@(#)replace.cpp version=1";

// Stand-in: the confirmation dialog does not exist yet, so this stays 0.
int16_t ConfirmDialogOpen;

// Stand-ins: these commands are not built yet; each only sets the error flag.
void ReplaceRepeat(Document*) { CommandErrorFlag = 1; }
void ReplaceString(Document*) { CommandErrorFlag = 1; }
