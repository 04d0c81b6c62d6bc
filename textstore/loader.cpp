// Opening documents and reading them into the text pool on demand.  Keeps
// no state of its own beyond the reader's.  Promise: every byte consumed
// from the source is in a stored line (ReadPosition counts exactly the
// stored bytes), so a read broken off anywhere resumes at ReadPosition; the
// unread rest of a file stays in the file until a save copies it.
#include "textstore/loader.h"

#include <cstdio>
#include <cstring>

#include "display/services.h"
#include "editing/services.h"
#include "plat/kernel.h"
#include "macrohost/services.h"
#include "search/services.h"
#include "shell/services.h"
#include "textstore/errorlog.h"
#include "textstore/filepath.h"
#include "textstore/kanjiconv.h"
#include "textstore/linereader.h"
#include "textstore/msgbox.h"
#include "textstore/opendlg.h"
#include "textstore/scratch.h"
#include "textstore/settings.h"
#include "textstore/swapfile.h"
#include "textstore/textpool.h"
#include "textstore/trace.h"
#include "textstore/undo.h"
#include "textstore/wrap.h"

[[maybe_unused]] static const char Version[] = "@(#)loader.cpp version=1";

constexpr int BLOCK_FILL_LIMIT = 8064;

static int RowsOf(Document* doc, const char* text, int length, int32_t firstRow) {
    int rows = CountLineRows(doc, text, length, firstRow);
    return rows < 1 ? 1 : rows;
}

static UINT ShareFlags() { return CommonSettings.ShareMode; }

int CloseDocumentFile(Document* doc) {
    int result = 0;
    if (doc->FileHandle >= 0) result = _lclose(HFILE(doc->FileHandle));
    doc->FileHandle = -1;
    return result;
}

void CloseDocumentFileIfNotKept(Document* doc) {
    if (ShareFlags() == 0 && CommonSettings.FileClose) CloseDocumentFile(doc);
}

int DetectKanjiCode(const char* path, HFILE file, int forced) {
    if (forced >= KANJI_SJIS && forced <= KANJI_JIS) return forced;
    if (path && path[0] && path[1] == ':') {
        char d = path[0];
        if (d >= 'a' && d <= 'z') d = char(d - 'a' + 'A');
        for (const char* e = CommonSettings.EUCDrive; *e; ++e) {
            char c = *e >= 'a' && *e <= 'z' ? char(*e - 'a' + 'A') : *e;
            if (c == d) return KANJI_EUC;
        }
    }
    char* buffer = TakeScratchBuffer();
    if (!buffer) return KANJI_SJIS;
    UINT n = _lread(file, buffer, DETECT_SIZE);
    _llseek(file, 0, FILE_BEGIN);
    int code = KANJI_SJIS;
    if (n != UINT(HFILE_ERROR) && n > 0) code = DetectKanjiCodeInBytes(reinterpret_cast<uint8_t*>(buffer), n);
    ReleaseScratchBuffer(buffer);
    return code;
}

int ConfirmBinaryFile(Document* doc) {
    if (doc->FileHandle < 0) return 0;
    char* buffer = TakeScratchBuffer();
    if (!buffer) return 0;
    HFILE h = HFILE(doc->FileHandle);
    UINT n = _lread(h, buffer, BINARY_CHECK_SIZE);
    _llseek(h, 0, FILE_BEGIN);
    bool binary = n != UINT(HFILE_ERROR) && LooksBinary(reinterpret_cast<uint8_t*>(buffer), n, doc->KanjiCode);
    ReleaseScratchBuffer(buffer);
    if (!binary) return 0;
    int answer = MessageDialogPrintf("開く", MD_YES | MD_NO | MD_ESCAPE | MD_ICON, 407,
                                     "%s\nこのファイルはバイナリファイルのようです\nそれでも開きますか?",
                                     doc->Pathname ? doc->Pathname : "");
    return answer == IDYES ? 0 : 1;
}

