// Saving.  Keeps the stamp switches.  Promise: a save never writes over the
// file: the text goes to a temporary file beside the target, is flushed to
// disk, the old file becomes the backup and the temporary file takes the
// file's name.  A failure at any step leaves the old content whole under
// the file's name (or, between the two renames, under the backup name) and
// tells the user; nothing is deleted that still holds the only copy.
#include "textstore/save.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/wstr.h"
#include "display/services.h"
#include "editing/services.h"
#include "macrohost/services.h"
#include "textstore/backup.h"
#include "textstore/edit.h"
#include "textstore/errorlog.h"
#include "textstore/filepath.h"
#include "textstore/history.h"
#include "textstore/kanjiconv.h"
#include "textstore/linereader.h"
#include "textstore/loader.h"
#include "textstore/msgbox.h"
#include "textstore/saveas.h"
#include "textstore/settings.h"
#include "textstore/swapfile.h"
#include "textstore/textpool.h"
#include "textstore/trace.h"
#include "textstore/undo.h"
#include "textstore/writer.h"

[[maybe_unused]] static const char Version[] = "@(#)save.cpp version=1";

int UpdateVersion;
int UpdateTime;


constexpr int COPY_BUFFER_SIZE = 8192;
constexpr int MIRROR_BUFFER_SIZE = 16384;

void ShowSaveFailed() {
    MessageDialogPrintf("保存", MD_OK | MD_ESCAPE | MD_ICON, 431, "保存できませんでした");
}

static UINT ShareFlags() { return CommonSettings.ShareMode; }


static bool ReopenTarget(Document* doc, const char* path) {
    OFSTRUCT of;
    HFILE h = OpenFile(path, &of, OF_READ | ShareFlags());
    if (h == HFILE_ERROR) {
        LOG_ERROR("%s %u", path, unsigned(of.nErrCode));
        return false;
    }
    doc->FileHandle = int16_t(h);
    return true;
}

static void InvalidateWindows(Document* doc) {
    if (doc->Window && doc->Window != BUFFER_WINDOW_HIDDEN) InvalidateRect(doc->Window, nullptr, TRUE);
    if (doc->SecondWindow) InvalidateRect(doc->SecondWindow, nullptr, TRUE);
}

static bool Exists(const char* path) { return _access(path, 0) == 0; }

// The text of the document's first line (at most size - 1 bytes).
static int FirstLineText(Document* doc, char* out, int size) {
    out[0] = 0;
    if (!doc->BlockTable || doc->BlockCount == 0) return 0;
    TextBlock* block = TouchBlock(doc, &doc->BlockTable[0]);
    if (!block || EntryLines(doc->BlockTable[0]) == 0) return 0;
    const LineRecord* r = FirstLineRecord(block);
    int n = LineLength(r) < size - 1 ? LineLength(r) : size - 1;
    std::memcpy(out, LineText(r), size_t(n));
    out[n] = 0;
    return n;
}

static int GenerationCount(Document* doc) {
    char line[MAX_LINE_LENGTH + 8];
    int n = FirstLineText(doc, line, sizeof line);
    return ParseBakStamp(line, n, CommonSettings.Backupn);
}

// Whether a name the save made is the file being saved's own entry (a
// folder that ignores case takes "memo.BAK" for "memo.bak"): such a name is
// never deleted or renamed over.  A link to the file under that name, hard
// or symbolic, is another entry: moving it aside and dropping it leaves the
// file's data to its own name.
static bool IsTheTarget(const char* made, const char* target) {
    if (!plat::SameEntry(made, target)) return false;
    LOG_ERROR("%s %s", made, target);
    return true;
}

