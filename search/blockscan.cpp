// The block scan.  A walk keeps its place as a block index, a record index
// and a byte offset, so that the block can be read again at any time (a
// progress message may push it out of the pool); swapped blocks are read
// into this module's copies, a run of them at a time, and nothing in the
// pool moves.  The byte search of a block remembers, for every needle, the
// first hit at or after where it last searched, so that each block is
// searched about once for each needle however many lines it holds.
#include "search/blockscan.h"

#include <cstring>

#include "textstore/rows.h"
#include "textstore/swapfile.h"
#include "textstore/textpool.h"

[[maybe_unused]] static const char Version[] = "@(#)blockscan.cpp version=1";

// Copies of swapped blocks that follow each other in the table and in the
// swap file, read in one transfer, and what they are copies of: the
// document, its edit stamp, the first entry and each entry's location.
static TextBlock RunCopy[SWAP_RUN_BLOCKS];
static struct {
    const Document* Doc;
    uint32_t EditStamp;
    int First;
    int Count;
    uint32_t Location[SWAP_RUN_BLOCKS];
} RunOf;

static const TextBlock* CopiedBlock(const Document* doc, int index)
{
    int k = index - RunOf.First;
    if (RunOf.Doc != doc || RunOf.EditStamp != doc->EditStamp || k < 0 || k >= RunOf.Count) return nullptr;
    return RunOf.Location[k] == doc->BlockTable[index].Location ? &RunCopy[k] : nullptr;
}

// Copies the swapped block at index with the swapped blocks after it whose
// numbers follow its number.
static const TextBlock* CopyRun(const Document* doc, int index)
{
    const BlockEntry* table = doc->BlockTable;
    uint32_t number = EntryNumber(table[index]);
    int count = 1;
    while (count < SWAP_RUN_BLOCKS && index + count < doc->BlockCount && EntrySwapped(table[index + count]) &&
           EntryNumber(table[index + count]) == number + uint32_t(count) && number + count < BLOCK_NUMBER_NONE)
        count++;
    RunOf.Doc = nullptr;
    if (!CopySwapBlocks(RunCopy, int(number), count)) return nullptr;
    RunOf = {doc, doc->EditStamp, index, count, {}};
    for (int k = 0; k < count; k++) RunOf.Location[k] = table[index + k].Location;
    return &RunCopy[0];
}

static void ForgetHits(BlockScan* scan)
{
    for (int k = 0; k < SCAN_NEEDLES; k++) scan->HitFrom[k] = -1;
}

// Reads the scan's block.  Text already lost in the swap file goes
// through the pool, which rebuilds it; a copy that cannot be read (the
// user was asked about it and gave up) ends the walk.
static const TextBlock* ReadBlock(BlockScan* scan)
{
    Document* doc = scan->Doc;
    if (scan->Index < 0 || scan->Index >= doc->BlockCount) return scan->Block = nullptr;
    BlockEntry* e = &doc->BlockTable[scan->Index];
    const TextBlock* b = PeekBlock(doc, e, nullptr);
    if (!b && EntrySwapped(*e) && EntryNumber(*e) != BLOCK_NUMBER_NONE) {
        b = CopiedBlock(doc, scan->Index);
        if (!b) b = CopyRun(doc, scan->Index);
        if (!b) return scan->Block = nullptr;
    }
    if (!b) b = TouchBlock(doc, e);
    return scan->Block = b;
}

static unsigned BlockUsed(const TextBlock* b)
{
    return b->Used <= BLOCK_RECORD_BYTES ? b->Used : BLOCK_RECORD_BYTES;
}

// The record at the scan's offset when it lies whole inside the block.
static const LineRecord* CurrentRecord(const BlockScan* scan)
{
    const TextBlock* b = scan->Block;
    if (!b || scan->LineInBlock >= EntryLines(scan->Doc->BlockTable[scan->Index])) return nullptr;
    unsigned used = BlockUsed(b);
    if (scan->Offset + LINE_HEADER_SIZE > used) return nullptr;
    const LineRecord* r = reinterpret_cast<const LineRecord*>(b->Records + scan->Offset);
    if (scan->Offset + LINE_HEADER_SIZE + LineLength(r) > used) return nullptr;
    return r;
}

