// Headline tests and caption search.  Stand-in: the commands are not built yet.
#include "search/services.h"

#include "editing/commands.h"

[[maybe_unused]] static const char Version[] = "@(#)headline.cpp version=1";

// Stand-ins: these commands are not built yet; each only sets the error flag.
void SearchBracketDown(Document*) { CommandErrorFlag = 1; }
void SearchBracketUp(Document*) { CommandErrorFlag = 1; }
void SearchCaptionDown(Document*) { CommandErrorFlag = 1; }
void SearchCaptionUp(Document*) { CommandErrorFlag = 1; }
