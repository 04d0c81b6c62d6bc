// File commands: saving, closing, reading again and backing up documents,
// the check for files changed on disk by another program, and the opening
// of files dropped on the frame.
#include "textstore/filecmds.h"

#include <cstring>

#include "display/services.h"
#include "editing/services.h"
#include "macrohost/services.h"
#include "plat/kernel.h"
#include "search/services.h"
#include "shell/services.h"
#include "textstore/edit.h"
#include "textstore/errorlog.h"
#include "textstore/filepath.h"
#include "textstore/history.h"
#include "textstore/loader.h"
#include "textstore/msgbox.h"
#include "textstore/opendoc.h"
#include "textstore/save.h"
#include "textstore/settings.h"
#include "textstore/undo.h"
#include "textstore/winutil.h"
#include "win.h"

// Handlers for the file commands, together with the reload they share. Most take the document the
// command applies to and report through CommandErrorFlag, cleared first and set to 1 when the work
// fails or the user declines. Saving goes through SaveDocument, and closing is done by sending
// WM_CLOSE to the document window or the frame, so a command that saves and closes must have a
// good save first. ReloadDocument serves both FileOriginal and the check for changed files, which
// then adjust the state it leaves.
[[maybe_unused]] static const char Version[] = "@(#)filecmds.cpp version=2";

// Does nothing: bound to keys to swallow them.
void Dummy(Document*) {}

void Dummy2(Document*) { MessageBeep(0); }

void ModeInsert(Document* doc)
{
    doc->OverWriteMode = !doc->OverWriteMode;
    doc->CursorColumn = -1;
}

// A table slot counts as open only when it has a real window; hidden buffers are passed over by
// the loops that save, back up and check for changes.
static bool HasWindow(const Document& d) { return d.Window != 0 && d.Window != BUFFER_WINDOW_HIDDEN; }

// Text nobody has edited can still need saving: ReloadDocument sets ConvertOnSave when a
// conversion option would alter what is written.
static bool NeedsSave(const Document* doc) { return doc->Modified || doc->ConvertOnSave; }

static const char* PathOf(const Document* doc) { return doc->Pathname ? doc->Pathname : ""; }

// A document with nothing to save returns with the flag at 0, so that counts as success.
void FileSave(Document* doc)
{
    CommandErrorFlag = 0;
    if (!NeedsSave(doc)) return;
    CompactBlocks(doc);
    if (!SaveDocument(doc, nullptr)) CommandErrorFlag = 1;
}

void FileSaveQuit(Document* doc)
{
    CommandErrorFlag = 0;
    if (NeedsSave(doc)) {
        CompactBlocks(doc);
        if (!SaveDocument(doc, nullptr)) {
            CommandErrorFlag = 1;
            // Leaving here keeps the window, and with it the text that could not be written.
            return;
        }
    }
    ForceRecentListRefresh();
    if (ActiveDocumentWindow) SendMessage(ActiveDocumentWindow, WM_CLOSE, 0, 0);
    ViewUpkeepPending = 0;
}

void FileClose(Document*)
{
    CommandErrorFlag = 0;
    // The handle is kept because ActiveDocumentWindow can change while WM_CLOSE is handled;
    // comparing the two afterwards shows whether the close was refused.
    HWND window = ActiveDocumentWindow;
    if (!window) return;
    ForceRecentListRefresh();
    SendMessage(window, WM_CLOSE, 0, 0);
    // The window's own question was answered Cancel.
    if (ActiveDocumentWindow == window && IsWindow(window)) CommandErrorFlag = 1;
    ViewUpkeepPending = 0;
    if (ActiveDocumentWindow) {
        InvalidateRect(ActiveDocumentWindow, nullptr, TRUE);
        UpdateWindow(ActiveDocumentWindow);
    }
}

// Saves every document with a window that needs it; 0 at the first failure.
static int SaveAllDocuments()
{
    for (int slot = 0; slot < MAX_DOCUMENTS; slot++) {
        Document* d = &DocumentTable[slot];
        if (!HasWindow(*d) || !NeedsSave(d)) continue;
        // With slots 0, 1 and 2 to save and a failure at 1, slot 0 stays saved, slot 2 is not
        // tried and the result is 0.
        if (!SaveDocument(d, nullptr)) return 0;
    }
    return 1;
}

void FileAllSave(Document*)
{
    CommandErrorFlag = SaveAllDocuments() ? 0 : 1;
}

