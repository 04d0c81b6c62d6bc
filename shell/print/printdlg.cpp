// Printing.  Stand-in: the commands are not built yet.
#include "shell/services.h"

#include "shell/print/printdlg.h"
#include "editing/commands.h"

[[maybe_unused]] static const char Version[] = "@(#)printdlg.cpp version=1";

// Stand-ins: these commands are not built yet; each only sets the error flag.
void FilePrint(Document*) { CommandErrorFlag = 1; }

// Stand-ins: printing is not built yet; every print is refused.
int PrintAtOnce(Document*, int) { return 0; }
int PreviewAtOnce(Document*, int) { return 0; }
int PrintWithFormat(Document*, int) { return 0; }