const LineRecord* ScanBegin(Document* doc, int32_t line, BlockScan* scan)
{
    scan->Doc = doc;
    scan->Block = nullptr;
    ForgetHits(scan);
    // A partly loaded file is read on to the line; the block table alone
    // says where a loaded line is, and no block is touched.
    if (!doc->FullyLoaded) {
        int32_t row = LineToRow(doc, line);
        if (row < 0 || !EnsureRowLoaded(doc, row)) return nullptr;
    }
    int32_t rel = line;
    BlockEntry* e = FindBlockByLine(doc, &rel);
    if (!e) return nullptr;
    scan->Index = int(e - doc->BlockTable);
    scan->Line = line;
    scan->LineInBlock = 0;
    scan->Offset = 0;
    if (!ReadBlock(scan)) return nullptr;
    // A place a look-up kept in the block (the cursor's line) saves the
    // walk from the block's first record.
    int index = 0, inBlock = 0;
    unsigned offset = 0;
    if (KeptRecordPlace(doc, line, &index, &inBlock, &offset) && index == scan->Index && inBlock <= rel) {
        scan->LineInBlock = inBlock;
        scan->Offset = offset;
    }
    for (int32_t i = scan->LineInBlock; i < rel; i++) {
        const LineRecord* r = CurrentRecord(scan);
        if (!r) return nullptr;
        scan->Offset += LINE_HEADER_SIZE + LineLength(r);
        scan->LineInBlock++;
    }
    return CurrentRecord(scan);
}

const LineRecord* ScanRefresh(BlockScan* scan)
{
    if (!ReadBlock(scan)) return nullptr;
    return CurrentRecord(scan);
}

// The current record once the scan has stepped past the last line of its
// block: the first line of the next block that has one.
static const LineRecord* Settle(BlockScan* scan)
{
    Document* doc = scan->Doc;
    for (;;) {
        if (scan->LineInBlock < EntryLines(doc->BlockTable[scan->Index])) return CurrentRecord(scan);
        if (scan->Index + 1 >= doc->BlockCount) {
            // The end of what is loaded: read on; the last block may grow.
            if (doc->FullyLoaded || !EnsureRowLoaded(doc, doc->RowCount)) return nullptr;
            ForgetHits(scan);
            if (!ReadBlock(scan)) return nullptr;
            if (scan->LineInBlock < EntryLines(doc->BlockTable[scan->Index])) return CurrentRecord(scan);
            if (scan->Index + 1 >= doc->BlockCount) return nullptr;
        }
        scan->Index++;
        scan->LineInBlock = 0;
        scan->Offset = 0;
        ForgetHits(scan);
        if (!ReadBlock(scan)) return nullptr;
    }
}

const LineRecord* ScanNext(BlockScan* scan)
{
    // The block is looked up again: the caller may have pushed it out.
    if (!ReadBlock(scan)) return nullptr;
    const LineRecord* r = CurrentRecord(scan);
    if (!r) return nullptr;
    scan->Offset += LINE_HEADER_SIZE + LineLength(r);
    scan->LineInBlock++;
    scan->Line++;
    return Settle(scan);
}

