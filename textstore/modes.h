// The mode store: up to ten per-file-type sets of document settings.
#pragma once

#include <cstdint>

#include "textstore/document.h"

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
