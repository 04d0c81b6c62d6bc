// Display rows and logical lines.  A block entry's Rows and Lines are the
// sums over its line records; walking the block table adds them up to find
// the block of a row or a line, and walking the block's records finds the
// line.  Only lines of more than one row are given to the wrapping engine.
//
// Reading on is bounded: a read step that adds no rows (a swap problem is
// pending, or the loader cannot go on) ends the search as "no such row".
#include "textstore/rows.h"

#include <cassert>
#include <cstddef>

#include "textstore/errorlog.h"
#include "textstore/loader.h"
#include "textstore/swapfile.h"
#include "textstore/textpool.h"
#include "textstore/wrap.h"

[[maybe_unused]] static const char Version[] = "@(#)rows.cpp version=1";

// The loader reads the next part of a partly loaded file.
static int ReadOn(Document* doc, int32_t row)
{
    return LoadUpToRow(doc, row);
}

int EnsureRowLoaded(Document* doc, int32_t row)
{
    if (uint32_t(row) > MAX_ROW_NUMBER) return 0;
    while (uint32_t(doc->RowCount) <= uint32_t(row)) {
        if (doc->FullyLoaded || SwapSpaceWarning || SwapErrorPending) return 0;
        int32_t before = doc->RowCount;
        ReadOn(doc, row + 100);
        if (doc->RowCount == before && !doc->FullyLoaded) return 0;
    }
    if (!doc->FullyLoaded && row + 200 > doc->RowCount) ReadOn(doc, 1);
    return 1;
}

BlockLookupCache BlockLookups[2];

// The index of the block entry holding the target row (byLine false) or
// line, with the rows and lines before it; -1 past the end, the totals then
// given.  Walks, forwards or backwards, from the nearest entry found before
// while the table is unchanged since, and keeps what it finds in that
// lookup's place; a forgotten place is filled first.
static int LocateBlock(const Document* doc, bool byLine, int32_t target, int32_t* rowsBefore, int32_t* linesBefore)
{
    const BlockEntry* table = doc->BlockTable;
    int i = 0;
    int32_t rows = 0, lines = 0;
    int from = -1, keep = -1;
    int32_t nearest = 0;
    for (int k = 0; k < 2; k++) {
        const BlockLookupCache& c = BlockLookups[k];
        if (!c.Table || c.Table != table || c.Count != doc->BlockCount || c.Index >= doc->BlockCount) {
            if (keep < 0) keep = k;
            continue;
        }
        int32_t distance = (byLine ? c.LinesBefore : c.RowsBefore) - target;
        if (distance < 0) distance = -distance;
        if (from < 0 || distance < nearest) from = k, nearest = distance;
    }
    if (keep < 0) keep = from;
    if (from >= 0) {
        const BlockLookupCache& c = BlockLookups[from];
        i = c.Index;
        rows = c.RowsBefore;
        lines = c.LinesBefore;
        while (i > 0 && (byLine ? lines : rows) > target) {
            i--;
            rows -= EntryRows(table[i]);
            lines -= EntryLines(table[i]);
        }
    }
    for (; i < doc->BlockCount; i++) {
        const BlockEntry& e = table[i];
        if ((byLine ? lines + EntryLines(e) : rows + EntryRows(e)) > target) {
            BlockLookups[keep] = BlockLookupCache{table, doc->BlockCount, i, rows, lines};
            *rowsBefore = rows;
            *linesBefore = lines;
#ifndef NDEBUG
            int32_t r = 0, l = 0;
            for (int k = 0; k < i; k++) r += EntryRows(table[k]), l += EntryLines(table[k]);
            assert(r == rows && l == lines);
#endif
            return i;
        }
        rows += EntryRows(e);
        lines += EntryLines(e);
    }
    *rowsBefore = rows;
    *linesBefore = lines;
    return -1;
}