int OpenDocumentFile(const char* path, Document* doc, int type) {
    if (!doc) {
        LOG_ERROR0();
        return OPEN_FAILED;
    }
    int requested = doc->KanjiCode;
    if (path) {
        char copy[PATH_BUFFER_SIZE];
        if (!CopyPathBounded(copy, path)) return OPEN_FAILED;
        SetDocumentPath(copy, doc);
    }
    if (type == OPEN_NEW) {
        ResetDocument(doc);
        if (!AutoMacrosDisabled) {
            doc->KanjiCode = 0;
            RunAutoOpen(doc);
            RunAutoOpenSeries(doc, 1);
            if (doc->KanjiCode) requested = doc->KanjiCode;
        }
    } else {
        FreeDocumentBlocks(doc);
        doc->BlockCapacity = DEFAULT_BLOCK_CAPACITY;
        doc->CursorByte = doc->CursorColumn = doc->RememberedColumn = 0;
        doc->LoadedBytes = doc->TopRow = doc->CursorRow = doc->ReadPosition = doc->RowCount = 0;
        doc->XLeft = 0;
        doc->SelectState = doc->FullyLoaded = doc->NewFile = 0;
        doc->ReadHalted = doc->SourceChanged = 0;
        doc->SourceSize = -1;  // taken at the first read
        doc->FileKanjiCode = doc->KanjiCode;
        doc->CommentDirtyFirst = 0;
        doc->CommentDirtyLast = -1;
        doc->MarkChangeCount = 0;
    }
    if (!path) return AllocBlockTable(doc) ? OPENED : OPEN_NO_TABLE;

    const char* name = doc->Pathname ? doc->Pathname : "";
    if (std::strcmp(name, UNTITLED_PATH) == 0) {
        doc->NewFile = 1;
        doc->ReadOnly = 0;
    } else if (doc->FileHandle < 0) {
        OFSTRUCT of;
        bool probeFailed = false;
        if (CommonSettings.FileUsedOtherApp) {
            HFILE probe = OpenFile(name, &of, OF_READ | OF_SHARE_EXCLUSIVE);
            if (probe == HFILE_ERROR)
                probeFailed = true;
            else
                _lclose(probe);
        }
        HFILE h = OpenFile(name, &of, OF_READ | ShareFlags());
        if (h == HFILE_ERROR) {
            if (type == OPEN_REREAD) return OPEN_REREAD_FAILED;
            if (of.nErrCode == DOSERR_FILE_NOT_FOUND) {
                if (CommonSettings.QueryOpenNew &&
                    MessageDialogPrintf("開く", MD_YES | MD_NO | MD_ESCAPE | MD_ICON, 408,
                                        "%s\nこのファイルはディスクにありません\n新しく作るファイルですか?",
                                        name) != IDYES)
                    return OPEN_DECLINED_NEW;
                doc->Modified = 1;
                doc->NewFile = 1;
                doc->ReadOnly = 0;
            } else {
                DebugPrintf("errcode=%d ", int(of.nErrCode));
                MessageBoxDosError("開く", of.nErrCode, "[%s]", name);
                return OPEN_FAILED;
            }
        } else {
            doc->FileHandle = int16_t(h);
            if (probeFailed) {
                doc->ReadOnly = 1;
                if (type != OPEN_REREAD)
                    MessageBoxPrintf("開く", MB_OK | MB_ICONINFORMATION,
                                     "%s\n他のアプリで使用中と思われるため\n編集禁止状態で開きます", name);
            }
        }
    }

    if (doc->FileHandle < 0) {
        doc->FileSize = doc->LoadedBytes = 0;
        doc->FileTime = 0;
        RecordDiskStamp(doc, nullptr);
        RecordSourceIdentity(doc, HFILE_ERROR);
    } else {
        unsigned attributes = 0;
        // Only a file on disk is text: a device, a FIFO or a socket is not
        // read (a FIFO would wait for a writer for ever).
        if (_dos_getfileattr(name, &attributes) != 0 || (attributes & _A_SUBDIR) ||
            !plat::IsDiskFile(HFILE(doc->FileHandle))) {
            CloseDocumentFile(doc);
            if (type != OPEN_REREAD) MessageBoxPrintf("開く", MB_OK, "%s\nファイル名が誤っています", name);
            return OPEN_FAILED;
        }
        HFILE h = HFILE(doc->FileHandle);
        doc->FileSize = FileLength(h);
        RecordSourceIdentity(doc, h);
        doc->LoadedBytes = 0;
        unsigned date = 0, time = 0;
        _dos_getftime(h, &date, &time);
        doc->FileTime = (uint32_t(date) << 16) | (time & 0xFFFF);
        RecordDiskStamp(doc, name);
        if (type != OPEN_REREAD) {
            doc->KanjiCode = uint8_t(DetectKanjiCode(name, h, requested));
            doc->FileKanjiCode = doc->KanjiCode;
            doc->ReturnCode = doc->KanjiCode == KANJI_SJIS ? RETURN_CRLF : RETURN_LF;
        }
    }
    if (type != OPEN_REREAD && doc->FileHandle >= 0 && CommonSettings.QueryOpenBinary &&
        ConfirmBinaryFile(doc)) {
        CloseDocumentFile(doc);
        return OPEN_DECLINED_BINARY;
    }
    if (!AllocBlockTable(doc)) return OPEN_NO_TABLE;
    if (!doc->NewFile && _access(name, 0) == 0 && _access(name, 2) != 0) doc->ReadOnly = 1;
    return OPENED;
}

