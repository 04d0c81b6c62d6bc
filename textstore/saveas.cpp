// Save under another name.  Stand-in: there is no Save As dialog yet, so an
// untitled document is not saved.
#include "textstore/saveas.h"

#include "editing/services.h"

[[maybe_unused]] static const char Version[] = "@(#)saveas.cpp version=1";

// Stand-in: does not ask for a name yet; nothing is saved.
int SaveDocumentAs(Document*) { return 0; }

// Stand-ins: these commands are not built yet; each only sets the error flag.
void FileAppend(Document*) { CommandErrorFlag = 1; }
void FileSaveAs(Document*) { CommandErrorFlag = 1; }
void FileSaveAsDelMemo(Document*) { CommandErrorFlag = 1; }
