// Search services, the search box and memos.  Stand-in: the commands are not built yet.
#include "search/services.h"

#include "editing/commands.h"

[[maybe_unused]] static const char Version[] = "@(#)searchsvc.cpp version=1";

// Stand-ins: these commands are not built yet; each only sets the error flag.
void ReplaceMemo(Document*) { CommandErrorFlag = 1; }
void SearchComboDown(Document*) { CommandErrorFlag = 1; }
void SearchComboUp(Document*) { CommandErrorFlag = 1; }
void SearchMemoDown(Document*) { CommandErrorFlag = 1; }
void SearchMemoUp(Document*) { CommandErrorFlag = 1; }
