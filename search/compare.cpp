// Text compare.  Stand-in: the commands are not built yet.
#include "search/services.h"

#include "editing/commands.h"

[[maybe_unused]] static const char Version[] = "@(#)compare.cpp version=1";

// Stand-ins: these commands are not built yet; each only sets the error flag.
void TextCompare(Document*) { CommandErrorFlag = 1; }
