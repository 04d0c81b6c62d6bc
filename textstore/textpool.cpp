// The text pool: a fixed number of 8 KB slots shared by every document.
// Slots get memory when first needed and keep it, locked, until their
// block is freed.  When all slots hold blocks, the least recently touched
// block (smallest Stamp) goes to the swap file and its slot is reused.
//
// Invariants (checked by CheckDocument): the Rows of a document's entries
// sum to its RowCount; an entry's Lines is the number of records in its
// block; Used is the sum of 6 + Length over the records; a resident entry's
// slot holds a block owned by that document, and no two entries name the
// same slot.
#include "textstore/textpool.h"

#include <cstring>

#include "shell/services.h"
#include "textstore/errorlog.h"
#include "textstore/msgbox.h"
#include "textstore/scratch.h"
#include "textstore/swapfile.h"
#include "textstore/trace.h"
#include "textstore/wrap.h"

[[maybe_unused]] static const char Version[] = "@(#)textpool.cpp version=1";

static TextPool Pool{nullptr, 0, 0};

// Memory of slots that EvictRunFor emptied, handed to the next slots that
// need memory: while a file loads past the pool, slots are emptied and
// filled again at once, and a fresh block for each costs more than its text.
// Given back when the load ends (ReleaseSpareBlocks).
static TextBlock* SpareBlocks[SWAP_RUN_BLOCKS];
static int SpareCount;

void ReleaseSpareBlocks()
{
    while (SpareCount > 0) GlobalUnlockFree(SpareBlocks[--SpareCount]);
}

const TextPool& GetTextPool() { return Pool; }

static Document* OwnerOf(const TextBlock* block)
{
    if (block->Owner >= DOCUMENT_SLOTS) return nullptr;
    return &DocumentTable[block->Owner];
}

static TextBlock* SlotBlock(int slot)
{
    if (slot < 0 || slot >= Pool.SlotCount) return nullptr;
    return Pool.Slots[slot];
}

// For each slot, the index of the block entry it was last given to: tried
// first when the entry that names a slot is looked for, since the table
// does not change while a long walk reads blocks in and pushes them out.
static int32_t SlotEntryHint[MAX_POOL_SLOTS];

static void NoteSlotEntry(int slot, const Document* doc, const BlockEntry* entry)
{
    if (slot >= 0 && slot < MAX_POOL_SLOTS) SlotEntryHint[slot] = int32_t(entry - doc->BlockTable);
}

// The resident entry of doc that names slot, or null: at the slot's hint,
// else searched from the end (while a file loads, the blocks in memory are
// the last ones of the table).
static BlockEntry* EntryOfSlot(const Document* doc, int slot)
{
    if (!doc || !doc->BlockTable) return nullptr;
    int32_t hint = slot >= 0 && slot < MAX_POOL_SLOTS ? SlotEntryHint[slot] : -1;
    if (hint >= 0 && hint < doc->BlockCount) {
        BlockEntry& e = doc->BlockTable[hint];
        if (!EntrySwapped(e) && EntryNumber(e) == uint32_t(slot)) return &e;
    }
    for (int i = doc->BlockCount - 1; i >= 0; i--) {
        BlockEntry& e = doc->BlockTable[i];
        if (!EntrySwapped(e) && EntryNumber(e) == uint32_t(slot)) return &e;
    }
    return nullptr;
}

int InitTextPool(int textBufferKB)
{
    ReleaseSpareBlocks();
    if (Pool.Slots) {
        for (int i = 0; i < Pool.SlotCount; i++) FreeBlockSlot(i);
        FreeZeroed(Pool.Slots);
        Pool.Slots = nullptr;
    }
    int count = textBufferKB / 8;
    if (count > MAX_POOL_SLOTS) count = MAX_POOL_SLOTS;
    if (count < MIN_POOL_SLOTS) count = MIN_POOL_SLOTS;
    Pool.Slots = static_cast<TextBlock**>(AllocZeroed(uint16_t(count * sizeof(TextBlock*))));
    if (!Pool.Slots) {
        Pool.SlotCount = 0;
        return 0;
    }
    Pool.SlotCount = count;
    Pool.AccessClock = 0;
    DebugPrintf("%d buffer ", count);
    return 1;
}
static_assert(MAX_POOL_SLOTS * sizeof(TextBlock*) <= 0xFFFF);

int FreeTextStore()
{
    ReleaseSpareBlocks();
    if (Pool.Slots) {
        for (int i = 0; i < Pool.SlotCount; i++) FreeBlockSlot(i);
        FreeZeroed(Pool.Slots);
    }
    Pool = TextPool{nullptr, 0, 0};
    FreeDocumentBuffers();
    return 1;
}