BlockEntry* FindBlockByRow(Document* doc, int32_t* row, int32_t* firstLine, int32_t* firstRow)
{
    int32_t rows, lines;
    int i = LocateBlock(doc, false, *row, &rows, &lines);
    if (i < 0) {
        LOG_ERROR("%ld %ld", long(*row), long(rows));
        return nullptr;
    }
    *row -= rows;
    if (firstLine) *firstLine = lines;
    if (firstRow) *firstRow = rows;
    return &doc->BlockTable[i];
}

BlockEntry* FindBlockByLine(Document* doc, int32_t* line)
{
    int32_t rows, lines;
    int i = LocateBlock(doc, true, *line, &rows, &lines);
    if (i < 0) {
        LOG_ERROR("%ld %ld", long(*line), long(lines));
        return nullptr;
    }
    *line -= lines;
    return &doc->BlockTable[i];
}

uint32_t BlockLayoutStamp;

// The last places row and line look-ups found inside a block, so that the
// next look-up at or after one in the same block walks on from it instead
// of from the block's first record (a find loop asks for the cursor's line
// and the match's again and again).  A place holds while the document's
// text and the layout of its blocks are as they were when it was kept.
struct KeptPlace {
    const Document* Doc;  // null: nothing kept
    const BlockEntry* Table;
    uint32_t EditStamp;
    uint32_t LayoutStamp;
    uint32_t Used;  // when last found or walked from
    int Index;      // block entry
    int InBlock;    // the record's index in its block
    unsigned Offset;  // the record's offset in the block's records
    int32_t FirstRow, FirstLine;  // rows and lines before the block
    int32_t RowsBefore;           // rows of the block's records before it
};
static KeptPlace KeptPlaces[2];
static uint32_t PlaceClock;

static bool PlaceHolds(const KeptPlace& p, const Document* doc)
{
    return p.Doc == doc && p.Table == doc->BlockTable && p.EditStamp == doc->EditStamp &&
           p.LayoutStamp == BlockLayoutStamp && p.Index < doc->BlockCount;
}

// A record found in a block: its entry, block and place.
struct RecordPlace {
    BlockEntry* Entry;
    TextBlock* Block;
    LineRecord* Record;
    int Index;
    int InBlock;
    int32_t FirstRow, FirstLine;
    int32_t RowsBefore;
};

// The kept place to walk from towards a row (byLine false) or a line: in
// the target's block, at or before it, the nearest; -1 when none.
static int PlaceToWalkFrom(const Document* doc, bool byLine, int32_t target)
{
    int best = -1;
    int32_t bestKey = 0;
    for (int k = 0; k < 2; k++) {
        const KeptPlace& p = KeptPlaces[k];
        if (!PlaceHolds(p, doc)) continue;
        const BlockEntry& e = doc->BlockTable[p.Index];
        int32_t first = byLine ? p.FirstLine : p.FirstRow;
        if (target < first || target >= first + (byLine ? EntryLines(e) : EntryRows(e))) continue;
        int32_t key = first + (byLine ? p.InBlock : p.RowsBefore);
        if (key > target) continue;
        if (best < 0 || key > bestKey) best = k, bestKey = key;
    }
    return best;
}

