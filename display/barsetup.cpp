// The tool-bar settings dialog.  Stand-in: the commands are not built yet.
#include "display/services.h"

#include "editing/commands.h"

// Stand-ins: these commands are not built yet; each only sets the error flag.
void ToolBarSet(Document*) { CommandErrorFlag = 1; }
