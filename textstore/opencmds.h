// Open commands, the [OpenDialog] settings and lists, the system's file
// dialog as the file commands use it, and the path-switch dialog.
#pragma once

#include <cstdint>

#include "textstore/document.h"
#include "win.h"

struct Profile;

inline constexpr int NAME_HISTORY_COUNT = 20;
inline constexpr int NAME_HISTORY_SIZE = 85;  // 78 bytes kept
inline constexpr int DIR_HISTORY_COUNT = 20;
inline constexpr int DIR_HISTORY_SIZE = 261;  // 254 bytes kept
inline constexpr int PATH_SLOT_COUNT = 10;
inline constexpr int PATH_SLOT_SIZE = 257;    // 255 bytes kept
inline constexpr int TYPE_LIST_COUNT = 8;
inline constexpr int TYPE_LIST_SIZE = 60;

inline constexpr int IDD_PATH_SWITCH = 285;
enum : int {
    IDC_PATHSW_CURRENT = 28500,
    IDC_PATHSW_LIST = 28501,
    IDC_PATHSW_REGISTER = 28502,
    IDC_PATHSW_DELETE = 28503,
};

// The single keys of [OpenDialog], kept between runs of the dialog.
struct OpenDialogSettings {
    int16_t Sort;         // 0 name, 1 extension, 2 date, 3 date newest first
    int16_t DisplayForm;  // 1 detailed, 3 three columns
    int16_t ShowBinary, ShowBackup, BackSpaceDir, TopDir, FocusList;
    char BinaryExt[81];
};
extern OpenDialogSettings OpenSettings;
// The lists (null until ReadOpenDialogLists): typed names, directories of
// loaded files, the ten path slots (a slot may be null), the file types.
extern char* NameHistory[NAME_HISTORY_COUNT];
extern char* DirHistory[DIR_HISTORY_COUNT];
extern char* PathSlots[PATH_SLOT_COUNT];
extern char* FileTypes[TYPE_LIST_COUNT];
extern int16_t FileTypeIndex;
extern char LastOpenDirectory[256];
// The read-only choice for the documents being opened: 0 none, 1 read-only,
// 2 writable.
extern int OpenModeChoice;

int OpenDialogModeChoice();
// Puts the directory of a loaded file at the front of the directory history.
void AddOpenDirHistory(const char* path);

// [OpenDialog] of VJW.INI: the single keys, and the lists (allocated by the
// reader: 1, or 0 when a block cannot be had; freed at exit).
void ReadOpenDialogSection(Profile* profile);
void WriteOpenDialogSection(Profile* profile);
int ReadOpenDialogLists(Profile* profile);
void WriteOpenDialogLists(Profile* profile);
void FreeOpenDialogLists();

// A message box with the formatted text, "\n" and the DOS error's text.
int MessageBoxDosError(const char* title, unsigned code, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// A DOS error's text (0: the last error) as the pending status message,
// with a beep.
void ShowDosErrorStatus(unsigned error);

void FileEditKeyFile(Document* doc);
void FileNew(Document* doc);
void FileOpen(Document* doc);
void FileOpen2(Document* doc);
void FileOpenVJ(Document* doc);
void FileOpenCommon(Document* doc);

// Runs an open dialog (own: the editor's own, else the system's) from a
// start directory and pattern (either null) and opens the chosen files.
void OpenFilesWithDialog(const char* directory, const char* pattern, int own);
// The system's file dialog of a kind (0 Open, 1 Save As, 2 append, 3 append
// the selection, 4 Save As without memos); directory: in the initial
// directory, out the chosen path (PATH_SIZE bytes).  1 chosen, 100 chosen
// read-only, 0 cancelled; both codes are set to 0.
int CommonFileDialog(HWND owner, char* directory, const char* file, int kind, int* code1, int* code2);
// Dialog 285 for path (PATH_SIZE bytes): 1 with the path moved to the
// chosen slot's directory; otherwise the path is emptied.
int RunPathSwitchDialog(HWND owner, char* path);
// A key macro's recorded open line ("FileOpen path"): opens its file.
void ReplayFileOpen(Document* doc, const char* line);
