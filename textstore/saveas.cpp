// Saving under another name (also a copy without memo text) and appending
// a document or its selection to the end of a file.
#include "textstore/saveas.h"

#include <cstdlib>
#include <cstring>

#include "display/services.h"
#include "editing/services.h"
#include "macrohost/services.h"
#include "search/services.h"
#include "shell/services.h"
#include "textstore/errorlog.h"
#include "textstore/filepath.h"
#include "textstore/history.h"
#include "textstore/loader.h"
#include "textstore/modes.h"
#include "textstore/msgbox.h"
#include "textstore/opencmds.h"
#include "textstore/rows.h"
#include "textstore/edit.h"
#include "textstore/save.h"
#include "textstore/winutil.h"
#include "textstore/writer.h"
#include "win.h"

// Writes a document to a file, either under a new name or at the end of a file that may already
// hold text. Both jobs first settle a canonical target name in a loop, where some answers lead
// back to the file dialog, and write only after that. Saving leaves the writing to SaveDocument
// and then moves the document to the new name, unless memo text is being stripped. Appending a
// selection passes it through a cut buffer, whose lines must be kept before the block copy and
// restored after the write. The commands at the end turn the 1 or 0 result into CommandErrorFlag.
[[maybe_unused]] static const char Version[] = "@(#)saveas.cpp version=2";

// The error the names of a target are refused with: invalid, a directory or
// a pattern.
constexpr unsigned NAME_REFUSED = 4096;

// True only when the attributes can be read and belong to neither a directory nor a volume label.
// Any error in reading them counts as "no such file", so the caller then asks no question about
// replacing it.
static bool FileExistsPlain(const char* path)
{
    unsigned attributes = 0;
    return _dos_getfileattr(path, &attributes) == 0 && !(attributes & (_A_SUBDIR | _A_VOLID));
}

// Takes a given name into path (PATH_SIZE bytes) and checks it; 0, or the
// error to show (the name unusable).
static unsigned TakeTargetName(const char* name, char* path)
{
    if (!CopyPathBounded(path, name)) return NAME_REFUSED;
    // Patterns are refused here because the name must stand for exactly one file to be written.
    if (IsInvalidDosPath(path) || IsDirectory(path) || std::strpbrk(path, "*?")) return NAME_REFUSED;
    return CanonicalizePath(path);
}

// Asks for a name in the file dialog of the kind; false when cancelled or
// when the chosen name cannot be made canonical (shown).
static bool AskTargetName(int kind, uint16_t help, const char* directory, const char* file, char* path)
{
    char chosen[PATH_SIZE];
    CopyPathBounded(chosen, directory);
    int codes[2] = {0, 0};
    // The help number is a global that holds only while the dialog is open, so it is cleared
    // before the result is looked at, on cancel too.
    CommonDialogHelpId = help;
    int r = CommonFileDialog(FrameWindow, chosen, file, kind, &codes[0], &codes[1]);
    CommonDialogHelpId = 0;
    if (!r) return false;
    CopyPathBounded(path, chosen);
    if (unsigned error = CanonicalizePath(path)) {
        ShowDosErrorStatus(error);
        return false;
    }
    return true;
}

// The dialog's start for a document: its directory (a trailing '/' only
// for the root) and its name, both empty when untitled; '\' separators.
static void DialogStart(const Document* doc, char* directory, char* file)
{
    directory[0] = file[0] = 0;
    if (!doc->Pathname || std::strcmp(doc->Pathname, UNTITLED_PATH) == 0) return;
    CopyPathBounded(directory, doc->Pathname);
    char* slash = std::strrchr(directory, '/');
    if (!slash) return;
    // The name must be copied out before the cut below: for a file in the root, the cut lands on
    // the first letter of the name. "/dir/a.txt" gives "\dir" and "a.txt"; "/a.txt" gives "\" and
    // "a.txt".
    CopyPathBounded(file, slash + 1);
    slash[slash == directory ? 1 : 0] = 0;
    PathToBackslash(directory);
}

