// Tool bar and status bar from definitions.  Stand-in: the commands are not built yet.
#include "display/services.h"

#include "editing/commands.h"

[[maybe_unused]] static const char Version[] = "@(#)bardefs.cpp version=1";

// Stand-ins: these commands are not built yet; each only sets the error flag.
void ModeStatusBarPos(Document*) { CommandErrorFlag = 1; }
void ModeSwitchToolBar(Document*) { CommandErrorFlag = 1; }
