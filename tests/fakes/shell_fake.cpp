// A fake of the shell's services: its handles and switches as plain
// values; help, the key-file log and the print markup do nothing.
#include "fakes/fakes.h"

#include "shell/services.h"

FakeServiceCalls FakeCalls;

HWND FrameWindow = 0;
HWND MdiClientWindow = 0;
HWND ActiveDocumentWindow = 0;
HWND ResidentListWindow = 0;
char ProgramDirectory[256] = "";
char WorkDirectory[256] = "";
char KeyFilePath[256] = "";
int DebugMode = 0;
int ReadOnlyStartSwitch = 0;
HINSTANCE hInstance = 0;
uint16_t CommonDialogHelpId = 0;
uint16_t LastDialogResult = 0;
int SystemFontWidth = 8;
int SystemFontHeight = 16;
FrameRectRecord FrameNormalRect = {};

const char* GetProgramDirectory() { return ProgramDirectory[0] ? ProgramDirectory : "."; }
void OpenContextHelp(uint16_t context) { FakeCalls.helpContext = context; }
void SetActivateClickFlag(int) {}
int IniErrorLogPrintf(const char*, ...) { return 1; }
int IsExternalCommandDefined(int) { return 0; }
const char* CapturedOutputPath() { return ""; }
void ResetMarkupNumbering() {}
void ExpandNumberingTags(uint16_t*, char*, char*, int) {}
void ExpandReferenceTags(uint16_t*, char*, char*, int) {}