// The record holding a row or a line, walked to from a kept place when one
// helps, else from the first record of the block the table walk finds.
// False, with nothing kept, when the row or line is not loaded or the walk
// meets a record of no rows (a damaged block): the callers then take their
// own road, which reports it.
static bool FindRecord(Document* doc, bool byLine, int32_t target, RecordPlace* out)
{
    int from = PlaceToWalkFrom(doc, byLine, target);
    int32_t rows = 0, lines = 0;
    int i;
    if (from >= 0) {
        i = KeptPlaces[from].Index;
        rows = KeptPlaces[from].FirstRow;
        lines = KeptPlaces[from].FirstLine;
    } else {
        i = LocateBlock(doc, byLine, target, &rows, &lines);
        if (i < 0) return false;
    }
    BlockEntry* e = &doc->BlockTable[i];
    TextBlock* block = TouchBlock(doc, e);
    if (!block) return false;
    // Reading a block back may have rebuilt its lost text.
    if (from >= 0 && !PlaceHolds(KeptPlaces[from], doc)) return false;
    int n = 0;
    unsigned offset = 0;
    int32_t before = 0;
    if (from >= 0) {
        n = KeptPlaces[from].InBlock;
        offset = KeptPlaces[from].Offset;
        before = KeptPlaces[from].RowsBefore;
    }
    const int count = EntryLines(*e);
    const unsigned used = block->Used <= BLOCK_RECORD_BYTES ? block->Used : BLOCK_RECORD_BYTES;
    LineRecord* r;
    for (;;) {
        if (n >= count || offset + LINE_HEADER_SIZE > used) return false;
        r = BlockRecordAt(block, offset);
        if (LineRows(r) == 0 || offset + LINE_HEADER_SIZE + LineLength(r) > used) return false;
        if (byLine ? lines + n == target : rows + before + LineRows(r) > target) break;
        before += LineRows(r);
        offset += LINE_HEADER_SIZE + LineLength(r);
        n++;
    }
    *out = RecordPlace{e, block, r, i, n, rows, lines, before};
    // Kept in the place walked from when the walk stayed there, else in
    // the other one or the one used least lately, so that two places
    // looked up in turn are both kept.
    int keep = from;
    if (from < 0 || n != KeptPlaces[from].InBlock) {
        keep = from >= 0 ? 1 - from : KeptPlaces[0].Used <= KeptPlaces[1].Used ? 0 : 1;
        if (from < 0)
            for (int k = 0; k < 2; k++)
                if (!PlaceHolds(KeptPlaces[k], doc)) keep = k;
    }
    KeptPlaces[keep] = KeptPlace{doc,  doc->BlockTable, doc->EditStamp, BlockLayoutStamp, ++PlaceClock, i, n,
                                 offset, rows,          lines,          before};
    return true;
}

bool KeptRecordPlace(const Document* doc, int32_t line, int* index, int* inBlock, unsigned* offset)
{
    int from = PlaceToWalkFrom(doc, true, line);
    if (from < 0) return false;
    *index = KeptPlaces[from].Index;
    *inBlock = KeptPlaces[from].InBlock;
    *offset = KeptPlaces[from].Offset;
    return true;
}

// The record at index n of a block (walking from the first).
static LineRecord* RecordAt(TextBlock* block, int n)
{
    LineRecord* r = FirstLineRecord(block);
    for (int i = 0; i < n; i++) r = NextLineRecord(r);
    return r;
}

// Fills records for the rows of one line from its row skip on; false when
// count records are filled.
static bool FillLineRows(Document* doc, LineRecord* r, int32_t lineNumber, int32_t* runRow,
                         int skip, RowInfo* info, int count, int* filled)
{
    int rows = LineRows(r);
    char* text = LineText(r);
    int left = LineLength(r);
    for (int i = 0; i < rows; i++) {
        // The last row takes whatever is left, so that no text is lost from
        // view even when the stored row count is stale.
        int n = rows == 1 || i == rows - 1 ? left : NextRowLength(doc, text, left, r, *runRow);
        if (n > left) n = left;
        if (i >= skip) {
            RowInfo& ri = info[(*filled)++];
            ri.Text = text;
            ri.Line = r;
            ri.LineNumber = lineNumber;
            ri.Length = uint16_t(n);
            ri.EndType = i == rows - 1 ? LineEndKind(r) : uint16_t(LINE_END_WRAPPED);
            ri.RowInLine = uint16_t(i);
            ri.Row = *runRow;
            if (*filled >= count) return false;
        }
        ++*runRow;
        text += n;
        left -= n;
    }
    return true;
}

