// Outline lists and the List commands.  Stand-in: the commands are not built yet.
#include "search/lists/outline.h"

#include "editing/commands.h"

[[maybe_unused]] static const char Version[] = "@(#)outline.cpp version=1";

// Stand-ins: these commands are not built yet; each only sets the error flag.
void ListCaption(Document*) { CommandErrorFlag = 1; }
void ListCase(Document*) { CommandErrorFlag = 1; }
void ListCLanguage(Document*) { CommandErrorFlag = 1; }
void ListComment(Document*) { CommandErrorFlag = 1; }
void ListFunction(Document*) { CommandErrorFlag = 1; }
void ListIncludeDefine(Document*) { CommandErrorFlag = 1; }
void ListMark(Document*) { CommandErrorFlag = 1; }
void ListPreprocessor(Document*) { CommandErrorFlag = 1; }
void ListStruct(Document*) { CommandErrorFlag = 1; }
void ListUser(Document*) { CommandErrorFlag = 1; }
void ListUserInput(Document*) { CommandErrorFlag = 1; }

// Stand-in: there is no outline store to free yet.
void FreeOutline() {}
