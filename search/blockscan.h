// A forward walk over a document's line records, block by block in the
// order of its block table, that reads swapped blocks without bringing
// them into the pool and passes over, with one byte search per block, the
// lines that cannot hold a given byte string.  Line numbers are counted as
// the walk goes: no row or line look-up is made after the start.
#pragma once

#include <cstddef>
#include <cstdint>

#include "textstore/document.h"

// Byte strings any of which a line must hold to be looked at (owned by
// the caller; each at least one byte).  Or, with Find set and a count of
// one, a byte search of the caller's own: the first place at or after text
// that a line must hold to be looked at, its length in *found (at least
// one); null when there is none.
inline constexpr int SCAN_NEEDLES = 24;
struct ScanNeedles {
    int Count = 0;
    const char* Bytes[SCAN_NEEDLES];
    int Length[SCAN_NEEDLES];
    const char* (*Find)(const void* context, const char* text, size_t length, int* found) = nullptr;
    const void* Context = nullptr;
};

struct BlockScan {
    Document* Doc;
    int Index;              // block entry
    int LineInBlock;        // the current record's index in its block
    int32_t Line;           // the current line's number
    unsigned Offset;        // the current record's offset in the block's records
    const TextBlock* Block; // valid as TouchBlock's pointers are
    // For each needle, its first hit at or after HitFrom in this block
    // (-1 none); HitFrom -1: not searched in this block yet.
    int32_t Hit[SCAN_NEEDLES];
    int32_t HitEnd[SCAN_NEEDLES];
    int32_t HitFrom[SCAN_NEEDLES];
};

// The first place of a byte string in text; null when it is not there.
const char* FindBytes(const char* text, size_t length, const char* bytes, size_t n);

// The record of a line; null past the end (the rest of a partly loaded
// file is read on as the walk needs it) or when the text store fails.
const LineRecord* ScanBegin(Document* doc, int32_t line, BlockScan* scan);
// The next line's record, whatever was pushed out of the pool meanwhile.
const LineRecord* ScanNext(BlockScan* scan);
// The current record again, after a call that may have pushed blocks out.
const LineRecord* ScanRefresh(BlockScan* scan);
// Passes over at most maxLines lines from the current one that hold none
// of the needles (and, with stopAtMarked, are not marked), so that the
// current line afterwards holds one, is marked, is the limit, or is the
// end (the record then null).  Answers the number of lines passed.
int ScanSkipLines(BlockScan* scan, const ScanNeedles& needles, int maxLines, bool stopAtMarked,
                  const LineRecord** record);
