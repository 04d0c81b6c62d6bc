// Word and bracket search.  Stand-in: the commands are not built yet.
#include "search/services.h"

#include "editing/commands.h"

[[maybe_unused]] static const char Version[] = "@(#)wordsearch.cpp version=1";

// Stand-ins: these commands are not built yet; each only sets the error flag.
void SearchPair(Document*) { CommandErrorFlag = 1; }
void SearchWordDown(Document*) { CommandErrorFlag = 1; }
void SearchWordUp(Document*) { CommandErrorFlag = 1; }
