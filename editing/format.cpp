// Formatting commands.  Stand-in: the commands are not built yet.
#include "editing/format.h"

#include "editing/commands.h"

[[maybe_unused]] static const char Version[] = "@(#)format.cpp version=1";

// Stand-ins: these commands are not built yet; each only sets the error flag.
void FormatCenter(Document*) { CommandErrorFlag = 1; }
void FormatCr(Document*) { CommandErrorFlag = 1; }
void FormatDelCr(Document*) { CommandErrorFlag = 1; }
void FormatLeft(Document*) { CommandErrorFlag = 1; }
void FormatQuotationMarks(Document*) { CommandErrorFlag = 1; }
void FormatRight(Document*) { CommandErrorFlag = 1; }