int MakeBackup(Document* doc, const char* path, const char* temp, char* backup, bool automatic) {
    ExactNames exact;
    if (!MakeBackupPath(path, CommonSettings.BackupDir, automatic, backup)) {
        LOG_ERROR("%s", path);
        DeleteMadeFile(temp);
        return 0;
    }
    if (IsTheTarget(backup, path)) {
        DeleteMadeFile(temp);
        return 0;
    }
    // The automatic backup takes the "~" name; the one before it goes.
    if (automatic) return PutMadeFileInPlace(temp, backup, nullptr, nullptr);
    char chosen[PATH_BUFFER_SIZE] = "";
    if (Exists(backup)) {
        int count = GenerationCount(doc);
        uint32_t oldest = 0xFFFFFFFF;
        for (int g = 2; g <= count; ++g) {
            char gen[PATH_BUFFER_SIZE];
            if (!MakeGenerationPath(backup, g, gen)) break;
            find_t found;
            if (_dos_findfirst(gen, _A_NORMAL | _A_RDONLY | _A_HIDDEN | _A_ARCH, &found) != 0) {
                std::strcpy(chosen, gen);
                break;
            }
            _dos_findclose(&found);
            uint32_t stamp = (uint32_t(found.wr_date) << 16) | found.wr_time;
            if (stamp <= oldest) {  // on equal times the higher number
                oldest = stamp;
                std::strcpy(chosen, gen);
            }
        }
        if (chosen[0] && IsTheTarget(chosen, path)) {
            DeleteMadeFile(temp);
            return 0;
        }
    }
    DebugPrintf("rename %s->%s ", path, backup);
    return PutMadeFileInPlace(temp, path, backup, chosen[0] ? chosen : nullptr);
}

// Finds the first of the first `lines` lines holding a stamp and replaces it
// through the line edits, so that the change can be undone.
static void ReplaceStamp(Document* doc, int lines, bool version) {
    int32_t row = 0;
    int32_t line = 0;
    for (int b = 0; b < doc->BlockCount && line < lines; ++b) {
        BlockEntry* e = &doc->BlockTable[b];
        TextBlock* block = TouchBlock(doc, e);
        if (!block) return;
        const LineRecord* r = FirstLineRecord(block);
        for (unsigned k = 0; k < EntryLines(*e) && line < lines; ++k, r = NextLineRecord(r)) {
            int start, run;
            char repl[32];
            int found;
            if (version) {
                found = FindVersionStamp(LineText(r), LineLength(r), &start, &run, repl);
            } else {
                DosDate d;
                DosTime t;
                GetDateTime(&d, &t);
                found = FindDateTimeStamp(LineText(r), LineLength(r), &start, &run, repl, d.year, d.month,
                                          d.day, t.hour, t.minute, t.second);
            }
            if (found) {
                // Offsets past the first row: the line edit takes the line's
                // first row and an offset within the line.
                ReplaceInLine(doc, row, start, run, repl, int(std::strlen(repl)), -1);
                return;
            }
            row += LineRows(r);
            ++line;
        }
    }
}

void UpdateStamps(Document* doc) {
    if (!UpdateVersion && !UpdateTime) return;
    int32_t lastChanged = doc->LastChangedLine;
    if (UpdateVersion) ReplaceStamp(doc, 10, true);
    if (UpdateTime) ReplaceStamp(doc, 1, false);
    doc->LastChangedLine = lastChanged;
    InvalidateWindows(doc);
}

// Shift sequence that the JIS text of the unread rest starts in.
static int JisTailShift(const Document* doc, char* out) {
    if (doc->KanjiCode != KANJI_JIS) return 0;
    if (doc->JisState == 1) return std::snprintf(out, 4, "\x1b$B");
    if (doc->JisState == 2) return std::snprintf(out, 4, "\x1b(I");
    return 0;
}

