// Line breaks and special characters.  Stand-in: the commands are not built yet.
#include "editing/linebreak.h"

#include "editing/commands.h"

[[maybe_unused]] static const char Version[] = "@(#)linebreak.cpp version=1";

// Stand-ins: these commands are not built yet; each only sets the error flag.
void CharChangeAlpha(Document*) { CommandErrorFlag = 1; }
void CharChangeJisToSjis(Document*) { CommandErrorFlag = 1; }
void CharControl(Document*) { CommandErrorFlag = 1; }
void CharDate(Document*) { CommandErrorFlag = 1; }
void CharFormFeed(Document*) { CommandErrorFlag = 1; }
void CharLine(Document*) { CommandErrorFlag = 1; }
void CharMerge(Document*) { CommandErrorFlag = 1; }
void CharPReturn(Document*) { CommandErrorFlag = 1; }
void CharReturn(Document*) { CommandErrorFlag = 1; }
void CharReturn2(Document*) { CommandErrorFlag = 1; }
void CharSplit(Document*) { CommandErrorFlag = 1; }
void CharTab(Document*) { CommandErrorFlag = 1; }
void CharTime(Document*) { CommandErrorFlag = 1; }