int LoadDocument(const char* path, Document* doc) {
    if (!doc) {
        LOG_ERROR0();
        return 0;
    }
    if (path) AddOpenDirHistory(path);
    if (OpenDocumentFile(path, doc, OPEN_NEW) == OPENED) {
        CloseDocumentFileIfNotKept(doc);
        if (path) ApplyDocumentFont(doc);
        return 1;
    }
    CloseDocumentFile(doc);
    ClearUndoBuffer(doc);
    FreeZeroed(doc->UndoGroups);
    doc->UndoGroups = nullptr;
    return 0;
}

int RereadDocument(Document* doc) { return OpenDocumentFile(nullptr, doc, OPEN_REREAD) == OPENED ? 1 : 0; }

// Line-end kind of the document's last stored line, -1 when it has none.
static int LastStoredLineEnd(Document* doc) {
    for (int b = doc->BlockCount - 1; b >= 0; --b) {
        BlockEntry* e = &doc->BlockTable[b];
        int lines = EntryLines(*e);
        if (!lines) continue;
        TextBlock* block = TouchBlock(doc, e);
        if (!block) return -1;
        LineRecord* r = FirstLineRecord(block);
        for (int k = 1; k < lines; ++k) r = NextLineRecord(r);
        return LineEndKind(r);
    }
    return -1;
}

// Sets the last stored line's line-end kind (a last clipboard line).
static void SetLastLineEnd(Document* doc, int kind) {
    for (int b = doc->BlockCount - 1; b >= 0; --b) {
        BlockEntry* e = &doc->BlockTable[b];
        int lines = EntryLines(*e);
        if (!lines) continue;
        TextBlock* block = TouchBlock(doc, e);
        if (!block) return;
        LineRecord* r = FirstLineRecord(block);
        for (int k = 1; k < lines; ++k) r = NextLineRecord(r);
        SetLineEndKind(r, unsigned(kind));
        return;
    }
}

void RecordSourceIdentity(Document* doc, HFILE file) {
    plat::FileIdentity id{};
    if (file == HFILE_ERROR || !plat::HandleIdentity(file, &id)) id = plat::FileIdentity{};
    doc->SourceDevice = id.device;
    doc->SourceInode = id.inode;
    doc->SourceSize = id.size;
    doc->SourceTimeNs = id.modifiedNs;
}

