// Binders: named collections of files shown as the fifth type of the
// resident list, kept in [Project00]..[Project02] of VJW.INI.
#pragma once

#include <cstdint>

#include "win.h"

struct Profile;

inline constexpr int BINDER_MAX = 3;
inline constexpr int BINDER_FILES = 100;

struct Binder {
    char* Name;
    char* Dir;        // canonical, may be empty
    uint16_t Display; // 1: its files are listed
    uint16_t Sort;    // 1: by extension, then name
    uint16_t Type;    // 0 normal, 1 the file history
    uint16_t PCount;  // history entries a history binder shows
    uint16_t Count;
    char* Files[BINDER_FILES];
};

// Set by menu command 2877 while its open runs: a file is handed to the shell.
extern int BinderExecuteSwitch;

// 1, or 0 when the binders cannot be allocated.
int LoadBinders(Profile* profile);
void SaveBinders(Profile* profile);
void FreeBinders();
int BinderCount();
const Binder* BinderAt(int i);
// Copy into out (size bytes, cut without splitting a double-byte
// character); out becomes "" first; nonzero when something was copied.
int GetBinderDir(int i, char* out, int size);
int GetBinderName(int i, char* out, int size);
int GetBinderFile(int i, int j, char* out, int size);
// 1 added or already there, 0 when the binder holds 100 files.
int AddFileToBinder(int i, const char* path);
// A path, or null for every open document; 0 for a negative binder.
int AddFilesToBinder(int i, const char* path);
int CompareBinderFiles(const char* a, const char* b, int byExtension);
void SortBinderFiles(int i);
// Dialog 191 for a binder, -1 a new one; 0 when no new one may be made.
int EditBinderDialog(int i);
// "■name(count)" padded with "―" to at least 22 bytes.
void FormatBinderLine(const Binder& b, char* out, int size);

// The binder list of the resident list.
void BinderListRefresh(HWND list, int reason);
void BinderListNotify(HWND list, int id, int code, bool menuClick);
void BinderMenuCommand(unsigned id);
void SelectNeighbourBinder(HWND list, bool down);
void AppendBinderMenuItems(HMENU menu, const char* ctrl, const char* alt, const char* enter);
// The macro command's arguments for the selected line; true when the
// second one is given (a binder line: its 1-based number).
bool BinderMacroArguments(HWND list, char* first, int firstSize, char* second, int secondSize);
