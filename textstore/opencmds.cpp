// Open commands.  Stand-in: the commands are not built yet.
#include "textstore/opencmds.h"

#include "display/services.h"
#include "editing/services.h"
#include "textstore/filepath.h"
#include "win.h"

[[maybe_unused]] static const char Version[] = "@(#)opencmds.cpp version=1";

// Stand-ins: these commands are not built yet; each only sets the error flag.
void FileEditKeyFile(Document*) { CommandErrorFlag = 1; }
void FileNew(Document*) { CommandErrorFlag = 1; }
void FileOpen(Document*) { CommandErrorFlag = 1; }
void FileOpen2(Document*) { CommandErrorFlag = 1; }
void FileOpenVJ(Document*) { CommandErrorFlag = 1; }
void FileOpenCommon(Document*) { CommandErrorFlag = 1; }

// Stand-in: there is no file dialog yet; every request is cancelled.
int CommonFileDialog(HWND, char*, const char*, int, int* code1, int* code2)
{
    if (code1) *code1 = 0;
    if (code2) *code2 = 0;
    return 0;
}

void ShowDosErrorStatus(unsigned error)
{
    char text[128];
    SetStatusMessageF("%s", GetDosErrorText(error, text));
    MessageBeep(0);
}

// Stand-in: the open commands record no lines yet, so a recorded open line opens nothing.
void ReplayFileOpen(Document*, const char*) {}