int GetRowInfo(Document* doc, int32_t row, int count, RowInfo* info, BlockEntry** entryOut)
{
    if (entryOut) *entryOut = nullptr;
    if (count <= 0 || !info) return 0;
    if (!EnsureRowLoaded(doc, row)) {
        if (!EnsureRowLoaded(doc, row - 1)) LOG_ERROR("%ld %ld", long(row), long(doc->RowCount));
        return 0;
    }
    int32_t rel = row, firstLine = 0, firstRow = 0;
    BlockEntry* e;
    TextBlock* block;
    int index = 0;
    int32_t skipped = 0;
    LineRecord* r;
    RecordPlace place;
    if (FindRecord(doc, false, row, &place)) {
        e = place.Entry;
        block = place.Block;
        r = place.Record;
        index = place.InBlock;
        skipped = place.RowsBefore;
        firstLine = place.FirstLine;
        firstRow = place.FirstRow;
        rel = row - firstRow;
    } else {
        e = FindBlockByRow(doc, &rel, &firstLine, &firstRow);
        if (!e) return 0;
        block = TouchBlock(doc, e);
        if (!block) return 0;
        r = FirstLineRecord(block);
        while (index < EntryLines(*e) && skipped + LineRows(r) <= rel) {
            if (LineRows(r) == 0) break;
            skipped += LineRows(r);
            r = NextLineRecord(r);
            index++;
        }
    }

    int filled = 0;
    int lines = EntryLines(*e);
    int32_t runRow = firstRow + skipped;
    int skip = int(rel - skipped);
    if (index >= lines) {
        // The block's lines hold fewer rows than its entry says.
        LOG_ERROR("%ld %ld %d %d", long(row), long(runRow), index, lines);
        return 0;
    }
    int32_t lineNumber = firstLine + index;
    if (entryOut) *entryOut = e;
    bool more = true;
    while (more) {
        for (; index < lines && more; index++, lineNumber++, skip = 0) {
            if (LineRows(r) == 0) {
                LOG_ERROR("%ld %d", long(lineNumber), index);
                for (int i = filled; i < count; i++) info[i].Text = nullptr;
                return 1;
            }
            more = FillLineRows(doc, r, lineNumber, &runRow, skip, info, count, &filled);
            r = NextLineRecord(r);
        }
        if (!more) break;
        int next = int(e - doc->BlockTable) + 1;
        if (next >= doc->BlockCount) break;
        e = &doc->BlockTable[next];
        block = TouchBlock(doc, e);
        if (!block) break;
        r = FirstLineRecord(block);
        lines = EntryLines(*e);
        index = 0;
    }
    if (filled == 0) {
        LOG_ERROR("%ld %ld", long(row), long(doc->RowCount));
        return 0;
    }
    for (int i = filled; i < count; i++) info[i].Text = nullptr;
    return 1;
}

int32_t RowToLine(Document* doc, int32_t row)
{
    if (!EnsureRowLoaded(doc, row)) return -1;
    RecordPlace place;
    if (FindRecord(doc, false, row, &place)) return place.FirstLine + place.InBlock;
    int32_t rel = row, firstLine = 0;
    BlockEntry* e = FindBlockByRow(doc, &rel, &firstLine, nullptr);
    if (!e) return -1;
    TextBlock* block = TouchBlock(doc, e);
    if (!block) return -1;
    LineRecord* r = FirstLineRecord(block);
    int32_t rows = 0;
    for (int i = 0; i < EntryLines(*e); i++, r = NextLineRecord(r)) {
        rows += LineRows(r);
        if (rows > rel) return firstLine + i;
    }
    LOG_ERROR("%ld", long(row));
    return -1;
}

int32_t LineStartRow(Document* doc, int32_t row)
{
    if (!EnsureRowLoaded(doc, row)) return -1;
    RecordPlace place;
    if (FindRecord(doc, false, row, &place)) return place.FirstRow + place.RowsBefore;
    int32_t rel = row, firstRow = 0;
    BlockEntry* e = FindBlockByRow(doc, &rel, nullptr, &firstRow);
    if (!e) return -1;
    TextBlock* block = TouchBlock(doc, e);
    if (!block) return -1;
    LineRecord* r = FirstLineRecord(block);
    int32_t rows = 0;
    for (int i = 0; i < EntryLines(*e); i++, r = NextLineRecord(r)) {
        rows += LineRows(r);
        if (rows > rel) return firstRow + rows - LineRows(r);
    }
    LOG_ERROR("%ld", long(row));
    return -1;
}

