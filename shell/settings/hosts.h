// The two settings hosts: the modeless dialogs of the common and the format
// settings.
#pragma once

#include "textstore/document.h"
#include "win.h"
#include "shell/services.h"

// Offered every message of the main loop first; 1 when it was consumed.
int SettingsDialogFilter(MSG* msg);
// Makes the page with that template the remembered page of its host.
void SelectCommonPage(int dialogId);
void SelectFormatPage(int dialogId);

