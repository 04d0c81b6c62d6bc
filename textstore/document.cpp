// The document table: 23 records in static data (20 user documents and the
// three editing buffers), the reset of a record with its built-in defaults,
// the per-slot string buffers that every reset keeps, and slot queries.
// A user slot is free while its Window is 0.
#include "textstore/document.h"

#include <cstring>

#include "common/wstr.h"
#include "plat/kernel.h"
#include "editing/services.h"
#include "shell/services.h"
#include "textstore/errorlog.h"
#include "textstore/filepath.h"
#include "textstore/modes.h"
#include "textstore/msgbox.h"
#include "textstore/opendlg.h"
#include "textstore/scratch.h"
#include "textstore/settings.h"

// Keeps the fixed table of document records and the memory their string pointers lead into.
// AllocDocumentBuffers gives every slot its part of shared blocks and must succeed before
// SetDocumentPath copies into them; FreeDocumentBuffers takes them away again. ResetDocument
// clears a record but carries the string pointers and window state over, then fills in settings
// from the file's mode or the built-in defaults. The counting and finding functions read the table
// and treat a nonzero Window as a slot in use.
[[maybe_unused]] static const char Version[] = "@(#)document.cpp version=1";

std::array<Document, DOCUMENT_SLOTS> DocumentTable{};

const char UNTITLED_PATH[] = "(無題)";

uint8_t* FileHistoryBlock = nullptr;

static constexpr uint32_t PATH_BLOCK_SIZE = 11776;  // 23 x (256 path + 256 title)
static constexpr uint32_t SETTING_BLOCK_SIZE = 39200;
static constexpr uint32_t SETTING_SLOT_SIZE =
    HELP_FILE_COUNT * PATH_BUFFER_SIZE + 2 * CAPTION_COUNT * CAPTION_SIZE;  // 1,700
static_assert(DOCUMENT_SLOTS * 2 * PATH_BUFFER_SIZE == PATH_BLOCK_SIZE);
// 23 slots of 1,700 bytes take 39,100 of the 39,200.
static_assert(DOCUMENT_SLOTS * SETTING_SLOT_SIZE <= SETTING_BLOCK_SIZE);

static char* PathBlock = nullptr;
static char* SettingBlock = nullptr;

// The range test comes first because a record outside the table, such as a local copy, has no slot
// number.
int DocumentSlot(const Document* doc)
{
    if (!doc) return -1;
    const Document* first = DocumentTable.data();
    if (doc < first || doc >= first + DOCUMENT_SLOTS) return -1;
    return int(doc - first);
}

// Stops at the first failed allocation with 0; blocks obtained before it stay in the file's
// pointers.
int AllocDocumentBuffers()
{
    PathBlock = static_cast<char*>(GlobalAllocLock(GHND, PATH_BLOCK_SIZE));
    if (!PathBlock) {
        LOG_ERROR0();
        return 0;
    }
    FileHistoryBlock = static_cast<uint8_t*>(GlobalAllocLock(GHND, FILE_HISTORY_BLOCK_SIZE));
    if (!FileHistoryBlock) {
        LOG_ERROR0();
        return 0;
    }
    SettingBlock = static_cast<char*>(GlobalAllocLock(GHND, SETTING_BLOCK_SIZE));
    if (!SettingBlock) {
        LOG_ERROR0();
        return 0;
    }
    for (int slot = 0; slot < DOCUMENT_SLOTS; slot++) {
        Document& d = DocumentTable[slot];
        // Path and title buffers alternate: slot 2 has its path at offset 1,024 and its title at
        // 1,280.
        d.Pathname = PathBlock + slot * 2 * PATH_BUFFER_SIZE;
        d.Filename = d.Pathname + PATH_BUFFER_SIZE;
        char* s = SettingBlock + slot * SETTING_SLOT_SIZE;
        // Each step hands out the current position and then moves past it. For slot 1 the help
        // names start at 1,700, the captions at 2,980 and the articles at 3,190, ending at 3,400
        // where slot 2 begins.
        for (auto& help : d.HelpFileName) help = s, s += PATH_BUFFER_SIZE;
        for (auto& caption : d.Caption) caption = s, s += CAPTION_SIZE;
        for (auto& article : d.Article) article = s, s += CAPTION_SIZE;
        d.Fontname = static_cast<char*>(AllocZeroed(FONT_NAME_SIZE));
        if (!d.Fontname) {
            LOG_ERROR0();
            return 0;
        }
    }
    return 1;
}

void FreeDocumentBuffers()
{
    for (auto& d : DocumentTable) {
        // Only the font name is an allocation of its own; the other strings point into the shared
        // blocks, so their pointers are just cleared.
        FreeZeroed(d.Fontname);
        d.Fontname = nullptr;
        d.Pathname = d.Filename = nullptr;
        for (auto& p : d.HelpFileName) p = nullptr;
        for (auto& p : d.Caption) p = nullptr;
        for (auto& p : d.Article) p = nullptr;
    }
    GlobalUnlockFree(PathBlock);
    GlobalUnlockFree(FileHistoryBlock);
    GlobalUnlockFree(SettingBlock);
    PathBlock = SettingBlock = nullptr;
    FileHistoryBlock = nullptr;
}

