// The editor's own Open dialog.
#include "textstore/opendlg.h"

#include <cstdarg>
#include <cstdio>

#include "textstore/filepath.h"
#include "textstore/msgbox.h"

[[maybe_unused]] static const char Version[] = "@(#)opendlg.cpp version=1";

// Stand-in: there is no Open dialog yet, so no choice was made.
int OpenDialogModeChoice() { return 0; }

// Stand-in: there is no directory history yet.
void AddOpenDirHistory(const char*) {}

int MessageBoxDosError(const char* title, unsigned code, const char* format, ...) {
    char text[600];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (n < 0) n = 0;
    if (n > int(sizeof text) - 200) n = int(sizeof text) - 200;
    char error[160];
    GetDosErrorText(code, error);
    std::snprintf(text + n, sizeof text - size_t(n), "\n%s", error);
    return MessageBoxPrintf(title, MB_OK | MB_ICONINFORMATION, "%s", text);
}

// Stand-in: reads, writes and keeps no [OpenDialog] settings or lists yet.
void ReadOpenDialogSection(Profile*) {}
void WriteOpenDialogSection(Profile*) {}
int ReadOpenDialogLists(Profile*) { return 1; }
void WriteOpenDialogLists(Profile*) {}
void FreeOpenDialogLists() {}

// Stand-in: the Open dialog does not read this choice yet.
int OpenDialogReadOnlyChoice;
// Stand-in: the Open dialog is not built yet; nothing opens.
void OpenFilesWithDialog(const char*, const char*) {}
