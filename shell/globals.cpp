// Editor-wide values of the shell, set by start-up, the options and the
// frame.
#include "shell/services.h"

#include <cstring>

#include "win.h"

[[maybe_unused]] static const char Version[] = "@(#)globals.cpp version=1";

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
    // The program file's own path, in the form the file routines take.
    static char own[256];
    int n = GetModuleFileName(0, own, sizeof own);
    char* slash = n > 0 && n < int(sizeof own) - 1 ? std::strrchr(own, '/') : nullptr;
    if (slash) *slash = 0;
    else std::strcpy(own, ".");
    return own;
}