// One copy of the unread rest (see CopyUnreadRest): 1 copied, 0 failed
// (logged), -1 when the source is not, or did not stay, the file the
// document was read from: it changed or ended before its size.
static int CopyRestOnce(Document* doc, HFILE h, const char* target, LONG size) {
    const char* source = doc->Pathname ? doc->Pathname : "";
    if (doc->FileHandle < 0 && !ReopenTarget(doc, source)) return 0;
    HFILE src = HFILE(doc->FileHandle);
    if (!SourceUnchanged(doc, src)) return -1;
    if (_llseek(src, doc->ReadPosition, FILE_BEGIN) != doc->ReadPosition) {
        LOG_ERROR("%s %ld", source, long(doc->ReadPosition));
        return 0;
    }
    int fileCode = doc->FileKanjiCode ? doc->FileKanjiCode : doc->KanjiCode;
    bool convert = fileCode != doc->KanjiCode;
    // Converted pieces (2,000 bytes and their line end, up to three times
    // as long in JIS) gather behind the copy buffer.
    auto* buffer = static_cast<char*>(std::malloc(COPY_BUFFER_SIZE * 2));
    auto* scratch = convert ? static_cast<uint8_t*>(std::malloc(COPY_BUFFER_SIZE)) : nullptr;
    if (!buffer || (convert && !scratch)) {
        std::free(buffer);
        std::free(scratch);
        LOG_ERROR0();
        return 0;
    }
    int64_t total = size;
    int64_t taken = 0;  // bytes of the source
    int32_t docSize = DocumentByteSize(doc);
    const char* shown = std::strrchr(target, '/') ? std::strrchr(target, '/') + 1 : target;
    auto put = [&](const char* bytes, UINT n) {
        if (_lwrite(h, bytes, n) != n) {
            LOG_ERROR("write %d %lx %u %d", int(h), long(total), unsigned(n), int(GetDosError()));
            return false;
        }
        total += n;
        unsigned pct = docSize <= 0 ? 100
                       : total >= 21474837 ? unsigned(total * 10 / (docSize / 10 ? docSize / 10 : 1))
                                           : unsigned(total * 100 / docSize);
        ShowStatusMessageF("%3u%%(%s)%s", pct > 100 ? 100 : pct, shown, "保存");
        UpdateStatusBar();
        return true;
    };
    bool ok = true;
    if (!convert) {
        char shift[4];
        int s = JisTailShift(doc, shift);
        ok = !s || put(shift, UINT(s));
        while (ok) {
            UINT n = _lread(src, buffer, COPY_BUFFER_SIZE);
            if (n == UINT(HFILE_ERROR)) {
                // A read error is not the end of the file: the save fails.
                LOG_ERROR("read %d %lx %d", int(src), long(total), int(GetDosError()));
                ok = false;
            } else if (n > 0) {
                taken += n;
                ok = put(buffer, n);
            }
            if (n < COPY_BUFFER_SIZE) break;
        }
    } else {
        char* piece;
        GetLoaderLineBuffers(&piece, nullptr);
        uint8_t jis = doc->JisState;
        int waiting = 0;
        ResetLineReader();
        while (ok) {
            int consumed = 0;
            int n = ReadConvertedPiece(src, fileCode, &jis, CommonSettings.Jis1Kana, &consumed);
            taken += consumed;
            if (n == 0) {
                if (LineReaderFailed()) {
                    LOG_ERROR("read %d %lx %d", int(src), long(total), int(GetDosError()));
                    ok = false;
                }
                break;
            }
            auto* dst = reinterpret_cast<uint8_t*>(buffer + waiting);
            std::memcpy(dst, piece, size_t(n));
            waiting += ConvertToFileCode(doc->KanjiCode, dst, scratch, n);
            if (waiting >= COPY_BUFFER_SIZE) {
                ok = put(buffer, UINT(waiting));
                waiting = 0;
            }
        }
        if (ok && waiting) ok = put(buffer, UINT(waiting));
        ResetLineReader();
    }
    std::free(buffer);
    std::free(scratch);
    if (!ok) return 0;
    // Every byte up to the size the file had, from the file it still is.
    return doc->ReadPosition + taken == doc->SourceSize && SourceUnchanged(doc, src) ? 1 : -1;
}

