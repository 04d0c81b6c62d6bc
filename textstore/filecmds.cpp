// File commands and the plain commands kept with them.  Stand-in: most
// commands are not built yet.
#include "textstore/filecmds.h"

#include "editing/commands.h"
#include "win.h"

// Does nothing: bound to keys to swallow them.
void Dummy(Document*) {}

void Dummy2(Document*) { MessageBeep(0); }

void ModeInsert(Document* doc)
{
    doc->OverWriteMode = !doc->OverWriteMode;
    doc->CursorColumn = -1;
}

// Stand-ins: these commands are not built yet; each only sets the error flag.
void FileAllSave(Document*) { CommandErrorFlag = 1; }
void FileAllSaveEnd(Document*) { CommandErrorFlag = 1; }
void FileBackup(Document*) { CommandErrorFlag = 1; }
void FileBackupAll(Document*) { CommandErrorFlag = 1; }
void FileClose(Document*) { CommandErrorFlag = 1; }
void FileOriginal(Document*) { CommandErrorFlag = 1; }
void FileVJEnd(Document*) { CommandErrorFlag = 1; }
void FileSave(Document*) { CommandErrorFlag = 1; }
void FileSaveQuit(Document*) { CommandErrorFlag = 1; }