// Key macro recording stops even when a save then fails. The frame gets WM_CLOSE only after every
// needed save succeeded.
void FileAllSaveEnd(Document*)
{
    StopKeyMacroRecording();
    CommandErrorFlag = 0;
    if (!SaveAllDocuments()) {
        CommandErrorFlag = 1;
        return;
    }
    if (FrameWindow) SendMessage(FrameWindow, WM_CLOSE, 0, 0);
    ViewUpkeepPending = 0;
}

// Saves nothing itself and leaves CommandErrorFlag as it was.
void FileVJEnd(Document*)
{
    if (MacroRunning) {
        // The frame closes when the run ends (or, for an event macro, after
        // the input that ran it).
        CloseRequested = 1;
        return;
    }
    if (FrameWindow) SendMessage(FrameWindow, WM_CLOSE, 0, 0);
    ViewUpkeepPending = 0;
}

void FileBackup(Document* doc)
{
    CommandErrorFlag = 0;
    if (!doc->Modified || doc->BufferKind != BUFFER_KIND_DOCUMENT) return;
    if (AutoBackupDocument(doc, false) != 1) CommandErrorFlag = 1;
}

// Unlike SaveAllDocuments this goes on after a failure, so one bad document does not keep the
// others from being backed up; a single failure is enough to leave the flag at 1.
void FileBackupAll(Document*)
{
    CommandErrorFlag = 0;
    for (int slot = 0; slot < MAX_DOCUMENTS; slot++) {
        Document* d = &DocumentTable[slot];
        if (HasWindow(*d) && d->Modified && AutoBackupDocument(d, false) != 1) CommandErrorFlag = 1;
    }
}

int ReloadDocument(Document* doc)
{
    if (!doc) {
        LOG_ERROR0();
        return 0;
    }
    // Taken before the file is opened again, since the reread replaces the text this row belongs
    // to.
    int32_t row = doc->CursorRow;
    if (OpenDocumentFile(doc->Pathname, doc, OPEN_REREAD) != 0) return 0;
    if (!CommonSettings.ShareMode && CommonSettings.FileClose) CloseDocumentFile(doc);
    StopKeyMacroRecording();
    InvalidateDocument(doc);
    GotoRow(doc, 0, 0x8002);
    GotoRow(doc, row, 0x8002);
    doc->Modified = 0;
    // Fresh text may still differ from what a save would write. With TabToSpace on and
    // SavedConverted 0 this gives 1; with SavedConverted set it gives 0.
    doc->ConvertOnSave =
        !doc->SavedConverted && (doc->TabToSpace || doc->DelLastSp || doc->DelLastZsp || doc->DelLastTab);
    doc->ChangeCount = 0;
    // The undo steps describe the text that was just replaced and would not fit the new one.
    ClearUndoBuffer(doc);
    ShowStatusMessageF("読み直しました %s", doc->Filename ? doc->Filename : "");
    return 1;
}

void FileOriginal(Document* doc)
{
    CommandErrorFlag = 0;
    if (doc->NewFile || !doc->Pathname || !plat::FileStamp(doc->Pathname, nullptr, nullptr)) {
        MessageDialogPrintf("編集のやり直し", MD_OK | MD_ESCAPE | MD_ICON, 412, "%s\nファイルが見つかりません",
                            PathOf(doc));
        CommandErrorFlag = 1;
        return;
    }
    // No edits can be lost here, so no question is asked. SavedConverted is cleared after the
    // reload because ReloadDocument reads it; cleared before, it could turn ConvertOnSave on
    // again.
    if (doc->SavedConverted && !doc->Modified) {
        ReloadDocument(doc);
        doc->SavedConverted = 0;
        return;
    }
    doc->SavedConverted = 0;
    if (!doc->Modified) return;
    int answer = MessageDialogPrintf("編集のやり直し", MD_YES | MD_NO | MD_ESCAPE | MD_ICON, 413,
                                     "%s\n編集を無効にし、ディスクから読み直します\nよろしいですか?", PathOf(doc));
    if (answer != IDYES) {
        CommandErrorFlag = 1;
        return;
    }
    if (!ReloadDocument(doc)) {
        CommandErrorFlag = 1;
        return;
    }
    FileHistoryAdd(doc, true);
    // Entry 0 is checked by path first, so that marks of another file are not put into this
    // document.
    if (const FileHistoryEntry* entry = FileHistoryAt(0))
        if (doc->Pathname && std::strcmp(entry->Path, doc->Pathname) == 0) RestoreHistoryMarks(doc, entry, false);
}