const char* FindBytes(const char* text, size_t length, const char* bytes, size_t n)
{
    if (n == 0 || length < n) return nullptr;
    if (n == 1) return static_cast<const char*>(std::memchr(text, bytes[0], length));
    // Thirty-two places at a time: those where the first and the last byte
    // both agree are compared whole.
    using Bytes16 = uint8_t __attribute__((vector_size(16)));
    using Lanes = uint64_t __attribute__((vector_size(16)));
    Bytes16 first, last;
    std::memset(&first, bytes[0], sizeof first);
    std::memset(&last, bytes[n - 1], sizeof last);
    size_t i = 0;
    for (; i + n - 1 + 32 <= length; i += 32) {
        Bytes16 a0, b0, a1, b1;
        std::memcpy(&a0, text + i, 16);
        std::memcpy(&b0, text + i + n - 1, 16);
        std::memcpy(&a1, text + i + 16, 16);
        std::memcpy(&b1, text + i + 16 + n - 1, 16);
        auto x = (a0 == first) & (b0 == last);
        auto y = (a1 == first) & (b1 == last);
        // A byte of all ones where both agree, read as lanes in a register:
        // a copy through memory waits on the store.
        Lanes lx = Lanes(x), ly = Lanes(y);
        if (!(lx[0] | lx[1] | ly[0] | ly[1])) continue;
        for (int h = 0; h < 4; h++)
            for (uint64_t m = h < 2 ? lx[h] : ly[h - 2]; m;) {
                int bit = __builtin_ctzll(m);
                size_t at = i + size_t(h) * 8 + size_t(bit / 8);
                if (std::memcmp(text + at + 1, bytes + 1, n - 2) == 0) return text + at;
                m &= ~(0xFFull << (bit & ~7));
            }
    }
    return static_cast<const char*>(memmem(text + i, length - i, bytes, n));
}

// Whether the text at [start, end) of the block holds one of the needles.
static bool TextHolds(BlockScan* scan, const ScanNeedles& needles, unsigned start, unsigned end)
{
    const uint8_t* records = scan->Block->Records;
    unsigned used = BlockUsed(scan->Block);
    for (int k = 0; k < needles.Count; k++) {
        int32_t& hit = scan->Hit[k];
        int32_t& searched = scan->HitFrom[k];
        if (searched < 0 || int32_t(start) < searched || (hit >= 0 && hit < int32_t(start))) {
            searched = int32_t(start);
            const char* from = reinterpret_cast<const char*>(records) + start;
            int found = needles.Length[k];
            const char* at = needles.Find ? needles.Find(needles.Context, from, used - start, &found)
                                          : FindBytes(from, used - start, needles.Bytes[k], size_t(found));
            hit = at ? int32_t(start + unsigned(at - from)) : -1;
            scan->HitEnd[k] = hit + found;
        }
        if (hit >= 0 && unsigned(scan->HitEnd[k]) <= end) return true;
    }
    return false;
}

// Where the first line that may hold a needle ends at the earliest: a
// line ending before it holds none (each needle's hit is the first at or
// after the line just tested).
static unsigned HitBound(const BlockScan* scan, const ScanNeedles& needles)
{
    unsigned bound = ~0u;
    for (int k = 0; k < needles.Count; k++)
        if (scan->Hit[k] >= 0 && unsigned(scan->HitEnd[k]) < bound) bound = unsigned(scan->HitEnd[k]);
    return bound;
}

int ScanSkipLines(BlockScan* scan, const ScanNeedles& needles, int maxLines, bool stopAtMarked,
                  const LineRecord** record)
{
    int skipped = 0;
    const LineRecord* r = CurrentRecord(scan);
    while (r && skipped < maxLines) {
        if (stopAtMarked && (r->Flags & LINE_MARKED)) break;
        unsigned start = scan->Offset + LINE_HEADER_SIZE;
        if (TextHolds(scan, needles, start, start + LineLength(r))) break;
        // The lines after it up to the nearest hit are passed over by
        // their headers alone.
        const uint8_t* records = scan->Block->Records;
        unsigned used = BlockUsed(scan->Block);
        unsigned bound = HitBound(scan, needles);
        int lines = EntryLines(scan->Doc->BlockTable[scan->Index]);
        unsigned offset = start + LineLength(r);
        int index = scan->LineInBlock + 1, passed = 1;
        while (index < lines && skipped + passed < maxLines && offset + LINE_HEADER_SIZE <= used) {
            const LineRecord* q = reinterpret_cast<const LineRecord*>(records + offset);
            unsigned end = offset + LINE_HEADER_SIZE + LineLength(q);
            if (end > used || end >= bound || (stopAtMarked && (q->Flags & LINE_MARKED))) break;
            offset = end;
            index++;
            passed++;
        }
        scan->Offset = offset;
        scan->LineInBlock = index;
        scan->Line += passed;
        skipped += passed;
        r = index < lines ? CurrentRecord(scan) : Settle(scan);
    }
    *record = r;
    return skipped;
}