bool SourceUnchanged(Document* doc, HFILE file) {
    plat::FileIdentity id{};
    if (!plat::HandleIdentity(file, &id)) return false;
    if (doc->SourceSize < 0) {
        // Read again from the start: the file as it is now is the source.
        RecordSourceIdentity(doc, file);
        return true;
    }
    return id.device == doc->SourceDevice && id.inode == doc->SourceInode && id.size == doc->SourceSize &&
           id.modifiedNs == doc->SourceTimeNs;
}

bool RetryUnreadableRest(Document* doc, bool changed) {
    const char* name = doc->Pathname ? doc->Pathname : "";
    if (changed) LOG_ERROR("%s changed", name);
    SwapMessageShowing = 1;
    int answer = MessageDialogPrintf("ファイルの読み込み", MD_YES | MD_NO | MD_ICON, 420,
                                     "%s\nこのファイルを読み込めません\nリトライしますか？", name);
    if (answer == IDYES) {
        SwapMessageShowing = 0;
        CloseDocumentFile(doc);
        return true;
    }
    doc->FullyLoaded = 1;
    if (changed) doc->SourceChanged = 1;
    MessageDialogPrintf("ファイルの読み込み", MD_OK | MD_ESCAPE | MD_ICON, 421, "ファイルの読み込めない部分を捨てました");
    SwapMessageShowing = 0;
    return false;
}

// Opens a partly loaded file again and seeks to the read position,
// asking the user to retry; false when reading is given up.  A file that
// is no longer the one opened (another program wrote it) is not read on:
// its bytes from the read position are not the rest of the text read.
static bool ReopenSource(Document* doc) {
    const char* name = doc->Pathname ? doc->Pathname : "";
    for (;;) {
        int tries = 0;
        while (doc->FileHandle < 0 && tries < 4) {
            OFSTRUCT of;
            HFILE h = OpenFile(name, &of, OF_READ | ShareFlags());
            if (h != HFILE_ERROR) doc->FileHandle = int16_t(h);
            ++tries;
        }
        if (doc->FileHandle < 0) {
            bool gone = _access(name, 0) != 0;
            SwapMessageShowing = 1;
            int answer = gone ? MessageDialogPrintf(nullptr, MD_YES | MD_NO | MD_ICON, 427,
                                                    "%s\nファイルが無くなっているため続きを読み込めません\nリトライしますか?\n[いいえ]を選ぶと途中で打ち切ります",
                                                    name)
                              : MessageDialogPrintf(nullptr, MD_YES | MD_NO | MD_ICON, 428,
                                                    "%s\nファイルの続きを読み込めません\n他のアプリが使用中かもしれません\nリトライしますか?\n[いいえ]を選ぶと途中で打ち切ります",
                                                    name);
            SwapMessageShowing = 0;
            if (answer == IDYES) continue;
            doc->FullyLoaded = 1;
            LOG_ERROR("%s %u", name, unsigned(GetDosError()));
            return false;
        }
        HFILE h = HFILE(doc->FileHandle);
        bool changed = !SourceUnchanged(doc, h);
        if (!changed && _llseek(h, doc->ReadPosition, FILE_BEGIN) == doc->ReadPosition) return true;
        if (!RetryUnreadableRest(doc, changed)) return false;
    }
}

// Whether the reader's end of the file is the end of the text: the file
// ended at the size it had when opened and is still that file.
static bool SourceReadWhole(Document* doc) {
    return SourceUnchanged(doc, HFILE(doc->FileHandle)) && int64_t(doc->ReadPosition) == doc->SourceSize;
}

// The swap drive low counts too: its warning is cleared again under an
// open box, and reading on would bring it back every few blocks.
static bool SwapInTrouble(const Document* doc) {
    return (SwapErrorPending || SwapSpaceWarning || SwapSpaceLow()) && doc->RowCount > 0;
}

