// Word completion.  Stand-in: the commands are not built yet.
#include "search/completion.h"

#include "editing/commands.h"

[[maybe_unused]] static const char Version[] = "@(#)completion.cpp version=1";

// Stand-ins: these commands are not built yet; each only sets the error flag.
void CharCompletion1(Document*) { CommandErrorFlag = 1; }
void CharCompletion2(Document*) { CommandErrorFlag = 1; }
void CharCompletion3(Document*) { CommandErrorFlag = 1; }
void CharCompletionDic1(Document*) { CommandErrorFlag = 1; }
void CharCompletionDic2(Document*) { CommandErrorFlag = 1; }
void CharCompletionDic3(Document*) { CommandErrorFlag = 1; }
void CharCompletionDic4(Document*) { CommandErrorFlag = 1; }
void CharCompletionDic5(Document*) { CommandErrorFlag = 1; }
void CharCompletionMacro(Document*) { CommandErrorFlag = 1; }

// Stand-in: there is no completion popup yet.
int16_t InsertPopupItem(int16_t) { return 0; }
// Stand-in: there are no popup items to free yet.
void FreePopupItems() {}

// Stand-ins: word completion is not built yet; no choice is kept.
void SetCompletionState(int) {}
const char* GetLastCompletionWord() { return ""; }
const char* GetLastCompletionFullWord() { return ""; }
