// File commands: the command handlers.
#pragma once

#include "textstore/document.h"

void Dummy(Document* doc);
void Dummy2(Document* doc);
void FileAllSave(Document* doc);
void FileAllSaveEnd(Document* doc);
void FileBackup(Document* doc);
void FileBackupAll(Document* doc);
void FileClose(Document* doc);
void FileOriginal(Document* doc);
void FileVJEnd(Document* doc);
void FileSave(Document* doc);
void FileSaveQuit(Document* doc);
void ModeInsert(Document* doc);
