// Key list and function list.  Stand-in: the commands are not built yet.
#include "editing/keylist.h"

#include "editing/commands.h"

[[maybe_unused]] static const char Version[] = "@(#)keylist.cpp version=1";

// Stand-ins: these commands are not built yet; each only sets the error flag.
void ListEdit(Document*) { CommandErrorFlag = 1; }
void ListKey(Document*) { CommandErrorFlag = 1; }

// Stand-in: there is no function list yet; nothing is shown.
void ShowFunctionListFor(const char*) {}
