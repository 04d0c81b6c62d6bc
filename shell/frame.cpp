// The frame window.  Stand-in: the commands are not built yet.
#include "shell/frame.h"

#include "editing/commands.h"

// Stand-ins: these commands are not built yet; each only sets the error flag.
void ModeSetAllWindow(Document*) { CommandErrorFlag = 1; }
void ModeSetFormat(Document*) { CommandErrorFlag = 1; }
