// The editor's own Open dialog and its settings.
#pragma once

// Open-mode choice of the last Open dialog: 0 none, 1 read-only.
int OpenDialogModeChoice();
