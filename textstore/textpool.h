// The pool of 8 KB text blocks shared by all documents, and the block
// tables of the documents.  TouchBlock is the one access path to a block.
//
// Pointers from TouchBlock stay valid only until the next call that can
// evict a block: any call that touches a block of any document or inserts
// a block.  Look the record up again after such a call.
#pragma once

#include <cstdint>

#include "textstore/document.h"

inline constexpr int MIN_POOL_SLOTS = 10;
inline constexpr int MAX_POOL_SLOTS = 4000;
// A block table grows by BLOCK_TABLE_GROWTH rows up to BLOCK_TABLE_STEP_ROWS
// and by an eighth of itself beyond, so that a table of a very large file
// is not copied again for every few blocks.  It is refused only when its
// byte size would no longer fit a 32-bit size (about 2 TB of text).
inline constexpr int32_t BLOCK_TABLE_GROWTH = 50;
inline constexpr int32_t BLOCK_TABLE_STEP_ROWS = 10000;
inline constexpr int32_t BLOCK_TABLE_LIMIT = int32_t(0x7FFFFFFF / sizeof(BlockEntry));

struct TextPool {
    TextBlock** Slots;  // SlotCount pointers, null while a slot has no memory
    int SlotCount;
    uint32_t AccessClock;
};

// The program's one pool (read-only view for tests and diagnostics).
const TextPool& GetTextPool();

int InitTextPool(int textBufferKB);
int FreeTextStore();
int AllocBlockSlot(int slot);
void FreeBlockSlot(int slot);
int AllocBlockTable(Document* doc);
int GrowBlockTable(Document* doc, int32_t n);
void FreeBlock(BlockEntry* entry);
int FreeDocumentBlocks(Document* doc);
int EvictBlock();
// While a document loads: when no slot is free, writes the least recently
// touched blocks, SWAP_RUN_BLOCKS of them, to the swap file in one transfer
// and frees their slots, provided all are doc's.  The number of slots freed;
// 0 when nothing was done (room is then made one block at a time).
// The memory of the slots it freed is kept for the next slots to fill
// until ReleaseSpareBlocks gives it back (a load ends with it).
int EvictRunFor(const Document* doc);
void ReleaseSpareBlocks();
int GetFreeSlot();
TextBlock* TouchBlock(Document* doc, BlockEntry* entry);
// A block for reading only: the pool's block when the entry is resident,
// else the swap file's copy read into `copy` (when given), taking no slot,
// so that no other block is pushed out or written back.  Valid as
// TouchBlock's pointers are.  Null for a swapped block without a copy or
// one that cannot be read (TouchBlock then rebuilds the lost text).
const TextBlock* PeekBlock(Document* doc, const BlockEntry* entry, TextBlock* copy);
// Blocks rebuilt as "?" lines since the program started (their text was
// lost in the swap file), and the blocks of a document whose text is lost
// and not yet rebuilt: together they tell a writer whether a block was lost
// while it wrote.
uint32_t LostBlocksRebuilt();
int LostBlocksPending(const Document* doc);
int InsertBlockEntry(Document* doc, int index);
void RemoveBlockEntry(Document* doc, BlockEntry* entry);
void ApplyClearChanged(BlockEntry* entry);
void ResetModifyMarks(Document* doc);
int CheckDocument(Document* doc, int tag);
void CheckAllDocuments();
