// External commands.  Stand-in: the commands are not built yet.
#include "shell/tools/extcmds.h"

#include "editing/commands.h"

[[maybe_unused]] static const char Version[] = "@(#)extcmds.cpp version=1";

// Stand-ins: these commands are not built yet; each only sets the error flag.
void ExecCommand1(Document*) { CommandErrorFlag = 1; }
void ExecCommand10(Document*) { CommandErrorFlag = 1; }
void ExecCommand2(Document*) { CommandErrorFlag = 1; }
void ExecCommand3(Document*) { CommandErrorFlag = 1; }
void ExecCommand4(Document*) { CommandErrorFlag = 1; }
void ExecCommand5(Document*) { CommandErrorFlag = 1; }
void ExecCommand6(Document*) { CommandErrorFlag = 1; }
void ExecCommand7(Document*) { CommandErrorFlag = 1; }
void ExecCommand8(Document*) { CommandErrorFlag = 1; }
void ExecCommand9(Document*) { CommandErrorFlag = 1; }
void ExecCommandGetDos(Document*) { CommandErrorFlag = 1; }
void ExecCommandSet(Document*) { CommandErrorFlag = 1; }
void ExecFileManager(Document*) { CommandErrorFlag = 1; }

// Stand-in: no external command is defined yet.
int IsExternalCommandDefined(int) { return 0; }

// Stand-in: no DOS output is captured yet.
const char* CapturedOutputPath() { return ""; }

// Stand-in: reads no external commands yet.
int LoadExternalCommands(Profile*) { return 1; }
// Stand-in: writes no external commands yet.
void SaveExternalCommands(Profile*) {}
// Stand-in: there is no command block to free yet.
void FreeExternalCommands() {}
// Stand-in: no task notification is registered yet.
void UnregisterTaskNotify() {}
// Stand-in: no external command is started yet.
void OnExternalCommandExited(HTASK) {}
// Stand-in: no file manager is started yet.
int RunFileManager() { return 0; }