int AllocBlockSlot(int slot)
{
    if (slot < 0 || slot >= Pool.SlotCount) {
        LOG_ERROR("%d", slot);
        return 0;
    }
    if (Pool.Slots[slot]) return 1;
    auto* block = SpareCount > 0 ? SpareBlocks[--SpareCount]
                                 : static_cast<TextBlock*>(GlobalAllocLock(GHND, SWAP_BLOCK_SIZE));
    if (!block) {
        MessageBoxPrintf(nullptr, MB_OK, "メモリが足りません");
        return 0;
    }
    std::memset(static_cast<void*>(block), 0, sizeof *block);
    Pool.Slots[slot] = block;
    return 1;
}

void FreeBlockSlot(int slot)
{
    if (slot < 0 || slot >= Pool.SlotCount || !Pool.Slots[slot]) return;
    GlobalUnlockFree(Pool.Slots[slot]);
    Pool.Slots[slot] = nullptr;
}

int AllocBlockTable(Document* doc)
{
    if (!doc) {
        LOG_ERROR0();
        return 0;
    }
    uint32_t bytes = uint32_t(doc->BlockCapacity) * sizeof(BlockEntry);
    if (bytes >= 64512) {
        MessageBoxPrintf("開く", MB_OK, "ファイルが大きすぎます\n%s", doc->Pathname ? doc->Pathname : "");
        return 0;
    }
    auto* table = static_cast<BlockEntry*>(GlobalAllocLock(GHND, bytes ? bytes : sizeof(BlockEntry)));
    if (!table) {
        LOG_ERROR0();
        MessageBoxPrintf(nullptr, MB_OK, "メモリが足りません");
        return 0;
    }
    std::memset(static_cast<void*>(table), 0, bytes);
    ForgetBlockLookups();
    doc->BlockTable = table;
    doc->BlockCount = 0;
    return 1;
}

int GrowBlockTable(Document* doc, int32_t n)
{
    if (!doc || !doc->BlockTable || n < 0) {
        LOG_ERROR0();
        return 0;
    }
    uint32_t oldBytes = uint32_t(doc->BlockCapacity) * sizeof(BlockEntry);
    uint64_t wanted = uint64_t(uint32_t(doc->BlockCapacity) + uint32_t(n)) * sizeof(BlockEntry);
    if (wanted > 0x7FFFFFFF) {
        LOG_ERROR("%lld", static_cast<long long>(wanted));
        MessageBoxPrintf(nullptr, MB_OK, "メモリが足りません");
        return 0;
    }
    uint32_t newBytes = uint32_t(wanted);
    HGLOBAL mem = HGLOBAL(GlobalHandle(doc->BlockTable) & 0xFFFF);
    GlobalUnlock(mem);
    HGLOBAL grown = GlobalReAlloc(mem, newBytes, GMEM_MOVEABLE);
    void* p = grown ? GlobalLock(grown) : nullptr;
    if (!p) {
        // The old block is still there: lock it again, the table is unchanged.
        doc->BlockTable = static_cast<BlockEntry*>(GlobalLock(mem));
        LOG_ERROR("%u", unsigned(newBytes));
        MessageBoxPrintf(nullptr, MB_OK, "メモリが足りません");
        return 0;
    }
    std::memset(static_cast<uint8_t*>(p) + oldBytes, 0, newBytes - oldBytes);
    if (p != doc->BlockTable) ForgetBlockLookups();
    doc->BlockTable = static_cast<BlockEntry*>(p);
    doc->BlockCapacity += n;
    return 1;
}

void FreeBlock(BlockEntry* entry)
{
    if (!entry) return;
    if (EntrySwapped(*entry)) {
        if (EntryNumber(*entry) != BLOCK_NUMBER_NONE) FreeSwapBlock(EntryNumber(*entry));
    } else {
        FreeBlockSlot(EntryNumber(*entry));
    }
}

int FreeDocumentBlocks(Document* doc)
{
    if (!doc) {
        LOG_ERROR0();
        return 0;
    }
    if (doc->BlockTable) {
        for (int i = 0; i < doc->BlockCount; i++) FreeBlock(&doc->BlockTable[i]);
        GlobalUnlockFree(doc->BlockTable);
    }
    ForgetBlockLookups();
    doc->BlockTable = nullptr;
    doc->BlockCapacity = 0;
    doc->BlockCount = 0;
    return 1;
}

