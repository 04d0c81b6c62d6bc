// Window commands.  Stand-in: the commands are not built yet.
#include "shell/wincmds.h"

#include "editing/commands.h"

// Stand-ins: these commands are not built yet; each only sets the error flag.
void WindowAppMaximize(Document*) { CommandErrorFlag = 1; }
void WindowAppMinimize(Document*) { CommandErrorFlag = 1; }
void WindowAppRestore(Document*) { CommandErrorFlag = 1; }
void WindowCascade(Document*) { CommandErrorFlag = 1; }
void WindowChange(Document*) { CommandErrorFlag = 1; }
void WindowCloseAll(Document*) { CommandErrorFlag = 1; }
void WindowIcon(Document*) { CommandErrorFlag = 1; }
void WindowMaximize(Document*) { CommandErrorFlag = 1; }
void WindowMinimize(Document*) { CommandErrorFlag = 1; }
void WindowNew(Document*) { CommandErrorFlag = 1; }
void WindowNext(Document*) { CommandErrorFlag = 1; }
void WindowRepaint(Document*) { CommandErrorFlag = 1; }
void WindowRestore(Document*) { CommandErrorFlag = 1; }
void WindowTileTate(Document*) { CommandErrorFlag = 1; }
void WindowTileTate2(Document*) { CommandErrorFlag = 1; }
void WindowTileYoko(Document*) { CommandErrorFlag = 1; }
void WindowTileYoko2(Document*) { CommandErrorFlag = 1; }
