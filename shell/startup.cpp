// Start-up and shutdown.  Stand-in: the commands are not built yet.
#include "shell/startup.h"

#include "editing/commands.h"

// Stand-ins: these commands are not built yet; each only sets the error flag.
void ModeDebug(Document*) { CommandErrorFlag = 1; }