int EvictBlock()
{
    int oldest = -1;
    for (int i = 0; i < Pool.SlotCount; i++) {
        TextBlock* b = Pool.Slots[i];
        if (b && (oldest < 0 || b->Stamp < Pool.Slots[oldest]->Stamp)) oldest = i;
    }
    if (oldest < 0) {
        LOG_ERROR0();
        return -1;
    }
    TextBlock* block = Pool.Slots[oldest];
    Document* doc = OwnerOf(block);
    // One entry in memory names the slot.
    BlockEntry* entry = EntryOfSlot(doc, oldest);
    if (!entry) {
        LOG_ERROR("%d %d", oldest, int(block->Owner));
        MessageBoxPrintf(nullptr, MB_OK, "内部エラー");
        return -1;
    }
    uint32_t pending = entry->Location & BLOCK_CLEAR_PENDING;
    int n = WriteSwapBlock(block);
    if (n < 0) {
        // Not stored (no number, a full disk; the user was told): the block
        // stays where it is, and what needed its slot fails.
        return -1;
    }
    entry->Location = uint32_t(n) | BLOCK_SWAPPED | pending;
    return oldest;
}

int EvictRunFor(const Document* doc)
{
    // The newest blocks, the one being filled among them, stay.
    if (!doc || !doc->BlockTable || Pool.SlotCount < SWAP_RUN_BLOCKS + 2) return 0;
    for (int i = 0; i < Pool.SlotCount; i++)
        if (!Pool.Slots[i]) return 0;
    // The run oldest first, as one at a time would have taken them.
    int slots[SWAP_RUN_BLOCKS];
    int count = 0;
    for (int i = 0; i < Pool.SlotCount; i++) {
        auto stamp = Pool.Slots[i]->Stamp;
        if (count == SWAP_RUN_BLOCKS && stamp >= Pool.Slots[slots[count - 1]]->Stamp) continue;
        int at = count < SWAP_RUN_BLOCKS ? count++ : count - 1;
        while (at > 0 && Pool.Slots[slots[at - 1]]->Stamp > stamp) {
            slots[at] = slots[at - 1];
            at--;
        }
        slots[at] = i;
    }
    BlockEntry* entries[SWAP_RUN_BLOCKS];
    const TextBlock* blocks[SWAP_RUN_BLOCKS];
    for (int k = 0; k < count; k++) {
        const TextBlock* block = Pool.Slots[slots[k]];
        if (OwnerOf(block) != doc) return 0;
        entries[k] = EntryOfSlot(doc, slots[k]);
        if (!entries[k]) return 0;
        blocks[k] = block;
    }
    int fileBlocks = SwapBlockCount();
    int first = WriteSwapRun(blocks, count);
    if (first < 0) return 0;
    for (int k = 0; k < count; k++) {
        uint32_t pending = entries[k]->Location & BLOCK_CLEAR_PENDING;
        entries[k]->Location = uint32_t(first + k) | BLOCK_SWAPPED | pending;
        if (SpareCount < SWAP_RUN_BLOCKS) {
            SpareBlocks[SpareCount++] = Pool.Slots[slots[k]];
            Pool.Slots[slots[k]] = nullptr;
        } else {
            FreeBlockSlot(slots[k]);
        }
    }
    // The space watch counts every block the file grew by, as one at a time.
    for (int k = fileBlocks; k < SwapBlockCount(); k++) CheckSwapSpace();
    return count;
}

int GetFreeSlot()
{
    for (int i = 0; i < Pool.SlotCount; i++) {
        if (Pool.Slots[i]) continue;
        if (AllocBlockSlot(i)) return i;
        // No memory for a new slot: reuse one that holds a block.
        break;
    }
    return EvictBlock();
}

// Rebuilds a block whose text could not be read back: one line per row the
// entry says it had, each "?" marked changed, so that the document's row
// count stays right.  Rows that do not fit as "?" lines (7 bytes each)
// become empty lines (6 bytes); a block can never hold more than 1,364
// lines, and rows beyond that are taken off the document's count.
static uint32_t RebuiltCount;

uint32_t LostBlocksRebuilt() { return RebuiltCount; }

int LostBlocksPending(const Document* doc)
{
    int n = 0;
    if (doc && doc->BlockTable)
        for (int i = 0; i < doc->BlockCount; i++) {
            const BlockEntry& e = doc->BlockTable[i];
            if (EntrySwapped(e) && EntryNumber(e) == BLOCK_NUMBER_NONE) n++;
        }
    return n;
}