// Appends the part of the source never read to the temporary file h, which
// holds size bytes: byte for byte when the document is written in its
// file's code, else converted piece by piece, so that the file holds one
// code.  False (logged) when it cannot be read or written whole, or when
// the file is no longer the one the document was read from and the user
// gave up its rest (never a shorter text in its place without a word).
bool CopyUnreadRest(Document* doc, HFILE h, const char* target, LONG size) {
    for (;;) {
        int copied = CopyRestOnce(doc, h, target, size);
        if (copied >= 0) return copied == 1;
        if (!RetryUnreadableRest(doc, true)) return false;
        // Again from the end of the loaded part.
        if (_chsize(h, size) != 0 || _llseek(h, size, FILE_BEGIN) != size) {
            LOG_ERROR("chsize %d %d", int(h), int(GetDosError()));
            return false;
        }
    }
}

int WriteThroughTempFile(Document* doc, const char* target, char* temp, int32_t* written, int kind,
                         int32_t* marks) {
    int name = 0;
    for (int i = 0; target[i]; ++i)
        if (target[i] == '/') name = i + 1;
    std::snprintf(temp, PATH_BUFFER_SIZE, "%.*s", name, target);
    if (kind == SAVE_KIND_NAME_ONLY) {
        if (AppendTempFileName(temp)) return 1;
        LOG_ERROR("%s", target);
        return 0;
    }
    // What interrupted saves into this folder left goes before it gets more.
    DeleteAbandonedTempFiles(temp);
    DebugPrintf("open %s ", temp);
    HFILE h = CreateTempFile(temp);
    if (h == HFILE_ERROR) {
        LOG_ERROR("%s %u", temp, unsigned(GetDosError()));
        return 0;
    }
    auto fail = [&]() {
        _lclose(h);
        DeleteMadeFile(temp);
        return 0;
    };
    // Blocks lost before the write (shown as "?" lines, saved elsewhere
    // only) are rebuilt as it meets them; any other rebuilt block was lost
    // while it wrote, and its "?" lines never go over a file.
    int lostBefore = LostBlocksPending(doc);
    uint32_t rebuiltBefore = LostBlocksRebuilt();
    if (kind == SAVE_KIND_SAVE) UpdateStamps(doc);
    if (!WriteDocumentText(doc, h, target, marks)) return fail();
    if (LostBlocksRebuilt() - rebuiltBefore > uint32_t(lostBefore)) {
        LOG_ERROR("%s lost", target);
        return fail();
    }
    SetCursor(LoadCursor(0, IDC_WAIT));
    LONG size = _llseek(h, 0, FILE_CURRENT);
    if (size < 0) {
        // Never a read position: the save fails.
        LOG_ERROR("seek %d %d", int(h), int(GetDosError()));
        return fail();
    }
    if (written) *written = size;
    if (!doc->FullyLoaded && doc->BufferKind == BUFFER_KIND_DOCUMENT && !doc->NewFile &&
        !CopyUnreadRest(doc, h, target, size))
        return fail();
    ClearStatusMessage();
    // Made private, it takes the file's permissions only once it holds the
    // whole text; a new file gets those of any new file.
    if (plat::TakeFileMode(h, target) != 0) {
        LOG_ERROR("mode %s %d", target, int(GetDosError()));
        return fail();
    }
    // The new content is on disk before it takes the file's name.
    if (_commit(h) != 0) {
        LOG_ERROR("commit %d %d", int(h), int(GetDosError()));
        return fail();
    }
    if (_lclose(h) != 0) {
        LOG_ERROR("close %d %d", int(h), int(GetDosError()));
        DeleteMadeFile(temp);
        return 0;
    }
    return 1;
}

