// Loading and saving the settings files: VJW.INI (read at start, written
// at exit through the section writers), the key-definition file (read
// only) and the error log of the key-file readers.
#pragma once

#include "shell/services.h"

#include <cstdint>

// Lines of the error log are formatted into this many bytes (cut beyond).
inline constexpr int INI_ERROR_LINE_SIZE = 512;

// Path of VJINIERR.LOG.
void IniErrorLogPath(char* path, int size);
// Closes the INI error log if a line was written since it was last closed.
void CloseIniErrorLog();

struct Profile;

// One module's sections of VJW.INI: its reader (1, or 0 when it could not
// allocate its tables; counted only where ResultTested) and its writer
// (only while the macro feature is on where MacroOnly).  LoadProfile and
// SaveProfile run the rows in their order.
struct ProfileSectionRow {
    int (*Read)(Profile* profile);
    void (*Write)(Profile* profile);
    uint8_t ResultTested;
    uint8_t MacroOnly;
};
inline constexpr int PROFILE_SECTION_COUNT = 12;
extern ProfileSectionRow ProfileSections[PROFILE_SECTION_COUNT];

// 1 = go on, 0 = a reader failed.
int LoadProfile();
// Always 1.
int LoadKeyFile();
void SaveProfile();

// Set when VJW.INI exists but could not be read: it is not saved over in
// this run.
extern int ProfileUnreadable;
// The path of the key-definition file, empty when none was read.
extern char KeyFilePath[256];