// The file's DOS time as a directory search gives it; false when the
// search does not find a plain file.
static bool SearchFileTime(const char* path, uint32_t* dosTime)
{
    // The date fills the high 16 bits and the time the low 16, so date 0x5866 with time 0x6000
    // gives 0x58666000.
    find_t found{};
    if (_dos_findfirst(path, _A_NORMAL | _A_RDONLY | _A_HIDDEN | _A_SYSTEM | _A_ARCH, &found) != 0) return false;
    _dos_findclose(&found);
    if (found.attrib & (_A_SUBDIR | _A_VOLID)) return false;
    *dosTime = (uint32_t(found.wr_date) << 16) | found.wr_time;
    return true;
}

void CheckFilesChangedOnDisk()
{
    static bool running = false;
    // Messages are still handled while the question is open, so the frame can call again; the
    // nested call returns at once and no second question appears.
    if (running) return;
    running = true;
    for (int slot = 0; slot < MAX_DOCUMENTS; slot++) {
        Document* d = &DocumentTable[slot];
        if (!HasWindow(*d) || d->BufferKind != BUFFER_KIND_DOCUMENT || !d->Pathname) continue;
        if (std::strcmp(d->Pathname, UNTITLED_PATH) == 0) continue;
        uint32_t dosTime = 0;
        // A file that cannot be found raises no question, and the remembered times stay as they
        // are.
        if (!SearchFileTime(d->Pathname, &dosTime)) continue;
        // DOS times step by 2 s: the full time and the size catch a change
        // made just after the document last saw the file.
        int64_t ns = 0, size = 0;
        plat::FileStamp(d->Pathname, &ns, &size);
        if (dosTime == d->FileTime && ns == d->DiskTimeNs && size == d->DiskSize) continue;
        // Asked once per change: the times are taken before the question.
        d->FileTime = dosTime;
        d->DiskTimeNs = ns;
        d->DiskSize = size;
        const char* text = d->FullyLoaded
                               ? "%s\nこのファイルは更新されています\n再読み込みしますか?"
                               : "%s\nこのファイルは更新されています\n再読み込みしますか?\n"
                                 "ファイルをすべて読み込んでいないため、いいえを選ぶことは危険です";
        int answer = MessageDialogPrintf("ファイルの再読み込み", MD_YES | MD_NO | MD_ICON, 414, text, d->Pathname);
        if (answer == IDYES && ReloadDocument(d)) {
            d->NewFile = 0;
            // The row was kept, but the old byte offset may not fit the new line, so the cursor
            // goes to the line's start.
            d->CursorByte = 0;
            d->CursorColumn = -1;
            if (d == CurrentDocument) UpdateCaret(d, nullptr);
        }
    }
    running = false;
}

void OpenDroppedFiles(HDROP drop)
{
    if (FrameWindow) UpdateWindow(FrameWindow);
    // Index 0xFFFF asks for the number of dropped files instead of a name.
    unsigned count = DragQueryFile(drop, 0xFFFF, nullptr, 0);
    for (unsigned i = 0; i < count; i++) {
        char path[PATH_SIZE];
        if (!DragQueryFile(drop, i, path, sizeof path)) continue;
        if (CanonicalizePath(path) != 0 || IsDirectory(path)) continue;
        OpenDocument(path, OPEN_FILE_LIST, -1);
        if (ActiveDocumentWindow) UpdateWindow(ActiveDocumentWindow);
    }
    // Frees the drop's memory, so it has to follow the last DragQueryFile.
    DragFinish(drop);
}

void UpdateAllWindows()
{
    if (ToolBarWindow) UpdateWindow(ToolBarWindow);
    if (FrameWindow) UpdateWindow(FrameWindow);
    if (StatusBarWindow) UpdateWindow(StatusBarWindow);
    if (ActiveDocumentWindow) UpdateWindow(ActiveDocumentWindow);
    if (!MdiClientWindow) return;
    // Walks the MDI client's direct children in window order. UpdateWindow paints just what is
    // already marked invalid.
    for (HWND child = GetWindow(MdiClientWindow, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        UpdateWindow(child);
    UpdateWindow(MdiClientWindow);
}