int CopyFileKeepTime(const char* source, const char* target) {
    DebugPrintf("copy %s %s ", source, target);
    auto* buffer = static_cast<char*>(std::malloc(MIRROR_BUFFER_SIZE));
    if (!buffer) return 0;
    OFSTRUCT of;
    HFILE in = OpenFile(source, &of, OF_READ | OF_SHARE_DENY_NONE);
    if (in == HFILE_ERROR) {
        std::free(buffer);
        return 0;
    }
    HFILE out = OpenFile(target, &of, OF_CREATE | OF_WRITE);
    if (out == HFILE_ERROR) {
        _lclose(in);
        std::free(buffer);
        return 0;
    }
    // The copy holds the same text: it is no more readable than the file.
    plat::TakeFileMode(out, source);
    bool ok = true;
    for (;;) {
        UINT n = _lread(in, buffer, MIRROR_BUFFER_SIZE);
        if (n == UINT(HFILE_ERROR)) {
            ok = false;  // a read error is not the end of the file
            break;
        }
        if (n && _lwrite(out, buffer, n) != n) {
            ok = false;
            break;
        }
        if (n < MIRROR_BUFFER_SIZE) break;
    }
    std::free(buffer);
    if (ok) {
        unsigned date = 0, time = 0;
        if (_dos_getftime(in, &date, &time) == 0) _dos_setftime(out, date, time);
    }
    _lclose(in);
    if (_lclose(out) != 0) ok = false;
    if (!ok) _unlink(target);
    return ok ? 1 : 0;
}

void WriteMirrorCopy(HFILE, const char* path) {
    if (!CommonSettings.Mirror) return;
    char mirror[PATH_BUFFER_SIZE];
    if (!MakeMirrorPath(path, CommonSettings.MirrorDir, mirror)) return;
    char logPath[PATH_BUFFER_SIZE + 16];
    const char* slash = std::strrchr(mirror, '/');
    std::snprintf(logPath, sizeof logPath, "%.*sVJMIRROR.LOG", slash ? int(slash - mirror + 1) : 0, mirror);
    OFSTRUCT of;
    HFILE log = OpenFile(logPath, &of, OF_WRITE);
    if (log == HFILE_ERROR)
        log = OpenFile(logPath, &of, OF_CREATE | OF_WRITE);
    else
        _llseek(log, 0, FILE_END);
    bool ok = CopyFileKeepTime(path, mirror) != 0;
    if (!ok)
        MessageDialogPrintf("保存", MD_OK | MD_ICON, 0,
                            "２重保存に失敗しました。\n%s\n共通設定-バックアップを確認して下さい。", mirror);
    if (log != HFILE_ERROR) {
        char line[PATH_BUFFER_SIZE * 2 + 64];
        _dosdate_t d;
        _dostime_t t;
        _dos_getdate(&d);
        _dos_gettime(&t);
        int n = std::snprintf(line, sizeof line, "%s%2u/%2u/%2u %02u:%02u:%02u %s -> %s\r\n", ok ? "" : "Error ",
                              unsigned(d.year % 100), unsigned(d.month), unsigned(d.day), unsigned(t.hour),
                              unsigned(t.minute), unsigned(t.second), path, mirror);
        if (n > 0) _lwrite(log, line, UINT(n < int(sizeof line) ? n : int(sizeof line) - 1));
        _lclose(log);
    }
}

static bool IsBackupExtension(const char* name) {
    const char* slash = std::strrchr(name, '/');
    const char* dot = std::strrchr(slash ? slash : name, '.');
    if (!dot) return false;
    if (std::strcmp(dot, ".BAK") == 0) return true;
    return (dot[1] == 'B' || dot[1] == 'b') && (dot[2] == 'K' || dot[2] == 'k');
}

