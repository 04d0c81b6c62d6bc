// The tool-bar settings dialog.  Stand-in: the commands are not built yet.
#include "display/services.h"

#include "editing/commands.h"

[[maybe_unused]] static const char Version[] = "@(#)barsetup.cpp version=1";

// Stand-ins: these commands are not built yet; each only sets the error flag.
void ToolBarSet(Document*) { CommandErrorFlag = 1; }
