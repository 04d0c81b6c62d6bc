// File information.  Stand-in: the commands are not built yet.
#include "shell/services.h"

#include "editing/commands.h"

[[maybe_unused]] static const char Version[] = "@(#)fileinfo.cpp version=1";

// Stand-ins: these commands are not built yet; each only sets the error flag.
void FileInformation(Document*) { CommandErrorFlag = 1; }