// Returns 1 when the save is done and 0 when it failed or was given up. With StripMemos set it
// writes a copy only: the document keeps its name, captions and mode. A null name asks through the
// dialog.
int SaveDocumentAs(Document* doc, const char* name)
{
    if (!doc) {
        LOG_ERROR0();
        return 0;
    }
    const bool strip = doc->StripMemos;
    const char* title = strip ? "名前を付けて保存（メモを削除）" : "名前を付けて保存";
    const int kind = strip ? 4 : 1;
    const uint16_t help = strip ? 194 : 292;
    char path[PATH_SIZE];
    // A given name is tried only once. Every further round, such as after "No" to replacing a
    // file, asks through the dialog, even when the caller passed a name.
    for (bool given = name != nullptr;; given = false) {
        if (given) {
            if (unsigned error = TakeTargetName(name, path)) {
                ShowDosErrorStatus(error);
                return 0;
            }
        } else {
            char directory[PATH_SIZE], file[PATH_SIZE];
            DialogStart(doc, directory, file);
            if (!AskTargetName(kind, help, directory, file, path)) return 0;
            // The dialog's name goes through the same checks as a given one. It needs a second
            // buffer because TakeTargetName copies from its input into its output.
            char checked[PATH_SIZE];
            if (unsigned error = TakeTargetName(path, checked)) {
                ShowDosErrorStatus(error);
                return 0;
            }
            CopyPathBounded(path, checked);
        }
        const bool own = doc->Pathname && std::strcmp(path, doc->Pathname) == 0;
        // A copy without memos must not overwrite the document's own file, as the memo text would
        // be lost there. The refusal still returns 1, so the command does not raise the error
        // flag.
        if (strip && own) {
            MessageBeep(0);
            ShowStatusMessageF("同名のため保存しません");
            return 1;
        }
        // The document's own name is let through, since the search would find the document itself.
        // Any other open document with this name ends the save, because two would then share one
        // name.
        if (!own && FindDocumentByName(path) >= 0) {
            MessageDialogPrintf(title, MD_OK | MD_ESCAPE | MD_ICON, 418, "%s\nこの名前はすでに同名で編集中です\n", path);
            return 0;
        }
        if (FileExistsPlain(path)) {
            int answer = MessageDialogPrintf(title, MD_YES | MD_NO | MD_CANCEL | MD_ICON, 402,
                                             "%s\nこのファイルはすでに存在します\n既存ファイルを置き換えますか?", path);
            if (answer == IDNO) continue;
            if (answer != IDYES) return 0;
        }
        break;
    }
    PostToolListRefresh(6);
    StopKeyMacroRecording();
    // The read-only state is lifted for the write and put back on failure or after a stripped
    // copy. After an ordinary save it stays off, as the document now belongs to the new file.
    const uint8_t readOnly = doc->ReadOnly;
    doc->ReadOnly = 0;
    ResetCurrentDir();
    if (SaveDocument(doc, path) != 1) {
        doc->ReadOnly = readOnly;
        return 0;
    }
    if (strip) {
        doc->ReadOnly = readOnly;
        return 1;
    }
    // The new path must be set first: the captions, the history and the mode lookup by Filename
    // below come after it so that they work from the new name.
    SetDocumentPath(path, doc);
    RunRegisteredAutoSaved(doc);
    if (doc->Window && doc->Window != BUFFER_WINDOW_HIDDEN) SetDocumentCaption(doc->Window, doc);
    if (doc->SecondWindow) SetDocumentCaption(doc->SecondWindow, doc);
    FileHistoryAddOpenWindows();
    PostToolListRefresh(1);
    int mode = FindModeForFile(doc->Filename);
    // The mode changes only when one is found for the new name and it differs from the present
    // one. The window is then brought up to date, if there is a visible one.
    if (mode >= 0 && mode != doc->StyleNo && ApplyMode(doc, mode) && doc->Window &&
        doc->Window != BUFFER_WINDOW_HIDDEN) {
        ExecuteInput(doc->Window, 0, INPUT_SELECT_AND_CLAMP);
        ExecuteInput(doc->Window, 0, INPUT_AFTER_CHANGE);
    }
    return 1;
}

