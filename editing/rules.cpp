// Ruled lines.  Stand-in: the commands are not built yet.
#include "editing/rules.h"

#include "editing/commands.h"

[[maybe_unused]] static const char Version[] = "@(#)rules.cpp version=1";

// Stand-ins: these commands are not built yet; each only sets the error flag.
void CharRuleDown(Document*) { CommandErrorFlag = 1; }
void CharRuleLeft(Document*) { CommandErrorFlag = 1; }
void CharRuleRight(Document*) { CommandErrorFlag = 1; }
void CharRuleUp(Document*) { CommandErrorFlag = 1; }

// Stand-in: ruled-line protection never applies yet.
int ProtectedInsert(Document*, const char*, int) { return -1; }

// Stand-in: no ruled-line elements are recognised yet.
int16_t FindRuledLineElement(const char*, int, int, int*) { return -1; }

// Stand-in: the ruled Return never applies yet.
bool RuledReturn(Document*, int32_t, uint16_t) { return false; }

// Stand-in: ruled-line protection never applies to removals yet.
int ProtectedDelete(Document*, int, int) { return -1; }