int32_t LineToRow(Document* doc, int32_t line)
{
    if (line < 0) return -1;
    EnsureRowLoaded(doc, line + 100);
    RecordPlace place;
    if (FindRecord(doc, true, line, &place)) return place.FirstRow + place.RowsBefore;
    for (;;) {
        int32_t rows, lines;
        int i = LocateBlock(doc, true, line, &rows, &lines);
        if (i >= 0) {
            TextBlock* block = TouchBlock(doc, &doc->BlockTable[i]);
            if (!block) return -1;
            LineRecord* r = FirstLineRecord(block);
            for (int32_t n = line - lines; n > 0; n--, r = NextLineRecord(r)) rows += LineRows(r);
            return rows;
        }
        if (doc->FullyLoaded) return line == lines ? rows : -1;
        int32_t before = doc->RowCount;
        ReadOn(doc, 1);
        ReadOn(doc, 1);
        int32_t target = rows + (line - lines);
        if (target < doc->RowCount + 300) target = doc->RowCount + 300;
        EnsureRowLoaded(doc, target);
        if (doc->RowCount == before && !doc->FullyLoaded) return -1;
    }
}

static LineRecord* StartIter(Document* doc, int32_t line, LineIter* it, bool forward)
{
    int32_t row = LineToRow(doc, line);
    if (row < 0 || !EnsureRowLoaded(doc, row)) return nullptr;
    RecordPlace place;
    if (FindRecord(doc, true, line, &place)) {
        it->Entry = place.Entry;
        it->Doc = doc;
        it->LineNumber = forward ? line + 1 : line;
        it->Left = int16_t(forward ? EntryLines(*place.Entry) - place.InBlock - 1 : place.InBlock);
        it->Current = place.Record;
        return it->Current;
    }
    int32_t rel = line;
    BlockEntry* e = FindBlockByLine(doc, &rel);
    if (!e) return nullptr;
    TextBlock* block = TouchBlock(doc, e);
    if (!block) return nullptr;
    it->Entry = e;
    it->Doc = doc;
    it->LineNumber = forward ? line + 1 : line;
    it->Left = int16_t(forward ? EntryLines(*e) - rel - 1 : rel);
    it->Current = RecordAt(block, int(rel));
    return it->Current;
}

LineRecord* LineIterBegin(Document* doc, int32_t line, LineIter* it) { return StartIter(doc, line, it, true); }

LineRecord* LineIterBeginBack(Document* doc, int32_t line, LineIter* it)
{
    return StartIter(doc, line, it, false);
}

LineRecord* LineIterNext(LineIter* it)
{
    if (it->Left <= 0) return LineIterBegin(it->Doc, it->LineNumber, it);
    it->LineNumber++;
    it->Left--;
    TextBlock* block = TouchBlock(it->Doc, it->Entry);
    if (!block) return nullptr;
    // While the block is where the current record lies (never pushed out,
    // or read back into the same slot, byte for byte), the next record
    // follows it; else it is counted from the block's first.
    const char* at = reinterpret_cast<const char*>(it->Current);
    const char* base = reinterpret_cast<const char*>(block);
    if (at >= base + offsetof(TextBlock, Records) && at < base + sizeof(TextBlock))
        it->Current = NextLineRecord(it->Current);
    else
        it->Current = RecordAt(block, EntryLines(*it->Entry) - it->Left - 1);
    return it->Current;
}

LineRecord* LineIterPrev(LineIter* it)
{
    if (it->Left <= 0) {
        if (it->LineNumber == 0) return nullptr;
        return LineIterBeginBack(it->Doc, it->LineNumber - 1, it);
    }
    it->LineNumber--;
    it->Left--;
    TextBlock* block = TouchBlock(it->Doc, it->Entry);
    if (!block) return nullptr;
    it->Current = RecordAt(block, it->Left);
    return it->Current;
}