// Picks the file to append to; false when the append is not to go ahead.
// created: the file does not exist yet.
static bool ChooseAppendTarget(Document* doc, const char* name, char* path, bool* created)
{
    for (bool given = name != nullptr;; given = false) {
        if (given) {
            if (unsigned error = TakeTargetName(name, path)) {
                ShowDosErrorStatus(error);
                return false;
            }
        } else {
            const int kind = doc->SelectState ? 3 : 2;
            if (!AskTargetName(kind, 294, "", "", path)) return false;
            char checked[PATH_SIZE];
            if (unsigned error = TakeTargetName(path, checked)) {
                ShowDosErrorStatus(error);
                return false;
            }
            CopyPathBounded(path, checked);
        }
        // Files open in the editor are refused by name and also by FindDocumentByFile. OK returns
        // to the dialog; any other answer gives up.
        if (FindDocumentByName(path) >= 0 || FindDocumentByFile(path) >= 0) {
            int answer = MessageDialogPrintf("ファイルへ追加", MD_OK | MD_CANCEL | MD_ICON, 423,
                                             "%s\nこのファイル名は同名で編集中のため\n追加書き込みできません", path);
            if (answer == IDOK) continue;
            return false;
        }
        unsigned attributes = 0;
        *created = _dos_getfileattr(path, &attributes) != 0;
        // The question about a new file is put only for a name chosen in the dialog. A name passed
        // by the caller is created without asking.
        if (*created && !given) {
            int answer = MessageDialogPrintf("ファイルへ追加", MD_YES | MD_NO | MD_CANCEL | MD_ICON, 422,
                                             "%s\nこのファイルはディスクにありません\n新しく作るファイルですか？", path);
            if (answer == IDNO) continue;
            if (answer != IDYES) return false;
        }
        if (!*created && (attributes & _A_RDONLY)) {
            MessageDialogPrintf("ファイルへ追加", MD_OK | MD_ESCAPE | MD_ICON, 0,
                                "%s\n書き込み禁止のため追加保存できません", path);
            return false;
        }
        return true;
    }
}

// After a failed append: an existing target is cut back to its length
// before, with its end-of-file mark; a target the append made goes.
static void RestoreAppendTarget(const char* path, HFILE file, LONG start, bool mark, bool created)
{
    if (file != HFILE_ERROR) {
        // A negative start means the length was never found, so nothing was written and nothing is
        // cut. With a mark, start is the mark's own position: a file of 101 bytes ending in 0x1A
        // is cut to 100 and gets the mark back, making 101 again.
        if (!created && start >= 0) {
            if (_chsize(file, start) != 0) LOG_ERROR("%s %ld", path, long(start));
            if (mark && (_llseek(file, start, FILE_BEGIN) != start || _lwrite(file, "\x1A", 1) != 1))
                LOG_ERROR("%s", path);
        }
        _lclose(file);
    }
    // The deletion comes after the close, because the file was opened for exclusive use.
    if (created) {
        OFSTRUCT of{};
        OpenFile(path, &of, OF_DELETE);
    }
}

// The lines of a cut buffer kept aside while an append copies a selection
// through it, and put back afterwards: appending never replaces what the
// user cut.  Each line: flags, length, text.
struct KeptBuffer {
    // Owned by the struct's user and released with free: by RestoreBufferLines, or by the caller
    // when keeping the lines fails.
    char* bytes = nullptr;
    size_t used = 0, size = 0;
    int32_t lines = 0;
    bool ok = true;
};

