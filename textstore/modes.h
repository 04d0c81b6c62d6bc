// The mode store: up to ten per-file-type sets of document settings.
#pragma once

#include <cstdint>

#include "textstore/document.h"
#include "win.h"

inline constexpr int MODE_COUNT = 10;

struct ModeRecord {
    Document Settings;  // only the setting fields mean anything
    char File[65];      // ';'-separated name.ext patterns; empty: not in use
    char Comment[21];
    char Help[HELP_FILE_COUNT][128];
    char Caption[CAPTION_COUNT][CAPTION_SIZE];
    char Article[CAPTION_COUNT][CAPTION_SIZE];
    char Fontname[FONT_NAME_SIZE];
};

// The mode the format settings dialog works with (0-9).
extern int SelectedModeIndex;

// The mode file (option -F); empty: VJWMODE.INI in the program directory.
void SetModeFilePath(const char* path);

int LoadModeFile();
int SaveModeRecord(int mode);
ModeRecord* GetModeRecord(int mode);
int FindModeForFile(const char* path);
void CopyModeToDocument(Document* doc, int mode);

// Full application of a mode (with re-wrapping) and the light one; 0 when
// the mode is not in use.
int ApplyMode(Document* doc, int mode);
int ApplyModeLight(Document* doc, int mode);

// Stores the active document's settings as the mode (no comment and no
// patterns: deletes it); 0 when refused.
int StoreDocumentAsMode(HWND owner, const char* comment, const char* patterns, int mode);
// The same for a given document.
int StoreDocumentSettingsAsMode(Document* doc, const char* comment, const char* patterns, int mode);

// Dialog 245: the comment and patterns of the mode to store.
BOOL SaveModeDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Page 244 of the format settings: the list of modes with Save, Delete and
// Load.
BOOL ModeListPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// Frees the ten mode records (exit); LoadModeFile allocates them anew.
void FreeModeRecords();
