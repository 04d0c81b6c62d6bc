// Editor-wide values of the shell.  Stand-in: the variables are real, but
// nothing sets them yet (start-up, options and the frame come later).
#include "shell/globals.h"

#include <cstring>

#include "plat/kernel.h"

HWND FrameWindow = 0;
HWND MdiClientWindow = 0;
HWND ActiveDocumentWindow = 0;
HWND ResidentListWindow = 0;
char ProgramDirectory[256] = "";
char WorkDirectory[256] = "";
int DebugMode = 0;
int ReadOnlyStartSwitch = 0;
uint16_t CommonDialogHelpId = 0;
uint16_t LastDialogResult = 0;
int SystemFontWidth = 8;
int SystemFontHeight = 16;

const char* GetProgramDirectory()
{
    if (ProgramDirectory[0]) return ProgramDirectory;
    static char own[256];
    lstrcpyn(own, plat::ProgramDirectory(), sizeof own);
    size_t n = std::strlen(own);
    if (n > 1 && own[n - 1] == '/') own[n - 1] = 0;
    return own;
}