// Adds n bytes, doubling the block as needed: with 16380 used of 16384, 10 more bytes take it to
// 32768. A failed allocation clears ok, after which further calls do nothing; the old block stays
// valid and must still be freed.
static void KeepAppend(KeptBuffer* kept, const void* data, size_t n)
{
    if (!kept->ok) return;
    if (kept->used + n > kept->size) {
        size_t size = kept->size ? kept->size * 2 : 16384;
        while (size < kept->used + n) size *= 2;
        char* bytes = static_cast<char*>(std::realloc(kept->bytes, size));
        if (!bytes) {
            kept->ok = false;
            return;
        }
        kept->bytes = bytes;
        kept->size = size;
    }
    std::memcpy(kept->bytes + kept->used, data, n);
    kept->used += n;
}

// Stores each line as two bytes of flags, two of length and then the text, so "abc" takes 7 bytes.
// RestoreBufferLines reads the same layout.
static void KeepBufferLines(int slot, KeptBuffer* kept)
{
    Document* buffer = &DocumentTable[slot];
    LineIter it;
    // The last line of a buffer is its empty end line.
    for (LineRecord* r = LineIterBegin(buffer, 0, &it); r; r = LineIterNext(&it)) {
        const uint16_t flags = r->Flags, length = uint16_t(LineLength(r));
        KeepAppend(kept, &flags, sizeof flags);
        KeepAppend(kept, &length, sizeof length);
        KeepAppend(kept, LineText(r), length);
        kept->lines++;
    }
}

static void RestoreBufferLines(int slot, KeptBuffer* kept)
{
    Document* buffer = &DocumentTable[slot];
    if (kept->ok && RereadDocument(buffer)) {
        LoadUpToRow(buffer, 100);
        size_t at = 0;
        // Stops one short of the count, as the kept end line is not put back; the buffer has its
        // own after the reread.
        for (int32_t i = 0; i + 1 < kept->lines; i++) {
            uint16_t flags, length;
            std::memcpy(&flags, kept->bytes + at, sizeof flags);
            std::memcpy(&length, kept->bytes + at + 2, sizeof length);
            // Each line is inserted at the row of the present last line, 0 when there are no rows,
            // which keeps the lines in their order ahead of the end line.
            const int32_t row = buffer->RowCount > 0 ? buffer->RowCount - 1 : 0;
            // Only the flag bits in 0x87 are carried over; the others that were kept are dropped.
            if (!InsertLine(buffer, row, kept->bytes + at + 4, length, uint16_t(flags & 0x87))) {
                LOG_ERROR0();
                break;
            }
            at += 4 + length;
        }
        if (buffer->Window && buffer->Window != BUFFER_WINDOW_HIDDEN && IsWindow(buffer->Window)) InvalidateRect(buffer->Window, nullptr, FALSE);
    } else {
        LOG_ERROR0();
    }
    std::free(kept->bytes);
    kept->bytes = nullptr;
}

static int AppendSource(Document* doc, Document* source, const char* path, bool created);

int AppendDocumentToFile(Document* doc, const char* name)
{
    if (!doc) {
        LOG_ERROR0();
        return 0;
    }
    char path[PATH_SIZE];
    bool created = false;
    if (!ChooseAppendTarget(doc, name, path, &created)) return 0;

    Document* source = doc;
    KeptBuffer kept;
    int keptSlot = -1;
    if (doc->SelectState) {
        const uint8_t state = doc->SelectState;
        // The kind of selection decides which buffer the copy will use, and that one has to be
        // kept before BlockCopy replaces its contents.
        const bool stream = state == 1 || state == 2 || state == 5 || state == 6;
        keptSlot = stream ? CUT_BUFFER_SLOT : BOX_CUT_BUFFER_SLOT;
        KeepBufferLines(keptSlot, &kept);
        // Without a full copy of the old lines the append is given up here, while the cut buffer
        // is still untouched.
        if (!kept.ok) {
            LOG_ERROR0();
            std::free(kept.bytes);
            return 0;
        }
        BlockCopy(doc);
        source = &DocumentTable[keptSlot];
    }
    int result = AppendSource(doc, source, path, created);
    // Runs whether or not the append worked, so the user's cut text comes back in both cases.
    if (keptSlot >= 0) RestoreBufferLines(keptSlot, &kept);
    return result;
}