static void RebuildLostBlock(Document* doc, BlockEntry* entry, TextBlock* block)
{
    RebuiltCount++;
    int rows = EntryRows(*entry);
    const int maxLines = BLOCK_RECORD_BYTES / LINE_HEADER_SIZE;
    int lines = rows < maxLines ? rows : maxLines;
    int marks = lines;
    if (lines * 7 > BLOCK_RECORD_BYTES) marks = BLOCK_RECORD_BYTES - lines * int(LINE_HEADER_SIZE);
    unsigned used = 0;
    for (int i = 0; i < lines; i++) {
        LineRecord* r = BlockRecordAt(block, used);
        r->Flags = LINE_CHANGED | LINE_END_CRLF;
        r->Length = i < marks ? 1 : 0;
        r->Rows = 1;
        if (i < marks) LineText(r)[0] = '?';
        used += LINE_HEADER_SIZE + LineLength(r);
    }
    block->Used = uint16_t(used);
    if (lines != rows) {
        doc->RowCount -= rows - lines;
        SetEntryRows(*entry, unsigned(lines));
    }
    SetEntryLines(*entry, unsigned(lines));
    doc->TextLost = 1;
}

TextBlock* TouchBlock(Document* doc, BlockEntry* entry)
{
    int slotOfDoc = DocumentSlot(doc);
    if (!doc || !entry || slotOfDoc < 0) {
        LOG_ERROR0();
        return nullptr;
    }
    TextBlock* block;
    if (EntrySwapped(*entry)) {
        int slot = GetFreeSlot();
        if (slot < 0) return nullptr;
        block = Pool.Slots[slot];
        uint32_t number = EntryNumber(*entry);
        if (!ReadSwapBlock(block, number)) {
            // The swap block is given up with its text, so its number is free.
            if (number != BLOCK_NUMBER_NONE) FreeSwapBlock(number);
            RebuildLostBlock(doc, entry, block);
        }
        block->Owner = uint16_t(slotOfDoc);
        entry->Location = uint32_t(slot) | (entry->Location & BLOCK_CLEAR_PENDING);
        NoteSlotEntry(slot, doc, entry);
        if (entry->Location & BLOCK_CLEAR_PENDING) ApplyClearChanged(entry);
    } else {
        block = SlotBlock(EntryNumber(*entry));
        if (!block) {
            LOG_ERROR("%d", int(EntryNumber(*entry)));
            return nullptr;
        }
    }
    if (block->Stamp != Pool.AccessClock) block->Stamp = ++Pool.AccessClock;
    return block;
}

const TextBlock* PeekBlock(Document* doc, const BlockEntry* entry, TextBlock* copy)
{
    if (!doc || !entry) return nullptr;
    if (!EntrySwapped(*entry)) return SlotBlock(EntryNumber(*entry));
    return copy && CopySwapBlock(copy, EntryNumber(*entry)) ? copy : nullptr;
}

int InsertBlockEntry(Document* doc, int index)
{
    int slotOfDoc = DocumentSlot(doc);
    if (!doc || slotOfDoc < 0 || !doc->BlockTable || index < 0 || index > doc->BlockCount) {
        LOG_ERROR("%d", index);
        return 0;
    }
    if (doc->BlockCount + 5 >= doc->BlockCapacity) {
        int32_t growth = doc->BlockCapacity < BLOCK_TABLE_STEP_ROWS ? BLOCK_TABLE_GROWTH : doc->BlockCapacity / 8;
        if (doc->BlockCapacity > BLOCK_TABLE_LIMIT - growth) {
            MessageBoxPrintf("", MB_OK, "ファイルが大きすぎます\n%s", doc->Pathname ? doc->Pathname : "");
            return 0;
        }
        if (!GrowBlockTable(doc, growth)) return 0;
    }
    int slot = GetFreeSlot();
    if (slot < 0) {
        LOG_ERROR0();
        return 0;
    }
    BlockEntry* table = doc->BlockTable;
    // The entries after index move; a block added at the end (a file read
    // on) moves none, and what look-ups found before stays true.
    const bool appended = index == doc->BlockCount;
    if (!appended) ForgetBlockLookups();
    std::memmove(static_cast<void*>(&table[index + 1]), &table[index],
                 size_t(doc->BlockCount - index) * sizeof(BlockEntry));
    table[index] = BlockEntry{uint32_t(slot), 0, 0};
    NoteSlotEntry(slot, doc, &table[index]);
    TextBlock* block = Pool.Slots[slot];
    block->Owner = uint16_t(slotOfDoc);
    block->Used = 0;
    block->Stamp = ++Pool.AccessClock;
    doc->BlockCount++;
    if (appended)
        for (BlockLookupCache& c : BlockLookups)
            if (c.Table == table && c.Count == doc->BlockCount - 1) c.Count = doc->BlockCount;
    return 1;
}

