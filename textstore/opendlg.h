// The editor's own Open dialog and its settings.
#pragma once

// Open-mode choice of the last Open dialog: 0 none, 1 read-only.
int OpenDialogModeChoice();

// Puts the directory of a loaded file at the front of the directory history.
void AddOpenDirHistory(const char* path);

// A message box with the formatted text, "\n" and the DOS error's text.
int MessageBoxDosError(const char* title, unsigned code, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
