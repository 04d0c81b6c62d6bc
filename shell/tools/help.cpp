// Help of the program.
#include "shell/tools/help.h"
#include "shell/services.h"

#include "editing/commands.h"

[[maybe_unused]] static const char Version[] = "@(#)help.cpp version=1";

// Stand-in: does not start the help viewer yet.
void OpenContextHelp(uint16_t) {}

// Stand-ins: these commands are not built yet; each only sets the error flag.
void Help(Document*) { CommandErrorFlag = 1; }
void Help1(Document*) { CommandErrorFlag = 1; }
void Help2(Document*) { CommandErrorFlag = 1; }
void Help3(Document*) { CommandErrorFlag = 1; }
void Help4(Document*) { CommandErrorFlag = 1; }
void Help5(Document*) { CommandErrorFlag = 1; }
void HelpAll1(Document*) { CommandErrorFlag = 1; }
void HelpAll2(Document*) { CommandErrorFlag = 1; }
void HelpAll3(Document*) { CommandErrorFlag = 1; }
void HelpAll4(Document*) { CommandErrorFlag = 1; }
void HelpAll5(Document*) { CommandErrorFlag = 1; }
void HelpIndex(Document*) { CommandErrorFlag = 1; }
void HelpKeyWord(Document*) { CommandErrorFlag = 1; }
void HelpKeywordFile(Document*) { CommandErrorFlag = 1; }
void HelpOnCursor1(Document*) { CommandErrorFlag = 1; }
void HelpOnCursor2(Document*) { CommandErrorFlag = 1; }
void HelpOnCursor3(Document*) { CommandErrorFlag = 1; }
void HelpOnCursor4(Document*) { CommandErrorFlag = 1; }
void HelpOnCursor5(Document*) { CommandErrorFlag = 1; }
void HelpUser1(Document*) { CommandErrorFlag = 1; }
void HelpUser2(Document*) { CommandErrorFlag = 1; }
void HelpUser3(Document*) { CommandErrorFlag = 1; }

// Stand-in: the help viewer is never started yet.
void CloseProgramHelp() {}
// Stand-in: does not start the help viewer yet.
void OpenCommandHelp(unsigned) {}
// Stand-in: does not start the help viewer yet.
void OpenHelpKeyword(const char*) {}
