// Block conversions and indentation.  Stand-in: the commands are not built yet.
#include "editing/blockconv.h"

#include "editing/commands.h"

[[maybe_unused]] static const char Version[] = "@(#)blockconv.cpp version=1";

// Stand-ins: these commands are not built yet; each only sets the error flag.
void BlockIndent(Document*) { CommandErrorFlag = 1; }
void BlockToCapital(Document*) { CommandErrorFlag = 1; }
void BlockToHankaku(Document*) { CommandErrorFlag = 1; }
void BlockToHiragana(Document*) { CommandErrorFlag = 1; }
void BlockToKatakana(Document*) { CommandErrorFlag = 1; }
void BlockToSmall(Document*) { CommandErrorFlag = 1; }
void BlockToSpace(Document*) { CommandErrorFlag = 1; }
void BlockToTab(Document*) { CommandErrorFlag = 1; }
void BlockToZenHan(Document*) { CommandErrorFlag = 1; }
void BlockToZenkaku(Document*) { CommandErrorFlag = 1; }
void BlockUnindent(Document*) { CommandErrorFlag = 1; }
