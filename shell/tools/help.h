// Help: the program's help file, the help files of the settings and the
// modes, the keyword file's explanations and the user help text files.
#pragma once

#include "textstore/document.h"
#include "shell/services.h"

// WinHelp on the program's help file, with the program directory current
// during the call.
void OpenProgramHelp(UINT command, ULONG_PTR data);
void CloseProgramHelp();
void OpenCommandHelp(unsigned id);
void OpenHelpKeyword(const char* keyword);
// The explanation of the word (the one-line selection, else the word at
// the cursor) from a keyword file, as the pending status message.
void LookUpKeywordFile(Document* doc, const char* name);
// The entry of the word in a user help text file: a one-line entry in
// the status bar, a longer one in the user help dialog.
void LookUpUserHelp(Document* doc, const char* name);

enum { USER_HELP_NONE, USER_HELP_ONE_LINE, USER_HELP_ENTRY };
// Looks a header key ("[word]") up in an open user help file: a one-line
// entry into oneLine, or the lines of a longer one into block.
int ReadUserHelpEntry(HFILE file, const char* key, char* block, int size, char* oneLine, int oneLineSize);