int SaveDocumentCore(Document* doc, const char* name) {
    if (!doc) {
        LOG_ERROR0();
        return SAVE_FAILED;
    }
    if (doc->BufferKind != BUFFER_KIND_DOCUMENT) return SAVE_FAILED;
    if (doc->ReadOnly) {
        MessageDialogPrintf("保存", MD_OK | MD_ESCAPE | MD_ICON, 419, "編集禁止の文書は保存できません");
        return SAVE_FAILED;
    }
    char target[PATH_BUFFER_SIZE];
    if (!name) {
        if (!doc->Pathname || std::strcmp(doc->Pathname, UNTITLED_PATH) == 0) return SAVE_NO_NAME;
        name = doc->Pathname;
    }
    if (!CopyPathBounded(target, name)) return SAVE_FAILED;
    // Through a symbolic link the file it names is written, with the
    // temporary file and the backup in that file's folder; the link stays.
    char file[PATH_BUFFER_SIZE];
    if (plat::FileLinkTarget(target, file, sizeof file) != 0) {
        LOG_ERROR("%s %u", target, unsigned(GetDosError()));
        ShowSaveFailed();
        return SAVE_FAILED;
    }
    // Text lost in the swap file is never written over the file that holds it.
    if (!CheckLostTextBeforeSave(doc, target)) return SAVE_FAILED;
    uint64_t freeBytes = 0, totalBytes = 0;
    if (GetDiskFreeSpace64(target, &freeBytes, &totalBytes) &&
        freeBytes < uint64_t(DocumentByteSize(doc)) + 32768 &&
        MessageDialogPrintf("保存", MD_YES | MD_NO | MD_ESCAPE | MD_ICON, 409,
                            "ディスクがいっぱいのようですが、\n処理を強行しますか？") != IDYES)
        return SAVE_FAILED;
    if (Exists(target) && _access(target, 2) != 0 &&
        MessageDialogPrintf("保存", MD_YES | MD_NO | MD_ESCAPE | MD_ICON, 410,
                            "%s\nこのファイルは書き込み禁止です\n保存してもよろしいですか?", target) != IDYES)
        return SAVE_FAILED;
    if (IsBackupExtension(target) || IsBackupExtension(file)) {
        MessageDialogPrintf("保存", MD_OK | MD_ESCAPE | MD_ICON, 411, "バックアップファイルは保存できません");
        return SAVE_FAILED;
    }
    doc->SkipSaveConversion = 0;
    bool converting = doc->DelLastSp || doc->DelLastZsp || doc->DelLastTab || doc->TabToSpace;
    if (converting && doc->QueryChangeSave) {
        const char* conv = doc->TabToSpace == 1 ? "☆スペース→タブに変換\r\n"
                           : doc->TabToSpace == 2 ? "☆タブ→スペースに変換\r\n"
                                                  : "";
        char removal[96] = "";
        if (doc->DelLastSp || doc->DelLastZsp || doc->DelLastTab) {
            std::strcpy(removal, "☆行末の");
            bool first = true;
            auto add = [&](bool on, const char* kind) {
                if (!on) return;
                if (!first) std::strcat(removal, ",");
                std::strcat(removal, kind);
                first = false;
            };
            add(doc->DelLastSp, "スペース");
            add(doc->DelLastZsp, "全角スペース");
            add(doc->DelLastTab, "タブ");
            std::strcat(removal, "を削除\r\n");
        }
        int answer = MessageDialogPrintf("保存", MD_YES | MD_NO | MD_CANCEL | MD_ICON, 429,
                                         "%s を 変換保存します\n%s%s\n変換保存してもよろしいですか？", target, conv,
                                         removal);
        if (answer == IDCANCEL) return SAVE_FAILED;
        if (answer == IDNO) {
            doc->SkipSaveConversion = 1;
        } else if (!doc->NoLoadNoChange) {
            LoadUpToRow(doc, -1);
            if (!doc->FullyLoaded) {
                ShowSaveFailed();
                return SAVE_FAILED;
            }
        }
    }
    if (doc->StripMemos) {
        LoadUpToRow(doc, -1);
        if (!doc->FullyLoaded) {
            ShowSaveFailed();
            return SAVE_FAILED;
        }
    }
    bool skipped = doc->SkipSaveConversion != 0;
    char temp[PATH_BUFFER_SIZE];
    int32_t written = 0;
    int32_t marks[SAVE_MARK_COUNT];
    for (int32_t& m : marks) m = -1;
    bool lostBefore = doc->TextLost != 0;
    int wrote = WriteThroughTempFile(doc, file, temp, &written, SAVE_KIND_SAVE, marks);
    int replaced = wrote ? ReplacedCharacters() : 0;
    // Said once the file is saved: how many characters took the geta mark.
    auto tellReplaced = [&]() {
        if (replaced > 0)
            MessageDialogPrintf("保存", MD_OK | MD_ICON, 0, "%s\nシフトJISにない文字 %d 個を〓にして保存しました",
                                target, replaced);
    };
    doc->SkipSaveConversion = 0;
    SetDocumentMouseCursor(doc);
    CloseDocumentFileIfNotKept(doc);
    if (!wrote) {
        // Text lost in the swap file on the way: the user hears that the file
        // keeps its own text and the document can go under another name.
        if (!lostBefore && doc->TextLost) CheckLostTextBeforeSave(doc, target);
        ShowSaveFailed();
        return SAVE_FAILED;
    }
    char backup[PATH_BUFFER_SIZE] = "";
    bool backedUp = Exists(file);
    if (!doc->StripMemos) CloseDocumentFile(doc);
    // The new file takes the name; the old one becomes the backup, and the
    // older backups move on only once the new file is in place.
    bool placed = backedUp ? MakeBackup(doc, file, temp, backup, false) != 0 : RenameMadeFile(temp, file) == 0;
    if (!placed) {
        if (!backedUp) {
            LOG_ERROR("%s %s %u", temp, file, unsigned(GetDosError()));
            DeleteMadeFile(temp);
        }
        if (!doc->StripMemos) {
            ReopenTarget(doc, doc->Pathname ? doc->Pathname : target);
            CloseDocumentFileIfNotKept(doc);
        }
        ShowSaveFailed();
        return SAVE_FAILED;
    }
    if (doc->StripMemos) {
        if (backedUp && CommonSettings.Backupn == 0 && !IsTheTarget(backup, file)) DeleteMadeFile(backup);
        tellReplaced();
        return SAVE_DONE;
    }
    SetCursor(LoadCursor(0, IDC_WAIT));
    if (backedUp && CommonSettings.Backupn == 0 && !IsTheTarget(backup, file)) DeleteMadeFile(backup);
    bool ownFile = doc->Pathname && std::strcmp(target, doc->Pathname) == 0;
    // The file just written is the source of the rest from now on (taken
    // at the next read when it cannot be opened here).
    doc->SourceSize = -1;
    doc->SourceChanged = 0;
    if (ReopenTarget(doc, target)) {
        unsigned date = 0, time = 0;
        if (_dos_getftime(HFILE(doc->FileHandle), &date, &time) == 0)
            doc->FileTime = (uint32_t(date) << 16) | (time & 0xFFFF);
        RecordDiskStamp(doc, target);
        RecordSourceIdentity(doc, HFILE(doc->FileHandle));
        WriteMirrorCopy(HFILE(doc->FileHandle), target);
        CloseDocumentFileIfNotKept(doc);
    }
    doc->NewFile = 0;
    doc->ReadPosition = written;
    // The rest now follows in the new file, in the code just written (from
    // the ASCII state when it was converted).
    if (!doc->FullyLoaded && doc->FileKanjiCode && doc->FileKanjiCode != doc->KanjiCode) doc->JisState = 0;
    doc->FileKanjiCode = doc->KanjiCode;
    doc->Modified = 0;
    doc->ChangeCount = 0;
    if (converting && !skipped) doc->SavedConverted = 1;
    doc->ConvertOnSave = 0;
    MarkUndoSaved(doc);
    ResetSwapSpaceCheck();
    if (CommonSettings.ModifyResetSave) {
        ResetModifyMarks(doc);
        InvalidateWindows(doc);
    }
    if (CommonSettings.Backup && CommonSettings.BackupDelSave) DeleteAutoBackup(doc);
    SetDocumentMouseCursor(doc);
    FileHistoryAdd(doc, true);
    FileHistoryEntry* first = FileHistoryAt(0);
    if (first && std::strcmp(first->Path, target) == 0) {
        SetHistoryMarks(first, marks);
        doc->MarkChangeCount = 0;
    }
    DebugPrintf("saved %s ", target);
    tellReplaced();
    if (ownFile) RunRegisteredAutoSaved(doc);
    return SAVE_DONE;
}

