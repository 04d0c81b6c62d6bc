// File commands and the plain commands kept with them.  Stand-in: most
// commands are not built yet.
#include "textstore/filecmds.h"

#include "display/services.h"
#include "editing/services.h"
#include "shell/services.h"
#include "textstore/filepath.h"
#include "textstore/opendoc.h"
#include "textstore/winutil.h"
#include "win.h"

[[maybe_unused]] static const char Version[] = "@(#)filecmds.cpp version=1";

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

// Stand-in: does not compare the open files with the disk yet.
void CheckFilesChangedOnDisk() {}

void OpenDroppedFiles(HDROP drop)
{
    unsigned count = DragQueryFile(drop, 0xFFFF, nullptr, 0);
    for (unsigned i = 0; i < count; i++) {
        char path[PATH_SIZE];
        if (!DragQueryFile(drop, i, path, sizeof path)) continue;
        if (CanonicalizePath(path) != 0 || IsDirectory(path)) continue;
        OpenDocument(path, OPEN_FILE_LIST, -1);
    }
    DragFinish(drop);
}

void UpdateAllWindows()
{
    if (ToolBarWindow) UpdateWindow(ToolBarWindow);
    if (FrameWindow) UpdateWindow(FrameWindow);
    if (StatusBarWindow) UpdateWindow(StatusBarWindow);
    if (ActiveDocumentWindow) UpdateWindow(ActiveDocumentWindow);
    if (!MdiClientWindow) return;
    for (HWND child = GetWindow(MdiClientWindow, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        UpdateWindow(child);
    UpdateWindow(MdiClientWindow);
}