static int LoadLines(Document* doc, int32_t target) {
    if (doc->FullyLoaded) return 1;
    if (SwapInTrouble(doc) || doc->ReadHalted) return 0;
    const int warnings = SwapWarningsShown();
    const uint32_t want = uint32_t(target);
    int source = READ_SOURCE_RESET;  // none
    bool fromFile = false;
    bool fromClipboard = false;
    HGLOBAL clip = 0;
    if (doc->BufferKind == BUFFER_KIND_DOCUMENT && !doc->NewFile) {
        if (!ReopenSource(doc)) return 0;
        source = doc->FileHandle;
        fromFile = true;
    } else if (doc->BufferKind == BUFFER_KIND_CUT && CutBufferFromClipboard && want > 100) {
        if (OpenClipboard(FrameWindow)) {
            clip = HGLOBAL(GetClipboardData(CF_TEXT));
            const char* text = clip ? static_cast<const char*>(GlobalLock(clip)) : nullptr;
            if (text) {
                SetReaderText(text, uint32_t(GlobalSize(clip)), true);
                source = READ_SOURCE_TEXT;
                fromClipboard = true;
            } else {
                CloseClipboard();
                clip = 0;
            }
        }
    }
    ResetLineReader();

    int result = 1;
    bool progress = false;
    unsigned shownPct = 0;
    int blocksStarted = 0;
    TextBlock* block = nullptr;
    BlockEntry* entry = nullptr;
    int storedThisCall = 0;
    int crLines = 0;
    int32_t rowsBefore = doc->RowCount;
    uint8_t jis = doc->JisState;
    uint8_t jisStored = jis;
    const uint32_t readLimit = uint32_t(CommonSettings.OpenReadSize) * 1024;
    char* out;
    GetLoaderLineBuffers(&out, nullptr);
    static const char EmptyLine[1] = {0};
    const int code = doc->FileKanjiCode ? doc->FileKanjiCode : doc->KanjiCode;

    for (;;) {
        int consumed = 0;
        int n = source != READ_SOURCE_RESET
                    ? ReadConvertedPiece(source, code, &jis, CommonSettings.Jis1Kana, &consumed)
                    : 0;
        const char* text = out;
        bool final = false;
        if (n == 0 && LineReaderFailed()) {
            // Not the end of the file: the rest stays unread (and a save
            // copies it), the next read tries again.
            LOG_ERROR("%s %u", doc->Pathname ? doc->Pathname : "", unsigned(GetDosError()));
            result = 0;
            break;
        }
        if (n == 0 && fromFile && !SourceReadWhole(doc)) {
            // The file ended early or changed under the reader: another
            // program wrote it.  What was read stays; the rest is read again
            // or given up, never taken for the end of the text.
            if (!RetryUnreadableRest(doc, true) || !ReopenSource(doc)) {
                result = 0;
                break;
            }
            source = doc->FileHandle;
            ResetLineReader();
            jis = jisStored;
            continue;
        }
        if (n == 0) {
            doc->FullyLoaded = 1;
            int last = LastStoredLineEnd(doc);
            if (last == LINE_END_NONE && fromFile) break;
            if (fromClipboard && last == LINE_END_NONE) SetLastLineEnd(doc, LINE_END_PIECE);
            final = true;
            text = EmptyLine;
        }
        if (!block || block->Used + n + int(LINE_HEADER_SIZE) > BLOCK_FILL_LIMIT) {
            // A piece not stored now is read again by the next call, which
            // seeks to ReadPosition with a fresh reader.
            bool stop = false;
            // A warning of the swap disk shown while this call read (and
            // cleared again under an open box) ends the read all the same.
            if (SwapInTrouble(doc) || SwapWarningsShown() != warnings) stop = true;
            if (!stop && doc->FileSize > 0 &&
                (want > uint32_t(doc->RowCount) + 200 || uint32_t(doc->ReadPosition) + 8192 < readLimit)) {
                uint32_t pos = uint32_t(doc->ReadPosition);
                unsigned pct = pos >= 21474836 ? unsigned(pos * 10ull / (uint32_t(doc->FileSize) / 10 + 1))
                                               : unsigned(pos * 100ull / uint32_t(doc->FileSize));
                // Shown again only when the figure moves: a block is a
                // small part of a large file.
                if (pct > 100) pct = 100;
                if (!progress || pct != shownPct) ShowStatusMessageF("読み込み中(%u%%)", pct);
                shownPct = pct;
                progress = true;
            }
            if (!stop && !fromClipboard && doc->Language != 1 && doc->Language != 9 && blocksStarted > 0 &&
                uint32_t(doc->ReadPosition) >= readLimit && uint32_t(doc->RowCount) >= want)
                stop = true;
            // The open's own read (the remembered place) follows the first
            // page: keys typed meanwhile are the user's first commands and
            // stay queued; only an Esc waiting first breaks the read off.
            if (!stop && blocksStarted > 0 && want > 1000 &&
                (doc->Opening ? IsEscapeFirstKey() : IsEscapePressed())) {
                stop = true;
                result = 0;
            }
            // The pool full, the oldest blocks go to the swap file several
            // at a time: one large transfer costs far less than many small.
            if (!stop) EvictRunFor(doc);
            if (!stop && !InsertBlockEntry(doc, doc->BlockCount)) {
                // No room for the next block: reading stops here for good,
                // and the rest stays in the file for a save to copy.
                stop = true;
                result = 0;
                doc->ReadHalted = 1;
            }
            if (stop) {
                if (final) doc->FullyLoaded = 0;  // the final line is still to be stored
                break;
            }
            entry = &doc->BlockTable[doc->BlockCount - 1];
            block = TouchBlock(doc, entry);
            if (!block) {
                doc->ReadHalted = 1;
                result = 0;
                break;
            }
            ++blocksStarted;
        }
        doc->LoadedBytes += consumed;
        doc->ReadPosition += consumed;
        int len = n;
        int kind = final ? LINE_END_NONE : TakeLineEnd(reinterpret_cast<const uint8_t*>(text), &len);
        if (kind == LINE_END_CR) {
            ++crLines;
            if (doc->KanjiCode == KANJI_SJIS && crLines >= 5 && rowsBefore + storedThisCall < 10)
                doc->ReturnCode = RETURN_CR;
        }
        int rows = RowsOf(doc, text, len, doc->RowCount);
        LineRecord* r = BlockRecordAt(block, block->Used);
        r->Flags = uint16_t(kind);
        r->Length = uint16_t(len);
        r->Rows = uint16_t(rows);
        std::memcpy(LineText(r), text, size_t(len));
        block->Used = uint16_t(block->Used + len + LINE_HEADER_SIZE);
        SetEntryLines(*entry, EntryLines(*entry) + 1u);
        SetEntryRows(*entry, EntryRows(*entry) + unsigned(rows));
        doc->RowCount += rows;
        ++storedThisCall;
        jisStored = jis;
        if (final) break;
    }
    ReleaseSpareBlocks();
    if (fromClipboard) {
        GlobalUnlock(clip);
        CloseClipboard();
    }
    if (progress && !doc->Opening) ClearStatusMessage();
    doc->JisState = jisStored;
    return result;
}

int LoadUpToRow(Document* doc, int32_t row) {
    if (!doc) {
        LOG_ERROR0();
        return 0;
    }
    if (doc->FullyLoaded) return 1;
    bool longRead = row == 1 ? uint32_t(CommonSettings.OpenReadSize) * 1024 >= uint32_t(doc->ReadPosition) + 32768
                             : uint32_t(row) >= uint32_t(doc->RowCount) + 300;
    int result;
    if (longRead) {
        ShowMousePointer(1);
        HCURSOR old = SetCursor(LoadCursor(0, IDC_WAIT));
        int wasOpen = doc->Opening ? 0 : SetDocumentImeOpen(doc, 0);
        result = LoadLines(doc, row);
        if (wasOpen) SetDocumentImeOpen(doc, 1);
        SetCursor(old);
        SetDocumentMouseCursor(doc);
    } else {
        result = LoadLines(doc, row);
    }
    CloseDocumentFileIfNotKept(doc);
    return result;
}
