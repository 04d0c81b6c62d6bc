// External commands: the command handlers.
#pragma once

#include "textstore/profile.h"
#include "win.h"

#include "textstore/document.h"
#include "shell/services.h"

// [Command] of VJW.INI; 0 when the block cannot be had.
int LoadExternalCommands(Profile* profile);
void SaveExternalCommands(Profile* profile);
void FreeExternalCommands();
void UnregisterTaskNotify();
// The end of a started external command.
void OnExternalCommandExited(HTASK task);
// Starts the file manager of FileManName; the result of the first
// successful start (32 or more), else 0.
int RunFileManager();
