// The settings hosts.
#include "shell/settings/hosts.h"

// Stand-in: there is no settings host yet, so no message is its.
int SettingsDialogFilter(MSG*) { return 0; }
// Stand-in: there are no settings pages yet.
void SelectCommonPage(int) {}
// Stand-in: there are no settings pages yet.
void SelectFormatPage(int) {}