// Writes the source at the end of the target; 0 with the target put back.
static int AppendSource(Document* doc, Document* source, const char* path, bool created)
{
    OFSTRUCT of{};
    HFILE file = OpenFile(path, &of, (created ? OF_CREATE : 0) | OF_READWRITE | OF_SHARE_EXCLUSIVE);
    if (file == HFILE_ERROR) {
        LOG_ERROR("%s %d", path, int(of.nErrCode));
        return 0;
    }
    // The append starts over a final end-of-file mark, which a failure puts
    // back.
    LONG start = _llseek(file, 0, FILE_END);
    bool markOverwritten = false;
    bool ok = start >= 0;
    if (!ok) LOG_ERROR("%s %d", path, int(GetDosError()));
    // An empty or new file has no last byte to check for a mark, and writing starts at 0.
    if (ok && start > 0) {
        char last = 0;
        ok = _llseek(file, start - 1, FILE_BEGIN) == start - 1 && _lread(file, &last, 1) == 1;
        if (ok && last == 0x1A) {
            start--;
            markOverwritten = true;
        }
        ok = ok && _llseek(file, start, FILE_BEGIN) == start;
        if (!ok) LOG_ERROR("%s %d", path, int(GetDosError()));
    }
    ok = ok && WriteDocumentText(source, file, path, nullptr);
    // Only the document itself can have a part not yet read from its file; a selection comes from
    // the cut buffer. The difference end - start tells CopyUnreadRest how many bytes of the
    // document are already written.
    if (ok && source == doc && !doc->FullyLoaded) {
        LONG end = _llseek(file, 0, FILE_CURRENT);
        ok = end >= start && CopyUnreadRest(doc, file, path, end - start);
        CloseDocumentFileIfNotKept(doc);
    }
    LONG end = ok ? _llseek(file, 0, FILE_CURRENT) : -1;
    if (ok && end < 0) ok = false;
    if (ok) {
        if (_lclose(file) == 0) {
            // Counted from the place of an overwritten mark: with start at 100 and the end at 150,
            // 50 bytes are reported.
            SetStatusMessageF("%ld バイト %s に追加しました", long(end - start), path);
            return 1;
        }
        // Closed all the same: opened again to be put back.
        LOG_ERROR("%s %d", path, int(GetDosError()));
        OFSTRUCT again{};
        // A file made by this append needs no handle, since it is simply deleted. If an existing
        // one cannot be reopened, RestoreAppendTarget leaves it alone.
        file = created ? HFILE_ERROR : OpenFile(path, &again, OF_READWRITE | OF_SHARE_EXCLUSIVE);
    }
    RestoreAppendTarget(path, file, start, markOverwritten, created);
    return 0;
}

// Only a result of exactly 1 clears the flag; a cancelled dialog counts as an error as well.
static void RunWithError(int result) { CommandErrorFlag = result == 1 ? 0 : 1; }

void FileSaveAs(Document* doc)
{
    CommandErrorFlag = 0;
    RunWithError(SaveDocumentAs(doc, nullptr));
    ResetCurrentDir();
}

void FileSaveAsDelMemo(Document* doc)
{
    CommandErrorFlag = 0;
    const uint8_t strip = doc->StripMemos;
    // SaveDocumentAs reads the switch on entry to pick the title, the dialog kind and the
    // copy-only behaviour, so it must be set before the call. The old value returns whatever the
    // result.
    doc->StripMemos = 1;
    int r = SaveDocumentAs(doc, nullptr);
    doc->StripMemos = strip;
    RunWithError(r);
    ResetCurrentDir();
}

void FileAppend(Document* doc)
{
    CommandErrorFlag = 0;
    RunWithError(AppendDocumentToFile(doc, nullptr));
    ResetCurrentDir();
}
