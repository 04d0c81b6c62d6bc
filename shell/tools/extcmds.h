// External commands: the command handlers.
#pragma once

#include "textstore/profile.h"
#include "win.h"

#include "textstore/document.h"

void ExecCommand1(Document* doc);
void ExecCommand10(Document* doc);
void ExecCommand2(Document* doc);
void ExecCommand3(Document* doc);
void ExecCommand4(Document* doc);
void ExecCommand5(Document* doc);
void ExecCommand6(Document* doc);
void ExecCommand7(Document* doc);
void ExecCommand8(Document* doc);
void ExecCommand9(Document* doc);
void ExecCommandGetDos(Document* doc);
void ExecCommandSet(Document* doc);
void ExecFileManager(Document* doc);

// External commands (what the other Parts call); n is 0..9.
int IsExternalCommandDefined(int n);
const char* CapturedOutputPath();

// [Command] of VJW.INI; 0 when the block cannot be had.
int LoadExternalCommands(Profile* profile);
void SaveExternalCommands(Profile* profile);
void FreeExternalCommands();
void UnregisterTaskNotify();
// The end of a started external command.
void OnExternalCommandExited(HTASK task);
