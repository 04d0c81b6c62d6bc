// File commands: the command handlers.
#pragma once

#include "textstore/document.h"
#include "win.h"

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

// Reads the document again from its file, keeping the cursor row where the
// new text has it; 1, or 0 when the file cannot be opened again.
int ReloadDocument(Document* doc);

// What the frame calls.
// Asks, for every open named document whose file changed on disk, whether
// to read it again.
void CheckFilesChangedOnDisk();
// WM_DROPFILES: opens every dropped file (directories are skipped) and
// ends the drop.
void OpenDroppedFiles(HDROP drop);
// Repaints at once the bars, the frame, the document windows and the MDI
// client.
void UpdateAllWindows();
