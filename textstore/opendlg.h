// The editor's own Open dialog and its settings.
#pragma once

// Open-mode choice of the last Open dialog: 0 none, 1 read-only.
int OpenDialogModeChoice();

// Puts the directory of a loaded file at the front of the directory history.
void AddOpenDirHistory(const char* path);

// A message box with the formatted text, "\n" and the DOS error's text.
int MessageBoxDosError(const char* title, unsigned code, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

struct Profile;

// [OpenDialog] of VJW.INI: the single keys, and the lists of file names and
// directories (allocated by the reader: 1, or 0 when a block cannot be had;
// freed at exit).
void ReadOpenDialogSection(Profile* profile);
void WriteOpenDialogSection(Profile* profile);
int ReadOpenDialogLists(Profile* profile);
void WriteOpenDialogLists(Profile* profile);
void FreeOpenDialogLists();

// The read-only choice of the Open dialog (0, 1, 2); @OpenReadOnly.
extern int OpenDialogReadOnlyChoice;
// Opens the Open dialog in directory (null: the remembered one) with a
// file pattern (null: the default).
void OpenFilesWithDialog(const char* directory, const char* pattern);
