// The editor's own Open dialog (dialog 217) and its options (dialog 192).
#pragma once

#include <cstdint>

#include "textstore/filepath.h"
#include "textstore/opencmds.h"
#include "textstore/winutil.h"
#include "win.h"

inline constexpr int OPEN_LIST_MAX = 512;
inline constexpr int OPEN_RESULT_MAX = 23;
inline constexpr int OPEN_LONG_LINE = 96;   // 58 shown; longer names run on
inline constexpr int OPEN_SHORT_LINE = 24;  // 17 shown
inline constexpr int BINARY_EXT_SIZE = 81;

inline constexpr int IDD_OPEN = 217;
inline constexpr int IDD_OPEN_OPTIONS = 192;
enum : int {
    IDC_OPEN_DIRECTORY = 21700,
    IDC_OPEN_NAME = 21701,
    IDC_OPEN_LIST = 21702,
    IDC_OPEN_COUNTERS = 21703,
    IDC_OPEN_TYPE = 21704,
    IDC_OPEN_SORT = 21705,
    IDC_OPEN_DETAILED = 21706,
    IDC_OPEN_CLEAR = 21707,
    IDC_OPEN_BINARY = 21710,
    IDC_OPEN_BACKUP = 21711,
    IDC_OPEN_WORKDIR = 21713,
    IDC_OPEN_PATHSWITCH = 21714,
    IDC_OPEN_OPTIONS = 21715,
    IDC_OPEN_DIRHISTORY = 21716,
    IDC_OPEN_SLOT1 = 21731,  // ..21740: "&1".."&9", "&0"
    IDC_OPEN_CODE = 21742,
    IDC_OPEN_FIRSTDIR = 21743,
    IDC_OPEN_READONLY = 21744,
    IDC_OPEN_UP2 = 21745,
    IDC_OPEN_UP = 21746,
    IDC_OPTIONS_TOPDIR = 19200,
    IDC_OPTIONS_BSDIR = 19201,
    IDC_OPTIONS_FOCUSLIST = 19202,
    IDC_OPTIONS_BINARYEXT = 19270,
};

// Kinds of the listed items.
enum : uint8_t { OPEN_ITEM_FILE = 0, OPEN_ITEM_DIR = 1, OPEN_ITEM_PARENT = 2, OPEN_ITEM_ROOT = 3, OPEN_ITEM_DRIVE = 4 };

struct OpenItem {
    char Long[OPEN_LONG_LINE];
    char Short[OPEN_SHORT_LINE];
    char Name[PATH_SIZE];  // the entry's own name ("" for the root, "C:" for a drive)
    uint32_t Size;
    uint16_t Date, Time;
    uint8_t Kind;
    uint8_t Attributes;
    uint8_t Selected;  // carried through a re-sort
};

struct OpenDialogState {
    HWND Owner;
    char* Results[OPEN_RESULT_MAX + 1];
    char Path[PATH_SIZE];  // the listed directory, '/', the patterns
    char* Items[OPEN_LIST_MAX];
    uint8_t Selected[OPEN_LIST_MAX];
    int16_t FilesListed, DirsListed, FilesExamined;
    int16_t Sort, ShowBinary, ShowBackup, BackSpaceDir, ReadOnly, DisplayForm, MaxSelect, TypeIndex;
    char** NameHistory;
    int16_t NameHistorySize;
    char** TypeList;
    const char* Title;
    char** DirHistory;
    int16_t TopDir, FocusList;
    char BinaryExt[BINARY_EXT_SIZE];
    // Beside the record as the list shows it.
    int16_t Count;
    int16_t Order[OPEN_LIST_MAX];  // list position -> item
    ListBoxState List;
    char Typed[PATH_SIZE];  // the one result of a typed file name
    char ResultNames[OPEN_RESULT_MAX][PATH_SIZE];
    int16_t Code;           // the code combo's entry
    int16_t LastHistory;    // the directory-history entry last taken
    HWND Focus;             // the control whose help line shows
    OpenItem Entries[OPEN_LIST_MAX];
};

struct OpenDialogRequest {
    HWND Owner;
    HINSTANCE Instance;
    int16_t FreeSlots;
    char* Path;  // PATH_SIZE bytes
    const char* Title;
    int16_t Sort, ShowBinary, ShowBackup, TypeIndex, DisplayForm;
    char** NameHistory;
    int16_t NameHistorySize;
    char** TypeList;
    int16_t BackSpaceDir, ReadOnly, TopDir, FocusList;
    char BinaryExt[BINARY_EXT_SIZE];
    char** DirHistory;
    OpenDialogState* State;
    char** Results;
};

// Runs the dialog: 0 read the chosen files as Shift-JIS, 1 EUC-JP, 4 JIS,
// 3 detect the code, 2 cancelled (also when the state cannot be had).  The
// request's path becomes "" for a typed file name (the result is then a
// full path), else the listed directory with '/'.
int RunOpenDialog(OpenDialogRequest* request);
void FreeOpenDialogState(OpenDialogRequest* request);
// list: upper-case extensions, each with a blank before and after.
int IsBinaryFile(const char* name, const char* list);
int IsBackupFile(const char* name);
// 1 with the drive's line (0 = A:), 0 for a drive of another kind.
int DriveEntry(int drive, char* out, int size);
// Wildcard match of a whole name ('*' any run, '?' one character, ASCII
// letters without case; "*.*" also matches a name without a dot).
int MatchWholeName(const char* name, const char* pattern);
// The order of two items as the list shows them (sort 0-3).
int CompareOpenItems(const OpenItem* a, const OpenItem* b, int sort, int topDir);

BOOL CALLBACK OpenDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK OpenOptionsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