void RemoveBlockEntry(Document* doc, BlockEntry* entry)
{
    if (!doc || !doc->BlockTable || !entry) {
        LOG_ERROR0();
        return;
    }
    int index = int(entry - doc->BlockTable);
    if (index < 0 || index >= doc->BlockCount) {
        LOG_ERROR("%d", index);
        return;
    }
    FreeBlock(entry);
    BlockEntry* table = doc->BlockTable;
    ForgetBlockLookups();  // the entries after index move
    std::memmove(static_cast<void*>(&table[index]), &table[index + 1],
                 size_t(doc->BlockCount - index - 1) * sizeof(BlockEntry));
    doc->BlockCount--;
    table[doc->BlockCount] = BlockEntry{0, 0, 0};
    DebugPrintf("dellman %d ", index);
}

void ApplyClearChanged(BlockEntry* entry)
{
    if (!entry) return;
    if (EntrySwapped(*entry)) {
        entry->Location |= BLOCK_CLEAR_PENDING;
        DebugPrintf(" ondisk clearmodify ");
        return;
    }
    entry->Location &= ~uint32_t(BLOCK_CLEAR_PENDING);
    TextBlock* block = SlotBlock(EntryNumber(*entry));
    if (!block) return;
    for (unsigned off = 0; off + LINE_HEADER_SIZE <= block->Used;) {
        LineRecord* r = BlockRecordAt(block, off);
        if (r->Flags & LINE_CHANGED) r->Flags = uint16_t((r->Flags & ~LINE_CHANGED) | LINE_CHANGED_SAVED);
        off += LINE_HEADER_SIZE + LineLength(r);
    }
}

void ResetModifyMarks(Document* doc)
{
    if (!doc) {
        LOG_ERROR0();
        return;
    }
    for (int i = 0; i < doc->BlockCount; i++) ApplyClearChanged(&doc->BlockTable[i]);
}

static bool WholeProgramCheck = false;

int CheckDocument(Document* doc, int tag)
{
    if (!doc) {
        LOG_ERROR0();
        return 0;
    }
    if (SetDebugLevel(-1) == 0 || doc->Window == 0) return 1;
    HWND active = MdiClientWindow ? HWND(SendMessage(MdiClientWindow, WM_MDIGETACTIVE, 0, 0)) : HWND(0);
    bool perLine = WholeProgramCheck && active && active == doc->Window;
    int32_t all = 0, row = 0;
    for (int i = 0; i < doc->BlockCount; i++) {
        BlockEntry& e = doc->BlockTable[i];
        all += EntryRows(e);
        if (EntrySwapped(e)) {
            row += EntryRows(e);
            continue;
        }
        TextBlock* block = SlotBlock(EntryNumber(e));
        if (!block) {
            LOG_ERROR("%d %d", i, tag);
            return 0;
        }
        int rows = 0;
        unsigned off = 0;
        for (int line = 0; line < EntryLines(e) && off + LINE_HEADER_SIZE <= block->Used; line++) {
            LineRecord* r = BlockRecordAt(block, off);
            if (perLine) {
                int n = CountLineRows(doc, LineText(r), LineLength(r), row + rows);
                if (n != LineRows(r)) {
                    LOG_ERROR("%d %d", n, int(LineRows(r)));
                    return 0;
                }
            }
            rows += LineRows(r);
            off += LINE_HEADER_SIZE + LineLength(r);
        }
        if (rows != EntryRows(e)) {
            LOG_ERROR("%d %d %d", rows, int(EntryRows(e)), tag);
            return 0;
        }
        if (off != block->Used) {
            LOG_ERROR("[%d calc=%d wSize=%d line=%u]", i, int(off), int(block->Used), unsigned(tag));
            LOG_ERROR("[l=%d lcr=%d]", int(EntryRows(e)), int(EntryLines(e)));
            return 0;
        }
        row += rows;
    }
    if (all != doc->RowCount) {
        LOG_ERROR("[lLastLine=%ld all=%ld line=%u]", long(doc->RowCount), long(all), unsigned(tag));
        return 0;
    }
    return 1;
}

void CheckAllDocuments()
{
    WholeProgramCheck = true;
    for (int slot = 0; slot < DOCUMENT_SLOTS; slot++)
        if (!CheckDocument(&DocumentTable[slot], 0)) LOG_ERROR("%d", slot);
    WholeProgramCheck = false;
}