int SaveDocument(Document* doc, const char* name) {
    int r = SaveDocumentCore(doc, name);
    if (r == SAVE_NO_NAME) return SaveDocumentAs(doc, nullptr);
    if (r != SAVE_DONE) return 0;
    char summary[64];
    SaveConversionSummary(doc, summary);
    bool converted = doc->SavedConverted && summary[0];
    ShowStatusMessageF("保存しました %s %s%s", doc->Filename ? doc->Filename : "", converted ? "☆" : "",
                       converted ? summary : "");
    return 1;
}

int AutoBackupDocument(Document* doc, bool deleteOnly) {
    if (!doc) {
        LOG_ERROR0();
        return 0;
    }
    if (doc->BufferKind != BUFFER_KIND_DOCUMENT) return 0;
    if ((doc->Filename && std::strchr(doc->Filename, '~')) || !doc->Pathname ||
        std::strcmp(doc->Pathname, UNTITLED_PATH) == 0)
        return 0;
    // Text lost in the swap file: the backup made before the loss may be the
    // only copy of it, and a new one would put "?" lines in its place.
    if (!deleteOnly && doc->TextLost) {
        LOG_ERROR("%s", doc->Pathname);
        return 0;
    }
    char file[PATH_BUFFER_SIZE];
    if (plat::FileLinkTarget(doc->Pathname, file, sizeof file) != 0) CopyPathBounded(file, doc->Pathname);
    CompactBlocks(doc);
    doc->SkipSaveConversion = 1;
    char temp[PATH_BUFFER_SIZE];
    int32_t written = 0;
    int wrote = WriteThroughTempFile(doc, file, temp, &written,
                                     deleteOnly ? SAVE_KIND_NAME_ONLY : SAVE_KIND_AUTO, nullptr);
    doc->SkipSaveConversion = 0;
    if (!deleteOnly) SetDocumentMouseCursor(doc);
    CloseDocumentFileIfNotKept(doc);
    if (!wrote) {
        if (!deleteOnly) MessageBoxPrintf("自動バックアップ", MB_OK, "バックアップできませんでした");
        return 0;
    }
    char backup[PATH_BUFFER_SIZE];
    if (deleteOnly) {
        ExactNames exact;
        if (!MakeBackupPath(file, CommonSettings.BackupDir, true, backup) || IsTheTarget(backup, file)) return 0;
        FileDeleteForce(backup);
        return 1;
    }
    if (MakeBackup(doc, file, temp, backup, true)) {
        ShowStatusMessage("バックアップしました");
        doc->ChangeCount = 0;
        ResetSwapSpaceCheck();
        return 1;
    }
    MessageBoxPrintf("自動バックアップ", MB_OK, "バックアップできませんでした");
    return 0;
}

int DeleteAutoBackup(Document* doc) { return AutoBackupDocument(doc, true); }

int AutoBackupTick(unsigned idleSeconds) {
    for (int i = 0; i < MAX_DOCUMENTS; ++i) {
        Document* doc = &DocumentTable[size_t(i)];
        if (!doc->Window || !doc->Modified) continue;
        unsigned n = unsigned(doc->ChangeCount < 0 ? -doc->ChangeCount : doc->ChangeCount);
        if ((n >= CommonSettings.BackupCount && idleSeconds >= CommonSettings.BackupSec) ||
            (n > 0 && idleSeconds / 60 >= CommonSettings.BackupMin)) {
            doc->ChangeCount = 0;
            AutoBackupDocument(doc, false);
            return 1;
        }
    }
    return 0;
}
