// The Find dialog and the search commands.  Stand-in: the commands are not built yet.
#include "search/services.h"

#include "editing/commands.h"

[[maybe_unused]] static const char Version[] = "@(#)finddlg.cpp version=1";

// Stand-ins: these commands are not built yet; each only sets the error flag.
void SearchRepeat(Document*) { CommandErrorFlag = 1; }
void SearchRepeatDown(Document*) { CommandErrorFlag = 1; }
void SearchRepeatUp(Document*) { CommandErrorFlag = 1; }
void SearchString(Document*) { CommandErrorFlag = 1; }