// Expects a record already zeroed: switches not named here stay off.
static void SetBuiltInDefaults(Document* d)
{
    d->PrintTab = d->PrintReturn = d->PrintFold = d->PrintEOF = d->PrintUnderEOF = d->PrintModify = 1;
    d->PrintNumber = 6;
    d->PrintVScroll = 1;
    d->PrintHScroll = 0;
    d->Width = 80;
    d->TabStop = 8;
    d->PrintCaption = 1;
    d->PrintWidthRule = 1;
    d->PageLine = 60;
    d->QueryChangeSave = 1;
    d->cntTopKinsoku = 1;
    d->cntBottomKinsoku = 1;
    d->VertKeta = 8;
    d->StyleNo = -1;
    d->PrintStatusLine = 1;
    d->FormatWidth = 70;
    d->StopIndent[0] = 0;
    if (d->Fontname) lstrcpyn(d->Fontname, "FixedSys", FONT_NAME_SIZE);
    d->Fontsize = uint8_t(SystemFontHeight);
    d->CharHeight = uint8_t(SystemFontHeight);
    d->RowPitch = uint8_t(SystemFontHeight);
    d->CharWidth = uint8_t(SystemFontWidth);
}

// Frees nothing. The block table and undo array must be released beforehand, because clearing the
// record drops their pointers; a block table still present is logged, but the reset goes on.
void ResetDocument(Document* doc)
{
    if (!doc) {
        LOG_ERROR0();
        return;
    }
    int slot = DocumentSlot(doc);
    if (doc->BlockTable) LOG_ERROR("%d", slot);
    // The copy must be taken before the clearing, as it is the only source of the pointers and
    // window state put back below.
    Document old = *doc;
    std::memset(static_cast<void*>(doc), 0, sizeof *doc);
    for (int i = 0; i < HELP_FILE_COUNT; i++) doc->HelpFileName[i] = old.HelpFileName[i];
    for (int i = 0; i < CAPTION_COUNT; i++) {
        doc->Caption[i] = old.Caption[i];
        doc->Article[i] = old.Article[i];
    }
    // Must be back in place before SetBuiltInDefaults, which writes the default name into this
    // buffer.
    doc->Fontname = old.Fontname;
    doc->Pathname = old.Pathname;
    doc->Filename = old.Filename;
    doc->EditStamp = old.EditStamp + 1;

    int mode = -1;
    // Clearing the record wiped only the pointer, not the path text, so a path set before the
    // reset still chooses the mode. No path, or no matching mode, leads to the built-in defaults.
    if (old.Pathname && old.Pathname[0]) mode = FindModeForFile(old.Pathname);
    if (mode >= 0) CopyModeToDocument(doc, mode);
    else SetBuiltInDefaults(doc);

    doc->LastChangedLine = -1;
    doc->RowThumbPos = doc->ColumnThumbPos = -1;
    doc->CommentDirtyFirst = 0;
    // A last line before the first makes the range empty.
    doc->CommentDirtyLast = -1;
    doc->SkipSaveConversion = 0;
    UpdateTextTopOffset(doc);
    doc->FileHandle = -1;
    doc->BlockCapacity = DEFAULT_BLOCK_CAPACITY;
    // Keeping Window means a slot in use does not become free through a reset.
    doc->Window = old.Window;
    doc->ScreenHeight = old.ScreenHeight;
    doc->ScreenRowsPartial = old.ScreenRowsPartial;
    doc->ScreenWidth = old.ScreenWidth;
    doc->Iconic = old.Iconic;
    doc->ActivationCount = old.ActivationCount;
    doc->RulerCursorColumn = -1;
    doc->SavedConverted = 0;
    doc->FixedPitch = 1;
    doc->MarkChangeCount = 0;
    doc->IsSecondView = 0;
    // Derived from the mode's switches, so it has to follow the mode copy. With the built-in
    // defaults all four are 0, and so is this.
    doc->ConvertOnSave = (doc->TabToSpace || doc->DelLastSp || doc->DelLastZsp || doc->DelLastTab) ? 1 : 0;
    for (auto& j : doc->JumpHistory) j = -1;

    // The editing buffers are read-only and have no undo. Any other record, even one outside the
    // table with slot -1, gets an undo array.
    if (slot == CUT_BUFFER_SLOT || slot == BOX_CUT_BUFFER_SLOT || slot == LINE_DELETE_BUFFER_SLOT) {
        doc->BufferKind = slot == LINE_DELETE_BUFFER_SLOT ? BUFFER_KIND_LINE_DELETE : BUFFER_KIND_CUT;
        doc->ReadOnly = 1;
        doc->UndoGroups = nullptr;
        doc->UndoCapacity = 0;
    } else {
        int choice = OpenDialogModeChoice();
        // Choice 1 forces read-only, 0 leaves it to the start switch, and any other value makes
        // the document writable.
        doc->ReadOnly = (choice == 1 || (choice == 0 && ReadOnlyStartSwitch)) ? 1 : 0;
        doc->UndoCapacity = DEFAULT_UNDO_CAPACITY;
        doc->UndoGroups = static_cast<UndoGroup*>(
            AllocZeroed(uint16_t(DEFAULT_UNDO_CAPACITY * sizeof(UndoGroup))));
        if (!doc->UndoGroups) LOG_ERROR0();
    }
    doc->UndoCount = doc->UndoPosition = 0;
    doc->StripMemos = doc->UndoBlock = doc->Dangake = 0;
    doc->ReturnCode = doc->JisState = doc->SaveLineEnd = 0;
    doc->TextLost = doc->ReadHalted = doc->FileKanjiCode = 0;
}
static_assert(DEFAULT_UNDO_CAPACITY * sizeof(UndoGroup) <= 0xFFFF);

