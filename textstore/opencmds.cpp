// Open commands.  Stand-in: the commands are not built yet.
#include "textstore/opencmds.h"

#include "editing/services.h"

[[maybe_unused]] static const char Version[] = "@(#)opencmds.cpp version=1";

// Stand-ins: these commands are not built yet; each only sets the error flag.
void FileEditKeyFile(Document*) { CommandErrorFlag = 1; }
void FileNew(Document*) { CommandErrorFlag = 1; }
void FileOpen(Document*) { CommandErrorFlag = 1; }
void FileOpen2(Document*) { CommandErrorFlag = 1; }
void FileOpenVJ(Document*) { CommandErrorFlag = 1; }
void FileOpenCommon(Document*) { CommandErrorFlag = 1; }
