// Document lists.  Stand-in: the commands are not built yet.
#include "shell/doclists.h"

#include "editing/commands.h"

[[maybe_unused]] static const char Version[] = "@(#)doclists.cpp version=1";

// Stand-ins: these commands are not built yet; each only sets the error flag.
void FileLastList(Document*) { CommandErrorFlag = 1; }
void FileList(Document*) { CommandErrorFlag = 1; }

// Stand-in: the file history is neither read from nor written to [LastEdit] yet.
void LoadFileHistory(Profile*) {}
void SaveFileHistory(Profile*) {}