int SetDocumentPath(char* path, Document* doc)
{
    if (!doc) {
        LOG_ERROR0();
        return 0;
    }
    // The longest path accepted is 255 bytes, which leaves room for the NUL in the 256-byte
    // buffer.
    if (!path || std::strlen(path) >= size_t(PATH_BUFFER_SIZE)) {
        MessageBoxPrintf(nullptr, MB_OK | MB_ICONEXCLAMATION, "パス名が長すぎます\n%.200s...",
                         path ? path : "");
        return 0;
    }
    // Names keep their spelling: on this file system case makes another
    // file, and a save must write the file that was opened.
    std::strcpy(doc->Pathname, path);
    PathNameExt(path, doc->Filename);
    return 1;
}

int CountFreeDocumentSlots(int* lowestFree)
{
    int count = 0;
    // Counting down makes the last store the lowest slot: with 3 and 7 free it stores 7, then 3,
    // and returns 2. With none free, lowestFree is left untouched. The editing buffers are not
    // counted.
    for (int slot = MAX_DOCUMENTS - 1; slot >= 0; slot--)
        if (DocumentTable[slot].Window == 0) {
            count++;
            if (lowestFree) *lowestFree = slot;
        }
    return count;
}

static bool IsShown(const Document& d) { return d.Window != 0 && d.Window != BUFFER_WINDOW_HIDDEN; }

int CountDocumentWindows()
{
    int n = 0;
    // Covers all 23 slots, so an editing buffer counts too once it has a real window.
    for (auto& d : DocumentTable) n += IsShown(d);
    return n;
}

int CountDocumentPanes()
{
    int n = 0;
    for (auto& d : DocumentTable)
        if (IsShown(d)) n += d.SecondWindow ? 2 : 1;
    return n;
}

int FindDocumentByName(const char* path)
{
    for (int slot = 0; slot < MAX_DOCUMENTS; slot++) {
        const Document& d = DocumentTable[slot];
        // Compares bytes exactly, so a path differing only in case is another document.
        if (d.Window != 0 && d.Pathname && std::strcmp(d.Pathname, path) == 0) return slot;
    }
    return -1;
}

int FindDocumentByFile(const char* path)
{
    for (int slot = 0; slot < MAX_DOCUMENTS; slot++) {
        const Document& d = DocumentTable[slot];
        if (d.Window != 0 && d.BufferKind == BUFFER_KIND_DOCUMENT && d.Pathname && plat::SameFile(d.Pathname, path))
            return slot;
    }
    return -1;
}

void RecordDiskStamp(Document* doc, const char* path)
{
    // Zeroed first, so a null path leaves no stamp from an earlier file.
    doc->DiskTimeNs = doc->DiskSize = 0;
    if (path) plat::FileStamp(path, &doc->DiskTimeNs, &doc->DiskSize);
}

int32_t DocumentByteSize(const Document* doc)
{
    if (doc->FullyLoaded) return doc->LoadedBytes;
    // Text in memory plus the unread rest of the file: 5,000 loaded, file size 20,000 and read
    // position 4,800 give 20,200.
    return doc->LoadedBytes + doc->FileSize - doc->ReadPosition;
}

int CheckLostTextBeforeSave(const Document* doc, const char* path)
{
    if (!doc || !(doc->TextLost || doc->SourceChanged) || !path || !doc->Pathname) return 1;
    // Its own file under any name: the same spelling, a link or another
    // spelling of it, or the file the unread rest was read from.  A name
    // with no file behind it is another file.
    plat::FileIdentity id{};
    // The cheap name comparison, which ignores case, runs first. The identity test counts only
    // when a source device or inode was recorded, as two zeros mean none.
    bool own = lstrcmpi(path, doc->Pathname) == 0 || plat::SameFile(path, doc->Pathname) ||
               ((doc->SourceDevice || doc->SourceInode) && plat::NameIdentity(path, &id) &&
                id.device == doc->SourceDevice && id.inode == doc->SourceInode);
    if (!own) return 1;
    MessageBoxPrintf(nullptr, MB_OK | MB_ICONEXCLAMATION, "%s\n元のファイルに上書き保存できません\n別の名前で保存してください\n%s",
                     doc->TextLost ? "一時ファイルエラーのため文書の一部が失われています" : "ファイルの読み込めない部分を捨てました",
                     doc->Pathname);
    return 0;
}
