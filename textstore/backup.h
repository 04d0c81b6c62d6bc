// Names that saving makes: backups, their older generations, automatic
// backups ("~" names) and mirror copies; and the in-text stamps "bak=",
// "version=" and "datetime=".  Naming is pure string work except the check
// that a backup directory exists.
#pragma once

#include <cstdint>

#include "textstore/document.h"

// The backup path of a file: ".BAK" beside it, or the same name in the
// backup directory (absolute, or relative to the file's directory).  A
// backup directory that is missing, empty, or that is the file's own
// directory gives ".BAK" beside the file.  automatic: the "~" name instead.
// out holds PATH_BUFFER_SIZE bytes; 0 when the name does not fit.
int MakeBackupPath(const char* path, const char* backupDir, bool automatic, char* out);

// The name of backup generation n (2..9): the backup with extension ".BKn".
int MakeGenerationPath(const char* backup, int n, char* out);

// The "~" form of a file name's extension, applied in place to the name
// part of out (a name and extension without directory).
void MakeAutoBackupExtension(char* nameExt, int size);

// Mirror copy name: mirrorDir + '/' + "%08lX.%c%02X".
int MakeMirrorPath(const char* path, const char* mirrorDir, char* out);
uint32_t MirrorHash(const char* buffer);

// Generations asked for by "bak=" in the first line (text, length): the
// number after it, 1 when outside 1-9; backupn when there is no stamp.
int ParseBakStamp(const char* text, int length, int backupn);

// The version stamp of one line: where the digit run after "version=" (and
// blanks or tabs) starts, its length, and the text to put there (the number
// + 1, or "1" for no digits).  0 when the line holds no stamp.
int FindVersionStamp(const char* text, int length, int* start, int* run, char* replacement);

// The date-time stamp of the first line: the longest prefix after
// "datetime=" (blanks, tabs and one '"' skipped) that matches
// "9999/99/99 99:99:99", and its replacement for the given time.
int FindDateTimeStamp(const char* text, int length, int* start, int* run, char* replacement,
                      unsigned year, unsigned month, unsigned day, unsigned hour,
                      unsigned minute, unsigned second);

// "sp→tab ", "tab→sp " ... "Del Sp,Zsp,Tab" for the status line after a save.
void SaveConversionSummary(const Document* doc, char* out);
