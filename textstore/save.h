// Saving a document through a temporary file, with backups in generations,
// mirror copies and automatic backups.
#pragma once

#include <cstdint>

#include "textstore/document.h"
#include "win.h"

// Stamp switches: update "version=" and "datetime=" when saving (off at
// start; written by start-up in debug mode and by macros).
extern int UpdateVersion;
extern int UpdateTime;

enum : int { SAVE_KIND_SAVE = 0, SAVE_KIND_AUTO = 1, SAVE_KIND_NAME_ONLY = 2 };

// SaveDocumentCore results.
enum : int { SAVE_DONE = 0, SAVE_FAILED = 1, SAVE_NO_NAME = 2 };

int SaveDocument(Document* doc, const char* name);
int SaveDocumentCore(Document* doc, const char* name);
int WriteThroughTempFile(Document* doc, const char* target, char* temp, int32_t* written, int kind,
                         int32_t* marks);
// Puts the written temporary file in the place of path, the old file
// becoming its backup (automatic: the temporary file takes the "~" name,
// the one before it goes); the older generations move on, and the backup
// they push out is dropped, only once the new file is in place.  backup:
// the name formed.  0 when it failed: every file is back under its own name
// and the temporary file is deleted.
int MakeBackup(Document* doc, const char* path, const char* temp, char* backup, bool automatic);
void UpdateStamps(Document* doc);
void WriteMirrorCopy(HFILE file, const char* path);
int CopyFileKeepTime(const char* source, const char* target);
int AutoBackupDocument(Document* doc, bool deleteOnly);
int DeleteAutoBackup(Document* doc);
int AutoBackupTick(unsigned idleSeconds);
void ShowSaveFailed();
// Appends the part of the document's file never read to h, which holds
// size bytes of it already, in the code the document is written in.  False
// (logged) when it cannot be read or written whole.
bool CopyUnreadRest(Document* doc, HFILE h, const char* target, LONG size);
