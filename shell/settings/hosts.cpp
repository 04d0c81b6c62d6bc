// The settings hosts.
#include "shell/settings/hosts.h"

#include "editing/commands.h"

[[maybe_unused]] static const char Version[] = "@(#)hosts.cpp version=1";

// Stand-in: there is no settings host yet, so no message is its.
int SettingsDialogFilter(MSG*) { return 0; }
// Stand-in: there are no settings pages yet.
void SelectCommonPage(int) {}
// Stand-in: there are no settings pages yet.
void SelectFormatPage(int) {}

// Stand-ins: these commands are not built yet; each only sets the error flag.
void ModeSetAllWindow(Document*) { CommandErrorFlag = 1; }
void ModeSetFormat(Document*) { CommandErrorFlag = 1; }
